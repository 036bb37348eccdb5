/*
 * Holds the guide's fixed data: the rig catalogue and the basics page. `catalogue` builds the rigs
 * with designated initialisers, closing each path with `computer`. `rigs` keeps that result in a
 * function-local static, so `findRig` returns pointers into that one vector and they stay valid
 * for the life of the process. `basics` hands out a span over a constexpr array of string views on
 * string literals, which have static storage. No function here writes to either set after it is
 * built.
 */
#include "setup/SetupGuide.h"

#include <algorithm>
#include <array>

namespace tolvane {
namespace {

using Capture = Rig::Capture;
using Gear = Rig::Gear;
using Plug = Rig::Plug;

/** The last stop of every path: the computer records, so no cable leaves it. */
Rig::Stop computer(const char* name, Gear gear) {
    // These values are exactly what the rig invariant asks of the last stop: no sockets, no cable,
    // plug usb, not already connected. `cableSteps` never lists this stop because its loop ends
    // one short of the last index, and `hasCable` in the diagnosis rejects that index, so these
    // empty texts never reach a plug option.
    return {name, gear, "", "", Plug::usb, "", false};
}

// Called only by `rigs`, so the catalogue is built once; the order here is the picker's order that
// `rigs` documents. Marking a stop `already` drops its cable from the plug steps: controller-mac
// gives cable steps {0}, controller-tablet {1, 2}, club {1}, standalone {0}, turntables and
// producer {0, 1}, and app-only, whose path is the computer alone, none. Capture picks the
// diagnosis branch for a no-source finding: app rigs get the play step, input rigs the cable
// nearest the computer, and `either` both.
std::vector<Rig> catalogue() {
    return {
        Rig{
            .id = "controller-mac",
            .title = "Controller, DJ app on this computer",
            .shortName = "Controller + computer",
            .note = "DDJ-FLX4, Inpulse, Mixtrack",
            .examples =
                "Entry controllers with a built-in sound card, for example DDJ-FLX4, Hercules Inpulse, "
                "Numark Mixtrack, Traktor S2",
            .capture = Capture::app,
            .path = {{"Controller", Gear::controller, "USB", "USB cable", Plug::usb, "USB", false},
                     computer("This computer, with your DJ app", Gear::macWithApp)},
            .alternative =
                "No extra cable is needed: Tolvane records the DJ app's output inside this computer. Listen "
                "to "
                "your first take: if your headphone cue is in it, record the controller's MASTER output "
                "through a USB audio interface instead, as in the tablet setup. Tolvane tries to keep the "
                "cue "
                "out, but this is not yet confirmed on real controllers.",
            .knob = "MASTER in your DJ app",
            .levelControl = "The master level and the channel gains inside the DJ app.",
            .noEffect = "Headphone volume.",
            .mistake = "Recording the speakers with a phone or the laptop microphone.",
        },
        Rig{
            .id = "controller-tablet",
            .title = "Controller, DJ app on a tablet or phone",
            .shortName = "Controller + tablet",
            .note = "djay on the tablet, the computer records",
            .examples = "The same controllers, with djay on the tablet. The computer only records.",
            .capture = Capture::input,
            .path = {{"Tablet or phone", Gear::tablet, "USB", "The cable you already use", Plug::usb, "USB",
                      true},
                     {"Controller", Gear::controller, "MASTER OUT", "RCA cable", Plug::rca, "LINE IN", false},
                     {"USB audio interface", Gear::interface, "USB", "USB cable", Plug::usb, "USB", false},
                     computer("This computer", Gear::mac)},
            .alternative = "If MASTER already feeds your speakers, the recording needs a second feed. Check "
                           "the controller's manual for a second master or booth output.",
            .knob = "MASTER knob",
            .levelControl = "The master knob on the controller, and the master level in the app before it.",
            .noEffect = "The volume knob on powered speakers. Set the room's loudness there, so the record "
                        "level can stay where it is.",
            .mistake =
                "Plugging the controller's USB cable into the computer: that port is already connected "
                "to the tablet. Current laptops list a headphone jack and no line input in their "
                "specifications, so plan on a USB audio interface.",
        },
        Rig{
            .id = "club",
            .title = "Mixer with CDJs or media players",
            .shortName = "Mixer + CDJs",
            .note = "DJM or Xone mixer with players",
            .examples = "DJM-900NXS2, DJM-A9, DJM-750MK2, DJM-S11, Xone:96, Xone:PX5, Rane Seventy",
            .capture = Capture::input,
            .path = {{"Players", Gear::players, "LINE OUT", "RCA or digital cables", Plug::rca, "CH INPUT",
                      true},
                     {"Mixer", Gear::mixer, "USB, or REC OUT", "USB cable", Plug::usb, "USB", false},
                     computer("This computer", Gear::mac)},
            .alternative =
                "The mixers listed are USB audio interfaces. If a take is silent or holds one deck "
                "only, the mix is on another USB channel pair: try the other pairs in Tolvane's "
                "source menu and check the mixer's manual. On any other mixer use REC OUT into a "
                "USB audio interface.",
            .knob = "Channel TRIM",
            .levelControl =
                "Channel trims and faders. On the DJM-900NXS2, REC OUT sits before the MASTER "
                "LEVEL knob, so that knob does not change the take. Check the manual of any other "
                "mixer.",
            .noEffect = "BOOTH level and headphone level.",
            .mistake =
                "Recording from MASTER, which feeds the sound system and can be turned down or limited "
                "for the room.",
        },
        Rig{
            .id = "standalone",
            .title = "Standalone unit, no laptop",
            .shortName = "Standalone unit",
            .note = "XDJ-RX3, Opus-Quad, Prime 4+",
            .examples = "All-in-one units that play from USB sticks or SD cards, for example XDJ-RX3, "
                        "Opus-Quad, Denon Prime 4+",
            .capture = Capture::input,
            .path = {{"Standalone unit", Gear::standalone, "USB (to computer)", "USB cable", Plug::usb, "USB",
                      false},
                     computer("This computer", Gear::mac)},
            .alternative =
                "The XDJ-RX3, the Opus-Quad and the Prime 4+ work as USB audio interfaces. Check "
                "the manual of any other unit. If Tolvane hears nothing on the unit's USB input, run "
                "the unit's second master output or its REC OUT into a USB audio interface.",
            .knob = "MASTER level",
            .levelControl = "Channel trims and the master level on the unit.",
            .noEffect = "Headphone level.",
            .mistake = "Expecting every unit to send its mix over USB. Check the manual. The analog master "
                       "outputs carry the mix on every unit.",
        },
        Rig{
            .id = "turntables",
            .title = "Turntables and a mixer, with or without DVS",
            .shortName = "Turntables",
            .note = "With or without DVS",
            .examples = "Any turntables. DVS through Rane, DJM-S series, Denon DS1 and similar",
            .capture = Capture::input,
            .path = {{"Turntable", Gear::turntable, "PHONO + ground wire", "RCA cable", Plug::rca, "PHONO IN",
                      false},
                     {"Mixer", Gear::mixer, "USB, or REC OUT", "USB cable", Plug::usb, "USB", false},
                     computer("This computer", Gear::mac)},
            .alternative = "With DVS, record the mixer's REC OUT or the DJ app's output, not the inputs of "
                           "the DVS interface.",
            .knob = "Channel TRIM",
            .levelControl = "Channel trims on the mixer.",
            .noEffect = "BOOTH and headphone level.",
            .mistake =
                "The LINE/PHONO switch in the wrong position. A turntable plugged straight into a line "
                "input sounds thin and quiet: it needs the mixer's phono preamp first.",
        },
        Rig{
            .id = "app-only",
            .title = "DJ app on this computer, no hardware",
            .shortName = "Just the DJ app",
            .note = "Keyboard, mouse or trackpad",
            .examples = "Mixing with the keyboard, a mouse, or the trackpad",
            .capture = Capture::app,
            .path = {computer("This computer, with your DJ app", Gear::macWithApp)},
            .alternative = "No cable is needed: Tolvane records the DJ app's output inside this computer.",
            .knob = "MASTER in your DJ app",
            .levelControl = "The master level inside the DJ app.",
            .noEffect = "Headphone volume.",
            .mistake = "Recording the laptop speakers through the laptop microphone.",
        },
        Rig{
            .id = "producer",
            .title = "Producer: a DAW, synths or a hardware mixer",
            .shortName = "Producer",
            .note = "A DAW, synths, drum machines",
            .examples =
                "Ableton Live, Bitwig Studio, FL Studio. Synths and drum machines into an audio interface",
            .capture = Capture::either,
            .path = {{"Synths or hardware mixer", Gear::synths, "MAIN OUT", "Balanced cables", Plug::trs,
                      "LINE IN", false},
                     {"USB audio interface", Gear::interface, "USB", "USB cable", Plug::usb, "USB", false},
                     computer("This computer", Gear::mac)},
            .alternative =
                "A jam or a live set inside the DAW needs no cable: pick the DAW as the source. For "
                "a finished song use the DAW's own export.",
            .knob = "INPUT GAIN",
            .levelControl = "The input gain knobs on the interface. For a DAW, its master fader.",
            .noEffect = "The interface's monitor and headphone knobs.",
            .mistake =
                "Turning the input gain up until the loudest hit clips. Leave room: aim for peaks around "
                "-6 dB.",
        },
    };
}

// Four entries, fixed at compile time: the array size is part of the type, so a fifth initialiser
// would not compile, while a missing one would leave an entry of empty views. The views point at
// string literals, so `basics` can return a span over them without copying.
constexpr std::array<SetupGuide::Basic, 4> basicsList{{
    {"How loud should I record?",
     "Play one track at its loudest part and aim its peaks at the bracket, between -10 and -6 dB. Two tracks "
     "in a blend add up, and the spare room is what keeps a blend from clipping. A quiet take can be turned "
     "up later. A clipped take cannot be repaired."},
    {"Which audio interface do I need?",
     "Any USB audio interface with two line inputs. One with RCA inputs connects to DJ gear without "
     "adapters. "
     "Interfaces with combo jacks need an RCA to 6.3 mm cable. Current laptops list a headphone jack and no "
     "line input in their specifications."},
    {"I hear a hum or a whine in the take.",
     "A hum is often a ground loop: two mains-powered devices joined by a cable shield. Run the laptop on "
     "battery to check. Then put all gear on one power strip, prefer balanced cables, or add a USB isolator. "
     "Never remove a safety ground pin."},
    {"Why not record inside my DJ app?",
     "You can, and for many sets it is enough. Tolvane adds a level check before the take, a recording that "
     "goes on when Tolvane's own window crashes or quits, and one place for every take."},
}};

} // namespace

// A function-local static is initialised once, on the first call, and the language makes that
// initialisation thread-safe, so concurrent first calls still build one vector; every later call
// returns the same object.
const std::vector<Rig>& SetupGuide::rigs() {
    static const std::vector<Rig> built = catalogue();
    return built;
}

// A view over the static array: no copy, and valid for the life of the process.
std::span<const SetupGuide::Basic> SetupGuide::basics() {
    return basicsList;
}

// A linear scan over the seven rigs; the catalogue's ids are distinct, so the first match is the
// only one. An unknown id gives null, and a null rig passed to `SetupDiagnosis::diagnose` turns
// every source finding but a denied microphone into the pick-rig step.
const Rig* SetupGuide::findRig(std::string_view id) {
    const auto& all = rigs();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Rig& rig) { return rig.id == id; });
    // The pointer refers into the static vector from `rigs`, so a caller may keep it for the life
    // of the process without owning it.
    return found == all.end() ? nullptr : &*found;
}

} // namespace tolvane

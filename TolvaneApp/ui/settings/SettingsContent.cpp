/*
 * Builds the settings pane's sections afresh from a read of the model. of() calls one builder per
 * section in display order, and each builder fills SettingsRow values through small helpers for
 * toggles, buttons and notes. Whether a recorder exists is worked out once and passed down as one
 * flag, so every builder enables or locks its controls on the same answer. The Mixcloud section
 * appears only with live services or sample data. Help texts are composed on each call, so the
 * music folder's help reads the file system every time the pane refreshes.
 */
#include "ui/settings/SettingsContent.h"

#include "model/FolderProblem.h"
#include "model/MusicLibrary.h"
#include "support/HomePath.h"

#include <algorithm>

namespace tolvane {
namespace {

using Item = SettingsItem;
using Action = SettingsAction;

SettingsRow toggle(Item item, std::string title, std::string help, bool on) {
    // Aggregate initialisation sets item, control, title and help in that order; the helper then
    // adds only the switch state, and every other member keeps its default.
    SettingsRow row{item, SettingsControl::toggle, std::move(title), std::move(help)};
    row.on = on;
    return row;
}

SettingsRow button(Item item, std::string title, std::string help, SettingsButton control) {
    SettingsRow row{item, SettingsControl::button, std::move(title), std::move(help)};
    // A button row built here holds exactly one button; the takes folder row is built inline
    // because it can carry several.
    row.buttons = {std::move(control)};
    return row;
}

SettingsRow note(Item item, std::string title, std::string help) {
    return SettingsRow{item, SettingsControl::note, std::move(title), std::move(help)};
}

// Finds where the stored copy format sits in copySegments. For example, an AAC copy gives 1, and
// no copy (nullopt) matches the first entry and gives 0, since the comparison is between
// optionals.
std::optional<std::size_t> copySegment(const std::optional<ExportFormat>& copy) {
    const auto& segments = SettingsContent::copySegments;
    const auto found = std::find(segments.begin(), segments.end(), copy);
    // Apple Lossless is kept when stored but not offered: no segment shows it.
    if (found == segments.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - segments.begin());
}

/**
    Where a take's AAC file goes: the AAC copy itself when the copies folder lies in the music
    folder, else a tagged file put into the music folder; or why nothing can go.
*/
std::string addToMusicHelp(const AppModel& model, const SettingsInputs& inputs) {
    // The music folder is resolved from the user's stored choice. When none is found, the folder
    // that was expected is named so the user can create it.
    const auto library = MusicLibrary::musicInboxFolder(model.musicInboxChoice());
    if (!library) {
        const auto missing = MusicLibrary::missingFolder(model.musicInboxChoice());
        return "Tolvane cannot find your music folder, " +
               SettingsContent::displayPath(missing, inputs.home) +
               ". Make it, or choose the folder your music player reads.";
    }
    const auto copies = model.takesFolder() / AppModel::copiesFolderName;
    // A copy counts as handed over when it is AAC and the copies folder lies inside the music
    // folder: that copy is then the file the music player finds, and nothing needs to be written
    // into the music folder itself.
    const bool copyIsHandedOver =
        model.takeCopy() == ExportFormat::aac && MusicLibrary::holds(*library, copies);
    // Writability matters only when a tagged file must go into the music folder, so a handed-over
    // copy skips the read-only warning.
    if (!copyIsHandedOver && FolderProblem::writing(*library))
        return "Tolvane cannot write to your music folder, " +
               SettingsContent::displayPath(*library, inputs.home) +
               ": it is read-only. Make it writable, or choose the folder your music player reads.";
    // Names whichever folder the take's AAC file lands in, with the home folder shown as "~".
    return "Each take goes into " +
           SettingsContent::displayPath(copyIsHandedOver ? copies : *library, inputs.home) +
           " as an AAC file on the album Tolvane, where your music player finds it.";
}

// The records flag locks the format picker and the takes folder's Choose and Reset buttons while a
// take runs. The copy picker, the toggles and Show in File Manager stay usable.
SettingsSection recording(const AppModel& model, const SettingsInputs& inputs, bool records) {
    SettingsSection section{"Recording", {}};
    auto& rows = section.rows;

    SettingsRow format{Item::takeFormat, SettingsControl::segments, "Take format",
                       "CAF has no size limit and survives an interrupted recorder. WAV opens everywhere and "
                       "stops at 4 GB: about 4 hours at 48 kHz, 2 hours at 96 kHz."};
    format.segments = {"CAF", "WAV"};
    // Anything but WAV shows segment 0, CAF, the same order pickSegment maps back from.
    format.selected = model.format() == TakeFormat::wav ? 1 : 0;
    format.enabled = !records;
    rows.push_back(format);

    SettingsRow copy{
        Item::takeCopy, SettingsControl::segments, "Also save a copy as",
        "Made when a take ends, in the Copies folder. AAC plays everywhere MP3 does, at a smaller "
        "size."};
    copy.segments = {"Off", "AAC", "WAV", "FLAC"};
    // None when the stored format has no segment, which leaves the picker with nothing picked.
    copy.selected = copySegment(model.takeCopy());
    rows.push_back(copy);

    rows.push_back(toggle(Item::addToMusic, "Add each take to your music folder",
                          addToMusicHelp(model, inputs), model.addToMusic()));
    // Shown also while a folder is found: the library may be kept elsewhere than the desktop's.
    SettingsRow choose{Item::chooseMusicFolder, SettingsControl::loneButton};
    choose.buttons = {{Action::chooseMusicFolder, "Choose Music Folder…"}};
    rows.push_back(choose);

    SettingsRow name{Item::djName, SettingsControl::textField, "DJ name",
                     "The artist on your copies and in your music player. Left empty, they name nobody. "
                     "Posts to Mixcloud carry your Mixcloud username."};
    name.text = model.djName();
    name.placeholder = "None";
    rows.push_back(name);

    SettingsRow folder{Item::takesFolder, SettingsControl::folder, "Takes folder"};
    folder.text = SettingsContent::displayPath(model.takesFolder(), inputs.home);
    folder.buttons = {{Action::chooseTakesFolder, "Choose…", SettingsTone::lime, !records},
                      {Action::showTakesFolder, "Show in File Manager"}};
    // Reset is added only when the takes folder differs from the default, so this row's button
    // count changes with the folder.
    if (!model.takesFolderIsDefault())
        folder.buttons.push_back({Action::resetTakesFolder, "Reset", SettingsTone::lime, !records});
    rows.push_back(folder);

    rows.push_back(toggle(Item::revealAfterTake, "Show each take in the file manager",
                          "When a take ends, the file manager opens with the file selected.",
                          model.revealAfterTake()));
    return section;
}

// Has two forms. With no user, a single Connect row appears, disabled while a connection is in
// progress. Once connected, an account row with Disconnect appears, followed by the unlisted
// switch.
SettingsSection mixcloud(const AppModel& model) {
    SettingsSection section{"Mixcloud", {}};
    if (!model.mixcloudUser()) {
        section.rows.push_back(
            button(Item::mixcloudAccount, "Mixcloud", "Post takes to Mixcloud.",
                   {Action::connectMixcloud, "Connect", SettingsTone::lime, !model.connectingMixcloud()}));
        return section;
    }
    const auto& failure = model.mixcloudDisconnectFailure();
    // A failed disconnect replaces the usual help with its message, and helpWarns then shows that
    // message as a warning.
    auto account =
        button(Item::mixcloudAccount, "Connected as " + *model.mixcloudUser(),
               failure.value_or("Post a take with MIXCLOUD on its card in Takes, or from its menu."),
               {Action::disconnectMixcloud, "Disconnect"});
    account.helpWarns = failure.has_value();
    section.rows.push_back(account);
    section.rows.push_back(
        toggle(Item::mixcloudUnlisted, "Post as unlisted",
               "Anyone with the link can play it. It stays off your profile. Make it public on "
               "Mixcloud when the tracklist is right.",
               model.mixcloudPrivate()));
    return section;
}

SettingsSection source(const AppModel& model, bool records) {
    // Forget is disabled while a recorder exists; the switch and Open stay usable.
    auto forget = button(Item::forgetChoices, "Forget my choices",
                         "Tolvane remembers the source you confirmed for each set of connected gear.",
                         {Action::forgetChoices, "Forget", SettingsTone::lime, !records});
    return {
        "Source",
        {toggle(Item::autoPick, "Pick the source for me",
                "Tolvane takes the input or app that carries the mix. Off: the source changes only when you "
                "choose one.",
                model.autoPick()),
         forget,
         button(Item::runSetup, "Run setup again", "What to connect where, and your record level.",
                {Action::runSetup, "Open"})}};
}

SettingsSection controls(const AppModel& model, const SettingsInputs& inputs) {
    // When the desktop did not grant the global key, the help explains why and is marked as a
    // warning; the switch still shows and stores the user's setting.
    auto hotkey =
        toggle(Item::hotkey, "Record from anywhere",
               inputs.hotkeyAvailable
                   ? "Ctrl+Alt+Super+R starts and stops a take while your DJ app is in front."
                   : "Ctrl+Alt+Super+R does not work on this desktop: another program holds it, or the "
                     "desktop gives no program a global shortcut.",
               model.hotkeyEnabled());
    hotkey.helpWarns = !inputs.hotkeyAvailable;
    return {"Controls",
            {hotkey,
             toggle(Item::confirmStop, "Ask before stopping",
                    "A click in this window asks first. The hotkey and the tray stop at once.",
                    model.confirmStop()),
             toggle(Item::urlControl, "Let links control recording",
                    "For a keyboard shortcut of your desktop, a Stream Deck or a script: tolvane://record, "
                    "stop, toggle, play. Off by default, because a web page can open such a link too.",
                    model.allowsURLControl())}};
}

SettingsSection app(const AppModel& model, const SettingsInputs& inputs) {
    // When the model reports no microphone access, the note turns into a warning pointing at the
    // sound settings.
    auto microphone = note(
        Item::microphone, "Microphone",
        model.microphoneAllowed()
            ? "Allowed. Linux needs no permission for audio inputs."
            : "Out of reach, though Linux needs no permission. Check in the sound settings that the input is "
              "there and not muted, and that a sandbox Tolvane runs in gives it the sound server.");
    microphone.helpWarns = !model.microphoneAllowed();
    // While a check runs, the button reads "Checking…" and is disabled, so no second check can be
    // started from it.
    const bool checking = model.checkingForUpdates();
    // A missing or empty build version shows "Tolvane dev".
    SettingsRow version{Item::version, SettingsControl::version,
                        "Tolvane " + (inputs.version && !inputs.version->empty() ? *inputs.version : "dev")};
    return {
        "App",
        {toggle(Item::trayItem, "Show in the tray", "The key, the clock and the meter, one click away.",
                model.showsMenuBarItem()),
         toggle(Item::openAtLogin, "Open at login", "Tolvane starts with your computer.",
                model.opensAtLogin()),
         toggle(Item::deckMotion, "Deck motion",
                "The platter turns, the arm swings and the clock's ring runs. The meter moves either way.",
                model.deckMotion()),
         microphone,
         note(Item::systemAudio, "System Audio Recording",
              "Needed only to record a DJ app or a DAW on this computer without a cable. Linux needs no "
              "permission for it."),
         toggle(Item::checksForUpdates, "Check for updates daily",
                "Reads a small file on the Tolvane site once a day and tells you when a new version is out. "
                "Like any web visit, the site sees your IP address. Nothing installs by itself.",
                model.checksForUpdates()),
         button(Item::checkNow, "Check for updates", "Look now for a newer Tolvane.",
                {Action::checkForUpdates, checking ? "Checking…" : "Check", SettingsTone::lime, !checking}),
         button(Item::privacy, "Privacy",
                "Your audio and takes stay on this computer unless you post one to Mixcloud. The policy says "
                "what the app and the site send.",
                {Action::readPrivacy, "Read"}),
         button(Item::terms, "Terms", "", {Action::readTerms, "Read"}), version}};
}

} // namespace

std::vector<SettingsSection> SettingsContent::of(const AppModel& model, const SettingsInputs& inputs) {
    // A recorder present in the model counts as recording. It is read once here, so all sections
    // agree within one build.
    const bool records = model.recorder().has_value();
    std::vector<SettingsSection> sections{recording(model, inputs, records)};
    // Snapshots show the Mixcloud controls only on sample data, never the user's own account.
    if (inputs.liveServices || model.isSample())
        sections.push_back(mixcloud(model));
    sections.push_back(source(model, records));
    sections.push_back(controls(model, inputs));
    sections.push_back(app(model, inputs));
    // The order is Recording, then Mixcloud when shown, then Source, Controls and App; the pane
    // lays the sections out as listed.
    return sections;
}

std::string SettingsContent::displayPath(const std::filesystem::path& folder,
                                         const std::filesystem::path& home) {
    // For example, with home /home/u, /home/u/Takes is shown as ~/Takes, and a path outside home
    // is shown unchanged.
    return HomePath::shortened(folder, home);
}

} // namespace tolvane

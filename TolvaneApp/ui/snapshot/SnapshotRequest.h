#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    What a snapshot run is asked to draw, read from the process's whole argument list: the first
    "--scene" with a following value names the scene (absent, or last without a value: the deck
    scene; empty: "main"), split at ":" into pieces with empty pieces dropped; the first piece is
    the name, compared exactly, the others a variant, a stage number or a rig identifier. "--idle"
    anywhere idles the deck scene; "--takes-folder" with a following value shows that folder's
    takes instead of the written samples. A name that is no scene of the table asks for the rig
    scenes. Pure value.
*/
struct SnapshotRequest {
    enum class Scene {
        deck,
        main,
        playback,
        advanced,
        playbackAdvanced,
        settings,
        first,
        settingsFull,
        takes,
        menu,
        setup,
        report,
        nomail,
        postname,
        microphone,
        icon,
        dmg,
        rig, ///< "pick", "plug" or, for any other name, the level scene
    };

    Scene scene = Scene::deck;
    std::vector<std::string> pieces; ///< the scene value's pieces; empty for the deck scene
    bool idle = false;
    std::optional<std::filesystem::path> takesFolder;

    /** `arguments`: the whole list, the program's path included. */
    static SnapshotRequest parse(const std::vector<std::string>& arguments);

    const std::string& name() const;
    /** The second piece, or empty. */
    const std::string& variant() const;
    /** Alerts: dark exactly for the variant "dark". */
    bool dark() const { return variant() == "dark"; }

    /** The guide's stage and rig for "setup": stage 0 and no rig unless a non-zero stage is given. */
    struct Guide {
        int stage = 0;
        std::optional<std::string> rig;
    };
    Guide guide() const;
    /** The rig of the rig scenes: the second piece, or "controller-tablet". */
    std::string rigId() const;
};

} // namespace tolvane

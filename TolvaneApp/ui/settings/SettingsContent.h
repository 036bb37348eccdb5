#pragma once

#include "model/AppModel.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/** Each setting the pane shows, one per row; the identity by which the pane keeps a row's widgets. */
enum class SettingsItem {
    takeFormat,
    takeCopy,
    addToMusic,
    chooseMusicFolder,
    djName,
    takesFolder,
    revealAfterTake,
    mixcloudAccount,
    mixcloudUnlisted,
    autoPick,
    forgetChoices,
    runSetup,
    hotkey,
    confirmStop,
    urlControl,
    trayItem,
    openAtLogin,
    deckMotion,
    microphone,
    systemAudio,
    checksForUpdates,
    checkNow,
    privacy,
    terms,
    version,
};

/** What a button of the pane does. */
enum class SettingsAction {
    chooseMusicFolder,
    chooseTakesFolder,
    showTakesFolder,
    resetTakesFolder,
    connectMixcloud,
    disconnectMixcloud,
    forgetChoices,
    runSetup,
    checkForUpdates,
    readPrivacy,
    readTerms,
};

/** The row's one control; `note` rows have none. */
enum class SettingsControl { toggle, segments, textField, button, loneButton, folder, note, version };

enum class SettingsTone { lime, amber };

struct SettingsButton {
    SettingsAction action{};
    std::string label{};
    SettingsTone tone = SettingsTone::lime;
    bool enabled = true;
    bool operator==(const SettingsButton&) const = default;
};

/**
    One row as the pane shows it now: its title, help text and control with the control's state.
    Only the members of its control's kind are filled. The folder block puts the takes folder's
    path in `text` and its buttons in `buttons`; the version line is `title` alone.
*/
struct SettingsRow {
    SettingsItem item{};
    SettingsControl control{};
    std::string title{};
    std::string help{};
    bool helpWarns = false; ///< the help is a problem: amber instead of stone
    bool enabled = true;    ///< the switch, picker or field
    bool on = false;
    std::vector<std::string> segments{};
    std::optional<std::size_t> selected{}; ///< none shows no segment picked
    std::string text{};
    std::string placeholder{};
    std::vector<SettingsButton> buttons{};
    bool operator==(const SettingsRow&) const = default;
};

struct SettingsSection {
    std::string header{};
    std::vector<SettingsRow> rows{};
    bool operator==(const SettingsSection&) const = default;
};

/** What the pane shows besides the model: facts of the process and the desktop. */
struct SettingsInputs {
    /** The process may reach the user's online services; off in snapshots. */
    bool liveServices = true;
    /** The desktop let the global hot key be registered. */
    bool hotkeyAvailable = true;
    /** The build's version; none for a build without one. */
    std::optional<std::string> version;
    /** Shown as "~" at the head of the takes folder's path. */
    std::filesystem::path home;
};

/**
    The settings pane worked out from the model: its sections, in order, with every row's
    visibility, texts and enabled state. Pure: it reads the model (and, to find the music folder,
    the file system) and keeps nothing, so the pane calls it again on every change.
*/
namespace SettingsContent {

std::vector<SettingsSection> of(const AppModel& model, const SettingsInputs& inputs);

/** Every model field that of() reads: the pane observes these. */
inline constexpr std::array observedFields{
    AppModel::Field::recorder,
    AppModel::Field::format,
    AppModel::Field::takeCopy,
    AppModel::Field::addToMusic,
    AppModel::Field::djName,
    AppModel::Field::musicInboxChoice,
    AppModel::Field::takesFolder,
    AppModel::Field::mixcloudUser,
    AppModel::Field::mixcloudPrivate,
    AppModel::Field::connectingMixcloud,
    AppModel::Field::mixcloudDisconnectFailure,
    AppModel::Field::autoPick,
    AppModel::Field::hotkeyEnabled,
    AppModel::Field::confirmStop,
    AppModel::Field::allowsURLControl,
    AppModel::Field::showsMenuBarItem,
    AppModel::Field::opensAtLogin,
    AppModel::Field::deckMotion,
    AppModel::Field::microphoneAllowed,
    AppModel::Field::checksForUpdates,
    AppModel::Field::checkingForUpdates,
    AppModel::Field::isSample,
};

/** The segments of the copy picker, in order: no copy first. */
inline constexpr std::array<std::optional<ExportFormat>, 4> copySegments{
    std::nullopt, ExportFormat::aac, ExportFormat::wav, ExportFormat::flac};

/** `folder` with `home` at its head written "~"; any other path as it is. */
std::string displayPath(const std::filesystem::path& folder, const std::filesystem::path& home);

} // namespace SettingsContent
} // namespace tolvane

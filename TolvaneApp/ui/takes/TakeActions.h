#pragma once

#include "model/AppModel.h"
#include "model/ports/DesktopServices.h"
#include "takes/ExportFormat.h"
#include "takes/Take.h"

#include <filesystem>
#include <optional>
#include <string>

class QMimeData;

namespace tolvane {

/** One thing a user can do to a take from its card, its list row or its menu, with what it needs. */
struct TakeAction {
    enum class Verb {
        play,
        openInPlayer,
        showInFileManager,
        copyFile,
        mailFile,
        addToMusic,
        openOnMixcloud,
        postToMixcloud,
        exportAs,
        trash,
    };

    Verb verb = Verb::play;
    /** The file to copy or mail: the take's copy, or the take itself. */
    std::filesystem::path file;
    /** The show page to open. */
    std::string page;
    std::optional<ExportFormat> format;

    bool operator==(const TakeAction&) const = default;
};

/**
    What the takes views do on the model and the desktop. The model reports its own refusals and
    failures, and the desktop's too (AppModel::desktopFailed()). Copy File gives a sign either way:
    a passing note by the pointer when the clipboard holds the file, else the model's message.
    Main thread.
*/
namespace TakeActions {

void perform(const TakeAction& action, const Take& take, AppModel& model, DesktopServices& desktop);

/**
    A click on the set shape: puts the take on the deck when it is not there, then moves playback
    to `fraction` only when the take is on the deck now, so a refused play never moves another
    take's playback.
*/
void playFrom(AppModel& model, const Take& take, double fraction);

/**
    Copies the file to the clipboard as a file list that file managers paste; whether the clipboard
    holds it now, as read back: one that did not take it gives something else.
*/
bool copyFileToClipboard(const std::filesystem::path& file);

/** The clipboard's content lists `file` alone. */
bool holdsFile(const QMimeData* data, const std::filesystem::path& file);

/** The passing note of a Copy File that worked. */
std::string copiedNote(const std::filesystem::path& file);

/**
    The sign of a Copy File: the passing note when the clipboard `held` the file, shown once a window
    has the focus (a menu that just closed leaves none), else the model's message.
*/
void tellCopied(bool held, const std::filesystem::path& file, AppModel& model);

} // namespace TakeActions
} // namespace tolvane

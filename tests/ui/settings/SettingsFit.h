#pragma once

#include "fixtures/TestEnvironment.h"
#include "model/AppModel.h"
#include "platform/files/XdgFolders.h"
#include "ui/settings/PlainButton.h"
#include "ui/settings/SegmentedPicker.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/SettingsRowView.h"
#include "ui/settings/ToggleSwitch.h"

#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolvane::test {

/** One state of the music row, and the name its renders carry. */
struct MusicRowState {
    const char* name;
    std::function<void(AppModel&)> arrange;
};

/** The music row's states: no music folder, the AAC copies inside it, and a folder kept elsewhere. */
inline std::vector<MusicRowState> musicRowStates() {
    return {
        {"music-missing", [](AppModel&) { std::filesystem::remove_all(XdgFolders::music()); }},
        {"music-holds-copies", [](AppModel&) { std::filesystem::create_directories(XdgFolders::music()); }},
        {"music-elsewhere",
         [](AppModel& model) {
             const auto library = freshFolder("library") / "Library";
             std::filesystem::create_directories(library);
             model.setMusicInboxChoice(library);
         }},
    };
}

/**
    The controls of the pane that reach past the right edge of `within` (a switch, picker, field or
    button cut off there) or that are narrower than they need to be drawn whole, each as a line
    naming its row; none when the pane fits.
*/
inline std::vector<std::string> misfits(const SettingsPane& pane, const QWidget& within) {
    std::vector<std::string> found;
    for (int item = 0; item <= static_cast<int>(SettingsItem::version); ++item) {
        const auto* row = pane.row(static_cast<SettingsItem>(item));
        if (!row)
            continue;
        std::vector<const QWidget*> controls{row->toggle(), row->picker(), row->field()};
        controls.insert(controls.end(), row->buttons().begin(), row->buttons().end());
        for (const QWidget* control : controls) {
            if (!control || !control->isVisibleTo(&pane))
                continue;
            const QPoint at = control->mapTo(&within, QPoint(0, 0));
            const std::string where =
                "row " + std::to_string(item) + " " + control->metaObject()->className();
            if (at.x() + control->width() > within.width())
                found.push_back(where + " reaches " + std::to_string(at.x() + control->width()) + " of " +
                                std::to_string(within.width()));
            if (control->width() < control->sizeHint().width())
                found.push_back(where + " squeezed to " + std::to_string(control->width()) + " of " +
                                std::to_string(control->sizeHint().width()));
        }
    }
    return found;
}

} // namespace tolvane::test

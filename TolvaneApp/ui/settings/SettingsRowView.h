#pragma once

#include "ui/settings/SettingsContent.h"

#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;

namespace tolvane {

class PathLabel;
class PlainButton;
class SegmentedPicker;
class ToggleSwitch;

/**
    The widgets of one settings row: the title with its control to the right and the help text
    under them, wrapping; or the takes folder block, the lone Music folder button or the version
    line. Made for one row's shape (its item, control kind and buttons) and shown again from each
    new SettingsRow of that shape with display(); typing in the text field is never disturbed by the
    model echoing what was typed. The controls report through the callbacks. GUI thread only.
*/
class SettingsRowView : public QWidget {
public:
    explicit SettingsRowView(const SettingsRow& row, QWidget* parent = nullptr);

    /** The row's shape: another row of it can be shown in these widgets. */
    static bool sameShape(const SettingsRow& a, const SettingsRow& b);

    void display(const SettingsRow& row);
    SettingsItem item() const { return item_; }

    std::function<void(bool)> onSwitch;
    std::function<void(std::size_t)> onPick;
    std::function<void(std::string)> onText;
    std::function<void(SettingsAction)> onPress;

    // The parts, for tests; null where the row has none.
    QLabel* title() const { return title_; }
    QLabel* help() const { return help_; }
    ToggleSwitch* toggle() const { return toggle_; }
    SegmentedPicker* picker() const { return picker_; }
    QLineEdit* field() const { return field_; }
    PathLabel* path() const { return path_; }
    const std::vector<PlainButton*>& buttons() const { return buttons_; }
    /** The controls the keyboard reaches, in the order it meets them. */
    std::vector<QWidget*> controls() const;

private:
    void build(const SettingsRow& row);

    SettingsItem item_;
    QLabel* title_ = nullptr;
    QLabel* help_ = nullptr;
    ToggleSwitch* toggle_ = nullptr;
    SegmentedPicker* picker_ = nullptr;
    QLineEdit* field_ = nullptr;
    PathLabel* path_ = nullptr;
    std::vector<PlainButton*> buttons_;
};

} // namespace tolvane

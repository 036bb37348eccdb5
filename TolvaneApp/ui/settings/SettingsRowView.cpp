/*
 * Builds and refreshes the widgets of one settings row. build() makes the parts once for the row's
 * control kind, wires each to the matching callback, and lays them out. display() then writes a
 * SettingsRow's title, help, state and button labels into those parts. display() can be called
 * again with any row that sameShape() accepts, so the widgets are reused instead of rebuilt. The
 * callbacks are checked only when a control fires, so they may be set after construction.
 */
#include "ui/settings/SettingsRowView.h"

#include "ui/settings/PathLabel.h"
#include "ui/settings/PlainButton.h"
#include "ui/settings/RoundedField.h"
#include "ui/settings/SegmentedPicker.h"
#include "ui/settings/ToggleSwitch.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/style/TextColour.h"
#include "ui/style/TextStyles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tolvane {
namespace {

const FontSpec callout = TextStyles::callout;
// Medium weight, used for buttons that sit beside a title; lone and folder buttons use the plain
// callout font.
const FontSpec calloutMedium{FontFace::system, 12, FontWeight::medium};
constexpr int fieldWidth = 150;

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Any tone other than amber is drawn lime.
const QColor& toneColour(SettingsTone tone) {
    return tone == SettingsTone::amber ? Palette::amber() : Palette::lime();
}

// Plain text, so a title or help string is never read as rich text.
QLabel* calloutLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(Fonts::font(callout));
    label->setTextFormat(Qt::PlainText);
    setTextColour(*label, Palette::grey());
    return label;
}

} // namespace

SettingsRowView::SettingsRowView(const SettingsRow& row, QWidget* parent) : QWidget(parent), item_(row.item) {
    build(row);
    display(row);
}

// Labels, tones, enabled state and values may differ because display() rewrites them. Actions must
// match one for one because each button's click lambda captured its action when it was built.
bool SettingsRowView::sameShape(const SettingsRow& a, const SettingsRow& b) {
    if (a.item != b.item || a.control != b.control || a.buttons.size() != b.buttons.size())
        return false;
    for (std::size_t i = 0; i < a.buttons.size(); ++i)
        if (a.buttons[i].action != b.buttons[i].action)
            return false;
    return true;
}

void SettingsRowView::build(const SettingsRow& row) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    for (const auto& button : row.buttons) {
        const bool lone =
            row.control == SettingsControl::loneButton || row.control == SettingsControl::folder;
        auto* plain = new PlainButton(qt(button.label), lone ? callout : calloutMedium, this);
        // The action is captured by value, so later display() calls cannot change what this button
        // reports. onPress is read at click time, so it may be assigned after the constructor.
        connect(plain, &QAbstractButton::clicked, this, [this, action = button.action] {
            if (onPress)
                onPress(action);
        });
        buttons_.push_back(plain);
    }

    // The lone button, version and folder rows return here with their own layouts. Only the other
    // kinds get the title line with the help text under it.
    switch (row.control) {
    case SettingsControl::loneButton:
        // Expects at least one button in the row, since front() is taken; the same holds for the
        // button case below.
        column->addWidget(buttons_.front(), 0, Qt::AlignLeft);
        return;
    case SettingsControl::version:
        help_ = calloutLabel(this);
        column->addWidget(help_);
        return;
    // Title, path and a left-packed row of buttons are stacked with 6 px between them.
    case SettingsControl::folder: {
        column->setSpacing(6);
        title_ = new QLabel(this);
        title_->setTextFormat(Qt::PlainText);
        path_ = new PathLabel(this);
        path_->setFont(Fonts::font(callout));
        setTextColour(*path_, Palette::grey());
        auto* actions = new QHBoxLayout;
        actions->setSpacing(14);
        for (auto* button : buttons_)
            actions->addWidget(button);
        actions->addStretch(1);
        column->addWidget(title_);
        column->addWidget(path_);
        column->addLayout(actions);
        return;
    }
    default:
        break;
    }

    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    line->addWidget(title_);
    line->addStretch(1);
    switch (row.control) {
    case SettingsControl::toggle:
        toggle_ = new ToggleSwitch(this);
        // clicked(bool) carries the state the switch has just flipped to.
        connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) {
            if (onSwitch)
                onSwitch(on);
        });
        line->addWidget(toggle_);
        break;
    case SettingsControl::segments: {
        QStringList labels;
        for (const auto& segment : row.segments)
            labels << qt(segment);
        picker_ = new SegmentedPicker(labels, this);
        // The picker's index is passed on as a size_t index into row.segments.
        picker_->onPick = [this](int index) {
            if (onPick)
                onPick(static_cast<std::size_t>(index));
        };
        line->addWidget(picker_);
        break;
    }
    case SettingsControl::textField:
        field_ = new RoundedField(this);
        field_->setFixedWidth(fieldWidth);
        field_->setPlaceholderText(qt(row.placeholder));
        // textEdited fires only for the user's typing, not for setText(), so display() writing the
        // model's text back never echoes into onText.
        connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (onText)
                onText(text.toStdString());
        });
        line->addWidget(field_);
        break;
    case SettingsControl::button:
        line->addWidget(buttons_.front());
        break;
    default:
        break;
    }
    help_ = calloutLabel(this);
    help_->setWordWrap(true);
    column->addLayout(line);
    column->addWidget(help_);
}

// At most one of the switch, picker and field exists, and it comes before the buttons.
std::vector<QWidget*> SettingsRowView::controls() const {
    std::vector<QWidget*> shown;
    for (QWidget* control :
         {static_cast<QWidget*>(toggle_), static_cast<QWidget*>(picker_), static_cast<QWidget*>(field_)})
        if (control)
            shown.push_back(control);
    shown.insert(shown.end(), buttons_.begin(), buttons_.end());
    return shown;
}

void SettingsRowView::display(const SettingsRow& row) {
    if (title_) {
        title_->setText(qt(row.title));
        // A switch, picker or field is named by its row's title for a screen reader.
        for (QWidget* control :
             {static_cast<QWidget*>(toggle_), static_cast<QWidget*>(picker_), static_cast<QWidget*>(field_)})
            if (control)
                control->setAccessibleName(title_->text());
    }
    if (help_) {
        // A version row has no title label, so its single line shows the row's title. Any other
        // row shows its help, which is hidden when empty so it takes no room.
        help_->setText(qt(row.control == SettingsControl::version ? row.title : row.help));
        help_->setVisible(!help_->text().isEmpty());
        setTextColour(*help_, row.helpWarns ? Palette::amber() : Palette::grey());
    }
    if (toggle_) {
        toggle_->setChecked(row.on);
        toggle_->setEnabled(row.enabled);
    }
    if (picker_) {
        // A selected index is passed as an int; no selection is passed as nullopt.
        picker_->setSelected(row.selected ? std::optional(static_cast<int>(*row.selected)) : std::nullopt);
        picker_->setEnabled(row.enabled);
    }
    if (field_) {
        // The model holds what was typed: writing it back would move the cursor.
        if (field_->text() != qt(row.text))
            field_->setText(qt(row.text));
        field_->setEnabled(row.enabled);
    }
    if (path_)
        path_->setPath(qt(row.text));
    // Bounded by both sizes. With rows that pass sameShape() the two counts are equal.
    for (std::size_t i = 0; i < buttons_.size() && i < row.buttons.size(); ++i) {
        buttons_[i]->setText(qt(row.buttons[i].label));
        buttons_[i]->setColour(toneColour(row.buttons[i].tone));
        buttons_[i]->setEnabled(row.buttons[i].enabled);
        // Only a plain button row describes its button by the row's title; in that layout title_
        // always exists.
        buttons_[i]->setAccessibleDescription(row.control == SettingsControl::button ? title_->text()
                                                                                     : QString());
    }
}

} // namespace tolvane

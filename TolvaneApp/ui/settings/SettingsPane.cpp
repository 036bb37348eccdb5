#include "ui/settings/SettingsPane.h"

#include "platform/files/XdgFolders.h"
#include "support/LiveServices.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/controls/FocusPlace.h"
#include "ui/settings/SettingsRowView.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/style/TextColour.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace tolvane {
namespace {

constexpr int sectionSpacing = 24;
constexpr int rowSpacing = 14;
const FontSpec headerFont{FontFace::system, 11, FontWeight::semibold};

/** A control as the keyboard meets it: a button by its label, the others by their row's title. */
QString nameOf(const QWidget& control) {
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    return button && !button->text().isEmpty() ? button->text() : control.accessibleName();
}

bool sameShape(const std::vector<SettingsSection>& a, const std::vector<SettingsSection>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.header == y.header && std::equal(x.rows.begin(), x.rows.end(), y.rows.begin(), y.rows.end(),
                                                  SettingsRowView::sameShape);
    });
}

} // namespace

SettingsPane::SettingsPane(ModelBridge& bridge, SettingsHost host, std::optional<std::string> version,
                           QWidget* parent)
    : QWidget(parent), bridge_(bridge), model_(bridge.model().shared_from_this()),
      host_(std::move(host)), inputs_{liveServices.load(), true, std::move(version), XdgFolders::home()},
      column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(sectionSpacing);
    bridge_.watch(this, {SettingsContent::observedFields.begin(), SettingsContent::observedFields.end()},
                  [this] { refresh(); });
    refresh();
}

SettingsPane::~SettingsPane() = default;

void SettingsPane::setHotkeyAvailable(bool available) {
    if (available == inputs_.hotkeyAvailable)
        return;
    inputs_.hotkeyAvailable = available;
    bridge_.schedule(this);
}

SettingsRowView* SettingsPane::row(SettingsItem item) const {
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [item](auto* row) { return row->item() == item; });
    return found == rows_.end() ? nullptr : *found;
}

std::vector<QString> SettingsPane::headers() const {
    std::vector<QString> texts;
    for (const auto* header : headers_)
        texts.push_back(header->text());
    return texts;
}

void SettingsPane::refresh() {
    auto sections = SettingsContent::of(*model_, inputs_);
    if (!sameShape(sections, shown_)) {
        rebuild(sections);
    } else {
        std::size_t index = 0;
        for (const auto& section : sections)
            for (const auto& row : section.rows)
                rows_[index++]->display(row);
    }
    shown_ = std::move(sections);
}

void SettingsPane::rebuild(const std::vector<SettingsSection>& sections) {
    // The row and control the keyboard is on, or the one whose place has it while it is busy. The
    // text field keeps its focus: typing never changes the shape.
    const bool busy = FocusPlace::held() != nullptr;
    QWidget* focused = FocusPlace::keyboardOn();
    std::optional<std::pair<SettingsItem, std::size_t>> slot;
    QString name;
    for (const auto* row : rows_) {
        const auto controls = row->controls();
        if (const auto at = std::find(controls.begin(), controls.end(), focused); at != controls.end()) {
            slot = {row->item(), static_cast<std::size_t>(at - controls.begin())};
            name = nameOf(*focused);
        }
    }
    // Hidden before they go, so the focus waits on its place instead of passing to the next row.
    for (int index = 0; index < column_->count(); ++index)
        if (QWidget* box = column_->itemAt(index)->widget())
            box->hide();
    while (auto* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    headers_.clear();
    for (const auto& section : sections) {
        auto* box = new QWidget(this);
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(rowSpacing);
        auto* header = new QLabel(QString::fromStdString(section.header), box);
        header->setFont(Fonts::font(headerFont));
        setTextColour(*header, Palette::grey());
        stack->addWidget(header);
        headers_.push_back(header);
        for (const auto& row : section.rows) {
            auto* view = new SettingsRowView(row, box);
            connectRow(*view);
            stack->addWidget(view);
            rows_.push_back(view);
        }
        column_->addWidget(box);
    }
    const SettingsRowView* now = slot ? row(slot->first) : nullptr;
    const auto controls = now ? now->controls() : std::vector<QWidget*>{};
    if (controls.empty())
        return;
    QWidget* same = controls[std::min(slot->second, controls.size() - 1)];
    // The same control made anew (the DJ-name field, a switch) has the focus again; else the
    // keyboard stands where its control stood, pressing nothing until Tab goes on from there.
    if (!busy && same->isEnabled() && nameOf(*same) == name)
        same->setFocus(Qt::OtherFocusReason);
    else
        FocusPlace::moveAfter(*same);
}

void SettingsPane::connectRow(SettingsRowView& view) {
    const auto item = view.item();
    // Whatever the model makes of a change is shown again, on a later turn since the row runs the
    // call: a refused switch springs back.
    view.onSwitch = [this, item](bool on) {
        SettingsActions::setSwitch(*model_, item, on);
        bridge_.schedule(this);
    };
    view.onPick = [this, item](std::size_t segment) {
        SettingsActions::pickSegment(*model_, item, segment);
        bridge_.schedule(this);
    };
    view.onText = [this, item](std::string text) {
        SettingsActions::editText(*model_, item, std::move(text));
    };
    view.onPress = [this](SettingsAction action) {
        SettingsActions::press(*model_, action, host_);
        bridge_.schedule(this);
    };
}

} // namespace tolvane

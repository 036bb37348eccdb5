/*
 * Builds the tray popup as a fixed-width column over a faceplate: the start/stop key beside the
 * clock and caption, then the meter, the source line, a message row with OK, and four buttons. One
 * bridge watch re-runs update() for the texts, the key and the message, and a second passes levels
 * straight to the meter. showEvent and hideEvent retain and release the model's meter, with
 * holdsMeter_ keeping the calls paired. The key's press is timed at once, routed through
 * Actions::enter when one is given, then resolved by PanelLogic::keyAction.
 */
#include "ui/tray/MenuBarPanel.h"

#include "model/AppModel.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/bridge/ViewFields.h"
#include "ui/controls/Faceplate.h"
#include "ui/controls/FocusPlace.h"
#include "ui/controls/StartStopKey.h"
#include "ui/deck/DeckClockView.h"
#include "ui/deck/DeckStateDisplay.h"
#include "ui/meter/MeterView.h"
#include "ui/settings/PlainButton.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/style/TextColour.h"
#include "ui/style/TextStyles.h"
#include "ui/tray/PanelLogic.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int margin = 16;

// The callers set the text format themselves where the text comes from the model.
QLabel* label(const FontSpec& font, const QColor& colour, QWidget* parent) {
    auto* text = new QLabel(parent);
    text->setFont(Fonts::font(font));
    setTextColour(*text, colour);
    return text;
}

} // namespace

MenuBarPanel::MenuBarPanel(ModelBridge& bridge, const Clock& clock, Actions actions, QWidget* parent)
    : QWidget(parent), bridge_(bridge), actions_(std::move(actions)) {
    setFixedWidth(width);
    FocusPlace::makeScope(*this);
    faceplate_ = new Faceplate(true, this);
    // Lowered so it stays behind every control made after it; resizeEvent keeps it the size of the
    // panel.
    faceplate_->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    key_ = new StartStopKey(this);
    key_->setAction([this] { keyPressed(); });
    top->addWidget(key_);
    auto* clockColumn = new QVBoxLayout;
    clockColumn->setSpacing(2);
    clock_ = new DeckClockView(clock, 34, this);
    caption_ = label({FontFace::alternate, 10, FontWeight::bold, 1}, Palette::grey(), this);
    clockColumn->addWidget(clock_);
    clockColumn->addWidget(caption_);
    top->addLayout(clockColumn);
    top->addStretch(1);
    column->addLayout(top);

    meter_ = new MeterView(true, 56, this);
    column->addWidget(meter_);

    source_ = label({FontFace::system, 12, FontWeight::semibold}, Palette::chalk(), this);
    source_->setTextFormat(Qt::PlainText);
    source_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(source_);

    messageRow_ = new QWidget(this);
    auto* messageLine = new QHBoxLayout(messageRow_);
    messageLine->setContentsMargins(0, 0, 0, 0);
    messageLine->setSpacing(8);
    message_ = label(TextStyles::callout, Palette::amber(), messageRow_);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    messageLine->addWidget(message_, 1, Qt::AlignTop);
    auto* ok = new PlainButton(QStringLiteral("OK"), TextStyles::callout, messageRow_);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setColour(Palette::chalk());
    // OK clears the model's error; the errorMessage watch then runs update(), which hides the row
    // and shrinks the panel.
    connect(ok, &QAbstractButton::clicked, this, [this] { bridge_.model().showError(std::nullopt); });
    messageLine->addWidget(ok, 0, Qt::AlignTop);
    column->addWidget(messageRow_);

    auto* buttons = new QHBoxLayout;
    // Each button's object name is its title, which is how button() finds it.
    const auto addButton = [&](const QString& title, std::function<void()> act) {
        auto* button = new PlainButton(title, TextStyles::callout, this);
        button->setObjectName(title);
        button->setColour(Palette::grey());
        connect(button, &QAbstractButton::clicked, this, std::move(act));
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("Open Tolvane"),
              [this] { openWindow([this] { actions_.openWindow("main"); }); });
    buttons->addStretch(1);
    addButton(QStringLiteral("Show Takes"), [this] {
        bridge_.model().setShowsTakes(true);
        openWindow([this] { actions_.openWindow("main"); });
    });
    buttons->addStretch(1);
    addButton(QStringLiteral("Settings…"), [this] { openWindow(actions_.openSettings); });
    buttons->addStretch(1);
    // Quit does not hide the panel first; it is left to the host's quit action.
    addButton(QStringLiteral("Quit"), [this] { actions_.quit(); });
    column->addLayout(buttons);

    bridge_.watch(this,
                  ViewFields::joined({AppModel::Field::errorMessage, AppModel::Field::recorder},
                                     ViewFields::deckState, ViewFields::sourceName),
                  [this] { update(); });
    // Levels move 30 times a second: they reach the meter alone, without the texts and the layout.
    bridge_.watch(this, ViewFields::deckLevels, [this] { meter_->setLevels(bridge_.model().deckLevels()); });
    // Fills the texts and the meter once at construction, so they are set before any watched field
    // changes.
    update();
    meter_->setLevels(bridge_.model().deckLevels());
}

MenuBarPanel::~MenuBarPanel() {
    // A hold still open when the panel is destroyed is released here, so every retainMeter() is
    // matched by exactly one releaseMeter().
    if (holdsMeter_)
        bridge_.model().releaseMeter();
}

PlainButton& MenuBarPanel::button(const QString& title) const {
    // Dereferenced without a check: `title` must be one of the four titles given in the
    // constructor.
    return *findChild<PlainButton*>(title);
}

bool MenuBarPanel::showsMessage() const {
    return !messageRow_->isHidden();
}

void MenuBarPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show without a hold takes one, so two showEvents without a hide between them retain
    // the meter only once.
    if (!holdsMeter_) {
        holdsMeter_ = true;
        bridge_.model().retainMeter();
    }
}

void MenuBarPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (holdsMeter_) {
        holdsMeter_ = false;
        bridge_.model().releaseMeter();
    }
}

void MenuBarPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    faceplate_->setGeometry(rect());
}

bool MenuBarPanel::focusNextPrevChild(bool next) {
    return FocusPlace::keep(*this) || QWidget::focusNextPrevChild(next);
}

void MenuBarPanel::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out so that only Ctrl, Alt and Meta decide the match.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // With no record action from the host, Ctrl+R falls through to QWidget's handling.
    if (event->key() == Qt::Key_R && modifiers == Qt::ControlModifier && actions_.record) {
        actions_.record();
        return;
    }
    // Ctrl+Alt+Meta+R is the desktop's hot key; it is passed on with the moment it was read.
    if (event->key() == Qt::Key_R &&
        modifiers == (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) && actions_.hotkey) {
        actions_.hotkey(InputClock::current());
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarPanel::keyPressed() {
    // Read now: the press is handled on a later turn.
    const InputMoment at = InputClock::current();
    if (!actions_.enter) {
        actOnKey(at);
        return;
    }
    // The QPointer drops the press if the panel is deleted before enter runs it; the moment read
    // before the wait is passed on unchanged.
    actions_.enter([panel = QPointer<MenuBarPanel>(this), at] {
        if (panel)
            panel->actOnKey(at);
    });
}

void MenuBarPanel::actOnKey(InputMoment at) {
    AppModel& model = bridge_.model();
    // A take playing on the deck comes first and stops; with no source the key opens the guide
    // window; otherwise the shared TakeToggle records or stops.
    switch (PanelLogic::keyAction(model.playing().has_value(), model.deckState())) {
    case PanelLogic::KeyAction::stopPlayback:
        model.stopPlayback();
        break;
    case PanelLogic::KeyAction::openSetup:
        openWindow([this] { actions_.openWindow("guide"); });
        break;
    case PanelLogic::KeyAction::toggleTake:
        bridge_.takeToggle().press(at);
        break;
    }
}

void MenuBarPanel::openWindow(const std::function<void()>& open) {
    // The window gets the keyboard only once the panel is gone: as the tray's popup the panel
    // holds it, and Tab and Space meant for the window would walk the panel and press Quit.
    hide();
    // An empty function only hides the panel, as happens when the host gave no openSettings.
    if (open)
        open();
}

void MenuBarPanel::update() {
    const AppModel& model = bridge_.model();
    const DeckState state = model.deckState();
    key_->setState(state);
    key_->setEnabled(!model.starting());
    const auto* playing = std::get_if<DeckState::Playing>(&state.value);
    // The clock gets the recorder's start time while recording and the position while playing;
    // each is empty otherwise.
    clock_->setTime(model.recorder() ? std::optional(model.recorder()->startedAt) : std::nullopt,
                    playing ? std::optional(playing->position) : std::nullopt);
    caption_->setText(DeckStateDisplay::caption(state));
    setTextColour(*caption_, model.recorder() ? Palette::red() : Palette::grey());
    // One line however long the name, as wide as the panel's fixed width leaves: a name that does
    // not fit ends in an ellipsis instead of being cut through a letter.
    const QString source = QString::fromStdString(model.sourceName());
    // With width 300 and margin 16, the name gets 268 pixels before it ends in an ellipsis.
    source_->setText(QFontMetrics(source_->font()).elidedText(source, Qt::ElideRight, width - 2 * margin));
    // The accessible name keeps the full name, which the elided text may cut.
    source_->setAccessibleName(source);
    const auto& message = model.errorMessage();
    messageRow_->setHidden(!message);
    message_->setText(message ? QString::fromStdString(*message) : QString());
    // The message row shows and hides, so the panel's height is recomputed to fit what is visible.
    adjustSize();
}

} // namespace tolvane

#include "ui/window/MainWindow.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/controls/FocusHandoff.h"
#include "ui/controls/FocusPlace.h"
#include "ui/controls/PageScroll.h"
#include "ui/controls/PlaybackBar.h"
#include "ui/controls/StartStopKey.h"
#include "ui/deck/DeckPressArea.h"
#include "ui/deck/DeckRing.h"
#include "ui/guide/GuideView.h"
#include "ui/inspector/Inspector.h"
#include "ui/platform/AlertDialog.h"
#include "ui/platform/InputClock.h"
#include "ui/platform/MotionPreference.h"
#include "ui/sources/SourceMenu.h"
#include "ui/style/Palette.h"
#include "ui/takes/TakesPage.h"
#include "ui/window/ControlsRow.h"
#include "ui/window/DeckHost.h"
#include "ui/window/LinkIntake.h"
#include "ui/window/MainHeader.h"
#include "ui/window/ModeKey.h"
#include "ui/window/TakePress.h"
#include "ui/window/WaveformHost.h"
#include "ui/window/WindowPlacer.h"
#include "ui/window/WindowSize.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvane {
namespace {

/** The playback bar of the advanced layout, on an ink card with rounded corners. */
class PlaybackCard : public QWidget {
public:
    PlaybackCard(ModelBridge& bridge, QWidget* parent) : QWidget(parent) {
        setFixedHeight(50);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 0, 14, 0);
        layout->addWidget(new PlaybackBar(bridge, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(card, Palette::ink());
    }
};

} // namespace

MainWindow::MainWindow(WindowHost host, QWidget* parent)
    : Faceplate(true, parent), host_(std::move(host)), didSetup_(host_.model->didSetup()),
      isAdvanced_(host_.model->isAdvanced()) {
    setWindowTitle(QStringLiteral("Tolvane"));
    // The window holds the focus until Tab gives it to a control: a Space then goes to the
    // window's own shortcut, never to a control the DJ did not choose.
    setFocusPolicy(Qt::ClickFocus);
    FocusPlace::makeScope(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    using Field = AppModel::Field;
    host_.bridge->watch(this, {Field::didSetup, Field::showsTakes, Field::isAdvanced}, [this] { refresh(); });
    host_.bridge->watch(this, {Field::starting}, [this] { refreshStarting(); });
    host_.bridge->watch(this, {Field::errorMessage}, [this] { showMessage(); });
    if (host_.motion)
        host_.motion->setListener([this](bool reduce) { setReduceMotion(reduce); });
    refresh();
    showMessage();
    WindowPlacer::refitOnChanges(*this, [this] {
        if (placed_)
            resizeFrom(frameGeometry());
    });
}

MainWindow::~MainWindow() {
    if (host_.motion)
        host_.motion->setListener({});
    holdMeter(false);
}

void MainWindow::takeLink(const std::string& link, AppModel::LinkAnswer answer) {
    if (!LinkIntake::opensGuide(link)) {
        host_.model->handleLink(link, std::move(answer));
        return;
    }
    host_.model->traceLink(link);
    host_.openWindow("guide");
    if (answer)
        answer(std::nullopt);
}

void MainWindow::press(void (AppModel::*whilePlaying)()) {
    if (takePress(*host_.model) == TakePress::playback)
        ((*host_.model).*whilePlaying)();
    else
        pressTakeKey();
}

void MainWindow::pressTakeKey() {
    TakeToggle& toggle = host_.bridge->takeToggle();
    const InputMoment at = InputClock::current();
    switch (takePress(*host_.model)) {
    case TakePress::openGuide:
        host_.openWindow("guide");
        break;
    case TakePress::confirmStop:
        // The second tap of a double tap asks nothing: the take goes on.
        if (toggle.admits(at)) {
            toggle.acted(at);
            askToStop();
        }
        break;
    case TakePress::toggleTake:
    case TakePress::playback:
        toggle.press(at);
        break;
    }
}

void MainWindow::resizeToLayout() {
    resizeFrom(frameGeometry());
}

void MainWindow::setVisible(bool visible) {
    // Placed before the window manager maps it: the frame's corner can be given while its
    // decoration is not known yet.
    if (visible && !placed_) {
        resizeFrom(std::nullopt);
        prepare();
    }
    Faceplate::setVisible(visible);
}

int MainWindow::menuHeight() const {
    // The menu bar sits inside the window, above the content the sizes are for.
    return layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
}

WindowSize MainWindow::fittedSize(const std::optional<QRect>& frameBefore) const {
    return WindowPlacer::fitted(*this, WindowSize::of(host_.model->didSetup(), host_.model->isAdvanced()),
                                frameBefore, menuHeight());
}

void MainWindow::resizeFrom(const std::optional<QRect>& frameBefore) {
    const auto before = placed_ ? frameBefore : std::nullopt;
    const auto size = fittedSize(before);
    body_->setMinimumSize(size.minimumWidth, size.minimumHeight);
    // The window's own minimum follows its layout's at once, not on the next turn: a smaller one
    // must not hold the new size back.
    layout()->activate();
    const QSize content(size.idealWidth, size.idealHeight + menuHeight());
    // Already there: its place stays as the window manager made it, which the frame read back may
    // not show yet just after the window appeared. Not so a window that the layout's minimum has
    // just stretched to that size from its left edge (a narrow screen, whose room is both the
    // minimum and the ideal): it is placed, or it would stand off the screen's right side.
    const bool stretched = before && before->size() != frameGeometry().size();
    if (placed_ && this->size() == content && !stretched)
        return;
    WindowPlacer::place(*this, content, before);
    placed_ = true;
}

void MainWindow::showEvent(QShowEvent* event) {
    Faceplate::showEvent(event);
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
    holdMeter(true);
    showMessage();
    // A window shown again by the desktop (restored from the dock) keeps the size the user gave it.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, [this] { resizeToLayout(); });
}

void MainWindow::hideEvent(QHideEvent* event) {
    Faceplate::hideEvent(event);
    holdMeter(false);
}

bool MainWindow::focusNextPrevChild(bool next) {
    return FocusPlace::keep(*this) || Faceplate::focusNextPrevChild(next);
}

void MainWindow::refresh() {
    // Read before the new layout's minimum size stretches the window from its left edge.
    const QRect frameBefore = frameGeometry();
    AppModel& model = *host_.model;
    const auto route = windowRoute(model.didSetup(), model.showsTakes(), model.isAdvanced());
    if (!built_ || route != route_)
        build(route);
    const auto size = fittedSize(placed_ ? std::optional(frameBefore) : std::nullopt);
    body_->setMinimumSize(size.minimumWidth, size.minimumHeight);

    const bool setupChanged = model.didSetup() != didSetup_;
    const bool layoutChanged = model.isAdvanced() != isAdvanced_;
    didSetup_ = model.didSetup();
    isAdvanced_ = model.isAdvanced();
    if (setupChanged || layoutChanged)
        resizeFrom(frameBefore);
    if (setupChanged && didSetup_)
        model.beginListening();
}

MainWindow::Focused MainWindow::focused() const {
    using Control = Focused::Control;
    // A click leaves no control focused: only a stop the keyboard reaches counts, or the one whose
    // place keeps the focus while it is busy.
    QWidget* focus = FocusPlace::heldFor(*this) ? FocusPlace::heldFor(*this) : focusWidget();
    if (!focus || !body_ || !body_->isAncestorOf(focus) || !(focus->focusPolicy() & Qt::TabFocus))
        return {};
    if (auto* key = dynamic_cast<ModeKey*>(focus); key && header_ && header_->isAncestorOf(key))
        return {Control::modeKey, key->face().press};
    if (focus == key_)
        return {Control::takeKey};
    if (deck_ && deck_->isAncestorOf(focus))
        return {Control::deck};
    if (dynamic_cast<SourceMenu*>(focus))
        return {Control::sourceMenu};
    return {Control::other};
}

QWidget* MainWindow::headerKey(ModeKeyFace::Press press) const {
    if (header_)
        for (ModeKey* key : header_->keys())
            if (key->face().press == press)
                return key;
    return nullptr;
}

void MainWindow::carryFocus(const Focused& was, WindowRoute from) {
    using Control = Focused::Control;
    // The new layout, often the answer to a press (FINISH, a mode key), takes the keyboard.
    FocusHandoff::handOver();
    if (was.control == Control::none) {
        // The old layout's parts went with any focus they held: the window keeps it.
        if (!focusWidget())
            setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* target = nullptr;
    switch (was.control) {
    case Control::modeKey:
        target = headerKey(was.press);
        break;
    case Control::takeKey:
        target = key_;
        break;
    case Control::deck:
        target = deck_ ? &deck_->ring().pressArea() : nullptr;
        break;
    case Control::sourceMenu:
        for (auto* button : body_->findChildren<QAbstractButton*>())
            if (dynamic_cast<SourceMenu*>(button))
                target = button;
        break;
    case Control::none:
    case Control::other:
        break;
    }
    if (!target && from == WindowRoute::guide)
        target = key_;
    if (!target) {
        const auto names = route_ == WindowRoute::takes      ? ModeKeyFace::Press::takes
                           : route_ == WindowRoute::advanced ? ModeKeyFace::Press::advanced
                                                             : ModeKeyFace::Press::simple;
        target = headerKey(names);
    }
    if (target && target->isEnabled())
        target->setFocus(Qt::TabFocusReason);
    else if (target)
        FocusPlace::hold(*target);
    else
        setFocus(Qt::OtherFocusReason);
}

void MainWindow::build(WindowRoute route) {
    const Focused was = focused();
    const WindowRoute from = route_;
    route_ = route;
    built_ = true;
    delete body_;
    header_ = nullptr;
    deck_ = nullptr;
    controls_ = nullptr;
    inspector_ = nullptr;
    key_ = nullptr;

    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    layout()->addWidget(body_);
    if (route == WindowRoute::guide) {
        GuideView::Options guide;
        guide.reduceMotion = host_.motion && host_.motion->reduceMotion();
        column->addWidget(
            new GuideView(*host_.bridge, *host_.executor, *host_.clock, std::move(guide), body_));
        body_->show();
        carryFocus(was, from);
        return;
    }

    header_ = new MainHeader(host_, body_);
    column->addWidget(header_);
    auto keyAction = [this] { press(&AppModel::stopPlayback); };
    switch (route) {
    case WindowRoute::takes: {
        auto* page = new QHBoxLayout;
        page->setContentsMargins(22, 8, 22, 8);
        page->addWidget(new TakesPage(*host_.bridge, host_.desktop, TimeZone::current(), body_));
        column->addLayout(page, 1);
        controls_ = new ControlsRow(host_, keyAction, false, body_);
        column->addWidget(controls_);
        break;
    }
    case WindowRoute::simple: {
        deck_ = new DeckHost(
            host_, [this] { press(&AppModel::togglePause); }, body_);
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(14, 0, 8, 0);
        inset->addWidget(deck_);
        column->addLayout(inset, 1);
        controls_ = new ControlsRow(host_, keyAction, true, body_);
        column->addWidget(controls_);
        break;
    }
    case WindowRoute::advanced:
        column->addWidget(buildAdvanced(), 1);
        break;
    case WindowRoute::guide:
        break;
    }
    if (controls_)
        key_ = controls_->key();
    if (deck_ && host_.motion)
        deck_->setSystemReduceMotion(host_.motion->reduceMotion());
    refreshStarting();
    body_->show();
    carryFocus(was, from);
}

QWidget* MainWindow::buildAdvanced() {
    // Narrower than the deck column and the inspector need, as on an 800-pixel screen, the layout
    // scrolls sideways, as the guide does, rather than laying the inspector over the deck.
    auto* scroll = new PageScroll(body_);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(22, 0, 22, 22);
    row->setSpacing(20);

    auto* deckColumn = new QWidget(page);
    deckColumn->setMinimumWidth(440);
    auto* stack = new QVBoxLayout(deckColumn);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    deck_ = new DeckHost(
        host_, [this] { press(&AppModel::togglePause); }, deckColumn);
    stack->addWidget(deck_, 1);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(14);
    key_ = ControlsRow::takeKey(
        host_, [this] { press(&AppModel::stopPlayback); }, deckColumn);
    keys->addWidget(key_, 0, Qt::AlignVCenter);
    auto* strip = new WaveformHost(host_, deckColumn);
    keys->addWidget(strip, 1, Qt::AlignVCenter);
    auto* card = new PlaybackCard(*host_.bridge, deckColumn);
    keys->addWidget(card, 1, Qt::AlignVCenter);
    stack->addLayout(keys);
    row->addWidget(deckColumn, 1, Qt::AlignTop);
    // The deck column takes the height the inspector leaves it.
    row->setAlignment(deckColumn, {});

    inspector_ = new Inspector(host_, page);
    row->addWidget(inspector_);

    const auto model = host_.model;
    auto showPlaying = [strip, card, model] {
        strip->setVisible(!model->playing());
        card->setVisible(model->playing().has_value());
    };
    host_.bridge->watch(page, {AppModel::Field::playing}, showPlaying);
    showPlaying();
    scroll->setPage(page);
    return scroll;
}

void MainWindow::refreshStarting() {
    if (deck_)
        deck_->setEnabled(!host_.model->starting());
}

void MainWindow::askToStop() {
    if (stopQuestion_)
        return;
    Prompts::Alert question;
    question.message = "Stop and save this take?";
    question.buttons = {"Stop and Save", "Keep Recording"};
    auto* dialog = new AlertDialog(question, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this, dialog](int) {
        // Only a take still running is stopped: one that ended meanwhile is not started again.
        if (dialog->answer().button == 0 && host_.model->recorder()) {
            host_.model->stopTake();
            // A press of the key just after it would start another take.
            host_.bridge->takeToggle().acted(InputClock::current());
        }
    });
    stopQuestion_ = dialog;
    dialog->open();
}

void MainWindow::showMessage() {
    const auto& message = host_.model->errorMessage();
    if (messageAlert_ && (!message || *message != messageShown_)) {
        // Replaced or cleared elsewhere: this alert goes without clearing the newer message.
        AlertDialog* old = messageAlert_;
        messageAlert_ = nullptr;
        old->disconnect(this);
        old->close();
    }
    // Shown with the window: a message that comes while it is closed waits for it.
    if (!message || messageAlert_ || !isVisible())
        return;
    Prompts::Alert alert;
    alert.message = "Tolvane needs your attention";
    alert.informative = *message;
    alert.buttons = {"OK"};
    auto* dialog = new AlertDialog(alert, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this] {
        messageAlert_ = nullptr;
        host_.model->showError(std::nullopt);
    });
    messageAlert_ = dialog;
    messageShown_ = *message;
    dialog->open();
}

void MainWindow::holdMeter(bool hold) {
    if (hold == holdsMeter_)
        return;
    holdsMeter_ = hold;
    if (hold)
        host_.model->retainMeter();
    else
        host_.model->releaseMeter();
}

void MainWindow::setReduceMotion(bool reduce) {
    if (deck_)
        deck_->setSystemReduceMotion(reduce);
}

} // namespace tolvane

#include "ui/guide/GuideView.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/controls/FocusHandoff.h"
#include "ui/controls/FocusPlace.h"
#include "ui/controls/PageScroll.h"
#include "ui/controls/SymbolButton.h"
#include "ui/guide/GuideCanvas.h"
#include "ui/guide/GuideMarks.h"
#include "ui/guide/GuideSheet.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/ListenPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/PlugPanel.h"
#include "ui/guide/RigPicker.h"
#include "ui/guide/RigSceneDrawing.h"
#include "ui/guide/StageSpring.h"
#include "ui/guide/TextLink.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int headerHeight = 52;
constexpr int sceneHeight = 290;
constexpr int sideInset = 56;

/** A box of `width` holding `widget` at one side, as the header's keys sit. */
QWidget* framed(QWidget* widget, int width, Qt::Alignment side, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setFixedWidth(width);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(widget, 0, side | Qt::AlignVCenter);
    return box;
}

/** The old stage's parts may still be in the middle of a call: they go once it has returned. */
void retire(QWidget* widget) {
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

} // namespace

GuideView::GuideView(ModelBridge& bridge, Executor& executor, const Clock& clock, Options options,
                     QWidget* parent)
    : Faceplate(true, parent), bridge_(bridge), executor_(executor), clock_(clock),
      options_(std::move(options)), flow_(clock, options_.rigID, options_.stage) {
    // Given the focus to hear Return, but no stop of the Tab walk: it has no ring of its own.
    setFocusPolicy(Qt::ClickFocus);
    FocusPlace::makeScope(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    // Below its smallest size, in a window a small screen cannot hold, the stage scrolls under the
    // header, which stays.
    auto* scroll = new PageScroll(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* page = new QWidget;
    page->setMinimumSize(minimumSize.width(), minimumSize.height() - headerHeight);
    body_ = new QVBoxLayout(page);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    scroll->setPage(page);
    column->addWidget(scroll, 1);

    bridge_.watch(this, {AppModel::Field::didSetup}, [this] { refreshHeader(); });
    bridge_.watch(this, {AppModel::Field::selected, AppModel::Field::levels}, [this] { refreshScene(); });
    rebuild();
}

GuideView::~GuideView() {
    holdMeter(false);
}

QWidget* GuideView::makeHeader() {
    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(84, 0, 56, 0);

    back_ = new SymbolButton(Symbol::chevronLeft, Palette::chalk(), 13, QSize(24, 24), header);
    back_->setAccessibleName(QStringLiteral("Back"));
    connect(back_, &QAbstractButton::clicked, this, [this] { goBack(); });
    row->addWidget(framed(back_, 120, Qt::AlignLeft, header));
    row->addStretch(1);

    auto* marks = new QHBoxLayout;
    marks->setSpacing(26);
    for (int kind = 0; kind < 4; ++kind) {
        auto* mark = new GuideCanvas(
            [this, kind](QSizeF) {
                const StageMarkState state = flow_.stageMarks()[kind];
                const double side = GuideMarks::stageMarkSide(state.current);
                return GuideMarks::stageMark(state.kind, state.reached, QSizeF(side, side));
            },
            header);
        mark->setFixedSize(30, 30);
        marks_[kind] = mark;
        marks->addWidget(mark);
    }
    row->addLayout(marks);
    row->addStretch(1);

    close_ = new TextLink({}, TextStyles::body, Palette::grey(), header);
    connect(close_, &QAbstractButton::clicked, this, [this] { skip(); });
    row->addWidget(framed(close_, 148, Qt::AlignRight, header));
    refreshHeader();
    return header;
}

void GuideView::refreshHeader() {
    const bool back = flow_.canGoBack();
    back_->setEnabled(back);
    back_->setOpacity(back ? 1 : 0);
    for (std::size_t kind = 0; kind < marks_.size(); ++kind) {
        const double side = GuideMarks::stageMarkSide(flow_.stageMarks()[kind].current);
        marks_[kind]->setContentOffset(QPointF((30 - side) / 2, (30 - side) / 2));
        marks_[kind]->update();
    }
    close_->setText(QString::fromStdString(GuideFlow::closeTitle(bridge_.model().didSetup())));
    close_->updateGeometry();
}

void GuideView::refreshScene() {
    if (!scene_)
        return;
    // The scene is only there while the flow shows it, and the flow's scene is never frozen.
    scene_->setRunning(isVisible() && !options_.reduceMotion);
    scene_->update();
}

void GuideView::rebuild() {
    retire(content_);
    picker_ = nullptr;
    scene_ = nullptr;
    plug_ = nullptr;
    listen_ = nullptr;
    level_ = nullptr;

    content_ = new QWidget(body_->parentWidget());
    body_->addWidget(content_, 1);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!flow_.showsStagePanels()) {
        picker_ = new RigPicker([this](const Rig& rig) { pickRig(rig); },
                                [this](int number) {
                                    flow_.openPage(number);
                                    showPage();
                                },
                                content_);
        column->addWidget(picker_, 1);
    } else {
        // The scene spans the whole width and draws inside the insets, so a stop's name at either
        // end may reach into them rather than being cut at the scene's edge.
        scene_ = new GuideCanvas(
            [this](QSizeF size) {
                const AppModel& model = bridge_.model();
                const auto scene = flow_.scene(model.selected().has_value(), model.levels());
                if (!scene)
                    return DrawList{};
                return RigSceneDrawing::draw(
                    *scene, scene->timeAt(options_.reduceMotion, clock_.monotonicSeconds()), size);
            },
            content_);
        scene_->setFixedHeight(sceneHeight);
        scene_->setContentOffset(QPointF(sideInset, 0));
        scene_->setAccessibleName(flow_.scene(false, {})->accessibilityLabel());
        column->addWidget(scene_);

        const Rig& rig = *flow_.rig();
        QWidget* panel = nullptr;
        switch (flow_.stage()) {
        case GuideStage::plug:
            panel = plug_ = new PlugPanel(
                rig, flow_.plugStop(), flow_.nextStopName(), [this] { advanceCable(); }, content_);
            break;
        case GuideStage::play:
            panel = listen_ = new ListenPanel(
                bridge_, executor_, clock_, options_.reduceMotion, [this] { listenNext(); }, content_);
            break;
        case GuideStage::level:
            panel = level_ = new LevelPanel(
                bridge_, clock_, rig, options_.reduceMotion, [this] { finish(); }, content_);
            level_->finishKey()->installEventFilter(this);
            break;
        case GuideStage::pick:
            break;
        }
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(level_ ? sideInset - LevelPanel::gaugePull : sideInset, 0, sideInset, 0);
        inset->addWidget(panel);
        column->addLayout(inset, 1);
    }
    // Shown at once, not on the next turn, so the stage's keys can take the focus now.
    if (isVisible())
        content_->show();
    refreshHeader();
    refreshScene();
    if (sheet_)
        sheet_->raise();
}

void GuideView::moveOn() {
    // Read before the change: the parts that go, and Back disabled on the picker, pass the focus on.
    const bool keyboard = keyboardIsHere();
    rebuild();
    if (!options_.reduceMotion && isVisible())
        StageSpring::fadeIn(content_);
    if (keyboard)
        focusStage();
}

bool GuideView::keyboardIsHere() const {
    if (FocusPlace::holdsIn(*this))
        return true;
    const QWidget* focus = window()->focusWidget();
    return focus && focus != this && isAncestorOf(focus) && (focus->focusPolicy() & Qt::TabFocus);
}

QWidget* GuideView::mainKey() const {
    if (picker_ && flow_.rig()) {
        // Back on the picker: the rig that stays chosen.
        for (RigTile* tile : picker_->tiles())
            if (tile->rig().id == flow_.rig()->id)
                return tile;
    }
    if (plug_)
        return plug_->key();
    if (listen_)
        return listen_->key();
    if (level_)
        return level_->finishKey();
    return nullptr;
}

void GuideView::focusStage() {
    // The stage moved on under the keyboard: its main key must not take a double tap's second press.
    FocusHandoff::handOver();
    QWidget* main = mainKey();
    // Never Back or Skip: without a main control here, nothing has the focus until Tab.
    if (!main || main->isHidden())
        FocusPlace::holdNothing(*this);
    else if (main->isEnabled())
        main->setFocus(Qt::TabFocusReason);
    else
        FocusPlace::hold(*main);
}

bool GuideView::focusNextPrevChild(bool next) {
    return FocusPlace::keep(*this) || Faceplate::focusNextPrevChild(next);
}

bool GuideView::eventFilter(QObject* watched, QEvent* event) {
    // FINISH comes when the coach locks: where the keyboard is in the guide, it goes there.
    if (level_ && watched == level_->finishKey() && event->type() == QEvent::Show && keyboardIsHere()) {
        FocusHandoff::handOver();
        level_->finishKey()->setFocus(Qt::TabFocusReason);
    }
    return Faceplate::eventFilter(watched, event);
}

void GuideView::showPage() {
    if (flow_.page() && !sheet_) {
        sheet_ = new GuideSheet(
            *flow_.page(),
            [this] {
                flow_.closePage();
                showPage();
            },
            this);
        sheet_->setGeometry(rect());
        beforeSheet_ = QApplication::focusWidget();
        FocusHandoff::handOver();
        sheet_->show();
        sheet_->raise();
        sheet_->setFocus();
    } else if (!flow_.page() && sheet_) {
        retire(sheet_);
        sheet_ = nullptr;
        if (beforeSheet_) {
            FocusHandoff::handOver();
            beforeSheet_->setFocus(Qt::OtherFocusReason);
        }
    }
}

void GuideView::resizeEvent(QResizeEvent* event) {
    Faceplate::resizeEvent(event);
    if (sheet_)
        sheet_->setGeometry(rect());
}

void GuideView::keyPressEvent(QKeyEvent* event) {
    // The setup window closes on Escape, as on its close button; the sheet takes its own Escape.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isWindow() && !sheet_) {
        FocusHandoff::handOver();
        close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && content_ && !sheet_) {
        // PanelKey has no meta-object of its own: findChildren<PanelKey*> would give every button.
        for (QAbstractButton* button : content_->findChildren<QAbstractButton*>())
            if (auto* key = dynamic_cast<PanelKey*>(button);
                key && key->isDefault() && key->isEnabled() && key->isVisible()) {
                key->click();
                return;
            }
    }
    Faceplate::keyPressEvent(event);
}

void GuideView::showEvent(QShowEvent* event) {
    Faceplate::showEvent(event);
    // The guide hears Return for its default key; no key starts out focused for a stray Space.
    if (QWidget* focused = window()->focusWidget(); !focused || focused == window())
        setFocus(Qt::OtherFocusReason);
    holdMeter(true);
    refreshScene();
}

void GuideView::hideEvent(QHideEvent* event) {
    Faceplate::hideEvent(event);
    holdMeter(false);
    if (scene_)
        scene_->setRunning(false);
}

void GuideView::holdMeter(bool hold) {
    if (hold == holdsMeter_)
        return;
    holdsMeter_ = hold;
    if (hold)
        bridge_.model().retainMeter();
    else
        bridge_.model().releaseMeter();
}

void GuideView::pickRig(const Rig& rig) {
    flow_.pickRig(rig);
    moveOn();
}

void GuideView::advanceCable() {
    flow_.advanceCable();
    moveOn();
}

void GuideView::listenNext() {
    // A listen panel on its way out may still hear the source; only the listen stage moves on.
    if (flow_.stage() != GuideStage::play)
        return;
    flow_.listenNext();
    moveOn();
}

void GuideView::goBack() {
    if (!flow_.canGoBack())
        return;
    flow_.goBack();
    moveOn();
}

void GuideView::finish() {
    // The deck, or the window the Setup window uncovers, gets the keyboard next.
    FocusHandoff::handOver();
    finishGuide(bridge_.model(), options_.dismiss);
}

void GuideView::skip() {
    FocusHandoff::handOver();
    skipSetup(bridge_.model(), options_.dismiss);
}

} // namespace tolvane

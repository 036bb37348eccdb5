/*
 * Builds the widget for each snapshot scene from sample data and inert services, sharing the
 * executor and clock given at construction. build dispatches on the parsed scene. Each builder
 * returns the widget, anything it must outlive (such as a model and its bridge), and whether the
 * window background is captured. Scenes with a fixed frame are sized here, and the rest are sized
 * from their hints by the offscreen renderer.
 */
#include "ui/snapshot/SnapshotScenes.h"

#include "model/AppModel.h"
#include "model/ApplicationIcon.h"
#include "model/MicrophoneExplainer.h"
#include "model/adapters/InertServices.h"
#include "setup/SetupGuide.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/controls/Faceplate.h"
#include "ui/controls/StartStopKey.h"
#include "ui/deck/DeckRing.h"
#include "ui/guide/GuideCanvas.h"
#include "ui/guide/GuideView.h"
#include "ui/guide/KnobCoachDrawing.h"
#include "ui/guide/PlugPanel.h"
#include "ui/guide/RigPicker.h"
#include "ui/guide/RigSceneDrawing.h"
#include "ui/platform/AlertDialog.h"
#include "ui/settings/SettingsPane.h"
#include "ui/shell/SupportMenu.h"
#include "ui/snapshot/DiskImageArt.h"
#include "ui/snapshot/IconArt.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/style/TextColour.h"
#include "ui/tray/MenuBarPanel.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

namespace tolvane {
namespace {

// Sets the font from the shared spec and the colour through setTextColour. The layout the label is
// added to takes over its parent.
QLabel* label(const QString& text, const FontSpec& font, const QColor& colour, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setFont(Fonts::font(font));
    setTextColour(*shown, colour);
    return shown;
}

/** What keeps a scene's model and its bridge alive with the scene; the bridge goes first. */
std::shared_ptr<void> kept(std::shared_ptr<AppModel> model, std::shared_ptr<ModelBridge> bridge) {
    // std::pair destroys its second member before its first, which is what puts the bridge ahead
    // of the model. The erased pointer type lets any scene hold it.
    return std::make_shared<std::pair<std::shared_ptr<AppModel>, std::shared_ptr<ModelBridge>>>(
        std::move(model), std::move(bridge));
}

/** A widget in a fixed frame. */
std::unique_ptr<QWidget> framed(std::unique_ptr<QWidget> widget, QSize size) {
    // A fixed size makes minimum and maximum equal, which the offscreen renderer takes as the
    // widget's size without consulting hints.
    widget->setFixedSize(size);
    return widget;
}

// Linear search by id. An unknown id falls back to the second rig, and at throws std::out_of_range
// when there are fewer than two, which runSnapshot reports as a failure.
const Rig& rigNamed(const std::string& id) {
    const auto& rigs = SetupGuide::rigs();
    for (const auto& rig : rigs)
        if (rig.id == id)
            return rig;
    return rigs.at(1);
}

/** The first cable of the path that is not connected yet; none when all are. */
std::optional<std::int64_t> currentCable(const Rig& rig) {
    // The bound skips the last stop, since each cable runs from one stop to the next. A four-stop
    // path whose stops 0 and 1 are marked already gives 2, and an empty or single-stop path gives
    // none.
    for (std::size_t i = 0; i + 1 < rig.path.size(); ++i)
        if (!rig.path[i].already)
            return static_cast<std::int64_t>(i);
    return std::nullopt;
}

/** The gauge of a quiet signal beside what to turn up, as the level stage shows it. */
void addLevelScene(QHBoxLayout& row, const Rig& rig, QWidget& plate) {
    row.setSpacing(34);
    // The gauge's arguments are constants, so it draws the same on every run. Its fixed square
    // keeps the row's height independent of the text.
    auto* gauge = new GuideCanvas(
        [](QSizeF size) { return KnobCoachDrawing::draw(-17, LevelAdvice::quiet, 0, 0.4, size); });
    gauge->setFixedSize(236, 236);
    row.addWidget(gauge, 0, Qt::AlignVCenter);
    auto* wordsBox = new QWidget(&plate);
    // The Maximum vertical policy holds the text box at its hint, so vertical centring places it
    // beside the gauge instead of stretching it.
    wordsBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* words = new QVBoxLayout(wordsBox);
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(10);
    auto* headline =
        label(QStringLiteral("TURN IT UP"), FontSpec{FontFace::condensed, 64}, Palette::chalk(), &plate);
    // A fixed height with bottom alignment sets the headline on a steady line above the knob name,
    // whatever the font's line height.
    headline->setFixedHeight(58);
    headline->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    words->addWidget(headline);
    words->addWidget(
        label(QString::fromStdString(rig.knob), FontSpec{FontFace::alternate, 20}, Palette::chalk(), &plate));
    auto* control = label(QString::fromStdString(rig.levelControl), FontSpec{FontFace::system, 12},
                          Palette::grey(), &plate);
    control->setWordWrap(true);
    words->addWidget(control);
    row.addWidget(wordsBox, 1, Qt::AlignVCenter | Qt::AlignLeft);
    row.addStretch();
}

// Only the four alert scenes reach here from build. Any scene other than report, nomail and
// postname gives the microphone explainer.
Prompts::Alert alertFor(SnapshotRequest::Scene scene) {
    switch (scene) {
    case SnapshotRequest::Scene::report:
        return SupportMenu::supportPromptAlert();
    case SnapshotRequest::Scene::nomail:
        return SupportMenu::noMailAlert();
    case SnapshotRequest::Scene::postname:
        return AppModel::postNameAlert("Mix, 25 Sep 2026", true);
    default:
        return microphoneExplainer();
    }
}

constexpr QSize simpleWindow{480, 580};
constexpr QSize advancedWindow{920, 620};
constexpr QSize rigWindow{980, 620};

/** The deck scene's running take began this long before the picture. */
constexpr int runningFor = 1954;

} // namespace

SnapshotScenes::SnapshotScenes(Executor& executor, Clock& clock) : executor_(executor), clock_(clock) {}

// Each call makes its own inert services and a new model, so scenes share nothing but the executor
// and clock.
std::shared_ptr<AppModel> SnapshotScenes::sampleModel(bool advanced, bool silent) {
    return AppModel::sampleModel(InertServices::make(executor_), executor_, clock_, advanced, silent);
}

SnapshotScenes::Scene SnapshotScenes::build(const SnapshotRequest& request,
                                            const std::filesystem::path& takesFolder) {
    using S = SnapshotRequest::Scene;
    // Everything not listed here is a main window scene: main, playback, advanced,
    // playbackAdvanced, settings, first and takes.
    switch (request.scene) {
    case S::deck:
        return deck(request);
    case S::icon:
        // The art scenes keep nothing alive and get fixed square and landscape frames.
        return {.widget = framed(std::make_unique<IconArt>(), {1024, 1024})};
    case S::dmg:
        return {.widget = framed(std::make_unique<DiskImageArt>(), {600, 400})};
    case S::report:
    case S::nomail:
    case S::postname:
    case S::microphone:
        return alert(request);
    case S::settingsFull:
        return settingsFull();
    case S::rig:
        return rigScene(request);
    case S::menu:
        return menu();
    case S::setup:
        return setup(request);
    default:
        return mainWindow(request, takesFolder);
    }
}

SnapshotScenes::Scene SnapshotScenes::mainWindow(const SnapshotRequest& request,
                                                 const std::filesystem::path& takesFolder) {
    using S = SnapshotRequest::Scene;
    // Advanced mode covers the two advanced scenes and settings. The size choice below checks
    // first before the advanced flag, so first always gets the wider rig frame.
    const bool advanced =
        request.scene == S::advanced || request.scene == S::playbackAdvanced || request.scene == S::settings;
    auto model = sampleModel(advanced, false);
    model->setShowsSettings(request.scene == S::settings);
    if (request.scene == S::playback || request.scene == S::playbackAdvanced)
        model->showSamplePlayback();
    if (request.scene == S::first)
        model->setDidSetup(false);
    // The variant "playing" is the only one that changes how the takes load; any other variant
    // loads them the same way.
    if (request.scene == S::takes) {
        model->loadSampleTakes(takesFolder, request.variant() == "playing");
        model->setShowsTakes(true);
    }
    auto bridge = std::make_shared<ModelBridge>(*model, clock_);
    // A second set of inert services supplies only the host's desktop and version; the model keeps
    // its own.
    const auto services = InertServices::make(executor_);
    WindowHost host;
    host.bridge = bridge.get();
    host.model = model;
    host.desktop = services.desktop;
    host.openWindow = [](const std::string&) {};
    host.clock = &clock_;
    host.executor = &executor_;
    host.version = services.app->version();
    const QSize size = request.scene == S::first ? rigWindow : advanced ? advancedWindow : simpleWindow;
    auto window = framed(std::make_unique<MainWindow>(host), size);
    // The window holds a raw pointer to the bridge, so keep must outlive it. Scene declares keep
    // before widget, which destroys the widget first.
    return {.keep = kept(model, bridge), .widget = std::move(window)};
}

SnapshotScenes::Scene SnapshotScenes::deck(const SnapshotRequest& request) {
    // The sample model's levels and history are the deck scene's; the deck itself reads no model.
    const auto sample = sampleModel(false, false);
    // Idle gives empty levels, a ready state, no history and pose 0. Otherwise the scene uses the
    // sample's levels and history and a recording that began runningFor seconds before the fixed
    // now.
    const MeterLevels levels = request.idle ? MeterLevels{} : sample->levels();
    const DeckState state =
        request.idle ? DeckState{DeckState::Ready{}}
                     : DeckState{DeckState::Recording{clock_.now() - std::chrono::seconds(runningFor)}};

    auto plate = std::make_unique<Faceplate>(true);
    auto* column = new QVBoxLayout(plate.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* headerBox = new QWidget(plate.get());
    headerBox->setFixedHeight(38);
    auto* header = new QHBoxLayout(headerBox);
    header->setContentsMargins(22, 0, 22, 0);
    const FontSpec mode{FontFace::alternate, 11, FontWeight::bold, 1.2};
    header->addWidget(label(QStringLiteral("TOLVANE"),
                            FontSpec{FontFace::alternate, 14, FontWeight::bold, 2.2}, Palette::lime(),
                            headerBox));
    header->addStretch();
    header->addWidget(label(QStringLiteral("SIMPLE"), mode, Palette::chalk(), headerBox));
    header->addWidget(label(QStringLiteral("ADVANCED"), mode, Palette::grey(), headerBox));
    column->addWidget(headerBox);

    auto* ring = new DeckRing(clock_, plate.get());
    ring->setLevels(levels);
    ring->setState(state);
    ring->setHistory(request.idle ? std::vector<float>{} : sample->history());
    ring->setTakeNumber(14);
    ring->setPose(request.idle ? 0.0 : 1.0);
    ring->setAction([] {});
    auto* deckRow = new QHBoxLayout;
    deckRow->setContentsMargins(18, 0, 8, 0);
    deckRow->addWidget(ring);
    // Stretch factor 1 gives the ring row all the height that the header and footer leave inside
    // the fixed frame.
    column->addLayout(deckRow, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(22, 6, 22, 18);
    footer->setSpacing(16);
    auto* key = new StartStopKey(plate.get());
    key->setState(state);
    key->setAction([] {});
    footer->addWidget(key);
    footer->addWidget(label(QStringLiteral("USB Audio Interface"),
                            FontSpec{FontFace::system, 12, FontWeight::semibold}, Palette::chalk(),
                            plate.get()));
    footer->addStretch();
    footer->addWidget(
        label(request.idle ? QStringLiteral("Ready. Play a track.") : QStringLiteral("Peaks at -6.4 dB"),
              FontSpec{FontFace::system, 12}, Palette::grey(), plate.get()));
    column->addLayout(footer);
    // keep holds the sample model for as long as the scene lives.
    return {.keep = sample, .widget = framed(std::move(plate), simpleWindow)};
}

SnapshotScenes::Scene SnapshotScenes::alert(const SnapshotRequest& request) {
    auto sheet = std::make_unique<QWidget>();
    // The sheet fills its own background. The light variant swaps in the style's standard palette,
    // while the dark variant keeps the application palette set by AppStyle.
    sheet->setAutoFillBackground(true);
    if (!request.dark())
        sheet->setPalette(QApplication::style()->standardPalette());
    auto* row = new QHBoxLayout(sheet.get());
    // The icon built into the program, so a run from any folder shows it.
    QPixmap icon;
    const auto& png = ApplicationIcon::png();
    // If the embedded PNG fails to decode, the row holds only the dialog.
    if (icon.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG")) {
        auto* shown = new QLabel(sheet.get());
        shown->setPixmap(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        row->addWidget(shown, 0, Qt::AlignTop);
    }
    auto* dialog = new AlertDialog(alertFor(request.scene), sheet.get());
    // Plain widget flags make the dialog a child laid out in the row rather than a window of its
    // own.
    dialog->setWindowFlags(Qt::Widget);
    row->addWidget(dialog);
    // withBackground makes the renderer paint the sheet's palette background instead of leaving it
    // transparent.
    return {.widget = std::move(sheet), .withBackground = true};
}

SnapshotScenes::Scene SnapshotScenes::menu() {
    auto model = sampleModel(false, false);
    auto bridge = std::make_shared<ModelBridge>(*model, clock_);
    auto page = std::make_unique<QWidget>();
    // The page is filled with the plate colour and has no fixed size, so the renderer sizes it
    // from the panel's hints.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Palette::plate());
    page->setPalette(palette);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        new MenuBarPanel(*bridge, clock_, MenuBarPanel::Actions{[](const std::string&) {}, [] {}}));
    return {.keep = kept(model, bridge), .widget = std::move(page)};
}

SnapshotScenes::Scene SnapshotScenes::settingsFull() {
    // desktop and version are copied out before services is moved into the model, so this order
    // must stay.
    auto services = InertServices::make(executor_);
    const auto desktop = services.desktop;
    const auto version = services.app->version();
    auto model = AppModel::sampleModel(std::move(services), executor_, clock_, true, false);
    auto bridge = std::make_shared<ModelBridge>(*model, clock_);
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Palette::ink());
    page->setPalette(palette);
    // Only the width is fixed, so the renderer takes the height for that width when the layout
    // gives one, and the hints otherwise.
    page->setFixedWidth(340);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(18, 18, 18, 18);
    column->addWidget(new SettingsPane(*bridge, SettingsHost{desktop, [](const std::string&) {}}, version));
    return {.keep = kept(model, bridge), .widget = std::move(page)};
}

SnapshotScenes::Scene SnapshotScenes::setup(const SnapshotRequest& request) {
    const auto guide = request.guide();
    // Stage 2 builds a silent model; a default guide has stage 0 and no rig.
    auto model = sampleModel(false, guide.stage == 2);
    auto bridge = std::make_shared<ModelBridge>(*model, clock_);
    // Still: the stage's spring and the scene's pulses would otherwise catch a moment by chance.
    GuideView::Options options{[] {}, guide.rig, guide.stage, true};
    auto view =
        framed(std::make_unique<GuideView>(*bridge, executor_, clock_, std::move(options)), rigWindow);
    return {.keep = kept(model, bridge), .widget = std::move(view)};
}

SnapshotScenes::Scene SnapshotScenes::rigScene(const SnapshotRequest& request) {
    const Rig& rig = rigNamed(request.rigId());
    auto plate = std::make_unique<Faceplate>(true);
    auto* column = new QVBoxLayout(plate.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(52);
    // pick shows only the picker under the top spacing, with inert callbacks.
    if (request.name() == "pick") {
        column->addWidget(new RigPicker([](const Rig&) {}, [](int) {}, plate.get()), 1);
        return {.widget = framed(std::move(plate), rigWindow)};
    }

    const bool plug = request.name() == "plug";
    const auto current = currentCable(rig);
    // The level scene has no current cable and the path's length in the third field. plug replaces
    // it with the current cable and its index, which is 0 when all cables are connected.
    RigScene scene{rig, std::nullopt, static_cast<std::int64_t>(rig.path.size()),
                   0.6, 1.1,          clock_.monotonicSeconds()};
    if (plug)
        scene = RigScene{rig, current, current.value_or(0), 0, 1.1, clock_.monotonicSeconds()};
    auto* sceneRow = new QHBoxLayout;
    sceneRow->setContentsMargins(40, 0, 40, 0);
    // The lambda captures scene by value, so the canvas holds its own copy after this function
    // returns.
    auto* sceneCanvas =
        new GuideCanvas([scene](QSizeF size) { return RigSceneDrawing::draw(scene, 1.1, size); });
    sceneCanvas->setFixedHeight(290);
    sceneRow->addWidget(sceneCanvas);
    column->addLayout(sceneRow);

    auto* below = new QHBoxLayout;
    below->setContentsMargins(56, 0, 56, 0);
    if (plug) {
        // Example: with current 1 on a path of four stops, the panel gets stop 1 and the name of
        // stop 2. With no current cable, it gets no stop and an empty next name.
        const auto* stop = current ? &rig.path[static_cast<std::size_t>(*current)] : nullptr;
        const auto nextIndex = current ? static_cast<std::size_t>(*current) + 1 : rig.path.size();
        const std::string next = nextIndex < rig.path.size() ? rig.path[nextIndex].name : std::string();
        below->addWidget(new PlugPanel(
                             rig, stop, next, [] {}, plate.get()),
                         1, Qt::AlignTop);
    } else {
        addLevelScene(*below, rig, *plate);
    }
    column->addLayout(below);
    // The closing stretch takes the leftover height, so the scene sits at the top of the fixed
    // frame.
    column->addStretch(1);
    return {.widget = framed(std::move(plate), rigWindow)};
}

} // namespace tolvane

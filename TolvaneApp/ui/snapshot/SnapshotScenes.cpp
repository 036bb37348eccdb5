#include "ui/snapshot/SnapshotScenes.h"

#include "model/AppModel.h"
#include "model/MicrophoneExplainer.h"
#include "model/adapters/InertServices.h"
#include "setup/SetupGuide.h"
#include "ui/controls/Faceplate.h"
#include "ui/guide/KnobCoachDrawing.h"
#include "ui/guide/RigSceneDrawing.h"
#include "ui/platform/AlertDialog.h"
#include "ui/settings/SettingsPane.h"
#include "ui/shell/SupportMenu.h"
#include "ui/snapshot/DiskImageArt.h"
#include "ui/snapshot/IconArt.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

namespace tolvane {
namespace {

/** A still drawing that fills its widget. */
class Canvas : public QWidget {
public:
    explicit Canvas(std::function<DrawList(QSizeF)> drawing, QWidget* parent = nullptr)
        : QWidget(parent), drawing_(std::move(drawing)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawing_(QSizeF(size())).paint(painter);
    }

private:
    std::function<DrawList(QSizeF)> drawing_;
};

QLabel* label(const QString& text, const FontSpec& font, const QColor& colour, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setFont(Fonts::font(font));
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
    return shown;
}

/** A widget in a fixed frame. */
std::unique_ptr<QWidget> framed(std::unique_ptr<QWidget> widget, QSize size) {
    widget->setFixedSize(size);
    return widget;
}

const Rig& rigNamed(const std::string& id) {
    const auto& rigs = SetupGuide::rigs();
    for (const auto& rig : rigs)
        if (rig.id == id)
            return rig;
    return rigs.at(1);
}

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

constexpr QSize rigWindow{980, 620};

} // namespace

SnapshotScenes::SnapshotScenes(Executor& executor, Clock& clock) : executor_(executor), clock_(clock) {}

SnapshotScenes::Scene SnapshotScenes::build(const SnapshotRequest& request, const std::filesystem::path&) {
    using S = SnapshotRequest::Scene;
    switch (request.scene) {
    case S::deck:
        return deck(request);
    case S::icon:
        return {framed(std::make_unique<IconArt>(), {1024, 1024})};
    case S::dmg:
        return {framed(std::make_unique<DiskImageArt>(), {600, 400})};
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
        throw MissingView("MenuBarPanel");
    case S::setup:
        throw MissingView("GuideView");
    default:
        throw MissingView("MainWindow");
    }
}

SnapshotScenes::Scene SnapshotScenes::deck(const SnapshotRequest&) {
    throw MissingView("DeckRing");
}

SnapshotScenes::Scene SnapshotScenes::alert(const SnapshotRequest& request) {
    auto sheet = std::make_unique<QWidget>();
    sheet->setAutoFillBackground(true);
    if (!request.dark())
        sheet->setPalette(QApplication::style()->standardPalette());
    auto* row = new QHBoxLayout(sheet.get());
    const QPixmap icon(QStringLiteral("App/tolvane.png"));
    if (!icon.isNull()) {
        auto* shown = new QLabel(sheet.get());
        shown->setPixmap(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        row->addWidget(shown, 0, Qt::AlignTop);
    }
    auto* dialog = new AlertDialog(alertFor(request.scene), sheet.get());
    dialog->setWindowFlags(Qt::Widget);
    row->addWidget(dialog);
    return {std::move(sheet), true};
}

SnapshotScenes::Scene SnapshotScenes::settingsFull() {
    auto services = InertServices::make(executor_);
    const auto desktop = services.desktop;
    const auto version = services.app->version();
    auto model = AppModel::sampleModel(std::move(services), executor_, clock_, true, false);
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Palette::ink());
    page->setPalette(palette);
    page->setFixedWidth(340);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(18, 18, 18, 18);
    column->addWidget(new SettingsPane(model, SettingsHost{desktop, [](const std::string&) {}}, version));
    return {std::move(page), false, model};
}

SnapshotScenes::Scene SnapshotScenes::rigScene(const SnapshotRequest& request) {
    if (request.name() == "pick")
        throw MissingView("RigPicker");
    if (request.name() == "plug")
        throw MissingView("PlugPanel");
    const Rig& rig = rigNamed(request.rigId());

    auto plate = std::make_unique<Faceplate>(true);
    auto* column = new QVBoxLayout(plate.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(52);

    RigScene scene{rig, std::nullopt, static_cast<std::int64_t>(rig.path.size()),
                   0.6, 1.1,          clock_.monotonicSeconds()};
    auto* sceneRow = new QHBoxLayout;
    sceneRow->setContentsMargins(40, 0, 40, 0);
    auto* sceneCanvas = new Canvas([scene](QSizeF size) { return RigSceneDrawing::draw(scene, 1.1, size); });
    sceneCanvas->setFixedHeight(290);
    sceneRow->addWidget(sceneCanvas);
    column->addLayout(sceneRow);

    auto* levelRow = new QHBoxLayout;
    levelRow->setContentsMargins(56, 0, 56, 0);
    levelRow->setSpacing(34);
    auto* gauge =
        new Canvas([](QSizeF size) { return KnobCoachDrawing::draw(-17, LevelAdvice::quiet, 0, 0.4, size); });
    gauge->setFixedSize(236, 236);
    levelRow->addWidget(gauge, 0, Qt::AlignVCenter);
    auto* wordsBox = new QWidget(plate.get());
    wordsBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* words = new QVBoxLayout(wordsBox);
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(10);
    auto* headline =
        label(QStringLiteral("TURN IT UP"), FontSpec{FontFace::condensed, 64}, Palette::chalk(), plate.get());
    headline->setFixedHeight(58);
    headline->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    words->addWidget(headline);
    words->addWidget(label(QString::fromStdString(rig.knob), FontSpec{FontFace::alternate, 20},
                           Palette::chalk(), plate.get()));
    auto* control = label(QString::fromStdString(rig.levelControl), FontSpec{FontFace::system, 12},
                          Palette::grey(), plate.get());
    control->setWordWrap(true);
    words->addWidget(control);
    levelRow->addWidget(wordsBox, 1, Qt::AlignVCenter);
    levelRow->addStretch();
    column->addLayout(levelRow);
    column->addStretch(1);
    return {framed(std::move(plate), rigWindow)};
}

} // namespace tolvane

/*
 * Builds a row of mode keys from ModeKeys::header and turns each click into a change of the
 * model's page and layout, or into the setup window. The keys are created once in the constructor;
 * when showsTakes or isAdvanced changes, refresh() only gives them new faces.
 */
#include "ui/window/MainHeader.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/window/ModeKey.h"

#include <QHBoxLayout>

namespace tolvane {

MainHeader::MainHeader(const WindowHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setFixedHeight(38);
    auto* row = new QHBoxLayout(this);
    // The title bar's buttons sit in the desktop's decoration, above the window: nothing to leave
    // room for, so SETUP lines up with the rows below.
    row->setContentsMargins(22, 0, 22, 0);
    row->setSpacing(14);
    const auto faces = ModeKeys::header(host_.model->showsTakes(), host_.model->isAdvanced());
    for (std::size_t index = 0; index < faces.size(); ++index) {
        // A stretch placed before the key at headerLeading pushes that key and every key after it
        // to the trailing side.
        if (index == ModeKeys::headerLeading)
            row->addStretch(1);
        auto* key = new ModeKey(faces[index], this);
        // The press is read from the key's face at click time, so it follows any face that
        // refresh() sets later.
        connect(key, &QAbstractButton::clicked, this, [this, key] { press(key->face().press); });
        row->addWidget(key, 0, Qt::AlignVCenter);
        keys_.push_back(key);
    }
    host_.bridge->watch(this, {AppModel::Field::showsTakes, AppModel::Field::isAdvanced},
                        [this] { refresh(); });
}

void MainHeader::refresh() {
    const auto faces = ModeKeys::header(host_.model->showsTakes(), host_.model->isAdvanced());
    // The loop stops at the shorter of the two lists, so if the face list changed length, the
    // extra keys or faces are left untouched.
    for (std::size_t index = 0; index < faces.size() && index < keys_.size(); ++index)
        keys_[index]->setFace(faces[index]);
}

void MainHeader::press(ModeKeyFace::Press press) {
    AppModel& model = *host_.model;
    switch (press) {
    case ModeKeyFace::Press::setup:
        host_.openWindow("guide");
        break;
    case ModeKeyFace::Press::takes:
        model.setShowsTakes(!model.showsTakes());
        break;
    case ModeKeyFace::Press::simple:
    case ModeKeyFace::Press::advanced:
        // Either layout key sets the layout and also leaves the takes page.
        model.setIsAdvanced(press == ModeKeyFace::Press::advanced);
        model.setShowsTakes(false);
        break;
    case ModeKeyFace::Press::deck:
    // These presses change nothing from the header.
    case ModeKeyFace::Press::settings:
        break;
    }
}

} // namespace tolvane

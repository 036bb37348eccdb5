#include "ui/window/DeckHost.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/bridge/ViewFields.h"
#include "ui/deck/DeckRing.h"
#include "ui/window/TakeNumber.h"

#include <QVBoxLayout>

namespace tolvane {
namespace {

std::vector<AppModel::Field> deckFields() {
    using Field = AppModel::Field;
    return ViewFields::joined({Field::takes, Field::playing, Field::deckMotion}, ViewFields::deckLevels,
                              ViewFields::deckState, ViewFields::deckHistory);
}

} // namespace

DeckHost::DeckHost(const WindowHost& host, std::function<void()> pressScreen, QWidget* parent)
    : QWidget(parent), model_(host.model), ring_(new DeckRing(*host.clock, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ring_);
    ring_->setAction(std::move(pressScreen));
    // The window's faceplate is all that lies beneath the deck: the deck lays it down itself, so
    // a repaint of the deck paints no faceplate first.
    ring_->setOnFaceplate(true);
    host.bridge->watch(this, deckFields(), [this] { refresh(); });
    refresh();
}

void DeckHost::setSystemReduceMotion(bool reduce) {
    ring_->setSystemReduceMotion(reduce);
}

void DeckHost::refresh() {
    const AppModel& model = *model_;
    ring_->setLevels(model.deckLevels());
    ring_->setState(model.deckState());
    ring_->setHistory(model.deckHistory());
    ring_->setTakeNumber(takeNumber(model.takes(), model.playing()));
    ring_->setStill(!model.deckMotion());
}

} // namespace tolvane

/*
 * Drives a RecordWindow through a ModelBridge over a test model. Showing the window takes one
 * meter user and destroying it gives that user back. The button and first label follow the model's
 * recorder state, and a render of each state is saved. Clicking the button while a take runs stops
 * it.
 */
#include "ui/shell/RecordWindow.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/fixtures/Offscreen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(RecordWindow, ShowsTheModelAndHoldsTheMeterWhileShown) {
    test::ModelRig rig;
    const auto model = rig.make();
    ModelBridge bridge(*model);
    auto window = std::make_unique<RecordWindow>(bridge);
    EXPECT_EQ(window->recordButton()->text(), "Record");
    test::saveArtifact(test::renderWidget(*window, QSize(480, 300)), "shell-main-window-idle");

    window->show();
    EXPECT_EQ(model->meterUsers(), 1);
    MeterLevels levels{-12, -14, -6, -8, false};
    model->setLevels(levels);
    std::vector<float> history(AppModel::historyLength, -60.0f);
    for (std::size_t index = 0; index < history.size(); ++index)
        history[index] = -30.0f + 20.0f * float(index % 40) / 40.0f;
    model->setHistory(history);
    model->setRecorder(test::runningTake("usb", "DDJ-400"));
    // Processing events delivers the model's changes to the window before it is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->recordButton()->text(), "Stop");
    EXPECT_EQ(window->findChildren<QLabel*>().front()->text(), "DDJ-400");
    test::saveArtifact(test::renderWidget(*window, QSize(480, 300)), "shell-main-window-recording");

    window->recordButton()->click();
    // The stop is counted only after both the rig's background work and its executor have run.
    rig.background->runAll();
    rig.executor.drain();
    EXPECT_EQ(rig.recorder->stops, 1) << "the button stops the take";

    // Destroying the window, not hiding it, gives the meter user back.
    window.reset();
    EXPECT_EQ(model->meterUsers(), 0);
}

} // namespace
} // namespace tolvane

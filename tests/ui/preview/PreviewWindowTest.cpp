/*
 * Builds a PreviewWindow over a simulated audio system and checks that it listens to the default
 * input device. Its label must name the device. One delivered block must reach both meter views
 * and the waveform strip after a single 1/30 s executor step. With no device at all, the label
 * says there is nothing to listen to. The rendered window is saved as an artifact so the layout
 * can be looked at.
 */
#include "ui/preview/PreviewWindow.h"

#include "platform/audio/sim/SimAudioBuffers.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "support/ManualExecutor.h"
#include "ui/deck/WaveformStrip.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/meter/MeterView.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

/** The window's children of a type (ours have no meta-object of their own for findChildren). */
template <class View>
std::vector<View*> viewsIn(QWidget& window) {
    std::vector<View*> views;
    for (QWidget* child : window.findChildren<QWidget*>())
        if (auto* view = dynamic_cast<View*>(child))
            views.push_back(view);
    return views;
}

class PreviewWindowTest : public testing::Test {
protected:
    SimAudioSystem sim;
    ScopedAudioSystem scope{sim};
    ManualExecutor executor;
};

TEST_F(PreviewWindowTest, ShowsTheDefaultInputsLevelsInBothMetersAndTheStrip) {
    sim.addDevice({"mic", "Laptop microphone", AudioTransportType::builtIn, {{1}}, {}, 48000, true});
    const AudioObjectID deck =
        sim.addDevice({"deck", "Deck One", AudioTransportType::usb, {{2}}, {}, 48000, true});
    // The microphone is added first, so picking the deck shows that the window follows the default
    // input and not the first device.
    sim.setDefaultInputDevice(deck);
    PreviewWindow window(executor);
    EXPECT_EQ(window.findChild<QLabel*>()->text(), "Deck One");

    SimAudioBuffers buffers({2}, 480);
    // A frame at 0.4 peaks at 20·log10(0.4) ≈ -7.96 dB, the value both meters and the strip must
    // show.
    buffers.setFrame(10, 0.4f);
    ASSERT_EQ(sim.deliver(deck, buffers.list(), AudioTimeStamp{}), 1u);
    executor.advance(1.0 / 30);
    // The window holds exactly two meter views, and both are fed from the same feed.
    const auto meters = viewsIn<MeterView>(window);
    ASSERT_EQ(meters.size(), 2u);
    for (const MeterView* meter : meters)
        EXPECT_NEAR(meter->levels().left, -7.96, 0.01);
    const auto strips = viewsIn<WaveformStrip>(window);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_NEAR(strips[0]->history().back(), -7.96, 0.01);
    test::saveArtifact(test::renderWidget(window, window.size()), "preview-window");
}

TEST_F(PreviewWindowTest, SaysSoWhenThereIsNothingToListenTo) {
    PreviewWindow window(executor);
    EXPECT_EQ(window.findChild<QLabel*>()->text(), "No input device to listen to.");
}

} // namespace
} // namespace tolvane

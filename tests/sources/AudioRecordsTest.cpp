/*
 * Checks that AudioDevice and AudioProcess round-trip through JSON, that decoding rejects
 * incomplete or out-of-range data, and that hasInput follows the input channel count.
 */
#include "sources/AudioDevice.h"
#include "sources/AudioProcess.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(AudioDevice, JsonNeedsAllSevenFields) {
    const AudioDevice device{"usb-ddj", "DDJ-400", "usb", 2, 2, 44100, "line"};
    EXPECT_TRUE(device.hasInput());
    const auto json = JsonValue(device);
    EXPECT_EQ(json.get<AudioDevice>(), device);
    auto partial = json;
    partial.erase("inputTerminal");
    // Removing even one field makes decoding throw instead of filling in a default.
    EXPECT_THROW(partial.get<AudioDevice>(), JsonError);
    // With 0 input channels, hasInput is false.
    EXPECT_FALSE((AudioDevice{"hdmi", "HDMI", "display", 0, 2, 48000, "unknown"}.hasInput()));
}

TEST(AudioProcess, BundleIdIsOptional) {
    const AudioProcess named{4242, std::nullopt, "4242", false};
    const auto json = JsonValue(named);
    // An absent bundle identifier is left out of the JSON rather than written as null.
    EXPECT_FALSE(json.contains("bundleID"));
    EXPECT_EQ(json.get<AudioProcess>(), named);

    const AudioProcess app{77, "org.mixxx.Mixxx", "Mixxx", true};
    EXPECT_EQ(JsonValue(app).get<AudioProcess>(), app);
    // 5000000000 does not fit in an int32 pid, so decoding throws rather than truncating the
    // value.
    EXPECT_THROW(Json::parse(R"({"pid":5000000000,"name":"x","isPlaying":false})").get<AudioProcess>(),
                 JsonError);
}

/*
 * Checks that takeFormatFromString accepts only the exact lowercase names. It also checks that
 * TakeFormat converts to and from JSON strings, with unknown names and non-string values raising
 * JsonError.
 */
#include "platform/files/TakeFormat.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(TakeFormat, TextFormIsExact) {
    EXPECT_EQ(takeFormatFromString("caf"), TakeFormat::caf);
    EXPECT_EQ(takeFormatFromString("wav"), TakeFormat::wav);
    for (const char* other : {"CAF", "wave", "", " caf", "aiff"})
        EXPECT_FALSE(takeFormatFromString(other)) << other;

    EXPECT_EQ(JsonValue(TakeFormat::wav), "wav");
    EXPECT_EQ(JsonValue("caf").get<TakeFormat>(), TakeFormat::caf);
    EXPECT_THROW(JsonValue("flac").get<TakeFormat>(), JsonError);
    EXPECT_THROW(JsonValue(1).get<TakeFormat>(), JsonError);
}

/*
 * Checks audioStatusText. A status whose four bytes are all printable is shown as quoted
 * characters followed by its decimal value. Zero, negative numbers and non-printable values print
 * as plain numbers, and audioNoSoundServer gets a sentence of its own.
 */
#include "platform/audio/AudioStatusText.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolvane;

TEST(AudioStatusText, FourPrintableBytesReadAsCharactersWithTheirNumber) {
    EXPECT_EQ(audioStatusText(audioUnknownProperty), "'who?' (2003332927)");
    EXPECT_EQ(audioStatusText(fourCharStatus("!obj")), "'!obj' (560947818)");
    EXPECT_EQ(audioStatusText(0), "0");
    EXPECT_EQ(audioStatusText(-50), "-50");
    // One byte outside the printable range makes the status fall back to its plain number.
    EXPECT_EQ(audioStatusText(fourCharStatus("ab\x7f"
                                             "c")),
              std::to_string(fourCharStatus("ab\x7f"
                                            "c")));
    EXPECT_EQ(audioStatusText(audioNoSoundServer), "no sound server could be reached");
}

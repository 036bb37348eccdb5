/*
 * Checks FileUrl conversion between absolute paths and file URLs: bytes outside the plain set,
 * non-UTF-8 ones included, become uppercase %XX, and decoding restores the exact path bytes.
 */
#include "support/FileUrl.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(FileUrl, PathsBecomeFileUrlsAndComeBackByteForByte) {
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"/home/dj/Music/Tolvane", "file:///home/dj/Music/Tolvane"},
        {"/home/dj/Music/Tolvane/", "file:///home/dj/Music/Tolvane/"},
        {"/media/dj/My Gig #2/100%", "file:///media/dj/My%20Gig%20%232/100%25"},
        {"/tmp/Caf\xc3\xa9?x=1", "file:///tmp/Caf%C3%A9%3Fx%3D1"},
        {"/tmp/\xff\xfe", "file:///tmp/%FF%FE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileUrl::fromPath(c.path), c.url);
        EXPECT_EQ(FileUrl::toPath(c.url), std::filesystem::path(c.path)) << c.url;
    }
    // Relative and empty paths give no URL.
    EXPECT_FALSE(FileUrl::fromPath("relative/folder"));
    EXPECT_FALSE(FileUrl::fromPath(""));
}

TEST(FileUrl, OnlyLocalFileUrlsGiveAPath) {
    // A localhost host counts as local, and the scheme matches regardless of case.
    EXPECT_EQ(FileUrl::toPath("file://localhost/srv/takes"), std::filesystem::path("/srv/takes"));
    EXPECT_EQ(FileUrl::toPath("FILE:///srv/takes"), std::filesystem::path("/srv/takes"));
    // Rejected inputs: other schemes, a non-local host, no path, a broken or %00 escape, and a
    // query or fragment.
    for (const char* bad :
         {"https://example.com/x", "file://server/share", "file:relative", "file://", "/plain/path",
          "file:///a%2", "file:///a%zz", "file:///a%00b", "file:///a?q", "file:///a#f"})
        EXPECT_FALSE(FileUrl::toPath(bad)) << bad;
}

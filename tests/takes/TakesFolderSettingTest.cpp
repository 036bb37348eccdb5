/*
 * Checks how the takes folder and the music inbox are stored in preferences and brought back
 * through folder bookmarks. It uses an in-memory store and a fake bookmark service that counts
 * bookmarks made, access started and stopped, and writes. The takes folder keeps a file URL and a
 * bookmark, and the bookmark wins when it resolves. The inbox keeps only a bookmark.
 */
#include "takes/TakesFolderSetting.h"
#include "takes/MusicInbox.h"

#include "fixtures/FakeFolderBookmarks.h"
#include "support/InMemoryPreferences.h"

#include <gtest/gtest.h>

using namespace tolvane;
using test::FakeFolderBookmarks;

namespace {

const std::string gig = "/media/dj/Gig Drive/Takes";
const std::string gigURL = "file:///media/dj/Gig%20Drive/Takes";

// Wraps text as a URL-typed preference value, the type the plain takes-folder URL is read as.
PreferenceValue url(const std::string& text) {
    return PreferenceValue::Url{text};
}

} // namespace

// Fresh and stale bookmarks both give the folder with access started once. Only a stale one is
// made again and written back. release stops exactly the access that load started.
TEST(TakesFolderSetting, ABookmarkThatResolvesGivesItsFolderWithAccess) {
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "stale" : "fresh");
        InMemoryPreferences preferences({{"takesFolderBookmark", FakeFolderBookmarks::dataFor(gig)}});
        FakeFolderBookmarks bookmarks;
        if (stale)
            bookmarks.stale.insert(gig);
        const auto folder = TakesFolderSetting::load(preferences, bookmarks);
        ASSERT_TRUE(folder);
        EXPECT_EQ(*folder, (TakesFolderSetting::Resolved{gig, true}));
        EXPECT_EQ(bookmarks.started[gig], 1);
        EXPECT_EQ(bookmarks.made, stale ? 1 : 0) << "only a stale bookmark is made anew";
        EXPECT_EQ(preferences.writes("takesFolderBookmark"), stale ? 1u : 0u);

        folder->release(bookmarks);
        EXPECT_EQ(bookmarks.stopped[gig], 1);
    }
}

// When the bookmark no longer resolves, the plain URL still gives the folder, but without access,
// and a bookmark made from it replaces the dead one. No stored value, or a URL that is not a file
// URL, gives no folder.
TEST(TakesFolderSetting, WithoutAResolvingBookmarkThePlainUrlServesWithoutAccess) {
    InMemoryPreferences preferences(
        {{"takesFolderBookmark", FakeFolderBookmarks::dataFor("/gone")}, {"takesFolder", url(gigURL)}});
    FakeFolderBookmarks bookmarks;
    bookmarks.gone.insert("/gone");
    const auto folder = TakesFolderSetting::load(preferences, bookmarks);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, (TakesFolderSetting::Resolved{gig, false}));
    EXPECT_TRUE(bookmarks.started.empty());
    EXPECT_EQ(preferences.data("takesFolderBookmark"), FakeFolderBookmarks::dataFor(gig))
        << "a bookmark is made from the plain URL for next time";
    folder->release(bookmarks);
    EXPECT_TRUE(bookmarks.stopped.empty()) << "no access was started, so none is ended";

    InMemoryPreferences nothing;
    EXPECT_FALSE(TakesFolderSetting::load(nothing, bookmarks));
    InMemoryPreferences notAFileUrl({{"takesFolder", url("https://example.com/takes")}});
    EXPECT_FALSE(TakesFolderSetting::load(notAFileUrl, bookmarks));
}

// If the bookmark cannot be made, the URL is still updated and the old bookmark removed, so a
// later load cannot return the previous folder. Saving no folder removes every value.
TEST(TakesFolderSetting, SavingKeepsTheUrlAndABookmarkOrForgetsBoth) {
    InMemoryPreferences preferences;
    FakeFolderBookmarks bookmarks;
    TakesFolderSetting::save(gig, preferences, bookmarks);
    EXPECT_EQ(preferences.url("takesFolder"), PreferenceValue::Url{gigURL});
    EXPECT_EQ(preferences.data("takesFolderBookmark"), FakeFolderBookmarks::dataFor(gig));

    bookmarks.refuseBookmarks = true;
    TakesFolderSetting::save(std::filesystem::path("/home/dj/Other"), preferences, bookmarks);
    EXPECT_EQ(preferences.url("takesFolder"), PreferenceValue::Url{"file:///home/dj/Other"});
    EXPECT_FALSE(preferences.object("takesFolderBookmark")) << "the old folder's bookmark must not win";

    TakesFolderSetting::save(std::nullopt, preferences, bookmarks);
    EXPECT_TRUE(preferences.values().empty());
}

// PathBookmarks keep the path itself, so unusual bytes survive the round trip. A relative path
// gives no bookmark, and empty data resolves to nothing.
TEST(TakesFolderSetting, TheLinuxBookmarksRoundTripAnyPath) {
    InMemoryPreferences preferences;
    PathBookmarks paths;
    const std::filesystem::path odd = "/media/dj/Caf\xc3\xa9 \xff/Takes";
    TakesFolderSetting::save(odd, preferences, paths);
    const auto folder = TakesFolderSetting::load(preferences, paths);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->url, odd);
    EXPECT_FALSE(paths.bookmark("relative/takes"));
    EXPECT_FALSE(paths.resolve({}));
}

// The inbox keeps one value, a bookmark. A bookmark that no longer resolves gives no choice but
// stays stored. A refused bookmark on save leaves nothing stored.
TEST(MusicInbox, TheChoiceIsABookmarkOnly) {
    InMemoryPreferences preferences;
    FakeFolderBookmarks bookmarks;
    EXPECT_FALSE(MusicInbox::chosen(preferences, bookmarks));
    MusicInbox::save(std::filesystem::path("/home/dj/Inbox"), preferences, bookmarks);
    EXPECT_EQ(preferences.values().size(), 1u) << "no plain URL is kept for the inbox";
    const auto chosen = MusicInbox::chosen(preferences, bookmarks);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (TakesFolderSetting::Resolved{"/home/dj/Inbox", true}));

    bookmarks.gone.insert("/home/dj/Inbox");
    EXPECT_FALSE(MusicInbox::chosen(preferences, bookmarks));
    EXPECT_TRUE(preferences.data("musicInboxBookmark")) << "an unresolvable choice stays stored";

    bookmarks.refuseBookmarks = true;
    MusicInbox::save(std::filesystem::path("/home/dj/Other"), preferences, bookmarks);
    EXPECT_TRUE(preferences.values().empty());
}

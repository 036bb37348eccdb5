/*
 * Tests KnownDJApps. contains matches an identifier against prefixes ignoring case, and prefixes()
 * returns the built-in prefixes followed by any from the user's file. The file is read on each
 * call and used only when it is a JSON array of strings. Pipes and oversized files are ignored so
 * that a call never blocks or reads without bound.
 */
#include "sources/KnownDJApps.h"

#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tolvane;

namespace {

std::vector<std::string> builtIn() {
    // Copies the built-in prefixes into a vector so it compares directly with prefixes().
    return {KnownDJApps::builtInPrefixes.begin(), KnownDJApps::builtInPrefixes.end()};
}

/** Writes the user's own prefix file and removes it again when the test ends. */
struct UserFile {
    explicit UserFile(std::string_view text) {
        // The folder of the user file may not exist yet.
        std::filesystem::create_directories(KnownDJApps::userFile().parent_path());
        FileIO::writeAtomically(KnownDJApps::userFile(), text);
    }
    ~UserFile() { std::filesystem::remove(KnownDJApps::userFile()); }
};

} // namespace

TEST(KnownDJApps, MatchesPrefixesIgnoringCase) {
    EXPECT_TRUE(KnownDJApps::contains("com.Serato.dj", {"com.serato."}));
    EXPECT_TRUE(
        KnownDJApps::contains("com.native-instruments.traktor.pro", {"com.native-instruments.Traktor"}));
    // An identifier shorter than the prefix cannot match it.
    EXPECT_FALSE(KnownDJApps::contains("com.serato", {"com.serato."}));
    EXPECT_FALSE(KnownDJApps::contains("org.mixxx.Mixxx", {}));
    // An empty prefix matches any identifier.
    EXPECT_TRUE(KnownDJApps::contains("anything at all", {"nope", ""}));
    // Case folding reaches beyond ASCII: "É" matches "é".
    EXPECT_TRUE(KnownDJApps::contains("ÉDITEUR.app", {"éditeur."}));
}

TEST(KnownDJApps, RecognisesLinuxIdentifiers) {
    const auto prefixes = builtIn();
    // Both reverse-domain identifiers and bare executable names are recognised.
    for (const char* id : {"org.mixxx.Mixxx", "mixxx", "reaper", "BitwigStudio", "BitwigAudioEngine-X64-AVX2",
                           "com.bitwig.BitwigStudio", "ardour8", "ardour-8.4.0"})
        EXPECT_TRUE(KnownDJApps::contains(id, prefixes)) << id;
    for (const char* id : {"firefox", "org.mozilla.firefox", "spotify", "pw-play", "com.apple.Music"})
        EXPECT_FALSE(KnownDJApps::contains(id, prefixes)) << id;
}

TEST(KnownDJApps, UserFileAddsPrefixesWhenItIsAnArrayOfTexts) {
    EXPECT_EQ(KnownDJApps::prefixes(), builtIn());
    {
        UserFile file(R"(["xwax", "com.example.Decks"])");
        auto expected = builtIn();
        expected.push_back("xwax");
        expected.push_back("com.example.Decks");
        // The user's prefixes are appended after the built-ins, in the file's order.
        EXPECT_EQ(KnownDJApps::prefixes(), expected);
        EXPECT_TRUE(KnownDJApps::contains("XWAX", KnownDJApps::prefixes()));
    }
    // Anything other than an array made entirely of strings is rejected whole. A mixed array
    // contributes not even its "xwax".
    for (const char* bad : {"not json", R"(["xwax", 3])", R"({"prefixes":["xwax"]})", R"("xwax")", ""}) {
        UserFile file(bad);
        EXPECT_EQ(KnownDJApps::prefixes(), builtIn()) << bad;
    }
}

TEST(KnownDJApps, UserFileThatIsNoPrefixListIsIgnoredWithoutStalling) {
    // A pipe would block the caller at every listening pass; a huge file would be read whole each time.
    std::filesystem::create_directories(KnownDJApps::userFile().parent_path());
    // A named pipe in place of the user file must not block prefixes().
    ASSERT_EQ(::mkfifo(KnownDJApps::userFile().c_str(), 0600), 0);
    EXPECT_EQ(KnownDJApps::prefixes(), builtIn());
    std::filesystem::remove(KnownDJApps::userFile());

    // 2u << 20 is 2,097,152 spaces. The text is still a valid one-element array, yet prefixes()
    // ignores it.
    const std::string padding(2u << 20, ' ');
    UserFile huge("[\"xwax\"" + padding + "]");
    EXPECT_EQ(KnownDJApps::prefixes(), builtIn());
}

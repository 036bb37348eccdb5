/*
 * Tests for DesktopEntry, which turns desktop entry text into keys and arguments and back again.
 * read keeps only the [Desktop Entry] group and unescapes its values, and escaped undoes that.
 * quoted and arguments convert between a single argument and Exec syntax. application builds a
 * whole entry, and program picks the executable from its keys. One test writes a real entry file
 * and, when the desktop tools are present, validates it and launches it through gio.
 */
#include "platform/desktop/DesktopEntry.h"

#include "fixtures/DesktopTools.h"
#include "fixtures/RecordingProgram.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

using namespace tolvane;

// Only the exact [Desktop Entry] group is read, and blanks around its header are allowed. Blanks
// around '=' are trimmed, but trailing blanks in a value are kept. A value ending in a lone
// backslash, or holding an unknown escape such as \q, drops its key rather than failing the whole
// read.
TEST(DesktopEntry, ReadsTheDesktopEntryGroupWithItsValuesUnescaped) {
    const auto keys = DesktopEntry::read("# written by hand\n"
                                         "[Other Group]\n"
                                         "Name=not this one\n"
                                         "\n"
                                         "  [Desktop Entry]  \n"
                                         "Name = Tolvane\n"
                                         "Comment=two\\nlines\\tand\\\\a\\sspace\\r\n"
                                         "Lead=\\s spaced\n"
                                         "Trail=blanks after  \n"
                                         "Broken=ends in \\\n"
                                         "Unknown=\\q\n"
                                         "[Desktop Action New]\n"
                                         "Exec=not this one either\n");
    // Lead shows why \s exists: "\s spaced" reads as two spaces, while a plain blank after '='
    // would have been trimmed away.
    ASSERT_TRUE(keys);
    const std::map<std::string, std::string> expected{{"Name", "Tolvane"},
                                                      {"Comment", "two\nlines\tand\\a space\r"},
                                                      {"Lead", "  spaced"},
                                                      {"Trail", "blanks after  "}};
    EXPECT_EQ(*keys, expected);

    // A header that only resembles the group, or empty text, gives no map at all.
    EXPECT_FALSE(DesktopEntry::read("[Desktop Entries]\nName=Tolvane\n"));
    EXPECT_FALSE(DesktopEntry::read(""));
    // The group present but empty is a success with no keys, which is different from the
    // missing-group case above.
    EXPECT_EQ(DesktopEntry::read("[Desktop Entry]\n"), (std::map<std::string, std::string>{}));
}

TEST(DesktopEntry, EscapedValuesReadBackUnchanged) {
    for (const std::string value :
         {"plain", " leading space", "back\\slash", "line\nfeed\tand\rreturn", "\\s"}) {
        // escaped must protect whatever read would trim or unescape: a leading space, backslashes,
        // control characters, and a literal "\s" that would otherwise come back as a space.
        const auto keys = DesktopEntry::read("[Desktop Entry]\nKey=" + DesktopEntry::escaped(value) + "\n");
        ASSERT_TRUE(keys) << value;
        EXPECT_EQ(keys->at("Key"), value);
    }
}

TEST(DesktopEntry, QuotesAnArgumentSoNoCharacterInItIsTakenForSyntax) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/Tolvane", R"("/opt/Tolvane")"},
        {"/a b/Tolvane", R"("/a b/Tolvane")"},
        {R"(/say "hi"/$HOME/`id`/\)", R"("/say \"hi\"/\$HOME/\`id\`/\\")"},
        {"/100%/%U", R"("/100%%/%%U")"},
        {"/it's;a|b&c>d<e*f?g#h(i)~j", R"("/it's;a|b&c>d<e*f?g#h(i)~j")"},
    };
    for (const auto& [argument, quoted] : cases) {
        EXPECT_EQ(DesktopEntry::quoted(argument), quoted);
        // arguments must undo quoted exactly, giving back one word equal to the original argument.
        EXPECT_EQ(DesktopEntry::arguments(quoted), std::vector<std::string>{argument}) << quoted;
    }
}

// Field codes such as %U are dropped and %% becomes %. Runs of blanks separate words, and "" is an
// empty argument. Inside quotes only the reserved characters are unescaped, so \n stays a
// backslash followed by n. An unclosed quote gives nullopt, while empty text gives no words.
TEST(DesktopEntry, SplitsAnExecValueIntoTheArgumentsTheDesktopStarts) {
    using Words = std::vector<std::string>;
    const std::pair<const char*, std::optional<Words>> cases[] = {
        {"tolvane", Words{"tolvane"}},
        {"tolvane  --hidden %U", Words{"tolvane", "--hidden"}},
        {R"("/a b/tolvane" "" x%%y)", Words{"/a b/tolvane", "", "x%y"}},
        {R"("/a \"b\"/c")", Words{R"(/a "b"/c)"}},
        {R"("/a\nb")", Words{R"(/a\nb)"}},
        {R"("/open)", std::nullopt},
        {"", Words{}},
    };
    for (const auto& [exec, expected] : cases)
        EXPECT_EQ(DesktopEntry::arguments(exec), expected) << exec;
}

// GLib's reader, through `gio launch`, is the one most desktops start entries and hand links with.
TEST(DesktopEntry, AnApplicationEntryStartsExactlyItsProgramWithTheLinkWhateverThePathHolds) {
    const std::string names[] = {
        "Tolvane",
        "100% Mixes",
        "%u %U %f %% %",
        "Mix Tapes",
        R"(say "hi" and 'bye')",
        "$HOME ${PATH} $(id) `id`",
        R"(back\slash \" \\ \s \n)",
        "-dash;semi|pipe&amp<less>*?#~",
        "Jörg’s Mixes 🎧",
    };
    // Each name puts Exec-sensitive characters (%, quotes, $, backticks, backslashes, non-ASCII
    // text) into both the folder and the file name of the program.
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto path = test::freshFolder("app") / name / (name + ".AppImage");
        std::filesystem::create_directories(path.parent_path());
        const test::RecordingProgram program(path, test::RecordingProgram::Placement::atPath);
        const auto entry = test::freshFolder("entry") / "tolvane.desktop";
        // The program path goes into Exec together with the %u field code, and the extra keys are
        // passed along into the entry.
        const auto text = DesktopEntry::application(path, "%u", {{"Name", "Tolvane"}, {"Terminal", "false"}});
        FileIO::writeAtomically(entry, text);

        const auto keys = DesktopEntry::read(text);
        ASSERT_TRUE(keys);
        // program recovers the exact path from the keys, however the entry had to quote it.
        EXPECT_EQ(DesktopEntry::program(*keys), path.string());
        EXPECT_EQ(keys->at("Name"), "Tolvane");
        // The validator and gio checks run only when these helpers return a value. Otherwise only
        // the parsing checks above apply.
        if (const auto validated = test::validateEntry(entry)) {
            EXPECT_EQ(*validated, 0) << text;
        }
        if (const auto launched = test::gioLaunch(entry, {"tolvane://record?take=1"})) {
            ASSERT_EQ(*launched, 0) << text;
            // Exactly one start is expected, with argv being the path followed by the link, so no
            // part of the name may have been split, expanded or dropped.
            EXPECT_EQ(program.starts(),
                      (std::vector<std::vector<std::string>>{{path.string(), "tolvane://record?take=1"}}));
        }
    }
}

// A non-empty TryExec wins, even when Exec is a shell wrapper; there %% in Exec corresponds to a
// single % in TryExec. An empty TryExec falls back to the first Exec word. No usable word (only a
// field code, an unclosed quote, or no keys) gives nullopt.
TEST(DesktopEntry, TheProgramIsTheTryExecElseTheFirstArgument) {
    using Keys = std::map<std::string, std::string>;
    const std::pair<Keys, std::optional<std::string>> cases[] = {
        {{{"TryExec", "/a%b/Tolvane"}, {"Exec", R"("/bin/sh" "-c" "exec \"\$0\"" "/a%%b/Tolvane")"}},
         "/a%b/Tolvane"},
        {{{"Exec", R"("/a b/Tolvane" %u)"}}, "/a b/Tolvane"},
        {{{"TryExec", ""}, {"Exec", "Tolvane"}}, "Tolvane"},
        {{{"Exec", "%u"}}, std::nullopt},
        {{{"Exec", R"("/open)"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [keys, program] : cases)
        EXPECT_EQ(DesktopEntry::program(keys), program);
}

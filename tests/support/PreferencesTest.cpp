/*
 * Tests the preference store through InMemoryPreferences and the JSON-backed PreferencesFile. It
 * covers how a stored PreferenceValue reads back as text, as strict or lenient Booleans, as typed
 * dictionaries, and as dates, data and URLs, and how values compare by kind. On the file side, it
 * checks the tagged objects written for dates, bytes and URLs, reading missing, empty and damaged
 * files as no preferences, moving damaged files aside at the next set, and keeping a value in
 * memory when the disk write fails. Opening a second PreferencesFile on the same path shows what
 * reached the disk.
 */
#include "support/InMemoryPreferences.h"
#include "support/PreferencesFile.h"

#include "fixtures/DamagedFiles.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

using Dictionary = PreferenceValue::Dictionary;
using List = PreferenceValue::List;
using Url = PreferenceValue::Url;

// Only literals known to be valid are parsed here, so the optional is dereferenced directly.
SystemTime at(const char* iso) {
    return *Iso8601::parse(iso);
}

// One row: the stored value, or none, and what text(), strictBoolean() and lenientBoolean() must
// return for it.
struct ScalarReading {
    const char* what;
    std::optional<PreferenceValue> stored;
    std::optional<std::string> text;
    std::optional<bool> strict;
    bool lenient;
};

} // namespace

TEST(Preferences, ScalarReadsFollowThePlatformRules) {
    // text() gives numbers and Booleans as text, with 1.0 written as "1" and true as "1", and
    // gives nothing for bytes, dates and lists. strictBoolean accepts only Booleans and the
    // numbers 1 and 0. lenientBoolean is true for any nonzero number and for texts like "YES",
    // "true", "  007" and "00y". It is false for "0", "no", "wav" and the empty text.
    const ScalarReading cases[] = {
        {"absent", std::nullopt, std::nullopt, std::nullopt, false},
        {"true", true, "1", true, true},
        {"false", false, "0", false, false},
        {"integer 1", 1, "1", true, true},
        {"integer 0", 0, "0", false, false},
        {"integer 2", 2, "2", std::nullopt, true},
        {"integer -1", -1, "-1", std::nullopt, true},
        {"real 1.0", 1.0, "1", true, true},
        {"real 0.5", 0.5, "0.5", std::nullopt, true},
        {"text wav", "wav", "wav", std::nullopt, false},
        {"text YES", "YES", "YES", std::nullopt, true},
        {"text true", "true", "true", std::nullopt, true},
        {"text  007", "  007", "  007", std::nullopt, true},
        {"text 00y", "00y", "00y", std::nullopt, true},
        {"text 0", "0", "0", std::nullopt, false},
        {"text no", "no", "no", std::nullopt, false},
        {"empty text", "", "", std::nullopt, false},
        {"bytes", PreferenceValue::Data{1, 2}, std::nullopt, std::nullopt, false},
        {"date", at("2026-09-19T21:04:05Z"), std::nullopt, std::nullopt, false},
        {"list", List{true}, std::nullopt, std::nullopt, false},
    };
    // Each row gets a fresh store, so a value from one row cannot leak into the next.
    for (const auto& c : cases) {
        InMemoryPreferences preferences;
        if (c.stored)
            preferences.set("key", *c.stored);
        EXPECT_EQ(preferences.text("key"), c.text) << c.what;
        EXPECT_EQ(preferences.strictBoolean("key"), c.strict) << c.what;
        EXPECT_EQ(preferences.lenientBoolean("key"), c.lenient) << c.what;
    }
}

TEST(Preferences, TypedDictionariesAreDroppedWholeForOneWrongValue) {
    struct Case {
        const char* what;
        PreferenceValue stored;
        std::optional<std::map<std::string, std::string>> texts;
        std::optional<std::map<std::string, std::int64_t>> integers;
    };
    // A typed dictionary is all or nothing: one value of the wrong kind makes the whole map
    // nullopt. Whole reals count as integers, but Booleans and numeric texts do not, and an empty
    // dictionary fits both types.
    const Case cases[] = {
        {"texts", Dictionary{{"a.caf", "https://x/a"}, {"b.caf", "https://x/b"}},
         std::map<std::string, std::string>{{"a.caf", "https://x/a"}, {"b.caf", "https://x/b"}},
         std::nullopt},
        {"one number among texts", Dictionary{{"a", "x"}, {"b", 1}}, std::nullopt, std::nullopt},
        {"integers and a whole real", Dictionary{{"usb", 3}, {"app:mixxx", 5.0}}, std::nullopt,
         std::map<std::string, std::int64_t>{{"usb", 3}, {"app:mixxx", 5}}},
        {"a real with a fraction", Dictionary{{"usb", 3}, {"hw", 4.5}}, std::nullopt, std::nullopt},
        {"a Boolean is no integer", Dictionary{{"usb", true}}, std::nullopt, std::nullopt},
        {"a text is no integer", Dictionary{{"usb", "3"}}, std::map<std::string, std::string>{{"usb", "3"}},
         std::nullopt},
        {"empty", Dictionary{}, std::map<std::string, std::string>{}, std::map<std::string, std::int64_t>{}},
        {"not a dictionary", List{"a"}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        InMemoryPreferences preferences;
        preferences.set("key", c.stored);
        EXPECT_EQ(preferences.textDictionary("key"), c.texts) << c.what;
        EXPECT_EQ(preferences.integerDictionary("key"), c.integers) << c.what;
    }
}

TEST(Preferences, ValuesKeepTheirKind) {
    // Equality includes the kind, so 1, 1.0, "1" and a Url with the same text are all different
    // values.
    EXPECT_NE(PreferenceValue(1), PreferenceValue(1.0));
    EXPECT_NE(PreferenceValue("1"), PreferenceValue(1));
    EXPECT_NE(PreferenceValue(Url{"file:///a"}), PreferenceValue("file:///a"));
    EXPECT_EQ(PreferenceValue(Dictionary{{"a", List{1, "b"}}}),
              PreferenceValue(Dictionary{{"a", List{1, "b"}}}));
    EXPECT_NE(PreferenceValue(Dictionary{{"a", List{1, "b"}}}), PreferenceValue(Dictionary{{"a", List{1}}}));
    // Non-finite reals are refused at construction with std::domain_error.
    EXPECT_THROW(PreferenceValue(std::nan("")), std::domain_error);
    EXPECT_THROW(PreferenceValue(std::numeric_limits<double>::infinity()), std::domain_error);
    // Kept to the second, as the file holds dates.
    EXPECT_EQ(PreferenceValue(at("2026-09-19T21:04:05Z") + std::chrono::milliseconds(900)),
              PreferenceValue(at("2026-09-19T21:04:05Z")));

    InMemoryPreferences preferences;
    EXPECT_EQ(preferences.date("missing"), std::nullopt);
    preferences.set("when", at("2026-09-19T21:04:05Z"));
    preferences.set("bookmark", PreferenceValue::Data{0, 255});
    preferences.set("folder", Url{"file:///home/dj/Music/Tolvane/"});
    EXPECT_EQ(preferences.date("when"), at("2026-09-19T21:04:05Z"));
    EXPECT_EQ(preferences.data("bookmark"), (PreferenceValue::Data{0, 255}));
    EXPECT_EQ(preferences.url("folder"), Url{"file:///home/dj/Music/Tolvane/"});
    // A typed getter gives nullopt for a key that holds another kind, just as it does for a
    // missing key.
    EXPECT_EQ(preferences.date("bookmark"), std::nullopt);
    EXPECT_EQ(preferences.url("when"), std::nullopt);
}

TEST(InMemoryPreferences, CountsEveryWriteAlsoOfTheSameValue) {
    InMemoryPreferences preferences;
    preferences.set("confirmStop", true);
    preferences.set("confirmStop", true);
    preferences.remove("djName");
    // writes() counts every set and remove, including a repeated identical value and removing a
    // key that was never set. values() holds only the one key that is present.
    EXPECT_EQ(preferences.writes(), 3u);
    EXPECT_EQ(preferences.writes("confirmStop"), 2u);
    EXPECT_EQ(preferences.writes("format"), 0u);
    EXPECT_EQ(preferences.values().size(), 1u);
}

TEST(PreferencesFile, EveryKindReadsBackFromTheFile) {
    // None of the parent folders exists yet, so set() must create them for the reread to find the
    // values.
    const auto file = test::freshFolder() / "config" / "Tolvane" / "preferences.json";
    // The count's magnitude is 2^53 + 1, which a double cannot hold exactly, so the file must keep
    // it as an integer.
    const std::map<std::string, PreferenceValue, std::less<>> stored{
        {"flag", false},
        {"count", std::int64_t{-9007199254740993}},
        {"whole real", 2.0},
        {"real", 0.1},
        {"text", "Señor \"DJ\" / B2B"},
        {"bytes", PreferenceValue::Data{0, 1, 127, 128, 255}},
        {"no bytes", PreferenceValue::Data{}},
        {"when", at("2026-09-19T21:04:05Z")},
        {"folder", Url{"file:///home/dj/Music/My%20Takes/"}},
        {"nested", List{Dictionary{{"at", at("2026-01-01T00:00:00Z")}, {"n", 1}}, List{}, "x"}},
        // Dictionaries that look like tagged values stay dictionaries.
        {"take named like a tag", Dictionary{{"$url", "https://www.mixcloud.com/dj/show/"}}},
        {"wrapped", Dictionary{{"$dictionary", Dictionary{{"$url", 3}}}}},
        {"empty", Dictionary{}},
    };
    {
        // The writer is scoped so it is destroyed before the reread opens the same file.
        PreferencesFile preferences(file);
        for (const auto& [key, value] : stored)
            preferences.set(key, value);
    }
    PreferencesFile reread(file);
    for (const auto& [key, value] : stored)
        EXPECT_EQ(reread.object(key), value) << key;
}

TEST(PreferencesFile, WritesTaggedObjectsAsTheStoredForm) {
    const auto file = test::freshFolder() / "preferences.json";
    PreferencesFile preferences(file);
    preferences.set("musicInboxBookmark", PreferenceValue::Data{0, 255});
    preferences.set("lastUpdateCheck", at("2026-09-19T21:04:05Z"));
    preferences.set("takesFolder", Url{"file:///home/dj/Music/Tolvane/"});
    preferences.set("firstChannel", Dictionary{{"usb", 3}});
    preferences.set("isAdvanced", true);
    preferences.set("volume", 1.0);
    // Dates are written as $date ISO text to the second, bytes as $data in base64 and URLs as
    // $url. Plain dictionaries and scalars are written as they are, with keys sorted, two-space
    // indentation and a trailing newline. A whole real keeps its ".0", so it reads back as a real
    // and not an integer.
    EXPECT_EQ(FileIO::readAll(file), R"({
  "firstChannel": {
    "usb": 3
  },
  "isAdvanced": true,
  "lastUpdateCheck": {
    "$date": "2026-09-19T21:04:05Z"
  },
  "musicInboxBookmark": {
    "$data": "AP8="
  },
  "takesFolder": {
    "$url": "file:///home/dj/Music/Tolvane/"
  },
  "volume": 1.0
}
)");
}

TEST(PreferencesFile, MissingOrEmptyFilesReadAsNoPreferencesAndStayUntouched) {
    const auto folder = test::freshFolder();
    PreferencesFile missing(folder / "missing" / "preferences.json");
    EXPECT_EQ(missing.object("format"), std::nullopt);
    // Reading a missing file creates nothing, not even its folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

    FileIO::writeAtomically(folder / "empty.json", " \n");
    PreferencesFile empty(folder / "empty.json");
    EXPECT_EQ(empty.object("format"), std::nullopt);
    // A file holding only whitespace reads as empty and stays as it is until the first set()
    // replaces it.
    EXPECT_EQ(FileIO::readAll(folder / "empty.json"), " \n");
    empty.set("format", "wav");
    EXPECT_EQ(PreferencesFile(folder / "empty.json").text("format"), "wav");
}

TEST(PreferencesFile, DamagedFileIsKeptAsideAtTheNextWrite) {
    const auto folder = test::freshFolder();
    const auto file = folder / "preferences.json";
    const std::string damaged[] = {R"({"format": "wav", "djName": )", R"(["not", "an", "object"])"};
    // The folder is shared across rounds. The first damaged file moves to .unreadable, and the
    // second finds that name taken and moves to .unreadable-2.
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        FileIO::writeAtomically(file, damaged[i]);
        PreferencesFile preferences(file);
        EXPECT_EQ(preferences.object("format"), std::nullopt);
        EXPECT_EQ(FileIO::readAll(file), damaged[i]) << "nothing is written before an assignment";

        preferences.set("djName", "Kay");
        const auto aside =
            folder / (i == 0 ? "preferences.json.unreadable" : "preferences.json.unreadable-2");
        EXPECT_EQ(FileIO::readAll(aside), damaged[i]);
        EXPECT_EQ(PreferencesFile(file).text("djName"), "Kay");
    }
}

TEST(PreferencesFile, HostileFilesReadAsNoPreferencesAndAreKeptAside) {
    // Each damaged file must read as empty and be kept aside at the next set. The check uses
    // symlink_status, so a planted link that was moved aside also counts.
    for (const auto& damaged : test::damagedFiles(16 << 20)) {
        const auto file = test::freshFolder() / "preferences.json";
        damaged.plant(file);
        PreferencesFile preferences(file);
        EXPECT_EQ(preferences.object("djName"), std::nullopt) << damaged.what;
        preferences.set("djName", "Kay");
        EXPECT_EQ(PreferencesFile(file).text("djName"), "Kay") << damaged.what;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file.string() + ".unreadable")))
            << damaged.what;
    }

    // A date the clock cannot hold is no date; it stays the dictionary it was written as.
    const auto file = test::fileWith(R"({"lastUpdateCheck": {"$date": "2263-01-01T00:00:00Z"}})");
    EXPECT_EQ(PreferencesFile(file).object("lastUpdateCheck"),
              PreferenceValue(Dictionary{{"$date", "2263-01-01T00:00:00Z"}}));
}

TEST(PreferencesFile, WriteThatCannotReachTheDiskKeepsTheValueForTheRun) {
    const auto folder = test::freshFolder();
    FileIO::writeAtomically(folder / "blocker", "a file where a folder should be");
    // The path's parent is a regular file, so the write cannot reach the disk. set() must not
    // throw, and the value still reads back from memory.
    PreferencesFile preferences(folder / "blocker" / "preferences.json");
    EXPECT_NO_THROW(preferences.set("djName", "Kay"));
    EXPECT_EQ(preferences.text("djName"), "Kay");
}

/*
 * Tests SourceMemory, which maps a set of hardware UIDs to a remembered SourceRef and maps a
 * source to its last sample rate, and which saves to and loads from JSON. The key sorts the UIDs
 * and joins them with "|", so the order of the gear never matters. load turns a missing,
 * unreadable or malformed file into an empty memory. A failed save throws and leaves the previous
 * file in place.
 */
#include "sources/SourceMemory.h"

#include "fixtures/DamagedFiles.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tolvane;

TEST(SourceMemory, GearKeyIgnoresOrder) {
    // The sort is bytewise, so the uppercase "Zed" comes before "hw:a" and "usb-b".
    EXPECT_EQ(SourceMemory::key({"usb-b", "hw:a", "Zed"}), "Zed|hw:a|usb-b");
    EXPECT_EQ(SourceMemory::key({"usb-b", "Zed", "hw:a"}), SourceMemory::key({"hw:a", "usb-b", "Zed"}));
    EXPECT_EQ(SourceMemory::key({"only"}), "only");
    EXPECT_EQ(SourceMemory::key({}), "");
}

TEST(SourceMemory, RemembersOneChoicePerSetOfGear) {
    SourceMemory memory;
    const std::vector<std::string> desk{"usb-ddj", "builtin-mic"};
    const std::vector<std::string> deskReversed{"builtin-mic", "usb-ddj"};
    memory.remember(SourceRef::device("usb-ddj"), desk);
    memory.remember(SourceRef::app("mixxx"), {"builtin-mic"});
    // Lookup goes through the key, so the reversed list finds the same choice.
    EXPECT_EQ(memory.choice(deskReversed), SourceRef::device("usb-ddj"));
    EXPECT_EQ(memory.choice({"builtin-mic"}), SourceRef::app("mixxx"));
    // A subset of the gear has a different key and finds nothing.
    EXPECT_FALSE(memory.choice({"usb-ddj"}));

    memory.remember(SourceRef::app("reaper"), deskReversed);
    // Remembering again for the same set replaces the earlier choice.
    EXPECT_EQ(memory.choice(desk), SourceRef::app("reaper"));

    memory.rememberRate(48000, SourceRef::app("mixxx"));
    memory.rememberRate(44100, SourceRef::device("usb-ddj"));
    // App rates are stored under "app:" followed by the identifier.
    EXPECT_EQ(memory.rates.at("app:mixxx"), 48000);
    EXPECT_EQ(memory.lastRate(SourceRef::device("usb-ddj")), 44100);
    // A device with the same identifier does not share the app's rate entry.
    EXPECT_FALSE(memory.lastRate(SourceRef::device("mixxx")));

    memory.forgetChoices();
    EXPECT_TRUE(memory.choices.empty());
    // forgetChoices clears only choices, and rates survive it.
    EXPECT_EQ(memory.lastRate(SourceRef::app("mixxx")), 48000);
}

TEST(SourceMemory, SavesCompactlyAndLoadsBack) {
    // save creates the missing parent folders.
    const auto file = test::freshFolder() / "new" / "folder" / "sources.json";
    SourceMemory memory;
    memory.remember(SourceRef::app("org.mixxx.Mixxx"), {"usb-ddj", "hw:0"});
    memory.rememberRate(44100, SourceRef::app("org.mixxx.Mixxx"));
    // Non-integer rates survive the round trip.
    memory.rememberRate(96000.5, SourceRef::device("usb-ddj"));
    memory.save(file);

    const auto text = FileIO::readAll(file);
    ASSERT_TRUE(text);
    // The file is written with no spaces or newlines.
    EXPECT_EQ(text->find_first_of(" \n"), std::string::npos) << *text;
    EXPECT_EQ(SourceMemory::load(file), memory);
}

TEST(SourceMemory, OldOrDamagedFilesLoadAsAbsent) {
    const auto folder = test::freshFolder();
    EXPECT_EQ(SourceMemory::load(folder / "missing.json"), SourceMemory{});
    EXPECT_EQ(SourceMemory::load(folder), SourceMemory{}); // a folder cannot be read as a file

    const auto file = folder / "sources.json";
    // Integer and floating rates are both accepted. The unknown "window" key is ignored, and
    // missing choices load as empty.
    FileIO::writeAtomically(file, R"({"rates":{"hw:1":48000,"app:mixxx":44100.0},"window":{"x":1}})");
    const auto ratesOnly = SourceMemory::load(file);
    EXPECT_TRUE(ratesOnly.choices.empty());
    EXPECT_EQ(ratesOnly.lastRate(SourceRef::device("hw:1")), 48000);
    EXPECT_EQ(ratesOnly.lastRate(SourceRef::app("mixxx")), 44100);

    // A null rates entry counts as having no rates, and the stored key "a|b" matches the gear
    // {"b", "a"}.
    FileIO::writeAtomically(file, R"({"choices":{"a|b":{"kind":"app","id":"x"}},"rates":null})");
    EXPECT_EQ(SourceMemory::load(file).choice({"b", "a"}), SourceRef::app("x"));

    // Any malformed part rejects the whole file, even when the other parts are valid. This
    // includes an unknown kind, a missing id or kind, a rate that is a string or boolean, and a
    // rate of 1e400, which overflows a double.
    for (const char* bad :
         {"", "not json", "[]", R"({"choices":[]})", R"({"choices":{"k":{"kind":"mic","id":"x"}}})",
          R"({"choices":{"k":{"kind":"app"}}})", R"({"rates":{"hw:1":"48000"}})",
          R"({"rates":{"hw:1":true}})", R"({"rates":{"hw:1":1e400}})",
          R"({"rates":{"hw:1":48000},"choices":{"k":{"id":"x"}}})"}) {
        FileIO::writeAtomically(file, bad);
        EXPECT_EQ(SourceMemory::load(file), SourceMemory{}) << bad;
    }
    // The application reads it at every launch: a pipe or a device there must not hold it up.
    for (const auto& planted : test::damagedFiles(std::size_t{4} << 20)) {
        const auto other = test::freshFolder() / "sources.json";
        planted.plant(other);
        EXPECT_EQ(SourceMemory::load(other), SourceMemory{}) << planted.what;
    }
}

TEST(SourceMemory, FailedSaveKeepsTheOldFile) {
    const auto folder = test::freshFolder();
    const auto file = folder / "sources.json";
    SourceMemory saved;
    saved.rememberRate(48000, SourceRef::device("hw:1"));
    saved.save(file);

    SourceMemory broken = saved;
    broken.rememberRate(std::nan(""), SourceRef::device("hw:2"));
    // NaN cannot be written as JSON, so save throws before the old file is replaced.
    EXPECT_THROW(broken.save(file), JsonError);
    EXPECT_EQ(SourceMemory::load(file), saved);

    FileIO::writeAtomically(folder / "plain-file", "x");
    // A regular file standing where a folder is needed makes save throw a system_error.
    EXPECT_THROW(saved.save(folder / "plain-file" / "sources.json"), std::system_error);
}

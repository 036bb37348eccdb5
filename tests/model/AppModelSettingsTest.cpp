/*
 * Tests how AppModel reads each stored setting, falling back to a default when the stored value is
 * absent or of the wrong kind, and how its setters write back. modelWith puts one raw preference
 * value in place before the model is made, and the read tests go through it. everySetting lists
 * one assignment per persisted key, and the write, persistence and sample-model tests reuse that
 * list. The write tests count writes in the rig's in-memory store, and one test round-trips values
 * through a PreferencesFile across separate models.
 */
#include "model/AppModel.h"

#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelRig.h"
#include "support/PreferencesFile.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Dictionary = PreferenceValue::Dictionary;

// Writes the value, if given, into the rig's preferences before making the model, so the model
// starts from that stored value. Passing nullopt leaves the key absent.
std::shared_ptr<AppModel> modelWith(const char* key, const std::optional<PreferenceValue>& stored) {
    ModelRig rig;
    if (stored)
        rig.preferences->set(key, *stored);
    return rig.make();
}

/** Every setting with the value a test assigns and what its key must then hold. */
struct SettingWrite {
    // Preference key that the assignment must write, and the only one it may touch.
    const char* key;
    std::function<void(AppModel&)> assign;
    // Value the key must hold after the assignment. For example, a takeCopy of nullopt is stored
    // as the text "off", and Mixcloud pages are stored as a dictionary.
    PreferenceValue written;
};

// Each assignment gives a value the later tests can tell apart from the defaults.
// WrittenSettingsComeBackInTheNextModel relies on exactly these values, for example every strict
// boolean set to its non-default.
std::vector<SettingWrite> everySetting() {
    return {
        {"format", [](AppModel& m) { m.setFormat(TakeFormat::wav); }, "wav"},
        {"takeCopy", [](AppModel& m) { m.setTakeCopy(std::nullopt); }, "off"},
        {"addToMusic", [](AppModel& m) { m.setAddToMusic(false); }, false},
        {"djName", [](AppModel& m) { m.setDjName("DJ Kay"); }, "DJ Kay"},
        {"mixcloudPages",
         [](AppModel& m) {
             m.setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}});
         },
         Dictionary{{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}}},
        {"mixcloudPrivate", [](AppModel& m) { m.setMixcloudPrivate(false); }, false},
        {"isAdvanced", [](AppModel& m) { m.setIsAdvanced(true); }, true},
        {"didSetup", [](AppModel& m) { m.setDidSetup(true); }, true},
        {"autoPick", [](AppModel& m) { m.setAutoPick(false); }, false},
        {"revealAfterTake", [](AppModel& m) { m.setRevealAfterTake(true); }, true},
        {"confirmStop", [](AppModel& m) { m.setConfirmStop(true); }, true},
        {"hotkeyEnabled", [](AppModel& m) { m.setHotkeyEnabled(false); }, false},
        {"showsMenuBarItem", [](AppModel& m) { m.setShowsMenuBarItem(false); }, false},
        {"deckMotion", [](AppModel& m) { m.setDeckMotion(false); }, false},
        {"checksForUpdates", [](AppModel& m) { m.setChecksForUpdates(false); }, false},
        {"allowsURLControl", [](AppModel& m) { m.setAllowsURLControl(true); }, true},
    };
}

} // namespace

// Only the exact text "wav" selects WAV. A different case, a trailing space, another text or a
// number all fall back to CAF.
TEST(AppModelSettings, FormatIsCafForEveryTextButExactlyWav) {
    const std::pair<std::optional<PreferenceValue>, TakeFormat> cases[] = {
        {std::nullopt, TakeFormat::caf}, {"wav", TakeFormat::wav}, {"WAV", TakeFormat::caf},
        {"wav ", TakeFormat::caf},       {"caf", TakeFormat::caf}, {1, TakeFormat::caf},
    };
    for (const auto& [stored, format] : cases)
        EXPECT_EQ(modelWith("format", stored)->format(), format)
            << (stored && stored->text() ? *stored->text() : "-");
}

// The copy format matches its exact lower-case names, and "off" means no copy. An absent key
// defaults to AAC. A number is read as its text and so matches nothing. Raw data has no text, so
// it behaves as if the key were absent.
TEST(AppModelSettings, TakeCopyMatchesItsNamesExactly) {
    const std::pair<std::optional<PreferenceValue>, std::optional<ExportFormat>> cases[] = {
        {std::nullopt, ExportFormat::aac},
        {"aac", ExportFormat::aac},
        {"wav", ExportFormat::wav},
        {"flac", ExportFormat::flac},
        {"alac", ExportFormat::alac},
        {"off", std::nullopt},
        {"AAC", std::nullopt},
        {"mp3", std::nullopt},
        {"", std::nullopt},
        {2, std::nullopt},                                         // read as the text "2"
        {PreferenceValue::Data{'a', 'a', 'c'}, ExportFormat::aac}, // no text at all: as if absent
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(modelWith("takeCopy", cases[i].first)->takeCopy(), cases[i].second) << "case " << i;
}

// Each key is checked against its own fallback. Real booleans, integers 0 and 1, and 1.0 are
// accepted. Any other number, a fraction, or any text (even "true" or "0") is ignored and gives
// the fallback.
TEST(AppModelSettings, StrictBooleansTakeOnlyBooleansAndZeroOrOne) {
    struct Key {
        const char* name;
        bool fallback;
        bool (AppModel::*read)() const;
    };
    const Key keys[] = {
        {"addToMusic", true, &AppModel::addToMusic},
        {"mixcloudPrivate", true, &AppModel::mixcloudPrivate},
        {"autoPick", true, &AppModel::autoPick},
        {"revealAfterTake", false, &AppModel::revealAfterTake},
        {"confirmStop", false, &AppModel::confirmStop},
        {"hotkeyEnabled", true, &AppModel::hotkeyEnabled},
        {"showsMenuBarItem", true, &AppModel::showsMenuBarItem},
        {"deckMotion", true, &AppModel::deckMotion},
        {"checksForUpdates", true, &AppModel::checksForUpdates},
    };
    for (const auto& key : keys) {
        const std::pair<std::optional<PreferenceValue>, bool> cases[] = {
            {std::nullopt, key.fallback},
            {!key.fallback, !key.fallback},
            {key.fallback, key.fallback},
            {0, false},
            {1, true},
            {1.0, true},
            {2, key.fallback},
            {0.5, key.fallback},
            {"true", key.fallback},
            {"false", key.fallback},
            {"0", key.fallback},
        };
        // The read goes through a member-function pointer so that one table of cases serves all
        // nine keys.
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ((*modelWith(key.name, cases[i].first).*key.read)(), cases[i].second)
                << key.name << " case " << i;
    }
}

// These three keys default to false but accept looser input than the strict ones. Any nonzero
// number is true, including -3. Texts are interpreted, so "YES" and " 01" are true while "no" and
// "0" are false. Raw data is false.
TEST(AppModelSettings, LenientBooleansReadNumbersAndTexts) {
    const std::pair<const char*, bool (AppModel::*)() const> keys[] = {
        {"isAdvanced", &AppModel::isAdvanced},
        {"didSetup", &AppModel::didSetup},
        {"allowsURLControl", &AppModel::allowsURLControl},
    };
    for (const auto& [key, read] : keys) {
        const std::pair<std::optional<PreferenceValue>, bool> cases[] = {
            {std::nullopt, false},
            {true, true},
            {1, true},
            {-3, true},
            {0, false},
            {"YES", true},
            {"no", false},
            {" 01", true},
            {"0", false},
            {PreferenceValue::Data{1}, false},
        };
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ((*modelWith(key, cases[i].first).*read)(), cases[i].second) << key << " case " << i;
    }
}

// An absent name is empty, and non-text values are turned into text, so 7 gives "7" and true gives
// "1".
TEST(AppModelSettings, DjNameIsTheStoredText) {
    EXPECT_EQ(modelWith("djName", std::nullopt)->djName(), "");
    EXPECT_EQ(modelWith("djName", "Señora Kay")->djName(), "Señora Kay");
    EXPECT_EQ(modelWith("djName", 7)->djName(), "7");
    EXPECT_EQ(modelWith("djName", true)->djName(), "1");
}

// A dictionary setting is all or nothing: one value of the wrong kind empties the whole map, and
// so does a stored value that is not a dictionary. For channels, 5.0 is accepted as the integer 5,
// while 2.5, true and "3" each reject the map.
TEST(AppModelSettings, TypedDictionariesAreEmptyWhenOneValueIsOfTheWrongKind) {
    using Pages = std::map<std::string, std::string>;
    using Channels = std::map<std::string, std::int64_t>;
    EXPECT_EQ(modelWith("mixcloudPages", Dictionary{{"a.caf", "https://m/a/"}})->mixcloudPages(),
              (Pages{{"a.caf", "https://m/a/"}}));
    EXPECT_EQ(
        modelWith("mixcloudPages", Dictionary{{"a.caf", "https://m/a/"}, {"b.caf", 3}})->mixcloudPages(),
        Pages{});
    EXPECT_EQ(modelWith("mixcloudPages", "https://m/a/")->mixcloudPages(), Pages{});

    EXPECT_EQ(modelWith("firstChannel", Dictionary{{"usb", 3}, {"app:mixxx", 5.0}})->firstChannel(),
              (Channels{{"usb", 3}, {"app:mixxx", 5}}));
    EXPECT_EQ(modelWith("firstChannel", Dictionary{{"usb", 3}, {"hw", "3"}})->firstChannel(), Channels{});
    EXPECT_EQ(modelWith("firstChannel", Dictionary{{"usb", 2.5}})->firstChannel(), Channels{});
    EXPECT_EQ(modelWith("firstChannel", Dictionary{{"usb", true}})->firstChannel(), Channels{});
}

// Assigning the same value twice must write its key twice, because unchanged values are not
// skipped. The store's total write count of 2 proves that no other key is written along the way.
TEST(AppModelSettings, EachSettingWritesOnlyItsOwnKeyOnEveryAssignment) {
    for (const auto& setting : everySetting()) {
        ModelRig rig;
        const auto model = rig.make();
        auto& store = rig.memoryPreferences();
        setting.assign(*model);
        EXPECT_EQ(store.object(setting.key), setting.written) << setting.key;
        setting.assign(*model);
        EXPECT_EQ(store.writes(setting.key), 2u) << setting.key << ": the unchanged value is written again";
        EXPECT_EQ(store.writes(), 2u) << setting.key << ": no other key is touched";
    }
}

// Writing the same value again notifies observers only once. The observer reads confirmStop inside
// the callback and sees true, so the new value is in place before observers run. Both writes still
// reach the store.
TEST(AppModelSettings, SameValueTwiceWritesTwiceAndNotifiesOnce) {
    ModelRig rig;
    const auto model = rig.make();
    int notified = 0;
    bool storedBeforeWrite = false;
    const auto subscription = model->observe(AppModel::Field::confirmStop, [&] {
        ++notified;
        storedBeforeWrite = model->confirmStop();
    });
    model->setConfirmStop(true);
    model->setConfirmStop(true);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(storedBeforeWrite);
    EXPECT_EQ(rig.memoryPreferences().writes("confirmStop"), 2u);
}

// A second model on the same file must read back every value the first model wrote. takeCopy is
// then changed to FLAC, because everySetting turned copying off.
TEST(AppModelSettings, WrittenSettingsComeBackInTheNextModel) {
    const auto file = freshFolder() / "preferences.json";
    ModelRig rig;
    rig.preferences = std::make_shared<PreferencesFile>(file);
    const auto first = rig.make();
    for (const auto& setting : everySetting())
        setting.assign(*first);
    first->setTakeCopy(ExportFormat::flac);

    ModelRig again;
    again.preferences = std::make_shared<PreferencesFile>(file);
    const auto second = again.make();
    EXPECT_EQ(second->format(), TakeFormat::wav);
    EXPECT_EQ(second->takeCopy(), ExportFormat::flac);
    EXPECT_EQ(second->djName(), "DJ Kay");
    EXPECT_EQ(second->mixcloudPages(), first->mixcloudPages());
    // In everySetting, every strict boolean except revealAfterTake and confirmStop is set to
    // false, so all of these read false here.
    EXPECT_FALSE(second->addToMusic() || second->mixcloudPrivate() || second->autoPick() ||
                 second->hotkeyEnabled() || second->showsMenuBarItem() || second->deckMotion() ||
                 second->checksForUpdates());
    EXPECT_TRUE(second->isAdvanced() && second->didSetup() && second->revealAfterTake() &&
                second->confirmStop() && second->allowsURLControl());

    // Turning the copy off again must persist as "off". Otherwise the third model would fall back
    // to the AAC default.
    first->setTakeCopy(std::nullopt);
    ModelRig third;
    third.preferences = std::make_shared<PreferencesFile>(file);
    EXPECT_EQ(third.make()->takeCopy(), std::nullopt) << "no copy survives a restart";
}

// Once the model is marked as a sample, no setter touches the store: its values and write count
// stay as they were, even for keys with an earlier stored value like "format". The new values
// still take effect in the model itself.
TEST(AppModelSettings, SampleModelLeavesTheWholeStoreUnchanged) {
    ModelRig rig;
    rig.preferences->set("format", "wav");
    const auto model = rig.make();
    auto& store = rig.memoryPreferences();
    const auto before = store.values();
    const auto writesBefore = store.writes();

    model->setIsSample(true);
    for (const auto& setting : everySetting())
        setting.assign(*model);
    model->setFirstChannel({{"usb", 3}});
    model->setFormat(TakeFormat::caf);

    EXPECT_EQ(store.values(), before);
    EXPECT_EQ(store.writes(), writesBefore);
    EXPECT_EQ(model->format(), TakeFormat::caf);
    EXPECT_TRUE(model->isAdvanced());
    EXPECT_EQ(model->djName(), "DJ Kay");
}

// firstChannel changes only in the model. It is the one setter not listed in everySetting, because
// it writes no preference at all.
TEST(AppModelSettings, AssigningFirstChannelWritesNothing) {
    ModelRig rig;
    const auto model = rig.make();
    model->setFirstChannel({{"usb", 3}});
    EXPECT_EQ(model->firstChannel().at("usb"), 3);
    EXPECT_EQ(rig.memoryPreferences().writes(), 0u);
}

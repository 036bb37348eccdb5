/*
 * Checks how AppModel::make builds a model: the values it gives when nothing is stored, the order
 * in which it reads preferences and services, that creating it starts no work, and how it takes
 * over stored choices or falls back when stored state cannot be read. The journaling doubles below
 * all append to one shared Journal, so a single vector shows the order of reads across
 * preferences, keychain, login item and takes library. ModelRig supplies every other fake and the
 * executor.
 */
#include "model/AppModel.h"

#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelRig.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "support/PreferencesFile.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Journal = std::vector<std::string>;

/** Notes every key read, in order. */
class JournalingPreferences final : public Preferences {
public:
    explicit JournalingPreferences(Journal& journal) : journal_(journal) {}
    // The key is noted before the in-memory store is asked, so every key read appears even when
    // nothing is stored under it. Writes and removals pass through without being noted.
    std::optional<PreferenceValue> object(std::string_view key) const override {
        journal_.emplace_back(key);
        return store_.object(key);
    }
    void set(std::string_view key, PreferenceValue value) override { store_.set(key, std::move(value)); }
    void remove(std::string_view key) override { store_.remove(key); }

private:
    Journal& journal_;
    InMemoryPreferences store_;
};

// Notes each service looked up and reports no item, so the model sees no stored account. Removals
// are noted too, under their own prefix, so they cannot be mistaken for reads.
class JournalingKeychain final : public KeychainAccess {
public:
    explicit JournalingKeychain(Journal& journal) : journal_(journal) {}
    std::optional<Item> read(const std::string& service) override {
        journal_.push_back("keychain " + service);
        return std::nullopt;
    }
    void remove(const std::string& service) override { journal_.push_back("keychain remove " + service); }

private:
    Journal& journal_;
};

class JournalingLoginItem final : public LoginItem {
public:
    explicit JournalingLoginItem(Journal& journal) : journal_(journal) {}
    // Reports enabled on every query, so a model created with this double is expected to open at
    // login.
    Status status() override {
        journal_.push_back("login item");
        return Status::enabled;
    }
    void registerItem() override {}
    void unregisterItem() override {}

private:
    Journal& journal_;
};

/** Notes the two folder choices that creation reads. */
class JournalingTakesLibrary final : public TakesLibrary {
public:
    explicit JournalingTakesLibrary(Journal& journal) : journal_(journal) {}
    std::vector<Take> list(const std::filesystem::path&,
                           const std::optional<std::filesystem::path>&) override {
        journal_.push_back("list");
        return {};
    }
    TakeOverview loadOverview(const Take&) override { return {}; }
    TakeOverview computeOverview(const std::filesystem::path&, std::int64_t) override { return {}; }
    // Folder reads return nothing, which leaves the default takes folder and no music inbox.
    // Listing is noted as well, so a creation that listed takes would show an extra "list" entry
    // in the journal.
    std::optional<TakesFolderSetting::Resolved> loadTakesFolder() override {
        journal_.push_back("takes folder");
        return std::nullopt;
    }
    void saveTakesFolder(const std::optional<std::filesystem::path>&) override {}
    void release(const TakesFolderSetting::Resolved&) override {}
    std::optional<TakesFolderSetting::Resolved> chosenMusicInbox() override {
        journal_.push_back("music inbox");
        return std::nullopt;
    }
    void saveMusicInbox(const std::optional<std::filesystem::path>&) override {}

private:
    Journal& journal_;
};

} // namespace

TEST(AppModelCreation, FreshPreferencesGiveTheDefaults) {
    ModelRig rig;
    // The executor's clock is pinned before creation so that windowStart can be compared with the
    // exact instant the model was made.
    rig.executor.setNow(*Iso8601::parse("2026-09-19T21:04:05Z"));
    const auto model = rig.make();

    // Settings.
    EXPECT_EQ(model->format(), TakeFormat::caf);
    EXPECT_EQ(model->takeCopy(), ExportFormat::aac);
    EXPECT_EQ(model->djName(), "");
    EXPECT_TRUE(model->mixcloudPages().empty());
    EXPECT_TRUE(model->firstChannel().empty());
    EXPECT_EQ(model->takesFolder(), TolvanePaths::takes());
    EXPECT_TRUE(model->takesFolderIsDefault());
    // Each pair holds a flag's name and whether it has its default. Flags that default to on are
    // read as they are and flags that default to off are negated, so every entry must be true.
    const std::pair<const char*, bool> flags[] = {
        {"addToMusic", model->addToMusic()},
        {"mixcloudPrivate", model->mixcloudPrivate()},
        {"autoPick", model->autoPick()},
        {"hotkeyEnabled", model->hotkeyEnabled()},
        {"showsMenuBarItem", model->showsMenuBarItem()},
        {"deckMotion", model->deckMotion()},
        {"checksForUpdates", model->checksForUpdates()},
        {"microphoneAllowed", model->microphoneAllowed()},
        {"isAdvanced", !model->isAdvanced()},
        {"didSetup", !model->didSetup()},
        {"revealAfterTake", !model->revealAfterTake()},
        {"confirmStop", !model->confirmStop()},
        {"allowsURLControl", !model->allowsURLControl()},
        {"opensAtLogin", !model->opensAtLogin()},
        {"showsTakes", !model->showsTakes()},
        {"showsSettings", !model->showsSettings()},
        {"isSample", !model->isSample()},
        {"selectionIsManual", !model->selectionIsManual()},
        {"detecting", !model->detecting()},
        {"starting", !model->starting()},
        {"listening", !model->listening()},
        {"accessDecided", !model->accessDecided()},
        {"playbackPaused", !model->playbackPaused()},
    };
    // The name streamed after a failed check tells which flag was wrong.
    for (const auto& [name, asExpected] : flags)
        EXPECT_TRUE(asExpected) << name;

    // Nothing loaded, chosen or running.
    EXPECT_FALSE(model->musicInboxChoice());
    EXPECT_FALSE(model->mixcloudUser());
    EXPECT_FALSE(model->selected());
    EXPECT_FALSE(model->recorder());
    EXPECT_FALSE(model->errorMessage());
    EXPECT_FALSE(model->recordPressedAt());
    EXPECT_FALSE(model->playing());
    EXPECT_FALSE(model->playingTags());
    EXPECT_EQ(model->meter(), nullptr);
    EXPECT_EQ(model->player(), nullptr);
    EXPECT_EQ(model->hardwareWatch(), nullptr);
    EXPECT_TRUE(model->sources().empty() && model->findings().empty() && model->takes().empty());
    EXPECT_TRUE(model->overviews().empty() && model->readingOverviews().empty() &&
                model->exporting().empty());
    EXPECT_EQ(model->memory(), SourceMemory{});
    EXPECT_EQ(model->lastKnownName(), "No source");
    EXPECT_EQ(model->sourceName(), "No source");
    EXPECT_EQ(model->menuBarElapsed(), "");
    EXPECT_EQ(model->meterUsers(), 0);

    // Levels at the floor, dates in the distant past, the preflight window opening now.
    EXPECT_EQ(model->levels(), MeterLevels{});
    // Playback levels start at -60 on each of the four values with the flag false, and both
    // histories hold 600 samples at that same floor.
    EXPECT_EQ(model->playbackLevels(), (MeterLevels{-60, -60, -60, -60, false}));
    EXPECT_EQ(model->history(), std::vector<float>(600, -60.0f));
    EXPECT_EQ(model->playbackHistory(), std::vector<float>(600, -60.0f));
    EXPECT_EQ(model->windowPeak(), -60.0f);
    EXPECT_EQ(model->windowStart(), *Iso8601::parse("2026-09-19T21:04:05Z"));
    // clipUntil starts at the Unix epoch, and both sides of holdSince start at that same instant.
    EXPECT_EQ(Iso8601::format(model->clipUntil()), "1970-01-01T00:00:00Z");
    EXPECT_EQ(model->holdSince().left, model->clipUntil());
    EXPECT_EQ(model->holdSince().right, model->clipUntil());
    EXPECT_EQ(model->playbackPosition(), 0);
    EXPECT_EQ(model->playbackLength(), 0);
}

TEST(AppModelCreation, ReadsStorageInDeclarationOrder) {
    Journal journal;
    ModelRig rig;
    // The preferences are swapped before services() is called, so the bundle passed to make
    // carries the journaling store.
    rig.preferences = std::make_shared<JournalingPreferences>(journal);
    auto services = rig.services();
    services.keychain = std::make_shared<JournalingKeychain>(journal);
    services.loginItem = std::make_shared<JournalingLoginItem>(journal);
    services.takes = std::make_shared<JournalingTakesLibrary>(journal);

    // The model is built through AppModel::make rather than rig.make() so that the journaling
    // services are the ones it uses.
    const auto model = AppModel::make(services, rig.executor, rig.executor);
    // Preference keys and service reads interleave. The music inbox is read right after djName,
    // the takes folder after mixcloudPrivate, and the login item after checksForUpdates. The
    // keychain and the takes listing are absent, so creation reads neither.
    const Journal expected{
        "format",        "takeCopy",         "addToMusic",   "djName",           "music inbox",
        "mixcloudPages", "mixcloudPrivate",  "takes folder", "isAdvanced",       "didSetup",
        "autoPick",      "revealAfterTake",  "confirmStop",  "hotkeyEnabled",    "showsMenuBarItem",
        "deckMotion",    "checksForUpdates", "login item",   "allowsURLControl", "firstChannel",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(model->opensAtLogin());

    // The keychain waits for the first look at the Mixcloud account, and is asked once.
    model->mixcloudUser();
    model->mixcloudUser();
    EXPECT_EQ(journal.size(), expected.size() + 1);
    EXPECT_EQ(journal.back(), "keychain Tolvane Mixcloud");
}

TEST(AppModelCreation, StartsNothing) {
    ModelRig rig;
    // Tracing is on so that any work done during creation would leave trace lines. Every fake's
    // counters must stay at zero, preference writes included.
    rig.traceOn();
    const auto model = rig.make();
    EXPECT_EQ(rig.executor.queued(), 0u);
    EXPECT_EQ(rig.executor.timers(), 0u);
    EXPECT_EQ(rig.background->pending(), 0u);
    EXPECT_EQ(rig.recorder->runningCalls + rig.recorder->starts + rig.recorder->stops, 0);
    EXPECT_TRUE(rig.captures->opened.empty());
    EXPECT_EQ(rig.hardware->liveWatches(), 0u);
    EXPECT_EQ(rig.microphone->requests, 0);
    EXPECT_EQ(rig.prompts->open(), 0u);
    EXPECT_TRUE(rig.players->opened.empty());
    EXPECT_TRUE(rig.nowPlaying->published.empty() && rig.nowPlaying->installs == 0);
    EXPECT_EQ(rig.takes->listings, 0);
    EXPECT_TRUE(rig.updates->checks.empty());
    EXPECT_EQ(rig.memoryPreferences().writes(), 0u);
    EXPECT_TRUE(rig.traceSink->lines.empty());
}

TEST(AppModelCreation, StoredChoicesAndAccountsAreTakenOver) {
    ModelRig rig;
    // The stored folders are resolved values. The model must show them and, because it keeps them,
    // must release neither.
    rig.takes->storedTakesFolder = TakesFolderSetting::Resolved{"/media/dj/Gig/Takes", true};
    rig.takes->storedMusicInbox = TakesFolderSetting::Resolved{"/home/dj/Music/Inbox", true};
    rig.keychain->items["Tolvane Mixcloud"] = {"djkay", "token-not-kept"};
    rig.loginItem->current = LoginItem::Status::enabled;
    const auto model = rig.make();
    EXPECT_EQ(model->takesFolder(), "/media/dj/Gig/Takes");
    EXPECT_FALSE(model->takesFolderIsDefault());
    EXPECT_EQ(model->musicInboxChoice(), std::filesystem::path("/home/dj/Music/Inbox"));
    EXPECT_EQ(model->mixcloudUser(), "djkay");
    EXPECT_TRUE(model->opensAtLogin());
    EXPECT_TRUE(rig.takes->released.empty());
}

TEST(AppModelCreation, OnlyAnEnabledLoginItemCountsAsOpeningAtLogin) {
    const std::pair<LoginItem::Status, bool> cases[] = {
        {LoginItem::Status::enabled, true},
        {LoginItem::Status::requiresApproval, false},
        {LoginItem::Status::notRegistered, false},
        {LoginItem::Status::notFound, false},
    };
    for (const auto& [status, opens] : cases) {
        // A fresh rig is made for each status so no login item state carries over between cases.
        // The status number is printed when a case fails.
        ModelRig rig;
        rig.loginItem->current = status;
        EXPECT_EQ(rig.make()->opensAtLogin(), opens) << static_cast<int>(status);
    }
}

TEST(AppModelCreation, UnreadableStoredStateFallsBackSilently) {
    const auto preferencesFile = freshFolder() / "preferences.json";
    // The preferences text is cut off mid-value, so none of it is used. The format falls back to
    // caf even though the text names wav, and the source memory file holds an entry the model
    // rejects.
    FileIO::writeAtomically(preferencesFile, R"({"format": "wav", "confirmStop": tr)");
    std::filesystem::create_directories(SourceMemory::file().parent_path());
    FileIO::writeAtomically(SourceMemory::file(), R"({"choices": {"usb": {"kind": "tape", "id": "x"}}})");

    ModelRig rig;
    rig.traceOn();
    rig.preferences = std::make_shared<PreferencesFile>(preferencesFile);
    const auto model = rig.make();
    EXPECT_EQ(model->format(), TakeFormat::caf);
    EXPECT_FALSE(model->confirmStop());
    EXPECT_EQ(model->memory(), SourceMemory{});
    EXPECT_FALSE(model->mixcloudUser()) << "no keychain item";
    EXPECT_FALSE(model->errorMessage());
    EXPECT_TRUE(rig.traceSink->lines.empty());
    // The unreadable file is left byte for byte as it was: falling back neither rewrites nor
    // removes it.
    EXPECT_EQ(FileIO::readAll(preferencesFile), R"({"format": "wav", "confirmStop": tr)");
}

TEST(AppModelCreation, RemembersTheStoredSourceMemory) {
    SourceMemory stored;
    // A device choice and a remembered 44100 Hz rate are saved to the file the model reads at
    // creation. The model's memory must equal what was saved.
    stored.remember(SourceRef::device("usb-ddj"), {"usb-ddj", "hw:0"});
    stored.rememberRate(44100, SourceRef::device("usb-ddj"));
    stored.save(SourceMemory::file());
    ModelRig rig;
    EXPECT_EQ(rig.make()->memory(), stored);
}

TEST(AppModelCreation, RefusesAMissingService) {
    ModelRig rig;
    auto services = rig.services();
    // Dropping a single service, here the volumes, makes creation throw invalid_argument instead
    // of building a model.
    services.volumes.reset();
    EXPECT_THROW(AppModel::make(services, rig.executor, rig.executor), std::invalid_argument);
}

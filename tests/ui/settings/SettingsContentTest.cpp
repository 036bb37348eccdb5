/*
 * Checks SettingsContent::of, which turns an AppModel and SettingsInputs into sections of rows
 * with titles, help texts, segments, buttons and enabled flags. Helpers find rows by item, list
 * the headers and collect the disabled rows and buttons. Each case builds a fresh ModelRig,
 * arranges the model or the files, builds the content and compares it. The tests cover which rows
 * show and are enabled in each state, the music row's help for each folder state, the copy picker,
 * the takes folder block, tilde paths, the Mixcloud account rows, texts that depend on the
 * desktop, and a scan for words of another platform.
 */
#include "ui/settings/SettingsContent.h"

#include "fixtures/PermissionsEnforced.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelRig.h"
#include "platform/files/XdgFolders.h"
#include "recorder/TolvanePaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Item = SettingsItem;
using Action = SettingsAction;

// Returns the first row for the item across all sections, or null when the state hides it; tests
// use null to prove a row is absent.
const SettingsRow* find(const std::vector<SettingsSection>& sections, Item item) {
    for (const auto& section : sections)
        for (const auto& row : section.rows)
            if (row.item == item)
                return &row;
    return nullptr;
}

// Throws rather than returning null, so a hidden row fails the test at the lookup instead of
// crashing on a null dereference.
const SettingsRow& row(const std::vector<SettingsSection>& sections, Item item) {
    const auto* found = find(sections, item);
    if (!found)
        throw std::runtime_error("the row is not shown");
    return *found;
}

std::vector<std::string> headers(const std::vector<SettingsSection>& sections) {
    std::vector<std::string> texts;
    for (const auto& section : sections)
        texts.push_back(section.header);
    return texts;
}

/** Every control that cannot be used now: rows by item, buttons by action. */
struct Disabled {
    std::set<Item> rows;
    std::set<Action> buttons;
    // Defaulted equality compares both sets, so a case must list exactly the disabled controls, no
    // more and no fewer.
    bool operator==(const Disabled&) const = default;
};

// Rows and buttons are collected separately, because a row can be enabled while some of its
// buttons are not.
Disabled disabled(const std::vector<SettingsSection>& sections) {
    Disabled off;
    for (const auto& section : sections)
        for (const auto& row : section.rows) {
            if (!row.enabled)
                off.rows.insert(row.item);
            for (const auto& button : row.buttons)
                if (!button.enabled)
                    off.buttons.insert(button.action);
        }
    return off;
}

std::vector<Action> buttonsOf(const SettingsRow& row) {
    std::vector<Action> actions;
    for (const auto& button : row.buttons)
        actions.push_back(button.action);
    return actions;
}

// Baseline inputs are both flags on, version 1.4.2 and the real home folder; cases change single
// fields of a copy.
SettingsInputs inputs() {
    return SettingsInputs{true, true, "1.4.2", XdgFolders::home()};
}

} // namespace

TEST(SettingsContent, RowsShowAndEnableByTheModelsState) {
    // The Mixcloud section drops out only when live services are off for a real model.
    const std::vector<std::string> all{"Recording", "Mixcloud", "Source", "Controls", "App"};
    const std::vector<std::string> offline{"Recording", "Source", "Controls", "App"};
    const Item recordingRows[] = {Item::takeFormat, Item::takeCopy,    Item::addToMusic,
                                  Item::djName,     Item::takesFolder, Item::revealAfterTake};
    struct Case {
        const char* what;
        std::function<void(ModelRig&, AppModel&, SettingsInputs&)> arrange;
        std::vector<std::string> headers;
        Disabled disabled;
        std::set<Item> absent;
    };
    // Each case lists the expected headers, the disabled controls and the absent rows; the
    // unlisted Mixcloud switch is absent whenever no account is connected.
    const Case cases[] = {
        {"at rest", [](auto&, auto&, auto&) {}, all, {}, {Item::mixcloudUnlisted}},
        {"a take records",
         [](auto&, AppModel& model, auto&) { model.setRecorder(RecorderState{}); },
         all,
         {{Item::takeFormat}, {Action::chooseTakesFolder, Action::forgetChoices}},
         {Item::mixcloudUnlisted}},
        {"a take records into a chosen folder",
         [](auto&, AppModel& model, auto&) {
             // With a chosen folder the reset button also shows, and it too is disabled during a
             // take; at the default folder there is no reset button to disable.
             model.setTakesFolder("/media/dj/Gig/Tolvane");
             model.setRecorder(RecorderState{});
         },
         all,
         {{Item::takeFormat}, {Action::chooseTakesFolder, Action::resetTakesFolder, Action::forgetChoices}},
         {Item::mixcloudUnlisted}},
        {"snapshot of a real model",
         [](auto&, auto&, SettingsInputs& in) { in.liveServices = false; },
         offline,
         {},
         {Item::mixcloudAccount, Item::mixcloudUnlisted}},
        {"snapshot of sample data",
         [](auto&, AppModel& model, SettingsInputs& in) {
             // Sample data keeps the Mixcloud section even without live services, unlike the real
             // model in the case before it.
             in.liveServices = false;
             model.setIsSample(true);
         },
         all,
         {},
         {Item::mixcloudUnlisted}},
        {"connected", [](auto&, AppModel& model, auto&) { model.setMixcloudUser("dj-one"); }, all, {}, {}},
        {"signing in",
         [](ModelRig& rig, AppModel& model, auto&) {
             // The fake account lets connecting start; while it is pending, the connect button
             // stays disabled.
             rig.mixcloud->account = Mixcloud::Account{"token", "dj-one"};
             model.connectMixcloud(std::nullopt);
         },
         all,
         {{}, {Action::connectMixcloud}},
         {Item::mixcloudUnlisted}},
        {"checking for updates",
         [](auto&, AppModel& model, auto&) { model.checkForUpdates(); },
         all,
         {{}, {Action::checkForUpdates}},
         {Item::mixcloudUnlisted}},
    };
    // A fresh rig per case keeps one case's preferences and recorder state out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        const auto model = rig.make();
        auto in = inputs();
        c.arrange(rig, *model, in);
        const auto sections = SettingsContent::of(*model, in);
        EXPECT_EQ(headers(sections), c.headers);
        EXPECT_EQ(disabled(sections), c.disabled);
        // The recording rows show in every case, whether enabled or not.
        for (const Item item : recordingRows)
            EXPECT_NE(find(sections, item), nullptr);
        for (const Item item : c.absent)
            EXPECT_EQ(find(sections, item), nullptr) << static_cast<int>(item);
        EXPECT_EQ(row(sections, Item::version).title, "Tolvane 1.4.2");
    }
}

TEST(SettingsContent, TheMusicRowSaysWhereEachTakesAacFileGoes) {
    const auto music = XdgFolders::music();
    const auto elsewhere = freshFolder("elsewhere") / "Library";
    // The shared tail of every help text that names where the AAC file goes.
    const std::string goes = " as an AAC file on the album Tolvane, where your music player finds it.";
    struct Case {
        const char* what;
        std::function<void(AppModel&)> arrange;
        std::string help;
    };
    // With no copy format set, the help points at ~/Music/Tolvane/Copies, the same as the explicit
    // AAC copy in the last case.
    const Case cases[] = {
        {"no music folder yet", [](AppModel&) {},
         "Tolvane cannot find your music folder, ~/Music. Make it, or choose the folder your music player "
         "reads."},
        {"the chosen folder is gone", [&](AppModel& model) { model.setMusicInboxChoice(elsewhere / "Gone"); },
         "Tolvane cannot find your music folder, " + (elsewhere / "Gone").string() +
             ". Make it, or choose the folder your music player reads."},
        {"the AAC copy lies in the music folder",
         [&](AppModel&) { std::filesystem::create_directories(music); },
         "Each take goes into ~/Music/Tolvane/Copies" + goes},
        {"a FLAC copy: the AAC file goes into the music folder",
         [&](AppModel& model) {
             std::filesystem::create_directories(music);
             // With a FLAC copy the help points at ~/Music itself instead of the Copies folder.
             model.setTakeCopy(ExportFormat::flac);
         },
         "Each take goes into ~/Music" + goes},
        {"a music folder kept elsewhere",
         [&](AppModel& model) {
             std::filesystem::create_directories(music);
             std::filesystem::create_directories(elsewhere);
             model.setMusicInboxChoice(elsewhere);
         },
         "Each take goes into " + elsewhere.string() + goes},
        {"a read-only music folder",
         [&](AppModel& model) {
             std::filesystem::create_directories(music);
             // Only the owner write bit is removed, so the folder stays readable and the help
             // reports it as read-only.
             std::filesystem::permissions(music, std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
             model.setTakeCopy(ExportFormat::flac);
         },
         "Tolvane cannot write to your music folder, ~/Music: it is read-only. Make it writable, or choose "
         "the folder your music player reads."},
        {"a read-only music folder that holds the AAC copy",
         [&](AppModel& model) {
             // Tolvane is created before write access is taken from Music, so it stays writable;
             // with an AAC copy the help still names the Copies folder, so the read-only parent is
             // not reported.
             std::filesystem::create_directories(music / "Tolvane");
             std::filesystem::permissions(music, std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
             model.setTakeCopy(ExportFormat::aac);
         },
         "Each take goes into ~/Music/Tolvane/Copies" + goes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Write access comes back first, since remove_all cannot delete entries of a folder that
        // the previous case left read-only.
        if (std::filesystem::exists(music))
            std::filesystem::permissions(music, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(music);
        std::filesystem::remove_all(elsewhere);
        ModelRig rig;
        const auto model = rig.make();
        c.arrange(*model);
        std::vector<SettingsSection> sections;
        {
            // Only building the content runs inside this scope; arranging the files and the checks
            // run outside it.
            PermissionsEnforced enforced;
            sections = SettingsContent::of(*model, inputs());
        }
        EXPECT_EQ(row(sections, Item::addToMusic).title, "Add each take to your music folder");
        EXPECT_EQ(row(sections, Item::addToMusic).help, c.help);
        // The row stays enabled in every folder state; only its help text changes.
        EXPECT_TRUE(row(sections, Item::addToMusic).enabled);
        EXPECT_EQ(buttonsOf(row(sections, Item::chooseMusicFolder)),
                  std::vector<Action>{Action::chooseMusicFolder})
            << "a folder may be chosen in every state";
    }
}

TEST(SettingsContent, TheCopyPickerShowsEachStoredFormatAndNoneForAppleLossless) {
    const struct {
        std::optional<ExportFormat> stored;
        std::optional<std::size_t> selected;
    } cases[] = {
        {std::nullopt, 0},
        {ExportFormat::aac, 1},
        {ExportFormat::wav, 2},
        {ExportFormat::flac, 3},
        {ExportFormat::alac, std::nullopt},
    };
    // Apple Lossless has no segment of its own, so nothing is selected for it; the actions test
    // shows that picking a segment then replaces it.
    for (const auto& c : cases) {
        ModelRig rig;
        const auto model = rig.make();
        model->setTakeCopy(c.stored);
        const auto sections = SettingsContent::of(*model, inputs());
        const auto& copy = row(sections, Item::takeCopy);
        EXPECT_EQ(copy.segments, (std::vector<std::string>{"Off", "AAC", "WAV", "FLAC"}));
        // The stored format, or "off", labels a failing case.
        EXPECT_EQ(copy.selected, c.selected) << (c.stored ? toString(*c.stored) : "off");
    }
}

TEST(SettingsContent, TheTakesFolderBlockOffersResetOnlyAwayFromTheDefault) {
    // The default takes folder lies under home, so it shows as ~ followed by the rest of its path;
    // reset is offered only for the other two folders.
    const auto home = XdgFolders::home();
    const struct {
        std::filesystem::path folder;
        std::string shown;
        std::vector<Action> buttons;
    } cases[] = {
        {TolvanePaths::takes(),
         "~" + TolvanePaths::takes().string().substr(home.string().size()),
         {Action::chooseTakesFolder, Action::showTakesFolder}},
        {home / "Sets" / "Friday",
         "~/Sets/Friday",
         {Action::chooseTakesFolder, Action::showTakesFolder, Action::resetTakesFolder}},
        {"/media/dj/Gig/Tolvane",
         "/media/dj/Gig/Tolvane",
         {Action::chooseTakesFolder, Action::showTakesFolder, Action::resetTakesFolder}},
    };
    for (const auto& c : cases) {
        ModelRig rig;
        const auto model = rig.make();
        model->setTakesFolder(c.folder);
        const auto sections = SettingsContent::of(*model, inputs());
        const auto& block = row(sections, Item::takesFolder);
        EXPECT_EQ(block.title, "Takes folder");
        EXPECT_EQ(block.text, c.shown);
        EXPECT_EQ(buttonsOf(block), c.buttons) << c.shown;
        // The second button is the show button in every case.
        EXPECT_EQ(block.buttons[1].label, "Show in File Manager");
    }
}

TEST(SettingsContent, OnlyTheHomeFolderItselfIsWrittenAsTilde) {
    const struct {
        const char* folder;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/dj/Music/Tolvane", "/home/dj", "~/Music/Tolvane"},
        {"/home/dj/Music/Tolvane", "/home/dj/", "~/Music/Tolvane"},
        {"/home/dj", "/home/dj", "~"},
        {"/home/djx/Tolvane", "/home/dj", "/home/djx/Tolvane"},
        {"/srv/Tolvane", "/", "/srv/Tolvane"},
        {"/home/dj/Sets %20 ü", "/home/dj", "~/Sets %20 ü"},
    };
    // A trailing slash on home is ignored and home itself becomes ~. /home/djx is not inside
    // /home/dj, so the match must end at a path separator. A root home leaves paths unchanged.
    // Spaces, percent signs and non-ASCII characters pass through unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(SettingsContent::displayPath(c.folder, c.home), c.shown) << c.folder << " in " << c.home;
}

TEST(SettingsContent, TheMixcloudRowsFollowTheAccountAndShowAFailedDisconnect) {
    ModelRig rig;
    // A stored account makes the model start connected, and the removal failure makes the first
    // disconnect fail.
    rig.keychain->items[std::string(Mixcloud::accountService)] = {"dj-one", "token"};
    rig.keychain->removalFailure = "the keyring is locked";
    const auto model = rig.make();
    auto sections = SettingsContent::of(*model, inputs());
    const auto& connected = row(sections, Item::mixcloudAccount);
    EXPECT_EQ(connected.title, "Connected as dj-one");
    EXPECT_EQ(connected.help, "Post a take with MIXCLOUD on its card in Takes, or from its menu.");
    EXPECT_EQ(connected.buttons.at(0).label, "Disconnect");
    EXPECT_NE(find(sections, Item::mixcloudUnlisted), nullptr);

    // The keyring refuses removal, so the account stays and the help carries the failure's reason
    // as a warning.
    model->disconnectMixcloud();
    sections = SettingsContent::of(*model, inputs());
    const auto& kept = row(sections, Item::mixcloudAccount);
    EXPECT_EQ(kept.title, "Connected as dj-one");
    EXPECT_EQ(kept.help, "Mixcloud is still connected: the keyring is locked. Unlock the keyring, then press "
                         "Disconnect again.");
    EXPECT_TRUE(kept.helpWarns);

    rig.keychain->removalFailure.reset();
    // With the failure cleared, the second disconnect succeeds; the row goes back to Connect and
    // the unlisted switch is hidden.
    model->disconnectMixcloud();
    sections = SettingsContent::of(*model, inputs());
    const auto& gone = row(sections, Item::mixcloudAccount);
    EXPECT_EQ(gone.title, "Mixcloud");
    EXPECT_EQ(gone.help, "Post takes to Mixcloud.");
    EXPECT_EQ(gone.buttons.at(0).label, "Connect");
    EXPECT_FALSE(gone.helpWarns);
    EXPECT_EQ(find(sections, Item::mixcloudUnlisted), nullptr);
}

TEST(SettingsContent, TextsThatFollowTheModelAndTheDesktop) {
    ModelRig rig;
    const auto model = rig.make();
    auto in = inputs();
    auto sections = SettingsContent::of(*model, in);
    // Baseline: the microphone is allowed, the hotkey is available and a version is given.
    EXPECT_EQ(row(sections, Item::microphone).help, "Allowed. Linux needs no permission for audio inputs.");
    EXPECT_TRUE(row(sections, Item::microphone).buttons.empty()) << "Linux has no permission pane to open";
    EXPECT_EQ(row(sections, Item::hotkey).help,
              "Ctrl+Alt+Super+R starts and stops a take while your DJ app is in front.");
    EXPECT_EQ(row(sections, Item::checkNow).buttons.at(0).label, "Check");

    model->setMicrophoneAllowed(false);
    model->checkForUpdates();
    in.hotkeyAvailable = false;
    // An absent version and, below, an empty one both read as dev.
    in.version.reset();
    sections = SettingsContent::of(*model, in);
    EXPECT_EQ(row(sections, Item::microphone).help,
              "Out of reach, though Linux needs no permission. Check in the sound settings that the input is "
              "there and not muted, and that a sandbox Tolvane runs in gives it the sound server.");
    EXPECT_TRUE(row(sections, Item::microphone).helpWarns);
    EXPECT_TRUE(row(sections, Item::hotkey).helpWarns);
    EXPECT_TRUE(row(sections, Item::hotkey).enabled) << "the setting is kept for a desktop that allows it";
    EXPECT_EQ(row(sections, Item::checkNow).buttons.at(0).label, "Checking…");
    EXPECT_EQ(row(sections, Item::version).title, "Tolvane dev");
    in.version = "";
    EXPECT_EQ(row(SettingsContent::of(*model, in), Item::version).title, "Tolvane dev");
}

TEST(SettingsContent, NoTextNamesThingsOfAnotherPlatform) {
    const char* foreign[] = {"Mac",     "Finder",           "Dock",   "menu bar",  "System Settings",
                             "Command", "Option",           "iPhone", "Shortcuts", "Music app",
                             "Music's", "Automatically Add"};
    // The second state switches on the music folder, the Mixcloud account, the blocked microphone
    // and the missing hotkey, so their alternative texts are scanned too.
    const std::function<void(AppModel&, SettingsInputs&)> states[] = {
        [](AppModel&, SettingsInputs&) {},
        [](AppModel& model, SettingsInputs& in) {
            std::filesystem::create_directories(XdgFolders::music());
            model.setMixcloudUser("dj-one");
            model.setMicrophoneAllowed(false);
            in.hotkeyAvailable = false;
        },
    };
    for (const auto& arrange : states) {
        ModelRig rig;
        const auto model = rig.make();
        auto in = inputs();
        arrange(*model, in);
        for (const auto& section : SettingsContent::of(*model, in))
            for (const auto& shown : section.rows) {
                // Titles, help texts, placeholders and button labels are checked; picker segments
                // are not.
                std::vector<std::string> texts{shown.title, shown.help, shown.placeholder};
                for (const auto& button : shown.buttons)
                    texts.push_back(button.label);
                for (const auto& text : texts)
                    for (const char* word : foreign)
                        EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
            }
    }
}

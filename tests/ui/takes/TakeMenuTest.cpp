/*
 * Checks the menu TakeMenu::build makes for one take from the model's state: which entries appear,
 * which are disabled, and the actions and submenus they carry. Each case prepares a fresh MenuRig,
 * then compares the top level, flattened by shown() into titles, with parentheses around disabled
 * entries and --- for the separator. Other tests follow the process-wide liveServices switch, the
 * fixed entry positions used to reach Mixcloud, Export As and Trash, and the Share submenu, which
 * points at an exported copy when one exists on disk.
 */
#include "ui/takes/TakeMenu.h"

#include "fixtures/TestEnvironment.h"
#include "support/LiveServices.h"
#include "takes/TakeExporter.h"
#include "ui/takes/TakesRig.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tolvane {
namespace {

using test::arrangedTake;
using test::ModelRig;
using Verb = TakeAction::Verb;

/** The top level as titles, "(title)" for a disabled entry, "---" for the separator. */
std::vector<std::string> shown(const std::vector<TakeMenuEntry>& entries) {
    // The separator is checked first, then the enabled flag, so a separator never shows with
    // parentheses.
    std::vector<std::string> titles;
    for (const auto& entry : entries)
        titles.push_back(entry.kind == TakeMenuEntry::Kind::separator ? "---"
                         : entry.enabled                              ? entry.title
                                                                      : "(" + entry.title + ")");
    return titles;
}

struct MenuRig {
    ModelRig rig;
    std::shared_ptr<AppModel> model = rig.make();
    // The take lives under /m, outside any takes folder, so no copy of it is found unless a test
    // moves it.
    Take take = arrangedTake(rig, "/m/mix-1.caf");
};

TEST(TakeMenu, EntriesAndEnabledStatesFollowTheModel) {
    const struct {
        const char* name;
        std::function<void(MenuRig&)> arrange;
        std::vector<std::string> entries;
    } cases[] = {
        {"nothing runs, no music folder, no account",
         [](MenuRig&) {},
         {"Play on the Deck", "Open in the Default Player", "Show in File Manager", "Share…",
          "(Add to Music)", "Connect Mixcloud…", "Export As", "---", "Move to Trash"}},
        {"a take records",
         [](MenuRig& m) {
             RecorderState state;
             state.pid = 7;
             m.model->setRecorder(state);
         },
         {"(Play on the Deck)", "Open in the Default Player", "Show in File Manager", "Share…",
          "(Add to Music)", "Connect Mixcloud…", "Export As", "---", "Move to Trash"}},
        {"music folder and account",
         [](MenuRig& m) {
             // Add to Music is enabled only in the case that has both a music inbox folder and an
             // account. Here the folder is created on disk first, then chosen.
             const auto inbox = test::freshFolder("Music") / "Automatically Add to Music";
             std::filesystem::create_directories(inbox);
             m.model->setMusicInboxChoice(inbox);
             m.model->setMixcloudUser("kay");
         },
         {"Play on the Deck", "Open in the Default Player", "Show in File Manager", "Share…", "Add to Music",
          "Post to Mixcloud…", "Export As", "---", "Move to Trash"}},
        {"the take exports",
         [](MenuRig& m) {
             const auto inbox = test::freshFolder("Music") / "Automatically Add to Music";
             std::filesystem::create_directories(inbox);
             m.model->setMusicInboxChoice(inbox);
             // While this take exports, Add to Music, the Mixcloud entry and Export As are
             // disabled, even though the inbox exists.
             m.model->setExporting({{m.take.url, 0.3}});
         },
         {"Play on the Deck", "Open in the Default Player", "Show in File Manager", "Share…",
          "(Add to Music)", "(Connect Mixcloud…)", "(Export As)", "---", "Move to Trash"}},
        {"another take exports",
         [](MenuRig& m) {
             // An export of a different file leaves this take's entries enabled.
             m.model->setExporting({{"/m/mix-2.caf", 0.3}});
         },
         {"Play on the Deck", "Open in the Default Player", "Show in File Manager", "Share…",
          "(Add to Music)", "Connect Mixcloud…", "Export As", "---", "Move to Trash"}},
        {"posted, exporting, no account",
         [](MenuRig& m) {
             // A stored page turns the entry into Open on Mixcloud, which stays enabled while
             // exporting and without an account.
             m.model->setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}});
             m.model->setExporting({{m.take.url, 0.3}});
         },
         {"Play on the Deck", "Open in the Default Player", "Show in File Manager", "Share…",
          "(Add to Music)", "Open on Mixcloud", "(Export As)", "---", "Move to Trash"}},
        {"a stored page that is no show page",
         [](MenuRig& m) {
             // A stored page that is not a show page is ignored, so the entry falls back to
             // Connect Mixcloud.
             m.model->setMixcloudPages({{"mix-1.caf", "file:///usr/bin/xterm"}});
         },
         {"Play on the Deck", "Open in the Default Player", "Show in File Manager", "Share…",
          "(Add to Music)", "Connect Mixcloud…", "Export As", "---", "Move to Trash"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRig m;
        c.arrange(m);
        EXPECT_EQ(shown(TakeMenu::build(*m.model, m.take)), c.entries);
    }
}

TEST(TakeMenu, MixcloudEntryNeedsLiveServicesOrSampleData) {
    MenuRig m;
    // With the switch off, the Mixcloud entry is dropped, leaving 8 entries. Marking the data as
    // sample brings it back at index 5. The switch is restored before any check, so the next test
    // finds it on.
    liveServices = false;
    const auto off = TakeMenu::build(*m.model, m.take);
    m.model->setIsSample(true);
    const auto sample = TakeMenu::build(*m.model, m.take);
    liveServices = true;
    EXPECT_EQ(off.size(), 8u);
    EXPECT_EQ(shown(sample)[5], "Connect Mixcloud…");
}

TEST(TakeMenu, ActionsCarryWhatTheyNeed) {
    MenuRig m;
    m.model->setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}});
    const auto entries = TakeMenu::build(*m.model, m.take);
    // The top-level order is: 0 Play, 1 Open, 2 Show, 3 Share, 4 Add to Music, 5 Mixcloud, 6
    // Export As, 7 separator, 8 Move to Trash.
    EXPECT_EQ(entries[5].action.verb, Verb::openOnMixcloud);
    EXPECT_EQ(entries[5].action.page, "https://www.mixcloud.com/kay/mix-1/");
    EXPECT_TRUE(entries[8].destructive);
    EXPECT_EQ(entries[8].action.verb, Verb::trash);

    const auto& exports = entries[6];
    EXPECT_EQ(exports.tooltip,
              "AAC and Apple Lossless carry the title, album and cover. WAV and FLAC carry no tags.");
    std::vector<std::string> titles;
    for (const auto& format : exports.children) {
        titles.push_back(format.title);
        EXPECT_EQ(format.action.verb, Verb::exportAs);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"WAV, 24-bit…", "FLAC, lossless…", "Apple Lossless…",
                                                "AAC, 256 kbps…"}));
    // The children follow the title order above, so index 2 is Apple Lossless.
    EXPECT_EQ(exports.children[2].action.format, ExportFormat::alac);
}

TEST(TakeMenu, ShareOffersTheCopyWhenThereIsOne) {
    MenuRig m;
    const auto folder = test::freshFolder("Takes");
    m.model->setTakesFolder(folder);
    // The take is moved into the takes folder, so a copy is looked for in its Copies subfolder.
    m.take.url = folder / "mix-1.caf";
    const auto share = [&] { return TakeMenu::build(*m.model, m.take)[3].children; };
    // With no copy, the first Share entry copies the take's own file.
    EXPECT_EQ(share()[0].action, (TakeAction{Verb::copyFile, m.take.url, {}, {}}))
        << "no copy: the take itself";

    // Choosing a copy format is not enough on its own. The copy's file, named as the exporter
    // suggests, must also exist before Copy File and Email point at it.
    m.model->setTakeCopy(ExportFormat::flac);
    const auto copy = folder / "Copies" / TakeExporter::suggestedName(m.take.url, ExportFormat::flac);
    std::filesystem::create_directories(copy.parent_path());
    std::ofstream(copy) << "flac";
    const auto entries = share();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, "Copy File");
    EXPECT_EQ(entries[0].action, (TakeAction{Verb::copyFile, copy, {}, {}}));
    EXPECT_EQ(entries[1].title, "Email…");
    EXPECT_EQ(entries[1].action, (TakeAction{Verb::mailFile, copy, {}, {}}));
}

} // namespace
} // namespace tolvane

/*
 * Tests connecting a Mixcloud account, posting a take and disconnecting, all through AppModel and
 * the rig's fakes. The fixture holds TZ at UTC and stores an account in the keychain, so its model
 * starts connected; tests that need another start build their own ModelRig. A post asks for the
 * show's name, exports an AAC file (or reuses an AAC copy) into a temporary folder, tags it,
 * uploads it, then stores and opens the page. Failures are traced and worded by whether the
 * account survived, and a post excludes other jobs on its take.
 */
#include "model/AppModel.h"

#include "capture/CaptureError.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/UtcDate.h"
#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "online/ErrorWords.h"
#include "online/LibraryError.h"
#include "takes/MixcloudPostName.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// The file names and titles these tests expect, such as mix-2026-03-14_21-05-09 and the release
// date, follow from this time taken in UTC.
const SystemTime recorded = utcDate(2026, 3, 14, 21, 5, 9);
const std::string dayTitle = "Mix, 14 Mar 2026";
const std::string accountService(Mixcloud::accountService);
const std::string appService(Mixcloud::appService);

const std::string routeNotAnswering =
    "Mixcloud cannot connect right now, because the Tolvane site did not answer. Try again later.";
const std::string didNotConnect =
    "Mixcloud did not connect. Press Connect again, then Authorize on the Mixcloud page in your browser.";
const std::string signedOut =
    "Mixcloud signed Tolvane out. Connect again in Settings, then post the take again.";

struct MixcloudPosting : testing::Test {
    ScopedVariable zone{"TZ", "UTC"};
    ModelRig rig;

    MixcloudPosting() {
        rig.traceOn();
        // The account entry holds the user name and the token, so a model made from this rig
        // already has a Mixcloud user.
        rig.keychain->items[accountService] = {"dj-one", "token-1"};
    }

    /** Posts the take with the name typed into the prompt, and lets the post run to its end. */
    void post(AppModel& model, const Take& take, std::optional<std::string> typed = std::nullopt) {
        model.postToMixcloud(take);
        ASSERT_EQ(rig.prompts->alerts.size(), 1u);
        // Button 0 posts; with nothing typed, the proposed text is kept, and settle then runs the
        // post to its end.
        rig.prompts->answerAlert({0, typed.value_or(rig.prompts->alerts.back().textField->text)});
        settle(rig);
    }
};

} // namespace

// Without app credentials, Connect first checks the route through the server with a 4 second
// timeout and signs in only if it answers. With own credentials, the route is not checked and
// sign-in goes ahead even while the server is down. Each failure is traced and shown.
TEST_F(MixcloudPosting, ConnectAsksTheProductServerOnlyWithoutOwnCredentials) {
    struct Case {
        const char* what;
        std::optional<Mixcloud::App> app;
        bool routeLive;
        bool signInWorks;
        std::vector<double> routeChecks;
        std::optional<std::string> user;
        std::optional<std::string> message;
        std::vector<std::string> trace;
    };
    const Mixcloud::App own{"client-id", "client-secret"};
    const Case cases[] = {
        {"through the server", std::nullopt, true, true, {4.0}, "dj-one", std::nullopt, {}},
        {"the server does not answer",
         std::nullopt,
         false,
         true,
         {4.0},
         std::nullopt,
         routeNotAnswering,
         {"mixcloud route: not answering", "message: " + routeNotAnswering}},
        {"the sign-in fails",
         std::nullopt,
         true,
         false,
         {4.0},
         std::nullopt,
         didNotConnect,
         {"mixcloud connect: LibraryError: Mixcloud sign-in timed out", "message: " + didNotConnect}},
        {"own credentials, server down", own, false, true, {}, "dj-one", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        rig.traceOn();
        rig.mixcloud->routeLive = c.routeLive;
        if (c.signInWorks)
            rig.mixcloud->account = Mixcloud::Account{"token-1", "dj-one"};
        const auto model = rig.make();
        model->connectMixcloud(c.app);
        settle(rig);
        EXPECT_EQ(rig.mixcloud->routeTimeouts, c.routeChecks);
        // Sign-in runs when own credentials exist or the route answered; the authorization
        // receives the credentials, or none.
        const bool signedIn = c.app || c.routeLive;
        EXPECT_EQ(rig.mixcloud->authorizations.size(), signedIn ? 1u : 0u);
        if (signedIn) {
            EXPECT_EQ(rig.mixcloud->authorizations[0], c.app);
        }
        EXPECT_EQ(model->mixcloudUser(), c.user);
        EXPECT_EQ(model->errorMessage(), c.message);
        EXPECT_EQ(traced(rig), c.trace);
    }
}

// With no account in the keychain, posting neither asks for a name nor exports: it connects, using
// app credentials stored under appService when they exist.
TEST_F(MixcloudPosting, WithoutAnAccountPostingConnectsInstead) {
    for (const bool ownCredentials : {false, true}) {
        SCOPED_TRACE(ownCredentials ? "with own credentials" : "through the server");
        ModelRig rig;
        if (ownCredentials)
            rig.keychain->items[appService] = {"client-id", "client-secret"};
        rig.mixcloud->account = Mixcloud::Account{"token-1", "dj-one"};
        const auto model = rig.make();
        model->postToMixcloud(takeFile(*model, recorded));
        EXPECT_TRUE(model->exporting().empty());
        settle(rig);
        EXPECT_TRUE(rig.prompts->alerts.empty()) << "no name is asked for";
        ASSERT_EQ(rig.mixcloud->authorizations.size(), 1u);
        EXPECT_EQ(rig.mixcloud->authorizations[0],
                  ownCredentials ? std::optional(Mixcloud::App{"client-id", "client-secret"}) : std::nullopt);
        EXPECT_EQ(model->mixcloudUser(), "dj-one");
        EXPECT_TRUE(rig.mixcloud->uploads.empty());
    }
}

// postNameAlert proposes the day title both as the text and as the placeholder; only the
// informative text depends on visibility. For unlisted shows, that text explains the four added
// characters.
TEST_F(MixcloudPosting, ThePromptProposesTheDayTitleWordedForTheVisibility) {
    const auto unlisted = AppModel::postNameAlert(dayTitle, true);
    EXPECT_EQ(unlisted.message, "Post to Mixcloud");
    EXPECT_EQ(
        unlisted.informative,
        "The show posts unlisted: anyone with the link can play it. Keep this name and Tolvane adds four "
        "random characters, which makes the link harder to guess.");
    EXPECT_EQ(unlisted.buttons, (std::vector<std::string>{"Post", "Cancel"}));
    ASSERT_TRUE(unlisted.textField);
    EXPECT_EQ(unlisted.textField->text, dayTitle);
    EXPECT_EQ(unlisted.textField->placeholder, dayTitle);
    EXPECT_EQ(unlisted.textField->width, 290);
    EXPECT_EQ(unlisted.textField->height, 24);
    EXPECT_EQ(AppModel::postNameAlert(dayTitle, false).informative,
              "The show posts publicly on your Mixcloud profile.");

    const auto model = rig.make();
    model->setMixcloudPrivate(false);
    model->postToMixcloud(takeFile(*model, recorded));
    ASSERT_EQ(rig.prompts->alerts.size(), 1u);
    EXPECT_EQ(rig.prompts->alerts[0].textField->text, dayTitle);
    EXPECT_EQ(rig.prompts->alerts[0].informative, "The show posts publicly on your Mixcloud profile.");
}

// A public show takes the trimmed typed name, or the day title when it is empty. An unlisted show
// that keeps the day title or empties it gets the day title plus a space and four characters from
// MixcloudPostName::alphabet, and a typed name is trimmed. The file's title tag always matches the
// show's name.
TEST_F(MixcloudPosting, TheShowIsNamedAsTypedOrByTheDayWithASuffixWhenUnlisted) {
    struct Case {
        const char* what;
        bool unlisted;
        std::string typed;
        std::optional<std::string> name; ///< none: the day title, a space and four random characters
    };
    const Case cases[] = {
        {"public, kept", false, dayTitle, dayTitle},
        {"public, emptied", false, "", dayTitle},
        {"unlisted, kept", true, dayTitle, std::nullopt},
        {"unlisted, emptied", true, " \n", std::nullopt},
        {"unlisted, typed", true, "  Friday at the Bunker \n", "Friday at the Bunker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's rig is shared across cases, so its records of uploads, tags and alerts are
        // cleared for each one.
        rig.mixcloud->uploads.clear();
        rig.tagger->tagged.clear();
        rig.prompts->alerts.clear();
        const auto model = rig.make();
        model->setMixcloudPrivate(c.unlisted);
        post(*model, takeFile(*model, recorded), c.typed);

        ASSERT_EQ(rig.mixcloud->uploads.size(), 1u);
        const auto& show = rig.mixcloud->uploads[0].show;
        if (c.name) {
            EXPECT_EQ(show.name, *c.name);
        } else {
            // Five more characters than the title: one space and four random ones.
            ASSERT_EQ(show.name.size(), dayTitle.size() + 5);
            EXPECT_EQ(show.name.substr(0, dayTitle.size() + 1), dayTitle + " ");
            for (const char letter : show.name.substr(dayTitle.size() + 1))
                EXPECT_NE(MixcloudPostName::alphabet.find(letter), std::string_view::npos) << letter;
        }
        EXPECT_EQ(show.unlisted, c.unlisted);
        ASSERT_EQ(rig.tagger->tagged.size(), 1u);
        EXPECT_EQ(rig.tagger->tagged[0].second.title, show.name) << "the file carries the show's name";
    }
}

// The post exports the take as AAC into a folder of its own under the system temp directory,
// uploads it with the stored token, the app icon and a DJ Mix tag, and removes the folder
// afterwards. The tags use the Mixcloud user name as artist even though a DJ name is set.
TEST_F(MixcloudPosting, TheUploadIsAFreshTaggedAacFileOfTheTakeWithTheShow) {
    const auto model = rig.make();
    model->setDjName("DJ Name");
    const auto take = takeFile(*model, recorded);
    post(*model, take);

    ASSERT_EQ(rig.exporter->exports.size(), 1u);
    EXPECT_EQ(rig.exporter->exports[0].take, take.url);
    EXPECT_EQ(rig.exporter->exports[0].format, ExportFormat::aac);
    ASSERT_EQ(rig.mixcloud->uploads.size(), 1u);
    const auto& upload = rig.mixcloud->uploads[0];
    EXPECT_EQ(upload.audio, rig.exporter->exports[0].destination);
    EXPECT_EQ(upload.audio.filename(), "mix-2026-03-14_21-05-09.m4a");
    EXPECT_EQ(upload.audio.parent_path().parent_path(), std::filesystem::temp_directory_path());
    EXPECT_FALSE(std::filesystem::exists(upload.audio.parent_path())) << "the upload's folder is removed";
    EXPECT_EQ(upload.token, "token-1");
    EXPECT_EQ(upload.show.picture, rig.app->icon);
    EXPECT_EQ(upload.show.tags, std::vector<std::string>{"DJ Mix"});

    ASSERT_EQ(rig.tagger->tagged.size(), 1u);
    const auto& [file, tags] = rig.tagger->tagged[0];
    EXPECT_EQ(file, upload.audio);
    EXPECT_EQ(tags.artist, "dj-one") << "the Mixcloud user name wins over the DJ name";
    EXPECT_EQ(tags.releaseDate, "2026-03-14");
    EXPECT_EQ(tags.recorded, recorded);
    EXPECT_EQ(tags.artwork, rig.app->icon);
}

// Progress starts only after the prompt. When exporting, it reaches 0.2 after the export, which is
// the fifth of the bar the name refers to. When an AAC copy already exists in Copies, the export
// is skipped and progress goes 0, 0.5, 1.0. The copy's bytes are uploaded from another file, so
// the copy itself is neither uploaded in place, changed nor tagged. The progress entry is removed
// at the end.
TEST_F(MixcloudPosting, ProgressGivesTheExportAFifthUnlessAnAacCopyExists) {
    for (const bool hasCopy : {false, true}) {
        SCOPED_TRACE(hasCopy ? "with an AAC copy" : "exported first");
        ModelRig rig;
        rig.keychain->items[accountService] = {"dj-one", "token-1"};
        const auto model = rig.make();
        const auto take = takeFile(*model, recorded);
        const auto copy = model->takesFolder() / "Copies" / "mix-2026-03-14_21-05-09.m4a";
        if (hasCopy) {
            std::filesystem::create_directories(copy.parent_path());
            FileIO::writeAtomically(copy, "the AAC copy");
            rig.exporter->aacFiles.insert(copy);
        }
        ProgressLog progress(*model, take.url);
        model->postToMixcloud(take);
        EXPECT_TRUE(progress.values.empty()) << "no entry while the prompt is open";
        rig.prompts->answerAlert({0, dayTitle});
        settle(rig);

        const std::vector<double> expected =
            hasCopy ? std::vector<double>{0, 0.5, 1.0} : std::vector<double>{0, 0.05, 0.2, 0.6, 1.0};
        ASSERT_EQ(progress.values.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_DOUBLE_EQ(progress.values[i], expected[i]) << i;
        EXPECT_TRUE(progress.removed);
        EXPECT_TRUE(model->exporting().empty());
        if (hasCopy) {
            EXPECT_TRUE(rig.exporter->exports.empty());
            ASSERT_EQ(rig.mixcloud->uploads.size(), 1u);
            EXPECT_NE(rig.mixcloud->uploads[0].audio, copy);
            EXPECT_EQ(rig.mixcloud->uploads[0].audioBytes, "the AAC copy");
            EXPECT_EQ(FileIO::readAll(copy), "the AAC copy");
            ASSERT_EQ(rig.tagger->tagged.size(), 1u);
            EXPECT_NE(rig.tagger->tagged[0].first, copy) << "the copy keeps its own tags";
        }
    }
}

// The page is stored under the take's file name and opened; a model made later from the same rig
// finds it, so it is kept in storage.
TEST_F(MixcloudPosting, APostedPageIsKeptOpenedAndRemembered) {
    const auto model = rig.make();
    const auto take = takeFile(*model, recorded);
    post(*model, take);
    EXPECT_EQ(model->mixcloudPages(),
              (std::map<std::string, std::string>{
                  {"mix-2026-03-14_21-05-09.caf", "https://www.mixcloud.com/dj/mix/"}}));
    EXPECT_EQ(rig.desktop->openedURLs, std::vector<std::string>{"https://www.mixcloud.com/dj/mix/"});
    EXPECT_EQ(model->errorMessage(), std::nullopt);

    const auto later = rig.make();
    EXPECT_EQ(later->mixcloudPage(take.url), "https://www.mixcloud.com/dj/mix/");
}

// Button 1 cancels: the typed text is ignored, and no progress, export, upload or message follows.
TEST_F(MixcloudPosting, CancellingThePromptLeavesNoTrace) {
    const auto model = rig.make();
    const auto take = takeFile(*model, recorded);
    ProgressLog progress(*model, take.url);
    model->postToMixcloud(take);
    rig.prompts->answerAlert({1, "Typed anyway"});
    settle(rig);
    EXPECT_TRUE(progress.values.empty());
    EXPECT_TRUE(rig.exporter->exports.empty());
    EXPECT_TRUE(rig.mixcloud->uploads.empty());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

// A refused token forgets the user and asks for a new connection. Upload, export and tagging
// failures keep the user and are worded by ErrorWords. Each case first traces the error's type and
// text, stores no page, opens nothing and removes the upload folder.
TEST_F(MixcloudPosting, AFailedPostIsTracedAndWordedByWhetherTheAccountSurvived) {
    struct Case {
        const char* what;
        std::function<void(ModelRig&)> arrange;
        std::string code;
        std::optional<std::string> user;
        std::string message;
    };
    const Case cases[] = {
        {"the token is refused", [](ModelRig& rig) { rig.mixcloud->tokenRefused = true; },
         "LibraryError: the Mixcloud sign-in is no longer valid", std::nullopt, signedOut},
        {"the upload fails", [](ModelRig& rig) { rig.mixcloud->uploadFailure = "Mixcloud answered 500"; },
         "LibraryError: Mixcloud answered 500", "dj-one",
         ErrorWords::mixcloudUploadFailed(LibraryError("Mixcloud answered 500"))},
        {"the export fails", [](ModelRig& rig) { rig.exporter->failure = "the take cannot be read"; },
         "CaptureError: the take cannot be read", "dj-one",
         ErrorWords::mixcloudUploadFailed(CaptureError("the take cannot be read"))},
        {"the tagging fails", [](ModelRig& rig) { rig.tagger->failure = true; },
         "LibraryError: cannot tag mix-2026-03-14_21-05-09.m4a", "dj-one",
         ErrorWords::mixcloudUploadFailed(LibraryError("cannot tag mix-2026-03-14_21-05-09.m4a"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        rig.traceOn();
        rig.keychain->items[accountService] = {"dj-one", "token-1"};
        c.arrange(rig);
        const auto model = rig.make();
        const auto take = takeFile(*model, recorded);
        model->postToMixcloud(take);
        rig.prompts->answerAlert({0, dayTitle});
        settle(rig);

        EXPECT_TRUE(model->exporting().empty());
        EXPECT_EQ(model->mixcloudUser(), c.user);
        EXPECT_EQ(model->errorMessage(), c.message);
        ASSERT_FALSE(traced(rig).empty());
        EXPECT_EQ(traced(rig)[0], "mixcloud upload: " + c.code);
        EXPECT_TRUE(model->mixcloudPages().empty());
        EXPECT_TRUE(rig.desktop->openedURLs.empty());
        if (!rig.exporter->exports.empty()) {
            EXPECT_FALSE(std::filesystem::exists(rig.exporter->exports[0].destination.parent_path()))
                << "the upload's folder is removed after a failure too";
        }
    }
}

// While a post runs on a take, a second post, a copy and an export of that take start nothing: no
// prompt, no save panel, still one pending job.
TEST_F(MixcloudPosting, APostWaitsForNoJobAndAllowsNoOtherOnItsTake) {
    const auto model = rig.make();
    const auto take = takeFile(*model, recorded);
    model->postToMixcloud(take);
    rig.prompts->answerAlert({0, dayTitle});
    rig.executor.drain();
    ASSERT_EQ(model->exporting().size(), 1u);

    model->postToMixcloud(take);
    model->copyAfterTake(take.url, recorded, ExportFormat::flac, false);
    model->exportTake(take, ExportFormat::wav);
    EXPECT_EQ(rig.prompts->alerts.size(), 1u) << "no second prompt";
    EXPECT_TRUE(rig.prompts->savePanels.empty());
    EXPECT_EQ(rig.background->pending(), 1u);
    settle(rig);
    EXPECT_EQ(rig.mixcloud->uploads.size(), 1u);

    // A copy that starts while the prompt is open keeps the take: the post is dropped.
    model->postToMixcloud(take);
    model->copyAfterTake(take.url, recorded, ExportFormat::flac, false);
    rig.prompts->answerAlert({0, dayTitle});
    settle(rig);
    EXPECT_EQ(rig.mixcloud->uploads.size(), 1u);
    EXPECT_EQ(rig.exporter->exports.back().format, ExportFormat::flac);
}

// A second Connect, or a post's own connect, while a sign-in runs starts no new sign-in.
// connectingMixcloud reports true and then false, and a failed sign-in also ends the run so that
// Connect works again.
TEST_F(MixcloudPosting, OneSignInRunsAtATimeAndConnectWorksAgainOnceItEnds) {
    ModelRig rig;
    rig.mixcloud->account = Mixcloud::Account{"token-1", "dj-one"};
    const auto model = rig.make();
    std::vector<bool> connecting;
    const auto observer = model->observe(AppModel::Field::connectingMixcloud,
                                         [&] { connecting.push_back(model->connectingMixcloud()); });
    model->connectMixcloud(std::nullopt);
    model->connectMixcloud(std::nullopt);
    model->postToMixcloud(takeFile(*model, recorded));
    settle(rig);
    EXPECT_EQ(rig.mixcloud->authorizations.size(), 1u)
        << "the second press and the post's connect start nothing";
    EXPECT_EQ(connecting, (std::vector<bool>{true, false}));
    EXPECT_EQ(model->mixcloudUser(), "dj-one");

    rig.mixcloud->account.reset();
    model->connectMixcloud(std::nullopt);
    settle(rig);
    EXPECT_EQ(rig.mixcloud->authorizations.size(), 2u);
    EXPECT_FALSE(model->connectingMixcloud()) << "a failed sign-in ends the run too";
}

// When the keychain cannot remove the account, the user stays connected, no observer is told, the
// failure is shown with advice and traced once. Once removal works, the user is forgotten with one
// change, while the posted pages stay.
TEST_F(MixcloudPosting, DisconnectForgetsTheAccountOnlyOnceTheKeychainLetItGo) {
    const auto model = rig.make();
    std::size_t userChanges = 0;
    const auto observer = model->observe(AppModel::Field::mixcloudUser, [&] { ++userChanges; });
    model->setMixcloudPages({{"mix.caf", "https://www.mixcloud.com/dj-one/mix/"}});
    rig.keychain->removalFailure =
        "the keyring could not remove \"Tolvane Mixcloud\": the collection is locked.";
    model->disconnectMixcloud();
    EXPECT_EQ(rig.keychain->removals, std::vector<std::string>{accountService});
    EXPECT_EQ(model->mixcloudUser(), "dj-one") << "the token is still stored";
    EXPECT_EQ(userChanges, 0u);
    EXPECT_EQ(
        model->mixcloudDisconnectFailure(),
        "Mixcloud is still connected: the keyring could not remove \"Tolvane Mixcloud\": the collection is "
        "locked. Unlock the keyring, then press Disconnect again.");
    EXPECT_EQ(tracedStarting(rig, "mixcloud disconnect: ").size(), 1u);

    rig.keychain->removalFailure.reset();
    model->disconnectMixcloud();
    EXPECT_FALSE(rig.keychain->items.contains(accountService));
    EXPECT_EQ(model->mixcloudUser(), std::nullopt);
    EXPECT_EQ(model->mixcloudDisconnectFailure(), std::nullopt);
    EXPECT_EQ(userChanges, 1u);
    EXPECT_EQ(model->mixcloudPages().size(), 1u) << "the posted pages stay";
}

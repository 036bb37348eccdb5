/*
 * Runs SystemMixcloudService against a scripted HTTP client, an in-memory keychain and three
 * endpoints, and checks that each call reaches the endpoint it belongs to. The fixture gives the
 * service a browser opener that records each URL and reports failure, so authorize ends with a
 * LibraryError. Tests outside the fixture build the service with no opener. They either put a
 * recording xdg-open first on PATH or leave PATH without one, then check the NoBrowser error and
 * the message the model shows. Scripted answers go to requests in the order they were queued.
 */
#include "model/adapters/SystemMixcloudService.h"

#include "fixtures/RecordingProgram.h"
#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelJobs.h"
#include "online/LibraryError.h"
#include "online/MixcloudSignIn.h"
#include "platform/keychain/MemoryKeychain.h"
#include "platform/net/ScriptedHttpClient.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The tests read the endpoints in this order: the first is the server asked about the sign-in
// route, the second is the web host for sign-in pages and show links, and the third is the API
// host that uploads go to.
const Mixcloud::Endpoints endpoints{"https://server.test", "https://web.test", "https://api.test"};

struct SystemMixcloudServiceTest : testing::Test {
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    std::vector<std::string> opened;
    // The opener records every URL and returns false, which the service treats as a browser that
    // could not be opened.
    SystemMixcloudService service{http, keychain, endpoints, [this](const std::string& url) {
                                      opened.push_back(url);
                                      return false;
                                  }};
};

} // namespace

TEST_F(SystemMixcloudServiceTest, AsksTheGivenServerWhetherItsSignInRouteIsLive) {
    // A 400 that names redirect_uri counts as a live route and a 404 as a dead one; answers are
    // used in queue order, so the first call gets the 400.
    http->answer(400, R"({"error":"redirect_uri"})");
    http->answer(404);
    EXPECT_TRUE(service.routeIsLive(4));
    EXPECT_FALSE(service.routeIsLive(4));
    const auto sent = http->sent();
    ASSERT_EQ(sent.size(), 2u);
    // rfind at position 0 tests for a prefix: only the start of the URL is fixed, and whatever
    // query follows is left free.
    EXPECT_EQ(sent[0].request.url.rfind("https://server.test/api/mixcloud/authorize", 0), 0u)
        << sent[0].request.url;
    // The timeout given to routeIsLive reaches the request unchanged.
    EXPECT_EQ(sent[0].request.timeout, 4);
}

TEST_F(SystemMixcloudServiceTest, SignsInThroughTheGivenBrowser) {
    try {
        // authorize must throw here, because the opener reported failure; reaching FAIL means it
        // returned instead.
        service.authorize(Mixcloud::App{"client", "secret"});
        FAIL() << "a sign-in without a browser succeeded";
    } catch (const LibraryError& error) {
        EXPECT_EQ(error.description(), "the web browser could not be opened");
    }
    // The opener is tried exactly once, with a page on the web host rather than the server.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("https://web.test/", 0), 0u) << opened[0];
}

TEST(SystemMixcloudServiceWithoutABrowser, EndsTheSignInAtOnceNamingThePageAndWhy) {
    const struct {
        const char* what;
        std::optional<int> opener; ///< xdg-open's exit status; none: no xdg-open at all
        std::string reason;
    } cases[] = {
        {"xdg-open finds no browser", 3, "the web browser could not be opened: xdg-open ended with status 3"},
        {"xdg-open fails", 4, "the web browser could not be opened: xdg-open ended with status 4"},
        {"no xdg-open", std::nullopt,
         "the web browser could not be opened: cannot start xdg-open: No such file or directory"},
    };
    // The optionals are declared inside the loop, so each case's PATH variable or recording
    // program lives only for that pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stand-in leads PATH, which keeps the tools it runs; without one, PATH has no xdg-open.
        std::optional<test::ScopedVariable> path;
        std::optional<test::RecordingProgram> xdgOpen;
        if (c.opener)
            xdgOpen.emplace("xdg-open", test::RecordingProgram::Placement::firstOnPath, *c.opener);
        else
            path.emplace("PATH", test::freshFolder("bin").string());
        // Built without an opener, the service starts xdg-open itself, which is what the recording
        // program below captures.
        SystemMixcloudService service{std::make_shared<ScriptedHttpClient>(),
                                      std::make_shared<MemoryKeychain>(), endpoints};
        try {
            service.authorize(Mixcloud::App{"client", "secret"});
            ADD_FAILURE() << "a sign-in without a browser succeeded";
        } catch (const MixcloudSignIn::NoBrowser& error) {
            EXPECT_EQ(error.description(), c.reason);
            // The error carries the page it tried to open, so a caller can still show it; its
            // query begins with the client id from the App.
            EXPECT_EQ(error.url().rfind("https://web.test/oauth/authorize?client_id=client&", 0), 0u)
                << error.url();
            if (xdgOpen) {
                // xdg-open is started once, with the program's own path followed by the page as
                // its only argument.
                EXPECT_EQ(xdgOpen->starts(),
                          (std::vector<std::vector<std::string>>{{xdgOpen->path().string(), error.url()}}));
            }
        }
    }
}

TEST(SystemMixcloudServiceWithoutABrowser, TheModelSaysSoAndConnectComesBack) {
    const test::RecordingProgram xdgOpen{"xdg-open", test::RecordingProgram::Placement::firstOnPath, 3};
    test::ModelRig rig;
    auto services = rig.services();
    services.mixcloud = std::make_shared<SystemMixcloudService>(
        std::make_shared<ScriptedHttpClient>(), std::make_shared<MemoryKeychain>(), endpoints);
    const auto model = AppModel::make(services, rig.executor, rig.executor);
    std::vector<bool> connecting;
    // The observer appends the flag on every change of the field, so the vector records the whole
    // sequence: true when connecting begins, false when it ends.
    const auto observer = model->observe(AppModel::Field::connectingMixcloud,
                                         [&] { connecting.push_back(model->connectingMixcloud()); });
    model->connectMixcloud(Mixcloud::App{"client", "secret"});
    // settle runs the sign-in queued on the rig's executor and delivers its outcome to the model.
    test::settle(rig);

    EXPECT_EQ(connecting, (std::vector<bool>{true, false}));
    // The page is read from what xdg-open received: element 1 of its first start, after the
    // program path.
    const auto page = xdgOpen.starts().at(0).at(1);
    EXPECT_EQ(model->errorMessage(),
              "No web browser is set up to open " + page + ". Install one, such as Firefox, then try again.");
    // A failed sign-in leaves no user signed in.
    EXPECT_EQ(model->mixcloudUser(), std::nullopt);
}

TEST_F(SystemMixcloudServiceTest, UploadsToTheGivenApiAndASignedOutTokenLeavesTheKeychain) {
    const auto audio = test::freshFolder("upload") / "mix.m4a";
    FileIO::writeAtomically(audio, "aac");
    // The token is saved under the service name and the user name; the last upload removes it by
    // the service name alone.
    keychain->add("Tolvane Mixcloud", "dj-one", "t0k3n");
    // Each upload sends one request here: the first reply carries a key, the second reports
    // success without a key, and the third is a 401 for an invalid token.
    http->answer(200, R"({"result":{"key":"/dj-one/mix/"}})");
    http->answer(200, R"({"result":{"success":true}})");
    http->answer(401, R"({"error":{"type":"OAuthException","message":"Invalid access token"}})");
    std::vector<double> progress;
    const Mixcloud::Show show{"Mix", std::nullopt, {"DJ Mix"}, true};

    EXPECT_EQ(service.upload(show, audio, "t0k3n", [&](double f) { progress.push_back(f); }),
              "https://web.test/dj-one/mix/");
    EXPECT_EQ(http->sent().at(0).request.url.rfind("https://api.test/upload/", 0), 0u);
    EXPECT_FALSE(progress.empty());
    // A success reply without a key is an error, yet the check below shows the saved token stays
    // in the keychain.
    EXPECT_THROW(service.upload(show, audio, "t0k3n", {}), LibraryError) << "an answer without a page";
    EXPECT_TRUE(keychain->find("Tolvane Mixcloud"));
    EXPECT_THROW(service.upload(show, audio, "t0k3n", {}), LibraryError);
    // Only the 401 reply removes the token from the keychain.
    EXPECT_EQ(keychain->find("Tolvane Mixcloud"), std::nullopt);
}

#include "online/MixcloudUpload.h"

#include "fixtures/HttpTestRig.h"
#include "fixtures/TestEnvironment.h"
#include "online/LibraryError.h"
#include "online/UploadProgress.h"
#include "platform/keychain/MemoryKeychain.h"
#include "platform/net/HttpError.h"
#include "platform/net/ScriptedHttpClient.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <map>
#include <system_error>

using namespace tolvane;
using namespace tolvane::test;
using namespace std::string_literals;

namespace {

const std::string boundary = "tolvane-0B8E4C1A-5D2F-4E6B-9A7C-3F1D2E4B5A69";
const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const std::vector<std::uint8_t> cover(png.begin(), png.end());

std::string bodyFor(const Mixcloud::Show& show, const std::filesystem::path& audio) {
    const auto body = freshFolder("body") / (boundary + ".multipart");
    MixcloudUpload::writeMultipartBody(body, boundary, audio, show);
    return FileIO::readAll(body).value_or("");
}

std::string field(const std::string& name, const std::string& value) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
           "\r\n";
}

std::string audioPart(const std::string& fileName, const std::string& audio) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"mp3\"; filename=\"" + fileName +
           "\"\r\nContent-Type: audio/mp4\r\n\r\n" + audio + "\r\n--" + boundary + "--\r\n";
}

/** The multipart bodies left in the temporary folder. */
std::vector<std::string> leftoverBodies() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (entry.path().extension() == ".multipart")
            found.push_back(entry.path().filename().string());
    return found;
}

// ---- The body --------------------------------------------------------------------------------------

TEST(MixcloudUploadBody, HoldsTheShowByteForByte) {
    // Its zero bytes, line breaks and a line like a boundary must all pass through as they are.
    const std::string audio = "\0\1\2 audio \r\n--not a boundary\r\n"s;
    const auto take = fileWith(audio, "Friday Mix.m4a");
    Mixcloud::Show show{
        "Friday Mix — live", cover, {"house", "deep", "vinyl", "b2b", "live", "sixth", "seventh"}, true};
    EXPECT_EQ(bodyFor(show, take), field("name", "Friday Mix — live") + field("tags-0-tag", "house") +
                                       field("tags-1-tag", "deep") + field("tags-2-tag", "vinyl") +
                                       field("tags-3-tag", "b2b") + field("tags-4-tag", "live") +
                                       field("unlisted", "1") + "--" + boundary +
                                       "\r\nContent-Disposition: form-data; name=\"picture\"; "
                                       "filename=\"cover.png\"\r\nContent-Type: image/png\r\n\r\n" +
                                       png + "\r\n" + audioPart("Friday Mix.m4a", audio));

    // A public show without tags or cover: the name, then the audio.
    EXPECT_EQ(bodyFor(Mixcloud::Show{"Set", std::nullopt, {}, false}, take),
              field("name", "Set") + audioPart("Friday Mix.m4a", audio));
}

TEST(MixcloudUploadBody, EscapesTheAudioFileName) {
    const auto take = fileWith("a", "My \"Mix\"\r\nX-Injected: 1.m4a");
    EXPECT_EQ(bodyFor(Mixcloud::Show{"Set", std::nullopt, {}, false}, take),
              field("name", "Set") + audioPart("My %22Mix%22%0D%0AX-Injected: 1.m4a", "a"));
}

TEST(MixcloudUploadBody, CopiesTheAudioWhateverItsSize) {
    for (const std::size_t size : {std::size_t(0), MixcloudUpload::pieceBytes, MixcloudUpload::pieceBytes + 1,
                                   3 * MixcloudUpload::pieceBytes + 17}) {
        std::string audio(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            audio[i] = static_cast<char>(i * 7 % 253);
        const auto take = fileWith(audio, "take.m4a");
        EXPECT_EQ(bodyFor(Mixcloud::Show{"Set", std::nullopt, {}, false}, take),
                  field("name", "Set") + audioPart("take.m4a", audio))
            << size;
    }
}

TEST(MixcloudUploadBody, PassesOnFileErrors) {
    const Mixcloud::Show show{"Set", std::nullopt, {}, false};
    EXPECT_THROW(bodyFor(show, freshFolder("none") / "missing.m4a"), std::system_error);
    const auto take = fileWith("a", "take.m4a");
    EXPECT_THROW(MixcloudUpload::writeMultipartBody(freshFolder("none") / "no" / "body.multipart", boundary,
                                                    take, show),
                 std::system_error);
}

TEST(MixcloudUploadBody, MakesAFreshBoundaryEachTime) {
    const std::string a = MixcloudUpload::newBoundary();
    EXPECT_EQ(a.size(), 44u);
    EXPECT_EQ(a.rfind("tolvane-", 0), 0u);
    EXPECT_NE(a, MixcloudUpload::newBoundary());
}

// ---- Progress and the answer ----------------------------------------------------------------------

TEST(MixcloudUpload, ReportsTheFractionSent) {
    std::vector<double> reported;
    const UploadProgress progress{[&](double fraction) { reported.push_back(fraction); }};
    progress.didSendBodyData(0, 1000);
    progress.didSendBodyData(250, 1000);
    progress.didSendBodyData(250, 0);
    progress.didSendBodyData(250, -1);
    progress.didSendBodyData(1200, 1000);
    EXPECT_EQ(reported, (std::vector<double>{0.0, 0.25, 1.2}));
}

struct AnswerCase {
    const char* what;
    int status;
    std::string body;
    std::string outcome;
    bool signsOut;
};

TEST(MixcloudUpload, ReadsTheAnswer) {
    const AnswerCase cases[] = {
        {"show", 200, R"({"result":{"success":true,"key":"/dj-one/friday-mix/"}})",
         "page:https://www.mixcloud.com/dj-one/friday-mix/", false},
        {"show despite status", 500, R"({"result":{"key":"/dj-one/friday-mix/"}})",
         "page:https://www.mixcloud.com/dj-one/friday-mix/", false},
        {"key leaving the origin", 200, R"({"result":{"key":"@evil.example/x/"}})",
         "LibraryError:Mixcloud answered 200", false},
        {"key that is no address", 200, R"({"result":{"key":"/a b/"}})", "LibraryError:Mixcloud answered 200",
         false},
        {"token rejected", 400, R"({"error":{"type":"OAuthException","message":"Invalid access token"}})",
         "LibraryError:Invalid access token", true},
        {"token rejected without message", 401, R"({"error":{"type":"OAuthException"}})",
         "LibraryError:Mixcloud answered 401", true},
        {"other error", 400, R"({"error":{"type":"UploadLimitException","message":"Upload limit reached"}})",
         "LibraryError:Upload limit reached", false},
        {"error not an object", 400, R"({"error":"OAuthException"})", "LibraryError:Mixcloud answered 400",
         false},
        {"not JSON", 502, "<html>Bad gateway</html>", "LibraryError:Mixcloud answered 502", false},
        {"empty", 204, "", "LibraryError:Mixcloud answered 204", false},
    };
    for (const auto& c : cases) {
        MemoryKeychain keychain;
        keychain.add("Tolvane Mixcloud", "dj-one", "t0k3n");
        keychain.add("Tolvane Mixcloud app", "client", "secret");
        std::string outcome;
        try {
            outcome = "page:" + MixcloudUpload::parseUploadAnswer(c.body, c.status, keychain, {});
        } catch (const LibraryError& error) {
            outcome = "LibraryError:" + error.description();
        }
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(keychain.find("Tolvane Mixcloud").has_value(), !c.signsOut) << c.what;
        EXPECT_TRUE(keychain.find("Tolvane Mixcloud app").has_value()) << c.what;
    }
}

// ---- The upload -----------------------------------------------------------------------------------

TEST(MixcloudUpload, StreamsTheBodyToMixcloudAndGivesTheShowPage) {
    HttpTestRig rig;
    const auto session = rig.client();
    // What a real multipart reader makes of the body: each part's file name, type and bytes.
    std::map<std::string, std::string> parts;
    std::string target;
    rig.on("POST", "/upload/", [&](const httplib::Request& request, httplib::Response& response) {
        target = request.target;
        for (const auto& [name, part] : request.files)
            parts[name] = part.filename + "|" + part.content_type + "|" + part.content;
        response.set_content(R"({"result":{"success":true,"key":"/dj-one/friday-mix/"}})",
                             "application/json");
    });
    const Mixcloud::Endpoints endpoints{rig.httpsURL(""), rig.httpsURL("/web"), rig.httpsURL("")};
    std::string audio(2 * MixcloudUpload::pieceBytes + 5, '\0');
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<char>(i * 13 % 251);
    const auto take = fileWith(audio, "friday.m4a");
    MemoryKeychain keychain;
    std::vector<double> progress;
    const Mixcloud::Show show{"Friday — live", cover, {"house", "deep"}, true};

    const std::string page = MixcloudUpload::uploadShow(
        show, take, "t0k/en+1=", [&](double f) { progress.push_back(f); }, *session, keychain, endpoints);
    EXPECT_EQ(page, rig.httpsURL("/web/dj-one/friday-mix/"));

    EXPECT_EQ(target, "/upload/?access_token=t0k%2Fen%2B1%3D");
    const std::map<std::string, std::string> expected = {
        {"name", "||Friday — live"},
        {"tags-0-tag", "||house"},
        {"tags-1-tag", "||deep"},
        {"unlisted", "||1"},
        {"picture", "cover.png|image/png|" + png},
        {"mp3", "friday.m4a|audio/mp4|" + audio},
    };
    EXPECT_TRUE(parts == expected) << "the parts Mixcloud's side read differ";

    ASSERT_FALSE(progress.empty());
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(leftoverBodies(), std::vector<std::string>{});
}

TEST(MixcloudUpload, SendsTheBodyItWrote) {
    const auto take = fileWith("audio bytes", "take.m4a");
    const Mixcloud::Show show{"Set", cover, {"techno"}, false};
    MemoryKeychain keychain;
    ScriptedHttpClient session;
    session.answer(200, R"({"result":{"key":"/dj-one/set/"}})");
    EXPECT_EQ(MixcloudUpload::uploadShow(show, take, "t", {}, session, keychain, {}),
              "https://www.mixcloud.com/dj-one/set/");

    const auto sent = session.sent().at(0);
    EXPECT_EQ(sent.request.method, "POST");
    EXPECT_EQ(sent.request.url, "https://api.mixcloud.com/upload/?access_token=t");
    EXPECT_EQ(sent.request.timeout, MixcloudUpload::idleTimeoutSeconds);
    EXPECT_EQ(sent.request.timeoutKind, HttpRequest::Timeout::idle);
    ASSERT_EQ(sent.request.headers.size(), 1u);
    const auto& [name, contentType] = sent.request.headers[0];
    EXPECT_EQ(name, "Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(contentType.rfind(prefix, 0), 0u) << contentType;
    const std::string sentBoundary = contentType.substr(prefix.size());
    const auto expected = freshFolder("expected") / "body";
    MixcloudUpload::writeMultipartBody(expected, sentBoundary, take, show);
    EXPECT_TRUE(FileIO::readAll(expected) == sent.body);
    ASSERT_TRUE(sent.request.bodyFile);
    EXPECT_EQ(sent.request.bodyFile->filename(), sentBoundary + ".multipart");
}

TEST(MixcloudUpload, LeavesNoBodyBehindOnAnyOutcome) {
    const auto take = fileWith("audio", "take.m4a");
    const Mixcloud::Show show{"Set", std::nullopt, {}, false};
    MemoryKeychain keychain;
    keychain.add("Tolvane Mixcloud", "dj-one", "t0k3n");

    ScriptedHttpClient session;
    session.answer(200, R"({"result":{"key":"/dj-one/set/"}})");
    EXPECT_NO_THROW(MixcloudUpload::uploadShow(show, take, "t", {}, session, keychain, {}));
    session.fail(HttpError(HttpError::Code::timedOut, "no progress"));
    EXPECT_THROW(MixcloudUpload::uploadShow(show, take, "t", {}, session, keychain, {}), HttpError);
    session.answer(400, R"({"error":{"type":"OAuthException","message":"Invalid access token"}})");
    EXPECT_THROW(MixcloudUpload::uploadShow(show, take, "t", {}, session, keychain, {}), LibraryError);
    EXPECT_EQ(keychain.find("Tolvane Mixcloud"), std::nullopt);
    EXPECT_THROW(
        MixcloudUpload::uploadShow(show, take.parent_path() / "gone.m4a", "t", {}, session, keychain, {}),
        std::system_error);
    EXPECT_EQ(session.sent().size(), 3u); // the missing take sent nothing

    EXPECT_EQ(leftoverBodies(), std::vector<std::string>{});
    EXPECT_EQ(FileIO::readAll(take), "audio");
}

} // namespace

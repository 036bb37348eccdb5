#include "online/ErrorWords.h"

#include "capture/CaptureError.h"
#include "online/LibraryError.h"
#include "online/MixcloudExchange.h"
#include "platform/net/HttpError.h"
#include "support/Json.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace tolvane;

namespace {

using Code = HttpError::Code;

struct WordsCase {
    std::exception_ptr error;
    std::string code;
    std::string reason;
};

std::vector<WordsCase> wordsCases() {
    const auto http = [](Code code) { return std::make_exception_ptr(HttpError(code, "curl said so")); };
    return {
        {http(Code::notConnectedToInternet), "URLError -1009", "this computer is offline"},
        {http(Code::dataNotAllowed), "URLError -1020", "this computer is offline"},
        {http(Code::internationalRoamingOff), "URLError -1018", "this computer is offline"},
        {http(Code::networkConnectionLost), "URLError -1005", "the connection dropped"},
        {http(Code::timedOut), "URLError -1001", "Mixcloud took too long to answer"},
        {http(Code::cancelled), "URLError -999", "the connection was canceled"},
        {http(Code::cannotFindHost), "URLError -1003", "Mixcloud could not be reached"},
        {http(Code::secureConnectionRequired), "URLError -1022", "Mixcloud could not be reached"},
        {http(Code::unknown), "URLError -1", "Mixcloud could not be reached"},
        {std::make_exception_ptr(LibraryError("Mixcloud answered 502")),
         "LibraryError: Mixcloud answered 502", "Mixcloud answered 502"},
        {std::make_exception_ptr(LibraryError("bad ?access_token=abc&x=1")),
         "LibraryError: bad ?[redacted]&x=1", "bad ?[redacted]&x=1"},
        {std::make_exception_ptr(MixcloudExchange::Failure("nope {\"client_secret\":\"s\"}")),
         "exchange: nope {[redacted]}", "nope {[redacted]}"},
        {std::make_exception_ptr(CaptureError("cannot open take.caf")), "CaptureError: cannot open take.caf",
         "cannot open take.caf"},
        // The prefix itself is never masked, even where it would read as a name.
        {std::make_exception_ptr(LibraryError("access_token=")), "LibraryError: [redacted]", "[redacted]"},
        {std::make_exception_ptr(std::system_error(ENOENT, std::generic_category(), "access_token=abc")),
         "generic 2", "the copy for Mixcloud could not be made"},
        {std::make_exception_ptr(std::system_error(-5, std::system_category(), "x")), "system -5",
         "the copy for Mixcloud could not be made"},
        {std::make_exception_ptr(JsonError("access_token=abc")), "tolvane::JsonError 1",
         "the copy for Mixcloud could not be made"},
        {std::make_exception_ptr(42), "unknown 1", "the copy for Mixcloud could not be made"},
    };
}

TEST(ErrorWords, CodesAndReasonsFollowTheFirstRowThatFits) {
    for (const auto& c : wordsCases()) {
        EXPECT_EQ(ErrorWords::code(c.error), c.code);
        EXPECT_EQ(ErrorWords::reason(c.error, "Mixcloud"), c.reason) << c.code;
    }
}

TEST(ErrorWords, ReferenceAndPointerFormsAgree) {
    const HttpError timedOut(Code::timedOut, "t");
    EXPECT_EQ(ErrorWords::code(timedOut), "URLError -1001");
    EXPECT_EQ(ErrorWords::reason(timedOut, "The feed"), "The feed took too long to answer");
    const LibraryError refused("Mixcloud did not allow the connection");
    EXPECT_EQ(
        ErrorWords::mixcloudUploadFailed(refused),
        "The take did not reach Mixcloud: Mixcloud did not allow the connection. The take is still in your "
        "takes folder.");
}

TEST(ErrorWords, UploadFailureSentence) {
    EXPECT_EQ(
        ErrorWords::mixcloudUploadFailed(
            std::make_exception_ptr(HttpError(Code::notConnectedToInternet, "offline"))),
        "The take did not reach Mixcloud: this computer is offline. The take is still in your takes folder.");
    EXPECT_EQ(
        ErrorWords::mixcloudUploadFailed(std::make_exception_ptr(std::runtime_error("x"))),
        "The take did not reach Mixcloud: the copy for Mixcloud could not be made. The take is still in your "
        "takes folder.");
}

TEST(MixcloudExchangeFailure, EqualWhenDescriptionsAre) {
    EXPECT_EQ(MixcloudExchange::Failure("a"), MixcloudExchange::Failure("a"));
    EXPECT_FALSE(MixcloudExchange::Failure("a") == MixcloudExchange::Failure("b"));
    EXPECT_EQ(MixcloudExchange::Failure("the Tolvane server answered 502").description(),
              "the Tolvane server answered 502");
}

} // namespace

#include "model/TraceMessages.h"

#include "capture/CaptureError.h"
#include "online/LibraryError.h"
#include "online/Secrets.h"
#include "recorder/Preflight.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace tolvane;

namespace {

template <class Error>
std::exception_ptr failure(Error error) {
    return std::make_exception_ptr(std::move(error));
}

} // namespace

TEST(TraceMessages, EveryAreaWritesItsPrefixAndItsDetails) {
    namespace T = TraceMessages;
    const auto captureError = failure(CaptureError("the tolvane recorder tool is missing from this build"));
    const auto fileError = failure(
        std::system_error(std::make_error_code(std::errc::read_only_file_system), "cannot create /Takes"));
    const std::pair<std::string, std::string> cases[] = {
        {T::message("The take did not start."), "message: The take did not start."},
        {T::takeStarted("/home/dj/Music/Tolvane/mix-2026-09-19_21-04-05.caf"),
         "take: started, /home/dj/Music/Tolvane/mix-2026-09-19_21-04-05.caf"},
        {T::takeDidNotStart(captureError),
         "take: did not start, the tolvane recorder tool is missing from this build"},
        {T::takeDidNotStart(fileError), "take: did not start, cannot create /Takes: Read-only file system"},
        {T::takeStop(failure(CaptureError("the recorder (pid 4242) is still finalizing /m/mix.caf"))),
         "take: stop, the recorder (pid 4242) is still finalizing /m/mix.caf"},
        {T::meter(failure(CaptureError("no device usb"))), "meter: no device usb"},
        {T::microphone(true), "microphone: allowed"},
        {T::microphone(false), "microphone: blocked"},
        {T::overviewCannotRead("mix-2026-09-19_21-04-05"), "overview: cannot read mix-2026-09-19_21-04-05"},
        {T::playbackStarted("mix.caf", 1954.0), "playback: started mix.caf, 1954.0 s"},
        {T::playbackProgress(30.0, -6.4f, false), "playback: 30.0 s, peak -6.4 dB, paused false"},
        {T::playbackProgress(760.3, -60.0f, true), "playback: 760.3 s, peak -60.0 dB, paused true"},
        {T::playbackReachedEnd(1953.96, 1954.0), "playback: reached the end at 1953.96 of 1954.0 s"},
        {T::link("tolvane://record", false), "link: tolvane://record, allowed false"},
        {T::exportFailed(captureError), "export: the tolvane recorder tool is missing from this build"},
        {T::copyFailed(failure(LibraryError("cannot tag mix.m4a"))), "copy: cannot tag mix.m4a"},
        {T::musicFailed(failure(LibraryError("Music's Automatically Add to Music folder is missing"))),
         "music: Music's Automatically Add to Music folder is missing"},
        {T::mixcloudRouteNotAnswering(), "mixcloud route: not answering"},
        {T::mixcloudConnect(failure(LibraryError("Mixcloud sign-in timed out"))),
         "mixcloud connect: LibraryError: Mixcloud sign-in timed out"},
        {T::mixcloudUpload(failure(LibraryError("Mixcloud refused the show"))),
         "mixcloud upload: LibraryError: Mixcloud refused the show"},
        {T::takeStop(std::make_exception_ptr(42)), "take: stop, unknown error"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(text, expected);
}

TEST(TraceMessages, EveryValueOfALinksQueryIsMaskedAndItsLineKeepsItsSeparator) {
    const struct {
        const char* link;
        const char* expected;
    } cases[] = {
        {"tolvane://takes?access_token=a&client_secret=b",
         "link: tolvane://takes?[redacted]&[redacted], allowed true"},
        {"tolvane://takes?password=hunter2&token=t0k&api_key=k3y&secret=s3c",
         "link: tolvane://takes?password=[redacted]&token=[redacted]&api_key=[redacted]&secret=[redacted], "
         "allowed true"},
        // Whatever a value holds, up to the next item or the fragment.
        {"tolvane://record?x=a=b c&&y=%26&z=1#top?q=2",
         "link: tolvane://record?x=[redacted]&&y=[redacted]&z=[redacted]#top?q=2, allowed true"},
        // Nothing to hide: a name alone, an empty value, a fragment without a query.
        {"tolvane://stop-playback?now&later=", "link: tolvane://stop-playback?now&later=, allowed true"},
        {"tolvane://record#a=b", "link: tolvane://record#a=b, allowed true"},
        {"tolvane://dj:pa55@takes?x=1", "link: tolvane://[redacted]@takes?x=[redacted], allowed true"},
    };
    for (const auto& c : cases) {
        const auto line = TraceMessages::link(c.link, true);
        EXPECT_EQ(line, c.expected);
        // The trace masks every line again: that changes nothing more.
        EXPECT_EQ(Secrets::redacted(line), line);
    }
}

TEST(TraceMessages, SourceLineNamesTheChoiceAndEveryFinding) {
    const auto findings = Preflight::noSource({});
    EXPECT_EQ(TraceMessages::source("No source", false, findings),
              "source: No source (automatic) | blocker: No cabled source or DJ app found");
    EXPECT_EQ(TraceMessages::source("USB", true, {}), "source: USB (manual) | ");
}

TEST(TraceMessages, RejectedFeedIsNamedByItsCase) {
    using Problem = UpdateFeed::Problem;
    EXPECT_EQ(TraceMessages::updateFeedIgnored(Problem::untrustedHost("evil.example")),
              R"(update feed ignored: untrustedHost("evil.example"))");
    EXPECT_EQ(TraceMessages::updateFeedIgnored(Problem::unsigned_()), "update feed ignored: unsigned");
}

/*
 * Checks TraceLog and SystemTraceSink. TraceLog builds a message only when the TOLVANE_TRACE
 * variable is present, stamps it with the clock's UTC time to the second, escapes control and
 * non-UTF-8 bytes, and masks credential-like values. It then hands the full line to the sink and
 * the message alone to the system log. The sink tests write to real paths: it appends without
 * shortening, creates the support folder on first use, writes only into a plain file, and drops a
 * line it cannot write without throwing.
 */
#include "model/TraceLog.h"
#include "model/TraceMessages.h"
#include "model/adapters/ProcessEnvironment.h"
#include "model/adapters/SystemTraceSink.h"

#include "fixtures/TestEnvironment.h"
#include "fixtures/model/FakeEnvironment.h"
#include "fixtures/model/FakeTraceSink.h"
#include "online/SupportReport.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "support/ManualExecutor.h"
#include "support/UniqueFd.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// The fake environment starts without TOLVANE_TRACE, so tracing is off until a test inserts the
// name.
struct TraceRig {
    ManualExecutor clock;
    FakeEnvironment environment;
    FakeTraceSink sink;
    TraceLog log{environment, sink, clock};

    // The 750 ms are set so the expected lines prove that fractions of a second are dropped.
    TraceRig() { clock.setNow(*Iso8601::parse("2026-09-19T21:04:05Z") + std::chrono::milliseconds(750)); }
};

/** Sets TZ for one test and puts the old value back. */
class ProcessTimeZone {
public:
    explicit ProcessTimeZone(const char* zone) {
        // A missing TZ is remembered as nullopt, so the destructor unsets it instead of setting it
        // empty.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ProcessTimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

} // namespace

TEST(TraceLog, WithoutTheSwitchNothingIsMadeOrWritten) {
    TraceRig rig;
    int made = 0;
    // The message is built lazily, so with tracing off the lambda never runs.
    rig.log.trace([&] {
        ++made;
        return std::string("take: started, /m/mix.caf");
    });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(rig.sink.lines.empty());
    EXPECT_TRUE(rig.sink.systemLogEntries.empty());
}

TEST(TraceLog, WritesTheTimeAndTheMaskedMessageByteForByte) {
    // A zone far from UTC proves the timestamp is written in UTC, not local time.
    const ProcessTimeZone farFromUtc("Pacific/Chatham");
    const struct {
        const char* message;
        const char* line;
    } cases[] = {
        {"link: tolvane://record, allowed false",
         "2026-09-19T21:04:05Z link: tolvane://record, allowed false\n"},
        {"link: tolvane://x?access_token=abc123&y=1, allowed true",
         "2026-09-19T21:04:05Z link: tolvane://x?[redacted]&y=1, allowed true\n"},
        {R"(mixcloud connect: {"client_secret": "s3cr3t"})",
         "2026-09-19T21:04:05Z mixcloud connect: {[redacted]}\n"},
        {"", "2026-09-19T21:04:05Z \n"},
        // A link is the sender's text: its escape sequences and line breaks stay in the one line.
        {"link: tolvane://x\x1b[2J\x1b]0;owned\x07\r\n2026-01-01T00:00:00Z forged, allowed true",
         "2026-09-19T21:04:05Z link: tolvane://x\\x1b[2J\\x1b]0;owned\\x07\\r\\n2026-01-01T00:00:00Z forged, "
         "allowed true\n"},
        {"link: \xc2\x9b"
         "31m\tC:\\x1b\x7f\x01, allowed false",
         "2026-09-19T21:04:05Z link: \\u009b31m\\tC:\\\\x1b\\x7f\\x01, allowed false\n"},
        {"message: Jörg’s Mix\xc2\xa0🎧", "2026-09-19T21:04:05Z message: Jörg’s Mix\xc2\xa0🎧\n"},
        // Bytes that are not UTF-8, each written as its number: a stray byte, a sequence cut short,
        // an overlong "/", a surrogate, a code point past U+10FFFF; the text around them stays.
        {"take: started, /m/mix-\xff\xfe.caf \xe2\x82 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 ü\\xff",
         "2026-09-19T21:04:05Z take: started, /m/mix-\\xff\\xfe.caf \\xe2\\x82 \\xc0\\xaf \\xed\\xa0\\x80 "
         "\\xf4\\x90\\x80\\x80 ü\\\\xff\n"},
    };
    for (const auto& c : cases) {
        // A fresh rig per case leaves exactly one line in each sink.
        TraceRig rig;
        rig.environment.names.insert("TOLVANE_TRACE");
        int made = 0;
        rig.log.trace([&] {
            ++made;
            return std::string(c.message);
        });
        EXPECT_EQ(made, 1);
        ASSERT_EQ(rig.sink.lines.size(), 1u);
        EXPECT_EQ(rig.sink.lines[0], c.line);
        ASSERT_EQ(rig.sink.systemLogEntries.size(), 1u);
        // The system log gets the message without the timestamp: "2026-09-19T21:04:05Z" is 20
        // characters, plus one space, so substr(21) drops both and leaves the message with its
        // newline.
        EXPECT_EQ(rig.sink.systemLogEntries[0] + "\n", std::string(c.line).substr(21)) << "the message alone";
    }
}

TEST(TraceLog, ALinksValuesAndRawBytesReachNeitherTheFileNorTheProblemReport) {
    TraceRig rig;
    rig.environment.names.insert("TOLVANE_TRACE");
    rig.log.trace([] {
        return TraceMessages::link("tolvane://t\xffkes?password=hunter2&token=t0k&api_key=k3y&secret=s3c",
                                   true);
    });
    // The lines pass through a real sink into a file, so the check covers what reaches disk, not
    // only what TraceLog produced.
    const auto file = freshFolder() / "trace.log";
    for (const auto& line : rig.sink.lines)
        SystemTraceSink(file).append(line);
    const auto written = FileIO::readAll(file);
    // The support report's tail of the same file must be masked too.
    const auto tail = SupportReport::tail(file, 200, 262144, "/home/dj");
    ASSERT_TRUE(written && tail);
    // The file, the report tail and the system log entry must each pass all three checks.
    for (const std::string& text : {*written, *tail, rig.sink.systemLogEntries.at(0)}) {
        for (const char* secret : {"hunter2", "t0k", "k3y", "s3c"})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
        EXPECT_TRUE(Utf8::isValid(text)) << text;
        EXPECT_NE(
            text.find("link: tolvane://t\\xffkes?password=[redacted]&token=[redacted]&api_key=[redacted]&"
                      "secret=[redacted], allowed true"),
            std::string::npos)
            << text;
    }
}

TEST(TraceLog, SwitchIsThePresenceOfTheVariableAskedOnEveryCall) {
    ProcessEnvironment environment;
    // Assumes the test process starts without the variable set.
    EXPECT_FALSE(environment.has("TOLVANE_TRACE"));
    ::setenv("TOLVANE_TRACE", "", 1);
    // Presence alone switches tracing on, even with an empty or "0" value.
    EXPECT_TRUE(environment.has("TOLVANE_TRACE")) << "an empty value switches tracing on";
    ::setenv("TOLVANE_TRACE", "0", 1);
    EXPECT_TRUE(environment.has("TOLVANE_TRACE")) << "the value is never read";
    ::unsetenv("TOLVANE_TRACE");
    EXPECT_FALSE(environment.has("TOLVANE_TRACE"));
}

TEST(SystemTraceSink, FirstLineMakesTheSupportFolderAndLaterLinesFollowIt) {
    // Removing the support folder proves that the first append creates it.
    std::filesystem::remove_all(TolvanePaths::support());
    SystemTraceSink sink;
    sink.append("2026-09-19T21:04:05Z message: one\n");
    EXPECT_EQ(FileIO::readAll(TolvanePaths::traceLog()), "2026-09-19T21:04:05Z message: one\n");
    sink.append("2026-09-19T21:04:06Z message: two\n");
    EXPECT_EQ(FileIO::readAll(TolvanePaths::traceLog()),
              "2026-09-19T21:04:05Z message: one\n2026-09-19T21:04:06Z message: two\n");
}

TEST(SystemTraceSink, NeverShortensTheFile) {
    const auto file = freshFolder() / "trace.log";
    FileIO::writeAtomically(file, "earlier line without an end");
    SystemTraceSink sink(file);
    sink.append("2026-09-19T21:04:05Z message: later\n");
    // Earlier content is kept, and no line break is inserted before the new line.
    EXPECT_EQ(FileIO::readAll(file), "earlier line without an end2026-09-19T21:04:05Z message: later\n");
}

TEST(SystemTraceSink, OnlyAPlainFileGetsTheLineNeverAPipeOrWhatALinkPointsTo) {
    const auto folder = freshFolder();
    const auto trace = folder / "trace.log";
    const auto usersFile = folder / "notes.txt";
    const auto elsewhere = folder / "made-elsewhere";

    // A FIFO sits where the trace file belongs.
    ASSERT_EQ(::mkfifo(trace.c_str(), 0600), 0);
    SystemTraceSink(trace).append("nobody reads the pipe\n"); // returns, and does not wait for a reader
    // Opening a reader without blocking lets the next append see a reader on the pipe.
    const UniqueFd reader(::open(trace.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader);
    SystemTraceSink(trace).append("someone reads the pipe\n");
    char byte;
    // Fewer than one byte read shows the sink wrote nothing even with a reader present.
    EXPECT_LT(::read(reader.get(), &byte, 1), 1) << "nothing went into the pipe";

    std::filesystem::remove(trace);
    FileIO::writeAtomically(usersFile, "the user's notes\n");
    // A link to the user's file must leave that file unchanged.
    std::filesystem::create_symlink(usersFile, trace);
    SystemTraceSink(trace).append("through a link\n");
    EXPECT_EQ(FileIO::readAll(usersFile), "the user's notes\n");

    std::filesystem::remove(trace);
    std::filesystem::create_symlink(elsewhere, trace);
    SystemTraceSink(trace).append("through a dangling link\n");
    // A dangling link must not cause its target to be created.
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

TEST(SystemTraceSink, LineThatCannotBeWrittenIsDroppedQuietly) {
    const auto folder = freshFolder();
    FileIO::writeAtomically(folder / "file", "a file where the support folder belongs");
    // A regular file stands in the path, so the folders cannot be made; the append must not throw,
    // and the file keeps its content.
    EXPECT_NO_THROW(SystemTraceSink(folder / "file" / "Tolvane" / "trace.log").append("lost\n"));
    EXPECT_EQ(FileIO::readAll(folder / "file"), "a file where the support folder belongs");

    // A directory named trace.log cannot take the line, and nothing may be created inside it.
    std::filesystem::create_directories(folder / "trace.log");
    EXPECT_NO_THROW(SystemTraceSink(folder / "trace.log").append("lost\n"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "trace.log"));
}

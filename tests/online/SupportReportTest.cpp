#include "online/SupportReport.h"

#include "fixtures/TestEnvironment.h"
#include "online/SupportPrompt.h"
#include "recorder/TolvanePaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

using namespace tolvane;

using test::fileWith;

namespace {

constexpr std::size_t tailBytes = 262144;

std::string numberedLines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(SupportReport, TailsKeepTheLastWholeLines) {
    const struct {
        const char* name;
        std::string contents;
        std::size_t lines;
        std::size_t maxBytes;
        std::optional<std::string> tail;
    } cases[] = {
        {"small file read whole", "one\ntwo\nxy", 200, tailBytes, "one\ntwo\nxy"},
        {"final line feed", "one\ntwo\n", 200, tailBytes, "one\ntwo"},
        {"empty lines inside stay", "a\n\n\nb\n", 200, tailBytes, "a\n\n\nb"},
        {"only a line feed", "\n", 200, tailBytes, ""},
        {"empty file", "", 200, tailBytes, std::nullopt},
        {"last lines only", numberedLines(1, 250), 200, tailBytes,
         [] {
             auto text = numberedLines(51, 250);
             text.pop_back();
             return text;
         }()},
        {"first line cut by the byte limit is dropped", "aaaa\nbbbb\ncccc\n", 200, 7, "cccc"},
        {"a window holding no whole line", "aaaa\nbbbb\ncccc\n", 200, 5, std::nullopt},
        {"no byte at all", "aaaa\n", 200, 0, std::nullopt},
        {"ill-formed UTF-8 replaced", "caf\xc3\n\xff ok\n", 200, tailBytes,
         "caf\xef\xbf\xbd\n\xef\xbf\xbd ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SupportReport::tail(fileWith(c.contents), c.lines, c.maxBytes, "/home/dj"), c.tail)
            << c.name;
}

TEST(SupportReport, TailsOfWhatIsNoReadableFileAreAbsent) {
    const auto folder = test::freshFolder();
    EXPECT_EQ(SupportReport::tail(folder / "missing.log", 200, tailBytes, "/home/dj"), std::nullopt);
    EXPECT_EQ(SupportReport::tail(folder, 200, tailBytes, "/home/dj"), std::nullopt);
    const auto pipe = folder / "pipe.log";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(SupportReport::tail(pipe, 200, tailBytes, "/home/dj"), std::nullopt);
    const auto locked = fileWith("secret\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (::geteuid() != 0) { // root reads it anyway
        EXPECT_EQ(SupportReport::tail(locked, 200, tailBytes, "/home/dj"), std::nullopt);
    }
}

TEST(SupportReport, TailsMaskTheHomeFolderAndSecrets) {
    const struct {
        const char* home;
        const char* line;
        const char* shown;
    } cases[] = {
        {"/Users/dj/", "/Users/dj/Music/take.caf", "~/Music/take.caf"},
        {"/Users/dj/", "folder /Users/dj", "folder ~"},
        {"/Users/dj/", "(/Users/dj)", "(~)"},
        {"/Users/dj", "'/Users/dj' \"/Users/dj\" /Users/dj, /Users/dj; /Users/dj:x /Users/dj\tz",
         "'~' \"~\" ~, ~; ~:x ~\tz"},
        {"/Users/dj", "/Users/dj2/x /Users/djx /Users/dj.bak", "/Users/dj2/x /Users/djx /Users/dj.bak"},
        {"/", "/Users/dj/x /", "/Users/dj/x /"},
        {"", "/Users/dj/x", "/Users/dj/x"},
        {"/home/a.b+c(d)", "/home/a.b+c(d)/x /home/aXb+c(d)/x", "~/x /home/aXb+c(d)/x"},
        {"/home/dj", "GET /cb?access_token=abc123&state=1 in /home/dj/x",
         "GET /cb?[redacted]&state=1 in ~/x"},
        {"/home/dj", R"({"client_secret" : "s3"})", "{[redacted]}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SupportReport::tail(fileWith(std::string(c.line) + "\n"), 200, tailBytes, c.home), c.shown)
            << c.line;
}

TEST(SupportReport, ATailNeverStartsInsideACutLine) {
    // A log whose last line is still being written: when the byte limit falls inside that line,
    // its cut-off start may have held a secret's name, and its value would go out unmasked.
    const std::string line = "request " + repeated("x", 100) + " /cb?access_token=SECRETVALUE&more";
    const std::size_t limit = line.size() - line.find("token=");
    EXPECT_EQ(SupportReport::tail(fileWith(line), 200, limit, "/home/dj"), std::nullopt);
    EXPECT_EQ(SupportReport::tail(fileWith("earlier\n" + line), 200, limit, "/home/dj"), std::nullopt);
    EXPECT_EQ(SupportReport::tail(fileWith("earlier\n" + line), 200, line.size() + 1, "/home/dj"),
              "request " + repeated("x", 100) + " /cb?[redacted]&more");
}

TEST(SupportReport, BodyHoldsTheFormFactsAndLogs) {
    const std::string facts =
        SupportReport::facts("1.2", "45", "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))", "ThinkPad X1");
    EXPECT_EQ(
        facts,
        "Tolvane 1.2 (45)\nLinux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))\nComputer ThinkPad X1");
    EXPECT_EQ(
        SupportReport::body(facts, {{"trace.log", "a\nb"}, {"recorder.log", std::nullopt}}, std::nullopt),
        "What happened, and what did you expect?\n\n\n\nYour rig (DJ app, controller or "
        "interface):\n\n\n---\n"
        "Tolvane 1.2 (45)\nLinux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))\nComputer ThinkPad X1\n"
        "\n--- last 200 lines of trace.log ---\na\nb\n"
        "\n--- last 200 lines of recorder.log ---\n(none)\n");
}

TEST(SupportReport, BodyCutsLongTailsToTheirLastCharacters) {
    const std::string accented = "e\xcc\x81"; // one character of three bytes
    const std::string exact = repeated("x", 2500);
    const std::string longer = repeated("y", 500) + repeated(accented, 2500);
    const std::string body =
        SupportReport::body("f", {{"a.log", exact}, {"b.log", longer}, {"c.log", std::nullopt}}, 2500);
    EXPECT_NE(body.find("--- last 200 lines of a.log ---\n" + exact + "\n"), std::string::npos);
    EXPECT_NE(body.find("--- last 200 lines of b.log ---\n(cut)\n" + repeated(accented, 2500) + "\n"),
              std::string::npos);
    EXPECT_NE(body.find("--- last 200 lines of c.log ---\n(none)\n"), std::string::npos);
    EXPECT_EQ(SupportReport::body("f", {{"b.log", longer}}, std::nullopt).find("(cut)"), std::string::npos);
}

TEST(SupportReport, MailLinkEncodesEverythingButUnreservedCharacters) {
    EXPECT_EQ(SupportReport::subject("1.0"), "Tolvane 1.0: problem report");
    EXPECT_EQ(SupportReport::subject("?"), "Tolvane ?: problem report");
    EXPECT_EQ(SupportReport::mailtoURL(SupportReport::subject("1.0"), "a&b=c?d+e/f\n~-._ é"),
              "mailto:support@tolvane.app?subject=Tolvane%201.0%3A%20problem%20report"
              "&body=a%26b%3Dc%3Fd%2Be%2Ff%0A~-._%20%C3%A9");
}

TEST(SupportReport, ReportOfTheRealLogsWithSecretsAndTheHomeFolder) {
    const std::string home = std::getenv("HOME");
    std::filesystem::create_directories(TolvanePaths::support());
    std::ofstream(TolvanePaths::traceLog())
        << "2026-01-02T10:00:00Z take: started, " << home << "/Music/Tolvane/mix.caf\n"
        << "2026-01-02T10:05:00Z mixcloud upload: POST https://api.mixcloud.com/upload/?access_token=t0k3n\n";
    ASSERT_EQ(SupportReport::logs(),
              (std::vector<std::filesystem::path>{TolvanePaths::traceLog(), TolvanePaths::recorderLog()}));

    std::vector<SupportReport::LogEntry> entries;
    for (const auto& log : SupportReport::logs())
        entries.push_back(
            {log.filename().string(), SupportReport::tail(log, SupportReport::logLines, tailBytes, home)});
    const std::string body = SupportReport::body("facts", entries, 2500);
    EXPECT_NE(
        body.find("--- last 200 lines of trace.log ---\n"
                  "2026-01-02T10:00:00Z take: started, ~/Music/Tolvane/mix.caf\n"
                  "2026-01-02T10:05:00Z mixcloud upload: POST https://api.mixcloud.com/upload/?[redacted]\n"),
        std::string::npos)
        << body;
    EXPECT_NE(body.find("--- last 200 lines of recorder.log ---\n(none)\n"), std::string::npos);
    EXPECT_EQ(body.find("t0k3n"), std::string::npos);
    EXPECT_EQ(body.find(home), std::string::npos);
}

TEST(SupportPrompt, TextsNameTheSupportAddress) {
    EXPECT_EQ(SupportPrompt::title, "Report a Problem");
    EXPECT_EQ(
        SupportPrompt::message(),
        "Tolvane opens a message to support@tolvane.app in your mail app, with your computer's details and "
        "logs filled in. Nothing is sent until you send it.\n\nNo mail account on this computer? Copy the "
        "address, write from any email, and attach the logs from Help > Show Logs in File Manager.");
    EXPECT_EQ(SupportPrompt::buttons,
              (std::array<std::string_view, 3>{"Write Email", "Copy Address", "Cancel"}));
    EXPECT_EQ(SupportPrompt::noMailTitle, "No mail app is set up");
    EXPECT_EQ(SupportPrompt::noMailMessage(),
              "Write to support@tolvane.app and attach recorder.log from the folder "
              "that Help > Show Logs in File Manager opens.");
    EXPECT_EQ(SupportPrompt::clipboard(), SupportReport::address());
    EXPECT_EQ(SupportReport::page(), "https://tolvane.app/support/");
}

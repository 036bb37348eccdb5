// The application as programs: installed into a prefix, started, handed links and plain starts by
// second processes, recording through the installed recorder tool on a simulated machine and
// copying the take through the installed media module.

#include "fixtures/ChildProcess.h"
#include "fixtures/Eventually.h"
#include "fixtures/SimulatedMachine.h"
#include "fixtures/TestEnvironment.h"
#include "model/StandardPreferences.h"
#include "model/adapters/RunningAppInfo.h"
#include "platform/desktop/DetachedProcess.h"
#include "platform/media/AacProbe.h"
#include "platform/media/MediaModule.h"
#include "platform/net/LinkHandover.h"
#include "platform/net/NetModule.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "support/TimeZone.h"
#include "takes/SampleTakes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace tolvane {
namespace {

using test::ChildProcess;

// True only for a normal exit with exactly `code`; an empty status or an end by signal gives
// false.
bool endedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

/** Installs the build into a fresh prefix, once per test program. */
const std::filesystem::path& installedPrefix() {
    // A function-local static is initialised on the first call only, so `cmake --install` runs
    // once per test program. It falls back to /usr/bin/cmake when cmake is not on PATH. A failed
    // install is recorded as a failed expectation, but the prefix is still returned.
    static const std::filesystem::path prefix = [] {
        const auto folder = test::freshFolder("prefix");
        const auto cmake = DetachedProcess::find("cmake");
        ChildProcess install(cmake.value_or("/usr/bin/cmake"),
                             {"--install", test::binaryDir().string(), "--prefix", folder.string()},
                             {{}, test::freshFolder("install") / "stderr"});
        // Standard output is read until it ends or a read takes longer than 120 seconds, and only
        // then is the install awaited.
        while (install.readLine(120)) {
        }
        EXPECT_TRUE(endedWith(install.wait(120), 0));
        return folder;
    }();
    return prefix;
}

/** A running application with the given program, on the simulated controller, its stderr kept. */
struct RunningApplication {
    // `log` is declared before `process`, so it is initialised first and can be handed to the
    // process's constructor.
    std::filesystem::path log = test::freshFolder("app") / "stderr";
    ChildProcess process;

    explicit RunningApplication(const std::filesystem::path& program)
        : process(program, {}, {{{"QT_QPA_PLATFORM", "offscreen"}}, log}) {
        // The handover socket appearing within 20 seconds is the sign that the application is up;
        // otherwise its standard error is printed.
        EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(LinkHandover::socketPath()); }, 20))
            << FileIO::readAll(log).value_or("");
    }

    /** Starts the program a second time with `arguments` and gives how it ended. */
    static std::optional<int> startAgain(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments) {
        // The second start keeps no standard error and is given 20 seconds to end.
        ChildProcess second(program, arguments, {{{"QT_QPA_PLATFORM", "offscreen"}}, std::nullopt});
        return second.wait(20);
    }
};

// Sets up the quiet controller scenario and writes preferences with didSetup and allowsURLControl
// true before any application starts. The folder is created first, since the write needs it.
void arrangeSetUpMachine() {
    test::useScenario(test::quietControllerScenario());
    std::filesystem::create_directories(StandardPreferences::file().parent_path());
    FileIO::writeAtomically(StandardPreferences::file(), R"({"allowsURLControl": true, "didSetup": true})");
}

std::uintmax_t sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // A missing file reads as size 0, so polling for growth works before the file exists.
    return error ? 0 : size;
}

/** A program's run to its end, without a display: its status, standard output and standard error. */
struct Answer {
    std::optional<int> status;
    std::string out;
    std::string errors;
};

// `env -u` removes DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM, so the program sees no display
// even when the test runner has one. Standard output is gathered line by line; standard error goes
// to a file read after the exit.
Answer runWithoutDisplay(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {}) {
    const auto env = DetachedProcess::find("env");
    EXPECT_TRUE(env);
    std::vector<std::string> all{
        "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", program.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto errors = test::freshFolder("run") / "stderr";
    ChildProcess process(env.value_or("/usr/bin/env"), all, {environment, errors});
    Answer answer;
    while (const auto line = process.readLine(60))
        answer.out += *line + "\n";
    answer.status = process.wait(60);
    answer.errors = FileIO::readAll(errors).value_or("");
    return answer;
}

/** Every file and folder below `folder`, so a test can tell that a run left nothing there. */
std::vector<std::filesystem::path> everythingBelow(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // The error_code form stops at the first error instead of throwing, so a missing folder gives
    // an empty list.
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        found.push_back(it->path());
    return found;
}

/** What `gio info` says a file's type is; none without gio. */
std::optional<std::string> contentType(const std::filesystem::path& file,
                                       const std::map<std::string, std::string>& environment) {
    const auto gio = DetachedProcess::find("gio");
    if (!gio)
        return std::nullopt;
    ChildProcess info(*gio, {"info", "-a", "standard::content-type", file.string()},
                      {environment, test::freshFolder("gio") / "stderr"});
    std::string type;
    while (const auto line = info.readLine(30)) {
        constexpr std::string_view key = "standard::content-type: ";
        // The text after the key is the type; if several lines match, the last one wins.
        if (const auto at = line->find(key); at != std::string::npos)
            type = line->substr(at + key.size());
    }
    info.wait(30);
    return type;
}

TEST(InstalledApplication, HoldsTheProgramTheToolTheModulesAValidEntryAndTheIcon) {
    const auto& prefix = installedPrefix();
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "bin/Tolvane"));
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "libexec/tolvane/tolvane"));
    // The recorder on PATH is the tool itself, which keeps its name beside nothing but itself.
    EXPECT_EQ(std::filesystem::canonical(prefix / "bin/tolvane-record"),
              std::filesystem::canonical(prefix / "libexec/tolvane/tolvane"));
    EXPECT_EQ(FileIO::readAll(prefix / "share/doc/tolvane/copyright"),
              FileIO::readAll(test::sourceDir() / "App/copyright"));
    // Each module must sit where the loader computes it from the program's path, and it must open.
    for (const auto& module : {MediaModule::module, NetModule::module}) {
        const auto file = prefix / "lib/tolvane" / module.fileName;
        EXPECT_EQ(ModuleLoader::location(prefix / "bin/Tolvane", module.fileName), file);
        EXPECT_NO_THROW(ModuleLoader::open(module, file)) << file;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share/icons/hicolor/256x256/apps/tolvane.png"));
    const auto entry = prefix / "share/applications/tolvane.desktop";
    ASSERT_TRUE(std::filesystem::is_regular_file(entry));
    // The desktop entry must register the tolvane link scheme.
    EXPECT_NE(FileIO::readAll(entry).value_or("").find("MimeType=x-scheme-handler/tolvane;"),
              std::string::npos);

    const auto validator = DetachedProcess::find("desktop-file-validate");
    // The skip comes after the other checks, so they still run when the validator is missing.
    if (!validator)
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/deps installs it)";
    ChildProcess validate(*validator, {entry.string()});
    std::string complaints;
    while (const auto line = validate.readLine())
        complaints += *line + "\n";
    EXPECT_TRUE(endedWith(validate.wait(), 0)) << complaints;
}

/** Everything a program writes to standard output, and whether it ended with 0. */
std::pair<std::string, bool> outputOf(const std::filesystem::path& program,
                                      const std::vector<std::string>& arguments,
                                      const std::map<std::string, std::string>& environment = {}) {
    // Standard error goes to a fresh file; each read and the wait are each given 120 seconds.
    ChildProcess child(program, arguments, {environment, test::freshFolder("child") / "stderr"});
    std::string out;
    while (const auto line = child.readLine(120))
        out += *line + "\n";
    return {out, endedWith(child.wait(120), 0)};
}

/** The words of `text` with single spaces between them. */
std::string words(const std::string& text) {
    // Leading whitespace is dropped and each run of whitespace becomes one space, so trailing
    // whitespace leaves one trailing space. For example, "  a\n\tb  " becomes "a b ".
    std::string collapsed;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!collapsed.empty() && collapsed.back() != ' ')
                collapsed += ' ';
        } else {
            collapsed += c;
        }
    }
    return collapsed;
}

TEST(InstalledApplication, EachCommandsManualPageSaysWhatItsHelpSays) {
    const auto man = DetachedProcess::find("man");
    if (!man)
        GTEST_SKIP() << "man is not installed";
    const auto& prefix = installedPrefix();
    for (const char* command : {"Tolvane", "tolvane-record"}) {
        SCOPED_TRACE(command);
        const auto [help, helped] = outputOf(prefix / "bin" / command, {"--help"});
        ASSERT_TRUE(helped);
        const auto page = prefix / "share/man/man1" / (std::string(command) + ".1");
        const auto [shown, read] = outputOf(*man, {"-l", page.string()},
                                            {{"MANWIDTH", "1000"}, {"LC_ALL", "C"}, {"MANPAGER", "cat"}});
        ASSERT_TRUE(read);
        // The help after its usage lines, which the page shows as its synopsis.
        const auto description =
            help.substr(help.find("\n", help.rfind(std::string(" ") + command + " --help")));
        // Both texts pass through words(), so line breaks and indentation that differ between the
        // help and the page do not matter.
        EXPECT_NE(words(shown).find(words(description)), std::string::npos) << shown;
    }
}

/** A value in the build's CMake cache, empty without one. */
std::string cachedValue(const std::string& name) {
    // A missing cache reads as empty. A cache line has the form NAME:TYPE=value, so
    // "CMAKE_BUILD_TYPE:STRING=Release" gives "Release".
    std::istringstream lines(FileIO::readAll(test::binaryDir() / "CMakeCache.txt").value_or(""));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + ":"))
            return line.substr(line.find('=') + 1);
    return "";
}

/** Whether the build's type has the compiler optimise: the last -O of its flags decides, none is -O0. */
bool buildOptimises() {
    // The type is uppercased to form the per-type variable, e.g. CMAKE_CXX_FLAGS_RELEASE. An empty
    // type asks for CMAKE_CXX_FLAGS_, which gives "".
    std::string type = cachedValue("CMAKE_BUILD_TYPE");
    for (char& c : type)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::istringstream flags(cachedValue("CMAKE_CXX_FLAGS") + " " + cachedValue("CMAKE_CXX_FLAGS_" + type));
    std::string level = "-O0";
    // Later flags override earlier ones. For example, "-O2 -g" followed by "-O3 -DNDEBUG" leaves
    // -O3, so the build optimises; -Os also counts.
    for (std::string flag; flags >> flag;)
        if (flag.starts_with("-O"))
            level = flag;
    return level != "-O0";
}

/**
    The formatting functions of the C library that `binary` calls unchecked. Fortified, an optimised
    build formats through their checked forms (__fprintf_chk, __syslog_chk, ...) whatever it knows
    of the buffers, since those check the format too; only sprintf or snprintf copying a string (no
    conversion, or a lone %s) and a function passed by its address stay unchecked. A copy into or a
    read from a buffer of a size the compiler cannot know stays unchecked even so: a binary whose
    unchecked calls are all of that kind has nothing to fortify, and one that formats unchecked was
    built without fortification.
*/
std::string uncheckedFormatting(const std::filesystem::path& hardeningCheck, const std::string& binary) {
    static const std::set<std::string> formatting{
        "printf",   "fprintf",   "dprintf",   "sprintf", "snprintf", "asprintf",
        "syslog",   "wprintf",   "fwprintf",  "vprintf", "vfprintf", "vdprintf",
        "vsprintf", "vsnprintf", "vasprintf", "vsyslog", "vwprintf", "vfwprintf"};
    // --nocfprotection leaves out the control-flow check.
    const auto listed = outputOf(hardeningCheck, {"--nocfprotection", "--verbose", binary}).first;
    std::string found;
    std::istringstream lines(listed);
    // In a line like "\tunprotected: sprintf", the name follows the first space. The result is the
    // matching names separated by spaces; an empty result means no formatting function is listed.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("\tunprotected: ") && formatting.contains(line.substr(line.find(' ') + 1)))
            found += line.substr(line.find(' ') + 1) + " ";
    return found;
}

TEST(InstalledApplication, ThePackageHasWhatDebianAsksAndEveryBinaryInItIsHardened) {
    const auto lintian = DetachedProcess::find("lintian");
    const auto hardeningCheck = DetachedProcess::find("hardening-check");
    if (!lintian || !hardeningCheck)
        GTEST_SKIP() << "lintian or hardening-check is not installed (scripts/deps installs both)";
    const auto folder = test::freshFolder("package");
    const auto [made, packaged] = outputOf(test::sourceDir() / "scripts/package",
                                           {"--from", test::binaryDir().string(), folder.string()});
    ASSERT_TRUE(packaged);
    // The package script's first output line is the path of the .deb it made.
    const std::filesystem::path deb = made.substr(0, made.find('\n'));

    const auto [report, linted] = outputOf(*lintian, {deb.string()});
    std::string complaints;
    std::istringstream lines(report);
    // Only error and warning lines count; other lintian lines are ignored.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("E: ") || line.starts_with("W: "))
            complaints += line + "\n";
    EXPECT_EQ(complaints, "");

    const auto root = folder / "root";
    ASSERT_TRUE(outputOf("/usr/bin/dpkg-deb", {"-x", deb.string(), root.string()}).second);
    std::vector<std::string> binaries;
    // Symlinks are skipped so a binary reached by two names counts once. Files are taken as
    // binaries by their leading ELF bytes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (!entry.is_symlink() && entry.is_regular_file() &&
            FileIO::readAll(entry.path())
                .value_or("")
                .starts_with("\x7f"
                             "ELF"))
            binaries.push_back(entry.path().string());
    EXPECT_EQ(binaries.size(), 5u) << "the application, the recorder tool and three modules";
    // Debian 12's own C start files carry no control-flow marks, so the linker can give none of
    // its programs one. glibc fortifies only code the compiler optimises.
    const bool optimised = buildOptimises();
    // The fortification line is kept out of the failures and judged below instead.
    const std::string unfortified = " Fortify Source functions: no, only unprotected functions found!";
    for (const auto& binary : binaries) {
        SCOPED_TRACE(binary);
        const auto checked = outputOf(*hardeningCheck, {"--nocfprotection", "--quiet", binary}).first;
        std::string failures;
        std::istringstream results(checked);
        for (std::string line; std::getline(results, line);)
            if (line.starts_with(" ") && line != unfortified && !line.ends_with("(ignored)"))
                failures += line + "\n";
        EXPECT_EQ(failures, "") << checked;
        // In an unoptimised build, "no" for fortification is accepted as is. In an optimised
        // build, it is accepted only when no formatting function is left unchecked.
        if (optimised && checked.find(unfortified) != std::string::npos) {
            EXPECT_EQ(uncheckedFormatting(*hardeningCheck, binary), "")
                << "formats through unchecked functions: built without fortification";
        }
    }
}

TEST(InstalledApplication, ATakeReadsAsCafAudioByItsNameAndByItsBytes) {
    const auto& prefix = installedPrefix();
    ASSERT_TRUE(std::filesystem::is_regular_file(prefix / "share/mime/packages/tolvane.xml"));
    const auto takes =
        SampleTakes::write(SampleTakes::standard(), test::freshFolder("takes"), TimeZone::utc());
    ASSERT_FALSE(takes.empty());
    const auto unnamed = test::freshFolder("unnamed") / "take";
    // The copy has no extension, so the second lookup must go by the file's bytes alone.
    std::filesystem::copy_file(takes.front(), unnamed);
    const std::map<std::string, std::string> installed{
        {"XDG_DATA_DIRS", (prefix / "share").string() + ":/usr/share"}};
    for (const auto& take : {takes.front(), unnamed}) {
        const auto type = contentType(take, installed);
        // The skip happens on the first take, before any expectation is checked.
        if (!type)
            GTEST_SKIP() << "gio is not installed (scripts/deps installs it)";
        EXPECT_EQ(*type, "audio/x-caf") << take;
    }
}

TEST(InstalledApplication, RecordsThroughTheInstalledToolWhenSecondStartsHandItLinksAndCopiesTheTake) {
    const auto program = installedPrefix() / "bin/Tolvane";
    arrangeSetUpMachine();
    RunningApplication application(program);

    // A second start handed a link exits 0 once it has passed the link on.
    ASSERT_TRUE(endedWith(RunningApplication::startAgain(program, {"tolvane://record"}), 0));
    std::optional<RecorderState> take;
    // The recorder state store is polled for up to 30 seconds, and the take it reports is kept.
    ASSERT_TRUE(test::eventually([&] { return (take = RecorderStateStore::running()).has_value(); }, 30))
        << FileIO::readAll(application.log).value_or("");
    // The running take's /proc exe link shows that the installed tool is recording.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(take->pid) + "/exe"),
              std::filesystem::canonical(installedPrefix() / "libexec/tolvane/tolvane"));
    const auto early = sizeOf(take->path);
    // The file must grow by more than 48000 bytes past its early size.
    ASSERT_TRUE(test::eventually([&] { return sizeOf(take->path) > early + 48000; }, 30)) << "the take grows";

    ASSERT_TRUE(endedWith(RunningApplication::startAgain(program, {"tolvane://stop"}), 0));
    ASSERT_TRUE(test::eventually([] { return !RecorderStateStore::running(); }, 30));
    EXPECT_TRUE(std::filesystem::exists(take->path));
    // The copy after a take, AAC unless the settings say otherwise, is made by the media module.
    const std::filesystem::path taken(take->path);
    // For a take /x/take.caf, the copy is /x/Copies/take.m4a.
    const auto copy = taken.parent_path() / "Copies" / taken.stem().concat(".m4a");
    EXPECT_TRUE(test::eventually([&] { return AacProbe::isAAC(copy); }, 60))
        << FileIO::readAll(application.log).value_or("");
    // An empty wait(0) means the first application is still running.
    EXPECT_FALSE(application.process.wait(0)) << "the first run goes on";
}

TEST(RunningApplication, BothProgramsAnswerHelpAndVersionWithoutADisplayAndStartNothing) {
    const auto version = RunningAppInfo().version();
    const auto& prefix = installedPrefix();
    const auto home = std::filesystem::path(std::getenv("HOME"));
    // The listing of HOME taken before the runs is compared after them to show that nothing wrote
    // there.
    const auto before = everythingBelow(home);
    const struct {
        std::filesystem::path program;
        std::string option;
        std::string begins;
    } cases[] = {
        {test::binaryDir() / "bin/Tolvane", "--help", "usage: Tolvane [LINK]\n"},
        {test::binaryDir() / "bin/Tolvane", "-h", "usage: Tolvane [LINK]\n"},
        {test::binaryDir() / "bin/Tolvane", "--version", "Tolvane " + version + "\n"},
        {test::binaryDir() / "bin/tolvane", "--help", "usage: tolvane [--app ID"},
        {test::binaryDir() / "bin/tolvane", "--version", "tolvane " + version + "\n"},
        {prefix / "bin/tolvane-record", "--help", "usage: tolvane-record [--app ID"},
        {prefix / "bin/tolvane-record", "--version", "tolvane-record " + version + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.filename().string() + " " + c.option);
        const auto answer = runWithoutDisplay(c.program, {c.option});
        EXPECT_TRUE(endedWith(answer.status, 0)) << answer.errors;
        // rfind(begins, 0) equal to 0 means the output starts with `begins`.
        EXPECT_EQ(answer.out.rfind(c.begins, 0), 0u) << answer.out;
        EXPECT_EQ(answer.errors, "");
    }
    EXPECT_EQ(everythingBelow(home), before) << "nothing was started that keeps a file";
    // No handover socket means no application instance was left listening.
    EXPECT_FALSE(std::filesystem::exists(LinkHandover::socketPath()));

    // An unknown option makes the program exit with 2, write nothing to standard output and write
    // one line to standard error, even with a link before the option.
    const auto unknown =
        runWithoutDisplay(test::binaryDir() / "bin/Tolvane", {"tolvane://record", "--recrod"});
    EXPECT_TRUE(endedWith(unknown.status, 2));
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.errors, "Tolvane: unknown option \"--recrod\" (Tolvane --help lists the options)\n");
}

TEST(RunningApplication, QtsOwnOptionsStillStartTheWindow) {
    const auto program = test::binaryDir() / "bin" / "Tolvane";
    const auto env = DetachedProcess::find("env");
    ASSERT_TRUE(env);
    const auto log = test::freshFolder("app") / "stderr";
    // -qwindowtitle takes the next argument, "--help", as its value. So the program must not
    // answer help; it must open its window on the offscreen platform that --platform names.
    ChildProcess application(*env,
                             {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                              program.string(), "--platform", "offscreen", "-reverse", "-qwindowtitle",
                              "--help", "-style=Fusion"},
                             {{}, log});
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(LinkHandover::socketPath()); }, 20))
        << FileIO::readAll(log).value_or("");
    // The window is still running when checked, rather than having ended after printing help.
    EXPECT_FALSE(application.wait(0)) << FileIO::readAll(log).value_or("");
}

TEST(RunningApplication, ASecondPlainStartHandsOverAndEnds) {
    const auto program = test::binaryDir() / "bin" / "Tolvane";
    RunningApplication application(program);
    // A plain second start, without arguments, exits 0 after handing over, while the first keeps
    // running.
    EXPECT_TRUE(endedWith(RunningApplication::startAgain(program, {}), 0));
    EXPECT_FALSE(application.process.wait(0)) << FileIO::readAll(application.log).value_or("");
}

TEST(RunningApplication, HeadlessModesEndWithTheirStatus) {
    const auto program = test::binaryDir() / "bin" / "Tolvane";
    const auto folder = test::freshFolder("samples");
    ChildProcess samples(program, {"--write-sample-takes", folder.string()});
    int lines = 0;
    // Each output line of --write-sample-takes is counted only when it names an existing regular
    // file; three are expected.
    while (const auto line = samples.readLine())
        lines += std::filesystem::is_regular_file(*line) ? 1 : 0;
    EXPECT_EQ(lines, 3);
    EXPECT_TRUE(endedWith(samples.wait(), 0));

    ChildProcess snapshot(program, {"--snapshot", (folder / "x.png").string()},
                          {{{"QT_QPA_PLATFORM", "offscreen"}}, test::freshFolder() / "stderr"});
    EXPECT_TRUE(endedWith(snapshot.wait(60), 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "x.png"));
}

TEST(RunningApplication, WithoutADisplaySaysSoAndEndsWhileTheHeadlessModesRun) {
    const auto program = (test::binaryDir() / "bin" / "Tolvane").string();
    const auto env = DetachedProcess::find("env");
    ASSERT_TRUE(env);
    const std::vector<std::string> noDisplay{"-u", "DISPLAY",         "-u",   "WAYLAND_DISPLAY",
                                             "-u", "QT_QPA_PLATFORM", program};
    const auto log = test::freshFolder("nodisplay") / "stderr";
    ChildProcess window(*env, noDisplay, {{}, log});
    // Without a display, run from the build, the window exits with 1 and points to scripts/record.
    EXPECT_TRUE(endedWith(window.wait(20), 1));
    EXPECT_EQ(FileIO::readAll(log).value_or(""),
              "Tolvane needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set; "
              "scripts/record records in the terminal.\n");

    // Installed, the line names the recorder command the install put beside the program.
    const auto installed = installedPrefix() / "bin";
    // With the installed bin folder on PATH the message gives the bare command name; without it,
    // the full path of the installed recorder.
    for (const auto& [path, named] :
         {std::pair{installed.string() + ":/usr/bin:/bin", std::string("tolvane-record")},
          std::pair{std::string("/usr/bin:/bin"), (installed / "tolvane-record").string()}}) {
        const auto answer = runWithoutDisplay(installed / "Tolvane", {}, {{"PATH", path}});
        EXPECT_TRUE(endedWith(answer.status, 1));
        EXPECT_EQ(answer.errors,
                  "Tolvane needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set; " +
                      named + " records in the terminal.\n");
    }

    const auto folder = test::freshFolder("samples");
    // The same no-display environment, with the headless mode's arguments appended, so those modes
    // are shown to run and end with 0 without a display.
    auto withArguments = [&](std::vector<std::string> arguments) {
        auto all = noDisplay;
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    };
    ChildProcess samples(*env, withArguments({"--write-sample-takes", folder.string()}));
    while (samples.readLine()) {
    }
    EXPECT_TRUE(endedWith(samples.wait(), 0));
    ChildProcess snapshot(*env, withArguments({"--snapshot", (folder / "x.png").string()}),
                          {{}, test::freshFolder() / "stderr"});
    EXPECT_TRUE(endedWith(snapshot.wait(60), 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "x.png"));
}

} // namespace
} // namespace tolvane

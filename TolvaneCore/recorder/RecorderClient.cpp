#include "recorder/RecorderClient.h"

#include "capture/CaptureError.h"
#include "recorder/PrivateToolCopy.h"
#include "recorder/ProcessLiveness.h"
#include "recorder/RecorderLock.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"
#include "support/Clock.h"
#include "support/FileIO.h"
#include "support/TextTrim.h"
#include "support/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tolvane {
namespace {

constexpr const char* toolName = "tolvane";
// A tool that failed to start says why in a line or two; a longer log is not shown as the reason.
constexpr std::size_t largestLog = 64 << 10;

bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> toolArguments(const SourceRef& source,
                                       const std::optional<std::vector<int>>& channels, TakeFormat format,
                                       const std::optional<std::filesystem::path>& output) {
    std::vector<std::string> arguments{source.kind == SourceRef::Kind::app ? "--app" : "--device", source.id};
    if (channels) {
        std::string joined;
        for (std::size_t i = 0; i < channels->size(); ++i)
            joined += (i ? "," : "") + std::to_string((*channels)[i]);
        arguments.insert(arguments.end(), {"--channels", joined});
    }
    arguments.insert(arguments.end(), {"--format", std::string(toString(format))});
    if (output)
        arguments.insert(arguments.end(), {"--out", output->string()});
    return arguments;
}

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

/** posix_spawn's two attribute records, released however the launch ends. */
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

/**
    Starts the tool in a session of its own, so the take outlives the application, its terminal
    and its session. It gets the application's environment and folder, /dev/null as input, the
    log as output and error, no other descriptor, no blocked signals and the default actions for
    the two that end a take.
*/
pid_t launch(const std::filesystem::path& tool, const std::vector<std::string>& arguments, int log) {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, log, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, log, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    sigset_t none;
    sigemptyset(&none);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &stops);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv{tool.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    pid_t pid = 0;
    if (const int result =
            ::posix_spawn(&pid, tool.c_str(), &setup.actions, &setup.attributes, pointers.data(), environ);
        result != 0)
        throwErrno(result, "cannot launch " + tool.string());
    return pid;
}

/** Reaps the child whenever it ends, so it never lingers as a zombie; a thread that waits only for it. */
void reapLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the zombie stays until the application ends, and counts as gone.
    }
}

/** Reaps the child if it has ended; true when it has (or is no child of ours any more). */
bool hasEnded(pid_t pid) {
    int status = 0;
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
}

bool accepted(const RecorderState& state, pid_t launched) {
    return state.pid >= 2 && state.pid == launched && state.isRunning() &&
           RecorderLock::isHeldBy(TolvanePaths::lockFile(), launched);
}

/**
    A new, empty recorder.log. Whatever had the name goes first: a link is removed rather than
    followed (its target was once emptied), a pipe rather than waited on; the exclusive creation
    then never opens anything but the new file.
*/
UniqueFd newLog(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throwErrno(errno, "cannot replace " + path.string());
    UniqueFd log(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!log)
        throwErrno(errno, "cannot open " + path.string());
    // A descriptor among 0 to 2 would be closed by the very redirection meant to use it.
    if (log.get() <= STDERR_FILENO) {
        log.reset(::fcntl(log.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
        if (!log)
            throwErrno(errno, "cannot open " + path.string());
    }
    return log;
}

/**
    Marks the take as the application's, so that a later launch does its end-of-take work when no
    window saw it end; the terminal recorder runs the tool without this. A take that cannot be
    marked records all the same.
*/
void markApplicationTake(const RecorderState& state) {
    try {
        RecorderStateStore::write(state, TolvanePaths::appTakeFile());
    } catch (const std::exception&) {
    }
}

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

std::optional<std::filesystem::path> RecorderClient::toolURL() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return toolURL(executable);
}

std::optional<std::filesystem::path> RecorderClient::toolURL(const std::filesystem::path& executable) {
    const auto folder = executable.parent_path();
    for (const auto& candidate :
         {folder / toolName, (folder / "../libexec/tolvane" / toolName).lexically_normal()})
        if (isExecutableFile(candidate))
            return candidate;
    if (executable.filename() == toolName && isExecutableFile(executable))
        return executable;
    return std::nullopt;
}

RecorderState RecorderClient::start(const SourceRef& source, const std::optional<std::vector<int>>& channels,
                                    TakeFormat format, const std::optional<std::filesystem::path>& output,
                                    const Options& options) {
    if (const auto running = RecorderStateStore::running())
        throw CaptureError("already recording: " + running->path);
    auto tool = options.tool ? options.tool : toolURL();
    if (!tool)
        throw CaptureError("the tolvane recorder tool is missing from this build");
    if (options.privateToolCopy)
        tool = PrivateToolCopy::of(*tool).value_or(*tool);
    const auto arguments = toolArguments(source, channels, format, output);

    std::filesystem::create_directories(TolvanePaths::support());
    const auto logPath = TolvanePaths::recorderLog();
    UniqueFd log = newLog(logPath);
    const pid_t pid = launch(*tool, arguments, log.get());
    log.reset();

    bool ended = false;
    for (int poll = 0; poll < options.polls && !ended; ++poll) {
        sleepFor(options.pollInterval);
        if (auto state = RecorderStateStore::read(TolvanePaths::stateFile());
            state && accepted(*state, pid)) {
            reapLater(pid);
            markApplicationTake(*state);
            return *state;
        }
        ended = hasEnded(pid);
    }
    if (!ended) {
        ::kill(pid, SIGTERM);
        reapLater(pid);
    }
    const std::string text = TextTrim::trimmed(FileIO::readSmallFile(logPath, largestLog).value_or(""));
    throw CaptureError(text.empty() ? "the recorder did not start" : text);
}

std::optional<RecorderState> RecorderClient::stop(double timeout, const Options& options) {
    const auto state = RecorderStateStore::running();
    if (!state) {
        RecorderStateStore::clear();
        return std::nullopt;
    }
    ProcessLiveness::signal(state->pid, SIGINT);
    const Clock& clock = SystemClock::shared();
    const double deadline = clock.monotonicSeconds() + timeout;
    while (state->isRunning() && clock.monotonicSeconds() < deadline)
        sleepFor(options.pollInterval);
    if (state->isRunning())
        throw CaptureError("the recorder (pid " + std::to_string(state->pid) + ") is still finalizing " +
                           state->path);
    auto last = RecorderStateStore::read(TolvanePaths::lastTakeFile());
    if (last && last->path == state->path)
        return last;
    return std::nullopt;
}

} // namespace tolvane

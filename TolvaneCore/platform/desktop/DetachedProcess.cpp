#include "platform/desktop/DetachedProcess.h"

#include "support/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace tolvane {
namespace {

// What execvp searches when PATH is unset.
constexpr std::string_view defaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void report(int channel, int error) {
    while (::write(channel, &error, sizeof error) < 0 && errno == EINTR) {
    }
}

/*
    Everything below up to cannotStart() runs in the forked children, where another thread may have
    held a lock at the fork: only async-signal-safe calls, and nothing allocated.
*/

[[noreturn]] void becomeProgram(const char* path, char* const* argv, int channel) {
    // The channel is close-on-exec already; so becomes everything else above standard error.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(path, argv, environ);
    report(channel, errno);
    ::_exit(127);
}

void closeAllBut(int kept) {
    if (kept > 3)
        ::close_range(3, static_cast<unsigned>(kept) - 1, 0);
    ::close_range(static_cast<unsigned>(kept) + 1, ~0U, 0);
}

/**
    The program's parent, which hands its wait status on through `status` and meanwhile holds no
    other descriptor of this process: a logind inhibitor held here would keep the computer awake
    for as long as the file manager runs.
*/
[[noreturn]] void watchProgram(const char* path, char* const* argv, int channel, int status) {
    const pid_t program = ::_Fork();
    if (program < 0) {
        report(channel, errno);
        ::_exit(1);
    }
    if (program == 0)
        becomeProgram(path, argv, channel);
    closeAllBut(status);
    int ended = 0;
    while (::waitpid(program, &ended, 0) < 0)
        if (errno != EINTR)
            ::_exit(1);
    // When nobody waits any more, SIGPIPE ends this process here, which harms nothing.
    while (::write(status, &ended, sizeof ended) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

/** The intermediate child: a session and signals of its own, then the program (or its watcher), then gone. */
[[noreturn]] void leaveThisProcess(const char* path, char* const* argv, int channel, int status) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setsid();

    const pid_t child = ::_Fork();
    if (child < 0) {
        report(channel, errno);
        ::_exit(1);
    }
    if (child == 0) {
        if (status < 0)
            becomeProgram(path, argv, channel);
        watchProgram(path, argv, channel, status);
    }
    ::_exit(0);
}

[[noreturn]] void cannotStart(int error, std::string_view name) {
    throw std::system_error(error, std::generic_category(), "cannot start " + std::string(name));
}

/** Starts the program; with a `status` descriptor, under a watcher that writes its wait status there. */
void launch(std::string_view name, const std::vector<std::string>& arguments, int status) {
    const auto path = DetachedProcess::find(name);
    if (!path)
        cannotStart(ENOENT, name);

    // Everything the children use is made before the fork.
    std::string argv0(name);
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    argv.push_back(argv0.data());
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        cannotStart(errno, name);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);

    const pid_t middle = ::_Fork();
    if (middle < 0)
        cannotStart(errno, name);
    if (middle == 0)
        leaveThisProcess(path->c_str(), argv.data(), writeEnd.get(), status);

    writeEnd.reset();
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The channel closes without a word once the program runs; a failure sends its errno first.
    int error = 0;
    ssize_t got;
    while ((got = ::read(readEnd.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof error))
        cannotStart(error, name);
}

/** The exit status the watcher passes on within `seconds`; nothing when none comes by then. */
std::optional<int> awaitStatus(int channel, double seconds) {
    using namespace std::chrono;
    const auto deadline =
        steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd ready{channel, POLLIN, 0};
        const int result = ::poll(&ready, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return std::nullopt;
        int ended = 0;
        ssize_t got;
        while ((got = ::read(channel, &ended, sizeof ended)) < 0 && errno == EINTR) {
        }
        // A watcher killed before it could write closes the channel without a word.
        if (got != static_cast<ssize_t>(sizeof ended))
            return std::nullopt;
        if (WIFEXITED(ended))
            return WEXITSTATUS(ended);
        if (WIFSIGNALED(ended))
            return 128 + WTERMSIG(ended);
        return std::nullopt;
    }
}

} // namespace

std::optional<std::filesystem::path> DetachedProcess::find(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        if (isExecutableFile(std::filesystem::path(name)))
            return std::filesystem::path(name);
        return std::nullopt;
    }
    const char* variable = std::getenv("PATH");
    std::string_view folders = variable != nullptr ? std::string_view(variable) : defaultSearchPath;
    while (!folders.empty()) {
        const auto end = folders.find(':');
        const std::filesystem::path folder(folders.substr(0, end));
        folders.remove_prefix(end == std::string_view::npos ? folders.size() : end + 1);
        // An empty or relative entry means the current folder, which is nobody's choice of program.
        if (!folder.is_absolute())
            continue;
        if (auto candidate = folder / name; isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

void DetachedProcess::start(std::string_view name, const std::vector<std::string>& arguments) {
    launch(name, arguments, -1);
}

std::optional<int> DetachedProcess::run(std::string_view name, const std::vector<std::string>& arguments,
                                        double seconds) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        cannotStart(errno, name);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    launch(name, arguments, writeEnd.get());
    // Only the watcher holds a writing end now, so its end closes the channel.
    writeEnd.reset();
    return awaitStatus(readEnd.get(), seconds);
}

} // namespace tolvane

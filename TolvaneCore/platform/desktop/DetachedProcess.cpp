#include "platform/desktop/DetachedProcess.h"

#include "support/ErrnoText.h"
#include "support/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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

/**
    Runs in the forked children, where another thread may have held a lock at the fork: only
    async-signal-safe calls from here on, and nothing allocated.
*/
[[noreturn]] void becomeProgram(const char* path, char* const* argv, int channel) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setsid();

    const pid_t program = ::_Fork();
    if (program < 0) {
        report(channel, errno);
        ::_exit(1);
    }
    if (program > 0)
        ::_exit(0);
    // The channel is close-on-exec already; so becomes everything else above standard error.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(path, argv, environ);
    report(channel, errno);
    ::_exit(127);
}

[[noreturn]] void cannotStart(int error, std::string_view name) {
    throw std::system_error(error, std::generic_category(),
                            "cannot start " + std::string(name) + ": " + errnoText(error));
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
    const auto path = find(name);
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
        becomeProgram(path->c_str(), argv.data(), writeEnd.get());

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

} // namespace tolvane

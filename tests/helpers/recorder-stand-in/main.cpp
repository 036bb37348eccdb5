// Launched by RecorderClient::start in place of the recorder tool. TOLVANE_STAND_IN picks what it does:
//   echo      (default) prints "pid N", "session N", "stdin PATH", "descriptors A B C" (those
//             open) and then each argument on a line of its own, and waits
//   publish   takes the recorder lock and publishes its own state for the path after "--out";
//             on SIGINT it ends without writing last-take.json
//   foreign   the same, but the state names its parent's pid instead of its own
// It waits at most a minute, so a test that fails half-way leaves nothing behind for long.

#include "recorder/RecorderLock.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tolvane;

namespace {

std::string outPath(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out")
            return argv[i + 1];
    return "";
}

void waitForSignal() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    const timespec minute{60, 0};
    sigtimedwait(&stops, nullptr, &minute);
}

} // namespace

int main(int argc, char** argv) {
    const char* chosen = std::getenv("TOLVANE_STAND_IN");
    const std::string mode = chosen ? chosen : "echo";
    if (mode == "echo") {
        std::printf("pid %d\nsession %d\n", static_cast<int>(::getpid()), static_cast<int>(::getsid(0)));
        std::error_code error;
        std::printf("stdin %s\ndescriptors", std::filesystem::read_symlink("/proc/self/fd/0", error).c_str());
        for (int fd = 0; fd < 1024; ++fd)
            if (::fcntl(fd, F_GETFD) != -1)
                std::printf(" %d", fd);
        std::printf("\n");
        for (int i = 1; i < argc; ++i)
            std::printf("%s\n", argv[i]);
        std::fflush(stdout);
        waitForSignal();
        return 0;
    }
    auto lock = RecorderLock::take(TolvanePaths::lockFile());
    if (!lock) {
        std::puts("the stand-in found the lock taken");
        return 1;
    }
    const pid_t pid = mode == "foreign" ? ::getppid() : ::getpid();
    RecorderStateStore::write(RecorderState(pid, outPath(argc, argv), "stand-in", "Stand-in", {1, 2},
                                            TakeFormat::caf, std::chrono::system_clock::now()),
                              TolvanePaths::stateFile());
    waitForSignal();
    return 0;
}

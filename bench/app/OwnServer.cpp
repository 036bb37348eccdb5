/*
 * Starts the benchmark's helper servers as quiet children, each in a process group of its own so
 * that endGroup also reaches whatever they start. OwnServer owns one such child. start() hands it
 * a pipe as descriptor 3 and keeps the first line printed there, which is the address for
 * dbus-daemon and the display number for Xvfb. startXvfb tries display numbers in turn until one
 * serves.
 */
#include "OwnServer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tolvane::bench {

pid_t spawnQuietly(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   int keepFd, int inputFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the new descriptor, so a pipe end opened with O_CLOEXEC still
    // reaches the program as its standard input.
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (keepFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group id of 0 makes the child lead a new group whose id is its own pid, which is what lets
    // endGroup signal -child.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    auto texts = arguments;
    auto variables = environment;
    std::vector<char*> argv, envp;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? child : -1;
}

// Kills the whole group through the negated pid, then reaps the leader so it does not linger as a
// zombie.
void endGroup(pid_t child) {
    ::kill(-child, SIGKILL);
    int status = 0;
    // waitpid is retried while a signal interrupts it, and any other failure ends the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

std::vector<std::string> environmentWithout(const std::vector<std::string>& dropped) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        // The name is the text before the first '='; a variable with no '=' is compared by its
        // whole text.
        if (std::find(dropped.begin(), dropped.end(), text.substr(0, text.find('='))) == dropped.end())
            environment.push_back(text);
    }
    return environment;
}

OwnServer::~OwnServer() {
    stop();
}

void OwnServer::stop() {
    if (pid_ > 0)
        endGroup(pid_);
    // pid_ is reset so that a later stop() or the destructor does not signal the group again.
    pid_ = -1;
    printed_.clear();
}

bool OwnServer::start(const std::vector<std::string>& arguments) {
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    // The write end becomes the child's descriptor 3, and the parent closes its own copy at once,
    // so the read below sees end-of-file once the child closes that end or exits.
    pid_ = spawnQuietly(arguments, environmentWithout({}), fds[1]);
    ::close(fds[1]);
    char c = 0;
    pollfd wait{fds[0], POLLIN, 0};
    // Bytes are read until a newline, end-of-file, a read error, or 10 s with nothing to read;
    // that wait starts again for each byte. A failed spawn leaves pid_ at -1 and skips the loop.
    while (pid_ > 0 && ::poll(&wait, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        printed_ += c;
    ::close(fds[0]);
    // Success needs at least one character before the line ended; a child that printed nothing is
    // left running for stop() or the destructor to end.
    return !printed_.empty();
}

bool OwnServer::launch(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
    pid_ = spawnQuietly(arguments, environment);
    return pid_ > 0;
}

bool startSessionBus(OwnServer& bus, const std::string& folder) {
    const std::string config = folder + "/session.conf";
    // The bus listens on a socket named bus in `folder` and its policy allows any sending, owning
    // and eavesdropping.
    std::ofstream(config)
        << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)"
        << folder << R"(/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    // --print-address=3 writes the bus address as a line on descriptor 3, the pipe that start()
    // reads.
    return bus.start(
        {"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile", "--print-address=3"});
}

bool startXvfb(OwnServer& xvfb, std::string& display) {
    // Displays 101 to 199 are tried in turn, and each one that fails is stopped before the next is
    // tried.
    for (int number = 101; number < 200; ++number) {
        if (xvfb.start({"Xvfb", ":" + std::to_string(number), "-displayfd", "3", "-screen", "0",
                        "1920x1080x24", "-nolisten", "tcp"})) {
            // -displayfd makes Xvfb print the number of the display it took on descriptor 3.
            display = ":" + xvfb.printed();
            return true;
        }
        xvfb.stop();
    }
    return false;
}

} // namespace tolvane::bench

/*
 * Starts a private PulseAudio daemon through a repository script in a fresh test folder, keeps the
 * address the script prints and exports it as PULSE_SERVER while the object lives. The destructor
 * clears the variable first, then stops the daemon and swallows any failure, so teardown never
 * throws.
 */
#include "support/PulseTestServer.h"

#include "support/TestEnvironment.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>

namespace tolvane::test {
namespace {

// Returns the command's standard output with trailing CR and LF bytes removed, and throws if the
// command cannot start or exits with a nonzero status.
std::string run(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        output += buffer.data();
    const int status = ::pclose(pipe);
    if (status != 0)
        throw std::runtime_error(command + " failed with status " + std::to_string(status));
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

std::string script() {
    return (sourceDir() / "scripts/pulse-test-server").string();
}

} // namespace

bool PulseTestServer::installed() {
    return std::system("command -v pulseaudio >/dev/null 2>&1") == 0;
}

PulseTestServer::PulseTestServer() : folder_(freshFolder("pulse")) {
    // Test folders are fixed paths of our own; quoting keeps the shell from reading them.
    address_ = run("'" + script() + "' start '" + folder_.string() + "'");
    ::setenv("PULSE_SERVER", address_.c_str(), 1);
}

PulseTestServer::~PulseTestServer() {
    ::unsetenv("PULSE_SERVER");
    try {
        run("'" + script() + "' stop '" + folder_.string() + "'");
    } catch (...) {
    }
}

} // namespace tolvane::test

#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tolvane::bench {

/**
    Starts a program with `arguments` and `environment` (each "NAME=value"), its output thrown away,
    in a process group of its own; with `keepFd`, that descriptor becomes the program's descriptor 3,
    with `inputFd` its standard input (else /dev/null). -1 when it could not be started.
*/
pid_t spawnQuietly(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   int keepFd = -1, int inputFd = -1);

/** Kills the process group `child` leads and waits for it. */
void endGroup(pid_t child);

/** This process's environment, one "NAME=value" each, without the variables named in `dropped`. */
std::vector<std::string> environmentWithout(const std::vector<std::string>& dropped);

/**
    A server of the benchmark's own (an X server, a session bus, a window manager), ended with this
    object. start() waits for the line it prints on descriptor 3 once it serves, when it prints one.
*/
class OwnServer {
public:
    OwnServer() = default;
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;
    ~OwnServer();

    /** Starts `arguments`, which print a line on descriptor 3 once they serve; false when none came. */
    bool start(const std::vector<std::string>& arguments);
    /** Starts `arguments` with `environment`, which print nothing; false when it could not start. */
    bool launch(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);
    /** Ends the server; start() may be called again. */
    void stop();
    const std::string& printed() const { return printed_; }

private:
    pid_t pid_ = -1;
    std::string printed_;
};

/**
    A session bus with no services to start, in `folder`: a desktop session has one, and Qt and GLib
    without one try to start one. Its address is the server's printed().
*/
bool startSessionBus(OwnServer& bus, const std::string& folder);

/**
    An Xvfb of the benchmark's own on the first free display above 100, clear of the displays of
    desktops and of other people's test servers; its display name (":101") is the server's
    printed() with a colon before it. False when none would start.
*/
bool startXvfb(OwnServer& xvfb, std::string& display);

} // namespace tolvane::bench

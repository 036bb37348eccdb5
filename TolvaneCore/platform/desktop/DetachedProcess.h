#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    Programs started to live on by themselves, such as the opener that hands an address to the
    browser: none is left as a zombie, because an intermediate child starts the program and ends at
    once, and the system adopts it. start() waits for nothing more; run() also waits a while for the
    program's exit status, which a watcher of its own passes on. Blocking; any thread.
*/
namespace DetachedProcess {

/**
    The file that `name` starts: a name with a "/" as it is, else the first of that name along
    $PATH; only an executable regular file counts. Nothing when there is none.
*/
std::optional<std::filesystem::path> find(std::string_view name);

/**
    Starts the program that find() gives for `name` with `arguments` after the name, as an argument
    vector (never through a shell), in a session of its own, with the signals as a new program
    expects them and no descriptors of this process but standard input, output and error. Returns
    once the program runs; throws std::system_error when it cannot start (ENOENT: none found).
*/
void start(std::string_view name, const std::vector<std::string>& arguments);

/**
    Starts the program as start() does, then waits up to `seconds` for it to end. Gives its exit
    status (128 plus the signal for one that a signal ended), or nothing when it still runs by then:
    a desktop tool that runs the application it found in its own place does not end while that
    runs. The program goes on either way. Throws as start() does.
*/
std::optional<int> run(std::string_view name, const std::vector<std::string>& arguments, double seconds);

} // namespace DetachedProcess
} // namespace tolvane

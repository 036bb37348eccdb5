#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    What a problem report says about the machine it runs on, read afresh on each call from the
    kernel and the files the distribution keeps. Reading never fails: what cannot be read is
    left out or named "unknown". The file lists are parameters so tests can point elsewhere. Any
    thread.
*/
namespace SystemFacts {

/** The running kernel's release as uname(2) gives it ("6.1.0-18-amd64"); "" when it cannot. */
std::string kernelRelease();

/** The os-release files in the order the format prescribes. */
std::vector<std::filesystem::path> osReleaseFiles();

/**
    PRETTY_NAME, else NAME, of the first of `osRelease` that exists ("Debian GNU/Linux 12
    (bookworm)"), with the file's shell-style quoting undone; nothing when it names neither.
*/
std::optional<std::string>
distributionName(const std::vector<std::filesystem::path>& osRelease = osReleaseFiles());

/** The kernel release and the distribution's name: "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))". */
std::string systemDescription();

/** The firmware's names of the machine: the DMI product name, else the device tree's model. */
std::vector<std::filesystem::path> modelFiles();

/**
    The first of `sources` that holds a name, up to its first zero byte and without a trailing
    line feed, with ill-formed UTF-8 replaced; "unknown" when none does.
*/
std::string modelIdentifier(const std::vector<std::filesystem::path>& sources = modelFiles());

} // namespace SystemFacts
} // namespace tolvane

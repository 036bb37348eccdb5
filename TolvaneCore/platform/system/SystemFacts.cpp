/*
 * Reads facts about the machine from uname and from small files of at most 64 KiB, turning every
 * failure into an absent or fallback value instead of an error. valueOf splits os-release text
 * into lines and hands the part after KEY= to unquoted. Every value goes through Utf8::repaired
 * before it is returned.
 */
#include "platform/system/SystemFacts.h"

#include "support/FileIO.h"
#include "support/Utf8.h"

#include <sys/utsname.h>

#include <string_view>

namespace tolvane::SystemFacts {
namespace {

constexpr std::size_t maxFileBytes = 64 * 1024;

/** A value as a shell would read it from one assignment: quotes removed, escapes undone. */
std::string unquoted(std::string_view value) {
    // Single quotes are stripped with no escape handling, because the shell takes their content
    // literally.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::string(value);
    value = value.substr(1, value.size() - 2);
    std::string out;
    // A backslash is dropped and the next character kept: "a\"b" yields a"b. A lone backslash at
    // the end is kept.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

/** The value of `key` in os-release text, or nothing when it is absent or empty. */
std::optional<std::string> valueOf(std::string_view text, std::string_view key) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Drops a trailing carriage return so files with CRLF line ends still match.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Requiring '=' right after the key keeps NAME from matching a longer key such as NAME_X.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            std::string value = unquoted(line.substr(key.size() + 1));
            // An empty value is skipped and the scan goes on, so a later line with the same key
            // can still supply one.
            if (!value.empty())
                return Utf8::repaired(value);
        }
    }
    return std::nullopt;
}

} // namespace

std::string kernelRelease() {
    utsname names{};
    if (::uname(&names) != 0)
        return {};
    return Utf8::repaired(names.release);
}

std::vector<std::filesystem::path> osReleaseFiles() {
    return {"/etc/os-release", "/usr/lib/os-release"};
}

std::optional<std::string> distributionName(const std::vector<std::filesystem::path>& osRelease) {
    for (const auto& path : osRelease) {
        const auto text = FileIO::readSmallFile(path, maxFileBytes);
        if (!text)
            continue;
        if (auto pretty = valueOf(*text, "PRETTY_NAME"))
            return pretty;
        // Only the first readable file is consulted: if it names neither key, the result is empty
        // and the next file is not tried.
        return valueOf(*text, "NAME");
    }
    return std::nullopt;
}

std::string systemDescription() {
    const std::string kernel = kernelRelease();
    const auto distribution = distributionName();
    if (!distribution)
        return kernel;
    return kernel.empty() ? *distribution : kernel + " (" + *distribution + ")";
}

std::vector<std::filesystem::path> modelFiles() {
    return {"/sys/class/dmi/id/product_name", "/sys/firmware/devicetree/base/model"};
}

std::string modelIdentifier(const std::vector<std::filesystem::path>& sources) {
    for (const auto& path : sources) {
        const auto bytes = FileIO::readSmallFile(path, maxFileBytes);
        if (!bytes)
            continue;
        std::string_view name(*bytes);
        // Device-tree strings end in a zero byte, so the name is cut there.
        name = name.substr(0, name.find('\0'));
        while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
            name.remove_suffix(1);
        if (!name.empty())
            return Utf8::repaired(name);
    }
    return "unknown";
}

} // namespace tolvane::SystemFacts

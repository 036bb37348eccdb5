#include "support/FileUrl.h"

#include "support/PercentEncoding.h"

#include <cctype>

namespace tolvane {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<std::string> FileUrl::fromPath(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    if (bytes.empty() || bytes.front() != '/')
        return std::nullopt;
    return "file://" + PercentEncoding::encode(bytes, "/");
}

std::optional<std::filesystem::path> FileUrl::toPath(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size())
        return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return std::nullopt;
    url.remove_prefix(scheme.size());
    const auto slash = url.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const auto host = url.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return std::nullopt;
    // Only the host is dropped and the slash stays, so the result is always absolute.
    url.remove_prefix(slash);
    std::string path;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (c == '?' || c == '#' || c == '\0')
            return std::nullopt;
        if (c != '%') {
            path += c;
            continue;
        }
        // An escape needs two more characters, so "%2" at the end gives nothing.
        if (i + 2 >= url.size())
            return std::nullopt;
        const int high = hexValue(url[i + 1]), low = hexValue(url[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        // For "%20" this gives 2*16+0 = 32, a space.
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return std::filesystem::path(path);
}

} // namespace tolvane

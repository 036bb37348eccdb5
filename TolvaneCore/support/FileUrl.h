#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/** file: URLs for local paths, byte for byte both ways, so any file name survives a round trip. */
namespace FileUrl {

/**
    "file://" and the absolute path with every byte outside the unreserved characters and "/"
    percent-encoded in upper case ("/home/dj/My Takes" → "file:///home/dj/My%20Takes"). A relative
    or empty path gives nothing: a URL names one place, whatever the current folder is.
*/
std::optional<std::string> fromPath(const std::filesystem::path& path);

/**
    The path of a "file:" URL with an empty or "localhost" host, percent-decoded. Anything else
    (another scheme or host, a query or fragment, a bad escape, an encoded NUL, a relative path)
    gives nothing.
*/
std::optional<std::filesystem::path> toPath(std::string_view url);

} // namespace FileUrl
} // namespace tolvane

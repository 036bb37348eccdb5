/*
 * Joins the built-in identifier prefixes with those from the user's JSON file, and matches an
 * identifier against them while ignoring letter case. The user file is read and parsed on every
 * call to prefixes. Any failure gives no user prefixes rather than an error.
 */
#include "sources/KnownDJApps.h"

#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"
#include "support/Json.h"
#include "support/TextCase.h"

#include <algorithm>

namespace tolvane::KnownDJApps {
namespace {

/** A prefix list by hand is a few hundred bytes; a file far larger is no such list. */
constexpr std::size_t userFileLimit = 1 << 20;

std::vector<std::string> userPrefixes() {
    // None comes back for a missing, unreadable or too large file, and each of these means no user
    // prefixes.
    const auto text = FileIO::readSmallFile(userFile(), userFileLimit);
    if (!text)
        return {};
    try {
        const JsonValue document = Json::parse(*text);
        std::vector<std::string> result;
        for (const auto& item : Json::array(document))
            result.push_back(Json::asString(item));
        return result;
    } catch (const JsonError&) {
        return {};
    }
}

} // namespace

std::filesystem::path userFile() {
    return XdgFolders::applicationSupport() / "dj-apps.json";
}

std::vector<std::string> prefixes() {
    std::vector<std::string> result(builtInPrefixes.begin(), builtInPrefixes.end());
    const auto extra = userPrefixes();
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

bool contains(std::string_view bundleID, const std::vector<std::string>& prefixes) {
    const std::string id = TextCase::lowercased(bundleID);
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) {
        // Each prefix is lowercased at every comparison, so "com.Guillemot.DJUCED" matches
        // "com.guillemot.djuced.app".
        return id.starts_with(TextCase::lowercased(prefix));
    });
}

} // namespace tolvane::KnownDJApps

/*
 * Turns a take's recording time and the user's names into tag text: every name goes through one
 * trimming helper, and every date through one formatter with a fixed pattern.
 */
#include "takes/TakeTagging.h"

#include "support/DateText.h"
#include "support/TextTrim.h"

namespace tolvane {
namespace {

// A missing name and a name of only white space both give nothing; any other name comes back
// trimmed, so callers never see spaces at its ends.
std::optional<std::string> given(const std::optional<std::string>& name) {
    if (!name || TextTrim::isBlank(*name))
        return std::nullopt;
    return TextTrim::trimmed(*name);
}

} // namespace

std::optional<std::string> TakeTagging::artist(const std::optional<std::string>& djName,
                                               const std::optional<std::string>& mixcloudUsername) {
    // A non-blank Mixcloud user name always wins over the DJ name.
    if (auto username = given(mixcloudUsername))
        return username;
    return given(djName);
}

std::string TakeTagging::nowPlayingArtist(const std::optional<std::string>& djName) {
    return given(djName).value_or(std::string(fallbackArtist));
}

std::string TakeTagging::title(SystemTime recorded, const TimeZone& timeZone) {
    return "Mix, " + DateText::format(recorded, "d MMM y, HH:mm", timeZone);
}

std::string TakeTagging::dayTitle(SystemTime recorded, const TimeZone& timeZone) {
    return "Mix, " + DateText::format(recorded, "d MMM y", timeZone);
}

std::string TakeTagging::releaseDate(SystemTime recorded, const TimeZone& timeZone) {
    return DateText::format(recorded, "y-MM-dd", timeZone);
}

} // namespace tolvane

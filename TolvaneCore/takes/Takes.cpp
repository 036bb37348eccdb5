/*
 * Lists the audio takes of one folder without throwing. It reads the entries, filters them by
 * extension and by an optional excluded path, and describes each one from its audio header and
 * file facts. It then orders the takes newest first.
 */
#include "takes/Takes.h"

#include "platform/files/FileFacts.h"
#include "platform/files/PcmReader.h"

#include <algorithm>

namespace tolvane::Takes {
namespace {

bool hasTakeExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // ASCII only: the rule must not follow the process locale.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension == ".caf" || extension == ".wav";
}

/** The folder's direct entries in the directory's order; none when it cannot be read to the end. */
std::vector<std::filesystem::path> entries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // The error-code increment stops at the first failure instead of throwing, and the partial
    // listing is then thrown away.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        found.push_back(it->path());
    if (error)
        return {};
    return found;
}

} // namespace

std::vector<Take> list(const std::filesystem::path& folder,
                       const std::optional<std::filesystem::path>& excluding) {
    // Both sides are normalised lexically, so "a/./b.wav" matches "a/b.wav"; links are not
    // resolved.
    const auto left = excluding ? std::optional(excluding->lexically_normal()) : std::nullopt;
    std::vector<Take> takes;
    for (const auto& entry : entries(folder)) {
        if (!hasTakeExtension(entry) || (left && entry.lexically_normal() == *left))
            continue;
        if (auto take = describe(entry))
            takes.push_back(std::move(*take));
    }
    // The stable sort keeps the directory's order among equal dates, such as takes that all fall
    // back to Take::distantPast.
    std::stable_sort(takes.begin(), takes.end(),
                     [](const Take& a, const Take& b) { return a.created > b.created; });
    return takes;
}

std::optional<Take> describe(const std::filesystem::path& url) {
    // The probe alone decides whether the entry is a take; file-system facts are asked for only
    // after it succeeds.
    const auto header = PcmReader::probe(url);
    if (!header)
        return std::nullopt;
    const auto file = FileFacts::of(url);
    Take take;
    take.url = url;
    take.created = file.created.value_or(Take::distantPast);
    take.bytes = file.bytes.value_or(0);
    take.seconds = header->seconds();
    take.sampleRate = header->sampleRate;
    take.channels = header->channels;
    return take;
}

} // namespace tolvane::Takes

/*
 * Decides whether an observed input device records the room rather than the mix. Application
 * sources and virtual devices are ruled out first. Anything else counts as a microphone if its
 * terminal word is "microphone", if its transport is in a fixed list, or if its lowercased name
 * mentions a microphone word.
 */
#include "sources/SourceObservation.h"

#include "support/TextCase.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tolvane {
namespace {

constexpr std::array<std::string_view, 5> microphoneTransports{"built-in", "bluetooth", "continuity",
                                                               "airplay", "display"};
constexpr std::array<std::string_view, 5> microphoneWords{"microphone", "webcam", "camera", "headset",
                                                          "airpods"};
constexpr std::string_view micSuffix = " mic";

// Names match by substring after lowercasing, so "Studio Webcam HD" counts. The suffix test needs
// the leading space, so neither "Comic" nor a bare "Mic" (three characters, shorter than the
// suffix) counts.
bool nameSaysMicrophone(const std::string& name) {
    const std::string lower = TextCase::lowercased(name);
    const auto containsWord = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
    return std::any_of(microphoneWords.begin(), microphoneWords.end(), containsWord) ||
           (lower.size() >= micSuffix.size() &&
            lower.compare(lower.size() - micSuffix.size(), micSuffix.size(), micSuffix) == 0);
}

} // namespace

bool SourceObservation::isMicrophone() const {
    // These exclusions come first, so a virtual device named "Loopback Mic" is still not a
    // microphone.
    if (ref.kind == SourceRef::Kind::app || transport == "virtual")
        return false;
    return inputTerminal == "microphone" ||
           std::find(microphoneTransports.begin(), microphoneTransports.end(), transport) !=
               microphoneTransports.end() ||
           nameSaysMicrophone(name);
}

} // namespace tolvane

/*
 * Keeps each advice's headline, tone and chevron direction in a table indexed by the enum, and
 * derives the spoken value from the headline.
 */
#include "ui/guide/LevelAdvice.h"

#include <array>

namespace tolvane {
namespace {

// Rows must follow LevelAdvice's declaration order, because look indexes this table by the
// enumerator's value.
constexpr std::array<AdviceLook, 7> looks{{
    {"NO SOURCE", Tone::chalk, 0},
    {"PLAY A TRACK", Tone::chalk, 0},
    {"TURN IT UP", Tone::chalk, +1},
    {"HOLD IT THERE", Tone::lime, 0},
    {"DOWN A LITTLE", Tone::amber, -1},
    {"TURN IT DOWN", Tone::red, -1},
    {"LEVEL LOCKED", Tone::lime, 0},
}};

} // namespace

const AdviceLook& LevelAdvices::look(LevelAdvice advice) {
    return looks[static_cast<std::size_t>(advice)];
}

std::string LevelAdvices::accessibilityValue(LevelAdvice advice) {
    std::string value(look(advice).headline);
    bool wordStart = true;
    // Lowercases every capital that does not follow a space, so "TURN IT UP" becomes "Turn It Up".
    for (char& c : value) {
        if (c >= 'A' && c <= 'Z' && !wordStart)
            c = static_cast<char>(c - 'A' + 'a');
        wordStart = c == ' ';
    }
    return value;
}

} // namespace tolvane

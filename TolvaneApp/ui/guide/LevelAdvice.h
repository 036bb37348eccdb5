#pragma once

#include "ui/guide/Tone.h"

#include <string>
#include <string_view>

namespace tolvane {

/** The seven situations the level coach can be in, in the order it tells them apart. */
enum class LevelAdvice { noSource, silent, quiet, good, hot, clipping, locked };

/** How the coach shows one advice. */
struct AdviceLook {
    std::string_view headline;
    /** The headline's, the pointer's and the chevrons' colour. */
    Tone tone;
    /** +1: chevrons move clockwise (turn up); -1: counter-clockwise (turn down); 0: none. */
    int chevrons;
};

namespace LevelAdvices {

const AdviceLook& look(LevelAdvice advice);
/** The gauge moves by itself only while chevrons show. */
inline bool animates(LevelAdvice advice) {
    return look(advice).chevrons != 0;
}
/** The gauge's accessibility value: the headline with each word capitalised, "Hold It There". */
std::string accessibilityValue(LevelAdvice advice);

} // namespace LevelAdvices
} // namespace tolvane

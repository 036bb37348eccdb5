/*
 * Maps each Tone to the matching Palette colour and returns Palette's reference.
 */
#include "ui/guide/Tone.h"

#include "ui/style/Palette.h"

namespace tolvane {

const QColor& colourOf(Tone tone) {
    switch (tone) {
    case Tone::ink:
        return Palette::ink();
    case Tone::panel:
        return Palette::panel();
    case Tone::chalk:
        return Palette::chalk();
    case Tone::green:
        return Palette::green();
    case Tone::lime:
        return Palette::lime();
    case Tone::amber:
        return Palette::amber();
    case Tone::red:
        return Palette::red();
    case Tone::grey:
        return Palette::grey();
    case Tone::plate:
        return Palette::plate();
    }
    // Reached only by a value outside the enum, such as one made by a cast; chalk is the fallback.
    return Palette::chalk();
}

} // namespace tolvane

#pragma once

#include "ui/style/Fonts.h"

namespace tolvane {

/**
    The system text styles the views name besides their display faces, at the desktop sizes the
    layouts were drawn for: body 13, headline 13 bold, callout 12, caption 10.
*/
namespace TextStyles {

inline constexpr FontSpec body{FontFace::system, 13};
inline constexpr FontSpec headline{FontFace::system, 13, FontWeight::bold};
inline constexpr FontSpec callout{FontFace::system, 12};
inline constexpr FontSpec caption{FontFace::system, 10};

} // namespace TextStyles
} // namespace tolvane

#pragma once

class QColor;

namespace tolvane {

/**
    A palette colour named by the guide's logic, which stays free of Qt; the drawings and widgets
    turn it into the colour with colourOf().
*/
enum class Tone { ink, panel, chalk, green, lime, amber, red, grey, plate };

const QColor& colourOf(Tone tone);

} // namespace tolvane

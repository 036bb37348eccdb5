#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

/** Number texts for users that never depend on the process locale. */
namespace NumberFormat {

/** A whole number grouped as in en_US: 44100 → "44,100", -1234567 → "-1,234,567". */
std::string grouped(std::int64_t value);

/**
    The shortest decimal that reads back as the same value, with ".0" after a whole number so it
    still reads as a real: 1954.0, 0.1, -6.4, 1e+16, and "nan", "inf" or "-inf". The 32-bit form is
    the shortest for the float itself (-6.4f gives -6.4, not its double's digits).
*/
std::string shortest(double value);
std::string shortest(float value);

/**
    `decimals` digits after the point, as printf's "%.*f" writes them in the C locale: rounded to
    the nearest with exact ties to even (2.5 → "2", 3.5 → "4"), and a negative value that rounds to
    zero keeps its sign (-0.04 → "-0.0"). Decimals are taken from 0 to 17.
*/
std::string fixed(double value, int decimals);

} // namespace NumberFormat
} // namespace tolvane

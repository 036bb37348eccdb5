#include "support/Uuid.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace tolvane {

std::string Uuid::random() {
    // sodium_init() is safe to call from any thread and any number of times.
    if (sodium_init() < 0)
        throw std::runtime_error("the system's random source cannot be used");
    std::array<std::uint8_t, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant

    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

} // namespace tolvane

#include "support/Base64.h"

#include <sodium.h>

namespace tolvane::Base64 {
namespace {

constexpr std::string_view standardAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view urlSafeAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

void startSodium() {
    // libsodium asks for sodium_init() before any other call; its codecs need nothing it sets up,
    // so a failure there is left to the calls that do.
    [[maybe_unused]] static const int started = sodium_init();
}

std::string encodedAs(std::string_view bytes, int variant) {
    startSodium();
    std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    text.pop_back(); // the terminating NUL
    return text;
}

/**
    `text` with the bits its last character holds beyond the last whole byte cleared. libsodium
    refuses such text; the platforms' decoders ignore those bits, and so do we.
*/
std::string withSpareBitsCleared(std::string_view text, std::string_view alphabet) {
    std::string cleared(text);
    const std::size_t last = cleared.find_last_not_of('=');
    if (last == std::string::npos)
        return cleared;
    const std::size_t inGroup = (last + 1) % 4;
    const std::size_t value = alphabet.find(cleared[last]);
    if ((inGroup == 2 || inGroup == 3) && value != std::string_view::npos) {
        const std::size_t spareBits = inGroup == 2 ? 4 : 2;
        cleared[last] = alphabet[value >> spareBits << spareBits];
    }
    return cleared;
}

std::optional<std::string> decodedAs(std::string_view text, int variant, std::string_view alphabet) {
    startSodium();
    const std::string canonical = withSpareBitsCleared(text, alphabet);
    std::string bytes(canonical.size() / 4 * 3 + 2, '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), canonical.data(),
                          canonical.size(), nullptr, &length, nullptr, variant) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

} // namespace

std::string encoded(std::string_view bytes) {
    return encodedAs(bytes, sodium_base64_VARIANT_ORIGINAL);
}

std::string encodedURLSafe(std::string_view bytes) {
    return encodedAs(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::optional<std::string> decoded(std::string_view text) {
    return decodedAs(text, sodium_base64_VARIANT_ORIGINAL, standardAlphabet);
}

std::optional<std::string> decodedURLSafe(std::string_view text) {
    return decodedAs(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING, urlSafeAlphabet);
}

} // namespace tolvane::Base64

// Milliseconds to redact texts shaped to make a backtracking matcher slow, at the size of a
// problem report's log tail (256 KiB) and four times it; the time should grow with the size, not
// faster. "gave up" marks a text the matcher could not finish, which comes back fully masked.
// Prints figures only.

#include "online/Secrets.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Appends `piece` until the text reaches at least `size`, so it may overshoot by up to one piece
// less a byte: "access_toke" (11 bytes) at 262144 takes 23832 pieces, 262152 bytes. An empty piece
// would never grow the text.
std::string repeated(const std::string& piece, std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += piece;
    return text;
}

struct Shape {
    const char* name;
    std::string (*make)(std::size_t size);
};

// Each maker is a captureless lambda, so it converts to the plain function pointer in `Shape`.
// Texts with a fixed prefix or tail come out a little longer than the size asked for.
const Shape shapes[] = {
    {"plain letters", [](std::size_t n) { return std::string(n, 'a'); }},
    {"name prefixes", [](std::size_t n) { return repeated("access_toke", n); }},
    {"names without values", [](std::size_t n) { return repeated("\"access_token\" ", n); }},
    {"names with colons", [](std::size_t n) { return repeated("\"client_secret\":", n); }},
    {"unterminated value", [](std::size_t n) { return "\"access_token\":\"" + std::string(n, 'a'); }},
    {"blanks around colon",
     [](std::size_t n) {
         // Half the size of blanks on each side of the colon: at 256 KiB that is 131072 blanks
         // twice plus the 14-byte name and the colon, 262159 bytes.
         return "\"access_token\"" + std::string(n / 2, ' ') + ":" + std::string(n / 2, ' ');
     }},
    {"query tokens", [](std::size_t n) { return repeated("?access_token=0123456789abcdef&x=1\n", n); }},
    {"invalid UTF-8", [](std::size_t n) { return repeated("\xff\xc3 access_token", n); }},
    {"one long query", [](std::size_t n) { return "?" + repeated("a=1&", n); }},
    {"question marks", [](std::size_t n) { return std::string(n, '?'); }},
    {"encoded values", [](std::size_t n) { return "access_token%3D" + repeated("%2F", n) + " tail"; }},
    {"escaped JSON value", [](std::size_t n) { return "\\\"access_token\\\":\\\"" + repeated("\\n", n); }},
    {"multipart lines",
     [](std::size_t n) { return "name=\"client_secret\"\r\n\r\n" + repeated("line\r\n", n) + "--B--"; }},
    {"multipart headers",
     [](std::size_t n) { return "name=\"client_secret\"\r\n" + repeated("line\r\n", n); }},
    {"escaped blanks", [](std::size_t n) { return "\\\"access_token\\\"" + repeated("\\n", n); }},
    {"authorization values", [](std::size_t n) { return repeated("Authorization: Bearer ", n); }},
};

} // namespace

int main() {
    std::printf("%-24s %12s %12s\n", "shape", "256 KiB ms", "1 MiB ms");
    for (const Shape& shape : shapes) {
        std::printf("%-24s", shape.name);
        // 256 KiB and 1 MiB, so a time that grows with the size shows as roughly four times the
        // first column.
        for (const std::size_t size : {std::size_t(256) * 1024, std::size_t(1024) * 1024}) {
            const std::string text = shape.make(size);
            // The text is built before the clock starts, so only the redaction is timed.
            const auto start = std::chrono::steady_clock::now();
            const std::string result = tolvane::Secrets::redacted(text);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            // A whole result of "[redacted]" counts as giving up only for texts over 64 bytes;
            // every shape here is far longer.
            const bool gaveUp = result == "[redacted]" && text.size() > 64;
            std::printf(" %12.1f%s", took.count(), gaveUp ? " (gave up)" : "");
        }
        std::printf("\n");
    }
}

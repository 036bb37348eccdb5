/*
 * Tests two percent encoders. The first keeps letters, marks and digits of any script, escapes
 * everything else as uppercase %XX of its UTF-8 bytes, and passes invalid UTF-8 through unchanged.
 * The second keeps only the ASCII unreserved characters plus a set the caller gives.
 */
#include "support/PercentEncoding.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

TEST(PercentEncoding, KeepsOnlyLettersMarksAndDigitsOfATokenPlain) {
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"abcXYZ0189", "abcXYZ0189"},
        {"a/b+c=d&e f.g-h_i~", "a%2Fb%2Bc%3Dd%26e%20f%2Eg%2Dh%5Fi%7E"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"e\xcc\x81", "e\xcc\x81"},           // a combining mark stays
        {"\xd9\xa3", "\xd9\xa3"},             // an Arabic-Indic digit stays
        {"\xf0\x9f\x8e\xa7", "%F0%9F%8E%A7"}, // a symbol goes as its UTF-8 bytes
        {"bad \xff", "bad \xff"},             // not UTF-8: unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentEncoding::encodeKeepingLettersAndDigits(c.text), c.encoded) << c.text;
    // query() escapes the pairs like encode() with nothing extra kept, so the dots stay, ':' and
    // '/' become %3A and %2F, and a space becomes %20 rather than '+'.
    EXPECT_EQ(
        PercentEncoding::query({{"client_id", "a b"}, {"redirect_uri", "http://127.0.0.1:5000/mixcloud"}}),
        "client_id=a%20b&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2Fmixcloud");
}

TEST(PercentEncoding, EscapesEveryByteButTheUnreservedAndTheKeptOnes) {
    const struct {
        std::string text;
        std::string alsoKept;
        std::string encoded;
    } cases[] = {
        {"", "", ""},
        {"AZaz09-._~", "", "AZaz09-._~"},
        {"a b/c?d#e&f=g+h%i", "", "a%20b%2Fc%3Fd%23e%26f%3Dg%2Bh%25i"},
        {"/m/J\xc3\xb6rg & co.caf", "/", "/m/J%C3%B6rg%20%26%20co.caf"},
        {"a:b@c!", ":@", "a:b@c%21"},
        {"bad \xff\x7f", "", "bad%20%FF%7F"},
        {std::string("a\0b\0", 4), "/", "a%00b%00"}, // a NUL byte does not end the text
    };
    // Unlike the first encoder, invalid UTF-8 here is escaped byte by byte, and any byte listed in
    // alsoKept stays plain wherever it occurs.
    for (const auto& c : cases)
        EXPECT_EQ(PercentEncoding::encode(c.text, c.alsoKept), c.encoded) << c.text;
}

} // namespace

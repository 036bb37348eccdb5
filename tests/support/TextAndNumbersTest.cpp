/*
 * Pins the text and number helpers with tables of inputs and expected outputs, each row looped
 * over with its input streamed into the failure message. Times, number text, rounding, trimming,
 * integer and Base64 parsing, UTF-8 repair, grapheme cuts and first-letter uppercasing each get
 * their edge cases.
 */
#include "support/Base64.h"
#include "support/Graphemes.h"
#include "support/IntegerText.h"
#include "support/Iso8601.h"
#include "support/NumberFormat.h"
#include "support/Rounding.h"
#include "support/TextCase.h"
#include "support/TextTrim.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

using namespace tolvane;

TEST(Iso8601, FormatsUtcWholeSeconds) {
    // The 999 ms are dropped, not rounded up, because format writes whole seconds.
    const auto t = SystemTime(std::chrono::seconds(1797268427)) + std::chrono::milliseconds(999);
    EXPECT_EQ(Iso8601::format(t), "2026-12-14T17:13:47Z");
    EXPECT_EQ(Iso8601::format(SystemTime{}), "1970-01-01T00:00:00Z");
}

TEST(Iso8601, ParsesUtcAndOffsetsOnly) {
    const auto utc = Iso8601::parse("2026-12-14T17:13:47Z");
    ASSERT_TRUE(utc);
    EXPECT_EQ(Iso8601::format(*utc), "2026-12-14T17:13:47Z");
    // The offset is subtracted to reach UTC, so 18:13 at +01:00 and 12:43 at −04:30 both land on
    // 17:13Z.
    EXPECT_EQ(Iso8601::parse("2026-12-14T18:13:47+01:00"), utc);
    EXPECT_EQ(Iso8601::parse("2026-12-14T12:43:47-04:30"), utc);
    EXPECT_TRUE(Iso8601::parse("2024-02-29T00:00:00Z"));

    // The refused inputs, in order: empty text, no zone, fractional seconds, a space for T, month
    // 13, a leap day in a common year, hour 24, an offset without its colon, trailing text and a
    // non-ASCII digit.
    for (const char* bad : {"", "2026-12-14T17:13:47", "2026-12-14T17:13:47.123Z", "2026-12-14 17:13:47Z",
                            "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z", "2026-12-14T24:00:00Z",
                            "2026-12-14T17:13:47+0100", "2026-12-14T17:13:47Zjunk", "２026-12-14T17:13:47Z"})
        EXPECT_FALSE(Iso8601::parse(bad)) << bad;
}

TEST(Iso8601, DatesTheClockCannotHoldGiveNothing) {
    const struct {
        const char* text;
        const char* read; ///< as formatted back; null when refused
    } cases[] = {
        {"2262-04-11T23:47:16Z", "2262-04-11T23:47:16Z"},
        {"2262-04-12T00:47:16+01:00", "2262-04-11T23:47:16Z"},
        {"2262-04-11T23:47:17Z", nullptr},
        {"2262-04-11T23:47:16-00:01", nullptr},
        {"2263-01-01T00:00:00Z", nullptr},
        {"9999-12-31T23:59:59Z", nullptr},
        {"1677-09-21T00:12:44Z", "1677-09-21T00:12:44Z"},
        {"1677-09-21T00:12:43Z", nullptr},
        {"0000-01-01T00:00:00Z", nullptr},
    };
    // Accepted rows sit on the last second the clock holds at each end, and refused rows lie
    // beyond it. The offset is applied before that check, so −00:01 moves the last holdable time
    // one minute past the limit, while +01:00 on the next day comes back inside.
    for (const auto& c : cases) {
        const auto read = Iso8601::parse(c.text);
        if (c.read)
            EXPECT_EQ(read ? Iso8601::format(*read) : "nothing", c.read) << c.text;
        else
            EXPECT_FALSE(read) << c.text << " read as " << Iso8601::format(*read);
    }
}

TEST(NumberFormat, GroupsDigitsAsEnUs) {
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {44100, "44,100"},
                 {-1234567, "-1,234,567"},
                 {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberFormat::grouped(c.value), c.text);
}

TEST(NumberFormat, ShortestFormReadsBackAsTheSameValue) {
    const struct {
        double value;
        const char* text;
    } doubles[] = {{1954.0, "1954.0"},    {760.3, "760.3"},
                   {0.1, "0.1"},          {0.0, "0.0"},
                   {-0.0, "-0.0"},        {-6.25, "-6.25"},
                   {1e16, "1e+16"},       {1.0 / 3, "0.3333333333333333"},
                   {std::nan(""), "nan"}, {-std::numeric_limits<double>::infinity(), "-inf"}};
    // Each finite text must also read back through stod to the identical double. Whole values keep
    // a trailing .0, and 1e16 switches to exponent form.
    for (const auto& c : doubles) {
        EXPECT_EQ(NumberFormat::shortest(c.value), c.text);
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::stod(c.text), c.value) << c.text;
        }
    }
    // The float overload is shortest at float precision, so −6.4f gives −6.4, not the longer
    // digits of its widened double.
    EXPECT_EQ(NumberFormat::shortest(-6.4f), "-6.4");
    EXPECT_EQ(NumberFormat::shortest(-60.0f), "-60.0");
    EXPECT_EQ(NumberFormat::shortest(std::numeric_limits<float>::infinity()), "inf");
}

TEST(NumberFormat, FixedDecimalsAsPrintfInTheCLocale) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{-12.0, 1, "-12.0"},  {-0.04, 1, "-0.0"},
                 {-12.25, 1, "-12.2"}, {-12.35, 1, "-12.3"},
                 {2.5, 0, "2"},        {3.5, 0, "4"},
                 {-59.6, 0, "-60"},    {1e20, 0, "100000000000000000000"},
                 {0.1, 3, "0.100"},    {std::nan(""), 1, "nan"}};
    // Each row is also compared with snprintf's %.*f. Ties therefore go to even where the binary
    // value is exact, 2.5 to 2 and −12.25 to −12.2, while −12.35 is stored just short of the half
    // and becomes −12.3.
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFormat::fixed(c.value, c.decimals), c.text) << c.value;
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*f", c.decimals, c.value);
        EXPECT_EQ(NumberFormat::fixed(c.value, c.decimals), printed) << c.value;
    }
    // 309 integer digits, the point, one decimal and the sign make 312 characters.
    EXPECT_EQ(NumberFormat::fixed(-std::numeric_limits<double>::max(), 1).size(), 312u);
}

TEST(Rounding, HalvesGoAwayFromZero) {
    const struct {
        double value;
        std::int64_t count;
    } cases[] = {{0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -1}, {-2.5, -3}, {2.4999, 2}, {0.0, 0}};
    // Unlike printf above, halves go away from zero, so 2.5 counts 3, and halfAwayFromZero must
    // agree with toCount on each row.
    for (const auto& c : cases) {
        EXPECT_EQ(Rounding::toCount(c.value), c.count) << c.value;
        EXPECT_EQ(Rounding::halfAwayFromZero(c.value), static_cast<double>(c.count)) << c.value;
    }
    EXPECT_EQ(Rounding::toCount(std::nan("")), 0);
    EXPECT_EQ(Rounding::toCount(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Rounding::toCount(-1e300), std::numeric_limits<std::int64_t>::min());
}

TEST(TextTrim, UnicodeWhiteSpaceAtBothEnds) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  DJ K\t\n", "DJ K"},
        {"\u00a0\u2003Ana\u3000", "Ana"},
        {"\u2028\u2029\u0085x\r\v\f", "x"},
        {"a  b", "a  b"},
        {"\u200bword\u200b", "\u200bword\u200b"},
        {" \xff ", "\xff"},
        {"", ""},
        {" \t ", ""},
    };
    // Only white space at the ends goes. Inner runs stay, a character that is not white space
    // survives at both ends, and an ill-formed byte is kept; isBlank holds exactly when trimming
    // leaves nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(TextTrim::trimmed(c.text), c.trimmed) << c.text;
        EXPECT_EQ(TextTrim::isBlank(c.text), std::string(c.trimmed).empty()) << c.text;
    }
}

TEST(IntegerText, ReadsASignAndDigitsThatFit64Bits) {
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {{"0", 0},
                 {"12", 12},
                 {"+12", 12},
                 {"-12", -12},
                 {"007", 7},
                 {"-0", 0},
                 {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                 {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                 {"9223372036854775808", std::nullopt},
                 {"", std::nullopt},
                 {"+", std::nullopt},
                 {"-", std::nullopt},
                 {"+-1", std::nullopt},
                 {"--1", std::nullopt},
                 {" 1", std::nullopt},
                 {"1 ", std::nullopt},
                 {"1.0", std::nullopt},
                 {"twelve", std::nullopt},
                 {"\xd9\xa1", std::nullopt}}; // an Arabic-Indic digit one
    // One leading sign and leading zeros are allowed, and both int64 limits read exactly. One past
    // the maximum, sign-only or doubled signs, spaces, decimals, words and non-ASCII digits give
    // nothing.
    for (const auto& c : cases)
        EXPECT_EQ(IntegerText::parse(c.text), c.value) << c.text;
}

TEST(Base64, RoundTripsAndRefusesWhatIsNotPaddedStandardBase64) {
    const struct {
        std::string bytes;
        const char* standard;
        const char* urlSafe;
    } cases[] = {{"", "", ""},
                 {"f", "Zg==", "Zg"},
                 {"fo", "Zm8=", "Zm8"},
                 {"foo", "Zm9v", "Zm9v"},
                 {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
                 {std::string("\xfb\xff\xbf", 3), "+/+/", "-_-_"},
                 {std::string("\0\0", 2), "AAA=", "AAA"}};
    // Each row runs both ways in both alphabets. The standard form pads to a multiple of four with
    // =, and the URL-safe form drops the padding and uses - and _ for + and /.
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encoded(c.bytes), c.standard);
        EXPECT_EQ(Base64::encodedURLSafe(c.bytes), c.urlSafe);
        EXPECT_EQ(Base64::decoded(c.standard), c.bytes) << c.standard;
        EXPECT_EQ(Base64::decodedURLSafe(c.urlSafe), c.bytes) << c.urlSafe;
    }
    // Standard decoding refuses absent, excess or inner padding, spaces, newlines and the URL-safe
    // characters.
    for (const char* bad :
         {"Zg", "Zg=", "Zm9v=", "Zg===", "====", "Z===", "Zm9 v", "Zm9v\n", "-_-_", "Z=g=", "Zm=v"})
        EXPECT_FALSE(Base64::decoded(bad)) << bad;
    // URL-safe decoding refuses any padding, the standard-only characters, spaces and newlines,
    // and a length of 1 modulo 4, whose six bits cannot make a byte.
    for (const char* bad : {"Zg==", "Zm8=", "+/+/", "Z", "Zm9vY", "Zm 9", "Zm9v\n"})
        EXPECT_FALSE(Base64::decodedURLSafe(bad)) << bad;
}

TEST(Base64, IgnoresTheBitsTheLastCharacterHoldsBeyondTheLastByte) {
    // "h" and "9" differ from the canonical "g" and "8" only in bits that hold no byte.
    EXPECT_EQ(Base64::decoded("Zh=="), "f");
    EXPECT_EQ(Base64::decoded("Zm9="), "fo");
    EXPECT_EQ(Base64::decodedURLSafe("Zh"), "f");
    EXPECT_EQ(Base64::decodedURLSafe("Zm9"), "fo");
    // "__9" is 18 bits. '9' gives its top four bits, all ones, and its low two are dropped,
    // leaving two 0xff bytes.
    EXPECT_EQ(Base64::decodedURLSafe("__9"), std::string("\xff\xff", 2));
}

TEST(Utf8, RepairReplacesEachIllFormedPartAndKeepsTheRest) {
    const struct {
        std::string bytes;
        std::string repaired;
    } cases[] = {{"plain caf\xc3\xa9", "plain caf\xc3\xa9"},
                 {std::string("a\xff") + "b", std::string("a\xef\xbf\xbd") + "b"},
                 // A sequence cut short is one replacement; a stray continuation byte is another.
                 {std::string("\xe2\x82") + "x\x80", std::string("\xef\xbf\xbd") + "x\xef\xbf\xbd"},
                 {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // a surrogate
                 {std::string("nul\0kept", 8), std::string("nul\0kept", 8)}};
    // Valid bytes, an embedded NUL among them, pass through unchanged, and the surrogate row gets
    // one replacement per byte.
    for (const auto& c : cases)
        EXPECT_EQ(Utf8::repaired(c.bytes), c.repaired);
}

TEST(Graphemes, CutsBetweenCharactersAsPeopleCountThem) {
    const std::string accent = "e\xcc\x81";                      // e and a combining acute
    const std::string flag = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"; // regional indicators D and E
    const std::string text = "a" + accent + flag + "z";
    // Counts are in user-perceived characters. The accented e and the flag count one each, so text
    // holds four, and any count of four or more returns all of it.
    EXPECT_EQ(Graphemes::first(text, 2), "a" + accent);
    EXPECT_EQ(Graphemes::first(text, 3), "a" + accent + flag);
    EXPECT_EQ(Graphemes::last(text, 2), flag + "z");
    EXPECT_EQ(Graphemes::last(text, 3), accent + flag + "z");
    EXPECT_EQ(Graphemes::first(text, 4), text);
    EXPECT_EQ(Graphemes::last(text, 4), text);
    EXPECT_EQ(Graphemes::last(text, 40), text);
    EXPECT_EQ(Graphemes::first(text, 0), "");
    EXPECT_EQ(Graphemes::last(text, 0), "");
    EXPECT_EQ(Graphemes::first("", 3), "");
    // Line breaks: CR LF is one character.
    EXPECT_EQ(Graphemes::last("a\r\nb", 2), "\r\nb");
}

TEST(TextCase, UppercasesTheFirstCharacterWholeAndKeepsTheRest) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"the update server could not be reached", "The update server could not be reached"},
        {"\xc3\x9f und mehr", "SS und mehr"},                           // ß maps to two letters
        {"e\xcc\x81t\xc3\xa9 the rest", "E\xcc\x81t\xc3\xa9 the rest"}, // the accent stays with its e
        {"already Upper, rest KEPT", "Already Upper, rest KEPT"},
        {"42 is no letter", "42 is no letter"},
        {"", ""},
    };
    // Only the first character changes, keeping its combining mark and possibly growing under a
    // full case mapping. Empty text and text starting with a non-letter come back as they are.
    for (const auto& c : cases)
        EXPECT_EQ(TextCase::uppercasedFirst(c.text), c.expected) << c.text;
}

#include "online/Secrets.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolvane;

namespace {

struct RedactionCase {
    const char* what;
    std::string text;
    std::string expected;
};

void PrintTo(const RedactionCase& c, std::ostream* out) {
    *out << c.what;
}

class SecretsRedaction : public testing::TestWithParam<RedactionCase> {};

TEST_P(SecretsRedaction, MasksNameAndValue) {
    EXPECT_EQ(Secrets::redacted(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecretsRedaction,
    testing::Values(
        RedactionCase{"plain text", "take: started, Deck A (2 ch) at 48000 Hz",
                      "take: started, Deck A (2 ch) at 48000 Hz"},
        RedactionCase{"query", "GET /me/?access_token=abc.DEF-123&metadata=1",
                      "GET /me/?[redacted]&metadata=1"},
        // The flows write tokens percent-encoded: an escaped ampersand or quote is still value.
        RedactionCase{"encoded value", "GET /me/?access_token=a%26b%22c%2F%3D&x=1",
                      "GET /me/?[redacted]&x=1"},
        RedactionCase{"empty value", "client_id=x&client_secret=&code=9", "client_id=x&[redacted]&code=9"},
        RedactionCase{"capitals", "ACCESS_TOKEN=Zz9", "[redacted]"},
        RedactionCase{"inside a word", "myaccess_token=abc rest", "my[redacted] rest"},
        RedactionCase{"value ends at quote", R"(url="https://x/?access_token=abc" next)",
                      R"(url="https://x/?[redacted]" next)"},
        RedactionCase{"value ends at single quote", "'access_token=abc'", "'[redacted]'"},
        RedactionCase{"value ends at angle bracket", "<a href=?access_token=abc>x</a>",
                      "<a href=?[redacted]>x</a>"},
        RedactionCase{"value ends at line feed", "access_token=abc\nnext line", "[redacted]\nnext line"},
        RedactionCase{"value ends at tab", "client_secret=s3cr3t\tcol", "[redacted]\tcol"},
        RedactionCase{"json tight", R"({"access_token":"abc","user":"dj"})", R"({[redacted],"user":"dj"})"},
        RedactionCase{"json spaced", R"({ "access_token" : "abc", "n": 1 })", R"({ [redacted], "n": 1 })"},
        RedactionCase{"json across lines", "{\"client_secret\":\n  \"s\"}", "{[redacted]}"},
        RedactionCase{"json number stays", R"({"access_token": 42})", R"({"access_token": 42})"},
        RedactionCase{"json null stays", R"({"access_token": null})", R"({"access_token": null})"},
        RedactionCase{"json capitals", R"({"Client_Secret":"x"})", R"({[redacted]})"},
        RedactionCase{"header lines", "Location: https://h/cb?access_token=abc\r\nServer: x",
                      "Location: https://h/cb?[redacted]\r\nServer: x"},
        // A semicolon does not end a value: the rest of the cookie goes with it.
        RedactionCase{"cookie header", "Cookie: access_token=abc; b=1", "Cookie: [redacted] b=1"},
        RedactionCase{"log line with both",
                      "2026-01-01T00:00:00Z mixcloud connect: code=1&client_secret=s&access_token=t",
                      "2026-01-01T00:00:00Z mixcloud connect: code=1&[redacted]&[redacted]"},
        RedactionCase{"token at the very start", "access_token=abc", "[redacted]"},
        RedactionCase{"token at the very end", "see ?access_token=", "see ?[redacted]"},
        RedactionCase{"non-ASCII around", "Café ?access_token=ünï&ö=1", "Café ?[redacted]&ö=1"},
        RedactionCase{"name without equals sign", "access_token is missing", "access_token is missing"}),
    [](const testing::TestParamInfo<RedactionCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(Secrets, QueryPatternRunsBeforeJsonPattern) {
    // The first pattern stops at the quote; the JSON member is then no longer whole.
    EXPECT_EQ(Secrets::redacted(R"({"access_token":"a=1"} access_token="x")"),
              R"({[redacted]} [redacted]"x")");
}

TEST(Secrets, BytesOutsideMatchesComeBackExactly) {
    const std::string invalid =
        std::string("\xff\xfe log \xc3") + " access_token=abc " + std::string("\x80\x00z", 3);
    EXPECT_EQ(Secrets::redacted(invalid),
              std::string("\xff\xfe log \xc3") + " [redacted] " + std::string("\x80\x00z", 3));
}

TEST(Secrets, HoldsOnLongTexts) {
    const std::string filler(256 * 1024, 'a');
    EXPECT_EQ(Secrets::redacted("access_token=" + filler), "[redacted]");
    EXPECT_EQ(Secrets::redacted("\"client_secret\":\"" + filler + "\"}"), "[redacted]}");
    EXPECT_EQ(Secrets::redacted("access_token=t " + filler + " client_secret=s"),
              "[redacted] " + filler + " [redacted]");

    // The blanks around the colon are the one run the matcher must remember to back out of.
    const std::string blanks(128 * 1024, ' ');
    EXPECT_EQ(Secrets::redacted("{\"n\":1,\"access_token\"" + blanks + ":" + blanks + "\"t\"}"),
              "{\"n\":1,[redacted]}");

    // Far longer runs exhaust the matcher's backtracking stack: the secret must still not show.
    const std::string moreBlanks(256 * 1024, ' ');
    const std::string masked =
        Secrets::redacted("{\"client_secret\"" + moreBlanks + ":" + moreBlanks + "\"s3cr3t\"}");
    EXPECT_EQ(masked.find("s3cr3t"), std::string::npos);

    // A long log tail of many lines, each with a token, and an unterminated JSON value.
    std::string lines;
    std::string expected;
    while (lines.size() < 256 * 1024) {
        lines += "GET /upload/?access_token=0123456789abcdef&x=1\n";
        expected += "GET /upload/?[redacted]&x=1\n";
    }
    EXPECT_EQ(Secrets::redacted(lines + "{\"access_token\": \"" + filler),
              expected + "{\"access_token\": \"" + filler);
}

} // namespace

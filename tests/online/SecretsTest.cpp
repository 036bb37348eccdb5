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
        RedactionCase{"name without equals sign", "access_token is missing", "access_token is missing"},
        RedactionCase{"refresh token in a form", "grant_type=refresh_token&refresh_token=r1&x=1",
                      "grant_type=refresh_token&[redacted]&x=1"},
        RedactionCase{"refresh token in JSON", R"({"refresh_token":"r1","expires_in":3600})",
                      R"({[redacted],"expires_in":3600})"},
        RedactionCase{"JSON inside a JSON string", R"({"body":"{\"access_token\":\"abc\",\"n\":1}"})",
                      R"({"body":"{[redacted],\"n\":1}"})"},
        RedactionCase{"escaped JSON with escapes in the value",
                      R"({"body":"{\"client_secret\" : \"a\\\"b\\\\\u00e9\\nc\"} tail"})",
                      R"({"body":"{[redacted]} tail"})"},
        RedactionCase{"escaped JSON across escaped lines", R"("{\n  \"refresh_token\":\n  \"r\"\n}")",
                      R"("{\n  [redacted]\n}")"},
        RedactionCase{"bearer header", "Authorization: Bearer abc.DEF-1_2~3+4/5=\r\nAccept: */*",
                      "Authorization: [redacted]\r\nAccept: */*"},
        RedactionCase{"basic header", "authorization:basic dXNlcjpwYXNz", "authorization:[redacted]"},
        RedactionCase{"bearer in JSON", R"({"Authorization": "Bearer abc", "n": 1})",
                      R"({"Authorization": "[redacted]", "n": 1})"},
        RedactionCase{"bearer in escaped JSON", R"("{\"Authorization\":\"Bearer abc\"}")",
                      R"("{\"Authorization\":\"[redacted]\"}")"},
        RedactionCase{"basic as a word", "Basic plan, Bearer bonds", "Basic plan, Bearer bonds"},
        RedactionCase{"code in a request line", "GET /mixcloud?state=S1&code=abc HTTP/1.1",
                      "GET /mixcloud?state=S1&[redacted] HTTP/1.1"},
        RedactionCase{"code first in a query", "http://127.0.0.1:5000/mixcloud?code=abc&state=S1",
                      "http://127.0.0.1:5000/mixcloud?[redacted]&state=S1"},
        RedactionCase{"every code of a query", "/cb?code=a&code=b", "/cb?[redacted]&[redacted]"},
        RedactionCase{
            "token exchange address",
            "https://www.mixcloud.com/oauth/access_token?client_id=i&redirect_uri=http%3A%2F%2F127.0.0.1"
            "%3A5000%2Fmixcloud&client_secret=s&code=c",
            "https://www.mixcloud.com/oauth/access_token?client_id=i&redirect_uri=http%3A%2F%2F127.0.0.1"
            "%3A5000%2Fmixcloud&[redacted]&[redacted]"},
        RedactionCase{"user information", "link: tolvane://dj:pa55@takes?x=1, allowed true",
                      "link: tolvane://[redacted]@takes?x=1, allowed true"},
        RedactionCase{"user information with an @ in it", "https://a@b:c@h/p", "https://[redacted]@h/p"},
        RedactionCase{"@ after the host stays", "mail dj@example.com via https://h/p?to=a@b",
                      "mail dj@example.com via https://h/p?to=a@b"},
        RedactionCase{"code outside a query", "exit code=1, error_code=2 at ?x=1&error_code=3",
                      "exit code=1, error_code=2 at ?x=1&error_code=3"},
        RedactionCase{"encoded address in a query",
                      "?next=https%3A%2F%2Fh%2Fcb%3Faccess_token%3Dabc%2526d%26code%3Dxyz%26x%3D1 end",
                      "?next=https%3A%2F%2Fh%2Fcb%3F[redacted]%26[redacted]%26x%3D1 end"},
        RedactionCase{"encoded underscore", "access%5Ftoken=abc&x=1 client%5fsecret=s",
                      "[redacted]&x=1 [redacted]"},
        RedactionCase{"key colon value", "access_token: abc\nclient_secret:s3", "[redacted]\n[redacted]"},
        RedactionCase{"key equals value with blanks", "client_secret = s3 refresh_token\t=\t'r 1' rest",
                      "[redacted] [redacted] rest"},
        RedactionCase{"key colon quoted value", R"(access_token : "a b" rest)", "[redacted] rest"},
        RedactionCase{"key colon at line end", "access_token:\nnext", "access_token:\nnext"},
        RedactionCase{"multipart field",
                      "--B\r\nContent-Disposition: form-data; name=\"access_token\"\r\n\r\nt0k3n\r\n--B\r\n"
                      "Content-Disposition: form-data; name=\"name\"\r\n\r\nMy Mix\r\n--B--\r\n",
                      "--B\r\nContent-Disposition: form-data; [redacted]\r\n--B\r\n"
                      "Content-Disposition: form-data; name=\"name\"\r\n\r\nMy Mix\r\n--B--\r\n"},
        RedactionCase{
            "multipart field with headers and lines",
            "--B\nContent-Disposition: form-data; name=client_secret\nContent-Type: text/plain\n\nline "
            "1\nline 2\n--B--",
            "--B\nContent-Disposition: form-data; [redacted]\n--B--"}),
    [](const testing::TestParamInfo<RedactionCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(Secrets, AQuotedValueRightAfterTheNameGoesWithIt) {
    EXPECT_EQ(Secrets::redacted(R"({"access_token":"a=1"} access_token="x" client_secret='y z')"),
              R"({[redacted]} [redacted] [redacted])");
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

    EXPECT_EQ(Secrets::redacted(filler + "://" + filler + "@" + filler + "@h/"), filler + "://[redacted]@h/");
    EXPECT_EQ(Secrets::redacted("https://" + filler + "/@x"), "https://" + filler + "/@x");

    // The blanks around the colon are the one run the matcher must remember to back out of.
    const std::string blanks(128 * 1024, ' ');
    EXPECT_EQ(Secrets::redacted("{\"n\":1,\"access_token\"" + blanks + ":" + blanks + "\"t\"}"),
              "{\"n\":1,[redacted]}");

    // Far longer runs exhaust the matcher's backtracking stack: the secret must still not show.
    const std::string moreBlanks(256 * 1024, ' ');
    const std::string masked =
        Secrets::redacted("{\"client_secret\"" + moreBlanks + ":" + moreBlanks + "\"s3cr3t\"}");
    EXPECT_EQ(masked.find("s3cr3t"), std::string::npos);

    // Long values of the other forms are masked whole, with what follows them kept.
    std::string query = "GET /mixcloud?";
    while (query.size() < 256 * 1024)
        query += "a=1&";
    EXPECT_EQ(Secrets::redacted(query + "code=abc HTTP/1.1"), query + "[redacted] HTTP/1.1");
    std::string escapes;
    while (escapes.size() < 256 * 1024)
        escapes += "\\n";
    EXPECT_EQ(Secrets::redacted("{\"b\":\"{\\\"access_token\\\":\\\"" + escapes + "\\\"}\"}"),
              "{\"b\":\"{[redacted]}\"}");
    std::string lines;
    while (lines.size() < 256 * 1024)
        lines += "secret line\r\n";
    EXPECT_EQ(Secrets::redacted("name=\"refresh_token\"\r\n\r\n" + lines + "--B--\r\n"),
              "[redacted]\r\n--B--\r\n");
    EXPECT_EQ(Secrets::redacted("?next=%3Faccess_token%3D" + filler + "%26x%3D1"),
              "?next=%3F[redacted]%26x%3D1");

    // A long log tail of many lines, each with a token, and an unterminated JSON value.
    lines.clear();
    std::string expected;
    while (lines.size() < 256 * 1024) {
        lines += "GET /upload/?access_token=0123456789abcdef&x=1\n";
        expected += "GET /upload/?[redacted]&x=1\n";
    }
    EXPECT_EQ(Secrets::redacted(lines + "{\"access_token\": \"" + filler),
              expected + "{\"access_token\": \"" + filler);
}

} // namespace

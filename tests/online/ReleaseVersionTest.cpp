#include "online/ReleaseVersion.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

ReleaseVersion version(const char* text) {
    const auto parsed = ReleaseVersion::parse(text);
    if (!parsed)
        throw std::invalid_argument(std::string("not a version: ") + text);
    return *parsed;
}

} // namespace

TEST(ReleaseVersion, ReadsNumbersPrereleaseAndDescription) {
    const struct {
        const char* text;
        std::vector<std::int64_t> numbers;
        std::vector<std::string> prerelease;
        const char* description;
    } cases[] = {
        {"1.2.3", {1, 2, 3}, {}, "1.2.3"},
        {"v1.2.3", {1, 2, 3}, {}, "1.2.3"},
        {" 1.2.3 ", {1, 2, 3}, {}, "1.2.3"},
        {"\t1.2.3\xc2\xa0", {1, 2, 3}, {}, "1.2.3"}, // a tab and a no-break space
        {"+1.2", {1, 2}, {}, "+1.2"},
        {"01.2", {1, 2}, {}, "01.2"},
        {"7", {7}, {}, "7"},
        {"1.2.3.4", {1, 2, 3, 4}, {}, "1.2.3.4"},
        {"999999999.0", {999999999, 0}, {}, "999999999.0"},
        {"1.0-beta.2", {1, 0}, {"beta", "2"}, "1.0-beta.2"},
        {"v2.0-RC1", {2, 0}, {"RC1"}, "2.0-RC1"},
    };
    for (const auto& c : cases) {
        const auto parsed = ReleaseVersion::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->numbers, c.numbers) << c.text;
        EXPECT_EQ(parsed->prerelease, c.prerelease) << c.text;
        EXPECT_EQ(parsed->description, c.description) << c.text;
    }
}

TEST(ReleaseVersion, RefusesTextsThatAreNoVersion) {
    for (const char* text :
         {"",      " ",    "v",           "V1.2.3",    "1.2.3.4.5",       "1..2",       ".1",
          "1.",    "1.2-", "1.2-beta-1",  "1.2+5",     "1.2.3\n",         "\n1.2.3",    "1234567890.0",
          "-1.2",  "1.-2", "1.2-beta..1", "1.2-be_ta", "1.2-b\xc3\xa9ta", "1.\xd9\xa1", "1 .2",
          "vv1.2", "0x10"})
        EXPECT_FALSE(ReleaseVersion::parse(text)) << text;
}

TEST(ReleaseVersion, OrdersReleasesAndPrereleases) {
    const char* ascending[] = {"0.9",      "1.0-01.a",   "1.0-alpha",   "1.0-alpha.1", "1.0-alpha.beta",
                               "1.0-beta", "1.0-beta.2", "1.0-beta.11", "1.0-rc.1",    "1.0",
                               "1.0.0.1",  "1.2",        "1.10",        "2.0-RC",      "2.0-alpha"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(version(ascending[i]), version(ascending[i + 1]))
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_FALSE(version(ascending[i + 1]) < version(ascending[i])) << ascending[i + 1];
    }
}

TEST(ReleaseVersion, EqualityIgnoresTheWrittenForm) {
    const std::pair<const char*, const char*> equal[] = {
        {"1.2", "1.2.0"},
        {"1.2", "v1.2.0.0"},
        {"01.2", "1.2"},
        {"1.0-beta", "1.0-beta"},
        // The first identifiers written differently decide, and 01 and 1 are the same number.
        {"1.0-01.a", "1.0-1.b"},
    };
    for (const auto& [a, b] : equal)
        EXPECT_EQ(version(a), version(b)) << a << " == " << b;
    EXPECT_NE(version("1.0-beta"), version("1.0"));
    EXPECT_NE(version("1.0-alpha"), version("1.0-alpha.1"));
}

/*
 * Draws 200 random UUIDs and checks each one's length, its hyphen positions, that only digits and
 * upper-case hex letters fill the rest, and its version and variant digits. A set then shows that
 * no UUID repeats.
 */
#include "support/Uuid.h"

#include <gtest/gtest.h>

#include <set>

using namespace tolvane;

TEST(Uuid, RandomUuidsHaveTheStandardUpperCaseFormAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = Uuid::random();
        ASSERT_EQ(uuid.size(), 36u) << uuid;
        for (std::size_t at = 0; at < uuid.size(); ++at) {
            if (at == 8 || at == 13 || at == 18 || at == 23)
                ASSERT_EQ(uuid[at], '-') << uuid;
            else
                ASSERT_TRUE(std::isdigit(uuid[at]) || (uuid[at] >= 'A' && uuid[at] <= 'F')) << uuid;
        }
        EXPECT_EQ(uuid[14], '4') << "version 4: " << uuid;
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << "RFC 4122 variant: " << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

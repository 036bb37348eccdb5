#include "online/Mixcloud.h"

#include "platform/keychain/MemoryKeychain.h"
#include "support/LiveServices.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

TEST(Mixcloud, ReadsTheAppAndTheAccountFromTheirItems) {
    MemoryKeychain keychain;
    EXPECT_EQ(Mixcloud::App::read(keychain), std::nullopt);
    EXPECT_EQ(Mixcloud::Account::read(keychain), std::nullopt);

    keychain.add("Tolvane Mixcloud app", "client-id", "client secret");
    keychain.add("Tolvane Mixcloud", "dj-one", "t0k3n");
    EXPECT_EQ(Mixcloud::App::read(keychain), (Mixcloud::App{"client-id", "client secret"}));
    EXPECT_EQ(Mixcloud::Account::read(keychain), (Mixcloud::Account{"t0k3n", "dj-one"}));

    liveServices = false;
    EXPECT_EQ(Mixcloud::App::read(keychain), std::nullopt);
    EXPECT_EQ(Mixcloud::Account::read(keychain), std::nullopt);
    liveServices = true;
}

TEST(Mixcloud, OpensOnlyHttpsPagesOnTheWebOrigin) {
    const Mixcloud::Endpoints endpoints;
    const struct {
        const char* url;
        bool page;
    } cases[] = {
        {"https://www.mixcloud.com/dj-one/friday-mix/", true},
        {"https://WWW.Mixcloud.com:443/dj-one/friday-mix/", true},
        {"HTTPS://www.mixcloud.com/x/", true},
        {"http://www.mixcloud.com/dj-one/friday-mix/", false},
        {"https://www.mixcloud.com@evil.example/", false},
        {"https://user@www.mixcloud.com/x/", false},
        {"https://www.mixcloud.com.evil.example/x/", false},
        {"https://www.mixcloud.com:8443/x/", false},
        {"https://api.mixcloud.com/x/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"/dj-one/friday-mix/", false},
        {"https://www.mixcloud.com/a b/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mixcloud::isShowPage(c.url, endpoints), c.page) << c.url;

    const Mixcloud::Endpoints rig{"https://127.0.0.1:4001", "https://127.0.0.1:4002",
                                  "https://127.0.0.1:4003"};
    EXPECT_TRUE(Mixcloud::isShowPage("https://127.0.0.1:4002/dj/mix/", rig));
    EXPECT_FALSE(Mixcloud::isShowPage("https://127.0.0.1:4003/dj/mix/", rig));
}

} // namespace

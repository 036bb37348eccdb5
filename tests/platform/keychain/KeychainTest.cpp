/*
 * Tests the Keychain backends and the keychainRead, keychainStore and keychainDelete helpers built
 * on them. A parameterised suite runs one contract against the in-memory backend and the libsecret
 * one. The libsecret runs use a throwaway keyring and are skipped when the daemons are missing.
 * The remaining tests check the helpers' rules through MemoryKeychain's access counter and failure
 * switches, and run libsecret against the secret-tool program and against buses with no Secret
 * Service.
 */
#include "platform/keychain/Keychain.h"

#include "fixtures/TestEnvironment.h"
#include "fixtures/TestKeyring.h"
#include "platform/keychain/KeychainError.h"
#include "platform/keychain/LibsecretKeychain.h"
#include "platform/keychain/MemoryKeychain.h"
#include "support/LiveServices.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Item = Keychain::Item;

/** Turns the live services off for one test and on again after it. */
struct LiveServicesOff {
    // Switches the global flag off for the object's lifetime. The destructor sets it to true
    // rather than to whatever it was before.
    LiveServicesOff() { liveServices = false; }
    ~LiveServicesOff() { liveServices = true; }
};

// ---- The contract every backend keeps ------------------------------------------------------------

struct Backend {
    const char* name;
    bool needsKeyring;
    std::function<std::unique_ptr<Keychain>()> make;
};

void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

class KeychainContract : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam().needsKeyring) {
            if (!PrivateBus::installed() || !TestKeyring::installed())
                GTEST_SKIP()
                    << "dbus-daemon or gnome-keyring-daemon is not installed: this test needs a real "
                       "Secret Service";
            keyring = std::make_unique<TestKeyring>();
        }
        keychain = GetParam().make();
    }

    // Declared before keychain, so the keychain is destroyed first and never outlives the test
    // keyring.
    std::unique_ptr<TestKeyring> keyring;
    std::unique_ptr<Keychain> keychain;
};

TEST_P(KeychainContract, StoreReplacesTheItemsOfItsServiceOnly) {
    // The second service's name starts with the first one's, so a store or delete that matched by
    // prefix would disturb it.
    EXPECT_EQ(keychainRead(*keychain, "Tolvane Mixcloud"), std::nullopt);
    keychain->add("Tolvane Mixcloud app", "client-1", "app secret");

    keychainStore(*keychain, "Tolvane Mixcloud", "dj-one", "t0k3n/1");
    EXPECT_EQ(keychainRead(*keychain, "Tolvane Mixcloud"), (Item{"dj-one", "t0k3n/1"}));
    // Storing again with another account replaces the first item rather than adding a second one
    // beside it.
    keychainStore(*keychain, "Tolvane Mixcloud", "dj-two", "t0k3n/2");
    EXPECT_EQ(keychainRead(*keychain, "Tolvane Mixcloud"), (Item{"dj-two", "t0k3n/2"}));
    EXPECT_EQ(keychainRead(*keychain, "Tolvane Mixcloud app"), (Item{"client-1", "app secret"}));

    keychainDelete(*keychain, "Tolvane Mixcloud");
    EXPECT_EQ(keychainRead(*keychain, "Tolvane Mixcloud"), std::nullopt);
    EXPECT_EQ(keychainRead(*keychain, "Tolvane Mixcloud app"), (Item{"client-1", "app secret"}));
    // Deleting what is not there is no error.
    EXPECT_NO_THROW(keychain->removeAll("Tolvane Mixcloud"));
}

TEST_P(KeychainContract, RemoveTakesEveryItemOfTheService) {
    keychain->add("Tolvane Mixcloud", "dj-one", "a");
    keychain->add("Tolvane Mixcloud", "dj-two", "b");
    keychain->removeAll("Tolvane Mixcloud");
    EXPECT_EQ(keychain->find("Tolvane Mixcloud"), std::nullopt);
}

TEST_P(KeychainContract, ReadsTheSecretAsUtf8) {
    // The secret holds one byte that is not valid UTF-8. find must return the secret with only
    // that byte replaced and the valid accented character kept, and the account name must come
    // back unchanged.
    keychain->add("Tolvane Mixcloud", "dj é", std::string("caf\xc3\xa9 \xff!"));
    EXPECT_EQ(keychain->find("Tolvane Mixcloud"), (Item{"dj é", "caf\xc3\xa9 \xef\xbf\xbd!"}));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, KeychainContract,
    testing::Values(Backend{"memory", false, [] { return std::make_unique<MemoryKeychain>(); }},
                    Backend{"libsecret", true, [] { return std::make_unique<LibsecretKeychain>(); }}),
    [](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// ---- The application's rules ---------------------------------------------------------------------

TEST(Keychain, ReadsNothingWithoutTouchingTheKeychainWhileLiveServicesAreOff) {
    MemoryKeychain keychain;
    keychain.add("Tolvane Mixcloud", "dj", "t0k3n");
    // accesses counts calls into the backend, so an unchanged count shows the read never reached
    // it.
    const std::size_t before = keychain.accesses();
    {
        LiveServicesOff off;
        EXPECT_EQ(keychainRead(keychain, "Tolvane Mixcloud"), std::nullopt);
        EXPECT_EQ(keychain.accesses(), before);
        // Deleting and storing are not guarded.
        keychainStore(keychain, "Tolvane Mixcloud", "dj-two", "t2");
        EXPECT_GT(keychain.accesses(), before);
    }
    EXPECT_EQ(keychainRead(keychain, "Tolvane Mixcloud"), (Item{"dj-two", "t2"}));
}

TEST(Keychain, AnItemWithoutAccountOrSecretReadsAsNone) {
    MemoryKeychain keychain;
    // Items missing either the account or the secret are put in directly, and the read must treat
    // both as no item.
    keychain.insert({"Tolvane Mixcloud", std::nullopt, "t0k3n"});
    EXPECT_EQ(keychainRead(keychain, "Tolvane Mixcloud"), std::nullopt);
    keychain.removeAll("Tolvane Mixcloud");
    keychain.insert({"Tolvane Mixcloud", "dj", std::nullopt});
    EXPECT_EQ(keychainRead(keychain, "Tolvane Mixcloud"), std::nullopt);
}

TEST(Keychain, AFailedStoreIsReportedAndKeepsWhatWasStored) {
    MemoryKeychain keychain;
    keychain.add("Tolvane Mixcloud", "dj", "old");
    // The failed store must leave the old item readable.
    keychain.setRefusesAdds(true);
    EXPECT_THROW(keychainStore(keychain, "Tolvane Mixcloud", "dj-two", "new"), KeychainError);
    EXPECT_EQ(keychainRead(keychain, "Tolvane Mixcloud"), (Item{"dj", "old"}));

    // An unavailable keychain reads as no item and deletes without error, but a store into it
    // still throws.
    keychain.setUnavailable(true);
    EXPECT_EQ(keychainRead(keychain, "Tolvane Mixcloud"), std::nullopt);
    EXPECT_NO_THROW(keychainDelete(keychain, "Tolvane Mixcloud"));
    EXPECT_THROW(keychainStore(keychain, "Tolvane Mixcloud", "dj", "new"), KeychainError);
}

// ---- The Secret Service --------------------------------------------------------------------------

TEST(LibsecretKeychain, FindsAnItemAddedWithSecretTool) {
    TEST_KEYRING_OR_SKIP(keyring);
    const std::filesystem::path secretTool = "/usr/bin/secret-tool";
    if (!std::filesystem::exists(secretTool))
        GTEST_SKIP() << "secret-tool is not installed";
    const auto folder = freshFolder("secret-tool");
    std::ofstream(folder / "secret") << "s3cr3t from the user";
    // The label, service and account given to secret-tool match what the keychain looks up, and
    // the secret comes from the file named in the child's options.
    ChildProcess tool(secretTool,
                      {"store", "--label=Tolvane Mixcloud app", "service", "Tolvane Mixcloud app", "account",
                       "client-id-1"},
                      ChildProcess::Options{{}, folder / "tool.log", folder / "secret"});
    const auto status = tool.wait(20);
    // The tool must have exited normally with status 0 within the wait.
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    LibsecretKeychain keychain;
    EXPECT_EQ(keychainRead(keychain, "Tolvane Mixcloud app"), (Item{"client-id-1", "s3cr3t from the user"}));
}

TEST(LibsecretKeychain, FailsClearlyWithoutASecretService) {
    LibsecretKeychain keychain;
    // The same checks run twice: once with no session bus, and once on a private session bus where
    // no Secret Service runs.
    const auto check = [&](const char* where) {
        EXPECT_THROW(keychain.find("Tolvane Mixcloud"), KeychainError) << where;
        EXPECT_THROW(keychain.add("Tolvane Mixcloud", "dj", "t"), KeychainError) << where;
        EXPECT_EQ(keychainRead(keychain, "Tolvane Mixcloud"), std::nullopt) << where;
        try {
            keychainStore(keychain, "Tolvane Mixcloud", "dj", "t0k3n");
            ADD_FAILURE() << where << ": the store was reported as done";
        } catch (const KeychainError& error) {
            // rfind from position 0 tests for a prefix, so the message must start with the fixed
            // text that names the service.
            EXPECT_EQ(
                std::string(error.what()).rfind("the keyring could not store \"Tolvane Mixcloud\": ", 0), 0u)
                << error.what();
            // The message must not contain the secret that was being stored.
            EXPECT_EQ(std::string(error.what()).find("t0k3n"), std::string::npos);
        }
    };
    check("no session bus");
    PRIVATE_BUS_OR_SKIP(bus, PrivateBus::Kind::session);
    check("a bus without the Secret Service");
}

} // namespace

#pragma once

#include "platform/keychain/Keychain.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    A keychain in memory for tests and sample runs. It keeps the contract of the real one: items
    in the order they were added, find() gives the first of a service and reads its secret's bytes
    as UTF-8 with bad sequences replaced, removeAll() takes every item of a service. Items may be
    put in as another program would (without an account or a secret), and the keychain can be made
    unavailable or to refuse adds, failing as the real one fails. Thread-safe.
*/
class MemoryKeychain final : public Keychain {
public:
    struct StoredItem {
        std::string service;
        std::optional<std::string> account;
        /** Bytes, as stored. */
        std::optional<std::string> secret;
        friend bool operator==(const StoredItem&, const StoredItem&) = default;
    };

    MemoryKeychain() = default;
    MemoryKeychain(const MemoryKeychain&) = delete;
    MemoryKeychain& operator=(const MemoryKeychain&) = delete;

    std::optional<Item> find(std::string_view service) override;
    void removeAll(std::string_view service, std::optional<std::string_view> keptAccount = {}) override;
    void add(std::string_view service, std::string_view account, std::string_view secret) override;

    /** Puts an item in as another program would, with no rule applied. */
    void insert(StoredItem item);
    std::vector<StoredItem> items() const;

    /** Every later call throws KeychainError, as when no Secret Service runs. */
    void setUnavailable(bool unavailable);
    /** Later adds throw KeychainError, as a keyring locked for writing does. */
    void setRefusesAdds(bool refuses);

    /** Calls of find, removeAll and add so far, failed ones included. */
    std::size_t accesses() const;

private:
    void touch();

    mutable std::mutex mutex_;
    std::vector<StoredItem> items_;
    bool unavailable_ = false;
    bool refusesAdds_ = false;
    std::size_t accesses_ = 0;
};

} // namespace tolvane

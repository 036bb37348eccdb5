/*
 * Keeps keychain items in a vector under one mutex. Each Keychain operation locks, counts itself
 * through touch(), and can be made to fail with setUnavailable or, for adds alone, with
 * setRefusesAdds. insert stores an item as given, without counting or failing, so an item that
 * lacks its account or secret can be set up for find to skip.
 */
#include "platform/keychain/MemoryKeychain.h"

#include "platform/keychain/KeychainError.h"
#include "support/Utf8.h"

#include <algorithm>

namespace tolvane {

// Runs with mutex_ held; the count goes up before the check, so a failed call still shows in
// accesses().
void MemoryKeychain::touch() {
    ++accesses_;
    if (unavailable_)
        throw KeychainError("the keyring is not available");
}

std::optional<Keychain::Item> MemoryKeychain::find(std::string_view service) {
    std::lock_guard lock(mutex_);
    touch();
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [&](const StoredItem& item) { return item.service == service; });
    if (found == items_.end() || !found->account || !found->secret)
        return std::nullopt;
    // Only the first item of the service is looked at: if it lacks an account or a secret, nothing
    // comes back even when a later item is whole. The secret is repaired on the way out, not when
    // stored.
    return Item{*found->account, Utf8::repaired(*found->secret)};
}

void MemoryKeychain::removeAll(std::string_view service, std::optional<std::string_view> keptAccount) {
    std::lock_guard lock(mutex_);
    touch();
    std::erase_if(items_, [&](const StoredItem& item) {
        // An item without an account never equals keptAccount, so it is removed along with the
        // others.
        return item.service == service && !(keptAccount && item.account == *keptAccount);
    });
}

void MemoryKeychain::add(std::string_view service, std::string_view account, std::string_view secret) {
    std::lock_guard lock(mutex_);
    touch();
    if (refusesAdds_)
        throw KeychainError("the keyring refused to add the item \"" + std::string(service) + "\"");
    // As the Secret Service does: an item with the same service and account is replaced.
    std::erase_if(items_,
                  [&](const StoredItem& item) { return item.service == service && item.account == account; });
    items_.push_back({std::string(service), std::string(account), std::string(secret)});
}

void MemoryKeychain::insert(StoredItem item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
}

std::vector<MemoryKeychain::StoredItem> MemoryKeychain::items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

void MemoryKeychain::setUnavailable(bool unavailable) {
    std::lock_guard lock(mutex_);
    unavailable_ = unavailable;
}

void MemoryKeychain::setRefusesAdds(bool refuses) {
    std::lock_guard lock(mutex_);
    refusesAdds_ = refuses;
}

std::size_t MemoryKeychain::accesses() const {
    std::lock_guard lock(mutex_);
    return accesses_;
}

} // namespace tolvane

/*
 * Keeps preferences in a map guarded by one mutex, with a second map counting each set and remove
 * per key. Every method takes the lock, so readers see whole writes.
 */
#include "support/InMemoryPreferences.h"

namespace tolvane {

InMemoryPreferences::InMemoryPreferences(std::map<std::string, PreferenceValue, std::less<>> values)
    : values_(std::move(values)) {}

std::optional<PreferenceValue> InMemoryPreferences::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

void InMemoryPreferences::set(std::string_view key, PreferenceValue value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    // The count grows even when the value equals the stored one.
    ++writes_[std::string(key)];
}

void InMemoryPreferences::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (const auto found = values_.find(key); found != values_.end())
        values_.erase(found);
    // Removing a key that is absent still counts as a write.
    ++writes_[std::string(key)];
}

std::size_t InMemoryPreferences::writes() const {
    std::lock_guard lock(mutex_);
    std::size_t total = 0;
    for (const auto& [key, count] : writes_)
        total += count;
    return total;
}

std::size_t InMemoryPreferences::writes(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = writes_.find(key);
    return found == writes_.end() ? 0 : found->second;
}

std::map<std::string, PreferenceValue, std::less<>> InMemoryPreferences::values() const {
    std::lock_guard lock(mutex_);
    // This is a copy made under the lock, so later writes don't change it.
    return values_;
}

} // namespace tolvane

#pragma once

#include "support/Preferences.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace tolvane {

/**
    Preferences that live only in memory, for tests: any kind under any key, read by the same rules
    as the file, and a count of every write so a test can tell "wrote the same value again" from
    "wrote nothing". Thread-safe.
*/
class InMemoryPreferences final : public Preferences {
public:
    InMemoryPreferences() = default;
    explicit InMemoryPreferences(std::map<std::string, PreferenceValue, std::less<>> values);

    std::optional<PreferenceValue> object(std::string_view key) const override;
    void set(std::string_view key, PreferenceValue value) override;
    void remove(std::string_view key) override;

    /** set() and remove() calls so far, and those for one key. */
    std::size_t writes() const;
    std::size_t writes(std::string_view key) const;
    /** Everything stored now. */
    std::map<std::string, PreferenceValue, std::less<>> values() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, PreferenceValue, std::less<>> values_;
    std::map<std::string, std::size_t, std::less<>> writes_;
};

} // namespace tolvane

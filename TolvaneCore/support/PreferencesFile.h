#pragma once

#include "support/Preferences.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace tolvane {

/**
    Preferences kept in one JSON file: an object from key to value, where Booleans, integers, reals,
    texts, lists and dictionaries are JSON's own and the other kinds are tagged objects:
    {"$data": base64}, {"$date": "2026-09-19T21:04:05Z"}, {"$url": "file:///…"}. A dictionary that
    would read as a tag (one member named "$data", "$date", "$url" or "$dictionary") is written
    inside {"$dictionary": …} so it reads back as a dictionary.

    The file is read once, when the store is made. A missing, empty or damaged file (something
    other than a regular file among them, or one over 16 MiB) reads as no preferences and is left as it is
   until the next write. Every write replaces the whole file atomically; a file that could not be read or
   understood is first renamed aside with the suffix
    ".unreadable" ("-2", "-3", … when that name is taken) so the user's earlier settings are not
    lost; when it cannot be moved aside, nothing is written. A write that fails is dropped
    silently: the value stays in memory for the rest of the run and goes to disk with the next
    write. Thread-safe; not copyable.
*/
class PreferencesFile final : public Preferences {
public:
    explicit PreferencesFile(std::filesystem::path file);
    PreferencesFile(const PreferencesFile&) = delete;
    PreferencesFile& operator=(const PreferencesFile&) = delete;

    std::optional<PreferenceValue> object(std::string_view key) const override;
    void set(std::string_view key, PreferenceValue value) override;
    void remove(std::string_view key) override;

private:
    void load();
    void persist();
    bool keepUnreadableAside();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, PreferenceValue, std::less<>> values_;
    bool unreadable_ = false; ///< the file holds something that must be moved aside before writing
};

} // namespace tolvane

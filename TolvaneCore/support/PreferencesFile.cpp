/*
 * Keeps preferences as one JSON object in a file and in an in-memory map that is the single source
 * for reads. The constructor runs load once; decode turns each member into a PreferenceValue, and
 * a member it cannot read is skipped. set and remove change the map under the mutex, then persist
 * re-encodes the whole map and writes it atomically. Kinds JSON lacks become one-member tagged
 * objects, so encode and decodeTagged must agree on the tags. unreadable_ is raised by load and
 * cleared only once the old file is moved aside, and persist writes nothing while that move fails.
 */
#include "support/PreferencesFile.h"

#include "support/Base64.h"
#include "support/FileIO.h"
#include "support/Json.h"

#include <array>
#include <cmath>
#include <limits>
#include <system_error>

namespace tolvane {
namespace {

// The tag names encode writes and decodeTagged recognizes; looksTagged tests a dictionary against
// all four, "$dictionary" included, so a lone "$dictionary" member is wrapped as well.
constexpr const char* dataTag = "$data";
constexpr const char* dateTag = "$date";
constexpr const char* urlTag = "$url";
constexpr const char* dictionaryTag = "$dictionary";
constexpr std::array<const char*, 4> tags{dataTag, dateTag, urlTag, dictionaryTag};
// Far above any settings the application keeps; a larger file, a pipe or a device is no preferences
// file and is kept aside like a damaged one.
constexpr std::size_t largestFile = 16 << 20;

std::string base64(const PreferenceValue::Data& bytes) {
    return Base64::encoded(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<PreferenceValue::Data> fromBase64(const std::string& text) {
    const auto bytes = Base64::decoded(text);
    if (!bytes)
        return std::nullopt;
    return PreferenceValue::Data(bytes->begin(), bytes->end());
}

// True only for a dictionary with exactly one member whose name is a tag; unwrapped, {"$url": "x"}
// would read back as a URL instead of a dictionary.
bool looksTagged(const PreferenceValue::Dictionary& members) {
    if (members.size() != 1)
        return false;
    for (const auto tag : tags)
        if (members.begin()->first == tag)
            return true;
    return false;
}

// Recursive, so every nested dictionary gets its own tag check.
JsonValue encode(const PreferenceValue& value) {
    using Kind = PreferenceValue::Kind;
    switch (value.kind()) {
    case Kind::boolean:
        return *value.boolean();
    case Kind::integer:
        return *value.integer();
    case Kind::real:
        return *value.real();
    case Kind::text:
        return *value.text();
    case Kind::data:
        return JsonValue{{dataTag, base64(*value.data())}};
    case Kind::date:
        return JsonValue{{dateTag, Iso8601::format(*value.date())}};
    case Kind::url:
        return JsonValue{{urlTag, value.url()->text}};
    case Kind::list: {
        JsonValue items = JsonValue::array();
        for (const auto& item : *value.list())
            items.push_back(encode(item));
        return items;
    }
    // The members are encoded first; the wrap is decided on the dictionary's own member names
    // only.
    case Kind::dictionary: {
        JsonValue members = JsonValue::object();
        for (const auto& [name, member] : *value.dictionary())
            members[name] = encode(member);
        if (looksTagged(*value.dictionary()))
            return JsonValue{{dictionaryTag, std::move(members)}};
        return members;
    }
    }
    return nullptr;
}

// Declared ahead because decode and decodeMembers call each other.
std::optional<PreferenceValue> decode(const JsonValue& json);

// One member that fails to decode fails the whole dictionary.
std::optional<PreferenceValue> decodeMembers(const JsonValue& object) {
    PreferenceValue::Dictionary members;
    for (const auto& [name, member] : object.items()) {
        auto value = decode(member);
        if (!value)
            return std::nullopt;
        members.emplace(name, std::move(*value));
    }
    return PreferenceValue(std::move(members));
}

/** The kind a one-member tagged object stands for; nothing when its content does not fit the tag. */
std::optional<PreferenceValue> decodeTagged(const std::string& tag, const JsonValue& content) {
    // The content is decoded member by member and not tested as a tag itself, which is what lets
    // {"$dictionary": {"$url": "x"}} come back as a dictionary holding the text "x".
    if (tag == dictionaryTag && content.is_object())
        return decodeMembers(content);
    if (!content.is_string())
        return std::nullopt;
    const auto& text = content.get_ref<const std::string&>();
    if (tag == dataTag) {
        if (auto bytes = fromBase64(text))
            return PreferenceValue(std::move(*bytes));
    } else if (tag == dateTag) {
        if (const auto date = Iso8601::parse(text))
            return PreferenceValue(*date);
    } else if (tag == urlTag) {
        // Any text is accepted as a URL; it is not parsed.
        return PreferenceValue(PreferenceValue::Url{text});
    }
    // Bad base64, an unparseable date or an unknown tag gives nothing, and decode then reads the
    // object as a plain dictionary.
    return std::nullopt;
}

/** Nothing for JSON that this store never writes (null, a number out of range). */
std::optional<PreferenceValue> decode(const JsonValue& json) {
    switch (json.type()) {
    case JsonValue::value_t::boolean:
        return PreferenceValue(json.get<bool>());
    case JsonValue::value_t::number_integer:
        return PreferenceValue(json.get<std::int64_t>());
    // Values above the int64_t maximum become reals: 2^63 reads as the double
    // 9.223372036854775808e18.
    case JsonValue::value_t::number_unsigned: {
        const auto number = json.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return PreferenceValue(static_cast<std::int64_t>(number));
        return PreferenceValue(static_cast<double>(number));
    }
    case JsonValue::value_t::number_float: {
        const double number = json.get<double>();
        if (!std::isfinite(number))
            return std::nullopt;
        return PreferenceValue(number);
    }
    case JsonValue::value_t::string:
        return PreferenceValue(json.get<std::string>());
    case JsonValue::value_t::array: {
        PreferenceValue::List items;
        for (const auto& item : json) {
            auto value = decode(item);
            if (!value)
                return std::nullopt;
            items.push_back(std::move(*value));
        }
        return PreferenceValue(std::move(items));
    }
    case JsonValue::value_t::object:
        // Only a one-member object can be a tag; larger objects go straight to decodeMembers.
        if (json.size() == 1)
            if (auto tagged = decodeTagged(json.begin().key(), json.begin().value()))
                return tagged;
        // A tag whose content does not fit stays what it was written as: a dictionary.
        return decodeMembers(json);
    default:
        return std::nullopt;
    }
}

// Only ASCII blanks count here.
bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// symlink_status does not follow links, so a dangling link counts as present. Any error other than
// not-found also counts as present, so the file is treated as something to move aside.
bool isPresent(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

} // namespace

PreferencesFile::PreferencesFile(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

void PreferencesFile::load() {
    // readSmallFile gives nothing for a file that is absent, too large or not a regular file. Only
    // the absent case leaves unreadable_ false, so the first write can create the file.
    const auto text = FileIO::readSmallFile(file_, largestFile);
    if (!text) {
        unreadable_ = isPresent(file_);
        return;
    }
    // An empty or blank file is no preferences, but not unreadable: the next write replaces it
    // without moving it aside.
    if (isBlank(*text))
        return;
    try {
        const JsonValue json = Json::parse(*text);
        // Valid JSON that is not an object, such as an array, is kept aside like damaged text.
        if (!json.is_object()) {
            unreadable_ = true;
            return;
        }
        // A member that does not decode is skipped without raising unreadable_, so the next
        // persist leaves it out of the file.
        for (const auto& [key, member] : json.items())
            if (auto value = decode(member))
                values_.insert_or_assign(key, std::move(*value));
    } catch (const JsonError&) {
        unreadable_ = true;
    }
}

std::optional<PreferenceValue> PreferencesFile::object(std::string_view key) const {
    // Returns a copy taken under the lock, so the caller never holds a reference into values_.
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

void PreferencesFile::set(std::string_view key, PreferenceValue value) {
    std::lock_guard lock(mutex_);
    // persist runs under the same lock, so concurrent writes reach the file one at a time, each
    // holding the whole map.
    values_.insert_or_assign(std::string(key), std::move(value));
    persist();
}

void PreferencesFile::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (const auto found = values_.find(key); found != values_.end())
        values_.erase(found);
    persist();
}

void PreferencesFile::persist() {
    // While the old file cannot be moved aside, nothing is written and the change stays in memory
    // only.
    if (unreadable_ && !keepUnreadableAside())
        return;
    // The whole map is written each time, so the file always mirrors values_.
    JsonValue json = JsonValue::object();
    for (const auto& [key, value] : values_)
        json[key] = encode(value);
    try {
        if (file_.has_parent_path())
            std::filesystem::create_directories(file_.parent_path());
        // Parent directories and the write can throw; the catch below turns either failure into
        // keeping the value in memory.
        FileIO::writeAtomically(file_, Json::pretty(json) + "\n");
    } catch (const std::exception&) {
        // Kept in memory; the next write carries it to disk.
    }
}

bool PreferencesFile::keepUnreadableAside() {
    try {
        // On success the old file is kept under a ".unreadable" name.
        FileIO::moveAside(file_, ".unreadable");
    } catch (const std::system_error&) {
        // Gone by itself in the meantime is as good as moved aside.
        if (isPresent(file_))
            return false;
    }
    // Cleared so later writes replace the file directly instead of moving it aside again.
    unreadable_ = false;
    return true;
}

} // namespace tolvane

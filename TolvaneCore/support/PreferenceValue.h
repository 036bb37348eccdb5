#pragma once

#include "support/Iso8601.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tolvane {

/**
    One stored preference with its kind kept: a Boolean, a 64-bit integer, a finite real, a text,
    bytes, a date (kept to the whole second, as the preferences file holds it), a URL as text, a
    list or a dictionary of further values. An integer and a real of the same value are different
    values, so a preference reads back as the kind it was written. A plain value; lists and
    dictionaries are shared between copies and never changed after construction.
*/
class PreferenceValue {
public:
    enum class Kind { boolean, integer, real, text, data, date, url, list, dictionary };

    using Data = std::vector<std::uint8_t>;
    struct Url {
        std::string text; ///< an absolute URL such as "file:///home/dj/Music/Tolvane/"
        bool operator==(const Url&) const = default;
    };
    using List = std::vector<PreferenceValue>;
    using Dictionary = std::map<std::string, PreferenceValue>;

    PreferenceValue(bool value);
    PreferenceValue(int value);
    PreferenceValue(std::int64_t value);
    /** Throws std::domain_error for NaN and infinities, which no preference can hold. */
    PreferenceValue(double value);
    PreferenceValue(const char* value);
    PreferenceValue(std::string value);
    PreferenceValue(Data value);
    /** Truncated to the whole second toward the past. */
    PreferenceValue(SystemTime value);
    PreferenceValue(Url value);
    PreferenceValue(List value);
    PreferenceValue(Dictionary value);

    Kind kind() const;

    /** The value when it has that kind, else null. */
    const bool* boolean() const;
    const std::int64_t* integer() const;
    const double* real() const;
    const std::string* text() const;
    const Data* data() const;
    const SystemTime* date() const;
    const Url* url() const;
    const List* list() const;
    const Dictionary* dictionary() const;

    bool operator==(const PreferenceValue& other) const;

private:
    std::variant<bool, std::int64_t, double, std::string, Data, SystemTime, Url, std::shared_ptr<const List>,
                 std::shared_ptr<const Dictionary>>
        value_;
};

} // namespace tolvane

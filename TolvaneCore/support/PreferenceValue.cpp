/*
 * Holds each preference in a variant whose alternatives follow the order of Kind. Constructors
 * normalize on the way in: an int widens to 64 bits, a real must be finite, a date is floored to
 * the second, and lists and dictionaries go behind a shared pointer to const. Accessors use
 * get_if, so asking for the wrong kind gives null.
 */
#include "support/PreferenceValue.h"

#include <cmath>
#include <stdexcept>

namespace tolvane {
namespace {

SystemTime wholeSecond(SystemTime time) {
    return std::chrono::floor<std::chrono::seconds>(time);
}

} // namespace

PreferenceValue::PreferenceValue(bool value) : value_(value) {}
// Widened so that int and int64_t values both have kind integer.
PreferenceValue::PreferenceValue(int value) : value_(std::int64_t{value}) {}
PreferenceValue::PreferenceValue(std::int64_t value) : value_(value) {}

PreferenceValue::PreferenceValue(double value) : value_(value) {
    if (!std::isfinite(value))
        throw std::domain_error("a preference cannot hold a number that is not finite");
}

// Without this overload a string literal would convert to bool, a standard conversion preferred
// over building a std::string.
PreferenceValue::PreferenceValue(const char* value) : value_(std::string(value)) {}
PreferenceValue::PreferenceValue(std::string value) : value_(std::move(value)) {}
PreferenceValue::PreferenceValue(Data value) : value_(std::move(value)) {}
// Flooring rounds toward the past even before the epoch: half a second before it becomes a whole
// second before.
PreferenceValue::PreferenceValue(SystemTime value) : value_(wholeSecond(value)) {}
PreferenceValue::PreferenceValue(Url value) : value_(std::move(value)) {}
// Copies of this value then share the one list.
PreferenceValue::PreferenceValue(List value) : value_(std::make_shared<const List>(std::move(value))) {}
PreferenceValue::PreferenceValue(Dictionary value)
    : value_(std::make_shared<const Dictionary>(std::move(value))) {}

// An alternative added out of that order would make kind() report the wrong kind.
PreferenceValue::Kind PreferenceValue::kind() const {
    // The alternatives are declared in the order of Kind.
    return static_cast<Kind>(value_.index());
}

const bool* PreferenceValue::boolean() const {
    return std::get_if<bool>(&value_);
}

const std::int64_t* PreferenceValue::integer() const {
    return std::get_if<std::int64_t>(&value_);
}

const double* PreferenceValue::real() const {
    return std::get_if<double>(&value_);
}

const std::string* PreferenceValue::text() const {
    return std::get_if<std::string>(&value_);
}

const PreferenceValue::Data* PreferenceValue::data() const {
    return std::get_if<Data>(&value_);
}

const SystemTime* PreferenceValue::date() const {
    return std::get_if<SystemTime>(&value_);
}

const PreferenceValue::Url* PreferenceValue::url() const {
    return std::get_if<Url>(&value_);
}

const PreferenceValue::List* PreferenceValue::list() const {
    const auto* shared = std::get_if<std::shared_ptr<const List>>(&value_);
    return shared ? shared->get() : nullptr;
}

const PreferenceValue::Dictionary* PreferenceValue::dictionary() const {
    const auto* shared = std::get_if<std::shared_ptr<const Dictionary>>(&value_);
    return shared ? shared->get() : nullptr;
}

bool PreferenceValue::operator==(const PreferenceValue& other) const {
    if (kind() != other.kind())
        return false;
    // Variant equality would compare the shared pointers by address, so lists and dictionaries are
    // compared here by contents. The kinds already match, so the other side's pointer is non-null.
    if (const auto* items = list())
        return *items == *other.list();
    if (const auto* members = dictionary())
        return *members == *other.dictionary();
    return value_ == other.value_;
}

} // namespace tolvane

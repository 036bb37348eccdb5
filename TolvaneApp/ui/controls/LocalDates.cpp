/*
 * Turns the environment's locale setting into an ICU locale name and writes times with ICU date
 * formats. A format is built either from a date and time style pair or from a skeleton. Each
 * thread caches the formats it has made, keyed by locale name and form. Every call sets the
 * style's time zone on the cached format before formatting, then copies ICU's UTF-16 result into a
 * QString.
 */
#include "ui/controls/LocalDates.h"

#include "support/IcuTime.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

namespace tolvane {
namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

QString qt(const icu::UnicodeString& text) {
    // ICU's buffer is UTF-16, and its length counts code units, which is what QString::fromUtf16
    // expects.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()), text.length());
}

/** "de_DE.UTF-8@euro" as ICU names it, "de_DE"; the C library's own locales as en_US_POSIX. */
std::string icuName(std::string_view posix) {
    // For "de_DE.UTF-8@euro" this finds 5, so name is "de_DE". With neither character present it
    // is npos, and substr keeps the whole text.
    const auto end = posix.find_first_of(".@");
    const auto name = posix.substr(0, end);
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    const icu::Locale locale = icu::Locale::createCanonical(std::string(name).c_str());
    // A name ICU cannot make sense of falls back to the same POSIX locale as "C".
    return locale.isBogus() ? "en_US_POSIX" : locale.getName();
}

// The formats to make one from: a date and a time style, or a skeleton of fields.
struct Form {
    int date = icu::DateFormat::kNone;
    int time = icu::DateFormat::kNone;
    std::string skeleton;

    // The defaulted ordering, by date, then time, then skeleton, lets Form serve in the std::map
    // key of format().
    auto operator<=>(const Form&) const = default;
};

std::unique_ptr<icu::DateFormat> make(const Form& form, const icu::Locale& locale) {
    // An empty skeleton selects the style pair. The skeleton forms pass kNone for both styles.
    if (form.skeleton.empty())
        return std::unique_ptr<icu::DateFormat>(
            icu::DateFormat::createDateTimeInstance(static_cast<icu::DateFormat::EStyle>(form.date),
                                                    static_cast<icu::DateFormat::EStyle>(form.time), locale));
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    const auto pattern = generator->getBestPattern(unicode(form.skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    // Any ICU failure yields nullptr rather than a half-made format.
    return U_SUCCESS(status) ? std::move(made) : nullptr;
}

// Formats are costly to make and not safe to share between threads while they format.
QString format(SystemTime time, const Form& form, const DateStyle& style) {
    thread_local std::map<std::pair<std::string, Form>, std::unique_ptr<icu::DateFormat>> made;
    auto key = std::make_pair(style.locale.name(), form);
    auto found = made.find(key);
    if (found == made.end())
        found = made.emplace(std::move(key), make(form, icu::Locale(style.locale.name().c_str()))).first;
    icu::DateFormat* dateFormat = found->second.get();
    if (!dateFormat)
        return {};
    // The zone is set on every call because one cached format serves every style sharing its
    // locale and form, whatever their zones. adoptTimeZone takes ownership, hence release().
    dateFormat->adoptTimeZone(IcuTime::zone(style.zone).release());
    icu::UnicodeString text;
    dateFormat->format(IcuTime::toUDate(time), text);
    return qt(text);
}

} // namespace

DateLocale DateLocale::fromEnvironment() {
    return fromEnvironment([](const char* variable) -> const char* { return std::getenv(variable); });
}

DateLocale DateLocale::fromEnvironment(const Lookup& lookup) {
    // An empty value counts as unset. LANG="" with nothing else set falls through to "C", that is
    // en_US_POSIX.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = lookup(variable); value && *value)
            return named(value);
    return named("C");
}

DateLocale DateLocale::named(std::string_view name) {
    return DateLocale(icuName(name));
}

namespace LocalDates {

QString timeOfDay(SystemTime time, const DateStyle& style) {
    return format(time, {icu::DateFormat::kNone, icu::DateFormat::kShort, {}}, style);
}

QString dateAndTime(SystemTime time, const DateStyle& style) {
    return format(time, {icu::DateFormat::kMedium, icu::DateFormat::kShort, {}}, style);
}

QString withFields(SystemTime time, std::string_view skeleton, const DateStyle& style) {
    return format(time, {icu::DateFormat::kNone, icu::DateFormat::kNone, std::string(skeleton)}, style);
}

} // namespace LocalDates
} // namespace tolvane

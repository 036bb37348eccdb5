#include "support/TextCompare.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace tolvane {

namespace {

// One collator per thread: building one is costly, and sharing one across threads is not
// promised safe by every ICU release.
const icu::Collator* caseBlindCollator() {
    thread_local const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getDefault(), status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    return collator.get();
}

icu::StringPiece piece(std::string_view text) {
    return icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size()));
}

} // namespace

int TextCompare::localizedCaseInsensitive(std::string_view a, std::string_view b) {
    // Folding first keeps case out of the order even where the locale's own tailoring ranks
    // capitals apart (the POSIX locale sorts in code-point order).
    auto foldedA = icu::UnicodeString::fromUTF8(piece(a)).foldCase();
    auto foldedB = icu::UnicodeString::fromUTF8(piece(b)).foldCase();
    if (const auto* collator = caseBlindCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        const auto result = collator->compare(foldedA, foldedB, status);
        if (U_SUCCESS(status))
            return result;
    }
    return foldedA.compare(foldedB);
}

bool TextCompare::equalIgnoringCase(std::string_view a, std::string_view b) {
    return icu::UnicodeString::fromUTF8(piece(a)).caseCompare(icu::UnicodeString::fromUTF8(piece(b)),
                                                              U_FOLD_CASE_DEFAULT) == 0;
}

} // namespace tolvane

/*
 * Cuts UTF-8 text at grapheme-cluster boundaries found by an ICU character break iterator. Breaks
 * holds the UText and the iterator. first walks forward from the start and last walks backward
 * from the end, taking one boundary per character.
 */
#include "support/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>
#include <stdexcept>

namespace tolvane::Graphemes {
namespace {

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

/** A character break iterator over the UTF-8 bytes in place; offsets are byte offsets. */
class Breaks {
public:
    // The UText reads the caller's bytes without copying them, so `utf8` must outlive this object.
    explicit Breaks(std::string_view utf8) {
        UErrorCode status = U_ZERO_ERROR;
        text_.reset(utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status));
        iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("cannot count characters: ") + u_errorName(status));
        iterator_->setText(text_.get(), status);
    }

    icu::BreakIterator& operator*() { return *iterator_; }

private:
    std::unique_ptr<UText, UTextCloser> text_;
    std::unique_ptr<icu::BreakIterator> iterator_;
};

} // namespace

std::string_view first(std::string_view utf8, std::size_t count) {
    Breaks breaks(utf8);
    auto& iterator = *breaks;
    int32_t end = iterator.first();
    // Each next() moves to the following boundary. For "e" plus a combining accent (3 bytes) then
    // "x", one step ends at byte 3, so first(text, 1) is "é". A count of zero yields an empty
    // slice.
    for (std::size_t n = 0; n < count; ++n) {
        const int32_t next = iterator.next();
        if (next == icu::BreakIterator::DONE)
            return utf8;
        end = next;
    }
    return utf8.substr(0, static_cast<std::size_t>(end));
}

std::string_view last(std::string_view utf8, std::size_t count) {
    Breaks breaks(utf8);
    auto& iterator = *breaks;
    int32_t start = iterator.last();
    for (std::size_t n = 0; n < count; ++n) {
        const int32_t previous = iterator.previous();
        if (previous == icu::BreakIterator::DONE)
            return utf8;
        start = previous;
    }
    return utf8.substr(static_cast<std::size_t>(start));
}

} // namespace tolvane::Graphemes

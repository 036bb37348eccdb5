#include "support/Utf8.h"

#include <unicode/ustring.h>

#include <limits>

namespace tolvane {

bool Utf8::isValid(std::string_view bytes) {
    if (bytes.size() > std::size_t(std::numeric_limits<int32_t>::max()))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // Pre-flighting measures without writing: a full buffer is the answer for valid text.
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING ||
           U_SUCCESS(status);
}

} // namespace tolvane

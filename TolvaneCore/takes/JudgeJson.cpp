#include "takes/JudgeJson.h"

#include <cmath>

namespace tolvane::JudgeJson {
namespace {

// The plain writer would put null where a number is not finite, and the judge would read a
// different document than the one meant.
void requireFinite(const JsonValue& value) {
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw JsonError("cannot write a number that is not finite");
    if (value.is_structured())
        for (const auto& item : value)
            requireFinite(item);
}

} // namespace

std::string text(const JsonValue& value) {
    requireFinite(value);
    return Json::compact(value);
}

} // namespace tolvane::JudgeJson

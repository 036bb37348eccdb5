#pragma once

#include "support/Json.h"

namespace tolvane::Json {

/**
    `value` as JSON through its to_json. JsonValue(value) leaks what its constructor had built when
    to_json throws halfway (a number that is not finite); this frees it.
*/
template <typename T>
JsonValue encoded(const T& value) {
    JsonValue json;
    to_json(json, value);
    return json;
}

} // namespace tolvane::Json

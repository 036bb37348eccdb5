#pragma once

#include "support/Json.h"

#include <string>

namespace tolvane {

/**
    The one text form in which the core writes JSON for the outside judge: compact, the members of
    every object in ascending key order, "/" written plainly, text in UTF-8 with only the escapes
    JSON requires. Pure; any thread may call it.
*/
namespace JudgeJson {

/** The bytes of `value`; throws JsonError, and writes nothing, when a number in it is not finite. */
std::string text(const JsonValue& value);

} // namespace JudgeJson
} // namespace tolvane

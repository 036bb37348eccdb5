#pragma once

#include "support/Json.h"

#include <string>
#include <vector>

namespace tolvane {

/**
    Why a setup record could not be read from JSON: a member is missing, or a value has the wrong
    JSON kind (a null, or a number not written as an integer or beyond 64 bits where an integer
    belongs). `codingPath` leads from the record being read to the value at fault: member names,
    and array positions in decimal; for a missing member it ends with that member's name. A
    JsonError, so readers of a larger document (a question batch) pass it on unchanged.
*/
class DecodingError : public JsonError {
public:
    enum class Kind { typeMismatch, keyNotFound };

    DecodingError(Kind kind, std::vector<std::string> codingPath, const std::string& description)
        : JsonError(description), kind_(kind), codingPath_(std::move(codingPath)) {}

    Kind kind() const { return kind_; }
    const std::vector<std::string>& codingPath() const { return codingPath_; }

private:
    Kind kind_;
    std::vector<std::string> codingPath_;
};

} // namespace tolvane

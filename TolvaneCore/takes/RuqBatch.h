#pragma once

#include "support/Json.h"
#include "takes/RuqQuestion.h"

#include <map>
#include <string>

namespace tolvane {

/**
    A piece of state put to the outside judge with the questions about it, keyed by question name
    ("roughness"). Each producer brings its own state record: the review requests a take summary
    with one moment, the setup guide its choice record. Written to and read from JSON as
    {"state", "questions"} when the state can be; compared when the state can be. A plain value.
*/
template <class State>
struct RuqBatch {
    State state;
    std::map<std::string, RuqQuestion> questions;

    bool operator==(const RuqBatch&) const = default;
};

template <class State>
void to_json(JsonValue& json, const RuqBatch<State>& batch) {
    json = JsonValue::object();
    json["state"] = batch.state;
    json["questions"] = JsonValue::object();
    for (const auto& [name, question] : batch.questions)
        json["questions"][name] = question;
}

/** Needs "state" and "questions"; throws JsonError. */
template <class State>
void from_json(const JsonValue& json, RuqBatch<State>& batch) {
    RuqBatch<State> read;
    read.state = Json::member(json, "state").template get<State>();
    for (const auto& [name, question] : Json::object(Json::member(json, "questions"), "questions").items())
        read.questions.emplace(name, question.template get<RuqQuestion>());
    batch = std::move(read);
}

} // namespace tolvane

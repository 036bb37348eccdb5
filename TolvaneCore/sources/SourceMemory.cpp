/*
 * Keeps the user's source choice for each set of gear and the last rate for each source, both
 * keyed by text. Both are stored as one JSON object with "choices" and "rates" members. key sorts
 * the ids so that a gear key does not depend on their order, and rates are keyed by
 * SourceRef::description. load swallows read and decode failures, while save throws and writes
 * through an atomic replace.
 */
#include "sources/SourceMemory.h"

#include "platform/files/XdgFolders.h"
#include "support/CanonicalOrder.h"
#include "support/FileIO.h"

#include <algorithm>

namespace tolvane {
namespace {

// A few hundred bytes per set of gear: anything near this is no file of ours.
constexpr std::size_t largestFile = 4 << 20;

} // namespace

std::filesystem::path SourceMemory::file() {
    return XdgFolders::applicationSupport() / "sources.json";
}

std::string SourceMemory::key(std::vector<std::string> ids) {
    // Sorts a copy, which the by-value parameter provides, so two orders of the same ids give one
    // key.
    std::stable_sort(ids.begin(), ids.end(),
                     [](const std::string& a, const std::string& b) { return CanonicalOrder::less(a, b); });
    std::string result;
    // The separator goes before every id but the first, so one id gives itself alone.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            result += '|';
        result += ids[i];
    }
    return result;
}

std::optional<SourceRef> SourceMemory::choice(const std::vector<std::string>& ids) const {
    const auto found = choices.find(key(ids));
    if (found == choices.end())
        return std::nullopt;
    return found->second;
}

void SourceMemory::remember(const SourceRef& ref, const std::vector<std::string>& ids) {
    choices[key(ids)] = ref;
}

void SourceMemory::forgetChoices() {
    choices.clear();
}

std::optional<double> SourceMemory::lastRate(const SourceRef& ref) const {
    // Rates are keyed by description, so two refs with the same description share one rate.
    const auto found = rates.find(ref.description());
    if (found == rates.end())
        return std::nullopt;
    return found->second;
}

void SourceMemory::rememberRate(double rate, const SourceRef& ref) {
    rates[ref.description()] = rate;
}

SourceMemory SourceMemory::load(const std::filesystem::path& file) {
    // None for a missing, unreadable or over-4 MiB file; each case becomes an empty memory.
    const auto text = FileIO::readSmallFile(file, largestFile);
    if (!text)
        return {};
    try {
        // get runs from_json below, and its JsonError for a member of the wrong kind is caught
        // here.
        return Json::parse(*text).get<SourceMemory>();
    } catch (const JsonError&) {
        // A damaged or foreign file is replaced by the next save.
        return {};
    }
}

void SourceMemory::save(const std::filesystem::path& file) const {
    const std::string text = Json::compact(JsonValue(*this));
    // A bare file name has no parent folder to create.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    FileIO::writeAtomically(file, text);
}

void to_json(JsonValue& json, const SourceMemory& memory) {
    JsonValue choices = JsonValue::object();
    for (const auto& [gear, ref] : memory.choices)
        choices[gear] = ref;
    JsonValue rates = JsonValue::object();
    for (const auto& [source, rate] : memory.rates)
        rates[source] = Json::finite(rate);
    json = JsonValue{{"choices", std::move(choices)}, {"rates", std::move(rates)}};
}

void from_json(const JsonValue& json, SourceMemory& memory) {
    Json::object(json, "source memory");
    // Resets first, so entries from the earlier value never mix with the decoded ones.
    memory = SourceMemory{};
    if (const auto* choices = Json::optionalMember(json, "choices"))
        for (const auto& [gear, ref] : Json::object(*choices, "choices").items())
            memory.choices[gear] = ref.get<SourceRef>();
    if (const auto* rates = Json::optionalMember(json, "rates"))
        for (const auto& [source, rate] : Json::object(*rates, "rates").items())
            memory.rates[source] = Json::asNumber(rate, "rate");
}

} // namespace tolvane

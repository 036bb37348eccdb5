/*
 * Turns a raw feed body into an UpdateFeed. parse() bounds the size, reads the JSON and runs
 * checkSignature before any field is read; the member readers then validate each field in a fixed
 * order, throwing the first Problem. canonical() rebuilds the signed bytes by dropping "sig" and
 * writing compact JSON, after nestedDeeperThan refuses documents deep enough to exhaust the stack.
 * isTrustedDownload() and downloadHosts() decide which download addresses pass, and Problem builds
 * its what() text through nameOf, carriesText and inQuotes.
 */
#include "online/UpdateFeed.h"

#include "online/ProductSite.h"
#include "online/UrlReference.h"
#include "support/Base64.h"
#include "support/Graphemes.h"
#include "support/IntegerText.h"
#include "support/TextCase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tolvane {
namespace {

using Problem = UpdateFeed::Problem;

/**
    Far deeper than any feed, and shallow enough that copying and writing the object, which
    recurse once per level, cannot exhaust a worker thread's stack on a hostile document.
*/
constexpr int maxNesting = 64;

const char* nameOf(Problem::Kind kind) {
    switch (kind) {
    case Problem::Kind::missing:
        return "missing";
    case Problem::Kind::invalid:
        return "invalid";
    case Problem::Kind::unknownKey:
        return "unknownKey";
    case Problem::Kind::untrustedHost:
        return "untrustedHost";
    case Problem::Kind::tooLarge:
        return "tooLarge";
    case Problem::Kind::notJSON:
        return "notJSON";
    case Problem::Kind::unsigned_:
        return "unsigned";
    case Problem::Kind::badSignature:
        return "badSignature";
    }
    // Reached only for a Kind value outside the named cases.
    return "unknown";
}

// These are the four kinds whose factories take a key, identifier or host. The other kinds get no
// parenthesised text in what().
bool carriesText(Problem::Kind kind) {
    return kind == Problem::Kind::missing || kind == Problem::Kind::invalid ||
           kind == Problem::Kind::unknownKey || kind == Problem::Kind::untrustedHost;
}

/** `text` in double quotes with quotes, backslashes and control characters escaped: one trace line. */
std::string inQuotes(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\u{%X}", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string descriptionOf(Problem::Kind kind, const std::string& text) {
    std::string description = nameOf(kind);
    if (carriesText(kind))
        description += "(" + inQuotes(text) + ")";
    return description;
}

// Answers true when some structured value lies `levels` steps below `value`. The count drops by
// one per step, and a structured value reached at 0 answers true. With 64, up to 64 levels of
// objects and arrays pass and a 65th is refused.
bool nestedDeeperThan(const JsonValue& value, int levels) {
    if (!value.is_structured())
        return false;
    if (levels == 0)
        return true;
    return std::any_of(value.begin(), value.end(),
                       [&](const JsonValue& inner) { return nestedDeeperThan(inner, levels - 1); });
}

/** The 64 signature bytes of base64url text without padding, or nothing. */
std::optional<std::string> signatureBytes(std::string_view text) {
    auto bytes = Base64::decodedURLSafe(text);
    // A decode failure and a wrong length both give nothing, which checkSignature reports as
    // badSignature.
    if (!bytes || bytes->size() != Ed25519::signatureBytes)
        return std::nullopt;
    return bytes;
}

const JsonValue* stringMember(const JsonValue& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? &*found : nullptr;
}

void checkSignature(const JsonValue& object, const FeedKeys::Trusted& keys) {
    const JsonValue* sig = stringMember(object, "sig");
    // "kid" is only looked up once "sig" is a string. Either one missing or not a string gives
    // unsigned_.
    const JsonValue* kid = sig ? stringMember(object, "kid") : nullptr;
    if (!sig || !kid)
        throw Problem::unsigned_();
    // An unknown kid is reported before the signature text is even decoded, which decides the case
    // a caller sees.
    const auto key = keys.find(kid->get_ref<const std::string&>());
    if (key == keys.end())
        throw Problem::unknownKey(kid->get<std::string>());
    const auto signature = signatureBytes(sig->get_ref<const std::string&>());
    if (!signature)
        throw Problem::badSignature();
    // The canonical bytes keep "kid", so the key identifier is itself covered by the signature. A
    // document too deep to write also fails as badSignature.
    const auto signedBytes = UpdateFeed::canonical(object);
    if (!signedBytes || !Ed25519::isValidSignature(*signature, *signedBytes, key->second))
        throw Problem::badSignature();
}

/** The member `key`; throws Problem missing when there is none. */
const JsonValue& requiredMember(const JsonValue& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end())
        throw Problem::missing(key);
    return *found;
}

/** The text of the member `key`; throws Problem missing or invalid. */
const std::string& requiredText(const JsonValue& object, const char* key) {
    const JsonValue& member = requiredMember(object, key);
    if (!member.is_string())
        throw Problem::invalid(key);
    return member.get_ref<const std::string&>();
}

ReleaseVersion versionMember(const JsonValue& object, const char* key) {
    const auto version = ReleaseVersion::parse(requiredText(object, key));
    if (!version)
        throw Problem::invalid(key);
    return *version;
}

// Accepts unsigned, signed and float JSON numbers, and strings through IntegerText::parse. Floats
// must be whole, non-negative and below 2^63 so the cast fits: 3.0 gives 3, while 3.5 and 1e19
// give nothing. Signed integers pass through even when negative; buildMember rejects those.
std::optional<std::int64_t> wholeNumber(const JsonValue& value) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    switch (value.type()) {
    case JsonValue::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    case JsonValue::value_t::number_integer:
        return value.get<std::int64_t>();
    case JsonValue::value_t::number_float: {
        const double number = value.get<double>();
        if (number != std::trunc(number) || number < 0 || number >= limit)
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    case JsonValue::value_t::string:
        return IntegerText::parse(value.get_ref<const std::string&>());
    default:
        return std::nullopt;
    }
}

std::int64_t buildMember(const JsonValue& object) {
    const auto build = wholeNumber(requiredMember(object, "build"));
    if (!build || *build < 0)
        throw Problem::invalid("build");
    return *build;
}

std::string urlMember(const JsonValue& object) {
    const std::string& text = requiredText(object, "url");
    const auto parsed = UrlReference::parse(text);
    // Malformed text, a scheme other than https, or no host gives invalid. A well-formed https
    // address that fails isTrustedDownload gives untrustedHost with the host as written.
    if (!parsed || !parsed->scheme || TextCase::lowercased(*parsed->scheme) != "https" ||
        !parsed->authority || parsed->authority->host.empty())
        throw Problem::invalid("url");
    if (!UpdateFeed::isTrustedDownload(text))
        throw Problem::untrustedHost(parsed->authority->host);
    return text;
}

std::string sha256Member(const JsonValue& object) {
    // The digest is lower-cased before the check, so upper-case hexadecimal is accepted and stored
    // in lower case. Any length but 64 is invalid.
    std::string digest = TextCase::lowercased(requiredText(object, "sha256"));
    const bool isHex = std::all_of(digest.begin(), digest.end(),
                                   [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (digest.size() != 64 || !isHex)
        throw Problem::invalid("sha256");
    return digest;
}

std::string notesMember(const JsonValue& object) {
    // An absent or non-string "notes" is no error and gives empty notes. Otherwise
    // Graphemes::first cuts the text to maxNoteCharacters.
    const JsonValue* notes = stringMember(object, "notes");
    if (!notes)
        return {};
    return std::string(Graphemes::first(notes->get_ref<const std::string&>(), UpdateFeed::maxNoteCharacters));
}

} // namespace

UpdateFeed::Problem::Problem(Kind kind, std::string text)
    : std::runtime_error(descriptionOf(kind, text)), kind_(kind), text_(std::move(text)) {}

std::string_view UpdateFeed::host() {
    return ProductSite::host;
}

const std::set<std::string, std::less<>>& UpdateFeed::downloadHosts() {
    // Built once, on the first call. The names are lower-cased so that isTrustedDownload can match
    // a lower-cased host.
    static const std::set<std::string, std::less<>> hosts{TextCase::lowercased(ProductSite::host),
                                                          TextCase::lowercased(ProductSite::downloadHost)};
    return hosts;
}

const std::string& UpdateFeed::feedURL() {
    static const std::string url = "https://" + std::string(host()) + "/updates.json";
    return url;
}

std::optional<std::string> UpdateFeed::canonical(const JsonValue& object) {
    // Checked before the copy, which recurses as deeply as writing does.
    if (!object.is_object() || nestedDeeperThan(object, maxNesting))
        return std::nullopt;
    JsonValue withoutSig = object;
    withoutSig.erase("sig");
    return Json::compact(withoutSig);
}

bool UpdateFeed::isTrustedDownload(std::string_view url) {
    const auto parsed = UrlReference::parse(url);
    if (!parsed || !parsed->scheme || TextCase::lowercased(*parsed->scheme) != "https")
        return false;
    const auto& authority = parsed->authority;
    const std::string host = authority ? TextCase::lowercased(authority->host) : std::string();
    // A download host with a user or password in the address is refused, even though the host
    // matches.
    if (!downloadHosts().contains(host) || (authority && (authority->user || authority->password)))
        return false;
    if (!authority || !authority->port || authority->port->empty())
        return true;
    const std::string_view port = *authority->port;
    // Leading zeros are dropped before comparing, so "0443" passes while "8443" fails. "000"
    // leaves an empty string, which fails too.
    return port.substr(std::min(port.find_first_not_of('0'), port.size())) == "443";
}

UpdateFeed UpdateFeed::parse(std::string_view bytes, const FeedKeys::Trusted& keys) {
    // Checked before parsing, so an oversized body is never handed to the JSON reader.
    if (bytes.size() > maxBytes)
        throw Problem::tooLarge();
    JsonValue object;
    try {
        object = Json::parse(bytes);
    } catch (const JsonError&) {
        throw Problem::notJSON();
    }
    if (!object.is_object())
        throw Problem::notJSON();
    // The signature is verified before any field is read. An unsigned feed with bad fields
    // therefore reports unsigned_, not missing or invalid.
    checkSignature(object, keys);

    UpdateFeed feed;
    feed.version = versionMember(object, "version");
    feed.build = buildMember(object);
    feed.url = urlMember(object);
    feed.sha256 = sha256Member(object);
    feed.notes = notesMember(object);
    feed.minimumSystemVersion = versionMember(object, "minimumSystemVersion");
    return feed;
}

bool UpdateFeed::isNewer(const ReleaseVersion& currentVersion, std::int64_t currentBuild) const {
    // The build only breaks a tie: feed 2.1 build 5 is newer than 2.1 build 4, but feed 2.0 is not
    // newer than 2.1 whatever the builds.
    return version > currentVersion || (version == currentVersion && build > currentBuild);
}

bool UpdateFeed::runs(const SystemVersion& system) const {
    // The system's major, minor and patch numbers are compared as a release version. A system
    // equal to the minimum runs the build.
    return !(ReleaseVersion{{system.major, system.minor, system.patch}, {}, {}} < minimumSystemVersion);
}

} // namespace tolvane

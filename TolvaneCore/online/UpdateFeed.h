#pragma once

#include "online/FeedKeys.h"
#include "online/ReleaseVersion.h"
#include "platform/system/SystemVersion.h"
#include "support/Json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tolvane {

/**
    The newest build as the product server's signed update feed names it. The feed is one JSON
    object of at most `maxBytes`, signed with Ed25519 by the key its "kid" names; parse() takes
    it only when the signature holds over the canonical bytes and the download is https on one
    of `downloadHosts()`, and reports the first thing wrong as a Problem. Everything here is
    pure and may run on any thread. A plain value; feeds compare field by field, versions by
    their order.

    The canonical bytes are the object without "sig" as compact JSON: no white space, members
    sorted by the bytes of their keys, "/" not escaped (the writer of support/Json). The release
    tooling signs exactly these bytes.
*/
struct UpdateFeed {
    class Problem;

    ReleaseVersion version;
    /** 0 or more; breaks ties between equal versions. */
    std::int64_t build = 0;
    /** Where the user gets the build: https on a trusted download host. */
    std::string url;
    /** The download's SHA-256 as 64 lower-case hexadecimal digits; carried, not checked here. */
    std::string sha256;
    /** At most `maxNoteCharacters` characters; empty when the feed has none. */
    std::string notes;
    /** The oldest kernel the build runs on. */
    ReleaseVersion minimumSystemVersion;

    static constexpr std::size_t maxBytes = 65536;
    static constexpr std::size_t maxNoteCharacters = 4000;

    /** The product server's host name. */
    static std::string_view host();
    /** The hosts a download may come from, in lower case. */
    static const std::set<std::string, std::less<>>& downloadHosts();
    /** Where the feed is published: "/updates.json" over https on host(). */
    static const std::string& feedURL();

    /** The bytes a signature covers; nothing when `object` is no object or is nested too deeply to write. */
    static std::optional<std::string> canonical(const JsonValue& object);

    /** True for https on a download host, without user or password, on the default port. */
    static bool isTrustedDownload(std::string_view url);

    /** The feed `bytes` holds when it is signed by one of `keys`; otherwise throws Problem. */
    static UpdateFeed parse(std::string_view bytes, const FeedKeys::Trusted& keys);

    /** A later version, or the same version with a higher build. */
    bool isNewer(const ReleaseVersion& currentVersion, std::int64_t currentBuild) const;

    /** False only when the build needs a newer system than `system`. */
    bool runs(const SystemVersion& system) const;

    friend bool operator==(const UpdateFeed&, const UpdateFeed&) = default;
};

/**
    Why a feed was refused. what() is the form the trace log writes: the case name, followed
    for the four cases that carry a text by that text quoted in parentheses, as in
    `invalid("build")` or `tooLarge`. Two problems are equal when case and text are.
*/
class UpdateFeed::Problem : public std::runtime_error {
public:
    enum class Kind {
        /** A required key is absent; the text is the key. */
        missing,
        /** A key holds a value of the wrong type or form; the text is the key. */
        invalid,
        /** "kid" names no trusted key; the text is the identifier. */
        unknownKey,
        /** A URL points at a host that is not trusted; the text is the host as written, or "". */
        untrustedHost,
        /** Longer than UpdateFeed::maxBytes. */
        tooLarge,
        /** Not a JSON object. */
        notJSON,
        /** "sig" or "kid" is absent or not a string (written "unsigned"). */
        unsigned_,
        /** The signature cannot be decoded, is not 64 bytes, or does not verify. */
        badSignature,
    };

    static Problem missing(std::string key) { return {Kind::missing, std::move(key)}; }
    static Problem invalid(std::string key) { return {Kind::invalid, std::move(key)}; }
    static Problem unknownKey(std::string kid) { return {Kind::unknownKey, std::move(kid)}; }
    static Problem untrustedHost(std::string host) { return {Kind::untrustedHost, std::move(host)}; }
    static Problem tooLarge() { return {Kind::tooLarge, {}}; }
    static Problem notJSON() { return {Kind::notJSON, {}}; }
    static Problem unsigned_() { return {Kind::unsigned_, {}}; }
    static Problem badSignature() { return {Kind::badSignature, {}}; }

    Kind kind() const { return kind_; }
    /** The key, identifier or host; empty for the cases that carry none. */
    const std::string& text() const { return text_; }

    friend bool operator==(const Problem& a, const Problem& b) {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }

private:
    Problem(Kind kind, std::string text);

    Kind kind_;
    std::string text_;
};

} // namespace tolvane

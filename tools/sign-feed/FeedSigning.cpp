#include "FeedSigning.h"

#include "online/UpdateFeed.h"
#include "platform/crypto/Ed25519.h"
#include "support/Base64.h"
#include "support/FileIO.h"
#include "support/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {
namespace {

constexpr std::string_view usage =
    "usage: tolvane-sign-feed --key <private key file> --kid <key identifier> <feed file>\n";

/** PKCS #8 for an Ed25519 key without attributes: these 16 bytes, then the 32-byte seed. */
constexpr std::string_view pkcs8Prefix("\x30\x2e\x02\x01\x00\x30\x05\x06\x03\x2b\x65\x70\x04\x22\x04\x20",
                                       16);
constexpr std::size_t maxKeyFileBytes = 16 * 1024;

struct Arguments {
    std::string keyFile;
    std::string kid;
    std::string feedFile;
};

std::optional<Arguments> argumentsOf(const std::vector<std::string>& list) {
    Arguments arguments;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string_view argument = list[i];
        if ((argument == "--key" || argument == "--kid") && i + 1 < list.size())
            (argument == "--key" ? arguments.keyFile : arguments.kid) = list[++i];
        else if (!argument.starts_with("-") && arguments.feedFile.empty())
            arguments.feedFile = argument;
        else
            return std::nullopt;
    }
    if (arguments.keyFile.empty() || arguments.kid.empty() || arguments.feedFile.empty())
        return std::nullopt;
    return arguments;
}

/** The 32-byte seed of a PEM "PRIVATE KEY" block holding an Ed25519 key, or nothing. */
std::optional<std::string> seedOfPem(std::string_view pem) {
    constexpr std::string_view begin = "-----BEGIN PRIVATE KEY-----";
    constexpr std::string_view end = "-----END PRIVATE KEY-----";
    const std::size_t from = pem.find(begin);
    const std::size_t to = from == std::string_view::npos ? from : pem.find(end, from);
    if (to == std::string_view::npos)
        return std::nullopt;
    std::string base64;
    for (const char c : pem.substr(from + begin.size(), to - from - begin.size()))
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
            base64 += c;
    const auto der = Base64::decoded(base64);
    if (!der || der->size() != pkcs8Prefix.size() + Ed25519::seedBytes || !der->starts_with(pkcs8Prefix))
        return std::nullopt;
    return der->substr(pkcs8Prefix.size());
}

/** Why the application would not trust `seed` under `kid`; none when it would. */
std::optional<std::string> distrust(const Arguments& arguments, const std::string& seed,
                                    const FeedKeys::Trusted& trusted) {
    const auto key = trusted.find(arguments.kid);
    if (key == trusted.end()) {
        std::string names;
        for (const auto& [kid, ignored] : trusted)
            names += (names.empty() ? "\"" : ", \"") + kid + "\"";
        return "the application trusts no key named \"" + arguments.kid + "\" (it trusts " +
               (names.empty() ? "none" : names) + ") and would refuse a feed signed with it";
    }
    if (key->second != Ed25519::publicKey(seed))
        return arguments.keyFile + " is not the key the application trusts as \"" + arguments.kid +
               "\", so it would refuse a feed signed with it";
    return std::nullopt;
}

} // namespace

int FeedSigning::run(const std::vector<std::string>& list, const FeedKeys::Trusted& trusted,
                     std::ostream& out, std::ostream& err) {
    const auto fail = [&](const std::string& message) {
        err << "tolvane-sign-feed: " << message << "\n";
        return 1;
    };
    const auto arguments = argumentsOf(list);
    if (!arguments) {
        err << usage;
        return 2;
    }

    const auto pem = FileIO::readSmallFile(arguments->keyFile, maxKeyFileBytes);
    if (!pem)
        return fail("cannot read the key file " + arguments->keyFile);
    const auto seed = seedOfPem(*pem);
    if (!seed)
        return fail(arguments->keyFile + " holds no Ed25519 private key in PEM form");
    if (const auto why = distrust(*arguments, *seed, trusted))
        return fail(*why);
    const auto text = FileIO::readAll(arguments->feedFile);
    if (!text)
        return fail("cannot read the feed " + arguments->feedFile);
    JsonValue feed;
    try {
        feed = Json::parse(*text);
    } catch (const JsonError& error) {
        return fail(arguments->feedFile + " is not JSON: " + error.what());
    }
    if (!feed.is_object())
        return fail(arguments->feedFile + " holds no JSON object");

    feed["kid"] = arguments->kid;
    const auto signedBytes = UpdateFeed::canonical(feed);
    if (!signedBytes)
        return fail(arguments->feedFile + " is nested too deeply to sign");
    feed["sig"] = Base64::encodedURLSafe(Ed25519::signature(*signedBytes, *seed));
    const std::string document = Json::compact(feed) + "\n";

    try {
        UpdateFeed::parse(document, trusted);
    } catch (const UpdateFeed::Problem& problem) {
        return fail(std::string("the application would refuse this feed: ") + problem.what());
    }
    out << document << std::flush;
    return out ? 0 : fail("cannot write the signed feed");
}

} // namespace tolvane

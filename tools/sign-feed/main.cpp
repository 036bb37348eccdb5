// Usage: tolvane-sign-feed --key <private key file> --kid <key identifier> <feed file>
//
// Signs an update feed for publishing and writes the signed document to standard output: the
// feed's members with "kid" set, any old "sig" replaced, in canonical form. The private key is
// an Ed25519 key as `openssl genpkey -algorithm ed25519` writes it (PEM, PKCS #8). The signed
// document is read back as the application reads it, so a feed the application would refuse
// (a bad field, an untrusted download host, too large) is never written.

#include "online/UpdateFeed.h"
#include "platform/crypto/Ed25519.h"
#include "support/Base64.h"
#include "support/FileIO.h"
#include "support/Json.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

using namespace tolvane;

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

std::optional<Arguments> argumentsOf(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if ((argument == "--key" || argument == "--kid") && i + 1 < argc)
            (argument == "--key" ? arguments.keyFile : arguments.kid) = argv[++i];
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

int fail(const std::string& message) {
    std::cerr << "tolvane-sign-feed: " << message << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const auto arguments = argumentsOf(argc, argv);
    if (!arguments) {
        std::cerr << usage;
        return 2;
    }

    const auto pem = FileIO::readSmallFile(arguments->keyFile, maxKeyFileBytes);
    if (!pem)
        return fail("cannot read the key file " + arguments->keyFile);
    const auto seed = seedOfPem(*pem);
    if (!seed)
        return fail(arguments->keyFile + " holds no Ed25519 private key in PEM form");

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
        UpdateFeed::parse(document, {{arguments->kid, Ed25519::publicKey(*seed)}});
    } catch (const UpdateFeed::Problem& problem) {
        return fail(std::string("the application would refuse this feed: ") + problem.what());
    }
    std::cout << document << std::flush;
    return std::cout ? 0 : fail("cannot write the signed feed");
}

#pragma once

#include "platform/crypto/Ed25519.h"

#include <functional>
#include <map>
#include <string>

namespace tolvane {

/**
    The public keys whose signatures make an update feed trusted, by the key identifier a feed
    names in "kid". The live table is the one place these keys are written; a new signing key is
    added beside the old one, and the old one removed once no published feed uses it. Public
    keys are not secrets; the private halves never enter this repository.
*/
struct FeedKeys {
    using Trusted = std::map<std::string, Ed25519::PublicKey, std::less<>>;

    /** Key identifier to public key, as standard base64 with padding. */
    static const std::map<std::string, std::string>& live();

    /** The live keys, decoded afresh on each call. */
    static Trusted trusted();

    /** `texts` decoded; an entry that is not base64 of exactly 32 bytes is left out without a word. */
    static Trusted trusted(const std::map<std::string, std::string>& texts);
};

} // namespace tolvane

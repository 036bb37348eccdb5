/*
 * Checks the Ed25519 routines against fixed test vectors: the public key derived from a seed, the
 * signature over a message, and verification of that signature. It then checks that verification
 * fails for any change to the signature, message or key, and that seeds of the wrong size are
 * refused. fromHex turns the hex constants into raw bytes, and keyOf copies them into the
 * fixed-size key type.
 */
#include "platform/crypto/Ed25519.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tolvane;

namespace {

// Reads two hex digits per byte. The loop needs i + 1 < size, so an odd trailing digit is dropped
// and empty input gives an empty string.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// The key starts zeroed, so bytes shorter than the key leave its tail at zero.
Ed25519::PublicKey keyOf(std::string_view bytes) {
    Ed25519::PublicKey key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

// The first two test vectors of RFC 8032, section 7.1.
struct Vector {
    std::string seed;
    std::string publicKey;
    std::string message;
    std::string signature;
};

// Each seed is 64 hex digits, 32 bytes. The first vector signs an empty message, the second a
// one-byte message.
const Vector vectors[] = {
    {fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"),
     fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"), "",
     fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b4"
             "6bd25bf5f0595bbe24655141438e7a100b")},
    {fromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb"),
     fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"), fromHex("72"),
     fromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d"
             "8c387b2eaeb4302aeeb00d291612bb0c00")},
};

} // namespace

// Signing is deterministic, so the computed signature must equal the vector's byte for byte, and
// it must also verify under the vector's key.
TEST(Ed25519, MatchesTheStandardsTestVectors) {
    for (const Vector& v : vectors) {
        EXPECT_EQ(Ed25519::publicKey(v.seed), keyOf(v.publicKey));
        EXPECT_EQ(Ed25519::signature(v.message, v.seed), v.signature);
        EXPECT_TRUE(Ed25519::isValidSignature(v.signature, v.message, keyOf(v.publicKey)));
    }
}

// The signature must fail on any change: a case change or an extra byte in the message, the lowest
// bit flipped in the signature's first or last byte, one byte too few or too many, another
// vector's key, or a key with one bit flipped.
TEST(Ed25519, RefusesAnySignatureThatDoesNotCoverExactlyTheMessage) {
    const Vector& v = vectors[1];
    const auto key = keyOf(v.publicKey);
    auto flipped = [](std::string bytes, std::size_t at) {
        bytes[at] = static_cast<char>(bytes[at] ^ 1);
        return bytes;
    };
    EXPECT_TRUE(Ed25519::isValidSignature(v.signature, "r", key)); // the message 0x72
    EXPECT_FALSE(Ed25519::isValidSignature(v.signature, "R", key));
    EXPECT_FALSE(Ed25519::isValidSignature(v.signature, v.message + " ", key));
    EXPECT_FALSE(Ed25519::isValidSignature(flipped(v.signature, 0), v.message, key));
    EXPECT_FALSE(Ed25519::isValidSignature(flipped(v.signature, 63), v.message, key));
    EXPECT_FALSE(Ed25519::isValidSignature(v.signature.substr(0, 63), v.message, key));
    EXPECT_FALSE(Ed25519::isValidSignature(v.signature + "x", v.message, key));
    EXPECT_FALSE(Ed25519::isValidSignature(v.signature, v.message, keyOf(vectors[0].publicKey)));
    EXPECT_FALSE(Ed25519::isValidSignature(v.signature, v.message, keyOf(flipped(v.publicKey, 5))));
    // The neutral point as a key would accept forged signatures if small-order keys were allowed.
    Ed25519::PublicKey neutral{};
    neutral[0] = 1;
    EXPECT_FALSE(Ed25519::isValidSignature(std::string(64, '\0'), v.message, neutral));
}

// Seeds must be exactly 32 bytes; both 31 and 64 throw invalid_argument, in key derivation and in
// signing alike.
TEST(Ed25519, RefusesASeedOfAnotherSize) {
    EXPECT_THROW(Ed25519::publicKey(std::string(31, 'k')), std::invalid_argument);
    EXPECT_THROW(Ed25519::signature("m", std::string(64, 'k')), std::invalid_argument);
}

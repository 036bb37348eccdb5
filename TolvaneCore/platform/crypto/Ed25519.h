#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

/**
    Ed25519 signatures (RFC 8032), on libsodium. Verifying is what the application does with a
    signed document; signing is for the release tooling, which holds the private seed. Every
    function is pure and may run on any thread; bytes travel as std::string.
*/
namespace Ed25519 {

constexpr std::size_t publicKeyBytes = 32;
constexpr std::size_t seedBytes = 32;
constexpr std::size_t signatureBytes = 64;

using PublicKey = std::array<unsigned char, publicKeyBytes>;

/**
    True only when `signature` is 64 bytes that `key` made over exactly `message`. Keys of small
    order and signatures in a non-canonical form never verify.
*/
bool isValidSignature(std::string_view signature, std::string_view message, const PublicKey& key);

/** The public key of the private `seed` (32 bytes, the form RFC 8032 and PKCS #8 keep). */
PublicKey publicKey(std::string_view seed);

/** The 64-byte signature of `message` by the private `seed`. */
std::string signature(std::string_view message, std::string_view seed);

} // namespace Ed25519
} // namespace tolvane

/*
 * Signs and verifies Ed25519 signatures with libsodium, starting the library once per process
 * before any call that needs it. Signing and deriving a public key both expand the 32-byte seed
 * into a SecretKey that lives only for that call and wipes its secret half as it ends. Verifying
 * needs no secret and uses the public key as given.
 */
#include "platform/crypto/Ed25519.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace tolvane::Ed25519 {
namespace {

void initialize() {
    static std::once_flag once;
    // std::call_once runs sodium_init at most once, even across threads; if it throws, the flag
    // stays unset and the next call tries again.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium cannot start");
    });
}

/** The expanded secret key of a seed, wiped when it ends. */
class SecretKey {
public:
    explicit SecretKey(std::string_view seed) {
        // Checked before libsodium starts, so a wrong seed length throws std::invalid_argument and
        // nothing more.
        if (seed.size() != seedBytes)
            throw std::invalid_argument("an Ed25519 seed is 32 bytes");
        initialize();
        crypto_sign_seed_keypair(publicKey_.data(), secret_,
                                 reinterpret_cast<const unsigned char*>(seed.data()));
    }
    ~SecretKey() { sodium_memzero(secret_, sizeof secret_); }
    // Without copies the secret exists in one place and is wiped exactly once.
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;

    const unsigned char* secret() const { return secret_; }
    const PublicKey& publicKey() const { return publicKey_; }

private:
    unsigned char secret_[crypto_sign_SECRETKEYBYTES];
    PublicKey publicKey_{};
};

// Keeps the header's sizes equal to libsodium's, which the fixed-size buffers rely on.
static_assert(publicKeyBytes == crypto_sign_PUBLICKEYBYTES && seedBytes == crypto_sign_SEEDBYTES &&
              signatureBytes == crypto_sign_BYTES);

} // namespace

bool isValidSignature(std::string_view signature, std::string_view message, const PublicKey& key) {
    // libsodium reads 64 bytes from the pointer, so a shorter string must be refused first.
    if (signature.size() != signatureBytes)
        return false;
    initialize();
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       key.data()) == 0;
}

PublicKey publicKey(std::string_view seed) {
    // The public key is copied out before the temporary's destructor wipes the secret.
    return SecretKey(seed).publicKey();
}

std::string signature(std::string_view message, std::string_view seed) {
    const SecretKey key(seed);
    std::string signed_(signatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signed_.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         key.secret());
    return signed_;
}

} // namespace tolvane::Ed25519

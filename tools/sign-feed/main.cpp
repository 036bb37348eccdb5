// Usage: tolvane-sign-feed --key <private key file> --kid <key identifier> <feed file>
//
// Signs an update feed for publishing and writes the signed document to standard output (see
// FeedSigning). The private key is an Ed25519 key as `openssl genpkey -algorithm ed25519` writes it
// (PEM, PKCS #8), and must be one whose public half the application trusts under that identifier.

#include "FeedSigning.h"

#include <iostream>

int main(int argc, char** argv) {
    using namespace tolvane;
    return FeedSigning::run({argv + 1, argv + argc}, FeedKeys::trusted(), std::cout, std::cerr);
}

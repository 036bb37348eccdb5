#pragma once

#include "online/FeedKeys.h"

#include <ostream>
#include <string>
#include <vector>

namespace tolvane {

/**
    What `tolvane-sign-feed` does, apart from its program so that tests can give it keys of their
    own: reads the private key and the draft feed its arguments name, signs the feed and writes the
    signed document to `out`, its members with "kid" set, any old "sig" replaced, in canonical form.

    It signs only with a key the application trusts under the key identifier given (`trusted`: the
    program passes FeedKeys::trusted()), and reads the signed document back as the application
    does; a feed the application would refuse is never written. Messages go to `err`.
*/
namespace FeedSigning {

/** The exit status: 0 when the feed was written, 1 when it was refused, 2 for a bad command line. */
int run(const std::vector<std::string>& arguments, const FeedKeys::Trusted& trusted, std::ostream& out,
        std::ostream& err);

} // namespace FeedSigning
} // namespace tolvane

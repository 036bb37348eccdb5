#pragma once

#include "support/RandomDraw.h"

#include <string>
#include <string_view>

namespace tolvane {

/**
    The show name of a Mixcloud post. The day title is proposed; a user who keeps it for an unlisted
    post gets a short random suffix after it, so that two unlisted posts of one day do not share a
    name (the service would refuse or rename the second). The suffix letters leave out i, l, o, 0 and
    1, which read alike.

    Pure apart from the random draws; any thread may call it.
*/
struct MixcloudPostName {
    /** The suffix letters: a to z without i, l and o, then 2 to 9. */
    static constexpr std::string_view alphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    static constexpr int suffixLength = 4;

    /**
        The name to post: the trimmed entered name when it is not blank and differs from the
        proposed one (as text, accents however typed); otherwise the proposed name, with " " and
        `suffix` after it for an unlisted post.
    */
    static std::string final(std::string_view entered, std::string_view defaultName, bool unlisted,
                             std::string_view suffix);

    /** Four letters of `alphabet`, each drawn from the system's cryptographic random source. */
    static std::string randomSuffix();

    /** Four letters drawn from `generator`, which moves on: the same state gives the same suffix. */
    template <Random64 G>
    static std::string randomSuffix(G& generator) {
        std::string suffix;
        for (int i = 0; i < suffixLength; ++i)
            suffix += alphabet[RandomDraw::below(generator, alphabet.size())];
        return suffix;
    }
};

} // namespace tolvane

#pragma once

#include "support/Iso8601.h"

#include <variant>

namespace tolvane {

/**
    The one summary the deck, the main window and the menu-bar panel draw their state from, derived
    by AppModel::deckState() on every read: a take recording since its start, a finished take on the
    deck, no source, listening for sources, ready, or a take being started. A plain value with
    equality; the case is one of the nested types, in this order.
*/
struct DeckState {
    struct Recording {
        SystemTime since; ///< the take's start as the recorder stored it
        bool operator==(const Recording&) const = default;
    };
    struct Playing {
        double position = 0; ///< seconds
        double length = 0;   ///< seconds
        bool paused = false;
        bool operator==(const Playing&) const = default;
    };
    struct NoSource {
        bool operator==(const NoSource&) const = default;
    };
    struct Listening {
        bool operator==(const Listening&) const = default;
    };
    struct Ready {
        bool operator==(const Ready&) const = default;
    };
    struct Starting {
        bool operator==(const Starting&) const = default;
    };

    std::variant<Recording, Playing, NoSource, Listening, Ready, Starting> value;

    template <class Case>
    bool is() const {
        return std::holds_alternative<Case>(value);
    }
    bool operator==(const DeckState&) const = default;
};

} // namespace tolvane

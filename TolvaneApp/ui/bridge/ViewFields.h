#pragma once

#include "model/AppModel.h"

#include <vector>

namespace tolvane {

/**
    The fields each derived value of the model reads, written once beside the values' definitions
    in the model so no view lists them by hand: a view that draws sourceName() watches
    ViewFields::sourceName and is updated whenever the name can have moved.
*/
namespace ViewFields {

using Field = AppModel::Field;

/** AppModel::sourceName(). */
inline const std::vector<Field> sourceName{Field::selected, Field::sources, Field::recorder,
                                           Field::lastKnownName};
/** AppModel::sourceChannelCount(): an application's channels are known while the meter is open. */
inline const std::vector<Field> sourceChannelCount{Field::selected, Field::meter};
/** AppModel::selectedFirstChannel(). */
inline const std::vector<Field> selectedFirstChannel{Field::selected, Field::firstChannel};
/** AppModel::deckState(). */
inline const std::vector<Field> deckState{
    Field::playing,  Field::playbackPosition, Field::playbackLength, Field::playbackPaused,
    Field::recorder, Field::starting,         Field::detecting,      Field::selected};
/** AppModel::statusLine(). */
inline const std::vector<Field> statusLine{Field::findings};
/** AppModel::deckLevels(). */
inline const std::vector<Field> deckLevels{Field::playing, Field::playbackLevels, Field::levels};
/** AppModel::deckHistory(). */
inline const std::vector<Field> deckHistory{Field::playing, Field::playbackHistory, Field::history};

/** What a view watches: the fields it reads itself, then those of each derived value it draws. */
template <class... Derived>
std::vector<Field> joined(std::vector<Field> own, const Derived&... derived) {
    (own.insert(own.end(), derived.begin(), derived.end()), ...);
    return own;
}

} // namespace ViewFields
} // namespace tolvane

/*
 * Fills a PlugPanelContent from a rig and, when a stop is given, that stop's cable. A stop yields
 * the connector, the sockets and PLUGGED IN; without one the result is a no-cable message with
 * NEXT.
 */
#include "ui/guide/PlugPanelContent.h"

namespace tolvane {

PlugPanelContent PlugPanelContent::of(const Rig& rig, const Rig::Stop* stop, const std::string& next) {
    PlugPanelContent content;
    if (stop) {
        content.plug = stop->plug;
        content.heading = stop->cable;
        content.from = {stop->out, stop->name};
        content.to = {stop->into, next};
        content.keyTitle = "PLUGGED IN";
    } else {
        content.heading = "No cable needed";
        content.detail = "Open your DJ app and load a track.";
        content.keyTitle = "NEXT";
    }
    // Two notes are always added and the third only when the rig names an alternative. Their order
    // becomes the popup's row order.
    content.notes.push_back({"Common mistake", Tone::amber, rig.mistake});
    content.notes.push_back({"Does not change the take", Tone::grey, rig.noEffect});
    if (!rig.alternative.empty())
        content.notes.push_back({"Another way", Tone::grey, rig.alternative});
    return content;
}

} // namespace tolvane

#pragma once

#include "setup/Rig.h"
#include "ui/guide/PlugPanelContent.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

namespace tolvane {

class GuideCanvas;
class PanelKey;
class TextLink;

/**
    The cable stage's body: one cable of the rig at a time, with its connector, the socket it
    leaves and the one it goes into, and PLUGGED IN (NEXT when the rig needs no cable), which
    Return presses too. "Good to know" opens the rig's notes in a popup above the link. The guide
    makes one per cable. GUI thread only.
*/
class PlugPanel : public QWidget {
public:
    /** `stop`: the stop whose cable is shown, null when none; `next`: the name of the stop it goes into. */
    PlugPanel(const Rig& rig, const Rig::Stop* stop, const std::string& next, std::function<void()> advance,
              QWidget* parent = nullptr);

    const PlugPanelContent& content() const { return content_; }
    PanelKey* key() const { return key_; }
    /** The notes while they are open; null otherwise. */
    QWidget* notes() const { return notes_; }
    void showNotes();

private:
    PlugPanelContent content_;
    PanelKey* key_;
    TextLink* notesLink_;
    QPointer<QWidget> notes_;
};

} // namespace tolvane

#pragma once

#include "ui/inspector/InspectorContent.h"
#include "ui/window/WindowHost.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class ModeKey;
class TakesList;
class PreflightList;
class SettingsPane;

/**
    The side panel of the advanced layout, 340 pixels wide on an ink card: the keys DECK and
    SETTINGS, then, in a scroll area, either the deck face or the settings pane. The deck face has
    four sections: "Source" (the detected sources to choose from, "Detect Again" and, for inputs
    of three channels or more, the channel pair), "Check" (the preflight list), "This take" (the
    running take's statistics, while the recorder reports them) and "Takes". A running take locks
    the source rows and the detect button, not the channel pair. Source rows made anew keep the
    keyboard on the same source's row. It keeps no state: the face is
    the model's showsSettings, and everything follows the model through the bridge. GUI thread
    only.
*/
class Inspector : public QWidget {
public:
    explicit Inspector(const WindowHost& host, QWidget* parent = nullptr);

    const std::vector<ModeKey*>& keys() const { return keys_; }
    QWidget* deckFace() const { return deckFace_; }
    SettingsPane* settingsFace() const { return settingsFace_; }
    /** The source rows as shown, best first. */
    const std::vector<QAbstractButton*>& sourceButtons() const { return rowButtons_; }
    QLabel* emptyNote() const { return emptyNote_; }
    QPushButton* detectButton() const { return detect_; }
    /** The channel picker; hidden while the source has fewer than three channels. */
    QComboBox* channelPicker() const { return channels_; }
    /** The "This take" section. */
    QWidget* thisTake() const { return thisTake_; }
    /** The "Takes" section's list. */
    TakesList* takesList() const { return takesList_; }
    /** The statistics as shown, in row order. */
    std::vector<InspectorContent::StatsRow> shownStats() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeDeckFace(const WindowHost& host);
    void refresh();
    void showSources();
    void showChannels();
    void showStats();

    std::shared_ptr<AppModel> model_;
    std::vector<ModeKey*> keys_;
    QWidget* deckFace_ = nullptr;
    SettingsPane* settingsFace_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    std::vector<InspectorContent::SourceRow> shownRows_;
    std::vector<QAbstractButton*> rowButtons_;
    QLabel* emptyNote_ = nullptr;
    QPushButton* detect_ = nullptr;
    QWidget* channelBox_ = nullptr;
    QComboBox* channels_ = nullptr;
    std::vector<InspectorContent::ChannelOption> shownChannels_;
    PreflightList* checks_ = nullptr;
    QWidget* thisTake_ = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> stats_;
    TakesList* takesList_ = nullptr;
};

} // namespace tolvane

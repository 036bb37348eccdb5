/*
 * Builds the main window's bottom row: the take key, then either the source menu with a status
 * line and an optional last-take button, or, while a take plays, its date above a playback bar.
 * takeKey() is a static helper that ties a start/stop key to the deck state and the starting flag
 * through its own bridge watch. The row's own watch re-runs refresh(), which swaps the two columns
 * depending on whether something is playing and updates the status text and its colour.
 */
#include "ui/window/ControlsRow.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/bridge/ViewFields.h"
#include "ui/controls/LocalDates.h"
#include "ui/controls/PlayLastTakeButton.h"
#include "ui/controls/PlaybackBar.h"
#include "ui/controls/StartStopKey.h"
#include "ui/sources/SourceMenu.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/style/TextColour.h"
#include "ui/window/StatusLabel.h"
#include "ui/window/StatusText.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvane {
namespace {

/** The abbreviated date with the short time, as the user's locale writes them and the take cards do. */
QString takeDateText(SystemTime created) {
    // A file the system cannot date has no date to show.
    if (created == Take::distantPast)
        return {};
    return LocalDates::dateAndTime(created, TimeZone::current());
}

std::vector<AppModel::Field> rowFields() {
    using Field = AppModel::Field;
    // The row's fields are playing, selection and detection, plus every field the status line
    // reads.
    return ViewFields::joined({Field::playing, Field::selected, Field::detecting}, ViewFields::statusLine);
}

} // namespace

StartStopKey* ControlsRow::takeKey(const WindowHost& host, std::function<void()> action, QWidget* parent) {
    auto* key = new StartStopKey(parent);
    key->setAction(std::move(action));
    // The model is captured by value, so the watch's lambda does not refer to `host`, which is
    // only borrowed for this call.
    const auto model = host.model;
    auto show = [key, model] {
        key->setState(model->deckState());
        key->setEnabled(!model->starting());
    };
    // The key watches starting and the deck-state fields; show() runs once now to set its first
    // state.
    host.bridge->watch(key, ViewFields::joined({AppModel::Field::starting}, ViewFields::deckState), show);
    show();
    return key;
}

// status_ and date_ take sourceColumn_ and playingColumn_ as parents, so both columns must be
// declared before them in the class for these initialisers to run in this order.
ControlsRow::ControlsRow(const WindowHost& host, std::function<void()> keyAction, bool offersLastTake,
                         QWidget* parent)
    : QWidget(parent), model_(host.model), key_(takeKey(host, std::move(keyAction), this)),
      sourceColumn_(new QWidget(this)), status_(new StatusLabel(sourceColumn_)),
      playingColumn_(new QWidget(this)), date_(new QLabel(playingColumn_)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 6, 22, 22);
    row->setSpacing(16);
    row->addWidget(key_, 0, Qt::AlignVCenter);

    auto* sources = new QVBoxLayout(sourceColumn_);
    sources->setContentsMargins(0, 0, 0, 0);
    sources->setSpacing(4);
    auto* menu = new SourceMenu(*host.bridge, true, sourceColumn_);
    // The menu's window ids are converted to std::string for the host's openWindow.
    menu->setOpenWindow([open = host.openWindow](const QString& id) { open(id.toStdString()); });
    sources->addWidget(menu, 0, Qt::AlignLeft);
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setFont(Fonts::font({FontFace::system, 12}));
    // Two lines at most: a longer advice belongs in the inspector's list.
    status_->setMaximumHeight(QFontMetrics(status_->font()).lineSpacing() * 2 + 2);
    sources->addWidget(status_);
    row->addWidget(sourceColumn_, 1, Qt::AlignVCenter);
    // lastTake_ is only set here; refresh() checks it before use.
    if (offersLastTake) {
        lastTake_ = new PlayLastTakeButton(*host.bridge, this);
        row->addWidget(lastTake_, 0, Qt::AlignVCenter);
    }

    auto* playing = new QVBoxLayout(playingColumn_);
    playing->setContentsMargins(0, 0, 0, 0);
    playing->setSpacing(6);
    date_->setTextFormat(Qt::PlainText);
    date_->setFont(Fonts::font({FontFace::system, 14, FontWeight::semibold}));
    setTextColour(*date_, Palette::chalk());
    playing->addWidget(date_);
    playing->addWidget(new PlaybackBar(*host.bridge, playingColumn_));
    row->addWidget(playingColumn_, 1, Qt::AlignVCenter);

    host.bridge->watch(this, rowFields(), [this] { refresh(); });
    refresh();
}

void ControlsRow::refresh() {
    const auto& playing = model_->playing();
    // Playing shows the playing column in place of the sources and the last-take button, so the
    // two sides are never shown together.
    sourceColumn_->setVisible(!playing);
    if (lastTake_)
        lastTake_->setVisible(!playing);
    playingColumn_->setVisible(playing.has_value());
    // The date is set only while a take plays; otherwise the hidden label keeps its last text. A
    // take at distantPast gets an empty date.
    if (playing)
        date_->setText(takeDateText(playing->created));
    const auto status = StatusText::of(*model_);
    status_->setText(status.text);
    setTextColour(*status_, status.colour);
}

} // namespace tolvane

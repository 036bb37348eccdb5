/*
 * Lays out play/pause, scrubber, position text and stop in one row, and routes their presses and
 * seeks to the model. Whenever the bridge reports a change of pause, position or length, refresh()
 * builds a PlaybackBarFace and updates only what differs from the face last shown. The
 * constructor's first refresh() gives face_ the value face() dereferences.
 */
#include "ui/controls/PlaybackBar.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/controls/Scrubber.h"
#include "ui/controls/SymbolButton.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/style/TextColour.h"
#include "ui/style/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>

namespace tolvane {

PlaybackBar::PlaybackBar(ModelBridge& bridge, QWidget* parent)
    : QWidget(parent), model_(bridge.model().shared_from_this()),
      play_(new SymbolButton(Symbol::pauseFill, Palette::lime(), 13, {16, 20}, this)),
      scrubber_(new Scrubber(this)), position_(new QLabel(this)),
      stop_(new SymbolButton(Symbol::xmark, Palette::grey(), 11, {16, 20}, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(play_, 0, Qt::AlignVCenter);
    // A stretch of 1 gives the scrubber all the spare width; the other three keep their own size.
    row->addWidget(scrubber_, 1, Qt::AlignVCenter);
    row->addWidget(position_, 0, Qt::AlignVCenter);
    row->addWidget(stop_, 0, Qt::AlignVCenter);

    position_->setFont(Fonts::font(TextStyles::callout));
    setTextColour(*position_, Palette::grey());
    // The text keeps its whole width: it is never cut or wrapped.
    position_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    stop_->setAccessibleName(QStringLiteral("Stop Playback"));
    stop_->setToolTip(QStringLiteral("Stop playback"));

    connect(play_, &QAbstractButton::clicked, this, [this] { model_->togglePause(); });
    connect(stop_, &QAbstractButton::clicked, this, [this] { model_->stopPlayback(); });
    scrubber_->setSeek([this](double fraction) { model_->seek(fraction); });
    // A shortcut of the bar's window, live only while the bar is shown.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    // Space clicks the button rather than calling the model directly, so key and mouse take the
    // same path through clicked.
    connect(space, &QShortcut::activated, play_, &QAbstractButton::click);

    bridge.watch(
        this,
        {AppModel::Field::playbackPaused, AppModel::Field::playbackPosition, AppModel::Field::playbackLength},
        [this] { refresh(); });
    refresh();
}

void PlaybackBar::refresh() {
    const PlaybackBarFace face =
        PlaybackBarFace::of(model_->playbackPaused(), model_->playbackPosition(), model_->playbackLength());
    if (face_ == face)
        return;
    // The symbol and accessible name are set on the first refresh and afterwards only when the
    // label changes, not on every position tick.
    if (!face_ || face.playLabel != face_->playLabel) {
        play_->setSymbol(face.playSymbol);
        play_->setAccessibleName(face.playLabel);
    }
    scrubber_->setFraction(face.fraction);
    if (!face_ || face.positionText != face_->positionText) {
        position_->setText(face.positionText);
        // The label is refitted after each text change, so with its fixed policy it grows or
        // shrinks with the text and the scrubber takes up the difference.
        position_->setFixedSize(position_->sizeHint());
    }
    // face_ is replaced last because the comparisons above read the previous face.
    face_ = face;
}

} // namespace tolvane

#pragma once

#include "model/AppModel.h"
#include "takes/Take.h"
#include "takes/TakeOverview.h"
#include "ui/controls/LocalDates.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string>

namespace tolvane {

/** The clip reading under a set shape: what the overview says about clipping. */
struct ClipReading {
    QString text;
    QColor colour;
    QString help; ///< empty for none

    /** "READING" without an overview, "NO CLIPPING", or "CLIPPED IN n PLACE(S)" with its help. */
    static ClipReading of(const std::optional<TakeOverview>& overview);
};

/**
    Everything a take card shows, read from the model for one take: the take on the deck is picked
    out in lime, with its position beside its length and its played fraction on the shape. Built
    anew for each paint; reading it touches no file. Pure apart from reading the model and the
    process-wide liveServices switch; main thread, as the model is.
*/
struct TakeCardState {
    Take take;
    bool onDeck = false;
    /** Of the take on the deck: the position over the length (at least 1 s), held within 0 and 1. */
    std::optional<double> played;
    std::optional<TakeOverview> overview;

    QString date;
    QString time;
    QString length;
    QColor headline; ///< of the date and the length

    ClipReading clip;
    /** The posted show's page; the "ON MIXCLOUD" link shows while there is one. */
    std::optional<std::string> mixcloudPage;
    bool showsMixcloudKey = false;
    bool mixcloudEnabled = false;
    QString mixcloudHelp;
    /** The running copy, export or post of the take, 0 to 1. */
    std::optional<double> progress;

    bool pauses = false; ///< the key reads "Pause"; otherwise "Play"
    bool playEnabled = true;
    QString playHelp;

    static TakeCardState of(const AppModel& model, const Take& take, const DateStyle& style);
};

/** The played fraction of a take on the deck: position over length (at least 1 s), held within 0 and 1. */
double playedFraction(double position, double length);

} // namespace tolvane

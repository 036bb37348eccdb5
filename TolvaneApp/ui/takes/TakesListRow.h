#pragma once

#include "model/AppModel.h"
#include "takes/Take.h"
#include "ui/controls/LocalDates.h"
#include "ui/paint/DrawList.h"
#include "ui/takes/TakeCardDrawing.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace tolvane {

/** What one row of the compact takes list shows, read from the model. Main thread. */
struct TakesListRow {
    Take take;
    QString title;  ///< "19 Sep, 21:04"
    QString detail; ///< "562 MB, 48000 Hz"
    QString duration;
    bool onDeck = false; ///< the title is semibold and lime, the play key lime
    std::optional<double> progress;
    bool pauses = false; ///< the key reads "Pause"; otherwise "Play"
    bool playEnabled = true;
    QString playHelp;
    bool exportEnabled = true;

    static TakesListRow of(const AppModel& model, const Take& take, const DateStyle& style);
};

/** The parts of a list row a pointer can hit. */
enum class RowPart { none, progress, play, exportMenu, showInFileManager };

/**
    Where a row's items sit in a row of a given width: the two lines of text on the left, then,
    from near the right edge (leaving room for a key's focus ring), the file-manager key, the
    export menu key and the play key, 12 apart, the
    duration before them and the 70 pixel progress bar while the take exports. Rows are 36 high,
    10 apart.
*/
struct TakesListRowLayout {
    static constexpr double height = 36;
    static constexpr double spacing = 10;

    double width = 0;
    double textRight = 0; ///< where the two lines of text must end
    QRectF progress;
    double durationRight = 0;
    QRectF play;
    QRectF exportMenu;
    QRectF showInFileManager;

    static TakesListRowLayout of(const TakesListRow& row, double width);
    RowPart partAt(QPointF point) const;
};

/** What the takes list draws. */
namespace TakesListDrawing {

/** The empty list's advice: one line where it fits, else its two sentences on two lines. */
inline const QString emptyText = QStringLiteral("No takes yet. Press Record, play your mix, press Stop.");

KeyedPicture row(const TakesListRow& row, const TakesListRowLayout& layout);
KeyedPicture empty(double width);
/** The height the empty list's advice needs at this width. */
double emptyHeight(double width);
QString help(const TakesListRow& row, RowPart part);

} // namespace TakesListDrawing
} // namespace tolvane

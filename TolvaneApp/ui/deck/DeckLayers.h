#pragma once

#include "model/MeterLevels.h"
#include "ui/deck/DeckFacePicture.h"
#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckLights.h"
#include "ui/deck/DeckMovingDrawing.h"
#include "ui/paint/DrawList.h"
#include "ui/paint/PictureCache.h"
#include "ui/paint/PlacedPicture.h"

#include <QRegion>

#include <vector>

namespace tolvane {

/** What the moving layer shows in one frame. */
struct DeckMovingFrame {
    DeckCanvasFrame canvas; ///< its history and motion are read while the frame is taken in
    double turns = 0;       ///< the platter's, for the label band
    int takeNumber = 1;
    double arm = 0; ///< 0 up on its rest, 1 down on the record
};

/**
    The deck's pictures as the widget shows them, from paint to paint, and what each change
    repaints. What stands still is drawn once and then only copied: the base, once a size and scale
    (its picture begun ahead on a thread of its own), with the lights and the seconds ring's ticks
    kept on it as they are (DeckFacePicture); the label band and the arm, once a pose, and again
    only when the platter turns or the arm swings. Each change gives back the widget's region that
    now looks different, and paint() draws only what lies in the region it is given, as the layers
    stand from the bottom: base, lights, label band, groove trace, seconds ring, sweep, arm (the
    ticks lie below the band here, whose picture is clear over the hub). Given the ground beneath
    the widget, it covers every pixel of the widget. Coordinates are the widget's; the deck's box
    is centred in it (deckBox()). GUI thread only; not copyable.
*/
class DeckLayers {
public:
    DeckLayers() = default;
    DeckLayers(const DeckLayers&) = delete;
    DeckLayers& operator=(const DeckLayers&) = delete;

    /** The widget's size and its screen's scale; a change repaints everything. */
    QRegion setArea(QSizeF size, double scale);
    /** Begins the base, label band and arm pictures for the present area on threads of their own. */
    void prepare();
    /**
        What lies beneath the widget, in its device pixels from its top-left corner: drawn on it,
        the deck hides it and covers every pixel of the widget. A change repaints everything.
    */
    QRegion setGround(QImage ground);

    QRegion setLevels(const MeterLevels& levels);
    /** Takes in the moving layer's frame. */
    QRegion setMoving(const DeckMovingFrame& frame);

    /** Draws what lies in `region` onto a painter on the widget. */
    void paint(QPainter& painter, const QRegion& region);

    const DeckGeometry& geometry() const { return geometry_; }
    QRectF box() const { return box_; }

    /** The pictures laid down where the widget shows them, for tests: each counts its draws. */
    const PlacedPicture& base() const { return base_; }
    const PlacedPicture& label() const { return label_; }
    const PlacedPicture& arm() const { return arm_; }

    /** The ring the label band and the groove trace turn in, for tests. */
    const QRegion& turningRegion() const { return turning_; }

private:
    /** A ring about a centre, in the widget's pixels. */
    struct Ring {
        QPointF centre;
        double inner = 0;
        double outer = 0;
        /** Whether any pixel of `region` lies in the ring. */
        bool touches(const QRegion& region) const;
    };

    /** Lays down the three pictures for what is to be shown now, those whose key moved. */
    void place();
    QRect armArea(double amount) const;
    /** `rect` of the deck's box in the widget's whole pixels. */
    QRect inWidget(const QRectF& rect) const;

    QSizeF size_;
    double scale_ = 1;
    QRectF box_;
    DeckGeometry geometry_;

    PictureCache basePicture_;
    PictureCache labelPicture_;
    PictureCache armPicture_;
    QImage ground_;
    int grounds_ = 0; ///< grounds taken in, for the base's key
    PlacedPicture base_;
    DeckFacePicture face_; ///< the base with the lights and ticks as they are
    int baseDraws_ = -1;   ///< the base's draws when it was made
    PlacedPicture label_;
    PlacedPicture arm_;

    std::vector<QPainterPath> arcs_;
    std::vector<QRect> lightAreas_;
    std::vector<DeckLight> lights_;
    std::vector<QPainterPath> ticks_;
    Ring labelRing_;
    Ring grooveRing_;
    QRegion labelRegion_;
    QRegion grooveRegion_;
    QRegion turning_;

    MeterLevels levels_;
    bool moving_ = false;    ///< a frame was taken in
    bool placed_ = false;    ///< the pictures stand for the present area, ground and frame
    bool faceShown_ = false; ///< the face shows the present lights and ticks
    double turns_ = 0;
    int takeNumber_ = 1;
    bool lit_ = false;
    double armAmount_ = 0;
    std::vector<DrawList::Lines> groove_;
    DrawList ring_;
    DrawList sweep_;
};

} // namespace tolvane

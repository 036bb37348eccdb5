#pragma once

#include "setup/Rig.h"
#include "ui/paint/DrawList.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace tolvane {

/**
    The flat, dark drawings of the DJ's gear and of cable connectors that the setup guide shows on
    the picker's tiles, along the rig scene and on the plug panel. A gear picture is a bevelled
    panel-coloured body with near-black recesses, dark-grey raised controls, light pointers and
    fader caps, and an accent on what lights up: lime when the gear is lit, a muted grey when not.
    Connectors have no lit state.

    Each function appends to a draw list; positions scale with the rectangle's width and height,
    most radii and stroke widths with its shorter side, while hairline widths, small corner radii
    and the lower bounds of stroke widths stay fixed, so tiny pictures keep them. Any rectangle is
    accepted; one without area draws nothing. Pure functions of their arguments.
*/
namespace GearArt {

/** Recesses: screens, jog wheels, platters, sockets, grooves, black keys. */
const QColor& wellColour();
/** Raised controls: knobs, pads, buttons, jog hubs, the laptop's base. */
const QColor& raisedColour();
/** Contacts, pins and shafts of connectors. */
const QColor& metalColour();

/** One gear drawn to fill `rect`. */
void drawGear(DrawList& list, Rig::Gear gear, const QRectF& rect, bool lit);
/** The end of one cable with its connector, the cable running down to the middle of the bottom. */
void drawPlug(DrawList& list, Rig::Plug plug, const QRectF& rect);

/** A row of gear pictures in a canvas of `size`, as the picker's tiles show them (see GearRow). */
DrawList gearPicture(const std::vector<Rig::Gear>& gear, bool lit, QSizeF size);

} // namespace GearArt
} // namespace tolvane

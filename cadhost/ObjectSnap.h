#pragma once
// Running object snaps: a CAD moves a picked point onto the nearest snap
// point of the drawing within the aperture, by the bits of OSMODE. Typed
// coordinates are never snapped.
#include "cadhost/Drawing.h"

#include <QPointF>

namespace osnap {
constexpr int kEndpoint = 1, kMidpoint = 2, kCentre = 4, kIntersection = 32;
constexpr int kOff = 16384;  // the snaps are kept but switched off (F3)
constexpr double kAperturePixels = 10;  // APERTURE
}  // namespace osnap

// The pick moved to the nearest endpoint, midpoint, centre or intersection
// (as osmode asks) of the shown entities within aperture drawing units; the
// pick itself when there is none or the snaps are off.
QPointF snapPick(const Drawing& drawing, QPointF pick, int osmode, double aperture);

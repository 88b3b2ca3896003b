#pragma once
// Running object snaps: a CAD moves a picked point onto the nearest snap
// point of the drawing within the aperture, by the bits of OSMODE. Typed
// coordinates are never snapped.
#include "cadhost/Drawing.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace osnap {
constexpr int kEndpoint = 1, kMidpoint = 2, kCentre = 4, kIntersection = 32;
constexpr int kOff = 16384;  // the snaps are kept but switched off (F3)
constexpr double kAperturePixels = 10;  // APERTURE
constexpr double kPickBoxPixels = 3;    // PICKBOX: half the box a selection pick takes
}  // namespace osnap

// The pick moved to the nearest endpoint, midpoint, centre or intersection
// (as osmode asks) of the shown entities within aperture drawing units; the
// pick itself when there is none or the snaps are off.
QPointF snapPick(const Drawing& drawing, QPointF pick, int osmode, double aperture);

// Selection geometry of lines and polylines (their straight edges): the
// distance from a point, and whether an edge meets a box. Nothing for other
// entities (circles, arcs and texts are picked and crossed by their box).
std::optional<double> strokeDistance(const Entity& e, QPointF p);
std::optional<bool> strokesMeet(const Entity& e, const QRectF& box);

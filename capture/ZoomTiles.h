#pragma once
// Small lettering read enlarged: the cut's drawing rectangle is taken again
// with the CAD drawing it k times larger, tile by tile (the drawing area is
// smaller than the enlarged cut), and the tiles are stitched into one picture.
// Plain geometry and pixels; the crop command does the CAD calls.
#include "capture/CropGeometryMath.h"
#include "results/CropGeometry.h"
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <optional>

namespace ZoomTiles {
// Lettering below this height (pixels) is read enlarged.
constexpr double SmallLetteringPx = 16;
// The factor brings the lettering to at least this height.
constexpr double TargetLetteringPx = 24;
constexpr int MinFactor = 2;
constexpr int MaxFactor = 4;
// The stitched picture stays within what the engine reads in time.
constexpr qint64 MaxStitchedPixels = 12'000'000;
// Tiles overlap by this much (stitched pixels); the seam runs through the
// middle, away from the edges of the drawing area where a CAD clips.
constexpr int OverlapPx = 48;
// Kept clear at the drawing area's edges (a CAD's UCS icon, a frame).
constexpr int AreaMarginPx = 8;
}

// The height in pixels of the lettering in a cut, judged from its ink alone:
// the upper quartile of the heights of glyph-like ink blobs (not lines, frames
// or dots) on the background colour that covers most of the picture. nullopt
// when fewer than a few blobs look like glyphs.
std::optional<double> letteringHeightPx(const QImage& image);

// The factor for lettering of that height in a cut of that size: 0 when the
// lettering is large enough, otherwise the smallest one in MinFactor to
// MaxFactor that reaches TargetLetteringPx, lowered to keep the stitched
// picture within MaxStitchedPixels (0 when even MinFactor does not fit).
int zoomFactor(double letteringPx, QSize cut);

struct ZoomTile {
    QPointF viewCenter;  // ZoomCenter on this point with ZoomPlan::viewSize
    QRect grab;          // the drawing-area pixels to take
    QPoint at;           // where the grab's upper-left pixel sits in the stitched picture
    QRect keep;          // the part of the stitched picture this tile supplies
};

struct ZoomPlan {
    int factor = 0;
    double viewSize = 0;     // the user's view height divided by the factor
    CropGeometry geometry;   // of the stitched picture: the cut's origin, Scale / factor
    QList<ZoomTile> tiles;   // row by row, top to bottom
    QSize stitchedSize() const { return {geometry.WidthPx, geometry.HeightPx}; }
};

// Tiles covering the cut's drawing rectangle enlarged by factor, each centred in
// the drawing area of `view` so that a stitched pixel (u, v) is the drawing
// point (OriginX + u * Scale / factor, OriginY - v * Scale / factor).
// nullopt when the area is too small for a tile or the cut is empty.
std::optional<ZoomPlan> planZoomTiles(const CadViewVars& view, const CropGeometry& cut, int factor);

// The stitched picture: each tile's kept part from its grab (which must be of
// the tile's grab size); nullopt when a grab is missing or of another size.
std::optional<QImage> stitchTiles(const ZoomPlan& plan, const QList<QImage>& grabs);

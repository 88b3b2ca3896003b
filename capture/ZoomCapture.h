#pragma once
// Takes a cut of small lettering again, enlarged: the CAD's view is zoomed
// onto one tile after another (ZoomCenter), each tile is taken by the crop's
// pixel road, and the user's view is put back however the tiles went.
#include "capture/ZoomTiles.h"
#include <QImage>
#include <functional>
#include <optional>

class CadObject;

struct EnlargedCut {
    QImage image;           // the stitched picture
    CropGeometry geometry;  // its geometry
    int factor = 0;
    int tiles = 0;
};

// The drawing-area pixels of the rectangle as the CAD shows them now; a null
// image (or an exception) when they cannot be had.
using AreaGrab = std::function<QImage(const QRect&)>;

// How long a tile waits after ZoomCenter before its pixels are taken, so that
// the CAD's redraw has reached the screen.
constexpr int ZoomRedrawWaitMs = 20;

// The enlarged cut when the lettering of `first` (the cut at the user's view,
// described by `cut`) is small; nullopt when it is large enough, when nothing
// in it looks like lettering, or when a CAD call or a grab fails. The view
// (VIEWCTR, VIEWSIZE as read into `view`) is restored whenever it was changed;
// a failure to restore it (the CAD gone) is not reported.
std::optional<EnlargedCut> captureEnlarged(CadObject& application, const CadViewVars& view, const CropGeometry& cut,
                                           const QImage& first, const AreaGrab& grab);

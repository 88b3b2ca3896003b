/*
 * Drives the enlarged recapture. The first cut's lettering height chooses a factor. Then the tile
 * plan is followed by zooming the CAD onto each tile's centre and grabbing the same screen
 * rectangle, and the grabs are stitched. A missing height or factor, an empty plan, a null grab, a
 * thrown CAD call or a failed stitch all give nullopt. A ViewRestorer on the stack puts the user's
 * centre and size back on every exit from the tile loop.
 */
#include "capture/ZoomCapture.h"
#include "cad/CadObject.h"
#include <QThread>
#include <stdexcept>

namespace {

void zoomCenter(CadObject& application, QPointF center, double viewSize)
{
    // ZoomCenter takes the centre as a 3-D point with z = 0, plus the view height.
    application.invoke(QStringLiteral("ZoomCenter"), {point(center.x(), center.y(), 0), viewSize});
}

// Puts the user's view back when it goes out of scope, whatever happened.
class ViewRestorer {
public:
    ViewRestorer(CadObject& application, const CadViewVars& view) : m_application(application), m_view(view) {}
    ~ViewRestorer()
    {
        try {
            // Runs from a destructor, so every std::exception is swallowed rather than let out.
            zoomCenter(m_application, {m_view.centerX, m_view.centerY}, m_view.viewSize);
        } catch (const std::exception&) {
            // The CAD has gone or refuses: there is no view left to restore.
        }
    }
    ViewRestorer(const ViewRestorer&) = delete;
    ViewRestorer& operator=(const ViewRestorer&) = delete;

private:
    CadObject& m_application;
    // Held by reference: the CadViewVars given to captureEnlarged outlives the restorer, which
    // lives inside that call.
    const CadViewVars& m_view;
};

} // namespace

std::optional<EnlargedCut> captureEnlarged(CadObject& application, const CadViewVars& view, const CropGeometry& cut,
                                           const QImage& first, const AreaGrab& grab)
{
    const std::optional<double> lettering = letteringHeightPx(first);
    if (!lettering)
        return std::nullopt;
    const int factor = zoomFactor(*lettering, first.size());
    if (factor == 0)
        return std::nullopt;
    const std::optional<ZoomPlan> plan = planZoomTiles(view, cut, factor);
    if (!plan)
        return std::nullopt;

    QList<QImage> grabs;
    try {
        // Created before the first zoom, so both the return inside the loop and a throw from
        // zoomCenter or grab restore the view. It is destroyed before stitching starts.
        const ViewRestorer restorer(application, view);
        for (const ZoomTile& tile : plan->tiles) {
            zoomCenter(application, tile.viewCenter, plan->viewSize);
            // Each tile waits for the redraw, so n tiles add n * ZoomRedrawWaitMs milliseconds.
            QThread::msleep(ZoomRedrawWaitMs);
            const QImage pixels = grab(tile.grab);
            // One null grab abandons every tile taken so far.
            if (pixels.isNull())
                return std::nullopt;
            grabs << pixels;
        }
    } catch (const std::exception&) {
        return std::nullopt;  // the first cut stands
    }
    const std::optional<QImage> stitched = stitchTiles(*plan, grabs);
    if (!stitched)
        return std::nullopt;
    // tiles reports how many grabs went into the stitched picture.
    return EnlargedCut{*stitched, plan->geometry, factor, int(plan->tiles.size())};
}

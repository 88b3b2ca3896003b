// Small lettering read enlarged: the factor, the tiles and the stitched
// picture, checked against a simulated CAD that draws a known pattern through
// the view mapping px = W/2 + (x - cx) / s, py = H/2 - (y - cy) / s.
#include "capture/ZoomTiles.h"
#include "ocrengine/samples/TextSamples.h"
#include <QGuiApplication>
#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// A drawing area of 1001 x 601 pixels (odd: its centre is not a pixel corner),
// 0.25 units a pixel, centred on (500, 300).
const CadViewVars kView{150.25, 500, 300, 1001, 601};

// The cut of a crop at zoom 1: origin (413.3, 421.7), 1200 x 800 pixels.
CropGeometry cutOf(int w, int h) { return {0.25, 413.3, 421.7, w, h}; }

// The simulated drawing: a colour for every point, varying fast enough that a
// tile placed one pixel off (or scaled wrongly) shows.
QRgb drawingColour(double x, double y, double unit)
{
    const int i = int(std::floor(x / unit)), j = int(std::floor(y / unit));
    return qRgb((i * 37) & 255, (j * 59) & 255, ((i ^ j) * 11) & 255);
}

// What the CAD shows in the grab after ZoomCenter(tile.viewCenter, plan.viewSize):
// each pixel coloured by the drawing point at its centre.
QImage cadGrab(const ZoomPlan& plan, const ZoomTile& tile, double unit)
{
    const double s = plan.viewSize / kView.screenH;
    QImage grab(tile.grab.size(), QImage::Format_RGB32);
    for (int j = 0; j < grab.height(); ++j)
        for (int i = 0; i < grab.width(); ++i) {
            const double px = tile.grab.left() + i + 0.5, py = tile.grab.top() + j + 0.5;
            grab.setPixel(i, j, drawingColour(tile.viewCenter.x() + (px - kView.screenW / 2.0) * s,
                                              tile.viewCenter.y() - (py - kView.screenH / 2.0) * s, unit));
        }
    return grab;
}

struct FactorCase {
    const char* name;
    double letteringPx;
    QSize cut;
    int factor;
};

class ZoomFactorTest : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ZoomFactorTest, ReachesTheTargetHeightWithinTheBounds)
{
    const FactorCase& c = GetParam();
    EXPECT_EQ(zoomFactor(c.letteringPx, c.cut), c.factor);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomFactorTest,
    ::testing::Values(FactorCase{"LargeEnough20", 20, {1200, 800}, 0},
                      FactorCase{"AtTheThreshold16", 16, {1200, 800}, 0},
                      FactorCase{"JustBelow15", 15, {1200, 800}, 2},
                      FactorCase{"Twelve", 12, {1200, 800}, 2},
                      FactorCase{"Eleven", 11, {1200, 800}, 3},
                      FactorCase{"Eight", 8, {1200, 800}, 3},
                      FactorCase{"SevenNeedsFour", 7, {600, 400}, 4},
                      FactorCase{"TinyCappedAtFour", 3, {600, 400}, 4},
                      FactorCase{"SevenLoweredToStayInBounds", 7, {1200, 800}, 3},
                      FactorCase{"WholeScreenLoweredToTwo", 8, {1900, 1000}, 2},
                      FactorCase{"TooLargeEvenAtTwo", 8, {2000, 1600}, 0},
                      FactorCase{"NoLettering", 0, {1200, 800}, 0},
                      FactorCase{"EmptyCut", 8, {0, 800}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomPlanTest, StitchedPictureIsTheCutEnlargedWithTheGeometryDividedByTheFactor)
{
    const auto plan = planZoomTiles(kView, cutOf(1200, 800), 3);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->stitchedSize(), QSize(3600, 2400));
    EXPECT_DOUBLE_EQ(plan->viewSize, 150.25 / 3);
    EXPECT_DOUBLE_EQ(plan->geometry.Scale, 0.25 / 3);
    EXPECT_DOUBLE_EQ(plan->geometry.OriginX, 413.3);
    EXPECT_DOUBLE_EQ(plan->geometry.OriginY, 421.7);
    // 985 x 585 tiles overlapping by 48: 4 columns and 5 rows.
    EXPECT_EQ(plan->tiles.size(), 20);
}

TEST(ZoomPlanTest, TilesStayInsideTheAreaOverlapAndKeepEveryPixelOnce)
{
    const auto plan = planZoomTiles(kView, cutOf(1200, 800), 3);
    ASSERT_TRUE(plan);
    const QRect area(ZoomTiles::AreaMarginPx, ZoomTiles::AreaMarginPx, kView.screenW - 2 * ZoomTiles::AreaMarginPx,
                     kView.screenH - 2 * ZoomTiles::AreaMarginPx);
    const QRect stitched(QPoint(0, 0), plan->stitchedSize());
    std::vector<int> kept(size_t(stitched.width()) * stitched.height(), 0);
    for (const ZoomTile& t : plan->tiles) {
        EXPECT_TRUE(area.contains(t.grab)) << t.grab.x() << "," << t.grab.y();
        const QRect span(t.at, t.grab.size());
        EXPECT_TRUE(stitched.contains(span));
        EXPECT_TRUE(span.contains(t.keep));
        // A seam lies at least half the overlap inside the tile's own pixels.
        const int half = ZoomTiles::OverlapPx / 2;
        if (t.keep.left() > 0) EXPECT_GE(t.keep.left() - span.left(), half);
        if (t.keep.top() > 0) EXPECT_GE(t.keep.top() - span.top(), half);
        if (t.keep.right() < stitched.right()) EXPECT_GE(span.right() - t.keep.right(), half);
        if (t.keep.bottom() < stitched.bottom()) EXPECT_GE(span.bottom() - t.keep.bottom(), half);
        for (int y = t.keep.top(); y <= t.keep.bottom(); ++y)
            for (int x = t.keep.left(); x <= t.keep.right(); ++x)
                ++kept[size_t(y) * stitched.width() + x];
    }
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 1), qsizetype(kept.size()));
}

// The view centre of every tile puts each stitched pixel corner exactly where
// the stitched geometry says its drawing point is drawn.
TEST(ZoomPlanTest, EveryTileMapsItsPixelsToTheStitchedGeometry)
{
    for (int factor : {2, 3, 4}) {
        const auto plan = planZoomTiles(kView, cutOf(900, 700), factor);
        ASSERT_TRUE(plan);
        const double s = plan->viewSize / kView.screenH;
        for (const ZoomTile& t : plan->tiles)
            for (const QPoint uv : {t.keep.topLeft(), t.keep.bottomRight(), t.keep.center()}) {
                const double x = plan->geometry.OriginX + uv.x() * plan->geometry.Scale;
                const double y = plan->geometry.OriginY - uv.y() * plan->geometry.Scale;
                const QPoint inGrab = uv - t.at + t.grab.topLeft();
                EXPECT_NEAR(kView.screenW / 2.0 + (x - t.viewCenter.x()) / s, inGrab.x(), 1e-6) << factor;
                EXPECT_NEAR(kView.screenH / 2.0 - (y - t.viewCenter.y()) / s, inGrab.y(), 1e-6) << factor;
            }
    }
}

// A box read from the stitched picture lands where the same box read at zoom 1
// does: same drawing point, same size in drawing units.
TEST(ZoomPlanTest, StitchedPixelBoxMapsToTheSameDrawingBoxAsAtZoomOne)
{
    const CropGeometry cut = cutOf(1200, 800);
    const auto plan = planZoomTiles(kView, cut, 4);
    ASSERT_TRUE(plan);
    const QRectF box(312.5, 207.25, 96, 10);  // a line of lettering at zoom 1, pixels
    const auto toDrawing = [](const CropGeometry& g, QPointF p) {
        return QPointF(g.OriginX + p.x() * g.Scale, g.OriginY - p.y() * g.Scale);
    };
    for (const QPointF p : {box.topLeft(), box.bottomRight()}) {
        const QPointF atOne = toDrawing(cut, p), enlarged = toDrawing(plan->geometry, p * 4);
        EXPECT_NEAR(enlarged.x(), atOne.x(), 1e-9);
        EXPECT_NEAR(enlarged.y(), atOne.y(), 1e-9);
    }
}

TEST(ZoomPlanTest, ACutThatFitsIsOneTile)
{
    const auto plan = planZoomTiles(kView, cutOf(300, 200), 2);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->tiles.size(), 1);
    EXPECT_EQ(plan->tiles[0].keep, QRect(0, 0, 600, 400));
    EXPECT_EQ(plan->tiles[0].grab, QRect(200, 100, 600, 400));
}

TEST(ZoomPlanTest, NoPlanForAnAreaTooSmallOrAnEmptyCut)
{
    EXPECT_FALSE(planZoomTiles({150, 0, 0, 100, 100}, cutOf(300, 200), 2));
    EXPECT_FALSE(planZoomTiles(kView, cutOf(0, 200), 2));
    EXPECT_FALSE(planZoomTiles(kView, {0, 0, 0, 300, 200}, 2));
}

TEST(StitchTest, GrabsOfTheSimulatedCadStitchIntoTheDrawingWithoutSeams)
{
    for (int factor : {2, 3}) {
        const auto plan = planZoomTiles(kView, cutOf(700, 500), factor);
        ASSERT_TRUE(plan);
        ASSERT_GT(plan->tiles.size(), 1);
        const double unit = plan->geometry.Scale;  // one colour a stitched pixel
        QList<QImage> grabs;
        for (const ZoomTile& t : plan->tiles) grabs << cadGrab(*plan, t, unit);
        const auto stitched = stitchTiles(*plan, grabs);
        ASSERT_TRUE(stitched);
        ASSERT_EQ(stitched->size(), plan->stitchedSize());
        qsizetype wrong = 0;
        for (int v = 0; v < stitched->height(); ++v)
            for (int u = 0; u < stitched->width(); ++u) {
                const QRgb want = drawingColour(plan->geometry.OriginX + (u + 0.5) * unit,
                                                plan->geometry.OriginY - (v + 0.5) * unit, unit);
                wrong += (stitched->pixel(u, v) & 0xffffff) != (want & 0xffffff);
            }
        EXPECT_EQ(wrong, 0) << "factor " << factor;
    }
}

TEST(StitchTest, MissingOrMisSizedGrabsGiveNoPicture)
{
    const auto plan = planZoomTiles(kView, cutOf(700, 500), 2);
    ASSERT_TRUE(plan);
    QList<QImage> grabs;
    for (const ZoomTile& t : plan->tiles) grabs << cadGrab(*plan, t, 1);
    EXPECT_FALSE(stitchTiles(*plan, grabs.mid(1)));
    grabs.last() = grabs.last().copy(0, 0, 10, 10);
    EXPECT_FALSE(stitchTiles(*plan, grabs));
}

class LetteringHeightTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char arg0[] = "zoom_tiles_test";
        static char* argv[] = {arg0, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);  // fonts for the rendered lettering
    }

    // Three lines of mixed lettering at one size, as a CAD shows them.
    static QImage lettering(int px, const QColor& background, const QColor& ink)
    {
        const QStringList texts = {QStringLiteral("平面図 S=1/100 居間"), QStringLiteral("GL+1,200 W900×H2100"),
                                   QStringLiteral("鉄筋コンクリート造 台所")};
        QList<SampleLine> lines;
        for (int i = 0; i < texts.size(); ++i) {
            SampleLine l;
            l.text = texts[i];
            l.origin = QPointF(10, 10 + px * (2 * i + 1.5));
            l.pixelSize = px;
            l.colour = ink;
            lines << l;
        }
        return renderSample(QSize(px * 24, px * 8), background, lines).image;
    }
};

TEST_F(LetteringHeightTest, JudgesTheSizeOfLetteringOnDarkAndLightBackgrounds)
{
    struct Case {
        int px;
        QColor background, ink;
    };
    for (const Case& c : {Case{8, Qt::black, Qt::white}, Case{10, Qt::black, Qt::yellow}, Case{12, Qt::white, Qt::black},
                          Case{24, Qt::black, Qt::cyan}, Case{32, Qt::white, Qt::blue}}) {
        const auto h = letteringHeightPx(lettering(c.px, c.background, c.ink));
        ASSERT_TRUE(h) << c.px;
        EXPECT_GE(*h, 0.7 * c.px) << c.px;
        EXPECT_LE(*h, 1.2 * c.px) << c.px;
        EXPECT_EQ(*h < ZoomTiles::SmallLetteringPx, c.px <= 12) << c.px << " px judged " << *h;
    }
}

TEST_F(LetteringHeightTest, LinesFramesAndDotsAreNotLettering)
{
    QImage drawing(800, 500, QImage::Format_RGB32);
    drawing.fill(Qt::black);
    QPainter p(&drawing);
    p.setPen(QPen(Qt::red, 1));
    p.drawRect(50, 50, 300, 200);          // a room
    p.drawLine(20, 400, 780, 400);         // a wall
    p.drawLine(100, 20, 100, 480);
    p.drawLine(400, 300, 700, 480);        // a slanted line
    p.drawEllipse(QPoint(600, 150), 60, 60);
    for (int x = 420; x < 780; x += 12) p.drawPoint(x, 250);  // a dotted line
    p.end();
    EXPECT_FALSE(letteringHeightPx(drawing));
    EXPECT_FALSE(letteringHeightPx(QImage()));
}

TEST_F(LetteringHeightTest, LetteringAmongLinesIsStillJudged)
{
    QImage drawing = lettering(9, Qt::black, Qt::green);
    QPainter p(&drawing);
    p.setPen(QPen(Qt::red, 1));
    p.drawRect(2, 2, drawing.width() - 5, drawing.height() - 5);
    p.drawLine(0, drawing.height() / 2, drawing.width(), drawing.height() / 2 + 3);
    p.end();
    const auto h = letteringHeightPx(drawing);
    ASSERT_TRUE(h);
    EXPECT_NEAR(*h, 9, 3);
}

} // namespace

/*
 * Exercises the drawing model beneath the CAD host: DXF writing and reading, justification codes,
 * undo grouping, the view's pixel mapping and running object snaps. The DXF tests write to a
 * temporary directory and read the file back, so each run starts from fresh files. sampleDrawing
 * supplies layers, styles and one entity of each kind, and expectSameEntity compares what came
 * back with what went in. Each test builds its own drawing and shares no state with the others.
 */
#include "cadhost/DxfFile.h"
#include "cadhost/ObjectSnap.h"
#include "cadhost/UndoStack.h"
#include "cadhost/ViewTransform.h"
#include "output/CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A file of the given bytes in dir; its path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    // The path is returned even when the write fails, so the failure is recorded but the caller
    // still goes on to read a missing or partial file.
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// Two layers and two styles, then one line, a closed polyline with a bulge, a circle, an arc and a
// rotated text, so the round trip meets every entity kind.
Drawing sampleDrawing()
{
    Drawing d;
    d.setLayerColor(d.addLayer("壁", 1), 1);
    d.addLayer("mirtex", 3);
    d.addStyle({"Standard", "txt.shx", "bigfont.shx", 0, 1, 0});
    d.addStyle({"注記", "romans.shx", "", 2.5, 0.8, 15});
    Entity line;
    line.type = EntityType::Line;
    line.layer = "壁";
    line.points = {{0, 0, 0}, {1000, 500, 0}};
    d.addEntity(line);
    Entity poly;
    poly.type = EntityType::Polyline;
    poly.closed = true;
    poly.color = 5;
    // The nonzero bulge on the second vertex checks that bulges survive beside the coordinates.
    poly.points = {{0, 0, 0}, {10, 0, 0.5}, {10, 10, 0}};
    d.addEntity(poly);
    Entity circle;
    circle.type = EntityType::Circle;
    circle.points = {{5, 6, 0}};
    circle.radius = 2.5;
    d.addEntity(circle);
    // The arc copies the circle's centre and radius, so only its type and angles differ from the
    // circle.
    Entity arc = circle;
    arc.type = EntityType::Arc;
    arc.startAngle = M_PI / 4;
    arc.endAngle = M_PI;
    d.addEntity(arc);
    Entity text;
    text.type = EntityType::Text;
    text.layer = "mirtex";
    text.text = "外壁：ALC板 t=100 W900×H2100";
    text.height = 250;
    text.rotation = M_PI / 2;
    text.widthFactor = 0.8;
    // By the alignment table below, hJust 0 with vJust 2 is alignment code 9, so both text points
    // are written and must come back unchanged.
    text.hJust = 0;
    text.vJust = 2;
    text.insertion = {100, 200};
    text.alignmentPoint = {100, 325};
    text.style = "注記";
    d.addEntity(text);
    return d;
}

// Compares field by field so a failure names the field. Radius and angles get tolerances because
// DXF stores angles in degrees and the conversion back can differ in the last digits.
void expectSameEntity(const Entity& a, const Entity& b)
{
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.closed, b.closed);
    // ASSERT leaves the helper before the loop indexes points that one side lacks.
    ASSERT_EQ(a.points.size(), b.points.size());
    for (int i = 0; i < a.points.size(); ++i) {
        EXPECT_DOUBLE_EQ(a.points[i].x, b.points[i].x);
        EXPECT_DOUBLE_EQ(a.points[i].y, b.points[i].y);
        EXPECT_DOUBLE_EQ(a.points[i].bulge, b.points[i].bulge);
    }
    EXPECT_NEAR(a.radius, b.radius, 1e-12);
    EXPECT_NEAR(a.startAngle, b.startAngle, 1e-9);
    EXPECT_NEAR(a.endAngle, b.endAngle, 1e-9);
    EXPECT_EQ(a.text, b.text);
    EXPECT_DOUBLE_EQ(a.height, b.height);
    EXPECT_NEAR(a.rotation, b.rotation, 1e-9);
    EXPECT_DOUBLE_EQ(a.widthFactor, b.widthFactor);
    EXPECT_EQ(a.hJust, b.hJust);
    EXPECT_EQ(a.vJust, b.vJust);
    EXPECT_EQ(a.insertion, b.insertion);
    EXPECT_EQ(a.alignmentPoint, b.alignmentPoint);
    EXPECT_EQ(a.style, b.style);
}

}  // namespace

TEST(DxfFile, RoundTripKeepsEveryEntityKindAndJapaneseText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.dxf");
    Drawing d = sampleDrawing();
    // Layer states travel as a CAD writes them: 70 bit 1 frozen, bit 4 locked, a negative colour off.
    d.setLayerState(d.addLayer("凍結", 3), true, true, false);
    d.setLayerState(d.addLayer("固定", 4), true, false, true);
    d.setLayerState(d.addLayer("非表示", 5), false, false, false);
    // The three layers added above carry frozen, locked and off states, so the equality of the
    // whole layer list below also covers those flags.
    ASSERT_TRUE(writeDxf(d, path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The raw bytes must hold the CP932 encoding of the text, not its UTF-8.
    EXPECT_TRUE(bytes.contains(toCp932("外壁：ALC板 t=100 W900×H2100")));

    const DxfReadResult r = readDxf(path);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.drawing.entities().size(), d.entities().size());
    for (int i = 0; i < d.entities().size(); ++i) {
        SCOPED_TRACE(i);
        expectSameEntity(r.drawing.entities()[i], d.entities()[i]);
    }
    const int wall = r.drawing.layerIndex("壁");
    ASSERT_GE(wall, 0);
    EXPECT_EQ(r.drawing.layers()[wall].color, 1);
    EXPECT_EQ(r.drawing.effectiveColor(r.drawing.entities()[0]), 1);
    // The layer written as "mirtex" is found under "MIRTEX", so this lookup ignores case.
    EXPECT_GE(r.drawing.layerIndex("MIRTEX"), 0);
    EXPECT_EQ(r.drawing.styles(), d.styles());
    EXPECT_EQ(r.drawing.layers(), d.layers());
}

TEST(DxfFile, Utf8FileAndEscapesAreDecoded)
{
    QTemporaryDir dir;
    // The AC1021 header marks the file as UTF-8, and the \U+53F0 escape in the text must be
    // decoded to 台.
    const QString path = writeFile(dir, "u.dxf",
                                   "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n"
                                   "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n3\n1\n"
                                       + QString("居間 \\U+53F0所").toUtf8() + "\n0\nENDSEC\n0\nEOF\n");
    const DxfReadResult r = readDxf(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.drawing.entities().size(), 1);
    EXPECT_EQ(r.drawing.entities()[0].text, "居間 台所");
    EXPECT_DOUBLE_EQ(r.drawing.entities()[0].height, 3);
}

TEST(DxfFile, MissingOrCorruptFileGivesEmptyDrawingAndMessage)
{
    QTemporaryDir dir;
    // The file has no group codes at all and ends in control bytes.
    const QString corrupt = writeFile(dir, "bad.dxf", "this is not a drawing\n\x01\x02");
    for (const QString& path : {dir.filePath("missing.dxf"), corrupt}) {
        SCOPED_TRACE(path.toStdString());
        const DxfReadResult r = readDxf(path);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.drawing.entities().isEmpty());
        // Even on failure the drawing keeps one layer, so callers never see a drawing with no
        // layers.
        EXPECT_EQ(r.drawing.layers().size(), 1);
        EXPECT_TRUE(r.message.contains(path));
    }
}

TEST(Alignment, CodesMapBothWaysForEveryDxfJustification)
{
    // Codes 0 to 5 are the baseline row with h 0 to 5. Rows v 3, 2 and 1 then follow in threes, so
    // h 1 with v 2 gives 6 + 3 + 1 = 10.
    struct Case { int h, v, alignment; };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 5},
                          {0, 3, 6}, {1, 3, 7}, {2, 3, 8}, {0, 2, 9}, {1, 2, 10}, {2, 2, 11},
                          {0, 1, 12}, {1, 1, 13}, {2, 1, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        EXPECT_EQ(alignmentFromJust(c.h, c.v), c.alignment);
        int h = -1, v = -1;
        justFromAlignment(c.alignment, h, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
    }
}

TEST(UndoStack, MarkedGroupIsOneStepOtherChangesOneEach)
{
    Drawing d;
    UndoStack undo;
    Entity e;
    e.type = EntityType::Text;
    // Each add first calls aboutToChange. Outside a mark that makes one step per change; between
    // startMark and endMark the changes form a single step.
    auto add = [&](const QString& s) { undo.aboutToChange(d); e.text = s; d.addEntity(e); };
    add("a");
    undo.startMark(d);
    add("b");
    add("c");
    undo.endMark();
    add("d");
    EXPECT_EQ(d.entities().size(), 4);
    // The first undo removes "d" (4 to 3), the second removes "b" and "c" together (3 to 1), and
    // the third removes "a".
    ASSERT_TRUE(undo.undo(d));
    EXPECT_EQ(d.entities().size(), 3);
    ASSERT_TRUE(undo.undo(d));
    ASSERT_EQ(d.entities().size(), 1);
    EXPECT_EQ(d.entities()[0].text, "a");
    ASSERT_TRUE(undo.undo(d));
    EXPECT_TRUE(d.entities().isEmpty());
    // An empty stack reports false and leaves the drawing as it is.
    EXPECT_FALSE(undo.undo(d));
}

TEST(ViewTransform, PixelMappingAndZoomAboutCursor)
{
    ViewTransform v;
    // With 300 units over a 300-pixel-high screen, one unit is one pixel. The centre maps to pixel
    // (200, 150), and y grows downward, so (110, 60) lands at (210, 140). pickAt returns the
    // pixel's middle, half a unit right and down.
    v.viewSize = 300;
    v.center = {100, 50};
    v.screen = {400, 300};
    EXPECT_EQ(v.toPixel({100, 50}), QPointF(200, 150));
    EXPECT_EQ(v.toPixel({110, 60}), QPointF(210, 140));
    EXPECT_EQ(v.pickAt(200, 150), QPointF(100.5, 49.5));
    const QPointF under = v.toDrawing({37, 250});
    // Zooming by 2 halves viewSize from 300 to 150, while the drawing point under the cursor pixel
    // stays put.
    v.zoomAbout({37, 250}, 2.0);
    EXPECT_DOUBLE_EQ(v.viewSize, 150);
    EXPECT_NEAR(v.toDrawing({37, 250}).x(), under.x(), 1e-9);
    EXPECT_NEAR(v.toDrawing({37, 250}).y(), under.y(), 1e-9);
}

TEST(DxfFile, LightweightPolylinesKeepTheirVerticesAndBulges)
{
    QTemporaryDir dir;
    // Count 90 is 3, flag 70 is 1 (closed) and colour 62 is 3. The 42 bulge after the first vertex
    // belongs to that vertex.
    const QString path = writeFile(dir, "lw.dxf",
                                   "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n62\n3\n90\n3\n70\n1\n"
                                   "10\n0\n20\n0\n42\n0.5\n10\n10\n20\n0\n10\n10\n20\n5\n0\nENDSEC\n0\nEOF\n");
    const DxfReadResult r = readDxf(path);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.drawing.entities().size(), 1);
    const Entity& e = r.drawing.entities()[0];
    EXPECT_EQ(e.type, EntityType::Polyline);
    EXPECT_TRUE(e.closed);
    EXPECT_EQ(e.color, 3);
    const QList<Vertex> expected{{0, 0, 0.5}, {10, 0, 0}, {10, 5, 0}};
    EXPECT_EQ(e.points, expected);
}

// Running object snaps move a pick onto the nearest snap point the bits ask
// for, within the aperture; bit 16384 switches them off.
TEST(ObjectSnap, PicksMoveToTheNearestSnapPointWithinTheAperture)
{
    Drawing d;
    Entity l;
    l.type = EntityType::Line;
    l.points = {Vertex{0, 0, 0}, Vertex{10, 0, 0}};
    d.addEntity(l);
    l.points = {Vertex{4, -5, 0}, Vertex{4, 5, 0}};
    d.addEntity(l);
    Entity c;
    c.type = EntityType::Circle;
    c.points = {Vertex{20, 20, 0}};
    c.radius = 3;
    // The circle lies far from both lines and offers only its centre.
    d.addEntity(c);
    const struct {
        QPointF pick;
        int osmode;
        QPointF expected;
    } cases[] = {
        {{9.6, 0.3}, osnap::kEndpoint, {10, 0}},
        {{5.3, 0.2}, osnap::kMidpoint, {5, 0}},
        {{4.3, 0.4}, osnap::kIntersection, {4, 0}},
        {{4.3, 0.4}, osnap::kEndpoint | osnap::kIntersection, {4, 0}},
        {{20.5, 19.6}, osnap::kCentre, {20, 20}},
        {{9.6, 0.3}, osnap::kEndpoint | osnap::kOff, {9.6, 0.3}},  // switched off
        {{7.0, 0.5}, osnap::kEndpoint | osnap::kIntersection, {7.0, 0.5}},  // nothing within reach
        {{9.6, 0.3}, 0, {9.6, 0.3}},
    };
    // Each case uses an aperture of 1.0. A pick with no wanted snap point within reach, or with
    // bit 16384 set, comes back unmoved.
    for (const auto& c : cases)
        EXPECT_EQ(snapPick(d, c.pick, c.osmode, 1.0), c.expected) << c.pick.x() << "," << c.pick.y() << " " << c.osmode;
    // An entity on a layer that is off offers nothing.
    d.setLayerState(0, false, false, false);
    EXPECT_EQ(snapPick(d, {9.6, 0.3}, osnap::kEndpoint, 1.0), QPointF(9.6, 0.3));
}

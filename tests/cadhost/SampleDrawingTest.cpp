// samples/plan.dxf is what make-sample-drawing writes, and holds what the demo
// and the end-to-end runs rely on.
#include "cadhost/DxfFile.h"
#include "cadhost/TextGeometry.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// MIRTEX_SOURCE_DIR is a compile definition, so the test reads the sample from the source tree
// rather than from a copy.
const QString kSample = QStringLiteral(MIRTEX_SOURCE_DIR "/samples/plan.dxf");

// An unopenable file gives an empty array rather than an error, so a missing sample simply
// compares unequal below.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The generator writes into a fresh temporary directory and must exit with 0. The check at 134
// catches a run that wrote nothing before the byte-for-byte comparison.
TEST(SampleDrawing, TheCommittedFileIsWhatTheGeneratorWrites)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("plan.dxf");
    ASSERT_EQ(QProcess::execute(QStringLiteral(MIRTEX_BIN_DIR "/make-sample-drawing"), {out}), 0);
    const QByteArray written = bytesOf(out);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written, bytesOf(kSample)) << "regenerate samples/plan.dxf with make-sample-drawing";
}

TEST(SampleDrawing, HoldsTheLetteringAndShapesThePlanNeeds)
{
    const DxfReadResult r = readDxf(kSample);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    QSet<QString> texts;
    QSet<int> colours;
    bool upright = false, middleLeft = false, narrow = false;
    // TEXT is split by the font textFontOf picks. Polylines on the layer "PDF文字" count as
    // lettering drawn in strokes, and every other polyline counts as a wall.
    int strokes = 0, circles = 0, arcs = 0, walls = 0, shxTexts = 0, trueTypeTexts = 0;
    for (const Entity& e : r.drawing.entities()) {
        switch (e.type) {
        case EntityType::Text:
            texts << e.text;
            (textFontOf(r.drawing, e) == TextFont::Strokes ? shxTexts : trueTypeTexts) += 1;
            colours << r.drawing.effectiveColor(e);
            // A rotation within 1e-9 of π/2 radians, 90 degrees, counts as upright. Middle-left
            // needs alignment code 9 and an alignment point apart from the insertion point.
            upright |= std::abs(e.rotation - M_PI / 2) < 1e-9;
            middleLeft |= alignmentFromJust(e.hJust, e.vJust) == 9 && e.alignmentPoint != e.insertion;
            narrow |= e.widthFactor < 1;
            break;
        case EntityType::Polyline:
            (e.layer == "PDF文字" ? strokes : walls) += 1;
            break;
        case EntityType::Circle: ++circles; break;
        case EntityType::Arc: ++arcs; break;
        // Lines are not counted; naming the case keeps the switch covering every entity type.
        case EntityType::Line: break;
        }
    }
    for (const char* s : {"平面図 S=1/100", "居間", "台所", "W900×H2100", "鉄筋コンクリート造", "GL+1,200",
                          "φ100 @200", "外壁：ALC板 t=100"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(s))) << s;
    EXPECT_GE(colours.size(), 4);
    EXPECT_TRUE(upright);
    EXPECT_TRUE(middleLeft);
    EXPECT_TRUE(narrow);
    EXPECT_GE(strokes, 8);  // lettering as polylines only
    // Both kinds of TEXT a Japanese drawing holds: SHX fonts drawn in strokes, TrueType outlines.
    EXPECT_GE(shxTexts, 4);
    EXPECT_GE(trueTypeTexts, 3);
    EXPECT_GE(walls, 2);
    EXPECT_GE(circles, 1);
    EXPECT_GE(arcs, 1);
}

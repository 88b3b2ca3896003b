// Finding lettering in an ink image and showing a line of it to the recogniser.
#include "ocrengine/InkImage.h"
#include "ocrengine/LineFrame.h"
#include "ocrengine/TextBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

InkImage blankInk(int width, int height)
{
    InkImage ink;
    ink.width = width;
    ink.height = height;
    ink.ink.assign(size_t(width) * size_t(height), 0);
    return ink;
}

void paint(InkImage& ink, int left, int top, int right, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            ink.ink[size_t(y) * size_t(ink.width) + size_t(x)] = 255;
}

// The darkest grey level of the view where it shows source pixel (x, y), or -1 if it does not.
int viewAt(const std::vector<uint8_t>& view, const LineFrame& f, int x, int y)
{
    int darkest = -1;
    for (int v = 0; v < f.height; ++v)
        for (int u = 0; u < f.width; ++u) {
            double sx = 0, sy = 0;
            f.toSource(u + 0.5, v + 0.5, sx, sy);
            const int grey = view[size_t(v) * size_t(f.width) + size_t(u)];
            if (std::floor(sx) == x && std::floor(sy) == y && (darkest < 0 || grey < darkest))
                darkest = grey;
        }
    return darkest;
}

TEST(TextBlocks, FaintLetteringIsShownAsDarkAsFullInk)
{
    // Grey lettering on white differs from the background by half as much as
    // black does; the recogniser sees both the same.
    InkImage full = blankInk(90, 30);
    for (int left : {2, 14, 32, 44})
        paint(full, left, 8, left + 7, 17);
    InkImage grey = full;
    for (uint8_t& v : grey.ink)
        v = uint8_t(v * 127 / 255);
    const TextLayout layout = findTextBlocks(full);
    ASSERT_EQ(layout.blocks.size(), 1u);
    const LineFrame frame = lineInputFrame(layout.blocks[0].xs, layout.blocks[0].ys, 0, 32, 0.2, 0.2, 0.2);
    const std::vector<uint8_t> dark = renderView(full, layout, 0, frame), faint = renderView(grey, layout, 0, frame);
    EXPECT_EQ(viewAt(dark, frame, 5, 12), 0);
    EXPECT_LE(viewAt(faint, frame, 5, 12), 8);
    EXPECT_EQ(viewAt(faint, frame, 25, 12), 255);  // the background stays white
}

TEST(TextBlocks, AFaintThinFaceIsFound)
{
    // A thin anti-aliased face at 10 pixels nowhere reaches the level that
    // counts as ink: four glyphs of 1-pixel strokes at level 50 on black, and
    // the same glyphs at full ink.
    auto screen = [](uint8_t level) {
        std::vector<uint8_t> bgra(size_t(80 * 24 * 4), 0);
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 10; ++i)
                for (const auto& [x, y] : {std::pair{10 + 14 * g + i, 6}, std::pair{10 + 14 * g + i, 15},
                                           std::pair{10 + 14 * g, 6 + i}, std::pair{19 + 14 * g, 6 + i}})
                    for (int c = 0; c < 3; ++c)
                        bgra[size_t((y * 80 + x) * 4 + c)] = level;
        return bgra;
    };
    const std::vector<uint8_t> faint = screen(50), full = screen(255);
    const InkImage faintInk = inkFromBgra(faint.data(), 80, 24, 80 * 4);
    EXPECT_EQ(findTextBlocks(faintInk).blocks.size(), 1u);
    EXPECT_EQ(faintInk.at(12, 6), 150);  // scaled threefold at most
    // Full ink stays as it is, faint ink around it too.
    std::vector<uint8_t> mixed = full;
    for (int c = 0; c < 3; ++c)
        mixed[size_t((20 * 80 + 70) * 4 + c)] = 30;
    const InkImage mixedInk = inkFromBgra(mixed.data(), 80, 24, 80 * 4);
    EXPECT_EQ(mixedInk.at(12, 6), 255);
    EXPECT_EQ(mixedInk.at(70, 20), 30);
}

TEST(TextBlocks, ALinesDotIsShownWithItAndARuleUnderItIsNot)
{
    // "12.5 mm" of a small face: glyphs 10 pixels high, the period one pixel,
    // and a dimension line two pixels below the text.
    InkImage ink = blankInk(90, 30);
    for (int left : {2, 14, 32, 44, 56, 68})
        paint(ink, left, 8, left + 7, 17);
    paint(ink, 27, 17, 27, 17);
    paint(ink, 0, 20, 89, 20);
    const TextLayout layout = findTextBlocks(ink);
    ASSERT_EQ(layout.blocks.size(), 1u);
    EXPECT_EQ(layout.blockOf[size_t(17 * ink.width + 27)], kSpeckInk);
    EXPECT_EQ(layout.blockOf[size_t(20 * ink.width + 30)], kRemovedInk);

    const TextBlock& line = layout.blocks[0];
    const LineFrame frame = lineInputFrame(line.xs, line.ys, 0, 40, 0.4, 0.4, 0.25);
    const std::vector<uint8_t> view = renderView(ink, layout, 0, frame);
    const int dot = viewAt(view, frame, 27, 17), rule = viewAt(view, frame, 30, 20), glyph = viewAt(view, frame, 5, 12);
    ASSERT_GE(rule, 0) << "the frame reaches the rule";
    EXPECT_LT(glyph, 64);
    EXPECT_LT(dot, 128) << "the period is in the view";
    EXPECT_EQ(rule, 255) << "the rule is not";
}

// Glyphs of 10 x 10 pixels, 14 apart, rising `perGlyph` pixels each.
void paintLine(InkImage& ink, int left, int top, int glyphs, double perGlyph = 0)
{
    for (int i = 0; i < glyphs; ++i) {
        const int y = top - int(std::lround(i * perGlyph));
        paint(ink, left + 14 * i, y, left + 14 * i + 9, y + 9);
    }
}

int blockAt(const TextLayout& layout, const InkImage& ink, int x, int y)
{
    return layout.blockOf[size_t(y) * size_t(ink.width) + size_t(x)];
}

TEST(TextBlocks, ALineUnderTheEmptyCornerOfASlantedLineIsAnotherBlock)
{
    // A line rising 15 degrees, a level line just under the bounds of its
    // right half (its own glyphs there are 40 pixels higher), and words
    // elsewhere that set the usual size.
    InkImage ink = blankInk(400, 200);
    paintLine(ink, 10, 100, 12, 3.75);
    paintLine(ink, 150, 118, 5);
    for (int top : {150, 180})
        paintLine(ink, 10, top, 3);
    paintLine(ink, 250, 20, 3);
    const TextLayout layout = findTextBlocks(ink);
    EXPECT_NE(blockAt(layout, ink, 12, 102), blockAt(layout, ink, 152, 120));
    EXPECT_EQ(blockAt(layout, ink, 12, 102), blockAt(layout, ink, 166, 62)) << "the slanted line is one block";
}

TEST(TextBlocks, LinesTurnedAFewDegreesOneAboveAnotherStayApart)
{
    // Four lines of filled glyphs turned 15, 2, 5 and -8 degrees: the bounds
    // of each overlap its neighbours' by more than half their height, though
    // the glyphs are 1.2 heights apart or more. Eight glyphs 28 pixels apart
    // bring the lines at 2 and 5 degrees to 12 pixels at their far end and
    // their bounds to 9.
    const struct {
        int glyphs, spacing;
    } cases[] = {{6, 26}, {8, 28}};
    const double degrees[] = {15, 2, 5, -8};
    auto rise = [&](int line) { return 14 * std::tan(degrees[line] * std::numbers::pi / 180); };  // per glyph
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.glyphs << " glyphs, lines " << c.spacing << " apart");
        InkImage ink = blankInk(140, 200);
        auto glyphTop = [&](int line, int glyph) { return 60 + c.spacing * line - int(std::lround(glyph * rise(line))); };
        for (int line = 0; line < 4; ++line)
            paintLine(ink, 10, glyphTop(line, 0), c.glyphs, rise(line));
        const TextLayout layout = findTextBlocks(ink);
        EXPECT_EQ(layout.blocks.size(), 4u);
        const int last = c.glyphs - 1;
        for (int line = 0; line < 4; ++line) {
            const int first = blockAt(layout, ink, 12, glyphTop(line, 0) + 2);
            EXPECT_GE(first, 0) << "line " << line;
            EXPECT_EQ(blockAt(layout, ink, 12 + 14 * last, glyphTop(line, last) + 2), first) << "line " << line << " is one block";
            if (line > 0)
                EXPECT_NE(blockAt(layout, ink, 12, glyphTop(line - 1, 0) + 2), first) << "lines " << line - 1 << " and " << line;
        }
    }
}

TEST(TextBlocks, AColumnKeepsTheLevelDashBetweenItsGlyphs)
{
    // A column of 10-pixel glyphs 16 apart; the fourth cell holds a dash
    // drawn level in the middle of the cell, as vertical lettering shows ー.
    InkImage ink = blankInk(100, 120);
    for (int top : {10, 26, 42, 74, 90})
        paint(ink, 50, top, 59, top + 9);
    paint(ink, 50, 63, 58, 64);
    const TextLayout layout = findTextBlocks(ink);
    ASSERT_EQ(layout.blocks.size(), 1u);
    EXPECT_EQ(blockAt(layout, ink, 54, 63), 0);
}

TEST(TextBlocks, AColonJoinsTheWordsBesideItAndGridDotsDoNot)
{
    // "壁：石膏" of a small face: 10-pixel glyphs, a colon of two one-pixel dots
    // in a gap 13 pixels wide (more than a blank), and the same words again
    // with a column of grid dots 3 pixels apart in that gap.
    InkImage ink = blankInk(200, 60);
    for (int top : {10, 40}) {
        paintLine(ink, 10, top, 3);
        paintLine(ink, 61, top, 3);
    }
    paint(ink, 54, 12, 54, 12);
    paint(ink, 54, 16, 54, 16);
    for (int y = 30; y < 60; y += 3)
        paint(ink, 54, y, 54, y);
    const TextLayout layout = findTextBlocks(ink);
    EXPECT_EQ(blockAt(layout, ink, 12, 12), blockAt(layout, ink, 63, 12)) << "one line through the colon";
    EXPECT_GE(blockAt(layout, ink, 54, 12), 0);
    EXPECT_NE(blockAt(layout, ink, 12, 42), blockAt(layout, ink, 63, 42)) << "grid dots join nothing";
    EXPECT_EQ(blockAt(layout, ink, 54, 42), kSpeckInk);
}

TEST(TextBlocks, ADimensionLineUnderLetteringIsTakenAwayAndItsGlyphsStay)
{
    // Three 10-pixel glyphs on a dimension line 60 pixels long with a tick
    // crossing each end and an extension line crossing it left of the text,
    // up past the glyphs: the first glyph stands on the line, touching it; a
    // second word further down has a line drawn through its middle; words
    // elsewhere set the usual size.
    InkImage ink = blankInk(200, 90);
    for (int top : {10, 40, 70})
        paintLine(ink, 110, top, 5);
    paintLine(ink, 20, 10, 3);
    paint(ink, 10, 20, 69, 20);
    for (int end : {10, 69})
        for (int d = -3; d <= 3; ++d)
            paint(ink, end + d, 20 - d, end + d, 20 - d);
    paint(ink, 14, 4, 14, 25);
    paintLine(ink, 20, 50, 3);
    paint(ink, 5, 55, 74, 55);
    const TextLayout layout = findTextBlocks(ink);
    const int word = blockAt(layout, ink, 22, 12);
    ASSERT_GE(word, 0);
    EXPECT_EQ(blockAt(layout, ink, 40, 20), kRemovedInk) << "the line is no lettering";
    EXPECT_EQ(blockAt(layout, ink, 9, 21), kRemovedInk) << "nor its ticks";
    EXPECT_EQ(layout.blocks[size_t(word)].bottom, 19) << "the glyph standing on it stays, the line goes";
    EXPECT_EQ(blockAt(layout, ink, 14, 6), kRemovedInk) << "the extension line is no lettering";
    EXPECT_EQ(layout.blocks[size_t(word)].left, 20);
    const int crossed = blockAt(layout, ink, 22, 52);
    ASSERT_GE(crossed, 0);
    EXPECT_EQ(blockAt(layout, ink, 22, 58), crossed) << "a glyph the line crosses stays whole";
    EXPECT_EQ(blockAt(layout, ink, 22, 55), crossed);
    EXPECT_EQ(blockAt(layout, ink, 10, 55), kRemovedInk);
}

TEST(TextBlocks, TheCellsOfATableStayApartAndHatchingIsNoLettering)
{
    // A schedule: single 12-pixel glyphs in three cells, one above the other,
    // parted by the table's rules; beside it the same glyphs with no rules,
    // a column. Above, a word over a hatched wall whose many slanted segments
    // outnumber the glyphs; right of the schedule a hatched column, whose
    // hatch lines end in short stubs at the corners of its outline.
    InkImage ink = blankInk(400, 260);
    paint(ink, 300, 195, 350, 195);
    paint(ink, 300, 245, 350, 245);
    paint(ink, 300, 195, 300, 245);
    paint(ink, 350, 195, 350, 245);
    for (int x = 250; x < 350; x += 10)
        for (int d = 0; d < 50; ++d)
            if (x + d > 300 && x + d < 350)
                paint(ink, x + d, 245 - d, x + d, 245 - d);
    for (int top : {124, 144, 164}) {
        paint(ink, 20, top, 31, top + 11);
        paint(ink, 120, top, 131, top + 11);
    }
    for (int y : {120, 140, 160, 180})
        paint(ink, 10, y, 80, y);
    for (int x : {10, 80})
        paint(ink, x, 120, x, 180);
    paintLine(ink, 20, 10, 4);
    paint(ink, 10, 30, 390, 30);
    paint(ink, 10, 90, 390, 90);
    for (int x = -60; x < 390; x += 10)
        for (int d = 0; d < 59; ++d)
            if (x + d > 10 && x + d < 390)
                paint(ink, x + d, 89 - d, x + d, 89 - d);
    const TextLayout layout = findTextBlocks(ink);
    EXPECT_NE(blockAt(layout, ink, 22, 126), blockAt(layout, ink, 22, 146)) << "the rule parts the cells";
    EXPECT_NE(blockAt(layout, ink, 22, 146), blockAt(layout, ink, 22, 166));
    EXPECT_EQ(blockAt(layout, ink, 122, 126), blockAt(layout, ink, 122, 166)) << "without rules a column";
    const int word = blockAt(layout, ink, 22, 12);
    ASSERT_GE(word, 0);
    EXPECT_LE(layout.blocks[size_t(word)].bottom, 19) << "the word is a block of its own";
    EXPECT_EQ(blockAt(layout, ink, 50, 69), kRemovedInk) << "hatching is no lettering";
    for (const auto& [x, y] : {std::pair{305, 200}, std::pair{345, 240}, std::pair{325, 220}})
        EXPECT_EQ(blockAt(layout, ink, x, y), kRemovedInk) << "the hatched column at " << x << "," << y;
}

TEST(TextBlocks, AGridLineThroughATextPartsItNotAndARuleBetweenCellsDoes)
{
    // A word of four 12-pixel glyphs 3 pixels apart with a long upright grid
    // line through the gap between its second and third glyphs; below, two
    // cells of a table beside each other, each glyph 8 pixels from the rule.
    InkImage ink = blankInk(220, 160);
    for (int left : {20, 35, 50, 65})
        paint(ink, left, 30, left + 11, 41);
    paint(ink, 48, 0, 48, 159);
    for (int left : {100, 115, 150, 165})
        paint(ink, left, 100, left + 11, 111);
    paint(ink, 138, 60, 138, 159);
    paint(ink, 90, 90, 200, 90);
    paint(ink, 90, 120, 200, 120);
    const TextLayout layout = findTextBlocks(ink);
    EXPECT_GE(blockAt(layout, ink, 22, 32), 0);
    EXPECT_EQ(blockAt(layout, ink, 22, 32), blockAt(layout, ink, 67, 32)) << "the grid line crosses one text";
    EXPECT_NE(blockAt(layout, ink, 102, 102), blockAt(layout, ink, 152, 102)) << "the rule parts the cells";
}

}  // namespace

// Cutting text blocks into the lines the recogniser reads.
#include "ocrengine/LineReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A block of filled squares standing for glyphs: (left, top, size) each.
TextBlock blockOf(const std::vector<std::array<int, 3>>& glyphs)
{
    TextBlock b{1 << 30, 1 << 30, 0, 0, 0, {}, {}};
    for (const auto& [l, t, s] : glyphs)
        for (int y = t; y < t + s; ++y)
            for (int x = l; x < l + s; ++x) {
                b.xs.push_back(x);
                b.ys.push_back(y);
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    b.charSize = 20;
    return b;
}

std::vector<std::pair<int, int>> spans(const std::vector<LinePiece>& pieces)
{
    std::vector<std::pair<int, int>> out;
    for (const LinePiece& p : pieces)
        out.emplace_back(*std::min_element(p.xs.begin(), p.xs.end()), *std::min_element(p.ys.begin(), p.ys.end()));
    std::sort(out.begin(), out.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return out;
}

TEST(LineCutting, SeparatesRowsAndTextsSideBySide)
{
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> glyphs;
        std::vector<std::pair<int, int>> pieces;  // left, top of each piece
    };
    const Case cases[] = {
        {"one line, narrow gaps", {{0, 0, 20}, {24, 0, 20}, {48, 0, 20}}, {{0, 0}}},
        {"a word space stays", {{0, 0, 20}, {24, 0, 20}, {54, 0, 20}}, {{0, 0}}},
        {"a blank a height wide stays", {{0, 0, 20}, {24, 0, 20}, {64, 0, 20}}, {{0, 0}}},
        {"a TEXT 1.5 heights away", {{0, 0, 20}, {24, 0, 20}, {74, 0, 20}, {98, 0, 20}}, {{0, 0}, {74, 0}}},
        // The tail of a comma below the first TEXT does not widen the gap that parts them.
        {"a TEXT 1.5 heights after a comma's tail",
         {{0, 0, 20}, {24, 0, 20}, {40, 20, 1}, {40, 21, 1}, {40, 22, 1}, {40, 23, 1}, {40, 24, 1}, {74, 0, 20}, {98, 0, 20}},
         {{0, 0}, {74, 0}}},
        {"two rows", {{0, 0, 20}, {24, 0, 20}, {0, 30, 20}, {24, 30, 20}}, {{0, 0}, {0, 30}}},
        {"smaller text beside", {{0, 0, 24}, {28, 0, 24}, {60, 12, 12}, {75, 12, 12}, {90, 12, 12}},
         {{0, 0}, {60, 12}}},
        {"a thin stroke joins its row", {{0, 0, 20}, {24, 0, 20}, {48, 23, 3}}, {{0, 0}}},
        {"a mark after text stays with it", {{0, 0, 20}, {24, 0, 20}, {48, 17, 3}}, {{0, 0}}},
        // フローリング: a dash and the short stroke of リ between full glyphs.
        {"a dash and a short kana stay in the word", {{0, 0, 14}, {18, 0, 14}, {36, 4, 7}, {47, 3, 9}, {60, 0, 14}},
         {{0, 0}}},
        // 1,820㎜: a unit as short as lower case right after the figures.
        {"a short unit right after the figures", {{0, 0, 24}, {26, 0, 24}, {52, 0, 24}, {80, 11, 13}}, {{0, 0}}},
        // 平面図 S=1/100 then 鉄筋…: the taller TEXT ends in its shorter digits.
        {"a smaller TEXT after the digits of a taller one",
         {{0, 0, 32}, {36, 0, 32}, {72, 10, 22}, {98, 10, 22}, {130, 12, 20}, {154, 12, 20}},
         {{0, 0}, {130, 12}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spans(cutLines(blockOf(c.glyphs), 0)), c.pieces) << c.name;
}

TEST(LineCutting, ReadsTurnedBlocksAcrossTheirOwnDirection)
{
    // The first case turned a quarter: a column of three glyphs read at 90 degrees is one line.
    const std::vector<LinePiece> turned = cutLines(blockOf({{0, 0, 20}, {0, 24, 20}, {0, 48, 20}}), 90);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0].xs.size(), 3u * 400u);
    EXPECT_EQ(turned[0].angleDeg, 90);
}

TEST(LineCutting, LaysAColumnOutAsARow)
{
    InkImage ink;
    ink.width = 40;
    ink.height = 120;
    ink.ink.assign(size_t(ink.width * ink.height), 0);
    TextLayout layout;
    // Three glyphs 20 high, 30 apart, and a dash in the middle of a fourth cell.
    layout.blocks.push_back(blockOf({{10, 0, 20}, {10, 30, 20}, {10, 60, 20}, {10, 99, 2}}));
    for (size_t i = 0; i < layout.blocks[0].xs.size(); ++i)
        ink.ink[size_t(layout.blocks[0].ys[i] * ink.width + layout.blocks[0].xs[i])] = 255;
    layout.blockOf.assign(ink.ink.size(), -1);
    std::vector<int> xs, ys;
    const InkImage row = columnAsRow(ink, layout, 0, xs, ys);
    ASSERT_EQ(xs.size(), layout.blocks[0].xs.size());
    EXPECT_GT(row.width, 4 * 20);
    EXPECT_LT(row.height, 5 * 20 / 2);
    // Left to right in the row as top to bottom in the column; the dash mid-height.
    const int dashX = *std::max_element(xs.begin(), xs.end());
    EXPECT_GT(dashX, 3 * 20);
    const int glyphTop = *std::min_element(ys.begin(), ys.end());
    for (size_t i = 0; i < xs.size(); ++i)
        if (xs[i] >= dashX - 1)
            EXPECT_GT(ys[i], glyphTop + 5);
    // A single glyph is not a column.
    layout.blocks[0] = blockOf({{10, 0, 20}});
    EXPECT_EQ(columnAsRow(ink, layout, 0, xs, ys).width, 0);
}

// Squares of 20 pixels, 20 apart along `degrees` (counter-clockwise, y down).
TextBlock lineOf(int glyphs, double degrees)
{
    std::vector<std::array<int, 3>> squares;
    const double a = degrees * std::numbers::pi / 180;
    for (int i = 0; i < glyphs; ++i)
        squares.push_back({int(std::lround(100 + 20 * i * std::cos(a))), int(std::lround(300 - 20 * i * std::sin(a))), 20});
    return blockOf(squares);
}

TEST(LineCutting, ABlockIsReadAtItsSlantWhereItShowsOne)
{
    // A settled direction is the base itself; a measured one is within the
    // coarse profile of squares standing for turned glyphs.
    const struct {
        const char* what;
        int glyphs;
        double drawn, base, read, within;
    } cases[] = {
        {"three glyphs level", 3, 0, 0, 0, 0},
        {"three glyphs turned 15 degrees, thicker than a glyph", 3, 15, 0, 15, 2},
        {"three glyphs turned -12 degrees", 3, -12, 0, -12, 2},
        {"ten glyphs turned 8 degrees", 10, 8, 0, 8, 2},
        {"five glyphs 2 degrees off level, under a third of a glyph at the end", 5, 2, 0, 0, 0},
        {"five glyphs 2 degrees off upright", 5, 92, 90, 90, 0},
        {"ten glyphs turned 98 degrees", 10, 98, 90, 98, 2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(settledAngle(lineOf(c.glyphs, c.drawn), c.base), c.read, c.within) << c.what;
}

TEST(LineCutting, TheSurerOfTwoReadingsOfABlockIsKept)
{
    auto lines = [](std::initializer_list<std::pair<const char*, float>> l) {
        std::vector<RecognizedLine> out;
        for (const auto& [text, confidence] : l)
            out.push_back({text, {}, confidence});
        return out;
    };
    const struct {
        const char* what;
        double ownScore;
        size_t ownCharacters;
        std::vector<RecognizedLine> second;
        bool taken;
    } cases[] = {
        {"surer on the whole", 0.7, 6, lines({{"東京都港区", 0.9f}, {"芝公園", 0.6f}}), true},
        {"less sure", 0.8, 5, lines({{"東京都港区", 0.75f}}), false},
        {"nothing kept by the recogniser", 0, 4, lines({{"配管", 0.3f}}), true},
        {"a third of the glyphs", 0.6, 10, lines({{"HE", 0.95f}}), false},
        {"a column read as a stack of glyphs", 0.6, 3, lines({{"神", 0.95f}, {"宮", 0.9f}, {"通", 0.95f}}), false},
        {"nothing read", 0, 3, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preferSecondReading(c.ownScore, c.ownCharacters, c.second), c.taken) << c.what;
}

}  // namespace

// Scoring recognised rows against drawn lines: what the accuracy benchmarks
// report rests on it, so a known reading must score exactly what it is.
#include "bench/LineScoring.h"

#include <gtest/gtest.h>

namespace {

std::array<double, 8> box(double x, double y, double w, double h)
{
    return {x, y, x + w, y, x + w, y + h, x, y + h};
}

QString resultLine(int index, const QString& text, const std::array<double, 8>& b)
{
    return QString("%1: %2: (%3,%4),(%5,%6),(%7,%8),(%9,%10)")
        .arg(index).arg(text).arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]).arg(b[4]).arg(b[5]).arg(b[6]).arg(b[7]);
}

const QList<DrawnLine> kDrawn = {{"給水管 φ20", 20, box(10, 10, 200, 20)}, {"パイプ", 20, box(10, 60, 90, 20)}};

TEST(LineScoring, ReadsResultLinesWithTextAndCorners)
{
    const QList<RecognisedLine> got = parseResultLines({resultLine(0, "W900×H2100", box(1.5, 2, 30, 4)), "junk"});
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].text, "W900×H2100");
    EXPECT_DOUBLE_EQ(got[0].box[0], 1.5);
    EXPECT_DOUBLE_EQ(got[0].box[5], 6);
}

TEST(LineScoring, KnownReadingsScoreWhatTheyAre)
{
    struct Case {
        const char* what;
        QStringList rows;
        int edits0, edits1;
        bool found0, found1;
        int nonText, merged;
    };
    const Case cases[] = {
        {"exact, blanks differ", {resultLine(0, "給水管φ20", kDrawn[0].box), resultLine(1, "パ イ プ", kDrawn[1].box)},
         0, 0, true, true, 0, 0},
        {"a dakuten for a handakuten", {resultLine(0, "給水管 φ20", kDrawn[0].box), resultLine(1, "パイブ", kDrawn[1].box)},
         0, 1, true, true, 0, 0},
        {"a line missed, a mark read", {resultLine(0, "給水管 φ20", kDrawn[0].box), resultLine(1, "ゴ", box(400, 300, 20, 20))},
         0, 3, true, false, 1, 0},
        {"two lines in one row", {resultLine(0, "給水管 φ20パイプ", box(5, 5, 220, 80))}, 6, 3, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        const CropScore s = scoreCrop(kDrawn, parseResultLines(c.rows), withoutBlanks);
        ASSERT_EQ(s.lines.size(), 2) << c.what;
        EXPECT_EQ(s.lines[0].refChars, 6) << c.what;  // blanks ignored
        EXPECT_EQ(s.lines[1].refChars, 3) << c.what;
        EXPECT_EQ(s.lines[0].edits, c.edits0) << c.what;
        EXPECT_EQ(s.lines[1].edits, c.edits1) << c.what;
        EXPECT_EQ(s.lines[0].found, c.found0) << c.what;
        EXPECT_EQ(s.lines[1].found, c.found1) << c.what;
        EXPECT_EQ(s.rows, c.rows.size()) << c.what;
        EXPECT_EQ(s.nonText, c.nonText) << c.what;
        EXPECT_EQ(s.merged, c.merged) << c.what;
    }
}

TEST(LineScoring, TheFormDecidesWhatCountsAsTheSame)
{
    const QList<DrawnLine> drawn = {{"３０ｍｍ", 20, box(10, 10, 90, 20)}};
    const QList<RecognisedLine> got = parseResultLines({resultLine(0, "30mm", drawn[0].box)});
    EXPECT_EQ(scoreCrop(drawn, got, withoutBlanks).lines[0].edits, 4);
    EXPECT_EQ(scoreCrop(drawn, got, comparableText).lines[0].edits, 0);
}

}  // namespace

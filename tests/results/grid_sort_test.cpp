/*
 * Checks sortGridByHeader on small grids built by gridOf: text columns sort by UTF-16 code units,
 * X and Y columns sort numerically with the other coordinate breaking ties, and column 0 restores
 * the reading order. Each sort moves whole rows, hidden columns included. Rows with equal keys end
 * in a fixed but unstable order. The grid sends one layout notice per sort, keeps its current cell
 * and refuses the columns it cannot sort.
 */
#include "grid_test_support.h"
#include "results/GridSort.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Data rows from (text, height, X, Y) with numbers 1..n in reading order.
struct Row {
    const char* text;
    const char* height;
    const char* x;
    const char* y;
};
// Fills text into column 1, height into 2, X into 4 and Y into 5 of rows 1..n, leaving what
// filledGrid put in the other columns.
TGridModel gridOf(const std::vector<Row>& rows) {
    TGridModel grid = filledGrid(int(rows.size()));
    int r = 1;
    for (const Row& row : rows) {
        grid.setCell(1, r, QString::fromUtf8(row.text));
        grid.setCell(2, r, row.height);
        grid.setCell(4, r, row.x);
        grid.setCell(5, r, row.y);
        ++r;
    }
    return grid;
}

}  // namespace

TEST(GridSort, TextsInCodeUnitOrderAndPrefixesFirst) {
    TGridModel grid = gridOf({{"abc", "1", "0", "0"}, {"a", "1", "0", "0"}, {"B", "1", "0", "0"},
                              {"ab", "1", "0", "0"}, {"文", "1", "0", "0"}, {"", "1", "0", "0"}});
    ASSERT_TRUE(sortGridByHeader(grid, 1));
    // The empty text comes first, "B" (0x42) before "a" (0x61), and a prefix before any longer
    // text that starts with it.
    EXPECT_EQ(column(grid, 1), QStringList({"", "B", "a", "ab", "abc", QString::fromUtf8("文")}));
    EXPECT_TRUE(textComesBefore("B", "a"));
    EXPECT_FALSE(textComesBefore("abc", "ab"));
    // A surrogate pair (U+1F600: D83D DE00) sorts by its code units, before U+FF21.
    EXPECT_TRUE(textComesBefore(QString::fromUtf8("\U0001F600"), QString::fromUtf8("\uFF21")));
}

TEST(GridSort, XThenYAndNumberRestoresTheReadingOrderWithWholeRows) {
    // " 2 " sorts as 2 and "x" as 0, so sorting by X gives t(0), s(2,1), q(2,9), r(10,-3),
    // p(10,5).
    TGridModel grid = gridOf({{"p", "1", "10", "5"}, {"q", "1", "2", "9"}, {"r", "1", "10", "-3"},
                              {"s", "1", " 2 ", "1"}, {"t", "1", "x", "0"}});
    // Row 3 holds r, which sorting by X moves to row 4, so its column 7 must follow it there.
    const QString hiddenOfRow3 = grid.cell(7, 3);
    ASSERT_TRUE(sortGridByHeader(grid, 4));
    EXPECT_EQ(column(grid, 1), QStringList({"t", "s", "q", "r", "p"})) << "x sorts as 0, equal X by Y";
    EXPECT_EQ(grid.cell(7, 4), hiddenOfRow3) << "hidden columns travel with their row";
    ASSERT_TRUE(sortGridByHeader(grid, 5));
    EXPECT_EQ(column(grid, 1), QStringList({"r", "t", "s", "p", "q"}));
    ASSERT_TRUE(sortGridByHeader(grid, 0));
    EXPECT_EQ(column(grid, 1), QStringList({"p", "q", "r", "s", "t"}));
    EXPECT_EQ(column(grid, 0), QStringList({"1 ", "2 ", "3 ", "4 ", "5 "}));
}

// Rows with equal keys end where the exchanges of every later smaller row put
// them. Heights 3, 2, 2, 1 tell that order apart from a stable sort and from a
// selection sort that swaps once per place (both give d, b, c, a).
TEST(GridSort, EqualKeysFollowTheExchangeOrderNotAStableSort) {
    struct Case {
        std::vector<Row> rows;
        QStringList sorted;
    };
    // In the first case a stable sort would keep a before b and give c, a, b; the exchanges give
    // c, b, a.
    const Case cases[] = {
        {{{"a", "2", "0", "0"}, {"b", "2", "0", "0"}, {"c", "1", "0", "0"}}, {"c", "b", "a"}},
        {{{"a", "3", "0", "0"}, {"b", "2", "0", "0"}, {"c", "2", "0", "0"}, {"d", "1", "0", "0"}}, {"d", "c", "b", "a"}},
    };
    for (const Case& c : cases) {
        TGridModel grid = gridOf(c.rows);
        ASSERT_TRUE(sortGridByHeader(grid, 2));
        EXPECT_EQ(column(grid, 1), c.sorted);
        ASSERT_TRUE(sortGridByHeader(grid, 2));
        EXPECT_EQ(column(grid, 1), c.sorted) << "a second click sorts ascending again";
    }
}

TEST(GridSort, FrozenWhileSortingCurrentCellKeptAndOnlySortableHeaders) {
    TGridModel grid = gridOf({{"a", "3", "0", "0"}, {"b", "1", "0", "0"}, {"c", "2", "0", "0"}});
    grid.setCurrent(3, 2);
    int layouts = 0, cells = 0, moves = 0;
    // Counts per-cell, layout and current-cell notices: a sort should send one layout notice and
    // nothing else.
    grid.setListener({[&](int, int) { ++cells; }, [&] { ++layouts; }, [&] { ++moves; }, nullptr});
    ASSERT_TRUE(sortGridByHeader(grid, 2));
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(cells, 0);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 2);
    // Column 6 and 7 are hidden, 9 is past the last column and -1 is before the first: each is
    // refused and leaves the order b, c, a.
    for (int col : {6, 7, 9, -1}) {
        EXPECT_FALSE(sortGridByHeader(grid, col)) << col;
    }
    EXPECT_EQ(column(grid, 1), QStringList({"b", "c", "a"}));
    // Heights 3, 1 and 2 average to 2, written with three decimals.
    EXPECT_EQ(averageHeightStatusLine(grid), QString::fromUtf8("文字高さの平均値= 2.000"));
}

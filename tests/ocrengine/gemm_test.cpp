// The packed matrix product under the convolutions: against a plain triple
// loop at sizes that leave partial tiles and span several depth blocks, and
// the same to the bit however many threads share it.
#include "ocrengine/Gemm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstdint>

namespace {

std::vector<float> values(size_t n, uint32_t seed)
{
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = float(seed >> 8) / float(1 << 24) * 2 - 1;
    }
    return v;
}

// C = A B + bias, optionally clamped, through the packed layout.
std::vector<float> packedProduct(const std::vector<float>& a, const std::vector<float>& b, const std::vector<float>& bias,
                                 int rows, int depth, int columns, bool clamp)
{
    std::vector<float> panels(panelledSize(depth, columns), 0.f);
    for (int k = 0; k < depth; ++k)
        for (int x = 0; x < columns; ++x)
            panels[panelledIndex(depth, k, x)] = b[size_t(k) * size_t(columns) + size_t(x)];
    std::vector<float> c(size_t(rows) * size_t(columns), NAN);
    multiplyPacked(packRows(a.data(), rows, depth), panels.data(), columns, bias.data(), clamp, c.data());
    return c;
}

TEST(Gemm, MatchesThePlainProductAtAwkwardSizes)
{
    const struct {
        int rows, depth, columns;
        bool clamp;
    } cases[] = {
        {1, 1, 1, false},      // one tile, nearly all padding
        {7, 9, 17, true},      // a row and a column past whole tiles
        {13, 300, 33, false},  // two depth blocks
        {160, 1440, 100, true},  // a convolution of the recogniser, large enough for threads
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.depth << " x " << c.columns);
        const auto a = values(size_t(c.rows) * size_t(c.depth), 1), b = values(size_t(c.depth) * size_t(c.columns), 2),
                   bias = values(size_t(c.rows), 3);
        const std::vector<float> got = packedProduct(a, b, bias, c.rows, c.depth, c.columns, c.clamp);
        for (int r = 0; r < c.rows; ++r)
            for (int x = 0; x < c.columns; ++x) {
                double want = bias[size_t(r)];
                for (int k = 0; k < c.depth; ++k)
                    want += double(a[size_t(r) * size_t(c.depth) + size_t(k)]) * b[size_t(k) * size_t(c.columns) + size_t(x)];
                if (c.clamp)
                    want = std::max(want, 0.0);
                ASSERT_NEAR(got[size_t(r) * size_t(c.columns) + size_t(x)], want, 1e-4 * std::sqrt(double(c.depth)))
                    << "row " << r << ", column " << x;
            }
    }
}

TEST(Gemm, ThreadsGiveTheSameResultToTheBit)
{
    const int saved = gemmThreads();
    // Many columns (shared by column panels) and few (shared by row panels).
    for (const auto& [rows, depth, columns] : {std::array{160, 1440, 200}, std::array{7048, 160, 40}}) {
        const auto a = values(size_t(rows) * size_t(depth), 4), b = values(size_t(depth) * size_t(columns), 5),
                   bias = values(size_t(rows), 6);
        setGemmThreads(1);
        const std::vector<float> one = packedProduct(a, b, bias, rows, depth, columns, false);
        setGemmThreads(4);
        const std::vector<float> four = packedProduct(a, b, bias, rows, depth, columns, false);
        EXPECT_EQ(one, four) << rows << " x " << depth << " x " << columns;
    }
    setGemmThreads(saved);
}

}  // namespace

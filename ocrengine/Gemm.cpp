/*
 * Computes C = A·B + bias from pre-packed operands by building 6×16 tiles in a scratch buffer.
 * packRows lays A out once in six-row panels. multiplyPacked seeds every tile with its row's bias,
 * walks the depth in blocks of kDepthBlock, and for each block runs the tile kernel over a
 * rectangle of tiles, using the AVX2 build when the CPU has it. Threads get disjoint ranges of
 * column or row panels, so no two write the same tile, and each tile sums its depth in the same
 * order whatever the split. Finally the tiles are copied into row-major C, cut to its true size
 * and optionally clamped at zero.
 */
#include "ocrengine/Gemm.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace {

constexpr int kDepthBlock = 256;  // a B panel's block stays in L1, A's block of all rows in L2
constexpr int64_t kWorkPerThread = int64_t(1) << 22;  // multiply-adds (about 0.3 ms) worth starting a thread for
// Shared by every later product and changeable from any thread through setGemmThreads.
// hardware_concurrency may report 0, which the clamp turns into 1.
std::atomic<int> gThreads{int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u))};

// Unaligned vector access. Passing 32-byte vectors by value changes the ABI
// without AVX; these never leave this file, and are inlined into the AVX2 kernel.
#pragma GCC diagnostic ignored "-Wpsabi"
template <typename Vec> inline Vec load(const float* p)
{
    Vec v;
    // memcpy puts no alignment demand on p, so panel offsets need not be multiples of the vector
    // size.
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <typename Vec> inline void store(float* p, const Vec& v) { __builtin_memcpy(p, &v, sizeof v); }

// One tile: rows [0, kPanelRows) x columns [0, kPanelColumns) of C accumulated over
// `depth` steps, added to `tile` (kPanelRows x kPanelColumns, row-major). The
// accumulators are plain locals so that they stay in registers.
template <typename Vec>
__attribute__((always_inline)) inline void tileKernel(const float* a, const float* b, int depth, float* tile)
{
    constexpr int lanes = int(sizeof(Vec) / sizeof(float));
    // With Vec4 a 16-column row is four vectors and the outer loop makes two passes; with Vec8 it
    // is two vectors and one pass. Either way twelve accumulators are live at once.
    constexpr int perRow = kPanelColumns / lanes;
    static_assert(kPanelRows == 6 && perRow >= 2 && perRow % 2 == 0);
    for (int half = 0; half < perRow; half += 2) {
        float* t = tile + half * lanes;
        Vec c00 = load<Vec>(t), c01 = load<Vec>(t + lanes);
        Vec c10 = load<Vec>(t + kPanelColumns), c11 = load<Vec>(t + kPanelColumns + lanes);
        Vec c20 = load<Vec>(t + 2 * kPanelColumns), c21 = load<Vec>(t + 2 * kPanelColumns + lanes);
        Vec c30 = load<Vec>(t + 3 * kPanelColumns), c31 = load<Vec>(t + 3 * kPanelColumns + lanes);
        Vec c40 = load<Vec>(t + 4 * kPanelColumns), c41 = load<Vec>(t + 4 * kPanelColumns + lanes);
        Vec c50 = load<Vec>(t + 5 * kPanelColumns), c51 = load<Vec>(t + 5 * kPanelColumns + lanes);
        const float* ak = a;
        const float* bk = b + half * lanes;
        // A stores the six row values of step k side by side, and B the 16 column values, so each
        // pointer just advances by its panel width. The scalar-times-vector products broadcast
        // ak[r] across the lanes.
        for (int k = 0; k < depth; ++k, ak += kPanelRows, bk += kPanelColumns) {
            const Vec b0 = load<Vec>(bk), b1 = load<Vec>(bk + lanes);
            c00 += ak[0] * b0; c01 += ak[0] * b1;
            c10 += ak[1] * b0; c11 += ak[1] * b1;
            c20 += ak[2] * b0; c21 += ak[2] * b1;
            c30 += ak[3] * b0; c31 += ak[3] * b1;
            c40 += ak[4] * b0; c41 += ak[4] * b1;
            c50 += ak[5] * b0; c51 += ak[5] * b1;
        }
        // The sums go back into the tile, so the next depth block resumes from them.
        store(t, c00), store(t + lanes, c01);
        store(t + kPanelColumns, c10), store(t + kPanelColumns + lanes, c11);
        store(t + 2 * kPanelColumns, c20), store(t + 2 * kPanelColumns + lanes, c21);
        store(t + 3 * kPanelColumns, c30), store(t + 3 * kPanelColumns + lanes, c31);
        store(t + 4 * kPanelColumns, c40), store(t + 4 * kPanelColumns + lanes, c41);
        store(t + 5 * kPanelColumns, c50), store(t + 5 * kPanelColumns + lanes, c51);
    }
}

// The tiles of column panels [j0, j1) and row panels [i0, i1).
struct TileRange {
    int j0, j1, i0, i1;
};

template <typename Vec>
__attribute__((always_inline)) inline void multiplyBody(const PackedRows& a, const float* bPanels, int rowPanels,
                                                        TileRange range, float* tiles)
{
    constexpr int tileSize = kPanelRows * kPanelColumns;
    // Depth is the outermost loop, so one block of each panel is reused across the whole tile
    // range before moving on, while the tiles carry the partial sums between blocks. For example,
    // depth 600 runs blocks of 256, 256 and 88.
    for (int k0 = 0; k0 < a.depth; k0 += kDepthBlock) {
        const int depth = std::min(kDepthBlock, a.depth - k0);
        for (int j = range.j0; j < range.j1; ++j) {
            // B follows panelledIndex: column panel j holds depth rows of 16 floats, so block k0
            // starts k0 rows into that panel.
            const float* b = bPanels + (size_t(j) * size_t(a.depth) + size_t(k0)) * kPanelColumns;
            // Tiles are ordered by column panel first: tile (i, j) sits at index j*rowPanels+i.
            for (int i = range.i0; i < range.i1; ++i)
                tileKernel<Vec>(a.panels.data() + (size_t(i) * size_t(a.depth) + size_t(k0)) * kPanelRows, b, depth,
                                tiles + (size_t(j) * size_t(rowPanels) + size_t(i)) * tileSize);
        }
    }
}

typedef float Vec8 __attribute__((vector_size(32)));
typedef float Vec4 __attribute__((vector_size(16)));

__attribute__((target("avx2,fma"))) void multiplyAvx2(const PackedRows& a, const float* b, int rowPanels,
                                                      TileRange range, float* tiles)
{
    multiplyBody<Vec8>(a, b, rowPanels, range, tiles);
}

void multiplyBaseline(const PackedRows& a, const float* b, int rowPanels, TileRange range, float* tiles)
{
    multiplyBody<Vec4>(a, b, rowPanels, range, tiles);
}

bool hasAvx2()
{
    // The CPU is queried once, on first call, and the answer is cached.
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

}  // namespace

PackedRows packRows(const float* a, int rows, int depth)
{
    PackedRows p;
    p.rows = rows;
    p.depth = depth;
    const int panels = (rows + kPanelRows - 1) / kPanelRows;
    // The zero fill covers the last panel's missing rows, so the kernel can always read six. For
    // example, 10 rows give two panels, with rows 10 and 11 zero.
    p.panels.assign(size_t(panels) * size_t(depth) * kPanelRows, 0.f);
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < depth; ++k)
            p.panels[(size_t(r / kPanelRows) * size_t(depth) + size_t(k)) * kPanelRows + size_t(r % kPanelRows)] =
                a[size_t(r) * size_t(depth) + size_t(k)];
    return p;
}

void multiplyPacked(const PackedRows& a, const float* bPanels, int columns, const float* bias, bool clampAtZero,
                    float* c)
{
    const int rowPanels = (a.rows + kPanelRows - 1) / kPanelRows;
    const int columnPanels = (columns + kPanelColumns - 1) / kPanelColumns;
    constexpr int tileSize = kPanelRows * kPanelColumns;
    // Tiles start at the bias and are scattered into C when complete.
    std::vector<float> tiles(size_t(rowPanels) * size_t(columnPanels) * tileSize);
    for (int j = 0; j < columnPanels; ++j)
        for (int i = 0; i < rowPanels; ++i)
            for (int r = 0; r < kPanelRows; ++r) {
                const int row = i * kPanelRows + r;
                // Padding rows beyond a.rows start at 0 and are never copied out.
                const float start = bias && row < a.rows ? bias[row] : 0.f;
                float* t = tiles.data() + (size_t(j) * size_t(rowPanels) + size_t(i)) * tileSize + r * kPanelColumns;
                std::fill(t, t + kPanelColumns, start);
            }
    const auto multiply = hasAvx2() ? multiplyAvx2 : multiplyBaseline;
    // Threads take a share of the column panels, or of the row panels where
    // there are few columns (the classifier over a short line).
    const int64_t work = int64_t(a.rows) * columns * a.depth;
    // For example, rows 64, columns 1000 and depth 576 give 36,864,000 multiply-adds, about 8.8
    // times kWorkPerThread, hence min(gThreads, 8) threads.
    const int threads = work < kWorkPerThread ? 1 : int(std::min<int64_t>(gThreads, work / kWorkPerThread));
    // With too few column panels the row panels are split instead. For example, 20 columns make 2
    // column panels, so 4 threads split by rows.
    const bool byColumns = columnPanels >= 2 * threads;
    const int panels = byColumns ? columnPanels : rowPanels;
    std::vector<std::thread> helpers;
    for (int t = 0; t < threads; ++t) {
        // Shares split as evenly as the integers allow: 10 panels over 3 threads give [0,3), [3,6)
        // and [6,10). When there are fewer panels than threads, some ranges are empty and their
        // loops do nothing.
        const int p0 = panels * t / threads, p1 = panels * (t + 1) / threads;
        const TileRange range = byColumns ? TileRange{p0, p1, 0, rowPanels} : TileRange{0, columnPanels, p0, p1};
        // The last share runs on the calling thread. std::cref hands each helper a reference to a
        // rather than a copy of its panels.
        if (t + 1 < threads)
            helpers.emplace_back(multiply, std::cref(a), bPanels, rowPanels, range, tiles.data());
        else
            multiply(a, bPanels, rowPanels, range, tiles.data());
    }
    // Every tile must be complete before any is scattered into C.
    for (std::thread& h : helpers)
        h.join();
    for (int j = 0; j < columnPanels; ++j)
        for (int i = 0; i < rowPanels; ++i)
            for (int r = 0; r < kPanelRows && i * kPanelRows + r < a.rows; ++r) {
                const float* t = tiles.data() + (size_t(j) * size_t(rowPanels) + size_t(i)) * tileSize + r * kPanelColumns;
                float* out = c + size_t(i * kPanelRows + r) * size_t(columns) + size_t(j) * kPanelColumns;
                // The last column panel may be partial: with 20 columns, panel 1 writes only 4
                // values.
                const int n = std::min(kPanelColumns, columns - j * kPanelColumns);
                for (int x = 0; x < n; ++x)
                    out[x] = clampAtZero ? std::max(t[x], 0.f) : t[x];
            }
}

void setGemmThreads(int threads) { gThreads = std::clamp(threads, 1, 64); }
int gemmThreads() { return gThreads; }

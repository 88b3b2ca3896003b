#pragma once
// Single-precision matrix product for the convolutions of the line
// recogniser: C (rows x columns) = A (rows x depth) * B (depth x columns) +
// a bias per row, optionally clamped at zero. A is the layer's weights,
// packed once; B is packed per call in panels of kPanelColumns columns (the
// convolution's im2col writes straight into that layout). The inner kernel is
// built twice, for AVX2 with FMA and for the baseline, and picked at run time.
// Large products are shared among threads, as many as the machine has cores
// unless setGemmThreads says otherwise; the result is the same to the bit.
#include <cstddef>
#include <vector>

constexpr int kPanelColumns = 16;
constexpr int kPanelRows = 6;

struct PackedRows {
    int rows = 0, depth = 0;
    std::vector<float> panels;  // per kPanelRows rows: depth x kPanelRows, zero-padded
};

PackedRows packRows(const float* a, int rows, int depth);

// Floats a panelled B of this size takes, and where its element (k, column) lives.
inline size_t panelledSize(int depth, int columns)
{
    return size_t((columns + kPanelColumns - 1) / kPanelColumns) * size_t(depth) * kPanelColumns;
}
inline size_t panelledIndex(int depth, int k, int column)
{
    return (size_t(column / kPanelColumns) * size_t(depth) + size_t(k)) * kPanelColumns + size_t(column % kPanelColumns);
}

// c: rows x columns, row-major, row stride `columns`. bias may be null.
void multiplyPacked(const PackedRows& a, const float* bPanels, int columns, const float* bias, bool clampAtZero,
                    float* c);

// For all later products, from any thread (benchmarks compare backends on equal threads).
void setGemmThreads(int threads);
int gemmThreads();

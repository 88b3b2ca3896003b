#include "ocrengine/InkImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// The most common colour, found on a 5-bit-per-channel histogram and refined
// to the mean of the pixels in the winning bin.
std::array<int, 3> backgroundColour(const uint8_t* bgra, int w, int h, int64_t stride)
{
    std::vector<uint32_t> bins(1u << 15);
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = bgra + stride * y;
        for (int x = 0; x < w; ++x, p += 4)
            ++bins[size_t((p[0] >> 3) | ((p[1] >> 3) << 5) | ((p[2] >> 3) << 10))];
    }
    const size_t best = size_t(std::max_element(bins.begin(), bins.end()) - bins.begin());
    std::array<uint64_t, 3> sum{};
    uint64_t n = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = bgra + stride * y;
        for (int x = 0; x < w; ++x, p += 4)
            if (size_t((p[0] >> 3) | ((p[1] >> 3) << 5) | ((p[2] >> 3) << 10)) == best) {
                for (int c = 0; c < 3; ++c)
                    sum[size_t(c)] += p[c];
                ++n;
            }
    }
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

// Lettering of little contrast (a thin anti-aliased face at a small size,
// grey on white) may nowhere reach the level that counts as ink when lines
// are found: such ink is scaled so that its strongest (the level one in a
// hundred inked pixels reaches) is full, at most threefold. Faint specks
// alone stay as they are.
void stretchFaintInk(std::vector<uint8_t>& ink)
{
    constexpr int kNoise = 16, kFaintest = 40, kFull = 200;
    std::array<size_t, 256> histogram{};
    for (uint8_t v : ink)
        ++histogram[v];
    size_t inked = 0;
    for (int v = kNoise; v < 256; ++v)
        inked += histogram[size_t(v)];
    if (inked == 0)
        return;
    size_t above = 0;
    int strongest = 255;
    while (strongest > kNoise && (above += histogram[size_t(strongest)]) * 100 < inked)
        --strongest;
    if (strongest >= kFull || strongest < kFaintest)
        return;
    const double gain = std::min(3.0, 255.0 / strongest);
    for (uint8_t& v : ink)
        v = uint8_t(std::min(255L, std::lround(v * gain)));
}

}  // namespace

InkImage inkFromBgra(const uint8_t* bgra, int width, int height, int64_t stride)
{
    InkImage out;
    if (!bgra || width <= 0 || height <= 0)
        return out;
    out.width = width;
    out.height = height;
    out.ink.resize(size_t(width) * size_t(height));
    const std::array<int, 3> bg = backgroundColour(bgra, width, height, stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = bgra + stride * y;
        uint8_t* o = out.ink.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x, p += 4)
            o[x] = uint8_t(std::max({std::abs(p[0] - bg[0]), std::abs(p[1] - bg[1]), std::abs(p[2] - bg[2])}));
    }
    stretchFaintInk(out.ink);
    return out;
}

/*
 * Maps a text block or line between source pixels and an upright view that runs along the text,
 * then renders and orients that view. Each angle becomes a unit direction and its perpendicular;
 * frameFor and lineInputFrame project corner points onto them to size a LineFrame. toSource
 * carries view points back for renderView's sampling and sourceQuad's boxes. sharpestAngle picks
 * the angle whose ink piles most tightly into rows.
 */
#include "ocrengine/LineFrame.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Axes {
    double dx, dy, nx, ny;  // text direction and "down" across it, in source pixels
};

// At 0 degrees the direction is (1, 0) and down is (0, 1); at 90 the direction is (0, -1), up the
// screen, and down is (1, 0).
Axes axes(double angleDeg)
{
    const double a = angleDeg * kPi / 180;
    return {std::cos(a), -std::sin(a), std::sin(a), std::cos(a)};
}

// How far points reach along the text direction (d) and across it (n).
struct Extent {
    // These start past any real coordinate, so the first point sets all four bounds.
    double minD = 1e18, maxD = -1e18, minN = 1e18, maxN = -1e18;

    void add(double x, double y, const Axes& ax)
    {
        const double d = x * ax.dx + y * ax.dy, n = x * ax.nx + y * ax.ny;
        minD = std::min(minD, d);
        maxD = std::max(maxD, d);
        minN = std::min(minN, n);
        maxN = std::max(maxN, n);
    }
};

// Sums the squared counts of 1-pixel rows across the direction: 100 pixels in two rows of 50 score
// 5000, but spread over ten rows of 10 only 1000, so the angle that lines strokes up scores
// highest.
double profileSharpness(const TextBlock& block, double angleDeg)
{
    const Axes ax = axes(angleDeg);
    const size_t n = block.xs.size();
    // A block of 100000 pixels projects every fifth pixel, 20000 in all.
    const size_t step = std::max<size_t>(1, n / 20000);
    std::vector<double> proj;
    proj.reserve(n / step + 1);
    for (size_t i = 0; i < n; i += step)
        proj.push_back(block.xs[i] * ax.nx + block.ys[i] * ax.ny);
    if (proj.empty())
        return 0;
    const auto [lo, hi] = std::minmax_element(proj.begin(), proj.end());
    // One bin more than the floored span, so p - lo always has a bin.
    std::vector<double> bins(size_t(*hi - *lo) + 2);
    for (double p : proj)
        bins[size_t(p - *lo)] += 1;
    double s = 0;
    for (double b : bins)
        s += b * b;
    return s;
}

// Lettering of little contrast (grey on white, thin anti-aliased strokes)
// gives faint ink: the view is scaled so that the strokes' ink, the level
// that nine in ten stroke pixels stay below, is about full, as bright
// lettering on black gives it.
double inkGain(const std::array<int, 256>& histogram)
{
    constexpr int kStroke = 40, kFull = 230;
    int strokes = 0;
    for (int i = kStroke; i < 256; ++i)
        strokes += histogram[size_t(i)];
    if (strokes == 0)
        return 1;
    // After the loop, level is one past the bin where the count reached nine in ten. Strokes all
    // at 100 leave level at 101 and a gain of about 2.5, any level under 85 is capped at
    // threefold, and 230 or more keeps the gain at 1.
    int below = 0, level = kStroke;
    for (; level < 256 && below < strokes * 9 / 10; ++level)
        below += histogram[size_t(level)];
    return level >= kFull ? 1.0 : std::min(3.0, 255.0 / level);
}

}  // namespace

// The axes are orthonormal, so the projection is undone by stepping along the direction and down
// from the origin, with view units first divided by scale.
void LineFrame::toSource(double u, double v, double& x, double& y) const
{
    const Axes ax = axes(angleDeg);
    x = originX + (u / scale) * ax.dx + (v / scale) * ax.nx;
    y = originY + (u / scale) * ax.dy + (v / scale) * ax.ny;
}

std::array<float, 8> LineFrame::sourceQuad(int l, int t, int r, int b) const
{
    const double u[4] = {double(l), double(r), double(r), double(l)};
    const double v[4] = {double(t), double(t), double(b), double(b)};
    std::array<float, 8> q{};
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        toSource(u[i], v[i], x, y);
        q[size_t(2 * i)] = float(x);
        q[size_t(2 * i + 1)] = float(y);
    }
    return q;
}

LineFrame frameFor(const TextBlock& block, double angleDeg, double targetSize)
{
    const Axes ax = axes(angleDeg);
    Extent e;
    // Bounds are inclusive pixels, so right + 1 and bottom + 1 are the far edges. A turned box
    // reaches its extremes at corners, so all four corners are projected.
    for (int cx : {block.left, block.right + 1})
        for (int cy : {block.top, block.bottom + 1})
            e.add(cx, cy, ax);
    auto& [minD, maxD, minN, maxN] = e;
    LineFrame f;
    f.angleDeg = angleDeg;
    // A 10-pixel character with a target of 32 scales by 3.2. A 50-pixel one would shrink to 0.64
    // but is held at 1.
    f.scale = std::clamp(targetSize / std::max(1.0, block.charSize), 1.0, 4.0);
    f.along = maxD - minD;
    f.across = maxN - minN;
    // The margin is added after along and across are taken, so those stay the box's own extent.
    const double margin = std::max(4.0, 0.5 * block.charSize);
    minD -= margin;
    minN -= margin;
    maxD += margin;
    maxN += margin;
    f.originX = minD * ax.dx + minN * ax.nx;
    f.originY = minD * ax.dy + minN * ax.ny;
    f.width = int(std::ceil((maxD - minD) * f.scale));
    f.height = int(std::ceil((maxN - minN) * f.scale));
    return f;
}

LineFrame lineInputFrame(const std::vector<int>& xs, const std::vector<int>& ys, double angleDeg, int viewHeight,
                         double marginAbove, double marginBelow, double marginEnds)
{
    const Axes ax = axes(angleDeg);
    Extent e;
    // Each pixel counts as a unit square, so even one pixel has a thickness of at least 1.
    for (size_t i = 0; i < xs.size(); ++i)
        for (double ox : {0.0, 1.0})
            for (double oy : {0.0, 1.0})
                e.add(xs[i] + ox, ys[i] + oy, ax);
    auto& [minD, maxD, minN, maxN] = e;
    LineFrame f;
    f.angleDeg = angleDeg;
    // With no pixels the frame keeps width 0.
    if (xs.empty())
        return f;
    f.along = maxD - minD;
    f.across = maxN - minN;
    minN -= marginAbove * f.across;
    maxN += marginBelow * f.across;
    minD -= marginEnds * f.across;
    maxD += marginEnds * f.across;
    // The margined thickness fills the view height: ink 20 pixels thick with 0.12 above and below
    // spans 24.8 pixels, so a 40-pixel view scales by about 1.61.
    f.scale = viewHeight / (maxN - minN);
    f.originX = minD * ax.dx + minN * ax.nx;
    f.originY = minD * ax.dy + minN * ax.ny;
    f.width = std::max(1, int(std::lround((maxD - minD) * f.scale)));
    f.height = viewHeight;
    return f;
}

std::vector<uint8_t> renderView(const InkImage& ink, const TextLayout& layout, int blockIndex, const LineFrame& f)
{
    std::vector<uint8_t> view(size_t(f.width) * size_t(f.height), 255);
    const int w = ink.width, h = ink.height;
    // Ink of other blocks, and anything outside the image, reads as 0.
    auto sample = [&](int x, int y) -> double {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0;
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        const int b = layout.blockOf[i];
        return b == blockIndex || b == -1 || b == kSpeckInk ? ink.ink[i] : 0;
    };
    auto bilinear = [&](double u, double v) {
        double x = 0, y = 0;
        f.toSource(u, v, x, y);
        // Source pixel i has its centre at i + 0.5, so after this shift a sample on a centre takes
        // that one pixel at full weight.
        x -= 0.5;
        y -= 0.5;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        return (sample(x0, y0) * (1 - fx) + sample(x0 + 1, y0) * fx) * (1 - fy)
             + (sample(x0, y0 + 1) * (1 - fx) + sample(x0 + 1, y0 + 1) * fx) * fy;
    };
    // Shrinking by bilinear sampling alone would drop 1-pixel strokes between samples.
    const int sub = f.scale < 1 ? int(std::ceil(1 / f.scale)) : 1;
    std::vector<double> values(view.size());
    std::array<int, 256> histogram{};
    for (int v = 0; v < f.height; ++v)
        for (int u = 0; u < f.width; ++u) {
            // At scale 0.4, sub is 3, so each view pixel averages a 3 by 3 grid of samples.
            double value = 0;
            for (int sv = 0; sv < sub; ++sv)
                for (int su = 0; su < sub; ++su)
                    value += bilinear(u + (su + 0.5) / sub, v + (sv + 0.5) / sub);
            value = std::min(255.0, value / (sub * sub));
            values[size_t(v) * size_t(f.width) + size_t(u)] = value;
            ++histogram[size_t(std::lround(value))];
        }
    // The gain comes from the whole view's histogram, and ink is then inverted: 0 gives white 255.
    const double gain = inkGain(histogram);
    for (size_t i = 0; i < view.size(); ++i)
        view[i] = uint8_t(255 - std::lround(std::min(255.0, values[i] * gain)));
    return view;
}

double sharpestAngle(const TextBlock& block, double baseDeg, double range)
{
    double best = baseDeg, bestScore = -1;
    // This loop tries whole degrees across ±range. The 1e-9 keeps the last step despite rounding,
    // so base 0 with range 20 tries 41 angles.
    for (double a = baseDeg - range; a <= baseDeg + range + 1e-9; a += 1.0) {
        const double s = profileSharpness(block, a);
        if (s > bestScore) {
            bestScore = s;
            best = a;
        }
    }
    const double coarse = best;
    // The search then refines in quarter degrees around the coarse winner. A new angle replaces
    // the best only when its score is strictly higher.
    for (double a = coarse - 0.75; a <= coarse + 0.75 + 1e-9; a += 0.25) {
        const double s = profileSharpness(block, a);
        if (s > bestScore) {
            bestScore = s;
            best = a;
        }
    }
    return best;
}

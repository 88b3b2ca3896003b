#include "capture/ZoomTiles.h"
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Ink differs from the background by this much in some channel: well above
// the fringe of anti-aliasing, well below any ACI colour on black or white.
constexpr int kInkContrast = 64;
constexpr int kMinGlyphPx = 4;     // shorter blobs are dots, dashes and lines
constexpr int kMaxGlyphPx = 96;    // taller ones are walls and frames, not small lettering
constexpr int kMaxRunAspect = 8;   // letters touching at small sizes form runs; longer blobs are lines
constexpr double kMinDensity = 0.15;  // outlines of frames, circles and slanted lines are sparser
constexpr int kMinGlyphs = 3;

int colourKey(QRgb p) { return (qRed(p) >> 4) << 8 | (qGreen(p) >> 4) << 4 | qBlue(p) >> 4; }

// The colour covering most of the picture, to 4 bits a channel.
QRgb backgroundOf(const QImage& rgb)
{
    std::vector<int> counts(4096, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[colourKey(row[x])];
    }
    const int key = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    return qRgb((key >> 8) * 16 + 8, ((key >> 4) & 15) * 16 + 8, (key & 15) * 16 + 8);
}

bool isInk(QRgb p, QRgb background)
{
    return std::abs(qRed(p) - qRed(background)) > kInkContrast
        || std::abs(qGreen(p) - qGreen(background)) > kInkContrast
        || std::abs(qBlue(p) - qBlue(background)) > kInkContrast;
}

struct Blob {
    int left, top, right, bottom;  // inclusive
    qint64 pixels = 0;
};

// 8-connected blobs of the ink mask.
std::vector<Blob> inkBlobs(std::vector<char>& ink, int w, int h)
{
    std::vector<Blob> blobs;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!ink[start])
            continue;
        Blob b{start % w, start / w, start % w, start / w};
        ink[start] = 0;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            ++b.pixels;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || !ink[ny * w + nx])
                        continue;
                    ink[ny * w + nx] = 0;
                    stack.push_back(ny * w + nx);
                }
        }
        blobs.push_back(b);
    }
    return blobs;
}

bool glyphLike(const Blob& b)
{
    const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    return h >= kMinGlyphPx && h <= kMaxGlyphPx && w <= kMaxRunAspect * h
        && double(b.pixels) / (double(w) * h) >= kMinDensity;
}

// One axis of the tiling: tiles of length `tile` from 0 to `total`, the last
// one flush with the end; each keeps up to the middle of its overlaps.
struct Span {
    int start, keepBegin, keepEnd;
};

QList<Span> spansAlong(int total, int tile, int overlap)
{
    QList<int> starts;
    for (int s = 0;; s += tile - overlap) {
        if (s + tile >= total) {
            starts << std::max(0, total - tile);
            break;
        }
        starts << s;
    }
    QList<Span> spans;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const int begin = i == 0 ? 0 : (starts[i] + starts[i - 1] + tile) / 2;
        const int end = i + 1 == starts.size() ? total : (starts[i + 1] + starts[i] + tile) / 2;
        spans << Span{starts[i], begin, end};
    }
    return spans;
}

} // namespace

std::optional<double> letteringHeightPx(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    const QRgb background = backgroundOf(rgb);
    std::vector<char> ink(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            ink[size_t(y) * w + x] = isInk(row[x], background);
    }
    std::vector<int> heights;
    for (const Blob& b : inkBlobs(ink, w, h))
        if (glyphLike(b))
            heights.push_back(b.bottom - b.top + 1);
    if (heights.size() < size_t(kMinGlyphs))
        return std::nullopt;
    // The upper quartile: parts of characters (radicals, lower case, marks)
    // are shorter than the lettering, whole characters are as tall.
    const auto quartile = heights.begin() + heights.size() * 3 / 4;
    std::nth_element(heights.begin(), quartile, heights.end());
    return double(*quartile);
}

int zoomFactor(double letteringPx, QSize cut)
{
    if (!(letteringPx > 0) || letteringPx >= ZoomTiles::SmallLetteringPx || cut.isEmpty())
        return 0;
    int k = std::clamp(int(std::ceil(ZoomTiles::TargetLetteringPx / letteringPx)), ZoomTiles::MinFactor,
                       ZoomTiles::MaxFactor);
    const qint64 cutPixels = qint64(cut.width()) * cut.height();
    while (k >= ZoomTiles::MinFactor && cutPixels * k * k > ZoomTiles::MaxStitchedPixels)
        --k;
    return k >= ZoomTiles::MinFactor ? k : 0;
}

std::optional<ZoomPlan> planZoomTiles(const CadViewVars& view, const CropGeometry& cut, int factor)
{
    const int tileW = view.screenW - 2 * ZoomTiles::AreaMarginPx;
    const int tileH = view.screenH - 2 * ZoomTiles::AreaMarginPx;
    if (factor < 1 || cut.WidthPx <= 0 || cut.HeightPx <= 0 || !(cut.Scale > 0)
        || tileW < 2 * ZoomTiles::OverlapPx || tileH < 2 * ZoomTiles::OverlapPx)
        return std::nullopt;
    ZoomPlan plan;
    plan.factor = factor;
    plan.viewSize = view.viewSize / factor;
    plan.geometry = cut;
    plan.geometry.Scale = cut.Scale / factor;
    plan.geometry.WidthPx = cut.WidthPx * factor;
    plan.geometry.HeightPx = cut.HeightPx * factor;
    const double s = plan.geometry.Scale;

    const int w = std::min(tileW, plan.geometry.WidthPx), h = std::min(tileH, plan.geometry.HeightPx);
    // Every tile is taken from the same rectangle in the middle of the area.
    const QRect grab((view.screenW - w) / 2, (view.screenH - h) / 2, w, h);
    for (const Span& row : spansAlong(plan.geometry.HeightPx, h, ZoomTiles::OverlapPx))
        for (const Span& column : spansAlong(plan.geometry.WidthPx, w, ZoomTiles::OverlapPx)) {
            // The view centre that puts the stitched pixel corner (start, start)
            // on the grab's upper-left pixel corner: px = W/2 + (x - cx) / s.
            const QPointF center(cut.OriginX + (column.start + view.screenW / 2.0 - grab.left()) * s,
                                 cut.OriginY - (row.start + view.screenH / 2.0 - grab.top()) * s);
            plan.tiles << ZoomTile{center, grab, QPoint(column.start, row.start),
                                   QRect(QPoint(column.keepBegin, row.keepBegin),
                                         QPoint(column.keepEnd - 1, row.keepEnd - 1))};
        }
    return plan;
}

std::optional<QImage> stitchTiles(const ZoomPlan& plan, const QList<QImage>& grabs)
{
    if (grabs.size() != plan.tiles.size())
        return std::nullopt;
    QImage out(plan.stitchedSize(), QImage::Format_RGB888);
    if (out.isNull())
        return std::nullopt;
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (qsizetype i = 0; i < grabs.size(); ++i) {
        const ZoomTile& tile = plan.tiles[i];
        if (grabs[i].size() != tile.grab.size())
            return std::nullopt;
        painter.drawImage(tile.keep.topLeft(), grabs[i], tile.keep.translated(-tile.at));
    }
    return out;
}

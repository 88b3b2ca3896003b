#include "ocrengine/TextBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <unordered_map>

namespace {

constexpr int kMinInk = 60;          // an ink level below this is anti-aliasing or noise
constexpr double kJoinGap = 0.8;     // components nearer than this many character sizes join
// Groups (glyphs, words) nearer than this many of their heights join: the blank
// of stroke fonts like txt.shx is about one capital height wide.
constexpr double kGroupJoinGap = 1.25;
constexpr double kRuleLength = 5.0;  // a thin component this many characters long is a rule
constexpr double kStubSlant = 0.4;      // a stroke left of a drawn line this square is slanted 22-68 degrees ...
constexpr double kStubThickness = 2.2;  // ... and straight when it has at most this many pixels per step
constexpr size_t kHatchStrokes = 3;     // long parallel strokes left of one drawn line that make hatching
constexpr double kFrameSize = 3.0;   // a component enclosing ink this many characters across both ways is a frame
constexpr double kLineRun = 3.0;     // a level or upright run of ink this many characters long is a drawn line
constexpr double kScrap = 0.4;       // what is left of a drawn line smaller than this many characters is part of it
// Runs of a drawn line this many characters long, longer than glyph strokes
// are (an extension line through a dimension line's end), are drawing too.
constexpr double kAttachedStroke = 1.5;
constexpr double kLineAspect = 6;    // a thin component this many times longer than thick is a line ...
constexpr double kLineFill = 0.04;   // ... and so is one whose ink fills less of its bounds
constexpr double kSparseFigure = 0.15; // ink filling less of its bounds than this is an outline or a slant, not glyphs
constexpr double kGlyphLength = 1.5; // a line, or a piece of a drawn line, larger than this many characters is no glyph
constexpr double kMinSlant = std::numbers::pi / 180;  // a group running less than this off level is measured by its bounds ...
constexpr double kLongGroup = 2;     // ... and so is one less than this many times longer than thick

struct Component {
    int left, top, right, bottom;
    int pixels;
    int extent() const { return std::max(right - left, bottom - top) + 1; }
    int thickness() const { return std::min(right - left, bottom - top) + 1; }
};

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int a)
    {
        while (parent[size_t(a)] != a)
            a = parent[size_t(a)] = parent[size_t(parent[size_t(a)])];
        return a;
    }
    void join(int a, int b) { parent[size_t(find(a))] = find(b); }
};

// Labels `id` the 8-connected pixels from (x, y) that `joins(x, y)` accepts
// (it is asked only inside the image, and must refuse labelled pixels).
template <typename Joins>
Component flood(int x, int y, int width, int height, int id, std::vector<int>& lab, std::vector<int>& stack, Joins joins)
{
    Component c{x, y, x, y, 0};
    lab[size_t(y) * size_t(width) + size_t(x)] = id;
    stack.assign(1, y * width + x);
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int px = p % width, py = p / width;
        ++c.pixels;
        c.left = std::min(c.left, px);
        c.right = std::max(c.right, px);
        c.top = std::min(c.top, py);
        c.bottom = std::max(c.bottom, py);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = px + dx, ny = py + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height || !joins(nx, ny))
                    continue;
                lab[size_t(ny) * size_t(width) + size_t(nx)] = id;
                stack.push_back(ny * width + nx);
            }
    }
    return c;
}

// 8-connected labelling of ink pixels; returns labels (-1 background) and components.
std::vector<int> label(const InkImage& img, std::vector<Component>& comps)
{
    const int w = img.width, h = img.height;
    std::vector<int> lab(size_t(w) * size_t(h), -1);
    std::vector<int> stack;
    auto unlabelledInk = [&](int x, int y) {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        return lab[i] == -1 && img.ink[i] >= kMinInk;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (unlabelledInk(x, y))
                comps.push_back(flood(x, y, w, h, int(comps.size()), lab, stack, unlabelledInk));
    return lab;
}

double fill(const Component& c)
{
    return double(c.pixels) / (double(c.right - c.left + 1) * (c.bottom - c.top + 1));
}

bool isRule(const Component& c, double typical)
{
    return c.extent() > kRuleLength * typical && (c.thickness() < typical / 3 || fill(c) < 0.08);
}

// Hatching inside an outline is left as parallel straight slanted strokes
// when the outline is peeled away; the short ones at its corners would read
// as "ル" or "ノ". Pieces from `first` on, of one drawn line: where several
// straight strokes a pixel or two thick, longer than glyphs, slant the same
// way, the short ones slanting so are drawing too.
void dropHatching(const std::vector<Component>& comps, const std::vector<int>& lab, int width, size_t first,
                  double typical, std::vector<bool>& drawn)
{
    std::vector<size_t> rising, falling;
    size_t longRising = 0, longFalling = 0;
    for (size_t i = first; i < comps.size(); ++i) {
        const Component& c = comps[i];
        const int w = c.right - c.left + 1, h = c.bottom - c.top + 1;
        if (std::min(w, h) < kStubSlant * std::max(w, h) || c.pixels > kStubThickness * std::max(w, h))
            continue;
        const bool upRight = lab[size_t(c.top) * size_t(width) + size_t(c.right)] == int(i)
                          || lab[size_t(c.bottom) * size_t(width) + size_t(c.left)] == int(i);
        (upRight ? rising : falling).push_back(i);
        if (c.extent() > kGlyphLength * typical)
            ++(upRight ? longRising : longFalling);
    }
    for (const auto& [strokes, lines] : {std::pair{&rising, longRising}, std::pair{&falling, longFalling}})
        if (lines >= kHatchStrokes)
            for (size_t i : *strokes)
                drawn[i] = true;
}

// Lettering that touches a dimension line, a leader or a frame is one
// component with it; a short dimension line with its ticks is no rule by its
// size but joins the lettering above it. A component with a level or upright
// run of ink three characters long is a drawn line: its runs longer than
// glyphs are (the line, the extension lines through its ends) are taken away
// (they stay its own, removed ink) and what is left is labelled anew, so that
// glyphs come back as components of their own. Returns which components are
// drawn lines.
std::vector<bool> peelLines(const InkImage& img, std::vector<int>& lab, std::vector<Component>& comps, double typical)
{
    const int w = img.width;
    const int minRun = std::max(8, int(kLineRun * typical));
    const int strokeRun = std::max(6, int(kAttachedStroke * typical));
    const size_t before = comps.size();
    std::vector<bool> drawn(before, false);
    std::vector<uint8_t> onLine;
    std::vector<int> stack;
    for (size_t id = 0; id < before; ++id) {
        const Component c = comps[id];
        if (c.extent() < minRun)
            continue;
        const int bw = c.right - c.left + 1, bh = c.bottom - c.top + 1;
        auto mine = [&](int x, int y) { return lab[size_t(y) * size_t(w) + size_t(x)] == int(id); };
        auto cell = [&](int x, int y) -> uint8_t& { return onLine[size_t(y - c.top) * size_t(bw) + size_t(x - c.left)]; };
        onLine.assign(size_t(bw) * size_t(bh), 0);
        // Runs longer than glyphs along rows, then along columns.
        for (int pass = 0; pass < 2; ++pass) {
            const int outer = pass == 0 ? bh : bw, inner = pass == 0 ? bw : bh;
            auto xy = [&](int o, int k) {
                return pass == 0 ? std::pair<int, int>{c.left + k, c.top + o} : std::pair<int, int>{c.left + o, c.top + k};
            };
            for (int o = 0; o < outer; ++o)
                for (int i = 0; i < inner;) {
                    int end = i;
                    while (end < inner && mine(xy(o, end).first, xy(o, end).second))
                        ++end;
                    drawn[id] = drawn[id] || end - i >= minRun;
                    if (end - i >= strokeRun) {
                        // A stroke crossing the line (ink on both sides of it) stays whole.
                        for (int k = i; k < end; ++k) {
                            const auto [x, y] = xy(o, k);
                            const auto [bx, by] = xy(o - 1, k);
                            const auto [ax, ay] = xy(o + 1, k);
                            const bool crossed = o > 0 && o + 1 < outer && mine(bx, by) && mine(ax, ay);
                            if (!crossed)
                                cell(x, y) = 1;
                        }
                    }
                    i = end + 1;
                }
        }
        if (!drawn[id])
            continue;
        // What is left, in 8-connected pieces.
        const size_t pieces = comps.size();
        auto left = [&](int x, int y) {
            return x >= c.left && y >= c.top && x <= c.right && y <= c.bottom && mine(x, y) && !cell(x, y);
        };
        for (int y0 = c.top; y0 <= c.bottom; ++y0)
            for (int x0 = c.left; x0 <= c.right; ++x0) {
                if (!left(x0, y0))
                    continue;
                const Component piece = flood(x0, y0, w, img.height, int(comps.size()), lab, stack, left);
                comps.push_back(piece);
                comps[id].pixels -= piece.pixels;  // its runs are left, within the same bounds
                // A scrap (the half of a tick that crosses the line) goes with the
                // line, and so does a sparse piece larger than a glyph (a leader's
                // slant and arrowhead, a grid bubble on its grid line); glyphs of
                // bold lettering touching one another make dense ones.
                const bool sparseFigure = piece.extent() > kGlyphLength * typical && fill(piece) < kSparseFigure;
                drawn.push_back(piece.extent() < kScrap * typical || sparseFigure);
            }
        dropHatching(comps, lab, w, pieces, typical, drawn);
    }
    return drawn;
}

// A drawn line rather than a glyph: a few pixels thick and far longer, or so
// sparse in its bounds that it can only be a slanted line (hatching).
bool lineLike(const Component& c, double typical)
{
    const bool thin = c.thickness() <= std::max(3.0, typical / 5);
    return (thin && c.extent() > kLineAspect * c.thickness()) || fill(c) < kLineFill;
}

// Character size of a set of components: the upper quartile of their extents,
// so that dots, strokes and radicals broken off a glyph do not pull it down.
double characterSize(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const size_t k = v.size() * 3 / 4;
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

int gapBetween(const Component& a, const Component& b)
{
    const int gx = std::max({0, b.left - a.right - 1, a.left - b.right - 1});
    const int gy = std::max({0, b.top - a.bottom - 1, a.top - b.bottom - 1});
    return std::max(gx, gy);
}

int overlap(int lo1, int hi1, int lo2, int hi2)
{
    return std::min(hi1, hi2) - std::max(lo1, lo2) + 1;
}

bool glyphLike(const Component& c)
{
    return c.right - c.left <= 1.5 * (c.bottom - c.top + 1);
}

// A thin level dash no wider than a column and centred on it: the ー of
// vertical lettering, drawn level between the glyphs above and below it.
bool markInColumnOf(const Component& mark, const Component& glyph)
{
    const int centre = (mark.left + mark.right) / 2;
    const int width = mark.right - mark.left + 1;
    return glyphLike(glyph) && centre >= glyph.left && centre <= glyph.right
        && width <= 1.1 * (glyph.right - glyph.left + 1) && 4 * (mark.bottom - mark.top + 1) <= width;
}

// A group of components after the first join. A line turned a few degrees
// has bounds far thicker than its lettering, and the bounds of two such
// lines one above the other overlap as if they lay side by side on one row:
// such a group is measured across the direction its strokes run in.
struct Group {
    Component bounds;
    std::vector<int> members;
    double slant = 0;  // radians, y down; 0 for a group level, upright or too short to tell
    double size = 0;   // its thickness, across the slant
};

struct Extent {
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    double size() const { return hi - lo + 1; }
};

// The first and last ink pixel of each row of each component: their extent
// in any direction is the component's ink's.
using RowEnds = std::vector<std::pair<int, int>>;

std::vector<RowEnds> rowEndsOf(const std::vector<Component>& comps, const std::vector<int>& lab, int width)
{
    std::vector<RowEnds> ends(comps.size());
    for (size_t p = 0; p < lab.size(); ++p) {
        const int c = lab[p];
        if (c < 0)
            continue;
        const int x = int(p % size_t(width)), y = int(p / size_t(width));
        RowEnds& e = ends[size_t(c)];
        if (e.empty())
            e.assign(size_t(comps[size_t(c)].bottom - comps[size_t(c)].top + 1), {std::numeric_limits<int>::max(), -1});
        auto& [first, last] = e[size_t(y - comps[size_t(c)].top)];
        first = std::min(first, x);
        last = std::max(last, x);
    }
    return ends;
}

// The extent of the members' ink across the direction `slant`.
Extent across(const std::vector<Component>& comps, const std::vector<RowEnds>& ends, const std::vector<int>& members,
              double slant)
{
    const double nx = -std::sin(slant), ny = std::cos(slant);
    Extent e;
    for (int i : members) {
        const int top = comps[size_t(i)].top;
        for (size_t r = 0; r < ends[size_t(i)].size(); ++r) {
            const auto [first, last] = ends[size_t(i)][r];
            if (last < 0)
                continue;
            const double y = (top + int(r)) * ny;
            e.lo = std::min({e.lo, first * nx + y, last * nx + y});
            e.hi = std::max({e.hi, first * nx + y, last * nx + y});
        }
    }
    return e;
}

// The direction a group runs in (the principal axis of its members' centres,
// weighted by their ink), kept when the group is long along it and lies
// between level and 45 degrees off it; its size then is its thickness
// across that direction, where that is thinner than its bounds.
void measureSlant(const std::vector<Component>& comps, const std::vector<RowEnds>& ends, Group& g)
{
    double weight = 0, mx = 0, my = 0;
    for (int i : g.members) {
        const Component& c = comps[size_t(i)];
        weight += c.pixels;
        mx += c.pixels * (c.left + c.right) / 2.0;
        my += c.pixels * (c.top + c.bottom) / 2.0;
    }
    mx /= weight;
    my /= weight;
    double sxx = 0, syy = 0, sxy = 0;
    for (int i : g.members) {
        const Component& c = comps[size_t(i)];
        const double dx = (c.left + c.right) / 2.0 - mx, dy = (c.top + c.bottom) / 2.0 - my;
        sxx += c.pixels * dx * dx;
        syy += c.pixels * dy * dy;
        sxy += c.pixels * dx * dy;
    }
    const double slant = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double thick = across(comps, ends, g.members, slant).size();
    const double along = across(comps, ends, g.members, slant + std::numbers::pi / 2).size();
    g.size = g.bounds.thickness();
    if (std::abs(slant) < kMinSlant || std::abs(slant) > std::numbers::pi / 4 || along < kLongGroup * thick)
        return;
    g.slant = slant;
    g.size = std::min(g.size, thick);
}

// How near two groups must be to join, for groups of `cap` size at the most.
// Groups side by side on one row (across the slant of the longer one), or
// glyph-like level groups (and the marks between them) one above the other
// in one column, join over the wider gap of a line, never over the gap
// between the rows of a paragraph. A mark in a column is measured against
// the column's width, as its gaps are.
double joinReach(const std::vector<Component>& comps, const std::vector<RowEnds>& ends, const Group& ga, const Group& gb,
                 double cap)
{
    const Component &a = ga.bounds, &b = gb.bounds;
    const int wa = a.right - a.left + 1, wb = b.right - b.left + 1;
    const double slant = (a.extent() >= b.extent() ? ga : gb).slant;
    // Level, a group's ink spans exactly its bounds' rows: most pairs are
    // level, and this runs for every pair near enough to join.
    const auto extentOf = [&](const Group& g) {
        return slant == 0 ? Extent{double(g.bounds.top), double(g.bounds.bottom)} : across(comps, ends, g.members, slant);
    };
    const Extent ea = extentOf(ga), eb = extentOf(gb);
    const double shared = std::min(ea.hi, eb.hi) - std::max(ea.lo, eb.lo) + 1;
    const bool sameRow = shared >= std::floor(std::min(ea.size(), eb.size()) / 2);
    const bool sameColumn = ga.slant == 0 && gb.slant == 0 && glyphLike(a) && glyphLike(b)
        && overlap(a.left, a.right, b.left, b.right) >= std::min(wa, wb) / 2;
    double size = std::max(ga.size, gb.size);
    if (markInColumnOf(b, a))
        size = std::max(size, double(wa));
    else if (markInColumnOf(a, b))
        size = std::max(size, double(wb));
    else if (!sameRow && !sameColumn)
        return kJoinGap * std::min(cap, size);
    return kGroupJoinGap * std::min(cap, size);
}

int nearestGap(const std::vector<Component>& comps, const std::vector<int>& members, const Component& other)
{
    int gap = std::numeric_limits<int>::max();
    for (int i : members)
        gap = std::min(gap, gapBetween(comps[size_t(i)], other));
    return gap;
}

int strokesGap(const std::vector<Component>& comps, const std::vector<int>& members, const std::vector<int>& others)
{
    int gap = std::numeric_limits<int>::max();
    for (int i : members)
        gap = std::min(gap, nearestGap(comps, others, comps[size_t(i)]));
    return gap;
}

// Pixels of the drawing (lines, rules, frames), not lettering and no specks.
struct DrawingMask {
    int width;
    const std::vector<int>& lab;
    const std::vector<bool>& drawingComponent;
    bool operator()(int x, int y) const
    {
        const int c = lab[size_t(y) * size_t(width) + size_t(x)];
        return c >= 0 && drawingComponent[size_t(c)];
    }
};

// Whether a drawn line runs through the gap between two components, across
// half of what they face of each other: the rules of a table part the texts
// of its cells, which stacked one above the other look like a column. A line
// between glyphs side by side at their own pitch (a gap under half a glyph)
// runs through one text, as a grid line does, and parts nothing: cells keep
// a margin from their rules.
bool lineBetween(const Component& a, const Component& b, const DrawingMask& drawing)
{
    const Component& first = a.top <= b.top ? a : b;
    const Component& second = a.top <= b.top ? b : a;
    const Component& left = a.left <= b.left ? a : b;
    const Component& right = a.left <= b.left ? b : a;
    const int across = overlap(a.left, a.right, b.left, b.right), along = overlap(a.top, a.bottom, b.top, b.bottom);
    const bool stacked = second.top > first.bottom + 1 && across > 0;
    const bool sideBySide = right.left > left.right + 1 && along > 0;
    if (!stacked && !sideBySide)
        return false;
    if (!stacked && 2 * (right.left - left.right - 1) < std::max(a.bottom - a.top, b.bottom - b.top) + 1)
        return false;
    const int lo = stacked ? std::max(a.left, b.left) : std::max(a.top, b.top);
    const int from = stacked ? first.bottom + 1 : left.right + 1, to = stacked ? second.top - 1 : right.left - 1;
    const int span = stacked ? across : along;
    for (int k = from; k <= to; ++k) {
        int count = 0;
        for (int i = lo; i < lo + span; ++i)
            count += stacked ? drawing(i, k) : drawing(k, i);
        if (2 * count >= span)
            return true;
    }
    return false;
}

// Lettering drawn as strokes falls into many small components (a kanji into
// its strokes), so the first join, by component size, leaves words in pieces.
// The groups it made are joined again by their own size: a glyph's extent
// measures the text better than its strokes do. The size taken is capped near
// the median group so that large graphics do not reach out to the text.
void joinByGroupSize(const std::vector<Component>& comps, const std::vector<int>& order, const DrawingMask& drawing,
                     UnionFind& uf)
{
    const std::vector<RowEnds> ends = rowEndsOf(comps, drawing.lab, drawing.width);
    std::vector<Group> group(comps.size(), Group{Component{0, 0, -1, -1, 0}, {}});
    std::vector<int> roots;
    for (int i : order) {
        const int r = uf.find(i);
        Component& g = group[size_t(r)].bounds;
        const Component& c = comps[size_t(i)];
        if (g.right < 0) {
            g = c;
            roots.push_back(r);
        } else {
            g = {std::min(g.left, c.left), std::min(g.top, c.top), std::max(g.right, c.right),
                 std::max(g.bottom, c.bottom), g.pixels + c.pixels};
        }
        group[size_t(r)].members.push_back(i);
    }
    std::vector<double> sizes;
    for (int r : roots) {
        measureSlant(comps, ends, group[size_t(r)]);
        sizes.push_back(group[size_t(r)].size);
    }
    if (sizes.size() < 2)
        return;
    std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
    const double cap = 1.5 * sizes[sizes.size() / 2];
    std::sort(roots.begin(), roots.end(),
              [&](int a, int b) { return group[size_t(a)].bounds.left < group[size_t(b)].bounds.left; });
    for (size_t a = 0; a < roots.size(); ++a) {
        const Group& ga = group[size_t(roots[a])];
        for (size_t b = a + 1; b < roots.size(); ++b) {
            const Group& gb = group[size_t(roots[b])];
            if (gb.bounds.left - ga.bounds.right - 1 > kGroupJoinGap * cap)
                break;
            const int gap = gapBetween(ga.bounds, gb.bounds);
            if (gap > kGroupJoinGap * cap)
                continue;  // beyond any reach, and cheaper to tell than the reach
            const double reach = joinReach(comps, ends, ga, gb, cap);
            if (gap > reach)
                continue;
            // The bounds of a group may hold much empty space (a slanted line's
            // do): the strokes of each must come near the other, and a slanted
            // line's near the other's strokes: the bounds of two lines at
            // different slants come nearer than any of their strokes do.
            const bool near = ga.slant != 0 || gb.slant != 0
                ? strokesGap(comps, ga.members, gb.members) <= reach
                : nearestGap(comps, ga.members, gb.bounds) <= reach && nearestGap(comps, gb.members, ga.bounds) <= reach;
            if (near && !lineBetween(ga.bounds, gb.bounds, drawing))
                uf.join(roots[a], roots[b]);
        }
    }
}

// A component many characters wide and tall that has other ink inside its
// bounds is a frame, a wall outline or a hatched border, not a glyph: kept, its
// bounds would swallow all the lettering inside into one block.
void dropFramesAroundInk(const std::vector<Component>& comps, double typical, std::vector<bool>& keep)
{
    std::vector<size_t> large;
    for (size_t i = 0; i < comps.size(); ++i)
        if (keep[i] && comps[i].thickness() > kFrameSize * typical)
            large.push_back(i);
    for (size_t f : large) {
        const Component& frame = comps[f];
        for (size_t i = 0; i < comps.size(); ++i) {
            const Component& c = comps[i];
            if (i != f && keep[i] && c.left > frame.left && c.right < frame.right && c.top > frame.top
                && c.bottom < frame.bottom && c.extent() < frame.thickness()) {
                keep[f] = false;
                break;
            }
        }
    }
}

// Two specks one above the other, a little apart, are the dots of a colon
// (the "：" of "壁：石膏ボード" in a small or thin face): lettering, so that the
// words either side of it join. A speck with another in line beyond either
// dot belongs to a column of evenly spaced dots (a grid), not to a colon.
void keepColons(const std::vector<Component>& comps, double typical, std::vector<int>& specks, std::vector<bool>& keep)
{
    std::unordered_map<int64_t, int> at;  // a speck's top-left pixel -> its index in comps
    auto key = [](int x, int y) { return (int64_t(x) << 32) | uint32_t(y); };
    for (int i : specks)
        at[key(comps[size_t(i)].left, comps[size_t(i)].top)] = i;
    // The first speck found at x-1..x+1 between `from` and `to` rows (either order).
    auto speckNear = [&](int x, int from, int to) {
        const int step = from <= to ? 1 : -1;
        for (int y = from; y != to + step; y += step)
            for (int dx = -1; dx <= 1; ++dx)
                if (const auto f = at.find(key(x + dx, y)); f != at.end())
                    return f->second;
        return -1;
    };
    const int widest = std::max(2, int(0.6 * typical));
    std::vector<int> colon;
    for (int i : specks) {
        const Component& upper = comps[size_t(i)];
        const int j = speckNear(upper.left, upper.top + 2, upper.top + widest);
        if (j < 0)
            continue;
        const int spacing = comps[size_t(j)].top - upper.top;
        if (speckNear(upper.left, upper.top - 1, upper.top - spacing - 2) >= 0
            || speckNear(comps[size_t(j)].left, comps[size_t(j)].top + 1, comps[size_t(j)].top + spacing + 2) >= 0)
            continue;
        colon.push_back(i);
        colon.push_back(j);
    }
    for (int i : colon)
        keep[size_t(i)] = true;
    specks.erase(std::remove_if(specks.begin(), specks.end(), [&](int i) { return keep[size_t(i)]; }), specks.end());
}

}  // namespace

TextLayout findTextBlocks(const InkImage& image)
{
    TextLayout layout;
    std::vector<Component> comps;
    std::vector<int> lab = label(image, comps);

    // The character size from what may be glyphs: the segments of hatching
    // and the lines of a table outnumber the glyphs of a crop of a wall or a
    // schedule, and set the size at their length.
    std::vector<double> sizes;
    for (const Component& c : comps)
        if (c.pixels >= 4 && !lineLike(c, 0))
            sizes.push_back(c.extent());
    const double typical = std::max(4.0, characterSize(sizes));

    const std::vector<bool> drawnLine = peelLines(image, lab, comps, typical);
    // Specks, drawn lines, and long thin rules or frames (dimension lines, grid) are not lettering.
    std::vector<bool> keep(comps.size());
    std::vector<int> specks;
    for (size_t i = 0; i < comps.size(); ++i) {
        const Component& c = comps[i];
        const bool speck = c.pixels < 3 && c.extent() < typical / 3;
        const bool drawn = drawnLine[i] || isRule(c, typical) || (lineLike(c, typical) && c.extent() > kGlyphLength * typical);
        keep[i] = !speck && !drawn;
        if (speck)
            specks.push_back(int(i));
    }
    keepColons(comps, typical, specks, keep);
    dropFramesAroundInk(comps, typical, keep);
    std::vector<bool> drawingComponent(keep.size());
    for (size_t i = 0; i < keep.size(); ++i)
        drawingComponent[i] = !keep[i];
    for (int i : specks)
        drawingComponent[size_t(i)] = false;
    const DrawingMask drawing{image.width, lab, drawingComponent};

    // Join neighbours: sort by left edge and compare within a sweeping window.
    std::vector<int> order;
    for (size_t i = 0; i < comps.size(); ++i)
        if (keep[i])
            order.push_back(int(i));
    std::sort(order.begin(), order.end(), [&](int a, int b) { return comps[size_t(a)].left < comps[size_t(b)].left; });
    // Large lettering joins over proportionally larger gaps.
    double widest = typical;
    for (int i : order)
        widest = std::max(widest, double(comps[size_t(i)].thickness()));
    UnionFind uf(comps.size());
    for (size_t a = 0; a < order.size(); ++a) {
        const Component& ca = comps[size_t(order[a])];
        for (size_t b = a + 1; b < order.size(); ++b) {
            const Component& cb = comps[size_t(order[b])];
            if (cb.left - ca.right - 1 > kJoinGap * widest)
                break;  // every later component starts further right still
            const double reach = kJoinGap * std::max(typical, double(std::min(ca.thickness(), cb.thickness())));
            if (gapBetween(ca, cb) <= reach && !lineBetween(ca, cb, drawing))
                uf.join(order[a], order[b]);
        }
    }

    joinByGroupSize(comps, order, drawing, uf);

    std::vector<int> blockOfRoot(comps.size(), -1);
    std::vector<std::vector<double>> blockSizes;
    std::vector<int> compBlock(comps.size(), kRemovedInk);
    for (int i : specks)
        compBlock[size_t(i)] = kSpeckInk;
    for (int i : order) {
        const int root = uf.find(i);
        if (blockOfRoot[size_t(root)] < 0) {
            blockOfRoot[size_t(root)] = int(layout.blocks.size());
            const Component& c = comps[size_t(i)];
            layout.blocks.push_back({c.left, c.top, c.right, c.bottom, 0, {}, {}});
            blockSizes.emplace_back();
        }
        const int b = blockOfRoot[size_t(root)];
        compBlock[size_t(i)] = b;
        TextBlock& blk = layout.blocks[size_t(b)];
        const Component& c = comps[size_t(i)];
        blk.left = std::min(blk.left, c.left);
        blk.top = std::min(blk.top, c.top);
        blk.right = std::max(blk.right, c.right);
        blk.bottom = std::max(blk.bottom, c.bottom);
        if (c.pixels >= 4)
            blockSizes[size_t(b)].push_back(c.extent());
    }
    for (size_t b = 0; b < layout.blocks.size(); ++b)
        layout.blocks[b].charSize = blockSizes[b].empty() ? typical : characterSize(blockSizes[b]);

    layout.blockOf.assign(lab.size(), -1);
    for (size_t p = 0; p < lab.size(); ++p) {
        if (lab[p] < 0)
            continue;
        const int b = compBlock[size_t(lab[p])];
        layout.blockOf[p] = b;
        if (b >= 0) {
            layout.blocks[size_t(b)].xs.push_back(int(p % size_t(image.width)));
            layout.blocks[size_t(b)].ys.push_back(int(p / size_t(image.width)));
        }
    }

    // Reading order; blockOf is renumbered to match.
    std::vector<int> perm(layout.blocks.size());
    std::iota(perm.begin(), perm.end(), 0);
    std::sort(perm.begin(), perm.end(), [&](int a, int b) {
        const TextBlock& A = layout.blocks[size_t(a)];
        const TextBlock& B = layout.blocks[size_t(b)];
        return A.top != B.top ? A.top < B.top : A.left < B.left;
    });
    std::vector<int> rank(perm.size());
    std::vector<TextBlock> sorted;
    for (size_t i = 0; i < perm.size(); ++i) {
        rank[size_t(perm[i])] = int(i);
        sorted.push_back(std::move(layout.blocks[size_t(perm[i])]));
    }
    layout.blocks = std::move(sorted);
    for (int& b : layout.blockOf)
        if (b >= 0)
            b = rank[size_t(b)];
    return layout;
}

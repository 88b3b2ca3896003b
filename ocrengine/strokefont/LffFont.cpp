/*
 * Reads a line-based stroke font and turns its glyphs into polylines for drawing. loadFromText
 * fills a glyph table: a bracketed hex code starts a glyph, a line starting with C names another
 * glyph to draw inside it, and any other line is one polyline of "x,y" vertices separated by
 * semicolons, where a vertex may carry an A field giving the bulge of the arc that ends at it.
 * "#Name: value" lines set letter and word spacing. strokes expands included glyphs and bends arcs
 * into points, and advance and layoutStrokeText build on its output, so they find nothing until a
 * load succeeds.
 */
#include "ocrengine/strokefont/LffFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxInclusionDepth = 8;  // glyphs that include each other in a loop stop here

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool parseNumber(const std::string& s, double& v)
{
    const std::string t = trimmed(s);
    if (t.empty())
        return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    // Trailing text after the number, infinity and NaN all count as failure.
    return end && *end == '\0' && std::isfinite(v);
}

// The arc from a to b whose bulge is given, as points after a up to and including b.
void appendArc(const StrokePoint& a, const StrokePoint& b, double bulge, StrokePolyline& out)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    // A zero-length chord or a negligible bulge gives a straight segment, which also avoids
    // dividing by chord or bulge below.
    if (chord <= 0 || std::abs(bulge) < 1e-9) {
        out.push_back(b);
        return;
    }
    // The bulge is the tangent of a quarter of the swept angle, and its sign gives the direction.
    // A bulge of 1 sweeps pi, so the offset below is 0, the centre is the chord's midpoint and the
    // arc is a semicircle.
    const double sweep = 4 * std::atan(bulge);
    // The centre lies on the chord's normal; left of a->b for a counter-clockwise arc.
    const double offset = chord * (1 - bulge * bulge) / (4 * bulge);
    const double cx = (a.x + b.x) / 2 - dy / chord * offset;
    const double cy = (a.y + b.y) / 2 + dx / chord * offset;
    const double radius = std::hypot(a.x - cx, a.y - cy);
    const double start = std::atan2(a.y - cy, a.x - cx);
    // This takes one step per sixteenth of pi, with at least 2. A semicircle gets 16 steps: 15
    // points on the arc, then b.
    const int steps = std::max(2, int(std::ceil(std::abs(sweep) / (kPi / 16))));
    for (int i = 1; i < steps; ++i) {
        const double t = start + sweep * i / steps;
        out.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
    }
    out.push_back(b);
}

}  // namespace

bool LffFont::load(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return loadFromText(text.str(), error);
}

bool LffFont::loadFromText(const std::string& text, std::string* error)
{
    glyphs_.clear();
    std::istringstream in(text);
    std::string raw;
    Glyph* current = nullptr;
    while (std::getline(in, raw)) {
        const std::string line = trimmed(raw);
        if (line.empty())
            continue;
        if (line[0] == '#') {
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string name = trimmed(line.substr(1, colon - 1));
            double v = 0;
            if (name == "LetterSpacing" && parseNumber(line.substr(colon + 1), v))
                letterSpacing_ = v;
            else if (name == "WordSpacing" && parseNumber(line.substr(colon + 1), v))
                wordSpacing_ = v;
            continue;
        }
        if (line[0] == '[') {
            const auto close = line.find(']');
            char* end = nullptr;
            // Without a closing bracket the code is empty, so current becomes null and every line
            // up to the next valid header is ignored.
            const std::string hex = line.substr(1, close == std::string::npos ? 0 : close - 1);
            const unsigned long code = std::strtoul(hex.c_str(), &end, 16);
            // A repeated code reuses its table entry, and the reset below makes the later
            // definition replace the earlier one.
            current = hex.empty() || *end != '\0' || code > 0x10FFFF ? nullptr : &glyphs_[char32_t(code)];
            if (current)
                *current = Glyph{};
            continue;
        }
        if (!current)
            continue;
        if (line[0] == 'C') {
            char* end = nullptr;
            const unsigned long code = std::strtoul(line.c_str() + 1, &end, 16);
            // At least one hex digit is needed. Anything after the digits is ignored.
            if (end != line.c_str() + 1 && code <= 0x10FFFF)
                current->includes.push_back(char32_t(code));
            continue;
        }
        std::vector<Vertex> poly;
        std::istringstream vertices(line);
        std::string item;
        bool ok = true;
        // One malformed vertex stops this loop and drops the whole polyline. Extra fields other
        // than an A field are accepted and ignored.
        while (ok && std::getline(vertices, item, ';')) {
            std::istringstream fields(item);
            std::string f;
            std::vector<std::string> parts;
            while (std::getline(fields, f, ','))
                parts.push_back(f);
            Vertex v;
            ok = parts.size() >= 2 && parseNumber(parts[0], v.x) && parseNumber(parts[1], v.y);
            for (size_t k = 2; ok && k < parts.size(); ++k) {
                const std::string p = trimmed(parts[k]);
                ok = !p.empty() && (p[0] != 'A' || parseNumber(p.substr(1), v.bulge));
            }
            if (ok)
                poly.push_back(v);
        }
        if (ok && !poly.empty())
            current->lines.push_back(std::move(poly));
    }
    // The spacing values are not reset here, so a text without "#" lines keeps the spacing from
    // before.
    if (glyphs_.empty()) {
        if (error)
            *error = "no glyphs";
        return false;
    }
    return true;
}

bool LffFont::hasGlyph(char32_t c) const
{
    return glyphs_.count(c) != 0;
}

void LffFont::collect(char32_t c, int depth, std::vector<StrokePolyline>& out) const
{
    const auto it = glyphs_.find(c);
    // Depths 0 to 8 are expanded, so a chain of up to nine glyphs is drawn and any deeper or
    // looping include yields nothing more.
    if (it == glyphs_.end() || depth > kMaxInclusionDepth)
        return;
    // Included glyphs come before the glyph's own lines in the output.
    for (char32_t inc : it->second.includes)
        collect(inc, depth + 1, out);
    for (const auto& line : it->second.lines) {
        // line[0] exists because loadFromText stores no empty polylines. Each vertex's bulge
        // shapes the segment that ends at it, drawn from the point just added.
        StrokePolyline poly{{line[0].x, line[0].y}};
        for (size_t i = 1; i < line.size(); ++i)
            appendArc(poly.back(), {line[i].x, line[i].y}, line[i].bulge, poly);
        out.push_back(std::move(poly));
    }
}

std::vector<StrokePolyline> LffFont::strokes(char32_t c) const
{
    std::vector<StrokePolyline> out;
    collect(c, 0, out);
    return out;
}

double LffFont::advance(char32_t c) const
{
    // Starting at 0 means a glyph lying wholly at negative x, or with no strokes, advances by the
    // letter spacing alone.
    double right = 0;
    for (const StrokePolyline& p : strokes(c))
        for (const StrokePoint& v : p)
            right = std::max(right, v.x);
    return right + letterSpacing_;
}

std::vector<StrokePolyline> layoutStrokeText(const LffFont& font, const LffFont* latin, const std::u32string& text,
                                             double advanceScale, double* width)
{
    std::vector<StrokePolyline> out;
    double x = 0, right = 0;
    for (char32_t c : text) {
        // A space moves the pen by word spacing, taken from latin when it is given, even if the
        // font has a space glyph.
        if (c == U' ') {
            x += (latin ? *latin : font).wordSpacing();
            continue;
        }
        // Codes below 0x80 use latin only when latin has them. Otherwise they fall back to font.
        const LffFont& f = latin && c < 0x80 && latin->hasGlyph(c) ? *latin : font;
        // Characters missing from the chosen font are skipped without moving the pen.
        if (!f.hasGlyph(c))
            continue;
        for (StrokePolyline p : f.strokes(c)) {
            for (StrokePoint& v : p) {
                v.x += x;
                right = std::max(right, v.x);
            }
            out.push_back(std::move(p));
        }
        // advanceScale changes only the spacing between glyphs, not their shapes.
        x += f.advance(c) * advanceScale;
    }
    // The width is the largest x drawn, so trailing spaces do not count and text with no strokes
    // gives 0.
    if (width)
        *width = right;
    return out;
}

bool loadCadStrokeFonts(CadStrokeFonts& fonts)
{
    const std::string folder = "/usr/share/librecad/fonts/";
    // latin is only loaded when big loads, and both must succeed.
    return fonts.big.load(folder + "kst32b.lff") && fonts.latin.load(folder + "standard.lff");
}

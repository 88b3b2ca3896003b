#include "cadhost/TextGeometry.h"

#include "ocrengine/strokefont/LffFont.h"

#include <QCache>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QTransform>

#include <cmath>

namespace {

constexpr double kReferencePixelSize = 100;

QFont textFont()
{
    QFont f("Noto Sans CJK JP");
    f.setPixelSize(int(kReferencePixelSize));
    return f;
}

// Loaded once; nothing drawn in strokes when either is missing.
struct StrokeFonts : CadStrokeFonts {
    bool loaded = false;
};

const StrokeFonts& strokeFonts()
{
    static const StrokeFonts fonts = [] {
        StrokeFonts f;
        f.loaded = loadCadStrokeFonts(f);
        return f;
    }();
    return fonts;
}

// The size of a face in its own units (glyph y runs down, the baseline at 0).
struct FaceMetrics {
    double capHeight = 1, descent = 0;
};

FaceMetrics metricsOf(TextFont font)
{
    if (font == TextFont::Strokes) return {LffFont::kCapHeight, LffFont::kCapHeight / 3};  // "g" reaches 3 below
    const QFontMetricsF fm(textFont());
    return {fm.capHeight(), fm.descent()};
}

// A text laid out at the reference size: its glyph outlines or strokes
// (baseline at y = 0) and its advance. Laying out costs tens of microseconds
// a character, so the runs of the texts drawn last are kept and a repaint
// only maps them.
struct GlyphRun {
    QPainterPath outline;
    double advance = 0;
};

GlyphRun layOut(const QString& text, TextFont font)
{
    GlyphRun run;
    if (font == TextFont::Outline) {
        const QFont face = textFont();
        run.outline.addText(0, 0, face, text);
        run.advance = QFontMetricsF(face).horizontalAdvance(text);
        return run;
    }
    const StrokeFonts& fonts = strokeFonts();
    const std::u32string codes = text.toStdU32String();
    for (const StrokePolyline& line : layoutStrokeText(fonts.big, &fonts.latin, codes, 1.0, &run.advance)) {
        if (line.empty()) continue;
        run.outline.moveTo(line[0].x, -line[0].y);
        for (size_t i = 1; i < line.size(); ++i) run.outline.lineTo(line[i].x, -line[i].y);
    }
    return run;
}

const GlyphRun& glyphRun(const QString& text, TextFont font)
{
    static QCache<QString, GlyphRun> cache(2'000'000);  // cost: outline elements
    static GlyphRun uncached;
    const QString key = (font == TextFont::Strokes ? QChar('S') : QChar('O')) + text;
    if (const GlyphRun* run = cache.object(key)) return *run;
    auto* run = new GlyphRun(layOut(text, font));
    const qsizetype cost = std::max<qsizetype>(1, run->outline.elementCount());
    if (cost <= cache.maxCost()) {
        cache.insert(key, run, cost);
        return *run;
    }
    uncached = std::move(*run);
    delete run;
    return uncached;
}

// Where the text sits: its origin (left end of the baseline) in drawing units
// follows from the anchor point, the justification and the drawn size.
struct Placement {
    QPointF anchor;
    double rotation = 0;
    double xScale = 1, yScale = 1;  // drawing units per font unit
    double dx = 0, dy = 0;          // origin relative to the anchor, along the text
};

Placement place(const Entity& e, TextFont font)
{
    const double advance = glyphRun(e.text, font).advance;
    const FaceMetrics fm = metricsOf(font);
    Placement p;
    p.anchor = e.insertion;
    p.rotation = e.rotation;
    p.yScale = e.height / fm.capHeight;
    p.xScale = p.yScale * e.widthFactor;
    const double height = e.height;
    // Aligned (3) and Fit (5) run from the insertion point to the alignment
    // point: the baseline's direction and length come from the two points.
    if (e.hJust == 3 || e.hJust == 5) {
        const QLineF base(e.insertion, e.alignmentPoint);
        if (base.length() > 0 && advance > 0) {
            p.rotation = std::atan2(base.dy(), base.dx());
            p.xScale = base.length() / advance;
            if (e.hJust == 3) p.yScale = p.xScale / e.widthFactor;  // aligned keeps the proportions
        }
        return p;
    }
    if (e.hJust == 0 && e.vJust == 0) return p;
    p.anchor = e.alignmentPoint;
    const double width = advance * p.xScale;
    if (e.hJust == 1 || e.hJust == 4) p.dx = -width / 2;
    if (e.hJust == 2) p.dx = -width;
    if (e.vJust == 1) p.dy = fm.descent * p.yScale;  // bottom: the lowest descender
    if (e.vJust == 2 || e.hJust == 4) p.dy = -height / 2;
    if (e.vJust == 3) p.dy = -height;
    return p;
}

QTransform textToDrawing(const Placement& p)
{
    QTransform t;
    t.translate(p.anchor.x(), p.anchor.y());
    t.rotateRadians(p.rotation);
    t.translate(p.dx, p.dy);
    t.scale(p.xScale, -p.yScale);  // glyph y runs down, drawing y runs up
    return t;
}

}  // namespace

TextFont textFontOf(const Drawing& drawing, const Entity& text)
{
    const int index = drawing.styleIndex(text.style);
    if (index < 0 || !strokeFonts().loaded) return TextFont::Outline;
    const QString file = drawing.styles()[index].fontFile.toLower();
    const bool trueType = file.endsWith(".ttf") || file.endsWith(".ttc") || file.endsWith(".otf");
    return trueType ? TextFont::Outline : TextFont::Strokes;
}

QPointF textInsertionPoint(const Entity& e, TextFont font)
{
    if ((e.hJust == 0 && e.vJust == 0) || e.hJust == 3 || e.hJust == 5) return e.insertion;
    return textToDrawing(place(e, font)).map(QPointF(0, 0));
}

QPainterPath textOutline(const Entity& e, TextFont font)
{
    const QPainterPath glyphs = glyphRun(e.text, font).outline;  // copied: the cache may drop it
    return textToDrawing(place(e, font)).map(glyphs);
}

QRectF textBounds(const Entity& e, TextFont font)
{
    const QPainterPath outline = textOutline(e, font);
    if (!outline.isEmpty()) return outline.boundingRect();
    // Nothing is drawn (empty or blank text): the box shrinks to the text's origin.
    return QRectF(textToDrawing(place(e, font)).map(QPointF(0, 0)), QSizeF(0, 0));
}

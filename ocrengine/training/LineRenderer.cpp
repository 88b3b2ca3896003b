#include "ocrengine/training/LineRenderer.h"

#include "ocrengine/InkImage.h"
#include "ocrengine/LineFrame.h"
#include "ocrengine/TextBlocks.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kViewHeight = 32;
constexpr int kMinInk = 60;  // as the engine's labelling: fainter is anti-aliasing fringe
constexpr int kMaxViewWidth = 1600;

struct Face {
    const char* family;
    int weight;
    const char* style;
};

const Face kTrainFaces[] = {
    {"Noto Sans CJK JP", QFont::Thin, "thin"},    {"Noto Sans CJK JP", QFont::Light, "thin"},
    {"Noto Sans CJK JP", QFont::Normal, "regular"}, {"Noto Sans CJK JP", QFont::Medium, "regular"},
    {"Noto Sans CJK JP", QFont::Bold, "bold"},    {"IPAexGothic", QFont::Normal, "regular"},
    {"IPAGothic", QFont::Normal, "regular"},      {"IPAPGothic", QFont::Normal, "regular"},
    {"Noto Serif CJK JP", QFont::Normal, "regular"},
    // Designs of other foundries, so that the network learns the characters
    // rather than a few faces: unseen drawings use faces of their own.
    {"BIZ UDGothic", QFont::Normal, "regular"},   {"BIZ UDGothic", QFont::Bold, "bold"},
    {"BIZ UDMincho", QFont::Normal, "regular"},   {"HanaMinA", QFont::Normal, "regular"},
    {"MotoyaLCedar", QFont::Normal, "regular"},   {"MotoyaLMaru", QFont::Normal, "regular"},
    {"Sawarabi Gothic", QFont::Normal, "regular"}, {"Sawarabi Mincho", QFont::Normal, "regular"},
};
const Face kHeldOutFaces[] = {{"IPAMincho", QFont::Normal, "regular"}};

// AutoCAD colour index 1-9, the colours drawings are mostly drawn in.
const QRgb kAciOnBlack[] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
const QRgb kOnWhite[] = {0x000000, 0x000000, 0x000000, 0x0000FF, 0xFF0000, 0x808080, 0x008000, 0xFF00FF};

QStringList readLines(const QString& path, bool keepBlank)
{
    QFile f(path);
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QString line = QString::fromUtf8(raw);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && (keepBlank || !line.trimmed().isEmpty()))
            out.append(line);
    }
    return out;
}

bool isLatin(QChar c) { return c.unicode() < 0x80; }

}  // namespace

bool loadRendererData(const QString& dataDir, const QString& fontDir, LineSet set, LineRendererData& data,
                      QString* error)
{
    data.charset = readLines(dataDir + "/charset.txt", true);
    data.vocabulary = readLines(dataDir + "/vocabulary.txt", false);
    if (data.charset.size() < 100 || data.vocabulary.isEmpty()) {
        if (error)
            *error = "charset.txt or vocabulary.txt missing in " + dataDir;
        return false;
    }
    const char* kanji = set == LineSet::HeldOutStroke ? "azomix.lff" : "kst32b.lff";
    data.kanjiStrokes = std::make_shared<LffFont>();
    std::string why;
    bool loaded = data.kanjiStrokes->load((fontDir + "/" + kanji).toStdString(), &why);
    // Latin like txt.shx (standard) first, then the romans/simplex family CADs also use.
    data.latinStrokes.clear();
    for (const char* latin : {"standard.lff", "romans.lff", "simplex.lff", "romand.lff", "iso.lff"}) {
        if (!loaded)
            break;
        data.latinStrokes.push_back(std::make_shared<LffFont>());
        loaded = data.latinStrokes.back()->load((fontDir + "/" + latin).toStdString(), &why);
    }
    if (!loaded && error)
        *error = QString::fromStdString(why);
    return loaded;
}

bool loadLexicon(const QString& path, LineRendererData& data)
{
    data.lexicon = readLines(path, false);
    return !data.lexicon.isEmpty();
}

QStringList missingFaces(LineSet set)
{
    QStringList missing;
    const QStringList families = QFontDatabase::families();
    auto check = [&](const Face& f) {
        if (!families.contains(f.family) && !missing.contains(f.family))
            missing.append(f.family);
    };
    if (set == LineSet::HeldOutFace)
        for (const Face& f : kHeldOutFaces)
            check(f);
    else
        for (const Face& f : kTrainFaces)
            check(f);
    return missing;
}

// What screens and captures do to lettering besides its design: another gamma
// on anti-aliased edges, a little blur, a resampling to another scale (the
// scale is returned).
double LineRenderer::roughen(QImage& image, const QColor& background)
{
    const int pick = rng_.bounded(100);
    if (pick < 15) {
        const double gamma = 0.5 + rng_.generateDouble();
        const QRgb bg = background.rgb();
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                auto channel = [&](int v, int b) {
                    const double t = std::pow(std::abs(v - b) / 255.0, gamma) * 255.0;
                    return std::clamp(int(b + (v >= b ? t : -t)), 0, 255);
                };
                row[x] = qRgb(channel(qRed(row[x]), qRed(bg)), channel(qGreen(row[x]), qGreen(bg)),
                              channel(qBlue(row[x]), qBlue(bg)));
            }
        }
    } else if (pick < 25) {
        const QSize size = image.size();
        const double f = 0.55 + 0.3 * rng_.generateDouble();
        image = image.scaled(size * f, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (pick < 33) {
        const double f = 0.8 + 0.45 * rng_.generateDouble();
        image = image.scaled(image.size() * f, Qt::IgnoreAspectRatio, rng_.bounded(2) ? Qt::SmoothTransformation
                                                                                       : Qt::FastTransformation);
        return f;
    }
    return 1;
}

LineRenderer::LineRenderer(LineRendererData data, LineSet set, quint32 seed)
    : data_(std::move(data)), set_(set), rng_(seed)
{
}

QString LineRenderer::randomFigure()
{
    auto num = [&](int lo, int hi) { return QString::number(rng_.bounded(lo, hi + 1)); };
    QLocale thousands = QLocale::c();
    thousands.setNumberOptions(QLocale::DefaultNumberOptions);  // the C locale leaves the separator out
    // Drawings write lengths with the thousands separator mostly, without it sometimes.
    auto grouped = [&](int lo, int hi) {
        const int n = rng_.bounded(lo, hi + 1);
        return rng_.bounded(4) ? thousands.toString(n) : QString::number(n);
    };
    switch (rng_.bounded(18)) {
    case 0: return "φ" + num(6, 300);
    case 1: return "W" + num(3, 30) + "00×H" + num(3, 30) + "00";
    case 2: return "@" + num(1, 60) + "0";
    case 3: return (rng_.bounded(2) ? "GL" : "FL") + QString(rng_.bounded(2) ? "+" : "-") + grouped(0, 3000);
    case 4: {  // a scale, as "S=1/50", "S=1:50" or "1:50"
        const QString scale = QStringList{"10", "20", "30", "50", "100", "200", "500"}[rng_.bounded(7)];
        const int form = rng_.bounded(4);
        return (form < 2 ? "S=1/" : form == 2 ? "S=1:" : "1:") + scale;
    }
    case 5: return "t=" + num(1, 30) + (rng_.bounded(3) ? "" : "." + num(1, 9));
    case 6: return "R=" + num(1, 3000);
    case 7: return grouped(100, 99999);
    case 8: return grouped(100, 9999) + "㎜";
    case 9: return num(1, 89) + "°";
    case 10: return "±" + num(0, 50);
    case 11: return "D" + QStringList{"10", "13", "16", "19", "22", "25"}[rng_.bounded(6)] + " @" + num(10, 30) + "0";
    case 12: return QString("H-") + num(100, 900) + "×" + num(50, 400);
    case 13: return num(1, 9) + "F";
    case 14: return QString(QChar('A' + rng_.bounded(26))) + "-" + num(1, 999);
    case 15: return "No." + num(1, 99);
    case 16: {  // a room's size, as "6帖", "6.5畳" or "(12.5㎡)"
        const QString half = rng_.bounded(2) ? ".5" : rng_.bounded(2) ? ".0" : "";
        const QString size = num(2, 40) + half + QStringList{"帖", "畳", "㎡"}[rng_.bounded(3)];
        return rng_.bounded(2) ? "(" + size + ")" : size;
    }
    default: return "CH=" + grouped(2000, 4000);
    }
}

// A random character: drawings mostly hold kana, Latin, figures and common
// kanji, so level-2 kanji are drawn less often than their share of the set.
QString LineRenderer::randomCharacter()
{
    const int all = int(data_.charset.size());
    const int level1 = std::max(1, int(data_.charset.indexOf("亜")));
    const int level2 = std::max(level1 + 1, int(data_.charset.indexOf("弌")));
    const int pick = rng_.bounded(100);
    if (pick < 35 || level2 >= all)
        return data_.charset[1 + rng_.bounded(level1 - 1)];
    if (pick < 80)
        return data_.charset[rng_.bounded(level1, level2)];
    return data_.charset[rng_.bounded(level2, all)];
}

// A Latin word as drawings and ordinary text hold them: a capitalised word,
// an abbreviation in capitals or a lower-case word.
QString LineRenderer::latinWord()
{
    QString word;
    const int n = 2 + rng_.bounded(7), kind = rng_.bounded(3);
    for (int i = 0; i < n; ++i) {
        const bool upper = kind == 1 || (kind == 0 && i == 0);
        word += QChar((upper ? 'A' : 'a') + rng_.bounded(26));
    }
    return word;
}

// One to three words of the lexicon, now and then with a figure or a Latin word.
QString LineRenderer::randomWords()
{
    QString text;
    for (int n = 1 + rng_.bounded(3); n > 0; --n)
        text += data_.lexicon[rng_.bounded(int(data_.lexicon.size()))];
    switch (rng_.bounded(6)) {
    case 0: return text + (rng_.bounded(2) ? " " : "") + randomFigure();
    case 1: return latinWord() + (rng_.bounded(2) ? " " : "") + text;
    case 2: return text + " " + latinWord();
    default: return text;
    }
}

// Random characters over the whole set make most lines, so that the network
// reads characters rather than remembered words; words of a large lexicon and,
// a minority, drawing vocabulary and figures make the rest.
QString LineRenderer::randomText(bool strokes)
{
    QString text;
    const int kind = rng_.bounded(100);
    if (kind < 20) {
        for (int n = rng_.bounded(10) < 7 ? 1 : 2; n > 0; --n) {
            QString part = rng_.bounded(4) ? data_.vocabulary[rng_.bounded(int(data_.vocabulary.size()))] : randomFigure();
            if (!text.isEmpty())
                text += rng_.bounded(3) ? " " : (rng_.bounded(2) ? "：" : "");
            text += part;
        }
    } else if (kind < 28) {
        text = randomFigure();
    } else if (kind < 58 && !data_.lexicon.isEmpty()) {
        text = randomWords();
    } else {
        // Every class is seen: random characters over the whole set, Latin ones
        // sometimes grouped into words with blanks between them.
        const int n = 1 + rng_.bounded(12);
        for (int i = 0; i < n; ++i) {
            const QString c = randomCharacter();
            if (!text.isEmpty() && isLatin(text.back()) && isLatin(c[0]) && rng_.bounded(5) == 0)
                text += ' ';
            text += c;
        }
    }
    return strokes ? strokeCoverable(text) : text;
}

// Characters neither stroke font draws are replaced by ones it does.
QString LineRenderer::strokeCoverable(const QString& text)
{
    QString out;
    for (const uint c : text.toUcs4()) {
        if (c == ' ' || data_.kanjiStrokes->hasGlyph(c) || (c < 0x80 && data_.latinStrokes[0]->hasGlyph(c))) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            continue;
        }
        for (int tries = 0; tries < 50; ++tries) {
            const QString r = randomCharacter();
            if (data_.kanjiStrokes->hasGlyph(r.toUcs4()[0])) {
                out += r;
                break;
            }
        }
    }
    return out.trimmed();
}

LineSample LineRenderer::next()
{
    for (;;) {
        const bool strokes = set_ == LineSet::HeldOutStroke || (set_ == LineSet::Train && rng_.bounded(100) < 40);
        const QString text = randomText(strokes);
        if (text.trimmed().isEmpty())
            continue;
        int size = 10 + rng_.bounded(23);
        if (rng_.bounded(10) == 0)
            size = 33 + rng_.bounded(24);
        if (strokes)
            size = std::max(8, size - 2);
        const bool aa = strokes ? rng_.bounded(10) < 3 : rng_.bounded(10) < 7;
        const int turn = rng_.bounded(100);
        const double angle = turn < 8 ? rng_.bounded(41) - 20.0 : turn < 12 ? (rng_.bounded(2) ? 90.0 : 270.0) : 0.0;
        const bool clutter = rng_.bounded(100) < 40;
        Face face{"", 0, "stroke"};
        if (!strokes) {
            if (set_ == LineSet::HeldOutFace)
                face = kHeldOutFaces[rng_.bounded(int(std::size(kHeldOutFaces)))];
            else
                face = kTrainFaces[rng_.bounded(int(std::size(kTrainFaces)))];
        }
        // Training lines only, so that the validation lines of the held-out sets stay as they were.
        const bool hollow = !strokes && set_ == LineSet::Train && rng_.bounded(100) < 15;
        const Lettering lettering = strokes ? Lettering::Strokes : hollow ? Lettering::HollowFace : Lettering::Face;
        LineSample s = draw(text, lettering, face.family, face.weight, size, aa, clutter, angle, true);
        if (s.width == 0)
            continue;
        s.style = hollow ? QStringLiteral("outline") : QString(face.style);
        return s;
    }
}

LineSample LineRenderer::render(const QString& text, Lettering lettering, int size, bool antialiased)
{
    LineSample s = draw(text, lettering, kTrainFaces[2].family, kTrainFaces[2].weight, size, antialiased, false, 0, false);
    s.style = lettering == Lettering::Strokes ? "stroke" : lettering == Lettering::HollowFace ? "outline" : "regular";
    return s;
}

LineSample LineRenderer::draw(const QString& text, Lettering lettering, const QString& family, int weight, int size,
                              bool antialiased, bool clutter, double angle, bool captured)
{
    const bool strokes = lettering == Lettering::Strokes;
    LineSample out;
    out.text = text;
    out.size = size;
    auto at = [&](double lo, double hi) { return lo + (hi - lo) * rng_.generateDouble(); };

    // The text's outline or strokes in its own units, and the map to the screen.
    QPainterPath path;
    std::vector<StrokePolyline> polylines;
    QRectF bounds;
    QTransform toScreen;
    QFont font(family);
    double penWidth = 1;
    // Filled faces are drawn half the time as FreeType's glyph bitmaps, hinted
    // or not, rather than by Qt's path filler: a second rasteriser.
    const bool glyphBitmaps = rng_.bounded(2) == 0 && lettering == Lettering::Face && captured;
    if (strokes) {
        // Latin drawn from a Latin font (half the time txt.shx's look), the rest from the kanji font.
        const bool latinFont = rng_.bounded(3) != 0;
        const size_t designs = data_.latinStrokes.size();
        const LffFont* latin = rng_.bounded(2) ? data_.latinStrokes[0].get()
                                               : data_.latinStrokes[size_t(rng_.bounded(int(designs)))].get();
        const double widthFactor = rng_.bounded(10) < 7 ? 1.0 : 0.75 + rng_.generateDouble() * 0.4;
        const double spacing = 1.0 + (rng_.bounded(5) == 0 ? rng_.generateDouble() * 0.6 : 0.0);
        polylines = layoutStrokeText(*data_.kanjiStrokes, latinFont ? latin : nullptr,
                                     text.toStdU32String(), spacing);
        for (StrokePolyline& p : polylines)
            for (StrokePoint& v : p)
                v.x *= widthFactor;
        for (const StrokePolyline& p : polylines)
            for (const StrokePoint& v : p)
                bounds |= QRectF(v.x, -v.y, 0.001, 0.001);
        const double s = size / LffFont::kCapHeight;
        toScreen.scale(s, s);
        if (size >= 14 && rng_.bounded(100) < 25)
            penWidth = 2;
    } else {
        font.setPixelSize(size);
        font.setWeight(QFont::Weight(weight));
        const QFont::HintingPreference hinting[] = {QFont::PreferNoHinting, QFont::PreferVerticalHinting,
                                                    QFont::PreferFullHinting};
        font.setHintingPreference(glyphBitmaps ? hinting[rng_.bounded(3)] : QFont::PreferNoHinting);
        if (!antialiased)
            font.setStyleStrategy(QFont::NoAntialias);
        if (rng_.bounded(6) == 0)
            font.setLetterSpacing(QFont::PercentageSpacing, 90 + rng_.bounded(50));
        path.addText(0, 0, font, text);
        bounds = path.boundingRect();
    }
    if (bounds.width() + bounds.height() <= 0.01)
        return out;
    if (rng_.bounded(12) == 0)
        toScreen = toScreen * QTransform().shear(-0.25, 0);  // oblique lettering
    toScreen = toScreen * QTransform().rotate(-angle);
    const QRectF screen = toScreen.mapRect(bounds);
    const double margin = size * 1.5 + 4;
    const QSize imageSize(int(screen.width() + 2 * margin), int(screen.height() + 2 * margin));
    if (imageSize.width() > 6000 || imageSize.height() > 6000)
        return out;
    // A subpixel offset: the same text falls differently on the pixel grid.
    toScreen = toScreen * QTransform::fromTranslate(margin - screen.left() + at(0, 1), margin - screen.top() + at(0, 1));

    const bool dark = rng_.bounded(100) < 65;
    const QColor background = dark ? QColor(Qt::black) : QColor(Qt::white);
    QColor colour = dark ? QColor(kAciOnBlack[rng_.bounded(int(std::size(kAciOnBlack)))])
                         : QColor(kOnWhite[rng_.bounded(int(std::size(kOnWhite)))]);
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, antialiased);
        p.setTransform(toScreen);
        if (strokes) {
            QPen pen(colour, penWidth);
            pen.setCosmetic(true);
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            for (const StrokePolyline& poly : polylines) {
                QPolygonF q;
                for (const StrokePoint& v : poly)
                    q << QPointF(v.x, -v.y);
                p.drawPolyline(q);
            }
        } else if (lettering == Lettering::HollowFace) {
            QPen pen(colour, 1);
            pen.setCosmetic(true);
            p.strokePath(path, pen);
        } else if (glyphBitmaps) {
            p.setFont(font);
            p.setPen(colour);
            p.drawText(QPointF(0, 0), text);
        } else {
            p.fillPath(path, colour);
        }
    }
    const double rescaled = captured ? roughen(image, background) : 1.0;
    toScreen = toScreen * QTransform::fromScale(rescaled, rescaled);

    // The text's own ink, before anything else is drawn over it.
    std::vector<int> xs, ys;
    const QRgb bg = background.rgb();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int d = std::max({std::abs(qRed(row[x]) - qRed(bg)), std::abs(qGreen(row[x]) - qGreen(bg)),
                                    std::abs(qBlue(row[x]) - qBlue(bg))});
            if (d >= kMinInk) {
                xs.push_back(x);
                ys.push_back(y);
            }
        }
    }
    if (xs.empty())
        return out;

    if (clutter) {
        // Lines of the drawing touching or crossing the lettering: dimension and
        // extension lines, leaders, hatching, frames, circles.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, rng_.bounded(3) == 0);
        QPen pen(rng_.bounded(2) ? colour : QColor(kAciOnBlack[rng_.bounded(9)]), 1);
        if (!dark)
            pen.setColor(QColor(kOnWhite[rng_.bounded(int(std::size(kOnWhite)))]));
        pen.setCosmetic(true);
        p.setPen(pen);
        const QPolygonF box = toScreen.map(QPolygonF(bounds));
        const QRectF r = box.boundingRect();
        const double w = image.width(), h = image.height();
        for (int items = 1 + rng_.bounded(2); items > 0; --items) {
            switch (rng_.bounded(6)) {
            case 0: {  // a dimension line under or through the text
                const double y = rng_.bounded(2) ? r.bottom() + at(-1, 3) : at(r.top(), r.bottom());
                p.drawLine(QPointF(at(0, r.left()), y), QPointF(at(r.right(), w), y));
                break;
            }
            case 1: {  // an extension line or tick at one end
                const double x = rng_.bounded(2) ? r.left() - at(0, 3) : r.right() + at(0, 3);
                p.drawLine(QPointF(x, at(0, r.top() + 2)), QPointF(x, at(r.bottom() - 2, h)));
                break;
            }
            case 2:  // a leader crossing the text
                p.drawLine(QPointF(at(0, w), 0), QPointF(at(0, w), h));
                break;
            case 3:  // hatching
                for (double x = at(-h, 0), step = at(6, 20); x < w; x += step)
                    p.drawLine(QPointF(x, h), QPointF(x + h, 0));
                break;
            case 4:  // a frame round the text
                p.drawRect(r.adjusted(-at(1, 5), -at(1, 5), at(1, 5), at(1, 5)));
                break;
            default: {  // a circle or arc touching the text
                const double rad = at(size * 0.3, size * 1.2);
                const QPointF c(rng_.bounded(2) ? r.left() - rad * 0.8 : r.right() + rad * 0.8, at(r.top(), r.bottom()));
                p.drawEllipse(c, rad, rad);
                break;
            }
            }
        }
    }

    const InkImage ink = inkFromBgra(image.constBits(), image.width(), image.height(), image.bytesPerLine());
    TextLayout layout;
    layout.blockOf.assign(ink.ink.size(), -1);
    // Cut as the engine cuts, give or take: margins and angle vary a little.
    const double tilt = angle + (rng_.bounded(3) == 0 ? at(-1.5, 1.5) : 0.0);
    const LineFrame frame = lineInputFrame(xs, ys, tilt, kViewHeight, 0.02 + 0.2 * rng_.generateDouble(),
                                           0.02 + 0.2 * rng_.generateDouble(), 0.5 * rng_.generateDouble());
    if (frame.width <= 0 || frame.width > kMaxViewWidth)
        return out;
    out.pixels = renderView(ink, layout, 0, frame);
    out.width = frame.width;
    out.height = frame.height;
    out.scene = image;
    return out;
}

#pragma once
// Random text lines as a CAD screen shows them, rendered for the line
// recogniser: random strings over the whole character set, words of a large
// lexicon, drawing vocabulary and dimension-like figures, Latin mixed in; in
// TrueType faces (filled by Qt's path filler or as FreeType's hinted glyph
// bitmaps, or hollow as a PDF import draws a face's outlines) or as 1- and
// 2-pixel strokes of the LibreCAD stroke fonts, 10-32 px (sometimes larger),
// ACI colours on black or dark on white, with or without anti-aliasing, gamma
// varied, at subpixel offsets, sometimes blurred or rescaled, turned, with
// stray lines touching or crossing. Each line is cut out and scaled exactly as the engine
// prepares a line for the recogniser (lineInputFrame + renderView).
#include "ocrengine/strokefont/LffFont.h"

#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class LineSet {
    Train,          // training faces and stroke designs
    HeldOutFace,    // a TrueType face never trained on (IPA Mincho)
    HeldOutStroke,  // a stroke design never trained on (AZOmix)
};

enum class Lettering {
    Face,        // a TrueType face, filled
    HollowFace,  // its glyph outlines drawn as 1-pixel lines
    Strokes,     // the stroke fonts' 1-pixel lines, as a CAD draws SHX text
};

struct LineSample {
    QString text;                 // what is drawn, blanks included
    int width = 0, height = 0;    // the recogniser's view
    std::vector<uint8_t> pixels;  // dark on light, row-major
    QString style;                // "stroke", "outline", "thin", "regular" or "bold"
    int size = 0;                 // text height in screen pixels (em for faces, capitals for strokes)
    QImage scene;                 // the screen picture the line was cut from
};

struct LineRendererData {
    QStringList charset;      // one character per entry, the blank first
    QStringList vocabulary;   // drawing terms
    QStringList lexicon;      // words of ordinary Japanese (the lexicon's training share); may be empty
    std::shared_ptr<LffFont> kanjiStrokes;  // kst32b (or the held-out design)
    std::vector<std::shared_ptr<LffFont>> latinStrokes;  // standard (like txt.shx) first, then other Latin designs
};

// Reads charset.txt and vocabulary.txt from dataDir and the stroke fonts from
// fontDir. False with a reason when something is missing.
bool loadRendererData(const QString& dataDir, const QString& fontDir, LineSet set, LineRendererData& data,
                      QString* error);

// Words one a line (lexicon.py's training share) into data.lexicon; false when unreadable.
bool loadLexicon(const QString& path, LineRendererData& data);

// TrueType faces the set draws that this machine lacks (empty when all are there).
QStringList missingFaces(LineSet set);

class LineRenderer {
public:
    LineRenderer(LineRendererData data, LineSet set, quint32 seed);
    LineSample next();
    // One line of the given text in the given style, faces filled by Qt's
    // path filler, without capture effects (gamma, blur, rescaling); used by tests.
    LineSample render(const QString& text, Lettering lettering, int size, bool antialiased);

private:
    QString randomCharacter();
    QString randomText(bool strokes);
    QString randomFigure();
    QString randomWords();
    QString latinWord();
    QString strokeCoverable(const QString& text);
    double roughen(QImage& image, const QColor& background);
    LineSample draw(const QString& text, Lettering lettering, const QString& face, int weight, int size,
                    bool antialiased, bool clutter, double angle, bool captured);

    LineRendererData data_;
    LineSet set_;
    QRandomGenerator rng_;
};

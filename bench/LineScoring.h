#pragma once
// Scoring a crop's recognised rows against the lines drawn in it, shared by the
// accuracy benchmarks: each drawn line is matched with the row nearest its
// centre that reads it best; rows that hold no drawn line are "not text", rows
// that hold two or more drawn lines' centres are merged TEXTs.
#include "ocrengine/samples/TextSamples.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

struct DrawnLine {
    QString text;
    int pixelSize = 20;           // text height; a row counts as near within 1.2 of it
    std::array<double, 8> box{};  // the ink box, corners 1-2 the top edge
};

struct LineResult {
    int refChars = 0;  // length of the compared reference text
    int edits = 0;     // edit distance, at most refChars (a missed line costs its length)
    bool found = false;  // matched with at most half its characters wrong
};

struct CropScore {
    QList<LineResult> lines;  // per drawn line, in order
    int rows = 0, nonText = 0, merged = 0;
    QStringList notes;  // the rows not text and merged, for -v
};

// The text as scored: how a benchmark compares (blanks ignored, or NFKC too).
using TextForm = std::function<QString(const QString&)>;
QString withoutBlanks(const QString& text);

// The result lines of the binding ("N: text: (x,y) (x,y) (x,y) (x,y)") as rows.
QList<RecognisedLine> parseResultLines(const QStringList& results);
CropScore scoreCrop(const QList<DrawnLine>& drawn, const QList<RecognisedLine>& got, const TextForm& form);

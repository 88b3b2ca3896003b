/*
 * Parses the binding's result lines into rows and scores them against the lines drawn in a crop.
 * scoreCrop first matches each drawn line with a nearby row, then tests every row with inside to
 * count merged rows and non-text rows.
 */
#include "LineScoring.h"

#include <algorithm>
#include <cmath>

namespace {

bool inside(const std::array<double, 8>& q, double x, double y)
{
    bool in = false;
    // Even-odd ray casting over the four corners: each edge that a ray from the point toward +x
    // crosses flips the result.
    for (int i = 0, j = 3; i < 4; j = i++) {
        const double xi = q[size_t(2 * i)], yi = q[size_t(2 * i + 1)], xj = q[size_t(2 * j)], yj = q[size_t(2 * j + 1)];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

}  // namespace

QString withoutBlanks(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

QList<RecognisedLine> parseResultLines(const QStringList& results)
{
    QList<RecognisedLine> got;
    for (const QString& r : results) {
        const qsizetype colon = r.indexOf(": ");
        qsizetype open = r.size();
        for (int i = 0; i < 4; ++i)
            open = r.lastIndexOf('(', open - 1);
        if (colon < 0 || open < colon + 4)
            continue;
        RecognisedLine line{r.mid(colon + 2, open - colon - 4), {}};
        QString nums = r.mid(open);
        nums.remove('(').remove(')');
        const QStringList v = nums.split(',');
        for (int i = 0; i < 8 && i < v.size(); ++i)
            line.box[size_t(i)] = v[i].toDouble();
        got.append(line);
    }
    return got;
}

CropScore scoreCrop(const QList<DrawnLine>& drawn, const QList<RecognisedLine>& got, const TextForm& form)
{
    CropScore score;
    QList<bool> used(got.size());
    for (const DrawnLine& line : drawn) {
        const QString want = form(line.text);
        // The centre is the midpoint of corners 0 and 2, the box's diagonal.
        const double cx = (line.box[0] + line.box[4]) / 2, cy = (line.box[1] + line.box[5]) / 2;
        int best = -1, bestEdits = 0;
        for (qsizetype k = 0; k < got.size(); ++k) {
            const auto& b = got[k].box;
            // Rows whose centre lies farther than 1.2 pixel sizes away are skipped: with pixelSize
            // 20, anything beyond 24.
            if (std::hypot((b[0] + b[4]) / 2 - cx, (b[1] + b[5]) / 2 - cy) > line.pixelSize * 1.2)
                continue;
            const int edits = editDistance(form(got[k].text), want);
            if (best < 0 || edits < bestEdits) {
                best = int(k);
                bestEdits = edits;
            }
        }
        LineResult r;
        r.refChars = int(want.size());
        // Example: a 10-character line read with 5 edits is found, with 6 edits it is not, and
        // with no nearby row it costs all 10. One row may be matched by several drawn lines.
        r.edits = best < 0 ? r.refChars : std::min(bestEdits, r.refChars);
        r.found = best >= 0 && 2 * bestEdits <= r.refChars;
        if (best >= 0)
            used[best] = true;
        score.lines.append(r);
    }
    for (qsizetype k = 0; k < got.size(); ++k) {
        ++score.rows;
        int holds = 0;
        for (const DrawnLine& line : drawn)
            holds += inside(got[k].box, (line.box[0] + line.box[4]) / 2, (line.box[1] + line.box[5]) / 2) ? 1 : 0;
        if (holds >= 2) {
            ++score.merged;
            score.notes.append("merged: " + got[k].text);
        } else if (!used[k] && holds == 0) {
            ++score.nonText;
            score.notes.append("not text: " + got[k].text);
        }
    }
    return score;
}

// bench-heldout-accuracy DIR [-v] [--no-tesseract]: reads the held-out
// evaluation set that bench/heldout/make_heldout.py wrote into DIR (crops of
// faces, stroke designs and texts the recogniser never trained on), recognises
// every crop through the binding and the engine beside this program, and
// prints per group (face, style, colour, size, angle, text source, clutter)
// the CER with blanks ignored, line recall, rows that are not text, merged
// rows and seconds per crop, beside the plain tesseract command line on the
// same crops, as a Markdown table. -v prints every crop's rows.
#include "EngineRun.h"
#include "LineScoring.h"
#include "PlainTesseract.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// One crop of the truth file: its drawn lines and, at the same index, each line's group names.
struct TruthCrop {
    QString name;
    QList<DrawnLine> lines;
    QList<QStringList> groups;  // per line
};

// Per-group sums. The crop, row, nonText, merged and seconds fields are added once per crop; the
// line, found, refChars, edits and tesseract fields are added once per line.
struct Tally {
    int crops = 0, lines = 0, found = 0, refChars = 0, edits = 0, rows = 0, nonText = 0, merged = 0;
    int tessFound = 0, tessEdits = 0;
    double seconds = 0;
};

// truth.tsv: crop, size, x1,y1,..,x4,y4, groups separated by ';', text.
QList<TruthCrop> readTruth(const QString& path, QString* error)
{
    QFile f(path);
    QList<TruthCrop> crops;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return crops;
    }
    // Rows with fewer than 5 tab fields are skipped, which also drops the empty piece after a
    // final newline.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QStringList field = QString::fromUtf8(raw).split('\t');
        if (field.size() < 5)
            continue;
        const QStringList v = field[2].split(',');
        // A box that is not exactly 8 numbers aborts the whole read with an empty list and an
        // error.
        if (v.size() != 8) {
            *error = "bad box in " + path + ": " + field[2];
            return {};
        }
        // Consecutive rows with the same crop name join one crop. A name that comes back after
        // another name starts a separate crop.
        if (crops.isEmpty() || crops.back().name != field[0])
            crops.append({field[0], {}, {}});
        // The text is every field from index 4 on, joined again by tabs, so a tab inside the text
        // survives the split.
        DrawnLine line{field.mid(4).join('\t'), field[1].toInt(), {}};
        for (int i = 0; i < 8; ++i)
            line.box[size_t(i)] = v[i].toDouble();
        crops.back().lines.append(line);
        // SkipEmptyParts makes an empty group field give no groups for that line.
        crops.back().groups.append(field[3].split(';', Qt::SkipEmptyParts));
    }
    if (crops.isEmpty())
        *error = "no lines in " + path;
    return crops;
}

// Intersects the group lists of all lines, starting from the first line's list; an empty input
// gives an empty list. For example, {"face A", "size 14"} and {"face A", "angle 90"} give {"face
// A"}.
QStringList commonGroups(const QList<QStringList>& groups)
{
    QStringList common = groups.value(0);
    for (const QStringList& g : groups)
        common.erase(std::remove_if(common.begin(), common.end(), [&](const QString& x) { return !g.contains(x); }),
                     common.end());
    return common;
}

}  // namespace

int main(int argc, char** argv)
{
    // EngineBenchApp takes -v and --no-tesseract off the command line; what remains in args must
    // be exactly the directory.
    const EngineBenchApp app(argc, argv);
    const bool verbose = app.verbose, withTesseract = app.withTesseract;
    if (app.args.size() != 1) {
        std::fputs("usage: bench-heldout-accuracy DIR [-v] [--no-tesseract]\n", stderr);
        return 2;
    }
    const QString dir = app.args[0];
    QString error;
    const QList<TruthCrop> crops = readTruth(dir + "/truth.tsv", &error);
    // An empty list means readTruth set error, either for an unreadable file, a bad box or no
    // lines.
    if (crops.isEmpty()) {
        std::fprintf(stderr, "bench-heldout-accuracy: %s\n", error.toUtf8().constData());
        return 1;
    }
    QTemporaryDir work;
    QMap<QString, Tally> groups;
    for (const TruthCrop& crop : crops) {
        const QImage image(dir + "/" + crop.name + ".png");
        if (image.isNull()) {
            std::fprintf(stderr, "bench-heldout-accuracy: cannot read %s.png\n", crop.name.toUtf8().constData());
            return 1;
        }
        // The engine reads each crop once, and its rows are scored against the drawn lines with
        // blanks ignored.
        const EngineReading read = readWithEngine(image);
        const CropScore score = scoreCrop(crop.lines, parseResultLines(read.results), withoutBlanks);
        QStringList references;
        for (const DrawnLine& l : crop.lines)
            references.append(l.text);
        QList<int> tessErrors;
        if (withTesseract) {
            // Each crop's prepared image overwrites one file in the temporary folder before
            // tesseract reads it. The result is an error count per reference line.
            const QString path = work.filePath("best.png");
            tesseractBestImage(image).save(path);
            tessErrors = substringErrors(references, tesseractLines(path, {"-l", "Japanese", "--psm", "6"}));
        }
        for (qsizetype i = 0; i < crop.lines.size(); ++i) {
            const LineResult& r = score.lines[i];
            // Each line counts into each of its own groups and into "all".
            for (const QString& g : crop.groups[i] + QStringList{"all"}) {
                Tally& t = groups[g];
                ++t.lines;
                t.refChars += r.refChars;
                t.edits += r.edits;
                t.found += r.found ? 1 : 0;
                // Tesseract errors are capped at the line's length. Without tesseract, every line
                // counts as wholly wrong. A line counts as found by tesseract when its errors are
                // at most half its characters: 10 characters with 5 errors is found, with 6 it is
                // not.
                const int tess = withTesseract ? std::min(tessErrors[i], r.refChars) : r.refChars;
                t.tessEdits += tess;
                t.tessFound += 2 * tess <= r.refChars ? 1 : 0;
            }
        }
        // Crop-level figures cannot be split among lines, so they go only to groups shared by
        // every line of the crop, plus "all".
        for (const QString& g : commonGroups(crop.groups) + QStringList{"all"}) {
            Tally& t = groups[g];
            ++t.crops;
            t.seconds += read.seconds;
            t.rows += score.rows;
            t.nonText += score.nonText;
            t.merged += score.merged;
        }
        if (verbose)
            std::fprintf(stderr, "## %s: %s\n%s\n%s\n", crop.name.toUtf8().constData(),
                         commonGroups(crop.groups).join(", ").toUtf8().constData(),
                         read.results.join("\n").toUtf8().constData(), score.notes.join("\n").toUtf8().constData());
    }
    std::printf("| group | lines | CER | recall | rows not text | merged rows | s/crop | tesseract CER | tesseract recall |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    // QMap keys come sorted; "all" is moved to the front of the table.
    QStringList order = groups.keys();
    order.removeAll("all");
    order.prepend("all");
    for (const QString& g : order) {
        const Tally& t = groups[g];
        // The denominator is at least 1, so an empty count prints 0.0 % rather than dividing by
        // zero.
        auto pct = [](int a, int b) { return 100.0 * a / std::max(1, b); };
        const QString tess = withTesseract ? QString::asprintf("%.1f %% | %.1f %%", pct(t.tessEdits, t.refChars),
                                                               pct(t.tessFound, t.lines))
                                           : QStringLiteral("– | –");
        // A group reached only through single lines has no crops and prints dashes in the per-crop
        // columns.
        const QString rows = t.crops ? QString::asprintf("%d of %d | %d | %.3f", t.nonText, t.rows, t.merged,
                                                         t.seconds / t.crops)
                                     : QStringLiteral("– | – | –");
        std::printf("| %s | %d | %.1f %% | %.1f %% | %s | %s |\n", g.toUtf8().constData(), t.lines,
                    pct(t.edits, t.refChars), pct(t.found, t.lines), rows.toUtf8().constData(),
                    tess.toUtf8().constData());
    }
    return 0;
}

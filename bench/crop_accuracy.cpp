// bench-crop-accuracy [-v] [--large | CORPUSDIR]: crops every corpus drawing
// in a real CAD host through the crop command and compares the table with the
// ground truth, side by side with the plain tesseract command line on the same
// cut images. Needs an X display and a session bus (scripts/desktop.sh).
// -v lists every matched line's column 2 against its TEXT height and every
// misread line (and keeps each cut image as
// <name>.source.png in a given CORPUSDIR); --large crops a corpus three times
// the size.
#include "PlainTesseract.h"
#include "../tests/e2e/CadHostProcess.h"
#include "../tests/e2e/CropWindowDouble.h"
#include "cad/CadConnection.h"
#include "cad/CadObject.h"
#include "capture/CropCommand.h"
#include "corpus/Corpus.h"
#include "ocrengine/samples/TextSamples.h"
#include "platform/AppPaths.h"
#include "results/ResultReader.h"
#include "tests/support/ScratchExecutable.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One row read back from the crop table. The text is column 1, the height column 2, the angle
// column 3 and the point columns 4 and 5. Rows built in main always set hasGeometry, so the
// distance term in score applies to them.
struct OutLine {
    QString text;
    bool hasGeometry = false;
    QPointF point;
    double height = 0, angle = 0;
};

// One truth line's outcome for one recogniser.
struct LineScore {
    // Each field is set by score. Before any match, errors equals refLength, so a truth line that
    // gets no match counts every character as wrong.
    int refLength = 0, errors = 0;
    bool found = false;
    const OutLine* match = nullptr;
};

// Greedy one-to-one matching, cheapest text distance first; with geometry a
// nearby line wins a tie between equal texts.
QList<LineScore> score(const QList<TruthLine>& truth, const QList<OutLine>& out)
{
    // A candidate pairing of truth line t with output line o. d is their raw edit distance and
    // cost is the sort key.
    struct Pair { double cost; int t, o, d; };
    QList<Pair> pairs;
    for (int t = 0; t < truth.size(); ++t) {
        const QString ref = comparableText(truth[t].text);
        for (int o = 0; o < out.size(); ++o) {
            const int d = editDistance(ref, comparableText(out[o].text));
            // Edit distance as a share of the reference length. A 10-character reference with 2
            // edits costs 0.2. The max with 1 keeps an empty reference from dividing by zero.
            double cost = double(d) / std::max<qsizetype>(1, ref.size());
            if (out[o].hasGeometry) {
                const QPointF m = truth[t].rowPoint();
                // Adds 0.01 per text height of distance. On a 10-character line a single edit
                // (0.1) weighs as much as being 10 heights away, so position mostly decides
                // between equal or near-equal texts.
                cost += 0.01 * std::hypot(out[o].point.x() - m.x(), out[o].point.y() - m.y()) / truth[t].height;
            }
            pairs.append({cost, t, o, d});
        }
    }
    // std::sort is not stable, so pairs of equal cost are taken in an unspecified order.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.cost < b.cost; });
    QList<LineScore> scores(truth.size());
    for (int t = 0; t < truth.size(); ++t) {
        scores[t].refLength = int(comparableText(truth[t].text).size());
        scores[t].errors = scores[t].refLength;
    }
    QList<bool> tUsed(truth.size()), oUsed(out.size());
    for (const Pair& p : pairs) {
        // A pair is taken only when both lines are still free and it beats reading nothing (d <
        // refLength). A truth line with an empty comparable text is therefore never matched.
        if (tUsed[p.t] || oUsed[p.o] || p.d >= scores[p.t].refLength)
            continue;
        tUsed[p.t] = oUsed[p.o] = true;
        scores[p.t].errors = p.d;
        // Found means at most half the characters are wrong. On a 10-character line, d = 5 counts
        // as found; d = 6 is still matched and charged 6 errors but does not count as found.
        scores[p.t].found = 2 * p.d <= scores[p.t].refLength;
        // The pointer aims into out, so the caller's list must outlive the returned scores and
        // stay unchanged.
        scores[p.t].match = &out[p.o];
    }
    return scores;
}

// Totals for one table row. The four error lists are in text heights or percent and get entries
// only for found lines. crops and seconds are filled only for the per-drawing and overall groups.
struct Stats {
    int lines = 0, refChars = 0, errors = 0, found = 0;
    QList<double> pointErr, heightErr, heightRatio, angleErr;
    int crops = 0;
    double seconds = 0;
    int tessJpnEngErrors = 0, tessJapaneseErrors = 0;

    // Character error rate in percent of reference characters; 0 when a group has none.
    double cer() const { return refChars ? 100.0 * errors / refChars : 0; }
};

// Takes a copy by value because it sorts it. For an even count it returns the upper middle value,
// so index 2 of 4. It returns NaN when empty, which printf shows as nan.
double median(QList<double> v)
{
    if (v.isEmpty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Percent of values at or below limit, or NaN for an empty list.
double shareWithin(const QList<double>& v, double limit)
{
    if (v.isEmpty())
        return NAN;
    return 100.0 * std::count_if(v.begin(), v.end(), [&](double x) { return x <= limit; }) / v.size();
}

// Compares the angle exactly, so every other angle (the 2 to 15 degree sheet) falls into the last
// class.
QString angleClass(const TruthLine& t)
{
    if (t.kind == QLatin1String("vertical"))
        return QStringLiteral("vertical column");
    if (t.angleDeg == 0)
        return QStringLiteral("0°");
    if (t.angleDeg == 90 || t.angleDeg == 270)
        return QString::number(t.angleDeg) + QStringLiteral("°");
    return QStringLiteral("small (±2–15°)");
}

void printTable(const char* title, const QMap<QString, Stats>& groups)
{
    std::printf("\n### %s\n\n", title);
    std::printf("| group | lines | CER %% | recall %% | point ≤ 0.15 h %% | point median h | height err median %% |"
                " col 2 / h median | angle ±1° %% | s/crop | tesseract jpn+eng CER %% | × lower | tesseract Japanese CER %% |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    // QMap iterates in key order, so rows are printed sorted by group name.
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const Stats& s = it.value();
        const double jpnEng = s.refChars ? 100.0 * s.tessJpnEngErrors / s.refChars : 0;
        // When our CER is 0 the "× lower" ratio prints as inf.
        std::printf("| %s | %d | %.1f | %.1f | %.0f | %.3f | %.1f | %.2f | %.0f | %s | %.1f | %.1f | %.1f |\n",
                    it.key().toUtf8().constData(), s.lines, s.cer(), 100.0 * s.found / std::max(1, s.lines),
                    shareWithin(s.pointErr, 0.15), median(s.pointErr), median(s.heightErr), median(s.heightRatio),
                    shareWithin(s.angleErr, 1.0),
                    s.crops ? QByteArray::number(s.seconds / s.crops, 'f', 3).constData() : "–", jpnEng,
                    s.cer() > 0 ? jpnEng / s.cer() : INFINITY,
                    s.refChars ? 100.0 * s.tessJapaneseErrors / s.refChars : 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    QStringList args = app.arguments().mid(1);
    // Flags are removed wherever they appear; whatever remains first is taken as the corpus
    // folder.
    const bool verbose = args.removeAll(QStringLiteral("-v")) > 0;
    const bool large = args.removeAll(QStringLiteral("--large")) > 0;
    // With no folder given, the corpus is generated inside the temporary directory and disappears
    // with it. For that reason cut images are only kept for a given folder.
    const bool generate = args.isEmpty();
    const QString corpus = generate ? work.filePath(QStringLiteral("corpus")) : args.first();
    QStringList corpusArgs{corpus};
    if (large)
        corpusArgs << QStringLiteral("--large");
    // QProcess::execute returns the exit code, or a negative value when the tool cannot start;
    // anything but 0 stops the run.
    if (generate && QProcess::execute(QStringLiteral(MIRTEX_BIN_DIR "/make-ocr-corpus"), corpusArgs) != 0) {
        std::fprintf(stderr, "cannot make the corpus\n");
        return 1;
    }
    // A scratch executable folder holding the OCR engine files.
    const QString exeDir = work.filePath(QStringLiteral("exe"));
    QDir().mkpath(exeDir);
    useScratchExecutableFolder(exeDir);

    // The process id makes the ProgID differ between benchmark processes.
    const QString progId = QStringLiteral("MirtexBench.Crop%1").arg(QCoreApplication::applicationPid());
    CadHostProcess host;
    if (!host.start(QStringLiteral(MIRTEX_BIN_DIR "/cadhost"), progId)) {
        std::fprintf(stderr, "%s\n", host.error().toUtf8().constData());
        return 1;
    }
    CadObject cad;
    if (!connectCad(progId, cad, false)) {
        std::fprintf(stderr, "cannot reach the host\n");
        return 1;
    }
    cad.put(QStringLiteral("WindowState"), 3);
    QThread::msleep(1000);

    QMap<QString, Stats> bySheet, byColour, byAngle, overall;
    // Sorted by name, so drawings are cropped in file-name order.
    const QStringList files = QDir(corpus).entryList({QStringLiteral("*.truth.tsv")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        CorpusSheet sheet;
        if (!readTruth(corpus + "/" + file, sheet)) {
            std::fprintf(stderr, "bad truth file %s\n", file.toUtf8().constData());
            return 1;
        }
        host.openDrawing(corpus + "/" + sheet.name + ".dxf");
        CadObject doc = cad.getObject(QStringLiteral("ActiveDocument"));
        const QList<double> screen = toPoint(doc.invoke(QStringLiteral("GetVariable"), {QStringLiteral("screensize")}).first());
        // One unit per pixel when the sheet fits, smaller otherwise.
        const double unitsPerPx = std::max({1.0, (sheet.area.width() + 40) / screen[0], (sheet.area.height() + 40) / screen[1]});
        // The view height in units is the unit-per-pixel scale times the screen height in pixels.
        cad.invoke(QStringLiteral("ZoomCenter"), {point(sheet.area.center().x(), sheet.area.center().y(), 0), unitsPerPx * screen[1]});
        // The two picks are opposite corners of the sheet area, answered in advance for the crop
        // command.
        host.answerPicks({{sheet.area.left(), sheet.area.bottom()}, {sheet.area.right(), sheet.area.top()}});

        CropWindowDouble window(progId);
        QElapsedTimer clock;
        clock.start();
        TCropCommand(window).run();
        const double seconds = clock.elapsed() / 1000.0;

        QList<OutLine> ours;
        // Row 0 is skipped; data rows start at 1.
        for (int r = 1; r < window.table.RowCount(); ++r)
            ours.append({window.table.cell(1, r), true,
                         {parseLenientNumber(window.table.cell(4, r), 0), parseLenientNumber(window.table.cell(5, r), 0)},
                         parseLenientNumber(window.table.cell(2, r), 0), parseLenientNumber(window.table.cell(3, r), 0)});
        const QString source = AppPaths::inExeFolder(QStringLiteral("source.png"));
        if (verbose && !generate) {
            const QString kept = corpus + "/" + sheet.name + ".source.png";
            // QFile::copy does not replace an existing file, so the old copy is removed first.
            QFile::remove(kept);  // a copy never overwrites
            QFile::copy(source, kept);
        }
        const QString bestPath = work.filePath(QStringLiteral("best.png"));
        // Both tesseract runs read this same preprocessed cut image, so they face the same pixels
        // as the crop command.
        tesseractBestImage(QImage(source)).save(bestPath);
        const QStringList psm6{QStringLiteral("--psm"), QStringLiteral("6")};
        const QStringList tessJpnEng = tesseractLines(bestPath, QStringList{QStringLiteral("-l"), QStringLiteral("jpn+eng")} + psm6);
        const QStringList tessJapanese = tesseractLines(bestPath, QStringList{QStringLiteral("-l"), QStringLiteral("Japanese")} + psm6);
        QStringList references;
        for (const TruthLine& t : sheet.lines)
            references.append(t.text);

        // Entries of s, sd and sb are indexed like sheet.lines.
        const QList<LineScore> s = score(sheet.lines, ours);
        const QList<int> sd = substringErrors(references, tessJpnEng);
        const QList<int> sb = substringErrors(references, tessJapanese);
        // Time is charged only to the drawing's group and overall, so the colour and angle tables
        // print "–" for s/crop.
        for (Stats* st : {&bySheet[sheet.group], &overall[QStringLiteral("all")]}) {
            st->crops += 1;
            st->seconds += seconds;
        }
        for (int i = 0; i < sheet.lines.size(); ++i) {
            const TruthLine& t = sheet.lines[i];
            // Each line counts in four groups. The colour number is left-padded to width 3, so
            // keys sort in numeric order for up to three digits.
            for (Stats* st : {&bySheet[sheet.group], &byColour[QStringLiteral("ACI %1").arg(t.aci, 3)], &byAngle[angleClass(t)],
                              &overall[QStringLiteral("all")]}) {
                st->lines += 1;
                st->refChars += s[i].refLength;
                st->errors += s[i].errors;
                st->found += s[i].found;
                st->tessJpnEngErrors += sd[i];
                st->tessJapaneseErrors += sb[i];
                if (s[i].found) {
                    const QPointF m = t.rowPoint();
                    st->pointErr << std::hypot(s[i].match->point.x() - m.x(), s[i].match->point.y() - m.y()) / t.height;
                    st->heightErr << 100.0 * std::abs(s[i].match->height - t.height) / t.height;
                    st->heightRatio << s[i].match->height / t.height;
                    // The remainder folds the difference into ±180°: a reading of 359° against 0°
                    // gives -1 and so an error of 1°.
                    st->angleErr << std::abs(std::remainder(s[i].match->angle - t.angleDeg, 360.0));
                }
            }
        }
        for (int i = 0; verbose && i < sheet.lines.size(); ++i)
            if (s[i].match)
                std::fprintf(stderr, "  height %.1f for %.0f  %s\n", s[i].match->height, sheet.lines[i].height,
                             sheet.lines[i].text.toUtf8().constData());
        for (int i = 0; verbose && i < sheet.lines.size(); ++i)
            if (s[i].errors)
                std::fprintf(stderr, "  %d/%d  %s  →  %s\n", s[i].errors, s[i].refLength,
                             sheet.lines[i].text.toUtf8().constData(),
                             s[i].match ? s[i].match->text.toUtf8().constData() : "(none)");
        // Progress goes to stderr, leaving stdout with only the Markdown tables.
        std::fprintf(stderr, "%-18s %3lld lines  %.2f s\n", sheet.name.toUtf8().constData(),
                     static_cast<long long>(sheet.lines.size()), seconds);
    }
    printTable("By drawing", bySheet);
    printTable("By colour", byColour);
    printTable("By angle", byAngle);
    printTable("Overall", overall);
    return 0;
}

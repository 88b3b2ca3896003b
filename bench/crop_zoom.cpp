// bench-crop-zoom [-v] [RUNS]: the crop command from picks to table on a
// 1200 x 800 cut of 8-10 pixel lettering in a real CAD host, with small
// lettering read enlarged and without, in the same run; the same sheet at
// 7-9 pixels; and a cut of the same lettering at 24-30 pixels both ways,
// where reading enlarged must cost nothing. Both pixel roads, the screen and the CAD's BMP export; RUNS crops
// of each (3). Needs an X display and a session bus (scripts/desktop.sh).
#include "../tests/e2e/CadHostProcess.h"
#include "../tests/e2e/CropWindowDouble.h"
#include "cad/CadConnection.h"
#include "cad/CadObject.h"
#include "capture/CropCommand.h"
#include "corpus/CorpusDxf.h"
#include "ocrengine/samples/TextSamples.h"
#include "platform/AppPaths.h"
#include "results/ResultReader.h"
#include "tests/support/ScratchExecutable.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Text {
    QString text;
    QPointF insertion;
    double height;
};

// Drawing-like lettering in three columns of ten lines, 24 to 30 units high:
// 8-10 pixels at 3 units a pixel, where the sheet is a 1200 x 800 cut.
const QRectF kSheet(0, 0, 3600, 2400);
QList<Text> sheetTexts()
{
    const QStringList words = {
        QStringLiteral("平面図 S=1/100"), QStringLiteral("鉄筋コンクリート造"), QStringLiteral("GL+1,200"),
        QStringLiteral("ALC PANEL 100"), QStringLiteral("居間 台所 寝室"), QStringLiteral("外壁 t=100"),
        QStringLiteral("W900 H2100"), QStringLiteral("FL+300"), QStringLiteral("給水管 20A"),
        QStringLiteral("天井高 2,400"),
    };
    QList<Text> texts;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 10; ++row)
            texts.append({words[(row + 3 * column) % words.size()],
                          {120.0 + column * 1180, 2220.0 - row * 225}, 24.0 + 3 * ((row + column) % 3)});
    return texts;
}

struct Outcome {
    double seconds = 0;
    int exact = 0, edits = 0, chars = 0;
    bool enlarged = false;
};

// Each drawn text against the row nearest its middle-left point (within a
// height) that reads it best; a text with no such row counts in full.
Outcome score(const QList<Text>& texts, const QRectF& region, const TGridModel& table)
{
    Outcome o;
    for (const Text& t : texts) {
        if (!region.contains(t.insertion))
            continue;
        const QString want = comparableText(t.text);
        int best = int(want.size());
        for (int r = 1; r < table.RowCount(); ++r) {
            const double x = parseLenientNumber(table.cell(4, r), 1e9), y = parseLenientNumber(table.cell(5, r), 1e9);
            if (std::hypot(x - t.insertion.x(), y - t.insertion.y() - t.height / 2) <= t.height)
                best = std::min(best, editDistance(comparableText(table.cell(1, r)), want));
        }
        o.chars += int(want.size());
        o.edits += best;
        o.exact += best == 0;
    }
    return o;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool verbose = args.removeAll(QStringLiteral("-v")) > 0;
    const int runs = args.isEmpty() ? 3 : std::max(1, args.first().toInt());
    QTemporaryDir work;
    const QString exeDir = work.filePath(QStringLiteral("exe"));
    QDir().mkpath(exeDir);
    useScratchExecutableFolder(exeDir);

    const QList<Text> texts = sheetTexts();
    CorpusDxf dxf;
    dxf.addLayer(QStringLiteral("TEXT"), 7);
    for (const Text& t : texts)
        dxf.addText(QStringLiteral("TEXT"), t.text, t.insertion, t.height, 0, 7);
    const QString drawing = work.filePath(QStringLiteral("small.dxf"));
    if (!dxf.save(drawing))
        return 1;

    struct Scenario {
        const char* name;
        double unitsPerPx;
        QRectF region;
    };
    // The small cuts are the whole sheet; the large one its upper-left 1200 x 800 units.
    const Scenario scenarios[] = {{"8-10 px (1200 x 800)", 3, kSheet},
                                  {"7-9 px (1050 x 700)", 3.43, kSheet},
                                  {"24-30 px (1200 x 800)", 1, QRectF(0, 1600, 1200, 800)}};
    // A ProgID of the AutoCAD family takes the export road.
    const QPair<const char*, QString> roads[] = {{"screen", QStringLiteral("MirtexBench.Zoom")},
                                                 {"BMPOUT", QStringLiteral("AutoCAD.MirtexBenchZoom")}};
    std::printf("| road | lettering (cut) | enlarged | s/crop median (min-max) | texts exact | CER %% |\n"
                "|---|---|---|---|---|---|\n");
    for (const auto& [road, prefix] : roads) {
        const QString progId = prefix + QString::number(QCoreApplication::applicationPid());
        CadHostProcess host;
        CadObject cad;
        if (!host.start(QStringLiteral(MIRTEX_BIN_DIR "/cadhost"), progId, drawing) || !connectCad(progId, cad, false)) {
            std::fprintf(stderr, "%s\n", host.error().toUtf8().constData());
            return 1;
        }
        cad.put(QStringLiteral("WindowState"), 3);
        QThread::msleep(1000);
        CadObject doc = cad.getObject(QStringLiteral("ActiveDocument"));
        const QList<double> screen
            = toPoint(doc.invoke(QStringLiteral("GetVariable"), {QStringLiteral("screensize")}).first());
        if (screen.size() < 2 || screen[0] < 1204 || screen[1] < 804) {
            std::fprintf(stderr, "the drawing area (%.0f x %.0f) is smaller than the 1200 x 800 cut\n",
                         screen.value(0), screen.value(1));
            return 1;
        }
        for (const Scenario& sc : scenarios) {
            cad.invoke(QStringLiteral("ZoomCenter"),
                       {point(sc.region.center().x(), sc.region.center().y(), 0), sc.unitsPerPx * screen[1]});
            for (bool enlarge : {false, true}) {
                QList<double> seconds;
                Outcome last;
                for (int run = 0; run < runs; ++run) {
                    host.answerPicks({{sc.region.left(), sc.region.bottom()}, {sc.region.right(), sc.region.top()}});
                    CropWindowDouble window(progId);
                    window.enlargeSmallText = enlarge;
                    QElapsedTimer clock;
                    clock.start();
                    TCropCommand(window).run();
                    seconds << clock.elapsed() / 1000.0;
                    last = score(texts, sc.region, window.table);
                    last.enlarged = window.memoLines.join('\n').contains(QStringLiteral("倍に拡大"));
                    if (verbose)
                        std::fprintf(stderr, "%s %s %s run %d: %.2f s  %s\n", road, sc.name, enlarge ? "on" : "off",
                                     run, seconds.last(), window.memoLines.join(" / ").toUtf8().constData());
                }
                std::sort(seconds.begin(), seconds.end());
                std::printf("| %s | %s | %s | %.2f (%.2f-%.2f) | %d/%d | %.1f |\n", road, sc.name,
                            enlarge ? (last.enlarged ? "on (enlarged)" : "on (not needed)") : "off", median(seconds),
                            seconds.first(), seconds.last(), last.exact,
                            int(std::count_if(texts.begin(), texts.end(),
                                              [&](const Text& t) { return sc.region.contains(t.insertion); })),
                            last.chars ? 100.0 * last.edits / last.chars : 0.0);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

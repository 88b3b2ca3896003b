// bench-direct-road: the direct road (Button9Click) and the LISP road
// (Button15Click) of the real main window writing a table of rows into a
// reference CAD host that it starts itself, beside the bare automation call
// rate of the same host in the same run. Needs a display and a session bus.
//
//   bench-direct-road [rows]      (default 1000)
#include "app/Application.h"
#include "app/Form102.h"
#include "app/Form102TextRoadWindow.h"
#include "cad/CadConnection.h"
#include "cad/CadObject.h"
#include "output/DirectTextCommand.h"
#include "platform/AppPaths.h"
#include "tests/e2e/CadHostProcess.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QThread>
#include <cstdio>

namespace {

// Writes `rows` data rows into grid rows 1..rows and leaves row 0 for the header. The columns are:
// 0 the number, 1 a text mixing kanji and Latin, 2 the height, 3 the angle, 4 and 5 X and Y, and 8
// a fixed value. Columns 6 and 7 stay untouched. Rows are laid out 25 to a line, 40 apart in X and
// 12 down in Y. For example, r = 27 gives x = 40 * (26 % 25) = 40 and y = -12 * (26 / 25) = -12.
void fillTable(TForm102& form, int rows)
{
    form.OcrResultLines.clear();
    // One more row than data rows, because row 0 is the header.
    form.Grid.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        // A sheet of 25 columns; every fifth text vertical, so Rotate is part of the mix.
        const double x = 40.0 * ((r - 1) % 25), y = -12.0 * ((r - 1) / 25);
        form.Grid.setCell(0, r, QString::number(r));
        form.Grid.setCell(1, r, QStringLiteral("部屋 %1 ROOM").arg(r));
        form.Grid.setCell(2, r, QStringLiteral("2.500"));
        // Every fifth row (r = 5, 10, …) gets 90.0, so the roads also have to turn texts.
        form.Grid.setCell(3, r, r % 5 == 0 ? QStringLiteral("90.0") : QStringLiteral("0.0"));
        form.Grid.setCell(4, r, QString::asprintf("%.3f", x));
        form.Grid.setCell(5, r, QString::asprintf("%.3f", y));
        form.Grid.setCell(8, r, QStringLiteral("24.00"));
        // One result line per row, numbered from 0: row 1 adds "0: row".
        form.OcrResultLines << QStringLiteral("%1: row").arg(r - 1);
    }
}

// GetVariable calls per second over about a second.
double bareCallRate(CadObject& document)
{
    // Counts blocking GetVariable calls until a second has passed. It divides by the time actually
    // elapsed, which is a little over 1000 ms. For example, 5000 calls in 1002 ms gives about 4990
    // calls/s.
    QElapsedTimer clock;
    clock.start();
    long calls = 0;
    while (clock.elapsed() < 1000) {
        document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("OSMODE")});
        ++calls;
    }
    return calls * 1000.0 / double(clock.elapsed());
}

// A document that answers at once: what the loop costs the window without the CAD.
class NoCad : public ITextDocument {
public:
    // Every call returns at once, and the box is a fixed 10 by 2.5. The window's loop therefore
    // gets a non-empty box without any host round trip.
    void startUndoMark() override {}
    void endUndoMark() override {}
    void readModelSpace() override {}
    void addText(const QString&, const Point3&, double) override {}
    void putText(const QString&, const QVariant&) override {}
    TextBox textBoundingBox() override { return {{0, 0, 0}, {10, 2.5, 0}}; }
    void rotateText(const Point3&, double) override {}
    void regen() override {}
};

// Counts every entity the host holds on layer MIRTEX. The count is cumulative over both roads,
// which is why the LISP figure subtracts the direct one.
qsizetype mirtexTexts(CadHostProcess& host)
{
    qsizetype n = 0;
    for (const QJsonObject& e : host.entities())
        if (e.value(QStringLiteral("layer")).toString() == QStringLiteral("MIRTEX")) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    MirtexApplication app(argc, argv);
    // A non-numeric or non-positive argument gives atoi 0 or less, which is raised to 1.
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    // The same temporary folder is set as the executable location and, below, trusted by the host.
    AppPaths::setExecutableForTesting(dir.path());

    // The process id in the ProgID keeps two concurrent runs from reaching each other's host.
    const QString progId = QStringLiteral("MirtexBench.DirectRoad%1").arg(QCoreApplication::applicationPid());
    CadHostProcess host;
    if (!host.start(QStringLiteral(MIRTEX_BIN_DIR "/cadhost"), progId, QStringLiteral(MIRTEX_SOURCE_DIR "/samples/plan.dxf"))
        || !host.trustFolder(dir.path())) {
        std::fprintf(stderr, "%s\n", qPrintable(host.error()));
        return 1;
    }
    CadObject application;
    if (!connectCad(progId, application, false)) {
        std::fprintf(stderr, "cannot reach the host\n");
        return 1;
    }
    CadObject document = application.getObject(QStringLiteral("ActiveDocument"));

    TForm102 form;
    form.TargetProgID = progId;
    form.show();
    QElapsedTimer shown;
    shown.start();
    while (!(form.windowHandle() && form.windowHandle()->isExposed()) && shown.elapsed() < 5000) app.processEvents();
    app.processEvents();

    fillTable(form, rows);
    Form102TextRoadWindow window(form);
    NoCad noCad;
    QElapsedTimer loopClock;
    loopClock.start();
    // Runs the window's text loop against NoCad, so loopSeconds is the window-side cost with no
    // automation calls.
    TDirectTextCommand(window, false).createTexts(noCad);
    const double loopSeconds = loopClock.elapsed() / 1000.0;

    // The bare rate is taken before and after the direct road and averaged below, so drift of the
    // host during the run shows.
    const double before = bareCallRate(document);
    // The table is filled anew before each road, so both start from the same rows.
    fillTable(form, rows);
    // Unchecked CheckBox8 makes the Button9 click take the direct road; the LISP road below checks
    // it.
    form.CheckBox8->setChecked(false);
    QElapsedTimer clock;
    clock.start();
    form.Button9Click(form.Button9);
    const double directSeconds = clock.elapsed() / 1000.0;
    const qsizetype direct = mirtexTexts(host);
    const double after = bareCallRate(document);

    // The LISP road: from the click until the host holds every text.
    fillTable(form, rows);
    form.CheckBox8->setChecked(true);
    clock.restart();
    form.Button9Click(form.Button9);
    // handedOver is when the click returns. The loop then polls every 5 ms until the host holds
    // `rows` more MIRTEX texts than after the direct road, or 15 s have passed since the click.
    const double handedOver = clock.elapsed() / 1000.0;
    while (mirtexTexts(host) < direct + rows && clock.elapsed() < 15000) QThread::msleep(5);
    const double lispSeconds = clock.elapsed() / 1000.0;
    const qsizetype lisp = mirtexTexts(host) - direct;

    const double bare = (before + after) / 2;
    const double textsPerSecond = direct / directSeconds;
    std::printf("rows: %d\n", rows);
    std::printf("bare calls (GetVariable): %.0f calls/s (%.0f before, %.0f after the run)\n", bare, before, after);
    std::printf("direct road: %lld texts in %.3f s = %.0f texts/s\n", static_cast<long long>(direct), directSeconds,
                textsPerSecond);
    // For example, bare = 5000 calls/s and 1000 texts/s print a ratio of 0.2000 and "one text
    // costs 5.0 bare calls".
    std::printf("ratio texts/s : bare calls/s = %.4f (one text costs %.1f bare calls)\n", textsPerSecond / bare,
                bare / textsPerSecond);
    std::printf("the loop alone (window, no CAD calls): %.0f rows/s, %.2f ms a row\n", rows / loopSeconds,
                loopSeconds * 1000 / rows);
    std::printf("LISP road: %lld texts in %.3f s (file written and load sent after %.3f s)\n",
                static_cast<long long>(lisp), lispSeconds, handedOver);
    // The exit code is 0 only when each road added exactly `rows` texts.
    const bool complete = direct == rows && lisp == rows;
    if (!complete) std::printf("INCOMPLETE: the host does not hold every text\n");
    return complete ? 0 : 1;
}

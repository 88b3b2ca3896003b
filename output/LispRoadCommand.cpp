/*
 * Places the grid's texts in the CAD: it connects, writes one LISP file beside the executable from
 * the grid rows, and has the CAD load it. The layer is made, and any load note is added to the
 * memo, before SendCommand runs. The memo then gets the count of rows written and the time taken.
 * fixedHeightText picks the single height override from either the crop boxes or the table boxes.
 */
#include "output/LispRoadCommand.h"

#include "platform/AppPaths.h"
#include "cad/CadConnection.h"
#include "cad/CadObject.h"
#include "output/LspBatchWriter.h"
#include "results/CellNumbers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

std::optional<QString> fixedHeightText(const FixedHeightBoxes& boxes, bool fromCrop)
{
    // An unticked box gives no override, so runLispRoad passes an empty string and each row keeps
    // its own height cell.
    if (!(fromCrop ? boxes.cropTicked : boxes.tableTicked)) return std::nullopt;
    return trimBlanks(fromCrop ? boxes.cropText : boxes.tableText);
}

QString textsMadeLine(int count, qint64 elapsedMs)
{
    // The tick counter of the original wraps at 2^32 ms.
    const double seconds = double(quint32(elapsedMs)) / 1000.0;
    // For example, 5 rows in 1234 ms give "5 TEXT を作成しました.(1.2sec)".
    return QString::number(count) + QStringLiteral(" TEXT を作成しました.") + QString::asprintf("(%.1fsec)", seconds);
}

void runLispRoad(ITextRoadWindow& window, bool fromCrop)
{
    CadObject application;
    // A failed connection ends the command with no file written and no memo line.
    if (!connectCad(window.targetProgId(), application, false)) return;
    // The corrected value is written back so the window shows the colour put into the file and the
    // layer.
    const int textAci = correctedTextAci(window.textAci());
    window.setTextAci(textAci);
    const QString path = AppPaths::exePathWith(QStringLiteral(".lsp"));
    QElapsedTimer clock;
    clock.start();
    const LspColours colours{textAci, window.attnAci(), window.attnChars()};
    const int count = makeOcrLsp(path, window.grid(), fixedHeightText(window.fixedHeightBoxes(), fromCrop).value_or(QString()), colours);
    // makeOcrLsp deletes the file first, so it exists only if this run wrote it; otherwise nothing
    // is sent, but the count line is still added.
    if (QFile::exists(path)) {
        const QString load = lispLoadCommand(path);
        CadObject document = application.getObject(QStringLiteral("ActiveDocument"));
        ensureLayer(document, QStringLiteral("MIRTEX"), textAci);
        if (const auto note = secureLoadNoteOnce(document, QFileInfo(path).absolutePath())) window.memo().addLine(*note);
        document.invoke(QStringLiteral("SendCommand"), {load});
    }
    window.memo().addLine(textsMadeLine(count, clock.elapsed()));
}

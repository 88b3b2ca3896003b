#include "output/LispRoadCommand.h"

#include "platform/AppPaths.h"
#include "cad/CadConnection.h"
#include "cad/CadObject.h"
#include "output/LspBatchWriter.h"
#include "output/TrustedPaths.h"
#include "results/CellNumbers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

std::optional<QString> fixedHeightText(const FixedHeightBoxes& boxes, bool fromCrop)
{
    if (!(fromCrop ? boxes.cropTicked : boxes.tableTicked)) return std::nullopt;
    return trimBlanks(fromCrop ? boxes.cropText : boxes.tableText);
}

QString textsMadeLine(int count, qint64 elapsedMs)
{
    // The tick counter of the original wraps at 2^32 ms.
    const double seconds = double(quint32(elapsedMs)) / 1000.0;
    return QString::number(count) + QStringLiteral(" TEXT を作成しました.") + QString::asprintf("(%.1fsec)", seconds);
}

namespace {

// Said once for each folder while MIRTEX runs: a CAD with SECURELOAD on loads
// nothing from a folder outside TRUSTEDPATHS (or stops at a warning), and the
// texts the memo counts would never appear. A CAD without these variables
// loads the file as before.
void noteSecureLoad(CadObject& document, const QString& folder, IStatusMemo& memo)
{
    static QStringList noted;
    if (noted.contains(folder)) return;
    int secureLoad = 0;
    QString trusted;
    try {
        secureLoad = document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("SECURELOAD")}).value(0).toInt();
        trusted = document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("TRUSTEDPATHS")}).value(0).toString();
    } catch (const CadError&) {
        return;
    }
    if (secureLoad == 0 || isTrustedFolder(trusted, folder)) return;
    noted << folder;
    memo.addLine(secureLoadNote(secureLoad, folder));
}

}  // namespace

void runLispRoad(ITextRoadWindow& window, bool fromCrop)
{
    CadObject application;
    if (!connectCad(window.targetProgId(), application, false)) return;
    const int textAci = correctedTextAci(window.textAci());
    window.setTextAci(textAci);
    const QString path = AppPaths::exePathWith(QStringLiteral(".lsp"));
    QElapsedTimer clock;
    clock.start();
    const LspColours colours{textAci, window.attnAci(), window.attnChars()};
    const int count = makeOcrLsp(path, window.grid(), fixedHeightText(window.fixedHeightBoxes(), fromCrop).value_or(QString()), colours);
    if (QFile::exists(path)) {
        const QString load = lispLoadCommand(path);
        CadObject document = application.getObject(QStringLiteral("ActiveDocument"));
        ensureLayer(document, QStringLiteral("MIRTEX"), textAci);
        noteSecureLoad(document, QFileInfo(path).absolutePath(), window.memo());
        document.invoke(QStringLiteral("SendCommand"), {load});
    }
    window.memo().addLine(textsMadeLine(count, clock.elapsed()));
}

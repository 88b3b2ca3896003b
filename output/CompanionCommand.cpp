/*
 * Sends the companion file's commands to a running CAD. sendToCad connects, raises the CAD's
 * window, optionally lets a callback work on the active document, then passes one command line to
 * SendCommand, dropping every CadError. loadCompanionFile checks that the file exists before the
 * CAD is contacted at all, while startCommand sends the name derived from a menu item.
 */
#include "output/CompanionCommand.h"

#include "platform/AppPaths.h"
#include "cad/CadConnection.h"
#include "cad/CadObject.h"
#include "platform/WindowSystem.h"

#include <QFileInfo>

namespace TCompanionCommand {

namespace {

// The CAD to the front, then the line to its command line; the CAD's
// refusals and a CAD gone in between are dropped, as is everything else
// the CAD reports about these commands.
void sendToCad(const QString& progId, const QString& line, const std::function<void(CadObject&)>& before = {})
{
    CadObject application;
    // With no CAD to connect to, nothing is raised or sent.
    if (!connectCad(progId, application, false)) return;
    try {
        bringToFront(application.get(QStringLiteral("HWND")).toULongLong());
        CadObject document = application.getObject(QStringLiteral("ActiveDocument"));
        // The callback runs after the window is raised and before the command, so a note is
        // reported before the load is sent.
        if (before) before(document);
        document.invoke(QStringLiteral("SendCommand"), {line});
    } catch (const CadError&) {
    }
}

}  // namespace

QString companionFilePath() { return AppPaths::inExeFolder(QStringLiteral("qvrise.lsp")); }

QString missingFileMessage(const QString& path) { return path + u'\n' + QStringLiteral("が、見つかりません．"); }

QString loadCommand(const QString& path)
{
    QString escaped = path;
    // For C:\a\qvrise.lsp the command reads (load "C:\\a\\qvrise.lsp")(princ) followed by CR.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("(load \"") + escaped + QStringLiteral("\")(princ)\r");
}

QString commandName(const QString& itemName)
{
    QString name = itemName;
    // Every digit 1 is removed, not only a trailing one: "A1B1" becomes "QAB".
    name.remove(u'1');
    return u'Q' + name;
}

void loadCompanionFile(const QString& progId, const std::function<void(const QString&)>& message,
                       const std::function<void(const QString&)>& note)
{
    const QString path = companionFilePath();
    if (!QFileInfo(path).isFile()) {
        message(missingFileMessage(path));
        return;
    }
    sendToCad(progId, loadCommand(path), [&](CadObject& document) {
        // note is called only when secureLoadNoteOnce returns a line.
        if (const auto line = secureLoadNoteOnce(document, QFileInfo(path).absolutePath())) note(*line);
    });
}

void startCommand(const QString& progId, const QString& itemName)
{
    sendToCad(progId, commandName(itemName) + u'\r');
}

}  // namespace TCompanionCommand

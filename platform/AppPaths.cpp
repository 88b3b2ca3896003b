/*
 * Finds the executable's path, using a test override in place of the real one when set. It then
 * derives the folder and same-named sibling files from that path.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& overrideExecutable() {
    // Empty until setExecutableForTesting runs; while it is empty, the real application path is
    // used.
    static QString path;
    return path;
}

QString executablePath() {
    return overrideExecutable().isEmpty() ? QCoreApplication::applicationFilePath() : overrideExecutable();
}
}

namespace AppPaths {
QString exeFolder() {
    QString dir = QFileInfo(executablePath()).absolutePath();
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

QString exePathWith(const QString& ext) { return replaceExtension(executablePath(), ext); }

QString inExeFolder(const QString& name) { return exeFolder() + name; }

QString replaceExtension(const QString& path, const QString& ext) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot at or before the name start belongs to a folder or starts a hidden name: "/a.b/MIRTEX"
    // gives "/a.b/MIRTEX.ini", and "/a/.cfg" gives "/a/.cfg.ini".
    return (dot > nameStart ? path.left(dot) : path) + ext;
}

void setExecutableForTesting(const QString& folder, const QString& name) {
    overrideExecutable() = QDir(folder).absoluteFilePath(name);
}
}

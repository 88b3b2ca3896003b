/*
 * Decides whether a folder is one of the CAD's trusted folders, and words the memo note for when
 * it is not. Both sides pass through comparable. Each ";"-separated entry then matches either
 * exactly or, when it ends in "/...", as that root or any folder below it.
 */
#include "output/TrustedPaths.h"

#include <QStringList>

namespace {

QString comparable(QString path)
{
    path.replace(u'\\', u'/');
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path.toLower();
}

}  // namespace

bool isTrustedFolder(const QString& trustedPaths, const QString& folder)
{
    const QString wanted = comparable(folder);
    for (QString entry : trustedPaths.split(u';', Qt::SkipEmptyParts)) {
        entry = comparable(entry.trimmed());
        if (entry.isEmpty()) continue;
        if (entry.endsWith(QStringLiteral("/..."))) {
            const QString root = entry.chopped(4);
            // Adding "/" keeps the root "c:/cad" from matching "c:/cadx".
            if (wanted == root || wanted.startsWith(root + u'/')) return true;
        } else if (wanted == entry) {
            return true;
        }
    }
    return false;
}

QString secureLoadNote(int secureLoad, const QString& folder)
{
    return QStringLiteral("CAD の SECURELOAD が %1 のため、%2 の LISP ファイルはロードされません。"
                          "CAD の TRUSTEDPATHS にこのフォルダを加えてください。")
        .arg(secureLoad)
        .arg(folder);
}

/*
 * The option wins over the environment; empty text gives 0, and non-numeric text or text outside
 * 1–65535, such as "0", gives -1.
 */
#include "cadhost/socketlink/SocketPort.h"

int socketPortOption(const QString& option, const QByteArray& environment)
{
    const QString text = option.isEmpty() ? QString::fromLatin1(environment) : option;
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : -1;
}

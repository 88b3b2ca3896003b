#pragma once
#include <QByteArray>
#include <QString>

// The port asked for by --socket-port or, without it, MIRTEX_CADHOST_PORT;
// 0 for none (the socket is off), -1 for a value that is no port.
int socketPortOption(const QString& option, const QByteArray& environment);

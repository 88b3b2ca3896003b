#pragma once
// The automation object model on a loopback TCP socket, for clients that
// cannot reach the session bus (the COM stand-in under Wine). Every request
// goes through the same dispatch as the bus; a pick is answered late, while
// the host goes on serving. A malformed frame closes its connection only.
#include "cadhost/AutomationBus.h"

#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class SocketLink : public QObject {
    Q_OBJECT
public:
    explicit SocketLink(AutomationBus& automation, QObject* parent = nullptr);
    // Listens on 127.0.0.1 only; false with the reason in errorString().
    bool listen(quint16 port);
    QString errorString() const { return m_server.errorString(); }

private:
    void accept();
    void readFrom(QTcpSocket* socket);

    AutomationBus& m_automation;
    QTcpServer m_server;
};

/*
 * Serves automation requests on a loopback TCP server. Each connection keeps its unread bytes in a
 * dynamic property, and each complete frame is decoded, converted and handed to the automation
 * dispatch. The reply is encoded and written back either at once or later through a callback, so
 * replies on one connection can leave out of request order and are matched by id.
 */
#include "cadhost/socketlink/SocketLink.h"

#include "cadhost/socketlink/LinkValues.h"

#include <QPointer>
#include <QTcpSocket>

namespace {

const char* kindName(hostlink::Kind kind)
{
    switch (kind) {
    case hostlink::Kind::Get: return "Get";
    case hostlink::Kind::Put: return "Put";
    case hostlink::Kind::Invoke: return "Invoke";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

std::optional<QVariantList> argumentsOf(const hostlink::Request& request)
{
    QVariantList out;
    for (const hostlink::Value& v : request.args) {
        const auto arg = hostlink::toVariant(v);
        if (!arg) return std::nullopt;
        out << *arg;
    }
    return out;
}

void send(QTcpSocket* socket, const hostlink::Reply& reply)
{
    const std::string frame = hostlink::encode(reply);
    socket->write(frame.data(), qint64(frame.size()));
}

}  // namespace

SocketLink::SocketLink(AutomationBus& automation, QObject* parent) : QObject(parent), m_automation(automation)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SocketLink::accept);
}

bool SocketLink::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void SocketLink::accept()
{
    // Drains every pending connection, since one signal may stand for several.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setProperty("buffer", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SocketLink::readFrom(QTcpSocket* socket)
{
    // Bytes left from earlier reads come first, so a frame split across reads is joined.
    std::string buffer = socket->property("buffer").toByteArray().toStdString();
    const QByteArray incoming = socket->readAll();
    buffer.append(incoming.constData(), std::size_t(incoming.size()));
    std::string body;
    hostlink::Frame frame;
    while ((frame = hostlink::takeFrame(buffer, body)) == hostlink::Frame::Complete) {
        const auto request = hostlink::decodeRequest(body);
        // A body that does not decode is treated like an oversized frame, and the connection is
        // closed.
        if (!request) {
            frame = hostlink::Frame::Bad;
            break;
        }
        const auto args = argumentsOf(*request);
        if (!args) {
            send(socket, {request->id, false, {}, "org.mirtex.Automation.Error.BadArgument", "not an object path"});
            // Only this request fails, and the frames after it are still served.
            continue;
        }
        const QString kind = kindName(request->kind);
        const std::uint32_t id = request->id;
        // A late reply may arrive after the socket is gone. QPointer turns null once the socket is
        // deleted, and a socket that is no longer connected is skipped as well.
        const QPointer<QTcpSocket> guarded(socket);
        bool delayed = false;
        const QDBusMessage reply = m_automation.callFromTransport(
            QString::fromStdString(request->path), kind, QString::fromStdString(request->member), *args, delayed,
            [guarded, id, kind](const QDBusMessage& late) {
                if (guarded && guarded->state() == QAbstractSocket::ConnectedState) send(guarded, hostlink::replyOf(id, kind, late));
            });
        // With delayed set, the reply comes only through the callback.
        if (!delayed) send(socket, hostlink::replyOf(id, kind, reply));
    }
    if (frame == hostlink::Frame::Bad) {
        // A frame too long or not understood: nothing after it can be trusted.
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Only the bytes of an incomplete frame remain here, and they are kept for the next read.
    socket->setProperty("buffer", QByteArray::fromStdString(buffer));
}

/*
 * Finds a running CAD on the session bus. The ProgID becomes a bus name, the bus daemon is asked
 * whether anyone owns it, and only then is a proxy for "/Application" under that name returned.
 */
#include "CadLookup.h"
#include "platform/ProgIdBusName.h"
#include <QDBusConnection>
#include <QDBusMessage>

namespace {

// The bus's own answer, within milliseconds: does anybody serve the name?
bool nameHasOwner(const QString& busName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("NameHasOwner"));
    // The question is answered by the daemon itself; no service is started to answer it.
    ask.setAutoStartService(false);
    ask << busName;
    // Blocks for at most the CadObject call timeout.
    const QDBusMessage reply = bus.call(ask, QDBus::Block, CadObject::kCallTimeoutMs);
    // A missing bus, an error reply, an empty reply or false all count as no owner.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().first().toBool();
}

} // namespace

std::optional<CadObject> findRunningCad(const QString& progId)
{
    const QString busName = progIdToBusName(progId);
    if (!nameHasOwner(busName))
        return std::nullopt;
    return CadObject(busName, QStringLiteral("/Application"));
}

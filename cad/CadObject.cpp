/*
 * Calls members of a CAD automation object over the session D-Bus. get, put and invoke each become
 * one blocking Get, Put or Invoke call on the object's path and bus name. That call goes through
 * call, which applies the retry policy and turns error replies into CadError. Reply values pass
 * through plain, which strips the QDBusVariant and QDBusArgument wrappers, so callers see ordinary
 * QVariants. object builds a new CadObject on the same bus name from an object path found in a
 * reply.
 */
#include "CadObject.h"
#include "CadValues.h"
#include "CallRetry.h"
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString kInterface = QStringLiteral("org.mirtex.Automation");

QVariant plain(const QVariant& value);

// Reads a D-Bus array of variants element by element. Each element goes back through plain, so
// arrays nested inside it are unwrapped too; beginArray and endArray must stay paired around the
// loop.
QVariantList plainList(const QDBusArgument& arg)
{
    QVariantList out;
    arg.beginArray();
    while (!arg.atEnd()) {
        QVariant element;
        arg >> element;
        out << plain(element);
    }
    arg.endArray();
    return out;
}

// Unwraps the D-Bus containers QtDBus leaves in a reply.
QVariant plain(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;
    const auto arg = value.value<QDBusArgument>();
    const QString signature = arg.currentSignature();
    // Signature ad, such as a point, becomes QList<double> and av becomes a QVariantList. Any
    // other container is handed back still wrapped.
    if (signature == QLatin1String("ad"))
        return QVariant::fromValue(qdbus_cast<QList<double>>(arg));
    if (signature == QLatin1String("av"))
        return plainList(arg);
    return value;
}

CadError errorOf(const QDBusMessage& reply)
{
    return CadError(reply.errorName(), reply.errorMessage());
}

} // namespace

CadObject::CadObject(const QString& service, const QString& path) : m_service(service), m_path(path) {}

QVariantList CadObject::call(const QString& method, const QVariantList& args, int timeoutMs) const
{
    if (isNull())
        throw CadError(QString::fromLatin1(CadErrorName::Failed), QStringLiteral("no automation object"));
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, kInterface, method);
    // With auto-start off, a call to a bus name that is not running fails instead of starting the
    // service.
    message.setAutoStartService(false);
    message.setArguments(args);
    // The lambda re-sends the same message on each attempt. Error replies named RetryLater or
    // Rejected are retried under the filter's policy; any other error returns here and is thrown
    // under the reply's own error name.
    const QDBusMessage reply = callWithRetryPolicy([&] {
        return QDBusConnection::sessionBus().call(message, QDBus::Block, timeoutMs);
    });
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw errorOf(reply);
    return reply.arguments();
}

QVariant CadObject::get(const QString& member) const
{
    const QVariantList out = call(QStringLiteral("Get"), {member}, timeoutFor(member));
    if (out.size() != 1)
        throw CadError(QString::fromLatin1(CadErrorName::BadReply), member + QStringLiteral(": no value"));
    return plain(out.first());
}

void CadObject::put(const QString& member, const QVariant& value) const
{
    // Wrapping the value in QDBusVariant sends it with signature v, whatever its type.
    call(QStringLiteral("Put"), {member, QVariant::fromValue(QDBusVariant(withoutNulls(value)))}, timeoutFor(member));
}

QVariantList CadObject::invoke(const QString& member, const QVariantList& args) const
{
    // A QVariantList travels as "av": every argument in its own variant.
    QVariantList sent;
    for (const QVariant& arg : args) sent << withoutNulls(arg);
    const QVariantList out = call(QStringLiteral("Invoke"), {member, QVariant::fromValue(sent)}, timeoutFor(member));
    if (out.size() != 1)
        throw CadError(QString::fromLatin1(CadErrorName::BadReply), member + QStringLiteral(": no results"));
    const QVariant results = plain(out.first());
    if (results.metaType() != QMetaType::fromType<QVariantList>())
        throw CadError(QString::fromLatin1(CadErrorName::BadReply), member + QStringLiteral(": results not a list"));
    return results.toList();
}

CadObject CadObject::object(const QVariant& value) const
{
    const QVariant v = plain(value);
    if (v.metaType() != QMetaType::fromType<QDBusObjectPath>())
        throw CadError(QString::fromLatin1(CadErrorName::BadReply),
                       QStringLiteral("not an object: ") + QString::fromLatin1(v.typeName()));
    return CadObject(m_service, v.value<QDBusObjectPath>().path());
}

QList<double> toPoint(const QVariant& value)
{
    return pointOfPlainValue(plain(value));
}

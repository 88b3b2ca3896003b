/*
 * Launches a CAD host program with a ProgID and an optional drawing, then waits until the host
 * owns the session-bus name derived from that ProgID. After that, the host is driven through
 * blocking D-Bus calls to its test interface at /Test, plus one call into the automation interface
 * of /Documents/1. Every call goes to the stored bus name, so start must come first. stop is also
 * run by the destructor and ends the process. When start fails, the reason is kept for error().
 */
#include "CadHostProcess.h"
#include "platform/ProgIdBusName.h"
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>

CadHostProcess::~CadHostProcess() { stop(); }

bool CadHostProcess::start(const QString& program, const QString& progId, const QString& dxfPath)
{
    // The name is stored before the launch, so busName() and the error messages have it even when
    // start fails.
    m_busName = progIdToBusName(progId);
    QStringList args{QStringLiteral("--progid"), progId};
    if (!dxfPath.isEmpty())
        args << dxfPath;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, args);
    // The launch gets 10 s; on failure, QProcess's own error string explains why.
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start ") + program + ": " + m_process.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // Polls every 50 ms for up to 20 s. It succeeds as soon as the name is registered and gives up
    // early if the process exits before owning it.
    while (clock.elapsed() < 20000) {
        if (bus && bus->isServiceRegistered(m_busName).value())
            return true;
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("the host ended before owning ") + m_busName;
            return false;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the host did not own ") + m_busName + QStringLiteral(" within 20 s");
    return false;
}

void CadHostProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end and waits up to 5 s; if it is still running, kills it and waits
    // another 5 s.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QDBusMessage CadHostProcess::callTest(const QString& method, const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_busName, QStringLiteral("/Test"),
                                                       QStringLiteral("org.mirtex.CadHostTest"), method);
    // With autostart off, a call to a host that has died fails instead of asking the bus to launch
    // a service under that name.
    call.setAutoStartService(false);
    call.setArguments(args);
    // Blocks for up to 25 s. A failure comes back as an error-type message, not as an exception.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 25000);
}

QList<QJsonObject> CadHostProcess::entities()
{
    const QDBusMessage reply = callTest(QStringLiteral("Entities"));
    QList<QJsonObject> out;
    // An error reply has no arguments, so a failed call yields an empty list.
    if (reply.arguments().isEmpty())
        return out;
    // The reply is one string holding a JSON object per line. A line that does not parse as an
    // object adds an empty QJsonObject rather than being dropped.
    for (const QString& line : reply.arguments().first().toString().split('\n', Qt::SkipEmptyParts))
        out << QJsonDocument::fromJson(line.toUtf8()).object();
    return out;
}

void CadHostProcess::answerPicks(const QList<QPointF>& points)
{
    QDBusArgument arg;
    // Each point goes as an array of three doubles with z set to 0, e.g. (3, 4) becomes [3, 4, 0].
    arg.beginArray(qMetaTypeId<QList<double>>());
    for (const QPointF& p : points)
        arg << QList<double>{p.x(), p.y(), 0.0};
    arg.endArray();
    callTest(QStringLiteral("AnswerPicks"), {QVariant::fromValue(arg)});
}

void CadHostProcess::failNextCalls(int count, const QString& kind)
{
    callTest(QStringLiteral("FailNextCalls"), {count, kind});
}

bool CadHostProcess::trustFolder(const QString& folder)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_busName, QStringLiteral("/Documents/1"),
                                                       QStringLiteral("org.mirtex.Automation"), QStringLiteral("Invoke"));
    call.setAutoStartService(false);
    // Invoke takes the method name and its argument list, here SetVariable("TRUSTEDPATHS",
    // folder).
    call.setArguments({QStringLiteral("SetVariable"),
                       QVariant(QVariantList{QStringLiteral("TRUSTEDPATHS"), folder})});
    // Only a normal reply counts as success; an error or a timeout gives false.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 25000).type() == QDBusMessage::ReplyMessage;
}

bool CadHostProcess::openDrawing(const QString& path)
{
    return callTest(QStringLiteral("OpenDrawing"), {path}).type() == QDBusMessage::ReplyMessage;
}

QString CadHostProcess::commandLog()
{
    const QDBusMessage reply = callTest(QStringLiteral("CommandLog"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
}

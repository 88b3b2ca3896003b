/*
 * Repeats a call while it is rejected, asking the registered filter after each rejection how long
 * to wait. The filter gets the milliseconds since the first attempt and a callee of 0. The wait
 * blocks the thread in msleep and dispatches no events.
 */
#include "RetryPolicy.h"
#include "CadError.h"
#include "MessageFilter.h"
#include <QElapsedTimer>
#include <QThread>

void retryRejectedCalls(const std::function<quint32()>& attempt, const std::function<QString()>& reason)
{
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    while (true) {
        const quint32 type = attempt();
        if (type == 0)
            return;
        const std::shared_ptr<IMessageFilter> filter = registeredMessageFilter();
        const qint32 delay = filter ? filter->RetryRejectedCall(0, quint32(sinceFirst.elapsed()), type) : -1;
        if (delay < 0)
            throw CadError(QString::fromLatin1(CadErrorName::CallRejected),
                           QStringLiteral("call rejected (") + reason() + QLatin1Char(')'));
        QThread::msleep(ulong(delay));
    }
}

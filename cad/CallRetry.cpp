/*
 * Runs a D-Bus call under retryRejectedCalls. Error replies named RetryLater or Rejected count as
 * busy or refused, and any other reply, error or not, ends the loop and is returned.
 */
#include "CallRetry.h"
#include "CadError.h"
#include "MessageFilter.h"
#include "RetryPolicy.h"

namespace {

// 0 when the reply is no rejection.
quint32 rejectType(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return 0;
    if (reply.errorName() == QLatin1String(CadErrorName::RetryLater))
        return SERVERCALL_RETRYLATER;
    if (reply.errorName() == QLatin1String(CadErrorName::Rejected))
        return SERVERCALL_REJECTED;
    return 0;
}

} // namespace

QDBusMessage callWithRetryPolicy(const std::function<QDBusMessage()>& attempt)
{
    QDBusMessage reply;
    retryRejectedCalls([&] { reply = attempt(); return rejectType(reply); }, [&] { return reply.errorMessage(); });
    return reply;
}

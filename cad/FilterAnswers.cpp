/*
 * Forwards each COM filter question to the filter registered through MessageFilter.h. The filter
 * is looked up on every call, so one swapped in meanwhile is used. With none registered the answer
 * is nullopt, and the COM side picks its default.
 */
#include "FilterAnswers.h"
#include "MessageFilter.h"

namespace filteranswers {

std::optional<quint32> incomingCall(quint32 callType, quintptr caller, quint32 tickCount)
{
    const auto filter = registeredMessageFilter();
    if (!filter)
        return std::nullopt;
    return filter->HandleInComingCall(callType, caller, tickCount, nullptr);
}

std::optional<qint32> retryRejected(quintptr callee, quint32 tickCount, quint32 rejectType)
{
    const auto filter = registeredMessageFilter();
    if (!filter)
        return std::nullopt;
    return filter->RetryRejectedCall(callee, tickCount, rejectType);
}

std::optional<quint32> messagePending(quintptr callee, quint32 tickCount, quint32 pendingType)
{
    const auto filter = registeredMessageFilter();
    if (!filter)
        return std::nullopt;
    return filter->MessagePending(callee, tickCount, pendingType);
}

} // namespace filteranswers

#pragma once
// The registered message filter's answers (MessageFilter.h), for the COM
// message filter: the Windows headers name the same things differently, so
// the two are never seen by one file. nullopt when no filter is registered.
#include <QtGlobal>
#include <optional>

namespace filteranswers {
std::optional<quint32> incomingCall(quint32 callType, quintptr caller, quint32 tickCount);
std::optional<qint32> retryRejected(quintptr callee, quint32 tickCount, quint32 rejectType);
std::optional<quint32> messagePending(quintptr callee, quint32 tickCount, quint32 pendingType);
} // namespace filteranswers

#pragma once
// The busy policy of every automation call, whatever the transport: a call
// the CAD rejects is offered to the registered message filter, which answers
// with a delay in ms before the next attempt or -1 to give up.
#include <QString>
#include <QtGlobal>
#include <functional>

// Makes the call through attempt until it is no rejection. attempt returns 0
// for any outcome but a rejection, else its reject type (2 busy, retry later;
// 1 refused). Throws CadError CallRejected, with reason() in the message,
// when the filter gives up or no filter is registered.
void retryRejectedCalls(const std::function<quint32()>& attempt, const std::function<QString()>& reason);

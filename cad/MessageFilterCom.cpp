/*
 * Adapts COM's IMessageFilter to the registered filter and installs it for one scope. Each method
 * forwards through filteranswers and falls back to a fixed answer when no filter is registered.
 */
#include "MessageFilterCom.h"
#include "FilterAnswers.h"

DWORD ComMessageFilter::HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount, LPINTERFACEINFO)
{
    return filteranswers::incomingCall(callType, quintptr(caller), tickCount).value_or(SERVERCALL_ISHANDLED);
}

DWORD ComMessageFilter::RetryRejectedCall(HTASK callee, DWORD tickCount, DWORD rejectType)
{
    // COM reads the answer as signed: -1 (as a DWORD) gives the call up.
    return DWORD(filteranswers::retryRejected(quintptr(callee), tickCount, rejectType).value_or(-1));
}

DWORD ComMessageFilter::MessagePending(HTASK callee, DWORD tickCount, DWORD pendingType)
{
    return filteranswers::messagePending(quintptr(callee), tickCount, pendingType).value_or(PENDINGMSG_WAITDEFPROCESS);
}

ComMessageFilterScope::ComMessageFilterScope()
{
    // The filter starts with one reference, and after registration COM holds its own. Releasing
    // ours leaves COM's as the only one.
    auto* filter = new ComMessageFilter;
    CoRegisterMessageFilter(filter, &m_previous);  // COM holds its own reference
    filter->Release();
}

ComMessageFilterScope::~ComMessageFilterScope()
{
    IMessageFilter* ours = nullptr;
    // Putting the earlier filter back returns ours with COM's reference, and releasing that
    // destroys it. m_previous carries the reference that registration handed over.
    CoRegisterMessageFilter(m_previous, &ours);
    if (ours)
        ours->Release();
    if (m_previous)
        m_previous->Release();
}

#include "MessageFilterCom.h"
#include "FilterAnswers.h"

HRESULT ComMessageFilter::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFilter)) {
        *out = static_cast<IMessageFilter*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ComMessageFilter::AddRef()
{
    return ULONG(InterlockedIncrement(&m_references));
}

ULONG ComMessageFilter::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return ULONG(left);
}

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
    auto* filter = new ComMessageFilter;
    CoRegisterMessageFilter(filter, &m_previous);  // COM holds its own reference
    filter->Release();
}

ComMessageFilterScope::~ComMessageFilterScope()
{
    IMessageFilter* ours = nullptr;
    CoRegisterMessageFilter(m_previous, &ours);
    if (ours)
        ours->Release();
    if (m_previous)
        m_previous->Release();
}

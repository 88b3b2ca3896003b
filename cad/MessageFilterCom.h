#pragma once
// The COM side of the busy policy: while an automation call is out, the
// thread's COM message filter is one that answers as the registered
// MessageFilter.h filter does (retry a busy CAD every 1000 ms, give up a
// refused call, hold back input), and as COM's default without one.
#include "ComUnknown.h"
#include <objidl.h>

class ComMessageFilter : public ComUnknown<IMessageFilter> {
public:
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount,
                                               LPINTERFACEINFO interfaceInfo) override;
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD tickCount, DWORD rejectType) override;
    DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tickCount, DWORD pendingType) override;
};

// Registers a ComMessageFilter with CoRegisterMessageFilter for its lifetime
// and puts the thread's earlier filter back afterwards.
class ComMessageFilterScope {
public:
    ComMessageFilterScope();
    ~ComMessageFilterScope();
    ComMessageFilterScope(const ComMessageFilterScope&) = delete;
    ComMessageFilterScope& operator=(const ComMessageFilterScope&) = delete;

private:
    IMessageFilter* m_previous = nullptr;
};

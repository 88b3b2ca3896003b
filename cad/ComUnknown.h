#pragma once
// IUnknown for a COM object of ours that implements one interface: counted
// references, starting at 1 for the creator, and QueryInterface for IUnknown
// and that interface. Shared by the client's message filter and the stand-in.
#include <unknwn.h>
#include <windows.h>

template <class Interface>
class ComUnknown : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(Interface))) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

protected:
    virtual ~ComUnknown() = default;

private:
    LONG m_references = 1;
};

#include "CadLookup.h"
#include <objbase.h>
#include <oleauto.h>

std::optional<CadObject> findRunningCad(const QString& progId)
{
    // The GUI thread is a single-threaded apartment already (Qt initialises
    // OLE there); elsewhere this makes it one.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId.utf16()), &clsid)))
        return std::nullopt;
    IUnknown* running = nullptr;
    // MK_E_UNAVAILABLE: the CAD is installed but not running.
    if (FAILED(GetActiveObject(clsid, nullptr, &running)) || !running)
        return std::nullopt;
    IDispatch* dispatch = nullptr;
    const HRESULT hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    running->Release();
    if (FAILED(hr) || !dispatch)
        return std::nullopt;
    return CadObject(dispatch);
}

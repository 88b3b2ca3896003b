#pragma once
// One object of the host as a late-bound COM object: every name a client asks
// for gets a DISPID (kept for the process, shared by all objects), and every
// Invoke becomes one request on the host's socket. Objects in replies become
// LinkDispatch objects of their paths.
#include "cadhost/comstandin/HostLink.h"  // winsock2.h before windows.h
#include "cad/ComUnknown.h"

#include <oaidl.h>

#include <map>
#include <string>
#include <vector>

class DispatchNames {
public:
    DISPID idOf(const std::wstring& name);
    // Null for an id never given out.
    const std::wstring* nameOf(DISPID id) const;

private:
    std::map<std::wstring, DISPID> m_ids;
    std::vector<std::wstring> m_names;  // DISPID n is m_names[n - 1]
};

class LinkDispatch : public ComUnknown<IDispatch> {
public:
    LinkDispatch(HostLink& link, DispatchNames& names, std::string path);

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* badArgument) override;

private:
    HRESULT toVariant(const hostlink::Value& value, VARIANT& out);

    HostLink& m_link;
    DispatchNames& m_names;
    std::string m_path;
};

/*
 * Exposes the host's objects as COM IDispatch objects by forwarding each call over HostLink.
 * GetIDsOfNames gives any member name a DISPID from the DispatchNames shared by the objects.
 * Invoke turns the DISPID back into a name, converts the VARIANT arguments to link values in
 * source order, rewrites paths for members that carry them, and sends the object's path, the
 * member and the call kind. The reply's values come back as VARIANTs that fill out-parameters or
 * the result. Objects in a reply become new LinkDispatch objects on the same link and names.
 */
#include "cadhost/comstandin/LinkDispatch.h"

#include "cad/ComVariant.h"
#include "cadhost/comstandin/WinePaths.h"

#include <oleauto.h>
#include <windows.h>

namespace {

// Host error names with this prefix are matched in failure to choose the COM busy and refused
// results.
constexpr char kErrorPrefix[] = "org.mirtex.Automation.Error.";

// Returns nullopt for a VARIANT type it does not handle, and Invoke reports that as a type
// mismatch. Booleans, reals and strings are tested before comvariant::integer and
// comvariant::point.
std::optional<hostlink::Value> toValue(const VARIANT& raw)
{
    const VARIANT& v = comvariant::target(raw);
    if (v.vt == VT_EMPTY) return hostlink::Empty{};
    if (v.vt == VT_BOOL) return v.boolVal != VARIANT_FALSE;
    if (v.vt == VT_R8) return v.dblVal;
    if (v.vt == VT_R4) return double(v.fltVal);
    if (v.vt == VT_BSTR) return comvariant::utf8(v.bstrVal);
    if (const auto i = comvariant::integer(v)) return *i;
    if (const auto p = comvariant::point(v)) return hostlink::Point{*p};
    return std::nullopt;
}

// Busy and refused answers keep the HRESULTs a COM server gives for them, so
// that the client's busy policy sees them as from any CAD.
HRESULT failure(const hostlink::Reply& reply, EXCEPINFO* exception)
{
    if (reply.errorName == std::string(kErrorPrefix) + "RetryLater") return RPC_E_SERVERCALL_RETRYLATER;
    if (reply.errorName == std::string(kErrorPrefix) + "Rejected") return RPC_E_SERVERCALL_REJECTED;
    // Any other error reaches the client as DISP_E_EXCEPTION carrying the host's error name and
    // message, or as plain E_FAIL when no EXCEPINFO was passed.
    if (!exception) return E_FAIL;
    *exception = EXCEPINFO{};
    exception->bstrSource = comvariant::bstr(reply.errorName);
    exception->bstrDescription = comvariant::bstr(reply.errorMessage);
    exception->scode = E_FAIL;
    return DISP_E_EXCEPTION;
}

// Empty VARIANTs passed by reference at the end of a method call take results
// (GetBoundingBox's two points), as out-parameters of a real CAD do.
bool isOutParameter(const VARIANT& v)
{
    return v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal && v.pvarVal->vt == VT_EMPTY;
}

// The host reads the client's files by their Linux paths, and the client
// compares the paths it is given with its own drive paths.
using Rewrite = std::string (*)(const std::string&, const pathtranslation::Translator&);

void translate(std::vector<hostlink::Value>& values, Rewrite rewrite, const pathtranslation::Translator& translator)
{
    // Only string values are rewritten; numbers, points and the rest pass through unchanged.
    for (hostlink::Value& value : values)
        if (auto* s = std::get_if<std::string>(&value)) *s = rewrite(*s, translator);
}

}  // namespace

DISPID DispatchNames::idOf(const std::wstring& name)
{
    // DISPIDs start at 1 and follow the order in which names are first asked for: the first name
    // gets 1, the second 2, and asking again gives the same id. They are never 0 or negative.
    const auto found = m_ids.find(name);
    if (found != m_ids.end()) return found->second;
    m_names.push_back(name);
    return m_ids[name] = DISPID(m_names.size());
}

const std::wstring* DispatchNames::nameOf(DISPID id) const
{
    // An id that is 0, negative or not yet assigned gives nullptr, which Invoke answers with
    // DISP_E_MEMBERNOTFOUND.
    return id >= 1 && std::size_t(id) <= m_names.size() ? &m_names[std::size_t(id) - 1] : nullptr;
}

LinkDispatch::LinkDispatch(HostLink& link, DispatchNames& names, std::string path)
    : m_link(link), m_names(names), m_path(std::move(path))
{
}

HRESULT LinkDispatch::GetTypeInfoCount(UINT* count)
{
    // No type information is offered, so clients bind late through GetIDsOfNames and Invoke.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT LinkDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT LinkDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // Any name gets an id. Whether the member exists is decided by the host's answer when the
    // member is invoked.
    ids[0] = m_names.idOf(names[0]);
    // Members are known to the host only; named parameters are not used.
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT LinkDispatch::toVariant(const hostlink::Value& value, VARIANT& out)
{
    VariantInit(&out);
    // Integers that fit in 32 bits become VT_I4 and larger ones VT_I8, so 3000000000 becomes
    // VT_I8. A value of none of these kinds stays VT_EMPTY from VariantInit.
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        if (*i >= INT32_MIN && *i <= INT32_MAX) {
            out.vt = VT_I4;
            out.lVal = LONG(*i);
        } else {
            out.vt = VT_I8;
            out.llVal = *i;
        }
    } else if (const auto* d = std::get_if<double>(&value)) {
        out.vt = VT_R8;
        out.dblVal = *d;
    } else if (const auto* b = std::get_if<bool>(&value)) {
        out.vt = VT_BOOL;
        out.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        out.vt = VT_BSTR;
        out.bstrVal = comvariant::bstr(*s);
    } else if (const auto* p = std::get_if<hostlink::Point>(&value)) {
        if (!comvariant::setPoint(out, p->coords)) return E_OUTOFMEMORY;
    } else if (const auto* o = std::get_if<hostlink::Object>(&value)) {
        out.vt = VT_DISPATCH;
        out.pdispVal = new LinkDispatch(m_link, m_names, o->path);
    } else if (const auto* h = std::get_if<hostlink::Handle>(&value)) {
        out.vt = VT_I8;  // a window handle, as LONG_PTR
        out.llVal = std::int64_t(h->value);
    }
    return S_OK;
}

HRESULT LinkDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception, UINT* badArgument)
{
    const std::wstring* name = m_names.nameOf(id);
    if (!name || !params) return DISP_E_MEMBERNOTFOUND;
    hostlink::Request request;
    request.path = m_path;
    request.member = comvariant::utf8(name->data(), name->size());
    const UINT named = params->cNamedArgs;
    std::vector<VARIANT*> outs;
    // A put must carry exactly one value, named DISPID_PROPERTYPUT.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (params->cArgs != 1 || named != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_BADPARAMCOUNT;
        request.kind = hostlink::Kind::Put;
    } else if ((flags & DISPATCH_PROPERTYGET) && params->cArgs == 0) {
        request.kind = hostlink::Kind::Get;
    } else if (flags & DISPATCH_METHOD) {
        if (named != 0) return DISP_E_NONAMEDARGS;
        request.kind = hostlink::Kind::Invoke;
    } else {
        return DISP_E_MEMBERNOTFOUND;
    }
    // rgvarg holds the arguments last first.
    for (UINT i = params->cArgs; i-- > 0;) {
        const VARIANT& arg = params->rgvarg[i];
        if (request.kind == hostlink::Kind::Invoke && (isOutParameter(arg) || !outs.empty())) {
            if (!isOutParameter(arg)) return DISP_E_TYPEMISMATCH;
            outs.push_back(arg.pvarVal);
            continue;
        }
        const auto value = toValue(arg);
        if (!value) {
            // i is the argument's index in rgvarg, which counts from the last argument; this is
            // the index IDispatch reports.
            if (badArgument) *badArgument = i;
            return DISP_E_TYPEMISMATCH;
        }
        request.args.push_back(*value);
    }
    const bool paths = pathtranslation::carriesPaths(request.member);
    if (paths) translate(request.args, pathtranslation::toHost, winepaths::toUnix);
    auto reply = m_link.call(std::move(request));
    if (!reply) {
        PostQuitMessage(0);  // the host is gone: so is the CAD it stood for
        return RPC_E_DISCONNECTED;
    }
    if (!reply->ok) return failure(*reply, exception);
    if (paths) translate(reply->values, pathtranslation::fromHost, winepaths::toDos);
    // Out-parameters are filled only when the reply brings exactly one value for each of them.
    // Otherwise the reply's first value, if there is one, becomes the result.
    if (!outs.empty() && reply->values.size() == outs.size()) {
        for (std::size_t i = 0; i < outs.size(); ++i)
            if (const HRESULT hr = toVariant(reply->values[i], *outs[i]); FAILED(hr)) return hr;
        return S_OK;
    }
    if (result && !reply->values.empty()) return toVariant(reply->values.front(), *result);
    return S_OK;
}

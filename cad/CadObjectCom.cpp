/*
 * Implements CadObject over COM's IDispatch. get, put and invoke all go through call, which
 * resolves the member name to a DISPID and converts the arguments to VARIANTs. It then calls
 * Invoke under a ComMessageFilterScope, with retryRejectedCalls repeating rejected attempts.
 * toVariant and fromVariant map between plain QVariants and VARIANTs, and errorOf turns HRESULTs
 * and exception info into CadError names. Objects the CAD returns come back as CadObject values
 * that each own one reference.
 */
#include "CadObject.h"
#include "CadValues.h"
#include "ComVariant.h"
#include "MessageFilterCom.h"
#include "RetryPolicy.h"
#include <oleauto.h>
#include <windows.h>
#include <climits>

namespace {

const QString kErrorPrefix = QStringLiteral("org.mirtex.Automation.Error.");

// Members whose results a CAD hands back in VARIANTs passed by reference.
int outParametersOf(const QString& member)
{
    // call adds two by-reference VARIANTs after the arguments of GetBoundingBox and returns their
    // contents after any return value.
    return member == QLatin1String("GetBoundingBox") ? 2 : 0;
}

QString hresultText(HRESULT hr)
{
    return QStringLiteral("HRESULT 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

CadError failure(const char* name, const QString& message)
{
    return CadError(QString::fromLatin1(name), message);
}

// A CAD names its failures in the exception's source and description; a host
// speaking our protocol puts its error name in the source.
CadError exceptionError(EXCEPINFO& info)
{
    // The deferred fill-in, when present, completes the structure before its strings are read. The
    // three BSTRs are freed here, so each EXCEPINFO passes through this only once.
    if (info.pfnDeferredFillIn)
        info.pfnDeferredFillIn(&info);
    const QString source = QString::fromStdString(comvariant::utf8(info.bstrSource));
    QString message = QString::fromStdString(comvariant::utf8(info.bstrDescription));
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    if (message.isEmpty())
        message = hresultText(info.scode);
    // A source carrying the error prefix keeps its name. Any other source goes into a Failed
    // message, so source S with description D gives "S: D".
    if (source.startsWith(kErrorPrefix))
        return CadError(source, message);
    return failure(CadErrorName::Failed, source.isEmpty() ? message : source + QStringLiteral(": ") + message);
}

CadError errorOf(HRESULT hr, EXCEPINFO& info, const QString& member)
{
    // Unknown names map to UnknownMember and argument faults to BadArgument, both under the error
    // prefix with the member in the message. Any other HRESULT becomes Failed with its hex text.
    switch (hr) {
    case DISP_E_EXCEPTION: return exceptionError(info);
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME: return CadError(kErrorPrefix + QStringLiteral("UnknownMember"), member);
    case DISP_E_TYPEMISMATCH:
    case DISP_E_BADPARAMCOUNT:
    case DISP_E_PARAMNOTOPTIONAL:
    case DISP_E_BADVARTYPE: return CadError(kErrorPrefix + QStringLiteral("BadArgument"), member + QLatin1Char(' ') + hresultText(hr));
    // The message filter has already given the call up.
    case RPC_E_CALL_REJECTED: return failure(CadErrorName::CallRejected, QStringLiteral("call rejected (") + member + QLatin1Char(')'));
    default: return failure(CadErrorName::Failed, member + QLatin1Char(' ') + hresultText(hr));
    }
}

quint32 rejectTypeOf(HRESULT hr)
{
    // Maps COM's two rejection HRESULTs to the reject types retryRejectedCalls expects. A 0 ends
    // the loop and leaves hr for call to check.
    if (hr == RPC_E_SERVERCALL_RETRYLATER)
        return 2; // SERVERCALL_RETRYLATER
    if (hr == RPC_E_SERVERCALL_REJECTED)
        return 1; // SERVERCALL_REJECTED
    return 0;
}

// Owns the VARIANTs of one call.
struct Variants {
    // The items are VariantInit'ed on construction and VariantClear'ed on destruction. This
    // releases every BSTR, SAFEARRAY and interface they hold, also when a conversion throws
    // halfway; copying is deleted so nothing is cleared twice.
    std::vector<VARIANT> items;
    explicit Variants(std::size_t n) : items(n)
    {
        for (VARIANT& v : items)
            VariantInit(&v);
    }
    ~Variants()
    {
        for (VARIANT& v : items)
            VariantClear(&v);
    }
    Variants(const Variants&) = delete;
    Variants& operator=(const Variants&) = delete;
};

void setInteger(VARIANT& out, qlonglong i)
{
    // A value that fits 32 bits goes as VT_I4 and a larger one as VT_I8, so 5 gives VT_I4 and
    // 3000000000 gives VT_I8.
    if (i >= INT_MIN && i <= INT_MAX) {
        out.vt = VT_I4;
        out.lVal = LONG(i);
    } else {
        out.vt = VT_I8;
        out.llVal = i;
    }
}

void toVariant(const QVariant& value, VARIANT& out)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        out.vt = VT_BOOL;
        out.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out.vt = VT_R8;
        out.dblVal = value.toDouble();
        return;
    case QMetaType::QString: {
        const QString s = value.toString();
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.utf16()), UINT(s.size()));
        return;
    }
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::UChar:
        setInteger(out, value.toLongLong());
        return;
    default: break;
    }
    if (value.metaType() == QMetaType::fromType<QList<double>>() || value.metaType() == QMetaType::fromType<QVariantList>()) {
        const QList<double> p = pointOfPlainValue(value);
        if (!comvariant::setPoint(out, std::vector<double>(p.begin(), p.end())))
            throw failure(CadErrorName::Failed, QStringLiteral("out of memory"));
        return;
    }
    if (value.metaType() == QMetaType::fromType<CadObject>()) {
        IDispatch* d = value.value<CadObject>().dispatch();
        out.vt = VT_DISPATCH;
        // The VARIANT takes a reference of its own, which the owning Variants releases with
        // VariantClear.
        out.pdispVal = d;
        if (d)
            d->AddRef();
        return;
    }
    if (value.isValid())
        throw failure(CadErrorName::BadReply, QStringLiteral("no COM form for ") + QString::fromLatin1(value.typeName()));
}

QVariant fromVariant(const VARIANT& raw)
{
    const VARIANT& v = comvariant::target(raw);
    // Integers are tested first because comvariant::integer excludes VT_BOOL. Values within 32
    // bits become int and others qlonglong, and by-reference VARIANTs such as out-parameters are
    // read through target.
    if (const auto i = comvariant::integer(v))
        return *i >= INT_MIN && *i <= INT_MAX ? QVariant(int(*i)) : QVariant(qlonglong(*i));
    if (const auto p = comvariant::point(v))
        return QVariant::fromValue(QList<double>(p->begin(), p->end()));
    switch (v.vt) {
    case VT_EMPTY: return {};
    case VT_BOOL: return v.boolVal != VARIANT_FALSE;
    case VT_R8: return v.dblVal;
    case VT_R4: return double(v.fltVal);
    case VT_BSTR: return QString::fromWCharArray(v.bstrVal, int(SysStringLen(v.bstrVal)));
    case VT_DISPATCH:
        if (!v.pdispVal)
            break;
        // The reply VARIANT is cleared after conversion, so the CadObject takes a reference of its
        // own here. A null dispatch falls through to BadReply.
        v.pdispVal->AddRef();
        return QVariant::fromValue(CadObject(v.pdispVal));
    default: break;
    }
    throw failure(CadErrorName::BadReply, QStringLiteral("unexpected VARIANT type %1").arg(v.vt));
}

} // namespace

CadObject::CadObject(IDispatch* dispatch)
    : m_dispatch(dispatch, [](IDispatch* d) {
          if (d)
              d->Release();
      })
{
}

QVariantList CadObject::call(unsigned short flags, const QString& member, const QVariantList& args) const
{
    if (isNull())
        throw failure(CadErrorName::Failed, QStringLiteral("no automation object"));
    const std::wstring name = member.toStdWString();
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID id = DISPID_UNKNOWN;
    // A failed lookup goes through errorOf with an empty EXCEPINFO, so an unknown name gives
    // UnknownMember.
    const HRESULT named = m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(named)) {
        EXCEPINFO none{};
        throw errorOf(named, none, member);
    }

    const int outs = flags == DISPATCH_METHOD ? outParametersOf(member) : 0;
    // rgvarg takes the arguments last first; the out-parameters come last.
    Variants argv(static_cast<std::size_t>(args.size()));
    for (int i = 0; i < args.size(); ++i)
        toVariant(withoutNulls(args[i]), argv.items[std::size_t(args.size() - 1 - i)]);
    Variants results(static_cast<std::size_t>(outs));
    // passed holds the by-reference VARIANTs first, then shallow copies of argv. For arguments a,
    // b it is {ref results[1], ref results[0], b, a}, so the CAD sees a, b, results[0],
    // results[1]. argv and results keep ownership and clear them; passed never does.
    std::vector<VARIANT> passed(static_cast<std::size_t>(outs));
    for (int i = 0; i < outs; ++i) {
        VARIANT& ref = passed[std::size_t(outs - 1 - i)];
        VariantInit(&ref);
        ref.vt = VT_BYREF | VT_VARIANT;
        ref.pvarVal = &results.items[std::size_t(i)];
    }
    passed.insert(passed.end(), argv.items.begin(), argv.items.end());

    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{passed.data(), nullptr, UINT(passed.size()), 0};
    // COM requires a property put to name its value argument DISPID_PROPERTYPUT.
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    Variants value(1);
    EXCEPINFO info{};
    HRESULT hr = S_OK;
    // The scope keeps the thread's COM message filter set to ComMessageFilter for the whole retry
    // loop. It restores the earlier filter when call returns or throws.
    const ComMessageFilterScope filter;
    retryRejectedCalls(
        [&] {
            // Each attempt starts from an empty result and exception record, so a retry does not
            // keep the previous attempt's VARIANT.
            VariantClear(&value.items[0]);
            info = EXCEPINFO{};
            UINT badArgument = 0;
            hr = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &value.items[0], &info, &badArgument);
            return rejectTypeOf(hr);
        },
        [&] { return member + QLatin1Char(' ') + hresultText(hr); });
    if (FAILED(hr))
        throw errorOf(hr, info, member);

    QVariantList out;
    // A property get always yields one value, with VT_EMPTY giving an invalid QVariant, so get can
    // take value(0). A method or put adds its return only when it is not VT_EMPTY, and
    // out-parameter values always follow.
    if (value.items[0].vt != VT_EMPTY || (flags != DISPATCH_METHOD && flags != DISPATCH_PROPERTYPUT))
        out << fromVariant(value.items[0]);
    for (const VARIANT& v : results.items)
        out << fromVariant(v);
    return out;
}

QVariant CadObject::get(const QString& member) const
{
    return call(DISPATCH_PROPERTYGET, member, {}).value(0);
}

void CadObject::put(const QString& member, const QVariant& value) const
{
    call(DISPATCH_PROPERTYPUT, member, {value});
}

QVariantList CadObject::invoke(const QString& member, const QVariantList& args) const
{
    return call(DISPATCH_METHOD, member, args);
}

CadObject CadObject::object(const QVariant& value) const
{
    // Only a non-null CadObject, as fromVariant makes for VT_DISPATCH, is accepted. The returned
    // copy shares the same reference.
    if (value.metaType() != QMetaType::fromType<CadObject>() || value.value<CadObject>().isNull())
        throw failure(CadErrorName::BadReply, QStringLiteral("not an object: ") + QString::fromLatin1(value.typeName()));
    return value.value<CadObject>();
}

QList<double> toPoint(const QVariant& value)
{
    return pointOfPlainValue(value);
}

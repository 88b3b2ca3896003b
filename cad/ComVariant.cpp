/*
 * Converts between VARIANTs and plain values without Qt: UTF-8 and UTF-16 text, integers of any
 * width, and points as one-dimensional SAFEARRAYs. Readers go through target first, so a VARIANT
 * that refers to another VARIANT is read like the one it points at.
 */
#include "cad/ComVariant.h"

#include <oleauto.h>
#include <windows.h>

namespace comvariant {

const VARIANT& target(const VARIANT& v)
{
    // Only one level of reference is followed, and a null pointer leaves v itself.
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) return *v.pvarVal;
    return v;
}

std::string utf8(const wchar_t* text, std::size_t length)
{
    if (!text || length == 0) return {};
    // The first call measures the output in bytes and the second fills it. The length is given
    // explicitly, so no terminator is needed and embedded U+0000 is converted as well.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), n, nullptr, nullptr);
    return out;
}

std::string utf8(BSTR text)
{
    return utf8(text, text ? SysStringLen(text) : 0);
}

std::wstring wide(std::string_view utf8Text)
{
    if (utf8Text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), int(utf8Text.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), int(utf8Text.size()), out.data(), n);
    return out;
}

BSTR bstr(std::string_view utf8Text)
{
    const std::wstring w = wide(utf8Text);
    return SysAllocStringLen(w.data(), UINT(w.size()));
}

std::optional<std::int64_t> integer(const VARIANT& raw)
{
    const VARIANT& v = target(raw);
    switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: return v.lVal;
    case VT_UI4: return v.ulVal;
    case VT_INT: return v.intVal;
    case VT_UINT: return v.uintVal;
    case VT_I8: return v.llVal;
    case VT_UI8: return std::int64_t(v.ullVal);
    default: return std::nullopt;
    }
}

std::optional<std::vector<double>> point(const VARIANT& raw)
{
    const VARIANT& v = target(raw);
    if (!(v.vt & VT_ARRAY) || !v.parray || SafeArrayGetDim(v.parray) != 1) return std::nullopt;
    const VARTYPE element = v.vt & VT_TYPEMASK;
    if (element != VT_R8 && element != VT_VARIANT) return std::nullopt;
    // Starting high below low makes count 0, and so a rejection, when the bounds cannot be read.
    // Arrays with a lower bound other than 0 are walked from low.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(v.parray, 1, &low);
    SafeArrayGetUBound(v.parray, 1, &high);
    const LONG count = high - low + 1;
    if (count < 2 || count > 3) return std::nullopt;
    std::vector<double> out;
    for (LONG i = low; i <= high; ++i) {
        if (element == VT_R8) {
            double d = 0;
            if (FAILED(SafeArrayGetElement(v.parray, &i, &d))) return std::nullopt;
            out.push_back(d);
            continue;
        }
        VARIANT item;
        VariantInit(&item);
        if (FAILED(SafeArrayGetElement(v.parray, &i, &item))) return std::nullopt;
        VARIANT number;
        VariantInit(&number);
        // VT_BOOL is refused even though VariantChangeType would turn it into a number, while a
        // VT_I4 7 becomes 7.0.
        const bool ok = item.vt != VT_BOOL && SUCCEEDED(VariantChangeType(&number, &item, 0, VT_R8));
        VariantClear(&item);
        if (!ok) return std::nullopt;
        out.push_back(number.dblVal);
    }
    return out;
}

bool setPoint(VARIANT& out, const std::vector<double>& coords)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, ULONG(coords.size()));
    if (!array) return false;
    for (LONG i = 0; i < LONG(coords.size()); ++i) SafeArrayPutElement(array, &i, const_cast<double*>(&coords[i]));
    // out is overwritten without VariantClear, so it must hold nothing that needs releasing.
    VariantInit(&out);
    out.vt = VT_ARRAY | VT_R8;
    out.parray = array;
    return true;
}

}  // namespace comvariant

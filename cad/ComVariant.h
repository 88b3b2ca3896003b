#pragma once
// VARIANT helpers shared by the COM client (cad/) and the COM stand-in CAD
// (cadhost/comstandin/): plain Win32, no Qt.
#include <oaidl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comvariant {

// The VARIANT a VT_BYREF | VT_VARIANT points at, else v itself.
const VARIANT& target(const VARIANT& v);

std::string utf8(const wchar_t* text, std::size_t length);
std::string utf8(BSTR text);
std::wstring wide(std::string_view utf8Text);
// A new BSTR of the text, with embedded U+0000 kept; the caller frees it.
BSTR bstr(std::string_view utf8Text);

// Any integer type, VT_BOOL excluded.
std::optional<std::int64_t> integer(const VARIANT& v);
// A point: a one-dimensional SAFEARRAY of VT_R8, or of VARIANTs holding
// numbers, with 2 or 3 elements.
std::optional<std::vector<double>> point(const VARIANT& v);
// out becomes VT_ARRAY | VT_R8 with the coordinates; false when out of memory.
bool setPoint(VARIANT& out, const std::vector<double>& coords);

}  // namespace comvariant

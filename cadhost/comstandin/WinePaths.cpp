/*
 * Looks up Wine's two path functions in kernel32 by name, once per process, each held in a
 * function-local static, and turns their answers into UTF-8 std::string values. A missing function
 * or a null answer gives nullopt, which a Translator takes as a path to keep. Each answer is
 * copied before its buffer is freed from the process heap.
 */
#include "cadhost/comstandin/WinePaths.h"

#include "cad/ComVariant.h"

#include <windows.h>

namespace winepaths {

namespace {

using ToUnixFunction = char*(CDECL*)(LPCWSTR);
using ToDosFunction = WCHAR*(CDECL*)(LPCSTR);

template <typename Function>
Function wineFunction(const char* name)
{
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}

}  // namespace

std::optional<std::string> toUnix(const std::string& drivePath)
{
    // Resolved on the first call only; a null lookup is kept as well, so where the function is
    // absent every later call returns nullopt at once.
    static const auto function = wineFunction<ToUnixFunction>("wine_get_unix_file_name");
    if (!function) return std::nullopt;
    char* translated = function(comvariant::wide(drivePath).c_str());
    if (!translated) return std::nullopt;
    std::string out(translated);  // Wine's Unix code page: UTF-8 under a UTF-8 locale
    HeapFree(GetProcessHeap(), 0, translated);
    return out;
}

std::optional<std::string> toDos(const std::string& unixPath)
{
    static const auto function = wineFunction<ToDosFunction>("wine_get_dos_file_name");
    if (!function) return std::nullopt;
    WCHAR* translated = function(unixPath.c_str());
    if (!translated) return std::nullopt;
    std::string out = comvariant::utf8(translated, wcslen(translated));
    HeapFree(GetProcessHeap(), 0, translated);
    return out;
}

}  // namespace winepaths

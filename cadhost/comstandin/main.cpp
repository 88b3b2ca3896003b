// comstandin --port PORT [--progid PROGID]: a CAD for COM clients under Wine.
// Registers PROGID (default AutoCAD.Application.24) for our CLSID, puts the
// application object in the running object table and forwards every call to
// the reference host on 127.0.0.1:PORT. Ends when the host's socket closes.
#include "cadhost/comstandin/LinkDispatch.h"

#include "cad/ComVariant.h"

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// {6D1A3F52-8C47-4E0B-9A1E-3B52C7D4E901}
constexpr CLSID kStandInClsid = {0x6d1a3f52, 0x8c47, 0x4e0b, {0x9a, 0x1e, 0x3b, 0x52, 0xc7, 0xd4, 0xe9, 0x01}};
constexpr wchar_t kStandInClsidText[] = L"{6D1A3F52-8C47-4E0B-9A1E-3B52C7D4E901}";

// Writes the unnamed default value of a key under HKEY_CLASSES_ROOT, creating the key when it is
// absent. The byte count includes the terminating null, as REG_SZ expects. Returns false when
// either registry call fails.
bool setDefaultValue(const std::wstring& key, const std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

// What CLSIDFromProgID reads, as a CAD's installer writes it.
bool registerProgId(const std::wstring& progId)
{
    return setDefaultValue(progId + L"\\CLSID", kStandInClsidText)
           && setDefaultValue(std::wstring(L"CLSID\\") + kStandInClsidText + L"\\ProgID", progId);
}

void serveUntilHostCloses(HostLink& link)
{
    while (true) {
        // Wakes at least every 200 ms even when no message arrives, so a closed host socket is
        // noticed without any window message. Queued messages are still pumped, because calls from
        // COM clients into this single-threaded apartment arrive as window messages.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (link.hostClosed()) return;
    }
}

int usage()
{
    std::fprintf(stderr, "usage: comstandin --port PORT [--progid PROGID]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 0;
    std::string progId = "AutoCAD.Application.24";
    // Options come as name/value pairs. A lone trailing argument ends the loop and is caught by
    // the parity test below: for "--port 5 x", argc is 4, so usage is shown. A port that atoi
    // cannot read becomes 0 and is rejected too.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--progid") == 0) progId = argv[i + 1];
        else return usage();
    }
    if (port <= 0 || port > 65535 || argc % 2 == 0) return usage();

    WSADATA winsock;
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) return 2;
    HostLink link;
    if (!link.connectTo((unsigned short)port)) {
        std::fprintf(stderr, "comstandin: no host on 127.0.0.1:%d\n", port);
        return 2;
    }
    // The host socket is connected before COM starts, so a missing host fails before anything is
    // registered.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    if (!registerProgId(comvariant::wide(progId))) {
        std::fprintf(stderr, "comstandin: cannot register %s\n", progId.c_str());
        return 2;
    }
    DispatchNames names;
    // The root object of the client's view. names lives in main's frame until the end, and is
    // shared by every object made from this one.
    auto* application = new LinkDispatch(link, names, "/Application");
    DWORD cookie = 0;
    // ACTIVEOBJECT_STRONG makes the running object table hold its own reference, so clients can
    // find the application through GetActiveObject.
    if (FAILED(RegisterActiveObject(application, kStandInClsid, ACTIVEOBJECT_STRONG, &cookie))) {
        std::fprintf(stderr, "comstandin: cannot enter the running object table\n");
        return 2;
    }
    std::printf("comstandin: serving %s\n", progId.c_str());
    std::fflush(stdout);
    serveUntilHostCloses(link);
    // Revoked before main's own Release, so the table drops its reference first.
    RevokeActiveObject(cookie, nullptr);
    application->Release();
    CoUninitialize();
    WSACleanup();
    return 0;
}

#include "WindowSystem.h"
#include <QElapsedTimer>
#include <algorithm>
#include <vector>
#include <windows.h>

namespace {

HWND toHwnd(quint64 window)
{
    return reinterpret_cast<HWND>(static_cast<quintptr>(window));
}

quint64 fromHwnd(HWND hwnd)
{
    return static_cast<quint64>(reinterpret_cast<quintptr>(hwnd));
}

// The handle of a window that still exists; null for 0 or a window gone.
HWND liveWindow(quint64 window)
{
    const HWND hwnd = toHwnd(window);
    return window != 0 && IsWindow(hwnd) ? hwnd : nullptr;
}

HWND topLevelOf(HWND hwnd)
{
    return GetAncestor(hwnd, GA_ROOT);
}

bool waitUntil(int ms, const auto& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (condition())
            return true;
        if (clock.elapsed() >= ms)
            return false;
        Sleep(5);
    }
}

// Windows gives the foreground only to the thread whose input holds it now
// (or to one joined to that input): join it for the call when it is not ours.
void takeForeground(HWND top)
{
    const DWORD ours = GetCurrentThreadId();
    const HWND current = GetForegroundWindow();
    const DWORD theirs = current ? GetWindowThreadProcessId(current, nullptr) : 0;
    const bool joined = theirs != 0 && theirs != ours && AttachThreadInput(ours, theirs, TRUE);
    BringWindowToTop(top);
    SetForegroundWindow(top);
    if (!joined)
        return;
    AttachThreadInput(ours, theirs, FALSE);
    // Wine leaves no foreground window when the joined input is split again
    // (Windows keeps it): ask once more, now from our own input.
    if (GetForegroundWindow() != top)
        SetForegroundWindow(top);
}

// Screen coordinates of everything the screen DC shows (all monitors).
QRect virtualScreen()
{
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Copies the screen's pixels in the rectangle (screen coordinates) into the
// image at the point; false when GDI refused.
bool copyScreen(const QRect& area, QImage& target, QPoint at)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = area.width();
    info.bmiHeader.biHeight = -area.height(); // top-down rows, as QImage keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    if (!screen)
        return false;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC memory = CreateCompatibleDC(screen);
    bool copied = false;
    if (bitmap && memory) {
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        // CAPTUREBLT: layered windows lying over the area are part of what is shown.
        copied = BitBlt(memory, 0, 0, area.width(), area.height(), screen, area.x(), area.y(), SRCCOPY | CAPTUREBLT);
        GdiFlush();
        SelectObject(memory, previous);
    }
    if (copied) {
        const auto* source = static_cast<const quint32*>(bits);
        for (int y = 0; y < area.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(target.scanLine(at.y() + y)) + at.x();
            const quint32* row = source + std::size_t(y) * area.width();
            for (int x = 0; x < area.width(); ++x)
                line[x] = 0xff000000u | row[x]; // the fourth byte of a screen copy is undefined
        }
    }
    if (memory)
        DeleteDC(memory);
    if (bitmap)
        DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return copied;
}

bool onScreen(HWND hwnd)
{
    return IsWindowVisible(hwnd) && !IsIconic(topLevelOf(hwnd));
}

} // namespace

quint64 topLevelWindow(quint64 window)
{
    const HWND hwnd = liveWindow(window);
    return hwnd ? fromHwnd(topLevelOf(hwnd)) : 0;
}

quint64 foregroundWindow()
{
    return fromHwnd(GetForegroundWindow());
}

bool bringToFront(quint64 window)
{
    const HWND hwnd = liveWindow(window);
    if (!hwnd)
        return false;
    const HWND top = topLevelOf(hwnd);
    // Async: ShowWindow on another program's window waits for that program,
    // and a CAD busy with a command would hold us.
    if (IsIconic(top))
        ShowWindowAsync(top, SW_RESTORE);
    takeForeground(top);
    return waitUntil(500, [&] { return GetForegroundWindow() == top && !IsIconic(top); });
}

bool injectEscape()
{
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_ESCAPE;
    key.ki.wScan = WORD(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC));
    if (SendInput(1, &key, sizeof(key)) != 1)
        return false;
    Sleep(5);
    key.ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(1, &key, sizeof(key)) == 1;
}

QImage grabWindowArea(quint64 window, QRect rectInWindow)
{
    const HWND hwnd = liveWindow(window);
    if (!hwnd || rectInWindow.isEmpty())
        return {};
    POINT origin{rectInWindow.x(), rectInWindow.y()};
    if (!ClientToScreen(hwnd, &origin))
        return {};
    const QRect wanted(QPoint(origin.x, origin.y), rectInWindow.size());
    QImage out(wanted.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    const QRect shown = wanted & virtualScreen();
    if (shown.isEmpty())
        return out;
    if (!copyScreen(shown, out, shown.topLeft() - wanted.topLeft()))
        return {};
    return out;
}

QPoint windowScreenPos(quint64 window)
{
    const HWND hwnd = liveWindow(window);
    POINT origin{0, 0};
    if (!hwnd || !ClientToScreen(hwnd, &origin))
        return {};
    return {origin.x, origin.y};
}

quint64 firstChildWindow(quint64 window)
{
    // GetWindow(NULL, GW_CHILD) would answer the desktop's first top level.
    const HWND hwnd = liveWindow(window);
    return hwnd ? fromHwnd(GetWindow(hwnd, GW_CHILD)) : 0;
}

QSize windowSize(quint64 window)
{
    const HWND hwnd = liveWindow(window);
    RECT client{};
    if (!hwnd || !GetClientRect(hwnd, &client))
        return {};
    return {int(client.right - client.left), int(client.bottom - client.top)};
}

bool isWindowViewable(quint64 window)
{
    const HWND hwnd = liveWindow(window);
    return hwnd && onScreen(hwnd);
}

bool isFrameViewable(quint64 window)
{
    // The frame belongs to the top-level window itself here.
    const HWND hwnd = liveWindow(window);
    return hwnd && onScreen(topLevelOf(hwnd));
}

quint64 rootWindow()
{
    return fromHwnd(GetDesktopWindow());
}

bool drawPolygon(quint64 windowOrRoot, const QList<QPoint>& points, QColor color, int penWidth)
{
    const HWND hwnd = liveWindow(windowOrRoot);
    if (!hwnd || points.size() < 2)
        return false;
    // The root means the whole screen: the screen DC, in screen coordinates.
    const HWND target = hwnd == GetDesktopWindow() ? nullptr : hwnd;
    // Not GetDC: a window with WS_CLIPCHILDREN would keep the pen off its
    // children, and a CAD's drawing area is usually a child.
    const HDC dc = target ? GetDCEx(target, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS) : GetDC(nullptr);
    if (!dc)
        return false;
    LOGBRUSH brush{BS_SOLID, RGB(color.red(), color.green(), color.blue()), 0};
    const HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                                  DWORD(std::max(1, penWidth)), &brush, 0, nullptr);
    bool drawn = false;
    if (pen) {
        std::vector<POINT> outline;
        for (const QPoint& p : points)
            outline.push_back({p.x(), p.y()});
        outline.push_back(outline.front());
        const HGDIOBJ previous = SelectObject(dc, pen);
        drawn = Polyline(dc, outline.data(), int(outline.size()));
        SelectObject(dc, previous);
        DeleteObject(pen);
    }
    ReleaseDC(target, dc);
    return drawn;
}

// Window operations on Win32 windows that the test makes itself, each painted
// in one colour (run under Wine by scripts/test-windows-platform.sh).
#include "platform/WindowSystem.h"
#include "tests/platform/UnknownWindowChecks.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>
#include <windows.h>

namespace {

using Key = std::pair<UINT, WPARAM>;

// What a test window paints and the keys it received.
struct WindowState {
    COLORREF colour = 0;
    std::vector<Key> keys;
};

LRESULT CALLBACK testWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd, &paint);
        const HBRUSH brush = CreateSolidBrush(state->colour);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        state->keys.emplace_back(message, wParam);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

const wchar_t kClassName[] = L"MirtexWindowSystemTest";

quint64 id(HWND hwnd)
{
    return quint64(reinterpret_cast<quintptr>(hwnd));
}

QColor colourOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Handles this thread's window messages for the time given.
void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (clock.elapsed() < ms);
}

bool pumpUntil(const auto& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= ms)
            return false;
        pump(10);
    }
    return true;
}

// The colour the screen shows at a point of a window's client area.
QColor shownColour(quint64 window, QPoint at)
{
    const QImage shot = grabWindowArea(window, {at, QSize(1, 1)});
    return shot.isNull() ? QColor() : shot.pixelColor(0, 0);
}

// Grabs the area of the window until the pixel at `at` of it shows the colour,
// 2 s at most: under load Wine shows a window or a drawn line a moment late.
bool grabUntilShown(quint64 window, QRect area, QPoint at, const QColor& colour, QImage& shot)
{
    return pumpUntil([&] {
        shot = grabWindowArea(window, area);
        return shot.pixelColor(at) == colour;
    }, 2000);
}

HWND createWindow(WindowState* state, QRect geometry, HWND parent, DWORD style)
{
    // A borderless popup stays out of the X window manager's hands under Wine:
    // managed, it sometimes lands at (0, 0) on a window manager just started.
    return CreateWindowExW(0, kClassName, L"mirtex window test", style, geometry.x(),
                           geometry.y(), geometry.width(), geometry.height(), parent, nullptr,
                           GetModuleHandleW(nullptr), state);
}

// A top level of another thread, with that thread's message loop.
class ForeignWindow {
public:
    explicit ForeignWindow(QRect geometry)
        : m_thread([this, geometry] {
              m_threadId = GetCurrentThreadId();
              m_hwnd = createWindow(&m_state, geometry, nullptr, WS_POPUP | WS_VISIBLE);
              MSG message;
              while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                  TranslateMessage(&message);
                  DispatchMessageW(&message);
              }
          })
    {
        while (!m_hwnd)
            Sleep(5);
    }
    ~ForeignWindow()
    {
        PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }

private:
    WindowState m_state{RGB(128, 128, 0), {}};
    std::atomic<DWORD> m_threadId{0};
    std::atomic<HWND> m_hwnd{nullptr};
    std::thread m_thread;
};

class Win32WindowSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = testWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);
    }

    void TearDown() override
    {
        for (HWND hwnd : m_topLevels)
            DestroyWindow(hwnd);
        pump(50);
    }

    // A borderless top level: its client area is the geometry given.
    HWND topLevel(COLORREF colour, QRect geometry)
    {
        const HWND hwnd = make(colour, geometry, nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
        m_topLevels.push_back(hwnd);
        return hwnd;
    }

    // A top level with a caption and borders, as most programs show.
    HWND framed(COLORREF colour, QRect geometry)
    {
        const HWND hwnd = make(colour, geometry, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN);
        m_topLevels.push_back(hwnd);
        return hwnd;
    }

    HWND child(HWND parent, COLORREF colour, QRect geometry)
    {
        return make(colour, geometry, parent, WS_CHILD | WS_VISIBLE);
    }

    const std::vector<Key>& keysOf(HWND hwnd) const
    {
        return reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))->keys;
    }

private:
    HWND make(COLORREF colour, QRect geometry, HWND parent, DWORD style)
    {
        m_states.push_back(std::make_unique<WindowState>(WindowState{colour, {}}));
        const HWND hwnd = createWindow(m_states.back().get(), geometry, parent, style);
        EXPECT_NE(hwnd, nullptr);
        UpdateWindow(hwnd);
        pump(150);
        return hwnd;
    }

    std::vector<std::unique_ptr<WindowState>> m_states;
    std::vector<HWND> m_topLevels;
};

const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kBlue = RGB(0, 0, 200);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kGrey = RGB(128, 128, 128);

TEST_F(Win32WindowSystemTest, TheWindowBroughtToFrontHasTheFocus)
{
    const HWND a = topLevel(kRed, {60, 60, 200, 150});
    const HWND b = framed(kBlue, {320, 60, 200, 150});
    const HWND inner = child(a, kGreen, {10, 10, 40, 40});
    const HWND innermost = child(inner, kGrey, {5, 5, 10, 10});
    for (HWND target : {a, b, a, b}) {
        EXPECT_TRUE(bringToFront(id(target)));
        EXPECT_EQ(foregroundWindow(), id(target));
        EXPECT_TRUE(pumpUntil([&] { return GetFocus() == target; }, 1000));
    }
    for (HWND descendant : {a, inner, innermost})
        EXPECT_EQ(topLevelWindow(id(descendant)), id(a)) << id(descendant);
    // A child is activated through its top level.
    EXPECT_TRUE(bringToFront(id(innermost)));
    EXPECT_EQ(foregroundWindow(), id(a));
}

TEST_F(Win32WindowSystemTest, TheForegroundPassesBetweenThreads)
{
    const HWND ours = topLevel(kRed, {60, 60, 200, 150});
    const ForeignWindow theirs({320, 60, 200, 150});
    // Held by another thread: ours must join that thread's input to take it.
    ASSERT_TRUE(bringToFront(id(theirs.hwnd())));
    EXPECT_EQ(foregroundWindow(), id(theirs.hwnd()));
    EXPECT_TRUE(bringToFront(id(ours)));
    EXPECT_EQ(foregroundWindow(), id(ours));
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == ours; }, 1000));
    EXPECT_EQ(topLevelWindow(id(theirs.hwnd())), id(theirs.hwnd()));
}

TEST_F(Win32WindowSystemTest, AMinimisedWindowComesBack)
{
    // Framed with a minimise box, as a CAD's main window is: under Wine the X
    // window manager minimises it and Wine follows the manager's state.
    const HWND a = framed(kGreen, {100, 100, 200, 150});
    const HWND inner = child(a, kGrey, {150, 100, 20, 20});
    const HWND other = topLevel(kGrey, {400, 100, 100, 100});
    EXPECT_TRUE(isWindowViewable(id(a)));
    EXPECT_TRUE(isFrameViewable(id(inner)));
    POINT inside{10, 10};
    ClientToScreen(a, &inside);
    // What the screen shows there, whichever window it belongs to.
    const auto shownThere = [&] { return shownColour(id(GetDesktopWindow()), {inside.x, inside.y}); };
    ASSERT_EQ(shownThere(), colourOf(kGreen));

    ShowWindow(a, SW_MINIMIZE);
    ASSERT_TRUE(pumpUntil([&] { return IsIconic(a) != FALSE; }, 2000));
    EXPECT_FALSE(isWindowViewable(id(a)));
    EXPECT_FALSE(isWindowViewable(id(inner)));
    EXPECT_FALSE(isFrameViewable(id(a)));
    EXPECT_FALSE(isFrameViewable(id(inner)));
    EXPECT_TRUE(isWindowViewable(id(other)));
    // Its pixels leave the screen once the window manager has minimised it;
    // then Wine takes in the manager's new state. Restored before that, Wine
    // would think it shown while the manager goes on to hide it: a race of
    // Wine's, not one a window minimised by its user meets.
    EXPECT_TRUE(pumpUntil([&] { return shownThere() != colourOf(kGreen); }, 5000));
    pump(200);

    ASSERT_TRUE(bringToFront(id(other)));
    EXPECT_TRUE(bringToFront(id(a)));
    EXPECT_FALSE(IsIconic(a));
    EXPECT_EQ(foregroundWindow(), id(a));
    EXPECT_TRUE(isWindowViewable(id(a)));
    // Shown again: its client area, wherever the manager put it, is on the screen.
    EXPECT_TRUE(pumpUntil([&] { return shownColour(id(a), {10, 10}) == colourOf(kGreen); }, 2000))
        << "shown " << shownColour(id(a), {10, 10}).name().toStdString();
}

TEST_F(Win32WindowSystemTest, AHiddenWindowIsNotViewable)
{
    const HWND a = topLevel(kGreen, {100, 100, 200, 150});
    const HWND inner = child(a, kGrey, {10, 10, 20, 20});
    ShowWindow(inner, SW_HIDE);
    EXPECT_FALSE(isWindowViewable(id(inner)));
    EXPECT_TRUE(isFrameViewable(id(inner)));
    ShowWindow(a, SW_HIDE);
    EXPECT_FALSE(isWindowViewable(id(a)));
    EXPECT_FALSE(isFrameViewable(id(a)));
}

TEST_F(Win32WindowSystemTest, UnknownWindowsFailQuietly)
{
    const HWND gone = topLevel(kRed, {50, 50, 40, 40});
    DestroyWindow(gone);
    for (const quint64 unknown : {quint64(0x3fffff01), id(gone), quint64(0)})
        expectEveryOperationFailsQuietly(unknown);
    EXPECT_EQ(rootWindow(), id(GetDesktopWindow()));
}

TEST_F(Win32WindowSystemTest, ChildWindowsAndGeometry)
{
    const HWND parent = topLevel(kWhite, {120, 140, 300, 200});
    const HWND first = child(parent, kGreen, {30, 40, 50, 60});
    const HWND second = child(parent, kBlue, {100, 40, 50, 60});
    // The topmost child, whichever was made first.
    for (HWND top : {first, second}) {
        SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        EXPECT_EQ(firstChildWindow(id(parent)), id(top));
    }
    EXPECT_EQ(firstChildWindow(id(first)), 0u);
    EXPECT_EQ(windowSize(id(parent)), QSize(300, 200));
    EXPECT_EQ(windowSize(id(first)), QSize(50, 60));
    EXPECT_EQ(windowScreenPos(id(parent)), QPoint(120, 140));
    EXPECT_EQ(windowScreenPos(id(first)), QPoint(150, 180));

    // With a caption and borders: the client area, inside the frame.
    const HWND withFrame = framed(kBlue, {500, 140, 300, 200});
    RECT outer;
    GetWindowRect(withFrame, &outer);
    const QPoint pos = windowScreenPos(id(withFrame));
    const QSize size = windowSize(id(withFrame));
    EXPECT_GT(pos.y(), outer.top);
    EXPECT_GE(pos.x(), outer.left);
    EXPECT_LT(size.height(), 200);
    EXPECT_LE(pos.x() + size.width(), outer.right);
    EXPECT_LE(pos.y() + size.height(), outer.bottom);
}

TEST_F(Win32WindowSystemTest, GrabShowsWhatIsOnScreenAndBlackBeyondIt)
{
    const HWND below = topLevel(kRed, {100, 100, 240, 180});
    child(below, kGreen, {20, 30, 40, 50});
    const HWND above = topLevel(kBlue, {250, 200, 200, 200});
    ASSERT_TRUE(bringToFront(id(above)));
    QImage shot;
    EXPECT_TRUE(grabUntilShown(id(below), {0, 0, 240, 180}, {155, 105}, colourOf(kBlue), shot));
    ASSERT_EQ(shot.size(), QSize(240, 180));
    // The upper window covers below's area from (150, 100) on.
    const struct {
        QPoint at;
        COLORREF colour;
    } expected[] = {
        {{5, 5}, kRed},     {{20, 30}, kGreen},   {{59, 79}, kGreen}, {{60, 80}, kRed},
        {{145, 105}, kRed}, {{155, 105}, kBlue},  {{150, 100}, kBlue}, {{239, 179}, kBlue},
    };
    for (const auto& e : expected)
        EXPECT_EQ(shot.pixelColor(e.at), colourOf(e.colour)) << e.at.x() << "," << e.at.y();

    // A rectangle inside the window: its own origin.
    const QImage part = grabWindowArea(id(below), {20, 30, 40, 50});
    ASSERT_EQ(part.size(), QSize(40, 50));
    EXPECT_EQ(part.pixelColor(0, 0), colourOf(kGreen));
    EXPECT_EQ(part.pixelColor(39, 49), colourOf(kGreen));

    // Reaching left of the screen's edge: that part is black.
    const int beyond = 130;
    const QImage left = grabWindowArea(id(below), {-beyond, 10, beyond + 20, 10});
    ASSERT_EQ(left.size(), QSize(beyond + 20, 10));
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(left.pixelColor(x, 5), QColor(Qt::black)) << x;
    EXPECT_EQ(left.pixelColor(beyond + 10, 5), colourOf(kRed));
    // The same size on the screen, then wholly beyond it.
    EXPECT_EQ(grabWindowArea(id(below), {0, 0, 8, 8}).pixelColor(7, 7), colourOf(kRed));
    const QImage off = grabWindowArea(id(below), {-5000, -5000, 8, 8});
    ASSERT_EQ(off.size(), QSize(8, 8));
    for (const QPoint p : {QPoint(0, 0), QPoint(7, 7)})
        EXPECT_EQ(off.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_TRUE(grabWindowArea(id(below), {0, 0, 0, 10}).isNull());
}

TEST_F(Win32WindowSystemTest, AFramedWindowIsGrabbedFromItsClientArea)
{
    const HWND w = framed(kGreen, {300, 300, 200, 160});
    ASSERT_TRUE(bringToFront(id(w)));
    const QSize size = windowSize(id(w));
    QImage shot;
    EXPECT_TRUE(grabUntilShown(id(w), QRect(QPoint(0, 0), size), {size.width() / 2, size.height() / 2},
                               colourOf(kGreen), shot));
    ASSERT_EQ(shot.size(), size);
    for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                                QPoint(size.width() - 1, size.height() - 1)})
        EXPECT_EQ(shot.pixelColor(corner), colourOf(kGreen)) << corner.x() << "," << corner.y();
}

TEST_F(Win32WindowSystemTest, PolygonsAreDrawnOnTheWindowItsChildrenAndTheScreen)
{
    const HWND w = topLevel(kWhite, {150, 150, 200, 200});
    // Across the square's upper edge: the pen goes over the child too.
    child(w, kGrey, {60, 10, 80, 30});
    // Wine shows what is drawn on a window of its own process once messages are handled.
    QImage shot;
    const auto shownAt = [&](QPoint at, const QColor& colour) {
        return grabUntilShown(id(w), {0, 0, 200, 200}, at, colour, shot);
    };
    ASSERT_TRUE(bringToFront(id(w)));
    // Painted before the pen draws: a later paint would cover the lines.
    EXPECT_TRUE(shownAt({100, 25}, colourOf(kGrey)));
    const QColor pen(255, 100, 100);
    ASSERT_TRUE(drawPolygon(id(w), {{20, 20}, {180, 20}, {180, 180}, {20, 180}}, pen, 3));
    EXPECT_TRUE(shownAt({100, 180}, pen));
    const struct {
        QPoint at;
        QColor colour;
    } expected[] = {
        {{100, 19}, pen},  {{100, 20}, pen},  {{100, 21}, pen},           {{40, 20}, pen},
        {{20, 100}, pen},  {{180, 100}, pen}, {{100, 180}, pen},          {{100, 100}, colourOf(kWhite)},
        {{40, 18}, colourOf(kWhite)},         {{40, 22}, colourOf(kWhite)}, {{100, 25}, colourOf(kGrey)},
        {{10, 10}, colourOf(kWhite)},
    };
    for (const auto& e : expected)
        EXPECT_EQ(shot.pixelColor(e.at), e.colour) << e.at.x() << "," << e.at.y();

    // On the whole screen: a triangle in screen coordinates lands on the window.
    const QPoint o = windowScreenPos(id(w));
    const QColor green(0, 160, 0);
    ASSERT_TRUE(drawPolygon(rootWindow(), {o + QPoint(60, 60), o + QPoint(140, 60), o + QPoint(100, 140)}, green, 1));
    EXPECT_TRUE(shownAt({100, 60}, green));
    EXPECT_EQ(shot.pixelColor(100, 100), colourOf(kWhite));
    EXPECT_FALSE(drawPolygon(id(w), {{1, 1}}, pen, 3));
}

TEST_F(Win32WindowSystemTest, EscapeReachesTheFocusedWindow)
{
    const HWND other = topLevel(kGrey, {400, 200, 150, 100});
    const HWND w = topLevel(kWhite, {200, 200, 150, 100});
    ASSERT_TRUE(bringToFront(id(w)));
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == w; }, 1000));
    ASSERT_TRUE(injectEscape());
    ASSERT_TRUE(pumpUntil([&] { return keysOf(w).size() >= 2; }, 2000));
    pump(50);
    const std::vector<Key> pressAndRelease{{WM_KEYDOWN, VK_ESCAPE}, {WM_KEYUP, VK_ESCAPE}};
    EXPECT_EQ(keysOf(w), pressAndRelease);
    EXPECT_TRUE(keysOf(other).empty());
}

} // namespace

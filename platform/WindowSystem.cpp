/*
 * X11 backend of the window operations, all sharing one display connection opened lazily. Each
 * public function wraps its Xlib calls in an ErrorTrap, so a window that vanishes mid-call yields
 * a counted error and a 0, false or empty result instead of ending the process. Top levels are
 * found by climbing parents to the window carrying WM_STATE, or by searching a root child's
 * descendants for it. Focus goes through _NET_ACTIVE_WINDOW when a window manager runs, then falls
 * back to mapping and focusing directly. Screen grabs read the root window and convert pixels by
 * the image's masks.
 */
#include "WindowSystem.h"
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <climits>
#include <vector>
// Xlib last: its macros (None, Bool, Status) clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// One connection of our own, opened on first use; null without a display.
Display* display()
{
    // Opened once on the first call and kept for the process; a failed open stays null, so every
    // later call also sees no display.
    static Display* const connection = XOpenDisplay(nullptr);
    return connection;
}

// A global, because an Xlib error handler receives no user data; each ErrorTrap resets it, so
// traps must not be nested.
int g_errorCount = 0;

int countError(Display*, XErrorEvent*)
{
    ++g_errorCount;
    // Xlib ignores the return value; what matters is that the default handler, which exits, is
    // never reached.
    return 0;
}

// Windows of other programs can vanish at any moment; Xlib's default handler
// would end the process on the first BadWindow. Errors inside the scope are
// counted instead.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* d) : m_display(d)
    {
        // Flushing earlier requests first keeps their errors out of this scope's count.
        XSync(m_display, False);
        g_errorCount = 0;
        m_previous = XSetErrorHandler(countError);
    }
    ~ErrorTrap()
    {
        // Syncing before restoring makes errors of requests sent inside the scope arrive while
        // countError is still installed.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed()
    {
        // Errors arrive asynchronously; the sync makes every request sent so far answer before the
        // count is read.
        XSync(m_display, False);
        return g_errorCount != 0;
    }

private:
    Display* m_display;
    XErrorHandler m_previous = nullptr;
};

bool exists(Display* d, Window w, XWindowAttributes* attributes = nullptr)
{
    XWindowAttributes local;
    // Window 0 is refused without a request; a gone window makes XGetWindowAttributes return 0,
    // and its BadWindow goes to the active trap.
    return w != 0 && XGetWindowAttributes(d, w, attributes ? attributes : &local) != 0;
}

// Mapped, and every ancestor too.
bool viewable(Display* d, Window w)
{
    XWindowAttributes attributes;
    // IsViewable, unlike IsMapped, also requires every ancestor to be mapped.
    return exists(d, w, &attributes) && attributes.map_state == IsViewable;
}

Window parentOf(Display* d, Window w)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree fails on a gone window; the child array it allocates is freed even though only
    // the parent is wanted.
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    // The root's parent comes back as 0, which is what ends the climb in clientTopLevel and
    // isFrameViewable.
    return parent;
}

std::vector<Window> childrenOf(Display* d, Window w)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return out;
    // Copied out before XFree releases Xlib's array.
    out.assign(children, children + count); // bottom to top
    if (children)
        XFree(children);
    return out;
}

// The ICCCM state of a managed top level: 1 normal, 3 iconic; -1 when unmanaged.
long wmState(Display* d, Window w)
{
    const Atom wmStateAtom = XInternAtom(d, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long state = -1;
    // Asks for at most two 32-bit items and requires the property's type to be WM_STATE; data is
    // freed even when the checks below reject it.
    if (XGetWindowProperty(d, w, wmStateAtom, 0, 2, False, wmStateAtom, &type, &format, &items, &after, &data)
            == Success
        && data) {
        // Xlib returns format-32 data as an array of long whatever the server's word size, hence
        // the long cast.
        if (type == wmStateAtom && format == 32 && items >= 1)
            state = reinterpret_cast<long*>(data)[0];
        XFree(data);
    }
    return state;
}

// A managed client window below a window manager frame.
Window managedBelow(Display* d, Window frame, int depth)
{
    // A root child that carries WM_STATE is itself the client, as with a window manager that does
    // not reparent.
    if (wmState(d, frame) >= 0)
        return frame;
    // clientTopLevel passes 3, so WM_STATE is sought in the frame and up to three levels of its
    // descendants, depth first from the bottom-most child.
    if (depth == 0)
        return 0;
    for (Window child : childrenOf(d, frame))
        if (Window found = managedBelow(d, child, depth - 1))
            return found;
    return 0;
}

// The program's own top-level window containing w: the ancestor carrying
// WM_STATE under a window manager, else the ancestor whose parent is the root.
Window clientTopLevel(Display* d, Window w)
{
    const Window root = DefaultRootWindow(d);
    // The root and unknown windows have no top level of their own.
    if (w == 0 || w == root || !exists(d, w))
        return 0;
    for (Window current = w;;) {
        // Tested before climbing, so the first managed ancestor is taken and the climb stops below
        // the frame.
        if (wmState(d, current) >= 0)
            return current;
        const Window parent = parentOf(d, current);
        // A window that disappears mid-climb makes parentOf answer 0.
        if (parent == 0)
            return 0;
        if (parent == root) {
            // current is a top level: a frame (look inside it) or the program's own window.
            const Window client = managedBelow(d, current, 3);
            // With no WM_STATE below it, an unmanaged top level is answered as itself.
            return client ? client : current;
        }
        current = parent;
    }
}

bool windowManagerRunning(Display* d)
{
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool running = false;
    if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                           &data)
            == Success
        && data) {
        // The property must name a window that still exists before a window manager is taken to be
        // running.
        running = type == XA_WINDOW && items == 1 && exists(d, reinterpret_cast<Window*>(data)[0]);
        XFree(data);
    }
    return running;
}

Window focusedTopLevel(Display* d)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // None means no focus, and PointerRoot means focus follows the pointer; neither names a
    // window.
    if (focus == None || focus == PointerRoot)
        return 0;
    return clientTopLevel(d, focus);
}

void askWindowManagerToActivate(Display* d, Window client)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // source: a pager, which window managers obey
    event.xclient.data.l[1] = CurrentTime;
    // The request goes to the root with these masks, where the window manager listens for it.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    if (wmState(d, client) == IconicState)
        XMapWindow(d, client); // the ICCCM request to de-iconify
    // Only flushed; the waitUntil that follows in bringToFront syncs as it polls.
    XFlush(d);
}

bool waitUntil(Display* d, int ms, const auto& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // Syncing each round lets the condition's queries see the server's latest state; the
        // condition is tested at least once, even for 0 ms.
        XSync(d, False);
        if (condition())
            return true;
        if (clock.elapsed() >= ms)
            return false;
        QThread::msleep(5);
    }
}

bool isViewable(Display* d, Window w)
{
    XWindowAttributes attributes;
    return exists(d, w, &attributes) && attributes.map_state == IsViewable;
}

void focusDirectly(Display* d, Window client)
{
    // XSetInputFocus on a window that is not viewable raises an error, so the map is awaited for
    // up to 300 ms and checked again.
    XMapRaised(d, client);
    waitUntil(d, 300, [&] { return isViewable(d, client); });
    if (isViewable(d, client))
        XSetInputFocus(d, client, RevertToParent, CurrentTime);
}

int shiftOf(unsigned long mask)
{
    int shift = 0;
    // Counts trailing zero bits; for example, 0xff00 gives 8, and a zero mask gives 0.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    const unsigned long max = mask >> shiftOf(mask);
    // Scales a channel of any width to 0-255: the mask 0xf800 gives max 31, so 31 becomes 255 and
    // 16 becomes 131.
    return int(value * 255 / max);
}

void copyPixels(XImage* image, QImage& target, QPoint at)
{
    // That layout already matches QRgb, so such rows are copied word by word with alpha forced
    // opaque; any other layout is read pixel by pixel through XGetPixel.
    const bool packed = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
                        && image->blue_mask == 0xff && image->byte_order == LSBFirst;
    for (int y = 0; y < image->height; ++y) {
        // Written at the offset of the visible part, since the wanted rectangle may extend past
        // the screen.
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(at.y() + y)) + at.x();
        if (packed) {
            // Rows step by bytes_per_line, which includes the scanline padding.
            const auto* source = reinterpret_cast<const quint32*>(image->data + std::size_t(y) * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x)
                line[x] = 0xff000000u | source[x];
            continue;
        }
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            line[x] = qRgb(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                           channel(pixel, image->blue_mask));
        }
    }
}

short clampToShort(int v)
{
    // XPoint holds shorts; clamping keeps distant points at the edge instead of wrapping, so 40000
    // becomes 32767.
    return short(std::clamp(v, int(SHRT_MIN), int(SHRT_MAX)));
}

} // namespace

quint64 topLevelWindow(quint64 window)
{
    Display* d = display();
    if (!d)
        return 0;
    ErrorTrap trap(d);
    const Window top = clientTopLevel(d, Window(window));
    // Any BadWindow during the climb voids the answer.
    return trap.failed() ? 0 : top;
}

quint64 foregroundWindow()
{
    Display* d = display();
    if (!d)
        return 0;
    ErrorTrap trap(d);
    const Window top = focusedTopLevel(d);
    return trap.failed() ? 0 : top;
}

bool bringToFront(quint64 window)
{
    Display* d = display();
    if (!d)
        return false;
    ErrorTrap trap(d);
    const Window client = clientTopLevel(d, Window(window));
    if (!client)
        return false;
    const auto arrived = [&] { return focusedTopLevel(d) == client; };
    if (windowManagerRunning(d)) {
        askWindowManagerToActivate(d, client);
        // The window manager gets 500 ms, then direct focusing waits up to 300 ms for the map and
        // 200 ms for the focus, so a call can take about one second.
        if (waitUntil(d, 500, arrived))
            return true;
    }
    // No window manager, or one that ignored the request.
    focusDirectly(d, client);
    // An X error anywhere in the scope fails the call even when the focus arrived.
    return waitUntil(d, 200, arrived) && !trap.failed();
}

bool injectEscape()
{
    Display* d = display();
    if (!d)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    // XTEST is a server extension; without it, no key can be faked.
    if (!XTestQueryExtension(d, &event, &error, &major, &minor))
        return false;
    const KeyCode key = XKeysymToKeycode(d, XK_Escape);
    // Keycode 0 means the current keymap has no key that produces Escape.
    if (key == 0)
        return false;
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XFlush(d);
    QThread::msleep(5);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    // Waits until the server has processed the release before reporting success.
    XSync(d, False);
    return true;
}

QImage grabWindowArea(quint64 window, QRect rectInWindow)
{
    Display* d = display();
    if (!d || rectInWindow.isEmpty())
        return {};
    ErrorTrap trap(d);
    const Window root = DefaultRootWindow(d);
    int rootX = 0, rootY = 0;
    Window child = 0;
    // The rectangle is translated to root coordinates because the pixels are read from the root,
    // which shows any windows lying on top.
    if (!exists(d, Window(window))
        || !XTranslateCoordinates(d, Window(window), root, rectInWindow.x(), rectInWindow.y(), &rootX, &rootY, &child)
        || trap.failed())
        return {};
    XWindowAttributes rootAttributes;
    // The root's size bounds the grab, since XGetImage fails on a rectangle that reaches outside
    // its drawable.
    XGetWindowAttributes(d, root, &rootAttributes);
    QImage out(rectInWindow.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    const QRect wanted(QPoint(rootX, rootY), rectInWindow.size());
    // For example, a 100x50 rectangle at root (-30, 10) on a 1920x1080 screen gives shown (0, 10,
    // 70x50), copied at offset (30, 0), so the first 30 columns stay black.
    const QRect shown = wanted & QRect(0, 0, rootAttributes.width, rootAttributes.height);
    if (shown.isEmpty())
        return out;
    XImage* image = XGetImage(d, root, shown.x(), shown.y(), unsigned(shown.width()), unsigned(shown.height()),
                              AllPlanes, ZPixmap);
    // A failed capture gives an empty image, not the black one.
    if (!image)
        return {};
    copyPixels(image, out, shown.topLeft() - wanted.topLeft());
    XDestroyImage(image);
    return out;
}

QPoint windowScreenPos(quint64 window)
{
    Display* d = display();
    if (!d)
        return {};
    ErrorTrap trap(d);
    int x = 0, y = 0;
    Window child = 0;
    if (!exists(d, Window(window))
        || !XTranslateCoordinates(d, Window(window), DefaultRootWindow(d), 0, 0, &x, &y, &child) || trap.failed())
        return {};
    return {x, y};
}

quint64 firstChildWindow(quint64 window)
{
    Display* d = display();
    if (!d || window == 0)
        return 0;
    ErrorTrap trap(d);
    const std::vector<Window> children = childrenOf(d, Window(window));
    if (trap.failed() || children.empty())
        return 0;
    // Children come bottom to top, so the last one is the topmost.
    return children.back();
}

QSize windowSize(quint64 window)
{
    Display* d = display();
    if (!d)
        return {};
    ErrorTrap trap(d);
    XWindowAttributes attributes;
    if (!exists(d, Window(window), &attributes) || trap.failed())
        return {};
    return {attributes.width, attributes.height};
}

bool isWindowViewable(quint64 window)
{
    Display* d = display();
    if (!d)
        return false;
    ErrorTrap trap(d);
    return viewable(d, Window(window)) && !trap.failed();
}

bool isFrameViewable(quint64 window)
{
    Display* d = display();
    if (!d)
        return false;
    ErrorTrap trap(d);
    const Window root = DefaultRootWindow(d);
    Window top = Window(window);
    if (!exists(d, top))
        return false;
    // Each round asks for the parent of the window just reached, stopping at the root's direct
    // child. Under a reparenting window manager that child is the frame, so the frame's own state
    // is what gets tested.
    for (Window parent = parentOf(d, top); parent != 0 && parent != root; parent = parentOf(d, top))
        top = parent;
    return viewable(d, top) && !trap.failed();
}

quint64 rootWindow()
{
    Display* d = display();
    return d ? DefaultRootWindow(d) : 0;
}

bool drawPolygon(quint64 windowOrRoot, const QList<QPoint>& points, QColor color, int penWidth)
{
    Display* d = display();
    if (!d || points.size() < 2)
        return false;
    ErrorTrap trap(d);
    const Window target = Window(windowOrRoot);
    if (!exists(d, target))
        return false;
    XColor pen{};
    // Qt's 0-255 channels are scaled to X's 16-bit range: 255 * 257 = 65535.
    pen.red = quint16(color.red() * 257);
    pen.green = quint16(color.green() * 257);
    pen.blue = quint16(color.blue() * 257);
    // The GC takes the pixel value XAllocColor returns, not the RGB asked for.
    if (!XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &pen))
        return false;
    XGCValues values{};
    values.foreground = pen.pixel;
    // X treats width 0 as a thin line of the server's choosing; widths below 1 become 1.
    values.line_width = std::max(1, penWidth);
    values.line_style = LineSolid;
    values.cap_style = CapButt;
    values.join_style = JoinMiter;
    // Over child windows too: the drawing area of a program or the whole screen.
    values.subwindow_mode = IncludeInferiors;
    const GC gc = XCreateGC(d, target,
                            GCForeground | GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle | GCSubwindowMode,
                            &values);
    std::vector<XPoint> outline;
    for (const QPoint& p : points)
        outline.push_back({clampToShort(p.x()), clampToShort(p.y())});
    // Repeating the first point closes the outline, because XDrawLines draws an open path.
    outline.push_back(outline.front());
    XDrawLines(d, target, gc, outline.data(), int(outline.size()), CoordModeOrigin);
    XFreeGC(d, gc);
    // Drawing errors show up only through the sync inside failed().
    return !trap.failed();
}

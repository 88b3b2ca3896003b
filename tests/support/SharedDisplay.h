#pragma once
// Focus and keys of tests that share one display: a window of a test running
// beside this one may hold the focus for a while, and a key typed into it
// (Escape stops a CAD's running program) would make that other test fail.
#include "platform/WindowSystem.h"

#include <QElapsedTimer>
#include <QThread>

// Brings the window's top level to the front, trying again until it holds the
// focus or `ms` have passed.
inline bool bringToFrontWithin(quint64 window, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!bringToFront(window)) {
        if (clock.elapsed() >= ms)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// Presses Escape with the window's top level in front; false, and nothing
// pressed, when another window keeps the focus.
inline bool pressEscapeIn(quint64 window)
{
    const quint64 top = topLevelWindow(window);
    return top != 0 && bringToFront(top) && foregroundWindow() == top && injectEscape();
}

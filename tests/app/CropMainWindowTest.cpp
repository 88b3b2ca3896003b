// The main window through a crop, as the window manager (openbox under Xvfb)
// shows it: from the minimise until the restore nothing of it, not even its
// frame, may be on the screen, since the CAD's pixels are cut in between.
#include "WindowManagerTestApp.h"
#include "platform/AppPaths.h"
#include "app/Form102.h"
#include "app/Form102CropWindow.h"
#include "platform/WindowSystem.h"
#include "tests/support/QtTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(CropMainWindow, StaysOffTheScreenFromTheMinimiseUntilTheRestore) {
    ASSERT_TRUE(startWindowManagerTest());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppPaths::setExecutableForTesting(dir.path());
    TForm102 form;
    form.show();
    ASSERT_TRUE(waitUntil([&] { return isWindowViewable(form.winId()); }, 5000));
    Form102CropWindow crop(form);

    crop.minimizeMainWindow();
    EXPECT_FALSE(isFrameViewable(form.winId())) << "the minimise returned with the frame still shown";
    // After the picks the window is made the foreground one, then the cut is taken.
    crop.bringMainWindowToFront();
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    while (clock.elapsed() < 500 && !shown) {
        QCoreApplication::processEvents();
        shown = isFrameViewable(form.winId());
        QThread::msleep(10);
    }
    EXPECT_FALSE(shown) << "shown again " << clock.elapsed() << " ms after it was brought to the front";

    crop.restoreMainWindow();
    EXPECT_TRUE(waitUntil([&] { return isWindowViewable(form.winId()); }, 5000));
}

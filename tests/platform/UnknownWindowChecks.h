#pragma once
// What every operation on a window that is not there must do, on each window
// system: fail quietly with false, 0 or an empty result.
#include "platform/WindowSystem.h"
#include <gtest/gtest.h>

inline void expectEveryOperationFailsQuietly(quint64 unknown)
{
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(bringToFront(unknown));
    EXPECT_EQ(topLevelWindow(unknown), 0u);
    EXPECT_TRUE(grabWindowArea(unknown, {0, 0, 5, 5}).isNull());
    EXPECT_EQ(windowScreenPos(unknown), QPoint());
    EXPECT_EQ(firstChildWindow(unknown), 0u);
    EXPECT_FALSE(windowSize(unknown).isValid());
    EXPECT_FALSE(isWindowViewable(unknown));
    EXPECT_FALSE(isFrameViewable(unknown));
    EXPECT_FALSE(drawPolygon(unknown, {{0, 0}, {3, 3}}, Qt::red, 1));
}

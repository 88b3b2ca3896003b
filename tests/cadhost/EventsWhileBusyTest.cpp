#include "cadhost/EventsWhileBusy.h"
#include "tests/support/QtTestSupport.h"

#include <gtest/gtest.h>

// A bus call that reaches the host together with the command starting a long
// program is queued just behind it: the program must still answer it.
TEST(EventsWhileBusy, AnEventQueuedBehindLongWorkIsHandledDuringIt)
{
    testApplication<QCoreApplication>();
    QObject receiver;
    bool answered = false;
    bool answeredWhileBusy = false;
    QMetaObject::invokeMethod(
        &receiver,
        [&] {
            QElapsedTimer clock;
            clock.start();
            while (!answered && clock.elapsed() < 3000) handleEventsWhileBusy();
            answeredWhileBusy = answered;
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(&receiver, [&] { answered = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answeredWhileBusy);
}

#pragma once
// Handling events from inside long work: a running LISP program or a prompt
// waiting for its answer.
#include <QCoreApplication>
#include <QEventLoop>

// Such work runs inside the delivery of a posted event (a command arrives as a
// queued call). Qt's GLib dispatcher only delivers posted events again once a
// new one is posted, so an event posted just before the work began (a bus call
// that arrived with the command) would wait until the work ends; sending the
// posted events first lets the host answer it.
inline void handleEventsWhileBusy(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(flags);
}

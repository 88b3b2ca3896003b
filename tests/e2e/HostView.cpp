/*
 * Reads viewsize, viewctr and screensize from a document through GetVariable and maps drawing
 * points to drawing-area pixels and back. The scale s = size / h is in drawing units per pixel,
 * and y is flipped between the two systems.
 */
#include "HostView.h"
#include <QThread>

#include <cmath>

HostView HostView::of(CadObject& document)
{
    auto variable = [&](const char* name) {
        // An empty reply gives an invalid QVariant, which reads as 0.
        return document.invoke(QStringLiteral("GetVariable"), {QString::fromLatin1(name)}).value(0);
    };
    HostView v;
    v.size = variable("viewsize").toDouble();
    const QList<double> c = toPoint(variable("viewctr"));
    const QList<double> screen = toPoint(variable("screensize"));
    v.centre = {c.value(0), c.value(1)};
    v.w = int(screen.value(0));
    v.h = int(screen.value(1));
    return v;
}

HostView HostView::settled(CadObject& document)
{
    HostView v = of(document);
    // Rereads every 200 ms, at most 25 times, and stops as soon as two consecutive reads are
    // equal.
    for (int waited = 0; waited < 5000; waited += 200) {
        QThread::msleep(200);
        const HostView again = of(document);
        if (again == v)
            break;
        v = again;
    }
    return v;
}

QPointF HostView::toPixel(QPointF p) const
{
    // Example: size 100 and h 500 give s = 0.2, so a point 10 units right of the centre lands at
    // w/2 + 50.
    const double s = size / h;
    return {w / 2.0 + (p.x() - centre.x()) / s, h / 2.0 - (p.y() - centre.y()) / s};
}

QPoint HostView::pixelOf(QPointF p) const
{
    const QPointF c = toPixel(p);
    // floor, not truncation, so a position just left of or above the area gives pixel -1 rather
    // than 0.
    return {int(std::floor(c.x())), int(std::floor(c.y()))};
}

QPointF HostView::pixelCentre(QPoint px) const
{
    const double s = size / h;
    // Inverse of toPixel at the pixel's centre, hence the +0.5.
    return {centre.x() + (px.x() + 0.5 - w / 2.0) * s, centre.y() - (px.y() + 0.5 - h / 2.0) * s};
}

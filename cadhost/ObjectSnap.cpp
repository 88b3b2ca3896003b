/*
 * Measures against the straight edges of lines and polylines: the nearest distance from a point,
 * whether an edge meets a box, and the snap point for a pick. snapPick gathers candidates from
 * every shown entity by the bits of OSMODE. It adds crossings between edges near the pick and
 * keeps the candidate nearest the pick within the aperture.
 */
#include "cadhost/ObjectSnap.h"

#include <QLineF>

#include <cmath>

namespace {

struct Segment {
    QPointF a, b;
};

// The straight pieces of an entity: a line, or a polyline's straight edges.
QList<Segment> segmentsOf(const Entity& e)
{
    // Polyline edges with a nonzero bulge are arcs and are left out, so a polyline made only of
    // arcs gives no segments.
    QList<Segment> out;
    if (e.type == EntityType::Line) out << Segment{{e.points[0].x, e.points[0].y}, {e.points[1].x, e.points[1].y}};
    if (e.type != EntityType::Polyline) return out;
    const qsizetype n = e.points.size();
    // A closed polyline gets one extra edge back to its first vertex. With 3 vertices, an open
    // polyline gives edges 0-1 and 1-2, and a closed one adds 2-0.
    for (qsizetype i = 0; i + 1 < n + (e.closed ? 1 : 0); ++i) {
        const Vertex& p = e.points[i];
        const Vertex& q = e.points[(i + 1) % n];
        if (p.bulge == 0) out << Segment{{p.x, p.y}, {q.x, q.y}};
    }
    return out;
}

double distanceToSegment(QPointF p, const Segment& s)
{
    const QPointF d = s.b - s.a;
    const double len2 = QPointF::dotProduct(d, d);
    // u is where p projects onto the edge, as a fraction of its length, clamped to the ends. A
    // zero-length edge measures to its one point. For segment (0,0)-(10,0) and p (15,3), u is 1.5
    // and clamps to 1, so the distance to (10,0) is about 5.83.
    const double u = len2 > 0 ? std::clamp(QPointF::dotProduct(p - s.a, d) / len2, 0.0, 1.0) : 0.0;
    return QLineF(p, s.a + u * d).length();
}

}  // namespace

std::optional<double> strokeDistance(const Entity& e, QPointF p)
{
    const QList<Segment> segments = segmentsOf(e);
    if (segments.isEmpty()) return std::nullopt;
    double best = distanceToSegment(p, segments[0]);
    for (const Segment& s : segments) best = std::min(best, distanceToSegment(p, s));
    return best;
}

std::optional<bool> strokesMeet(const Entity& e, const QRectF& box)
{
    const QList<Segment> segments = segmentsOf(e);
    if (segments.isEmpty()) return std::nullopt;
    const QLineF edges[] = {{box.topLeft(), box.topRight()}, {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()}, {box.bottomLeft(), box.topLeft()}};
    auto inside = [&](QPointF q) {
        return q.x() >= box.left() && q.x() <= box.right() && q.y() >= box.top() && q.y() <= box.bottom();
    };
    for (const Segment& s : segments) {
        // An edge lying wholly inside the box has its ends inside, and one passing through the box
        // crosses one of its edges.
        if (inside(s.a) || inside(s.b)) return true;
        for (const QLineF& edge : edges)
            if (QLineF(s.a, s.b).intersects(edge, nullptr) == QLineF::BoundedIntersection) return true;
    }
    return false;
}

QPointF snapPick(const Drawing& drawing, QPointF pick, int osmode, double aperture)
{
    if (osmode & osnap::kOff) return pick;
    QList<QPointF> candidates;
    QList<Segment> near;  // the segments within reach, for intersections
    for (const Entity& e : drawing.entities()) {
        if (!e.visible || !drawing.shown(e)) continue;
        for (const Segment& s : segmentsOf(e)) {
            if (osmode & osnap::kEndpoint) candidates << s.a << s.b;
            if (osmode & osnap::kMidpoint) candidates << (s.a + s.b) / 2;
            // Endpoints and midpoints come from every shown edge and are filtered by distance only
            // at the end. Intersections use just the edges within the aperture, which keeps the
            // pair loop small.
            if (distanceToSegment(pick, s) <= aperture) near << s;
        }
        if ((osmode & osnap::kCentre) && (e.type == EntityType::Circle || e.type == EntityType::Arc))
            candidates << QPointF(e.points[0].x, e.points[0].y);
    }
    if (osmode & osnap::kIntersection) {
        for (qsizetype i = 0; i < near.size(); ++i)
            for (qsizetype j = i + 1; j < near.size(); ++j) {
                QPointF x;
                if (QLineF(near[i].a, near[i].b).intersects(QLineF(near[j].a, near[j].b), &x) == QLineF::BoundedIntersection)
                    candidates << x;
            }
    }
    QPointF best = pick;
    // Starting at the aperture means nothing farther away is taken. With <=, a candidate exactly
    // at the aperture counts, and a later one at an equal distance wins. For pick (0,0) and
    // aperture 5, an endpoint at (3,4) is taken and one at (4,4) is not.
    double bestDistance = aperture;
    for (const QPointF& c : candidates) {
        const double d = QLineF(pick, c).length();
        if (d <= bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

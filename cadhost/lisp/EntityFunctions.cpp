// Entities as AutoLISP sees them: enames, DXF association lists (entget,
// entmod, entmake) and selection sets (ssget). Every change goes through the
// host's undo, so a command's changes undo as its one step.
#include "cadhost/lisp/HostHooks.h"
#include "cadhost/CurrentSettings.h"
#include "cadhost/ObjectSnap.h"

#include <QRegularExpression>
#include <cmath>

namespace lisp {

namespace {

// An ename names an entity by its handle; the VERTEX entities of a heavy
// polyline and its SEQEND carry their place after the header (1, 2, ...) too.
Value makeEname(quint64 handle, int subentity = 0)
{
    Value v;
    v.type = Type::Ename;
    // The handle is kept in the 32-bit integer slot and the subentity place in the real slot;
    // enameArg reads the handle back through quint32, so a handle with the top bit set comes back
    // unsigned rather than sign-extended.
    v.i = qint32(handle);
    v.r = subentity;
    return v;
}

quint64 enameArg(const Value& v)
{
    // "lentityp" is the name badArgument reports for a value that is not an ename.
    if (v.type != Type::Ename) badArgument("lentityp", v);
    return quint64(quint32(v.i));
}

// 0 names the entity itself; for a heavy polyline with n vertices, 1..n name its vertices and n+1
// names its SEQEND.
int subentityOf(const Value& ename) { return int(ename.r); }

Value pair(int code, Value v) { return cons(makeInt(code), std::move(v)); }

// Points are written in 3D with z 0; consed after a group code, they give (10 x y 0.0) rather than
// a dotted pair.
Value point3(double x, double y) { return makeList({makeReal(x), makeReal(y), makeReal(0.0)}); }

QString typeName(const Entity& e)
{
    switch (e.type) {
    case EntityType::Line: return "LINE";
    case EntityType::Polyline: return e.heavy ? "POLYLINE" : "LWPOLYLINE";
    case EntityType::Circle: return "CIRCLE";
    case EntityType::Arc: return "ARC";
    case EntityType::Text: return "TEXT";
    }
    // An entity type missing from the switch gets an empty name, which no group 0 filter except
    // "*" matches.
    return {};
}

std::optional<EntityType> typeFromName(const QString& name)
{
    // Matching ignores case, and both polyline names give the same type, so nothing here tells a
    // heavy polyline from a light one.
    const QString n = name.toUpper();
    if (n == "LINE") return EntityType::Line;
    if (n == "LWPOLYLINE" || n == "POLYLINE") return EntityType::Polyline;
    if (n == "CIRCLE") return EntityType::Circle;
    if (n == "ARC") return EntityType::Arc;
    if (n == "TEXT") return EntityType::Text;
    return std::nullopt;
}

Value entityList(const Entity& e)
{
    ListBuilder out;
    out.add(pair(-1, makeEname(e.handle)));
    out.add(pair(0, makeString(typeName(e))));
    // Group 5 is the handle in uppercase hex, e.g. handle 255 gives "FF".
    out.add(pair(5, makeString(QString::number(e.handle, 16).toUpper())));
    out.add(pair(8, makeString(e.layer)));
    // In DXF, 256 is BYLAYER, so that colour is left out, and applyGroups keeps the current colour
    // when no 62 is given.
    if (e.color != 256) out.add(pair(62, makeInt(e.color)));
    // Group 60 is written only for a hidden entity; applyGroups reads any non-zero value as
    // hidden.
    if (!e.visible) out.add(pair(60, makeInt(1)));
    switch (e.type) {
    case EntityType::Line:
        out.add(cons(makeInt(10), point3(e.points[0].x, e.points[0].y)));
        out.add(cons(makeInt(11), point3(e.points[1].x, e.points[1].y)));
        break;
    case EntityType::Polyline:
        if (e.heavy) {  // the header: its 10 is the elevation; the vertices follow it
            out.add(pair(66, makeInt(1)));
            out.add(cons(makeInt(10), point3(0, 0)));
            out.add(pair(70, makeInt(e.closed ? 1 : 0)));
            break;
        }
        // A light polyline: 90 is the vertex count, 70 carries the closed bit, then each vertex is
        // a 2D 10 followed by its own 42, the order applyGroups relies on to pair a bulge with its
        // vertex.
        out.add(pair(90, makeInt(qint32(e.points.size()))));
        out.add(pair(70, makeInt(e.closed ? 1 : 0)));
        for (const Vertex& v : e.points) {
            out.add(cons(makeInt(10), makeList({makeReal(v.x), makeReal(v.y)})));
            out.add(pair(42, makeReal(v.bulge)));
        }
        break;
    case EntityType::Circle:
    case EntityType::Arc:
        out.add(cons(makeInt(10), point3(e.points[0].x, e.points[0].y)));
        out.add(pair(40, makeReal(e.radius)));
        if (e.type == EntityType::Arc) {
            out.add(pair(50, makeReal(e.startAngle)));
            out.add(pair(51, makeReal(e.endAngle)));
        }
        break;
    case EntityType::Text:
        // Text writes its insertion as 10 and its alignment point as 11, with 72 and 73 as the
        // justification that decides whether 11 is tied to 10.
        out.add(cons(makeInt(10), point3(e.insertion.x(), e.insertion.y())));
        out.add(pair(40, makeReal(e.height)));
        out.add(pair(1, makeString(e.text)));
        out.add(pair(50, makeReal(e.rotation)));
        out.add(pair(41, makeReal(e.widthFactor)));
        out.add(pair(7, makeString(e.style)));
        out.add(pair(72, makeInt(e.hJust)));
        out.add(cons(makeInt(11), point3(e.alignmentPoint.x(), e.alignmentPoint.y())));
        out.add(pair(73, makeInt(e.vJust)));
        break;
    }
    return out.take();
}

// Vertex k (1-based) of a heavy polyline, or its SEQEND after the last.
Value subentityList(const Entity& e, int k)
{
    ListBuilder out;
    out.add(pair(-1, makeEname(e.handle, k)));
    // With 3 vertices, k 1..3 give VERTEX lists and k 4 gives the SEQEND, whose -2 group points
    // back to the header; ENTGET never passes a larger k.
    if (k > e.points.size()) {
        out.add(pair(0, makeString("SEQEND")));
        out.add(pair(8, makeString(e.layer)));
        out.add(pair(-2, makeEname(e.handle)));
        return out.take();
    }
    // k is 1-based, so the vertex is at k - 1.
    const Vertex& v = e.points[k - 1];
    out.add(pair(0, makeString("VERTEX")));
    out.add(pair(8, makeString(e.layer)));
    out.add(cons(makeInt(10), point3(v.x, v.y)));
    out.add(pair(42, makeReal(v.bulge)));
    out.add(pair(70, makeInt(0)));
    return out.take();
}

// The number of entities after a heavy polyline's header that belong to it.
int subentityCount(const Entity& e) { return e.heavy ? int(e.points.size()) + 1 : 0; }

double realOf(const Value& v) { return numberArg(v); }

QPointF pointOf(const Value& v)
{
    // The value must start with two numbers; anything else raises a "point" error.
    const std::optional<QPointF> p = pointFromValue(v);
    if (!p) badArgument("point", v);
    return *p;
}

// Applies the groups of a DXF list to the entity; polyline vertices of the
// list replace the entity's when the list has any.
void applyGroups(Entity& e, Value list)
{
    // Vertices are collected apart from the entity, so a list without any 10 group leaves the
    // polyline's vertices untouched.
    QList<Vertex> vertices;
    for (; list.type == Type::List; list = cell(list).cdr) {
        const Value& group = cell(list).car;
        // Each element must be a list headed by an integer code; anything else raises a "consp"
        // error, possibly after earlier groups were already applied to e.
        if (group.type != Type::List || car(group).type != Type::Int) badArgument("consp", group);
        const int code = car(group).i;
        const Value value = cdrOf(group);
        switch (code) {
        case 8: e.layer = stringArg(value); break;
        // The style applies only to texts and is cut to 255 characters; group 1 below is cut to
        // 1024.
        case 7: if (e.type == EntityType::Text) e.style = stringArg(value).left(255); break;
        case 62: e.color = intArg(value); break;
        case 60: e.visible = intArg(value) == 0; break;
        case 1: e.text = stringArg(value).left(1024); break;
        // Group 40 is the height of a text and the radius of anything else.
        case 40: (e.type == EntityType::Text ? e.height : e.radius) = realOf(value); break;
        // The width factor is clamped, e.g. 0 becomes 0.01 and 500 becomes 100.
        case 41: e.widthFactor = std::clamp(realOf(value), 0.01, 100.0); break;
        // Group 50 is a text's rotation and otherwise an arc's start angle.
        case 50: (e.type == EntityType::Text ? e.rotation : e.startAngle) = realOf(value); break;
        case 51: e.endAngle = realOf(value); break;
        // Only bit 1 is read, so 129 closes the polyline and 128 opens it.
        case 70: e.closed = (intArg(value) & 1) != 0; break;
        case 72: e.hJust = intArg(value); break;
        case 73: e.vJust = intArg(value); break;
        // A bulge applies to the vertex collected last, so each 42 must follow its 10; a 42 before
        // any 10 is dropped.
        case 42: if (!vertices.isEmpty()) vertices.last().bulge = realOf(value); break;
        case 10: {
            // The point is parsed before the heavy check, so a malformed 10 raises an error even
            // on a heavy header.
            const QPointF p = pointOf(value);
            if (e.heavy) break;  // a heavy polyline's header holds its elevation, not a vertex
            if (e.type == EntityType::Text) e.insertion = p;
            else if (e.type == EntityType::Polyline) vertices << Vertex{p.x(), p.y(), 0};
            else e.points[0] = Vertex{p.x(), p.y(), 0};
            break;
        }
        case 11: {
            const QPointF p = pointOf(value);
            if (e.type == EntityType::Text) e.alignmentPoint = p;
            else if (e.type == EntityType::Line) e.points[1] = Vertex{p.x(), p.y(), 0};
            break;
        }
        default: break;  // groups the host does not keep
        }
    }
    // The list's vertices replace all the old ones at once; three 10 groups give a three-vertex
    // polyline, whatever it had before.
    if (!vertices.isEmpty()) e.points = vertices;
    // A text placed by its left baseline end keeps its alignment point with it.
    if (e.type == EntityType::Text && e.hJust == 0 && e.vJust == 0) e.alignmentPoint = e.insertion;
}

// A wildcard pattern of AutoLISP's wcmatch kind, reduced to what filters use:
// comma-separated alternatives with * and ?, compared without case.
bool wildcardMatch(const QString& pattern, const QString& text)
{
    // Each comma-separated alternative is tried in turn, trimmed, with no regard to case;
    // "LINE,*POLY*" matches LWPOLYLINE. Qt anchors the converted pattern, so the whole text must
    // match.
    for (const QString& alt : pattern.split(',')) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(alt.trimmed()),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(text).hasMatch()) return true;
    }
    return false;
}

// Every recognised group must pass, so groups combine with AND. Groups other than 0, 8 and 62, and
// malformed groups, are skipped, and a nil filter passes everything.
bool passesFilter(const Entity& e, Value filter)
{
    for (; filter.type == Type::List; filter = cell(filter).cdr) {
        const Value& group = cell(filter).car;
        if (group.type != Type::List || car(group).type != Type::Int) continue;
        const Value value = cdrOf(group);
        switch (car(group).i) {
        case 0: if (!wildcardMatch(stringArg(value), typeName(e))) return false; break;
        case 8: if (!wildcardMatch(stringArg(value), e.layer)) return false; break;
        // The colour must be equal, so (62 . 256) matches only entities left at BYLAYER.
        case 62: if (e.color != intArg(value)) return false; break;
        default: break;
        }
    }
    return true;
}

Value pickSet(QList<quint64> handles)
{
    // Nothing chosen gives nil, which is what ssget returns when nothing is selected.
    if (handles.isEmpty()) return {};
    auto node = std::make_shared<PickSetNode>();
    // A set holds only handles, taken when it is made; later changes to the drawing do not alter
    // it.
    node->handles = std::move(handles);
    return nodeValue(Type::PickSet, std::move(node));
}

const PickSetNode& pickSetArg(const Value& v)
{
    // "lselsetp" is the name badArgument reports for a value that is not a selection set.
    if (v.type != Type::PickSet) badArgument("lselsetp", v);
    return static_cast<const PickSetNode&>(*v.node);
}

struct Selector {
    Interpreter& in;
    HostState& state;
    const HostHooks& hooks;

    QList<quint64> select(const std::function<bool(const Entity&)>& take, const Value& filter) const
    {
        QList<quint64> out;
        for (const Entity& e : state.drawing.entities())
            if (take(e) && passesFilter(e, filter)) out << e.handle;
        return out;
    }
    // Entities lying wholly inside the window of the two corners; a layer
    // that is off or frozen shows nothing to pick.
    QList<quint64> window(QPointF a, QPointF b, const Value& filter) const
    {
        // Normalising lets the two corners be given in either order.
        const QRectF box = QRectF(a, b).normalized();
        return select([&](const Entity& e) {
            // Without the extent hook, or for an entity that has no extent, nothing is taken.
            const std::optional<QRectF> r = hooks.extent ? hooks.extent(e) : std::nullopt;
            // by coordinates: a horizontal line's box has no height, which QRectF::contains refuses
            return e.visible && state.drawing.shown(e) && r && r->left() >= box.left() && r->right() <= box.right() &&
                   r->top() >= box.top() && r->bottom() <= box.bottom();
        }, filter);
    }
    QList<quint64> all(const Value& filter) const
    {
        // Unlike window and crossing, this takes hidden entities and entities on layers not shown;
        // only the filter limits it.
        return select([](const Entity&) { return true; }, filter);
    }
    // Entities inside the box or crossing its edge (a window drawn right to left).
    QList<quint64> crossing(QPointF a, QPointF b, const Value& filter) const
    {
        const QRectF box = QRectF(a, b).normalized();
        return select([&](const Entity& e) {
            if (!e.visible || !state.drawing.shown(e)) return false;
            // When strokesMeet has an answer, it decides. Otherwise boxes that overlap or only
            // touch at an edge count as crossing.
            if (const std::optional<bool> meets = strokesMeet(e, box)) return *meets;
            const std::optional<QRectF> r = hooks.extent ? hooks.extent(e) : std::nullopt;
            return r && r->left() <= box.right() && r->right() >= box.left() && r->top() <= box.bottom() &&
                   r->bottom() >= box.top();
        }, filter);
    }
    // The entity nearest a pick within the pick box, if any.
    std::optional<quint64> picked(QPointF p, const Value& filter) const
    {
        // Without a pick box nothing is hit, so interactive treats every pick as a window's first
        // corner.
        if (!hooks.pickBox) return std::nullopt;
        const double reach = hooks.pickBox();
        std::optional<quint64> best;
        // Starting at the reach keeps anything farther out. Because the test is <=, a later entity
        // at the same distance wins over an earlier one.
        double bestDistance = reach;
        for (const Entity& e : state.drawing.entities()) {
            if (!e.visible || !state.drawing.shown(e) || !passesFilter(e, filter)) continue;
            std::optional<double> d = strokeDistance(e, p);
            if (!d) {
                const std::optional<QRectF> r = hooks.extent ? hooks.extent(e) : std::nullopt;
                if (!r) continue;
                const double dx = std::max({r->left() - p.x(), 0.0, p.x() - r->right()});
                // The distance to the box is 0 inside it; for the box (0,0)-(10,10) and p (13,14),
                // dx is 3, dy is 4 and d is 5.
                const double dy = std::max({r->top() - p.y(), 0.0, p.y() - r->bottom()});
                d = std::hypot(dx, dy);
            }
            if (*d <= bestDistance) {
                best = e.handle;
                bestDistance = *d;
            }
        }
        return best;
    }
    // "オブジェクトを選択:" asked until Enter, as in a CAD, every answer adding to
    // the set: "ALL"; a pick, which takes the object under it or, over empty
    // space, starts a window; a typed point, which starts a window. A window
    // drawn left to right takes what lies wholly inside, right to left also
    // what it crosses. A selection made before the command is taken at once.
    QList<quint64> interactive(const Value& filter) const
    {
        if (!state.pickFirst.isEmpty()) {
            // The earlier selection is emptied as it is used, so it serves one ssget only; handles
            // no longer in the drawing drop out, and the filter still applies.
            const QList<quint64> before = std::exchange(state.pickFirst, {});
            return select([&](const Entity& e) { return before.contains(e.handle); }, filter);
        }
        // Without a way to ask, the evaluation is cancelled.
        if (!hooks.ask) in.cancel();
        QList<quint64> chosen;
        auto add = [&](const QList<quint64>& found) {
            qsizetype added = 0;
            // Handles already chosen, or repeated within found, are skipped; if 5 are found and 2
            // were already chosen, the message reports 5 found, 2 of them duplicates.
            for (quint64 h : found)
                if (!chosen.contains(h)) chosen << h, ++added;
            in.write(added == found.size() ? QString("%1 個を検出\n").arg(found.size())
                                           : QString("%1 個を検出 (%2 個は重複)\n").arg(found.size()).arg(found.size() - added));
        };
        for (;;) {
            const std::optional<PromptAnswer> first = hooks.ask("オブジェクトを選択:", true, std::nullopt);
            // Escape cancels the whole evaluation, not just this selection.
            if (!first) in.cancel();
            const QString typed = first->typed.trimmed();
            // ALL and _ALL, in any case, add everything that passes the filter, and the prompt
            // then repeats.
            if (typed.compare("ALL", Qt::CaseInsensitive) == 0 || typed.compare("_ALL", Qt::CaseInsensitive) == 0) {
                add(all(filter));
                continue;
            }
            // Enter with nothing typed ends the selection; an empty result becomes nil through
            // pickSet.
            if (typed.isEmpty() && !first->pick) return chosen;
            if (first->pick) {
                // A pick that hits nothing falls through, and its point becomes a window's first
                // corner.
                if (const std::optional<quint64> h = picked(*first->pick, filter)) {
                    add({*h});
                    continue;
                }
            }
            const std::optional<QPointF> a = pointFromAnswer(*first);
            if (!a) {  // not understood: asked again, as a CAD does
                in.write("無効な選択です。\n");
                continue;
            }
            // The second corner is asked with a rubber band drawn from the first.
            const std::optional<PromptAnswer> second = hooks.ask("もう一方のコーナーを指定:", true, a);
            if (!second) in.cancel();
            // A second answer that is not a point adds nothing, and the loop asks again.
            if (const std::optional<QPointF> b = pointFromAnswer(*second))
                add(b->x() < a->x() ? crossing(*a, *b, filter) : window(*a, *b, filter));
        }
    }
};

}  // namespace

// The functions keep references to state and hooks, so both must outlive the interpreter; HostLisp
// passes its own members.
void addEntityFunctions(Interpreter& in, HostState& state, const HostHooks& hooks)
{
    in.defineFunction("ENTGET", [&state](Interpreter&, Args& a) {
        needArgs(a, 1, 2);
        const Entity* e = state.drawing.entity(enameArg(a[0]));
        const int k = subentityOf(a[0]);
        // An unknown handle, or a place beyond the entity's subentities, gives nil; any entity
        // other than a heavy polyline has none, so any k above 0 gives nil.
        if (!e || k > subentityCount(*e)) return Value{};
        return k == 0 ? entityList(*e) : subentityList(*e, k);
    });
    // Drawing order; a heavy polyline's VERTEX entities and SEQEND follow its header.
    in.defineFunction("ENTNEXT", [&state](Interpreter&, Args& a) {
        needArgs(a, 0, 1);
        const QList<Entity>& all = state.drawing.entities();
        // With no argument, the first entity in drawing order is returned.
        if (a.empty()) return all.isEmpty() ? Value{} : makeEname(all.first().handle);
        const quint64 handle = enameArg(a[0]);
        const Entity* e = state.drawing.entity(handle);
        if (!e) return Value{};
        const int k = subentityOf(a[0]);
        // With 3 vertices the header steps 0→1→2→3→4 (the SEQEND); from 4 the search moves on to
        // the next entity.
        if (k < subentityCount(*e)) return makeEname(handle, k + 1);
        // The header is found by a linear search; the last entity, or a handle not found, gives
        // nil.
        for (qsizetype i = 0; i + 1 < all.size(); ++i)
            if (all[i].handle == handle) return makeEname(all[i + 1].handle);
        return Value{};
    });
    in.defineFunction("ENTLAST", [&state](Interpreter&, Args& a) {
        needArgs(a, 0, 0);
        const QList<Entity>& all = state.drawing.entities();
        return all.isEmpty() ? Value{} : makeEname(all.last().handle);
    });
    in.defineFunction("ENTUPD", [&state](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        // Only existence is checked: the ename comes back unchanged, or nil.
        return state.drawing.entity(enameArg(a[0])) ? a[0] : Value{};
    });
    in.defineFunction("ENTMOD", [&state, &hooks](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        needList(a[0]);
        Value list = a[0];
        Value head;
        for (; list.type == Type::List; list = cell(list).cdr) {
            const Value& g = cell(list).car;
            // The whole list is scanned, so when several -1 groups are given, the last one names
            // the entity.
            if (g.type == Type::List && car(g).type == Type::Int && car(g).i == -1) head = cdrOf(g);
        }
        // A VERTEX or SEQEND ename gives nil, since only whole entities are changed.
        if (head.type != Type::Ename || subentityOf(head) != 0) return Value{};
        const quint64 handle = enameArg(head);
        const Entity* current = state.drawing.entity(handle);
        if (!current || state.drawing.locked(*current)) return Value{};
        // A copy takes the groups, so a rejected height or a bad group leaves the drawing as it
        // was.
        Entity changed = *current;
        applyGroups(changed, a[0]);
        // The !(height > 0) test also rejects NaN.
        if (changed.type == EntityType::Text && !(changed.height > 0)) return Value{};
        if (changed.type == EntityType::Text && hooks.textInsertion) changed.insertion = hooks.textInsertion(changed);
        // The undo step must record the entity before it is overwritten.
        state.undo.aboutToChangeEntity(state.drawing, handle);
        *state.drawing.entity(handle) = changed;
        return a[0];
    });
    in.defineFunction("ENTMAKE", [&state, &hooks](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        needList(a[0]);
        std::optional<EntityType> type;
        for (Value list = a[0]; list.type == Type::List; list = cell(list).cdr) {
            const Value& g = cell(list).car;
            // The last group 0 with a string decides the type; a missing or unknown type gives
            // nil.
            if (g.type == Type::List && car(g).type == Type::Int && car(g).i == 0 && cdrOf(g).type == Type::Str)
                type = typeFromName(stringOf(cdrOf(g)));
        }
        if (!type) return Value{};
        Entity e;
        e.type = *type;
        // Current settings come first, so groups in the list can override them.
        applyCurrentSettings(state, e);  // groups 8, 62 and 7 of the list override them
        // Lines get two points and circles and arcs one, because applyGroups writes these by
        // index.
        if (e.type == EntityType::Line) e.points = {Vertex{}, Vertex{}};
        if (e.type == EntityType::Circle || e.type == EntityType::Arc) e.points = {Vertex{}};
        applyGroups(e, a[0]);
        if (e.type == EntityType::Text && !(e.height > 0)) return Value{};
        if (e.type == EntityType::Text && hooks.textInsertion) e.insertion = hooks.textInsertion(e);
        // A polyline needs at least two vertices.
        if (e.type == EntityType::Polyline && e.points.size() < 2) return Value{};
        // A layer named in the list that does not exist is created. Because of that, the whole
        // drawing is recorded before the entity is added.
        if (state.drawing.layerIndex(e.layer) < 0) {
            state.undo.aboutToChange(state.drawing);  // a new layer: the step keeps the drawing before it
            state.drawing.addLayer(e.layer);
        }
        state.undo.entityAdded(state.drawing.addEntity(e));
        return a[0];
    });
    in.defineFunction("ENTDEL", [&state](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        const quint64 handle = enameArg(a[0]);
        const Entity* e = state.drawing.entity(handle);
        // Subentities and entities on locked layers are not deleted.
        if (!e || subentityOf(a[0]) != 0 || state.drawing.locked(*e)) return Value{};
        // The whole drawing is recorded before the removal, so undo restores the entity in its
        // place.
        state.undo.aboutToChange(state.drawing);
        state.drawing.removeEntity(handle);
        return a[0];
    });

    in.defineFunction("SSGET", [&state, &hooks](Interpreter& in, Args& a) {
        needArgs(a, 0, 4);
        const Selector s{in, state, hooks};
        if (a.empty()) return pickSet(s.interactive({}));
        // A list as the first argument is a filter for interactive selection and must stand alone.
        if (a[0].type == Type::List) {  // (ssget filter)
            needArgs(a, 1, 1);
            return pickSet(s.interactive(a[0]));
        }
        // The mode ignores case and underscores, so "_x" and "X" both mean X.
        const QString mode = stringArg(a[0]).toUpper().remove('_');
        if (mode == "X") {
            needArgs(a, 1, 2);
            // X takes every entity that passes the filter, hidden or not.
            return pickSet(s.all(a.size() > 1 ? a[1] : Value{}));
        }
        if (mode == "W") {
            needArgs(a, 3, 4);
            // W needs two corner points and takes an optional filter after them.
            return pickSet(s.window(pointOf(a[1]), pointOf(a[2]), a.size() > 3 ? a[3] : Value{}));
        }
        // Any other mode raises an error.
        throw LispError("bad argument type: ssget mode: " + printValue(a[0], true));
    });
    // A selection as if made before the next command (gripped objects are not modelled).
    in.defineFunction("SSSETFIRST", [&state](Interpreter&, Args& a) {
        needArgs(a, 1, 2);
        // A nil or missing second argument clears the pending selection. The return value lists
        // the arguments, with nil when the second is missing.
        state.pickFirst = a.size() == 2 && !a[1].isNil() ? pickSetArg(a[1]).handles : QList<quint64>{};
        return makeList({a[0], a.size() == 2 ? a[1] : Value{}});
    });
    in.defineFunction("SSLENGTH", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        return makeInt(qint32(pickSetArg(a[0]).handles.size()));
    });
    in.defineFunction("SSNAME", [](Interpreter&, Args& a) {
        needArgs(a, 2, 2);
        const QList<quint64>& handles = pickSetArg(a[0]).handles;
        const qint32 i = intArg(a[1]);
        // An index outside 0..size-1 gives nil, and the result always names a whole entity.
        return i >= 0 && i < handles.size() ? makeEname(handles[i]) : Value{};
    });
    in.defineFunction("VLAX-ENAME->VLA-OBJECT", [](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        auto node = std::make_shared<VlaNode>();
        // The path ends in the handle as uppercase hex, the same form as group 5, e.g. 255 gives
        // ".../Entities/FF".
        node->path = "/Documents/1/Entities/" + QString::number(enameArg(a[0]), 16).toUpper();
        node->interfaceName = "IAcadEntity";
        return nodeValue(Type::VlaObject, std::move(node));
    });
}

std::optional<QPointF> pointFromValue(const Value& v)
{
    if (v.type != Type::List) return std::nullopt;
    const Value& x = car(v);
    const Value rest = cdrOf(v);
    // Only the first two numbers count; a z or any further elements are ignored, and (1 2) is also
    // accepted.
    if (!x.isNumber() || rest.type != Type::List || !car(rest).isNumber()) return std::nullopt;
    return QPointF(x.number(), car(rest).number());
}

Value pointValue(QPointF p) { return point3(p.x(), p.y()); }

std::optional<QPointF> pointFromAnswer(const PromptAnswer& answer)
{
    // A pick is returned as given, with no snapping here.
    if (answer.pick) return answer.pick;
    const QStringList parts = answer.typed.trimmed().split(',');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    bool okX = false, okY = false, okZ = true;
    const double x = parts[0].toDouble(&okX), y = parts[1].toDouble(&okY);
    // A third part is parsed only to check that it is a number, and is then dropped; "3,4,5" gives
    // (3,4), while "3,4,a" and "3" give nothing.
    if (parts.size() == 3) parts[2].toDouble(&okZ);
    // Infinite or NaN coordinates are refused like text that does not parse.
    if (!okX || !okY || !okZ || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return QPointF(x, y);
}

}  // namespace lisp

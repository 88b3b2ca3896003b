/*
 * Serves the host's automation object model. Each call is turned into a QDBusMessage and passed to
 * dispatch, whether it comes from the session bus, from another transport or from the in-process
 * LISP bridge. dispatch checks the interface, the call kind (Get, Put or Invoke) and the argument
 * shape, then routes by object path to one handler per object. Handlers read and change the shared
 * HostState, record an undo step before each edit and ask HostUi to refresh. A point pick may
 * finish after the call returns; it then sets delayed and sends its reply through the LateReply
 * callback.
 */
#include "cadhost/AutomationBus.h"

#include "cadhost/CurrentSettings.h"
#include "cadhost/DxfFile.h"
#include "cadhost/ObjectSnap.h"
#include "cadhost/TextGeometry.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

namespace {

const QString kInterface = "org.mirtex.Automation";
const QString kTestInterface = "org.mirtex.CadHostTest";
const QString kDocPath = "/Documents/1";
// Error names are this prefix plus a short tag such as BadArgument; callInProcess keeps only the
// tag after the last dot.
const QString kError = "org.mirtex.Automation.Error.";

QDBusMessage error(const QDBusMessage& m, const QString& name, const QString& text)
{
    return m.createErrorReply(kError + name, text);
}

// Peels nested QDBusVariant layers recursively, so a variant holding a variant holding an int
// yields the int; any other value comes back as it is.
QVariant unwrap(const QVariant& v)
{
    // Only a value whose exact type is QDBusVariant recurses; a type that merely converts to one
    // is returned unchanged.
    if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        return unwrap(v.value<QDBusVariant>().variant());
    return v;
}

// Accepts only integral types and Bool, where true gives 1. Doubles and strings give nullopt
// rather than being converted, so 2.0 is refused where an integer is required.
std::optional<qint64> toInteger(const QVariant& raw)
{
    const QVariant v = unwrap(raw);
    switch (v.metaType().id()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::UChar: case QMetaType::Bool:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

// A double is taken as it is, and any integer accepted by toInteger is widened, e.g. int 5 becomes
// 5.0; strings are refused.
std::optional<double> toReal(const QVariant& raw)
{
    const QVariant v = unwrap(raw);
    if (v.metaType().id() == QMetaType::Double) return v.toDouble();
    if (auto i = toInteger(v)) return double(*i);
    return std::nullopt;
}

// Only a real string is accepted; numbers are never turned into text.
std::optional<QString> toText(const QVariant& raw)
{
    const QVariant v = unwrap(raw);
    if (v.metaType().id() == QMetaType::QString) return v.toString();
    return std::nullopt;
}

// A point arrives either still marshalled as a D-Bus array of doubles or already demarshalled as
// QList<double>. Two or three coordinates are accepted and any Z is dropped, so [1, 2, 7] gives
// (1, 2).
std::optional<QPointF> toPoint(const QVariant& raw)
{
    const QVariant v = unwrap(raw);
    QList<double> xs;
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        // The signature is checked before qdbus_cast, so an argument of another array type is
        // refused instead of being demarshalled as doubles.
        if (arg.currentSignature() != "ad") return std::nullopt;
        xs = qdbus_cast<QList<double>>(arg);
    } else if (v.userType() == qMetaTypeId<QList<double>>()) {
        xs = v.value<QList<double>>();
    } else {
        return std::nullopt;
    }
    if (xs.size() < 2 || xs.size() > 3) return std::nullopt;
    return QPointF(xs[0], xs[1]);
}

// Points go back with Z = 0, in the three-element form that toPoint accepts.
QVariant point3(QPointF p) { return QVariant::fromValue(QList<double>{p.x(), p.y(), 0.0}); }

// An Invoke message holds exactly the member name and one argument array. The array is a
// marshalled av from the bus, or a plain QVariantList from localCall. ok stays false for any other
// shape; an empty list with ok true means a call without arguments.
QVariantList invokeArgs(const QDBusMessage& m, bool& ok)
{
    ok = false;
    if (m.arguments().size() != 2) return {};
    const QVariant v = m.arguments()[1];
    QVariantList out;
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentSignature() != "av") return {};
        out = qdbus_cast<QVariantList>(arg);
    } else if (v.metaType().id() == QMetaType::QVariantList) {
        out = v.toList();
    } else {
        return {};
    }
    // Each element is unwrapped so that the handlers see plain values, not QDBusVariant.
    for (QVariant& x : out) x = unwrap(x);
    ok = true;
    return out;
}

// Get replies wrap the value in a QDBusVariant, so the reply signature is v whatever the
// property's type.
QDBusMessage getReply(const QDBusMessage& m, const QVariant& value)
{
    return m.createReply(QVariant::fromValue(QDBusVariant(value)));
}

// Invoke answers with an array even when the method returns nothing; callInProcess takes that
// array's elements as its result values.
QDBusMessage invokeReply(const QDBusMessage& m, const QVariantList& results = {})
{
    return m.createReply(QVariant(results));  // a QVariantList travels as av
}

QJsonArray pointJson(QPointF p) { return QJsonArray{p.x(), p.y(), 0.0}; }

// Type names used only by the test Entities dump.
const char* typeName(EntityType t)
{
    switch (t) {
    case EntityType::Line: return "LINE";
    case EntityType::Polyline: return "POLYLINE";
    case EntityType::Circle: return "CIRCLE";
    case EntityType::Arc: return "ARC";
    case EntityType::Text: return "TEXT";
    }
    return "";
}

// Entity paths carry the handle in upper-case hexadecimal, e.g. handle 255 gives
// /Documents/1/Entities/FF; dispatch parses it back in base 16.
QString handlePath(quint64 handle) { return kDocPath + "/Entities/" + QString::number(handle, 16).toUpper(); }

}  // namespace

AutomationBus::AutomationBus(HostState& state, HostUi& ui)
    : m_state(state), m_ui(ui)
{
    // Registers the list types so that points (ad) and lists of points (aad, read by AnswerPicks)
    // can be marshalled and demarshalled.
    qDBusRegisterMetaType<QList<double>>();
    qDBusRegisterMetaType<QList<QList<double>>>();
}

QString AutomationBus::introspect(const QString&) const
{
    return {};
}

// Answers are consumed first-in, first-out, one for each pick request.
std::optional<QPointF> AutomationBus::takeAnsweredPick()
{
    if (m_answers.isEmpty()) return std::nullopt;
    return m_answers.takeFirst();
}

namespace {

// A call as the bus would deliver it, for callers that are not on the bus.
QDBusMessage localCall(const QString& path, const QString& kind, const QString& member, const QVariantList& args)
{
    // No service name is set because this message never travels the bus.
    QDBusMessage call = QDBusMessage::createMethodCall(QString(), path, kInterface, kind);
    QVariantList arguments{member};
    // Invoke carries its arguments as one nested list, like av on the bus. Get and Put carry them
    // flat, so Put's value becomes the second argument that dispatch expects.
    if (kind == "Invoke") arguments << QVariant(args);
    else arguments << args;
    call.setArguments(arguments);
    return call;
}

}  // namespace

QDBusMessage AutomationBus::callFromTransport(const QString& path, const QString& kind, const QString& member,
                                              const QVariantList& args, bool& delayed, const LateReply& late)
{
    // m_failCount is left in place here, so injected failures reach this transport just as they
    // reach bus clients.
    return dispatch(localCall(path, kind, member, args), delayed, late);
}

lisp::ObjectReply AutomationBus::callInProcess(const QString& path, const QString& kind, const QString& member,
                                               const QVariantList& args)
{
    const int failCount = std::exchange(m_failCount, 0);  // injected failures are meant for bus clients
    bool delayed = false;
    // The callback discards any late reply, so a pick that the answer queue cannot serve is
    // reported as an error below.
    const QDBusMessage reply = dispatch(localCall(path, kind, member, args), delayed, [](const QDBusMessage&) {});
    // Restoring the count keeps the injected failures pending for the next bus or transport call.
    m_failCount = failCount;
    lisp::ObjectReply out;
    // An error's text keeps only the last segment of its name, e.g.
    // org.mirtex.Automation.Error.BadArgument becomes "BadArgument: ...". An Invoke result is the
    // av list in the first reply argument.
    if (delayed) out.error = "Failed: picks are not available to LISP here";
    else if (reply.type() == QDBusMessage::ErrorMessage) out.error = reply.errorName().section('.', -1) + ": " + reply.errorMessage();
    else if (kind == "Invoke" && !reply.arguments().isEmpty()) out.values = reply.arguments().first().toList();
    else out.values = reply.arguments();
    return out;
}

bool AutomationBus::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    bool delayed = false;
    // The connection is copied into the callback, so a pick answered after this returns can still
    // send its reply.
    const QDBusMessage reply = dispatch(message, delayed, [connection](const QDBusMessage& late) { connection.send(late); });
    // A delayed call returns an empty message, which must not be sent; the real reply goes out
    // later through the callback.
    if (!delayed) connection.send(reply);
    // Returning true claims every message on the registered paths, errors included.
    return true;
}

QDBusMessage AutomationBus::dispatch(const QDBusMessage& m, bool& delayed, const LateReply& late)
{
    const QString path = m.path();
    // /Test is matched before any other check, so test calls skip fault injection and the
    // Get/Put/Invoke argument rules.
    if (path == "/Test" && m.interface() == kTestInterface) return handleTest(m);
    if (m.interface() != kInterface)
        return m.createErrorReply("org.freedesktop.DBus.Error.UnknownInterface", m.interface());
    const QString kind = m.member();
    if (kind != "Get" && kind != "Put" && kind != "Invoke")
        return m.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", kind);
    // Injected failures are counted down before the argument checks, so a malformed call also uses
    // one up. A kind other than "reject" gives RetryLater.
    if (m_failCount > 0) {
        --m_failCount;
        return m_failKind == "reject" ? error(m, "Rejected", "rejected") : error(m, "RetryLater", "busy");
    }
    // The first argument of every Get, Put and Invoke is the member name as a string.
    if (m.arguments().isEmpty() || m.arguments()[0].metaType().id() != QMetaType::QString)
        return error(m, "BadArgument", "member name expected");
    const QString member = m.arguments()[0].toString();
    QVariantList args;
    if (kind == "Invoke") {
        bool ok = false;
        args = invokeArgs(m, ok);
        if (!ok) return error(m, "BadArgument", "arguments must be av");
    } else if (kind == "Put") {
        if (m.arguments().size() != 2) return error(m, "BadArgument", "value expected");
        // Put carries exactly one value after the name, unwrapped here; handlers may then read
        // args[0] without a size check.
        args = {unwrap(m.arguments()[1])};
    } else if (m.arguments().size() != 1) {
        return error(m, "BadArgument", "Get takes the member name only");
    }

    if (path == "/Application") return application(m, kind, member, args);
    if (path == kDocPath) return document(m, kind, member, args);
    // Utility and ModelSpace answer Invoke only; a Get or Put on them falls through to
    // UnknownMember.
    if (path == kDocPath + "/Utility" && kind == "Invoke") return utility(m, member, args, delayed, late);
    if (path == kDocPath + "/ModelSpace" && kind == "Invoke") return modelSpace(m, member, args);
    if (path == kDocPath + "/Layers") return layers(m, kind, member, args);
    if (path.startsWith(kDocPath + "/Layers/")) {
        bool ok = false;
        // The index starts 8 characters after the document path, past "/Layers/", e.g.
        // /Documents/1/Layers/3 gives 3. A non-numeric or out-of-range index falls through to
        // UnknownMember.
        const int index = path.mid(kDocPath.size() + 8).toInt(&ok);
        if (ok && index >= 0 && index < m_state.drawing.layers().size()) return layer(m, index, kind, member, args);
    }
    if (path.startsWith(kDocPath + "/Entities/")) {
        bool ok = false;
        // The hex handle follows "/Entities/" (10 characters). A parsed handle that names no
        // entity or a non-text entity answers Failed, while an unparsable one ends in
        // UnknownMember.
        const quint64 handle = path.mid(kDocPath.size() + 10).toULongLong(&ok, 16);
        const Entity* e = ok ? m_state.drawing.entity(handle) : nullptr;
        if (e && e->type == EntityType::Text) return text(m, handle, kind, member, args);
        if (ok) return error(m, "Failed", "no text entity with that handle");
    }
    return error(m, "UnknownMember", QString("%1 on %2").arg(member, path));
}

QDBusMessage AutomationBus::application(const QDBusMessage& m, const QString& kind, const QString& member, const QVariantList& args)
{
    if (kind == "Get" && member == "ActiveDocument") return getReply(m, QVariant::fromValue(QDBusObjectPath(kDocPath)));
    if (kind == "Get" && member == "HWND") return getReply(m, QVariant::fromValue(m_ui.applicationWindowId()));
    if (kind == "Get" && member == "WindowState") return getReply(m, m_ui.windowState());
    if (kind == "Put" && member == "WindowState") {
        // Only the integers 1, 2 and 3 are accepted; a double such as 2.0 is refused by toInteger.
        const auto s = toInteger(args[0]);
        if (!s || *s < 1 || *s > 3) return error(m, "BadArgument", "WindowState is 1, 2 or 3");
        m_ui.setWindowState(int(*s));
        return m.createReply();
    }
    if (kind == "Invoke" && member == "ZoomCenter") {
        // Point and height are read only when exactly two arguments are given; a height of zero or
        // below is refused.
        const auto p = args.size() == 2 ? toPoint(args[0]) : std::nullopt;
        const auto h = args.size() == 2 ? toReal(args[1]) : std::nullopt;
        if (!p || !h || *h <= 0) return error(m, "BadArgument", "ZoomCenter(point, height)");
        m_state.viewFollowsExtents = false;
        m_state.view.center = *p;
        m_state.view.viewSize = *h;
        m_state.commandLog << QString("ZoomCenter: %1,%2 高さ %3").arg(p->x()).arg(p->y()).arg(*h);
        // Drawn anew before the reply, as a CAD does: the caller may draw over the view at once.
        if (QWidget* view = QWidget::find(WId(m_ui.drawingWindowId()))) view->repaint();
        else m_ui.refresh();
        return invokeReply(m);
    }
    return error(m, "UnknownMember", member);
}

QDBusMessage AutomationBus::document(const QDBusMessage& m, const QString& kind, const QString& member, const QVariantList& args)
{
    if (kind == "Get") {
        // Sub-objects come back as object paths, which dispatch routes to utility, modelSpace and
        // layers.
        if (member == "Utility" || member == "ModelSpace" || member == "Layers")
            return getReply(m, QVariant::fromValue(QDBusObjectPath(kDocPath + "/" + member)));
        if (member == "HWND") return getReply(m, QVariant::fromValue(m_ui.drawingWindowId()));
        return error(m, "UnknownMember", member);
    }
    if (kind != "Invoke") return error(m, "UnknownMember", member);
    if (member == "GetVariable") {
        const auto name = args.size() == 1 ? toText(args[0]) : std::nullopt;
        if (!name) return error(m, "BadArgument", "GetVariable(name)");
        // Names match case-insensitively through upper-casing. VIEWSIZE, VIEWCTR and SCREENSIZE
        // are computed from the view; other names are looked up in intVariables, then
        // textVariables.
        const QString n = name->toUpper();
        if (n == "VIEWSIZE") return invokeReply(m, {m_state.view.viewSize});
        if (n == "VIEWCTR") return invokeReply(m, {point3(m_state.view.center)});
        if (n == "SCREENSIZE")
            return invokeReply(m, {QVariant::fromValue(QList<double>{double(m_state.view.screen.width()), double(m_state.view.screen.height())})});
        if (m_state.intVariables.contains(n)) return invokeReply(m, {m_state.intVariables[n]});
        if (m_state.textVariables.contains(n)) return invokeReply(m, {m_state.textVariables[n]});
        return error(m, "BadArgument", "unknown variable " + *name);
    }
    if (member == "SetVariable") {
        const auto name = args.size() == 2 ? toText(args[0]) : std::nullopt;
        const auto text = args.size() == 2 ? toText(args[1]) : std::nullopt;
        // Two strings are tried as a text variable first, and setTextVariable decides which names
        // it takes. A refusal there is final; an integer value goes on to the check below.
        if (name && text) {
            if (!setTextVariable(m_state, *name, *text)) return error(m, "BadArgument", "SetVariable: refused " + *name);
            return invokeReply(m);
        }
        const auto value = args.size() == 2 ? toInteger(args[1]) : std::nullopt;
        // An integer needs a name already present in intVariables, so SetVariable never creates a
        // variable.
        if (!name || !value || !m_state.intVariables.contains(name->toUpper()))
            return error(m, "BadArgument", "SetVariable(name, value) of a writable variable");
        m_state.intVariables[name->toUpper()] = int(*value);
        return invokeReply(m);
    }
    if (member == "SendCommand") {
        const auto t = args.size() == 1 ? toText(args[0]) : std::nullopt;
        if (!t) return error(m, "BadArgument", "SendCommand(text)");
        m_ui.sendCommand(*t);
        return invokeReply(m);
    }
    if (member == "StartUndoMark" || member == "EndUndoMark") {
        if (!args.isEmpty()) return error(m, "BadArgument", "no arguments");
        if (member == "StartUndoMark") m_state.undo.startMark(m_state.drawing);
        else m_state.undo.endMark();
        return invokeReply(m);
    }
    if (member == "Regen") {
        if (args.size() != 1 || !toInteger(args[0])) return error(m, "BadArgument", "Regen(which)");
        m_ui.refresh();
        return invokeReply(m);
    }
    return error(m, "UnknownMember", member);
}

QDBusMessage AutomationBus::utility(const QDBusMessage& m, const QString& member, const QVariantList& args, bool& delayed,
                                    const LateReply& late)
{
    std::optional<QPointF> base;
    std::optional<QString> prompt;
    // GetPoint takes a prompt alone, or a base point and a prompt; GetCorner needs both. An
    // unparsable base clears the prompt, so that call fails as BadArgument, and so does GetCorner
    // with one argument.
    if (member == "GetPoint" && args.size() == 1) {
        prompt = toText(args[0]);
    } else if ((member == "GetPoint" || member == "GetCorner") && args.size() == 2) {
        base = toPoint(args[0]);
        prompt = toText(args[1]);
        if (!base) prompt.reset();
    } else if (member != "GetPoint" && member != "GetCorner") {
        return error(m, "UnknownMember", member);
    }
    if (!prompt) return error(m, "BadArgument", member + "([base,] prompt)");
    m_state.commandLog << *prompt;
    // A pick is moved by the running object snaps, as in a CAD (the crop switches them off).
    const HostState& state = m_state;
    // Snapping reads OSMODE (0 when unset) and turns the pixel aperture into drawing units through
    // the view scale. Both are read when the pick is answered, since the state is captured by
    // reference.
    auto snapped = [&state](QPointF p) {
        return snapPick(state.drawing, p, state.intVariables.value("OSMODE"), osnap::kAperturePixels * state.view.unitsPerPixel());
    };
    // A queued test answer is served at once and snapped like a real pick, without asking the UI.
    if (const auto answer = takeAnsweredPick()) return invokeReply(m, {point3(snapped(*answer))});
    delayed = true;
    // The message is copied into the callback because m does not outlive this call. The base point
    // goes to the UI only for GetCorner; GetPoint ignores it.
    const QDBusMessage call = m;
    m_ui.startPick(*prompt, member == "GetCorner" ? base : std::nullopt, [call, late, snapped](std::optional<QPointF> p) {
        // A pick that returns no point becomes a Cancelled error.
        late(p ? invokeReply(call, {point3(snapped(*p))}) : error(call, "Cancelled", "cancelled"));
    });
    return {};
}

QDBusMessage AutomationBus::layers(const QDBusMessage& m, const QString& kind, const QString& member, const QVariantList& args)
{
    if (kind == "Get" && member == "Count") return getReply(m, int(m_state.drawing.layers().size()));
    if (kind == "Invoke" && member == "Item") {
        const auto i = args.size() == 1 ? toInteger(args[0]) : std::nullopt;
        // The index must lie in 0 up to the layer count minus one, the same range dispatch accepts
        // for /Layers/ paths.
        if (!i || *i < 0 || *i >= m_state.drawing.layers().size()) return error(m, "BadArgument", "Item(index)");
        return invokeReply(m, {QVariant::fromValue(QDBusObjectPath(kDocPath + "/Layers/" + QString::number(*i)))});
    }
    if (kind == "Invoke" && member == "Add") {
        const auto name = args.size() == 1 ? toText(args[0]) : std::nullopt;
        if (!name || name->isEmpty()) return error(m, "BadArgument", "Add(name)");
        // An undo step is recorded only for a new name; addLayer is called either way, and the
        // index it returns forms the path.
        if (m_state.drawing.layerIndex(*name) < 0) m_state.undo.aboutToChange(m_state.drawing);
        const int i = m_state.drawing.addLayer(*name);
        return invokeReply(m, {QVariant::fromValue(QDBusObjectPath(kDocPath + "/Layers/" + QString::number(i)))});
    }
    return error(m, "UnknownMember", member);
}

QDBusMessage AutomationBus::layer(const QDBusMessage& m, int index, const QString& kind, const QString& member, const QVariantList& args)
{
    // dispatch has already checked the index, so this reference is valid.
    const Layer& l = m_state.drawing.layers()[index];
    if (kind == "Get" && member == "Name") return getReply(m, l.name);
    if (kind == "Get" && member == "Color") return getReply(m, l.color);
    if (kind == "Get" && member == "LayerOn") return getReply(m, l.on);
    if (kind == "Get" && member == "Freeze") return getReply(m, l.frozen);
    if (kind == "Get" && member == "Lock") return getReply(m, l.locked);
    if (kind == "Put" && (member == "LayerOn" || member == "Freeze" || member == "Lock")) {
        const auto b = toInteger(args[0]);
        if (!b) return error(m, "BadArgument", member + " is a boolean");
        // All three flags are copied, so setLayerState receives the one changed flag with the
        // other two unchanged; any non-zero integer means true.
        bool on = l.on, frozen = l.frozen, locked = l.locked;
        (member == "LayerOn" ? on : member == "Freeze" ? frozen : locked) = *b != 0;
        m_state.undo.aboutToChange(m_state.drawing);
        m_state.drawing.setLayerState(index, on, frozen, locked);
        m_ui.refresh();
        return m.createReply();
    }
    if (kind == "Put" && member == "Color") {
        const auto c = toInteger(args[0]);
        if (!c || *c < 1 || *c > 255) return error(m, "BadArgument", "Color is an ACI 1..255");
        // A colour change takes its own undo step for this layer, unlike the flag changes above.
        m_state.undo.aboutToChangeLayerColor(m_state.drawing, index);
        m_state.drawing.setLayerColor(index, int(*c));
        m_ui.refresh();
        return m.createReply();
    }
    return error(m, "UnknownMember", member);
}

QDBusMessage AutomationBus::modelSpace(const QDBusMessage& m, const QString& member, const QVariantList& args)
{
    if (member != "AddText") return error(m, "UnknownMember", member);
    const auto s = args.size() == 3 ? toText(args[0]) : std::nullopt;
    const auto p = args.size() == 3 ? toPoint(args[1]) : std::nullopt;
    const auto h = args.size() == 3 ? toReal(args[2]) : std::nullopt;
    if (!s || !p || !h || *h <= 0) return error(m, "BadArgument", "AddText(text, point, height)");
    Entity e;
    e.type = EntityType::Text;
    // applyCurrentSettings fills the entity in first; the text, points and height set below
    // override anything it set for them.
    applyCurrentSettings(m_state, e);
    // Cut as in a drawing file: a longer text would be laid out again at every call.
    e.text = s->left(kMaxTextLength);
    // Both points start at the given point.
    e.insertion = *p;
    e.alignmentPoint = *p;
    e.height = *h;
    const quint64 handle = m_state.drawing.addEntity(e);
    // The undo step comes after addEntity because the handle is known only then.
    m_state.undo.entityAdded(handle);
    m_ui.refresh();
    return invokeReply(m, {QVariant::fromValue(QDBusObjectPath(handlePath(handle)))});
}

QDBusMessage AutomationBus::text(const QDBusMessage& m, quint64 handle, const QString& kind, const QString& member, const QVariantList& args)
{
    // Changes are made on a copy. The stored entity is replaced only after every check passes, so
    // a refused call leaves it unchanged.
    Entity current = *m_state.drawing.entity(handle);
    if (kind == "Get") {
        if (member == "Visible") return getReply(m, current.visible);
        if (member == "Layer") return getReply(m, current.layer);
        if (member == "Color") return getReply(m, current.color);
        if (member == "ScaleFactor") return getReply(m, current.widthFactor);
        if (member == "Rotation") return getReply(m, current.rotation);
        if (member == "Alignment") return getReply(m, alignmentFromJust(current.hJust, current.vJust));
        if (member == "InsertionPoint") return getReply(m, point3(current.insertion));
        if (member == "TextAlignmentPoint") return getReply(m, point3(current.alignmentPoint));
        if (member == "TextString") return getReply(m, current.text);
        if (member == "Height") return getReply(m, current.height);
        return error(m, "UnknownMember", member);
    }
    Entity changed = current;
    // Put and Rotate are refused on a locked layer, while Get and GetBoundingBox still work.
    if ((kind == "Put" || member == "Rotate") && m_state.drawing.locked(current))
        return error(m, "Failed", "On locked layer");
    // Layer must name an existing layer and stores that layer's own name. Color allows 0 to 256,
    // unlike a layer's 1 to 255; Alignment allows 0 to 14; ScaleFactor and Height must be
    // positive.
    if (kind == "Put") {
        const QVariant& v = args[0];
        bool ok = true;
        if (member == "Visible") { auto b = toInteger(v); ok = b.has_value(); if (ok) changed.visible = *b != 0; }
        else if (member == "Layer") { auto s = toText(v); ok = s && m_state.drawing.layerIndex(*s) >= 0; if (ok) changed.layer = m_state.drawing.layers()[m_state.drawing.layerIndex(*s)].name; }
        else if (member == "Color") { auto c = toInteger(v); ok = c && *c >= 0 && *c <= 256; if (ok) changed.color = int(*c); }
        else if (member == "ScaleFactor") { auto d = toReal(v); ok = d && *d > 0; if (ok) changed.widthFactor = *d; }
        else if (member == "Rotation") { auto d = toReal(v); ok = d.has_value(); if (ok) changed.rotation = *d; }
        else if (member == "Alignment") { auto a = toInteger(v); ok = a && *a >= 0 && *a <= 14; if (ok) justFromAlignment(int(*a), changed.hJust, changed.vJust); }
        // Placed by its alignment point, a text takes no insertion point: it follows below.
        else if (member == "InsertionPoint") { auto p = toPoint(v); ok = p.has_value(); if (ok) changed.insertion = *p; }
        else if (member == "TextAlignmentPoint") { auto p = toPoint(v); ok = p.has_value(); if (ok) changed.alignmentPoint = *p; }
        else if (member == "TextString") { auto s = toText(v); ok = s.has_value(); if (ok) changed.text = s->left(kMaxTextLength); }
        else if (member == "Height") { auto d = toReal(v); ok = d && *d > 0; if (ok) changed.height = *d; }
        else return error(m, "UnknownMember", member);
        if (!ok) return error(m, "BadArgument", member);
    } else if (member == "GetBoundingBox") {
        if (!args.isEmpty()) return error(m, "BadArgument", "no arguments");
        // A text with nothing to draw (empty, or blanks of any kind) has no extents, as in a CAD.
        if (textOutline(current, textFontOf(m_state.drawing, current)).isEmpty())
            return error(m, "Failed", "Null extents");
        // The corners come back as left/top, then right/bottom of the bounds, each with Z = 0.
        const QRectF r = textBounds(current, textFontOf(m_state.drawing, current));
        return invokeReply(m, {point3(QPointF(r.left(), r.top())), point3(QPointF(r.right(), r.bottom()))});
    } else if (member == "Rotate") {
        const auto base = args.size() == 2 ? toPoint(args[0]) : std::nullopt;
        const auto angle = args.size() == 2 ? toReal(args[1]) : std::nullopt;
        if (!base || !angle) return error(m, "BadArgument", "Rotate(base, angle)");
        // Rotates about base by an angle in radians, e.g. the point (2, 0) about (1, 0) by pi/2
        // becomes (1, 1).
        auto turn = [&](QPointF p) {
            const QPointF d = p - *base;
            return *base + QPointF(d.x() * std::cos(*angle) - d.y() * std::sin(*angle),
                                   d.x() * std::sin(*angle) + d.y() * std::cos(*angle));
        };
        changed.insertion = turn(current.insertion);
        changed.alignmentPoint = turn(current.alignmentPoint);
        // The text's own rotation grows by the same angle, so the text turns with its points.
        changed.rotation += *angle;
    } else {
        return error(m, "UnknownMember", member);
    }
    // Every accepted change ends here. The insertion point is recomputed from the changed entity
    // and its font, and the undo step is taken just before the stored entity is overwritten.
    changed.insertion = textInsertionPoint(changed, textFontOf(m_state.drawing, changed));
    m_state.undo.aboutToChangeEntity(m_state.drawing, handle);
    *m_state.drawing.entity(handle) = changed;
    m_ui.refresh();
    // Put answers with an empty reply, Rotate with an empty av.
    return kind == "Put" ? m.createReply() : invokeReply(m);
}

QDBusMessage AutomationBus::handleTest(const QDBusMessage& m)
{
    const QString member = m.member();
    const QVariantList a = m.arguments();
    // Entities and Layers return one compact JSON object per line; a text entity also carries its
    // text, style, height, rotation, width factor, alignment and both points.
    if (member == "Entities") {
        QString out;
        for (const Entity& e : m_state.drawing.entities()) {
            QJsonObject o{{"type", typeName(e.type)}, {"handle", QString::number(e.handle, 16).toUpper()},
                          {"layer", e.layer}, {"colour", e.color}, {"visible", e.visible}};
            if (e.type == EntityType::Text) {
                o["text"] = e.text;
                o["style"] = e.style;
                o["height"] = e.height;
                o["rotation"] = e.rotation;
                o["widthFactor"] = e.widthFactor;
                o["alignment"] = alignmentFromJust(e.hJust, e.vJust);
                o["insertion"] = pointJson(e.insertion);
                o["alignmentPoint"] = pointJson(e.alignmentPoint);
            }
            out += QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n";
        }
        return m.createReply(out);
    }
    if (member == "Layers") {
        QString out;
        for (const Layer& l : m_state.drawing.layers())
            out += QJsonDocument(QJsonObject{{"name", l.name}, {"colour", l.color}, {"on", l.on}, {"frozen", l.frozen},
                                             {"locked", l.locked}}).toJson(QJsonDocument::Compact) + "\n";
        return m.createReply(out);
    }
    if (member == "CommandLog") return m.createReply(m_state.commandLog.join('\n'));
    if (member == "Undo") {
        // Undo is typed on the command line as U and a carriage return, so it runs as the U
        // command does.
        m_ui.sendCommand("U\r");
        return m.createReply();
    }
    // Takes a count and a kind. The count replaces any failures still pending, and the kind
    // chooses between Rejected and RetryLater.
    if (member == "FailNextCalls" && a.size() == 2 && toInteger(a[0]) && toText(a[1])) {
        m_failCount = int(*toInteger(a[0]));
        m_failKind = *toText(a[1]);
        return m.createReply();
    }
    // Expects a marshalled list of points (aad). Entries with fewer than two coordinates are
    // skipped; the rest join the end of the queue, after any answers still waiting.
    if (member == "AnswerPicks" && a.size() == 1 && a[0].userType() == qMetaTypeId<QDBusArgument>()) {
        for (const QList<double>& p : qdbus_cast<QList<QList<double>>>(a[0].value<QDBusArgument>()))
            if (p.size() >= 2) m_answers.append(QPointF(p[0], p[1]));
        return m.createReply();
    }
    if ((member == "SaveDrawing" || member == "OpenDrawing") && a.size() == 1 && toText(a[0])) {
        const QString path = *toText(a[0]);
        if (member == "SaveDrawing")
            return writeDxf(m_state.drawing, path) ? m.createReply() : error(m, "Failed", "cannot write " + path);
        m_ui.openDrawing(path);
        return m.createReply();
    }
    return error(m, "BadArgument", "unknown test call or wrong arguments: " + member);
}

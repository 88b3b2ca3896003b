/*
 * Converts between the socket protocol's values and the QVariants that the host's D-Bus dispatch
 * takes and returns, and turns a dispatch reply message into a reply frame. toVariant and
 * fromVariant roughly invert each other, and replyOf runs fromVariant over every returned value.
 */
#include "cadhost/socketlink/LinkValues.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

namespace hostlink {

namespace {

Reply failure(std::uint32_t id, const QString& name, const QString& message)
{
    Reply r;
    r.id = id;
    r.ok = false;
    r.errorName = name.toStdString();
    r.errorMessage = message.toStdString();
    return r;
}

}  // namespace

std::optional<QVariant> toVariant(const Value& value)
{
    if (std::holds_alternative<Empty>(value)) return QVariant();
    // Values in the 32-bit range become int and the rest qlonglong, so 5 gives an int and
    // 3000000000 a qlonglong.
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return *i >= INT_MIN && *i <= INT_MAX ? QVariant(int(*i)) : QVariant(qlonglong(*i));
    if (const auto* d = std::get_if<double>(&value)) return QVariant(*d);
    if (const auto* b = std::get_if<bool>(&value)) return QVariant(*b);
    if (const auto* s = std::get_if<std::string>(&value)) return QVariant(QString::fromStdString(*s));
    if (const auto* p = std::get_if<Point>(&value))
        return QVariant::fromValue(QList<double>(p->coords.begin(), p->coords.end()));
    if (const auto* h = std::get_if<Handle>(&value)) return QVariant(qulonglong(h->value));
    // Object is the only alternative left here, so std::get cannot throw. A string that is not a
    // valid object path leaves path() empty, and the value is refused.
    const QDBusObjectPath path(QString::fromStdString(std::get<Object>(value).path));
    if (path.path().isEmpty()) return std::nullopt;
    return QVariant::fromValue(path);
}

std::optional<Value> fromVariant(const QVariant& raw)
{
    // A D-Bus variant is unwrapped, and its content is converted in its place.
    if (raw.metaType() == QMetaType::fromType<QDBusVariant>()) return fromVariant(raw.value<QDBusVariant>().variant());
    if (raw.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return Object{raw.value<QDBusObjectPath>().path().toStdString()};
    if (raw.metaType() == QMetaType::fromType<QList<double>>()) {
        const auto xs = raw.value<QList<double>>();
        // Only lists of two or three reals are points, so a list of four gives nullopt.
        if (xs.size() < 2 || xs.size() > 3) return std::nullopt;
        return Point{std::vector<double>(xs.begin(), xs.end())};
    }
    // Unsigned 64-bit values become handles, never integers. An invalid QVariant becomes Empty,
    // and any unlisted type, such as float, gives nullopt.
    switch (raw.metaType().id()) {
    case QMetaType::UnknownType: return Empty{};
    case QMetaType::Bool: return raw.toBool();
    case QMetaType::Double: return raw.toDouble();
    case QMetaType::QString: return raw.toString().toStdString();
    case QMetaType::ULongLong: return Handle{raw.toULongLong()};  // window handles travel as t
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::UChar:
        return std::int64_t(raw.toLongLong());
    default: return std::nullopt;
    }
}

Reply replyOf(std::uint32_t id, const QString& kind, const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) return failure(id, reply.errorName(), reply.errorMessage());
    // For Invoke the results are the list in the first argument, so an Invoke reply with no
    // arguments has no values. Get and Put take every argument as it is.
    const QVariantList values = kind == "Invoke" ? reply.arguments().value(0).toList() : reply.arguments();
    Reply r;
    r.id = id;
    for (const QVariant& v : values) {
        const auto value = fromVariant(v);
        // One value without a socket form fails the whole reply, and values already converted are
        // dropped.
        if (!value)
            return failure(id, "org.mirtex.Automation.Error.Failed",
                           QStringLiteral("a value of type %1 has no form on the socket").arg(v.typeName()));
        r.values.push_back(*value);
    }
    return r;
}

}  // namespace hostlink

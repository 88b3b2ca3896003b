/*
 * Holds the rules of CadObject that do not depend on the transport. These are the call timeout per
 * member, wrapping object properties, building and reading points, and replacing U+0000 in strings
 * before they are sent.
 */
#include "CadValues.h"
#include "CadObject.h"
#include <climits>

int CadObject::timeoutFor(const QString& member)
{
    if (member == QLatin1String("GetPoint") || member == QLatin1String("GetCorner"))
        return INT_MAX; // no limit
    return kCallTimeoutMs;
}

CadObject CadObject::getObject(const QString& member) const
{
    return object(get(member));
}

QVariant point(double x, double y, double z)
{
    return QVariant::fromValue(QList<double>{x, y, z});
}

QList<double> pointOfPlainValue(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<QList<double>>())
        return v.value<QList<double>>();
    if (v.metaType() == QMetaType::fromType<QVariantList>()) {
        QList<double> out;
        for (const QVariant& element : v.toList()) {
            bool ok = false;
            out << element.toDouble(&ok);
            if (!ok)
                throw CadError(QString::fromLatin1(CadErrorName::BadReply), QStringLiteral("not a point"));
        }
        return out;
    }
    throw CadError(QString::fromLatin1(CadErrorName::BadReply),
                   QStringLiteral("not a point: ") + QString::fromLatin1(v.typeName()));
}

QVariant withoutNulls(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QString>() || !value.toString().contains(QChar(0)))
        return value;
    return value.toString().replace(QChar(0), QLatin1Char(' '));
}

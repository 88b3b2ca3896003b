#pragma once
// A late-bound automation object of the CAD, called by member name: on Linux
// an object path on the CAD's bus name (interface org.mirtex.Automation), on
// Windows an IDispatch of the CAD's COM server (CadObjectCom.cpp).
// Every call blocks without dispatching window input, goes through the busy
// policy of the registered message filter, and throws CadError on failure.
#include "CadError.h"
#include <QList>
#include <QString>
#include <QVariant>
#ifdef Q_OS_WIN
#include <memory>
struct IDispatch;
#endif

class CadObject {
public:
    CadObject() = default;
#ifdef Q_OS_WIN
    // Takes over the caller's reference.
    explicit CadObject(IDispatch* dispatch);
    bool isNull() const { return !m_dispatch; }
    IDispatch* dispatch() const { return m_dispatch.get(); }
#else
    CadObject(const QString& service, const QString& path);
    bool isNull() const { return m_path.isEmpty(); }
    const QString& service() const { return m_service; }
    const QString& path() const { return m_path; }
#endif

    // Values come back plain: int, qlonglong, double, bool, QString,
    // QList<double> for points, an integer for window handles (qulonglong on
    // Linux), and objects as QDBusObjectPath on Linux, as CadObject on Windows
    // (wrap them with object() either way).
    QVariant get(const QString& member) const;
    void put(const QString& member, const QVariant& value) const;
    QVariantList invoke(const QString& member, const QVariantList& args = {}) const;

    // A property that is an object, wrapped.
    CadObject getObject(const QString& member) const;
    // An object value of this CAD (a result of get or invoke), wrapped;
    // CadError BadReply when the value is no object.
    CadObject object(const QVariant& value) const;

    // Limits of one call in ms: picks wait for the user without a limit.
    static constexpr int kCallTimeoutMs = 25000;
    static int timeoutFor(const QString& member);

private:
#ifdef Q_OS_WIN
    QVariantList call(unsigned short flags, const QString& member, const QVariantList& args) const;

    std::shared_ptr<IDispatch> m_dispatch;
#else
    QVariantList call(const QString& method, const QVariantList& args, int timeoutMs) const;

    QString m_service, m_path;
#endif
};

// A point for the CAD: three doubles (a D-Bus array, a SAFEARRAY of VT_R8).
QVariant point(double x, double y, double z);
// The elements of a point (or of a 2-element variable such as screensize);
// accepts a QList<double> or a list of numbers, and on Linux a QDBusArgument
// or a QDBusVariant holding one. CadError BadReply for anything else.
QList<double> toPoint(const QVariant& value);

/*
 * Connects to a CAD that is already running and prepares its document for writing. connectCad
 * finds the application with findRunningCad and can raise its window first. secureLoadNoteOnce
 * keeps a static list of folders already noted, so each folder gets at most one note while the
 * process runs. ensureLayer matches layer names ignoring only the case of a–z and leaves an
 * existing layer visible and unlocked.
 */
#include "CadConnection.h"
#include "CadLookup.h"
#include "output/TrustedPaths.h"
#include "platform/WindowSystem.h"
#include <QThread>
#include <exception>

namespace {

// These are the values of the application's WindowState property; the bench in
// bench/round_trip.cpp also puts 3 to maximise.
constexpr int kWindowMinimised = 2;
constexpr int kWindowMaximised = 3;

void activateCad(const CadObject& application)
{
    // Only a minimised window is changed; a normal-sized window keeps its size and is only brought
    // forward.
    if (application.get(QStringLiteral("WindowState")).toInt() == kWindowMinimised)
        application.put(QStringLiteral("WindowState"), kWindowMaximised);
    bringToFront(application.get(QStringLiteral("HWND")).toULongLong());
    QThread::msleep(100);
}

// Only a–z are folded, so names with other letters must match exactly, accented or full-width ones
// included.
QString asciiUpper(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return out;
}

} // namespace

bool connectCad(const QString& progId, CadObject& application, bool activate)
{
    // application is assigned only after the lookup succeeded; any std::exception from the lookup
    // or activation becomes false.
    try {
        const std::optional<CadObject> found = findRunningCad(progId);
        if (!found)
            return false;
        if (activate)
            activateCad(*found);
        application = *found;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Texts on a locked layer refuse every change after their creation, so a road
// would stop half way; on a frozen or off layer they would be made unseen.
// The layer is unlocked, thawed and turned on, and only what differs is written.
void makeUsable(const CadObject& layer)
{
    if (layer.get(QStringLiteral("Lock")).toBool()) layer.put(QStringLiteral("Lock"), false);
    if (layer.get(QStringLiteral("Freeze")).toBool()) layer.put(QStringLiteral("Freeze"), false);
    if (!layer.get(QStringLiteral("LayerOn")).toBool()) layer.put(QStringLiteral("LayerOn"), true);
}

}  // namespace

std::optional<QString> secureLoadNoteOnce(CadObject& document, const QString& folder)
{
    static QStringList noted;
    if (noted.contains(folder)) return std::nullopt;
    int secureLoad = 0;
    QString trusted;
    try {
        // value(0) yields an empty variant when the reply has no values, which reads as 0 and so
        // gives no note.
        secureLoad = document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("SECURELOAD")}).value(0).toInt();
        trusted = document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("TRUSTEDPATHS")}).value(0).toString();
    } catch (const CadError&) {
        return std::nullopt;
    }
    // The folder is remembered only when a note is actually returned, so a folder that is trusted
    // now is checked again on the next call.
    if (secureLoad == 0 || isTrustedFolder(trusted, folder)) return std::nullopt;
    noted << folder;
    return secureLoadNote(secureLoad, folder);
}

bool ensureLayer(CadObject& document, const QString& name, int aci)
{
    const CadObject layers = document.getObject(QStringLiteral("Layers"));
    const int count = layers.get(QStringLiteral("Count")).toInt();
    const QString wanted = asciiUpper(name);
    for (int i = 0; i < count; ++i) {
        const CadObject layer = layers.object(layers.invoke(QStringLiteral("Item"), {i}).value(0));
        if (asciiUpper(layer.get(QStringLiteral("Name")).toString()) == wanted) {
            // A matching layer is recoloured on every call, even when it already has colour aci,
            // and then made usable.
            layer.put(QStringLiteral("Color"), aci);
            makeUsable(layer);
            return true;
        }
    }
    // A new layer keeps name exactly as given, not upper-cased.
    const CadObject added = layers.object(layers.invoke(QStringLiteral("Add"), {name}).value(0));
    added.put(QStringLiteral("Color"), aci);
    return true;
}

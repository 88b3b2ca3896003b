/*
 * Fixture for end-to-end tests of the main window. SetUp creates the test application and a
 * scratch executable folder, then starts a 100 ms timer that records and dismisses any modal
 * message box. Helpers start, kill and restart a CAD host, connect to it and fetch its active
 * document, open the window, fill its table and query the host's entities and command log.
 * ReadOnlyFolder makes a folder unwritable while it lives and, under root, also switches the
 * filesystem uid so the permission bits take effect. TearDown destroys the form while the box
 * watch still runs, since closing the window can raise a message box.
 */
#include "MainWindowE2E.h"

#include "tests/support/QtTestSupport.h"
#include "platform/AppPaths.h"
#include "app/Application.h"
#include "cad/CadConnection.h"
#include "platform/WindowSystem.h"
#include "tests/support/ResultRows.h"
#include "tests/support/ScratchExecutable.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <signal.h>
#include <sys/fsuid.h>
#include <unistd.h>
#include <cstdlib>

namespace {

// The filesystem uid adopted by ReadOnlyFolder when running as root.
constexpr uid_t kNobody = 65534;

// The box as the screen shows it matches the box as Qt draws it: nothing of it
// is left blank or half-painted.
bool shownAsDrawn(QMessageBox* box)
{
    if (!box->isVisible()) return false;
    const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Compares what the screen shows with what Qt renders itself. A null grab or a size mismatch
    // counts as not drawn.
    const QImage shown = grabWindowArea(box->winId(), box->rect()).convertToFormat(QImage::Format_RGB32);
    if (shown.isNull() || shown.size() != drawn.size()) return false;
    qsizetype same = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = drawn.pixel(x, y);
            // A pixel matches when each channel differs by at most 8.
            same += std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8
                && std::abs(qBlue(a) - qBlue(b)) <= 8;
        }
    // At least 98% of pixels must match, e.g. 78400 of a 400×200 box.
    return same >= qsizetype(0.98 * shown.width() * shown.height());
}

}  // namespace

void MainWindowE2E::SetUp()
{
    testApplication<MirtexApplication>();
    ASSERT_TRUE(m_dir.isValid());
    // The executable's folder: the OCR engine files and the programs beside a scratch MIRTEX.
    useScratchExecutableFolder(m_dir.path());
    QObject::connect(&m_boxWatch, &QTimer::timeout, [this] { closeBox(); });
    m_boxWatch.start(100);
}

void MainWindowE2E::TearDown()
{
    form.reset();
    m_boxWatch.stop();
    m_host.stop();
}

void MainWindowE2E::closeBox()
{
    // QPointer turns a box deleted while waiting into null, so it is skipped rather than used.
    QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The timer can fire again while this call waits on the same box; m_inBox prevents handling it
    // twice.
    if (!box || m_inBox) return;
    m_inBox = true;
    const bool drawn = waitUntil([&] { return box && shownAsDrawn(box); }, 5000);
    if (box) {
        // boxes and boxesDrawn grow together, so index i describes the same box in both.
        boxes << box->text();
        boxesDrawn << drawn;
        box->done(0);
    }
    m_inBox = false;
}

void MainWindowE2E::startHost(const char* what, const QString& drawing)
{
    // Including the pid keeps the ProgID, and so the bus name, distinct between concurrent runs.
    m_progId = QStringLiteral("MirtexFaultE2E.%1%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(m_host.start(QStringLiteral(MIRTEX_BIN_DIR "/cadhost"), m_progId, drawing)) << m_host.error().toStdString();
    ASSERT_TRUE(m_host.trustFolder(m_dir.path()));
    ASSERT_TRUE(connectCad(m_progId, m_app, false));
    m_doc = m_app.getObject(QStringLiteral("ActiveDocument"));
}

void MainWindowE2E::killHost()
{
    // SIGKILL acts like a crash. The test then waits for the bus to drop the name, and stop reaps
    // the process.
    ASSERT_EQ(::kill(pid_t(m_host.processId()), SIGKILL), 0);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(waitUntil([&] { return !bus->isServiceRegistered(m_host.busName()).value(); }, 5000));
    m_host.stop();
}

void MainWindowE2E::restartHost(const QString& drawing)
{
    // Restarts under the same ProgID, so the window's TargetProgID still reaches the new host.
    m_host.stop();
    ASSERT_TRUE(m_host.start(QStringLiteral(MIRTEX_BIN_DIR "/cadhost"), m_progId, drawing)) << m_host.error().toStdString();
    ASSERT_TRUE(m_host.trustFolder(m_dir.path()));
    ASSERT_TRUE(connectCad(m_progId, m_app, false));
    m_doc = m_app.getObject(QStringLiteral("ActiveDocument"));
}

void MainWindowE2E::openWindow()
{
    form = std::make_unique<TForm102>();
    form->TargetProgID = m_progId;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void MainWindowE2E::fillTable(const QList<TableRow>& rows)
{
    form->OcrResultLines.clear();
    TGridModel& g = form->Grid;
    // Row 0 is the header, so grid row r holds rows[r-1] and its OCR line is numbered r-1, all
    // with the same fixed box.
    g.setRowCount(int(rows.size()) + 1);
    for (int r = 1; r <= rows.size(); ++r) {
        const TableRow& row = rows[r - 1];
        form->OcrResultLines << QString::number(r - 1) + QStringLiteral(": ") + row.text
                + QStringLiteral(": (0,0),(10,0),(10,5),(0,5)");
        setResultRow(g, r, row);
    }
    form->Button1->setEnabled(true);
    form->Button9->setEnabled(true);
}

QList<QJsonObject> MainWindowE2E::textsOn(const QString& layer)
{
    QList<QJsonObject> out;
    for (const QJsonObject& e : m_host.entities())
        if (e[QStringLiteral("layer")].toString() == layer) out << e;
    return out;
}

bool MainWindowE2E::waitForTexts(const QString& layer, qsizetype count, int timeoutMs)
{
    // Waits until the layer holds exactly count entities, not at least count.
    return waitUntil([&] { return textsOn(layer).size() == count; }, timeoutMs);
}

bool MainWindowE2E::commandSent(const QString& word) { return m_host.commandLog().contains(word); }

QStringList MainWindowE2E::folderFiles() const
{
    return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : m_path(path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                    | QFile::ReadOther | QFile::ExeOther);
    if (geteuid() == 0) {
        // setfsuid returns the previous id, and passing -1 changes nothing, so the second call
        // reports whether the switch took effect.
        setfsuid(kNobody);
        m_switchedUser = setfsuid(uid_t(-1)) == kNobody;
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // Switches the uid back first, then leaves the folder owner-only read/write/execute, whatever
    // it was before.
    if (m_switchedUser) setfsuid(0);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool ReadOnlyFolder::holds() const
{
    QFile probe(m_path + QStringLiteral("/probe"));
    // The folder holds when a probe file cannot be created; a probe that was created is removed.
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.remove();
    return false;
}

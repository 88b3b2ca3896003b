// The client against the reference CAD host process on the private bus.
#include "tests/support/QtTestSupport.h"
#include "../e2e/CadHostProcess.h"
#include "cad/CadConnection.h"
#include "cad/CadObject.h"
#include "cad/MessageFilter.h"
#include "tests/support/SharedDisplay.h"
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <atomic>
#include <thread>

namespace {

// A drawing with the layers "0" and "mirtex" (colour 5).
const char kDxf[] = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
                    "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                    "0\nLAYER\n2\nmirtex\n70\n0\n62\n5\n6\nCONTINUOUS\n"
                    "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";

// Each test starts its own host process with a fresh copy of the drawing and a fresh program id,
// connects an application object and its active document, and stops the host in TearDown.
class CadHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Creates the QApplication once for the whole suite, before any fixture's SetUp runs.
        testApplication<QApplication>();
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString dxf = m_dir.filePath("layers.dxf");
        QFile f(dxf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kDxf);
        f.close();
        // The suite-wide counter gives every test its own id, for example MirtexHostTest.Cad1 and
        // then MirtexHostTest.Cad2, so no two tests in one run share one.
        m_progId = QStringLiteral("MirtexHostTest.Cad%1").arg(++s_counter);
        // If the start fails, the process wrapper's error text is printed with the assertion.
        ASSERT_TRUE(m_host.start(QStringLiteral(MIRTEX_BIN_DIR "/cadhost"), m_progId, dxf)) << qPrintable(m_host.error());
        // The connection is made without activating the host window, because one test compares
        // connecting with and without activation.
        ASSERT_TRUE(connectCad(m_progId, m_app, false));
        m_doc = m_app.getObject(QStringLiteral("ActiveDocument"));
    }
    void TearDown() override
    {
        // Clears any message filter a test registered before the host stops, so the next test
        // starts with none.
        registerMessageFilter(nullptr);
        m_host.stop();
    }

    // Sends a method straight to the host's control object at /Test over the session bus,
    // bypassing the CAD objects; it blocks for up to 25 seconds, and because auto-start is off, a
    // stopped host yields an error reply rather than a new process.
    QDBusMessage test(const QString& method, const QVariantList& args = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(m_host.busName(), "/Test", "org.mirtex.CadHostTest", method);
        call.setAutoStartService(false);
        call.setArguments(args);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 25000);
    }
    QList<QJsonObject> layers()
    {
        QList<QJsonObject> out;
        // The Layers reply is one string holding a JSON object per line; empty lines are skipped,
        // and a line that fails to parse becomes an empty object instead of being dropped.
        for (const QString& line : test("Layers").arguments().value(0).toString().split('\n', Qt::SkipEmptyParts))
            out << QJsonDocument::fromJson(line.toUtf8()).object();
        return out;
    }

    static int s_counter;
    QTemporaryDir m_dir;
    QString m_progId;
    CadHostProcess m_host;
    CadObject m_app, m_doc;
};
int CadHostTest::s_counter = 0;

TEST_F(CadHostTest, ActivateMaximisesAMinimisedCad)
{
    // The window manager acts on a state change in its own time: poll for it.
    m_app.put("WindowState", 2);
    ASSERT_TRUE(waitUntil([&] { return m_app.get("WindowState").toInt() == 2; }, 5000));
    CadObject again;
    ASSERT_TRUE(connectCad(m_progId, again, false));
    // A short pause gives an unwanted state change time to show before the second connection's
    // state is read.
    QThread::msleep(300);
    EXPECT_EQ(again.get("WindowState").toInt(), 2); // without activate: left alone
    // The same host is connected to again, this time with activation, which must change its window
    // state and bring it to the front.
    ASSERT_TRUE(connectCad(m_progId, again, true));
    EXPECT_TRUE(waitUntil([&] { return again.get("WindowState").toInt() == 3; }, 5000));
    // The comparison uses the top-level window that holds the reported handle, not the handle
    // itself.
    const quint64 window = topLevelWindow(again.get("HWND").toULongLong());
    EXPECT_TRUE(waitUntil([&] { return foregroundWindow() == window; }, 5000));
}

TEST_F(CadHostTest, EnsureLayerMatchesOnlyAsciiCase)
{
    // Counts are taken relative to the drawing's starting layers, so each case only states how
    // many layers it adds.
    const int before = int(layers().size());
    const std::tuple<QString, int, int> cases[] = {
        {"MIRTEX", 30, 0},                           // recolours "mirtex"
        {"mirtex", 1, 0},
        {QString::fromUtf8("ＭＩＲＴＥＸ"), 40, 1}, // full-width: a new layer
        {QString::fromUtf8("MIRTÉX"), 50, 1},
        {QString::fromUtf8("mirtéx"), 60, 1},        // é is no ASCII letter: differs from É
    };
    int added = 0;
    // The cases build on each other in order: "MIRTEX" and "mirtex" both find the existing layer
    // and add none, and each of the three non-ASCII spellings adds one, so added ends at 3.
    for (const auto& [name, aci, adds] : cases) {
        EXPECT_TRUE(ensureLayer(m_doc, name, aci));
        added += adds;
        EXPECT_EQ(layers().size(), before + added) << name.toStdString();
    }
    // Only "mirtex" is checked, because its colour must be the one from the second case, 1, which
    // replaced the 30 from the first.
    for (const QJsonObject& layer : layers()) {
        const QString name = layer.value("name").toString();
        if (name == "mirtex")
            EXPECT_EQ(layer.value("colour").toInt(), 1);
    }
}

TEST_F(CadHostTest, BusyCallsAreRetriedEverySecondRejectedOnesFailAtOnce)
{
    const auto filter = std::make_shared<TMessageFilter>();
    filter->RegisterFilter();
    // The host answers the next three calls busy, so with one retry per second GetVariable
    // succeeds only after at least 3000 ms.
    test("FailNextCalls", {3, QStringLiteral("retry")});
    QElapsedTimer clock;
    clock.start();
    EXPECT_GT(m_doc.invoke("GetVariable", {QStringLiteral("VIEWSIZE")}).value(0).toDouble(), 0);
    EXPECT_GE(clock.elapsed(), 3000);

    // One rejected call must end in CallRejected in under 500 ms instead of being retried.
    test("FailNextCalls", {1, QStringLiteral("reject")});
    clock.restart();
    try {
        m_doc.invoke("GetVariable", {QStringLiteral("VIEWSIZE")});
        ADD_FAILURE() << "a rejected call succeeded";
    } catch (const CadError& e) {
        EXPECT_EQ(e.name(), QString::fromLatin1(CadErrorName::CallRejected));
    }
    EXPECT_LT(clock.elapsed(), 500);
    filter->RevokeFilter();
}

TEST_F(CadHostTest, AnEscapeCancelsAPick)
{
    // The handle is read before the pick starts, because the main thread then stays blocked in
    // GetPoint until the pick ends.
    const quint64 main = m_app.get("HWND").toULongLong();
    // A window of a test running beside this one may hold the focus for a
    // while: the key is pressed again, with the host in front, until the pick ends.
    std::atomic<bool> ended{false};
    std::thread escape([&] {
        // The helper sends at most 20 presses, half a second apart, so it gives up after about ten
        // seconds if the pick never ends.
        for (int tries = 0; tries < 20 && !ended; ++tries) {
            QThread::msleep(500);
            // The flag is checked again after the sleep, so no key is sent once the pick has
            // ended.
            if (ended) break;
            pressEscapeIn(main);
        }
    });
    try {
        m_doc.getObject("Utility").invoke("GetPoint", {QStringLiteral("pick: ")});
        ADD_FAILURE() << "the pick was not cancelled";
    } catch (const CadError& e) {
        EXPECT_EQ(e.name(), QString::fromLatin1(CadErrorName::Cancelled));
    }
    // The flag is set before join so the helper leaves its loop; it may still be sleeping, so join
    // can wait up to half a second.
    ended = true;
    escape.join();
}

TEST_F(CadHostTest, AHostKilledDuringAPickEndsTheCall)
{
    // Stops the host half a second into the pick, while the main thread is blocked in GetPoint.
    std::thread killer([this] {
        QThread::msleep(500);
        m_host.stop();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(m_doc.getObject("Utility").invoke("GetPoint", {QStringLiteral("pick: ")}), CadError);
    // The blocked call must end with a CadError within six seconds, not hang.
    EXPECT_LT(clock.elapsed(), 6000);
    killer.join();
    CadObject gone;
    // Once the host has stopped, its program id can no longer be connected to.
    EXPECT_FALSE(connectCad(m_progId, gone, false));
}

} // namespace

// The demo's window layout: the host with the sample drawing and the main
// window, placed by scripts/demo-layout.sh, stand side by side on the screen,
// so the stay-on-top main window hides nothing of the drawing.
#include "CadHostProcess.h"
#include "app/Application.h"
#include "app/Form102.h"
#include "cad/CadConnection.h"
#include "cad/CadObject.h"
#include "platform/AppPaths.h"
#include "platform/WindowSystem.h"
#include "tests/support/QtTestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(DemoLayout, MainWindowStandsBesideTheDrawing) {
    testApplication<MirtexApplication>();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The executable folder is pointed at a scratch directory, so whatever the application
    // resolves against that folder lands in the temporary directory for this run.
    AppPaths::setExecutableForTesting(dir.path());
    // The process id makes the program id unique per run, so concurrent runs do not connect to one
    // another's hosts.
    const QString progId = QStringLiteral("MirtexDemoLayout.%1").arg(QCoreApplication::applicationPid());
    CadHostProcess host;
    ASSERT_TRUE(host.start(QStringLiteral(MIRTEX_BIN_DIR "/cadhost"), progId,
                           QStringLiteral(MIRTEX_SOURCE_DIR "/samples/plan.dxf")))
        << host.error().toStdString();
    CadObject application;
    ASSERT_TRUE(connectCad(progId, application, false));
    // The host's window handle is read through the automation object as a number, so it can be
    // handed to the shell script as text.
    const quint64 hostWindow = application.get(QStringLiteral("HWND")).toULongLong();
    // The placement needs the host's window already viewable, so the test waits up to five seconds
    // for it.
    ASSERT_TRUE(waitUntil([&] { return isWindowViewable(hostWindow); }, 5000));
    TForm102 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QProcess place;
    place.setWorkingDirectory(QStringLiteral(MIRTEX_SOURCE_DIR));
    // The script is sourced and its function called with the two window ids as "$1" and "$2"; the
    // extra "sh" argument fills "$0".
    place.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral(". scripts/demo-layout.sh; mirtex_place_beside \"$1\" \"$2\""),
                                       QStringLiteral("sh"), QString::number(hostWindow), QString::number(form.winId())});
    // The script gets twenty seconds; a non-zero exit fails the test and prints its error output.
    ASSERT_TRUE(place.waitForFinished(20000));
    ASSERT_EQ(place.exitCode(), 0) << place.readAllStandardError().toStdString();

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto hostRect = [&] { return QRect(windowScreenPos(hostWindow), windowSize(hostWindow)); };
    // The window manager reports the new places in its own time.
    EXPECT_TRUE(waitUntil([&] { return !form.frameGeometry().intersects(hostRect()); }, 5000))
        << "host " << hostRect().x() << "," << hostRect().y() << " " << hostRect().width() << "x"
        << hostRect().height() << ", main window frame " << form.frameGeometry().x() << "," << form.frameGeometry().y();
    EXPECT_TRUE(screen.contains(form.frameGeometry())) << "the main window is whole on the screen: " << form.frameGeometry().x() << "," << form.frameGeometry().y() << " " << form.frameGeometry().width() << "x" << form.frameGeometry().height();
    EXPECT_TRUE(screen.contains(hostRect())) << "the drawing is whole on the screen";
    // The drawing must keep at least half the screen width, e.g. 960 of 1920 pixels.
    EXPECT_GE(hostRect().width(), screen.width() / 2) << "the drawing keeps the larger part";
}

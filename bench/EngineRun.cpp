/*
 * Runs the OCR engine on an image with all status output discarded and times the run, and sets up
 * the benchmark application from the command line.
 */
#include "EngineRun.h"

#include "app/StatusMemo.h"
#include "capture/OcrBinding.h"
#include "platform/AppPaths.h"

#include <QElapsedTimer>

namespace {

class QuietMemo : public IStatusMemo {
public:
    void addLine(const QString&) override {}
    void clear() override {}
    void processMessages() override {}
    void information(const QString&) override {}
};

int& offscreenUnlessSet(int& argc)
{
    // This is called inside the base-class initializer, so the platform variable is set before
    // QGuiApplication is constructed; a platform that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

}  // namespace

EngineReading readWithEngine(const QImage& image)
{
    QuietMemo memo;
    EngineReading r;
    QString flagged;
    QElapsedTimer timer;
    timer.start();
    ocrBitmapSL(image, r.results, flagged, memo);
    r.seconds = timer.nsecsElapsed() / 1e9;
    return r;
}

EngineBenchApp::EngineBenchApp(int& argc, char** argv)
    : QGuiApplication(offscreenUnlessSet(argc), argv), args(arguments().mid(1))
{
    AppPaths::setExecutableForTesting(applicationDirPath());
    // removeAll both tests for a flag and strips every copy of it, so args ends up holding only
    // the other arguments.
    verbose = args.removeAll(QStringLiteral("-v")) > 0;
    withTesseract = args.removeAll(QStringLiteral("--no-tesseract")) == 0;
}

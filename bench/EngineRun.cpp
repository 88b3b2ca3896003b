#include "EngineRun.h"

#include "app/StatusMemo.h"
#include "capture/OcrBinding.h"

#include <QElapsedTimer>

namespace {

class QuietMemo : public IStatusMemo {
public:
    void addLine(const QString&) override {}
    void clear() override {}
    void processMessages() override {}
    void information(const QString&) override {}
};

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

// Small lettering read enlarged, end to end: the real main window's "切り取り"
// against a real CAD host zoomed out until its texts are about 8 pixels high.
// The crop must zoom the host tile by tile, read the texts where they are, and
// leave the host's view as the user had it, also when the host dies midway.
#include "HostView.h"
#include "MainWindowE2E.h"
#include "../../bench/corpus/CorpusDxf.h"
#include "cad/CadConnection.h"
#include "ocrengine/samples/TextSamples.h"
#include "platform/AppPaths.h"
#include "results/ResultReader.h"
#include "tests/support/QtTestSupport.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cmath>
#include <signal.h>
#include <thread>

namespace {

struct Lettering {
    QString text;
    QPointF insertion;  // left end of the baseline
};

// 24 units high, read at 3 units a pixel: 8-pixel lettering.
constexpr double kHeight = 24;
constexpr double kUnitsPerPixel = 3;
const QList<Lettering> kLettering = {
    {QStringLiteral("平面図 S=1/100"), {60, 1260}},
    {QStringLiteral("鉄筋コンクリート造"), {60, 1080}},
    {QStringLiteral("GL+1,200"), {60, 900}},
    {QStringLiteral("ALC PANEL 100"), {600, 900}},
    {QStringLiteral("居間 台所 寝室"), {600, 1260}},
    {QStringLiteral("外壁 t=100"), {1100, 1080}},
};
const QRectF kRegion(30, 850, 1500, 480);  // x, y of the lower-left corner, w, h
const QString kEnlargedMemo = QStringLiteral("倍に拡大して読み取りました");

class ZoomCropE2E : public MainWindowE2E {
protected:
    void SetUp() override
    {
        MainWindowE2E::SetUp();
        CorpusDxf dxf;
        dxf.addLayer(QStringLiteral("TEXT"), 7);
        for (const Lettering& l : kLettering)
            dxf.addText(QStringLiteral("TEXT"), l.text, l.insertion, kHeight, 0, 7);
        m_drawing = m_dir.filePath(QStringLiteral("small.dxf"));
        ASSERT_TRUE(dxf.save(m_drawing));
    }

    // A host under a ProgID of its own; an AutoCAD one takes the export road.
    void startHostAs(const QString& progId)
    {
        m_progId = progId + QString::number(QCoreApplication::applicationPid());
        ASSERT_TRUE(m_host.start(QStringLiteral(MIRTEX_BIN_DIR "/cadhost"), m_progId, m_drawing))
            << m_host.error().toStdString();
        ASSERT_TRUE(connectCad(m_progId, m_app, false));
        m_doc = m_app.getObject(QStringLiteral("ActiveDocument"));
    }

    // The user's view: the region in the middle at unitsPerPixel; returns it settled.
    HostView zoomTo(double unitsPerPixel)
    {
        const HostView v = HostView::settled(m_doc);
        m_app.invoke(QStringLiteral("ZoomCenter"),
                     {point(kRegion.center().x(), kRegion.center().y(), 0), unitsPerPixel * v.h});
        return HostView::of(m_doc);
    }

    void crop()
    {
        m_host.answerPicks({{kRegion.left(), kRegion.bottom()}, {kRegion.right(), kRegion.top()}});
        QTest::mouseClick(form->Button2, Qt::LeftButton);
    }

    int zoomCalls() { return int(m_host.commandLog().count(QStringLiteral("ZoomCenter:"))); }

    struct RowGeometry {
        double x, y, height, width;
    };
    // For each drawn text, the row that reads it (a fifth of its characters may
    // be wrong) at its middle-left point, a quarter height off at most, with a
    // height within a quarter of the text's (Latin capitals alone read lower).
    QMap<QString, RowGeometry> rowsReadingTheTexts()
    {
        QMap<QString, RowGeometry> read;
        const TGridModel& table = form->Grid;
        for (const Lettering& l : kLettering) {
            const QString want = comparableText(l.text);
            for (int r = 1; r < table.RowCount(); ++r) {
                const RowGeometry g{parseLenientNumber(table.cell(4, r), 1e9), parseLenientNumber(table.cell(5, r), 1e9),
                                    parseLenientNumber(table.cell(2, r), 0), parseLenientNumber(table.cell(8, r), 0)};
                if (editDistance(comparableText(table.cell(1, r)), want) <= want.size() / 5
                    && std::hypot(g.x - l.insertion.x(), g.y - (l.insertion.y() + kHeight / 2)) <= kHeight / 4
                    && std::abs(g.height - kHeight) <= 0.25 * kHeight) {
                    read.insert(l.text, g);
                    break;
                }
            }
        }
        return read;
    }

    QString memo() const { return form->Memo1->toPlainText(); }
    QString table() const
    {
        QStringList rows;
        for (int r = 1; r < form->Grid.RowCount(); ++r)
            rows << form->Grid.cell(1, r) + " @ " + form->Grid.cell(4, r) + "," + form->Grid.cell(5, r) + " h "
                    + form->Grid.cell(2, r) + " w " + form->Grid.cell(8, r);
        return rows.join('|');
    }

    // A crop of the 8-pixel lettering was read enlarged: every text in its
    // place, the picture and geometry those of the stitched image, the view back.
    void expectReadEnlarged(const HostView& user)
    {
        const std::string why = (memo() + " || " + table()).toStdString();
        EXPECT_TRUE(memo().contains(kEnlargedMemo)) << why;
        EXPECT_EQ(rowsReadingTheTexts().size(), kLettering.size()) << why;
        const double scale = user.size / user.h;
        const int factor = int(std::lround(scale / form->Crop.Scale));
        EXPECT_GE(factor, 2);
        EXPECT_LE(factor, 4);
        EXPECT_NEAR(form->Crop.Scale, scale / factor, 1e-12);
        EXPECT_NEAR(form->Crop.WidthPx, kRegion.width() / scale * factor, factor + 1);
        EXPECT_NEAR(form->Crop.HeightPx, kRegion.height() / scale * factor, factor + 1);
        const QImage source(AppPaths::inExeFolder(QStringLiteral("source.png")));
        EXPECT_EQ(source.size(), QSize(form->Crop.WidthPx, form->Crop.HeightPx));
        EXPECT_EQ(form->CutPicture.size(), source.size());
        EXPECT_EQ(HostView::of(m_doc), user) << "the user's view is not back";
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    }

    QString m_drawing;
};

TEST_F(ZoomCropE2E, ScreenRoadReadsEightPixelLetteringAndGivesTheViewBack)
{
    startHostAs(QStringLiteral("MirtexZoomE2E.Screen"));
    openWindow();
    const HostView user = zoomTo(kUnitsPerPixel);
    const int before = zoomCalls();
    crop();
    expectReadEnlarged(user);
    // One ZoomCenter per tile and one to restore; the memo tells the tiles,
    // more than one: the host's area is narrower than the enlarged region.
    const int calls = zoomCalls() - before;
    EXPECT_GE(calls, 3);
    EXPECT_TRUE(memo().contains(QStringLiteral("(タイル %1 枚)").arg(calls - 1))) << memo().toStdString();

    // The rows are those of a crop at one unit a pixel (24 px lettering): the
    // same point, height and width within 1 % (of the text height for the point).
    const QMap<QString, RowGeometry> enlarged = rowsReadingTheTexts();
    m_app.put(QStringLiteral("WindowState"), 3);  // wide enough for the region at one unit a pixel
    ASSERT_GT(zoomTo(1).w, kRegion.width() + 20) << "the region does not fit the area at one unit a pixel";
    crop();
    ASSERT_FALSE(memo().contains(kEnlargedMemo));
    const QMap<QString, RowGeometry> atOne = rowsReadingTheTexts();
    ASSERT_EQ(atOne.size(), kLettering.size()) << table().toStdString();
    for (auto it = enlarged.cbegin(); it != enlarged.cend(); ++it) {
        const RowGeometry& z = atOne[it.key()];
        EXPECT_NEAR(it->x, z.x, 0.01 * kHeight) << it.key().toStdString();
        EXPECT_NEAR(it->y, z.y, 0.01 * kHeight) << it.key().toStdString();
        EXPECT_NEAR(it->height, z.height, 0.01 * z.height) << it.key().toStdString();
        EXPECT_NEAR(it->width, z.width, 0.01 * z.width) << it.key().toStdString();
    }
}

TEST_F(ZoomCropE2E, ExportRoadReadsEightPixelLetteringAndGivesTheViewBack)
{
    startHostAs(QStringLiteral("AutoCAD.MirtexZoomE2E"));
    openWindow();
    const HostView user = zoomTo(kUnitsPerPixel);
    const int exportsBefore = int(m_host.commandLog().count(QStringLiteral("BMPOUT")));
    crop();
    expectReadEnlarged(user);
    // The first cut and every tile came from an export.
    EXPECT_GE(int(m_host.commandLog().count(QStringLiteral("BMPOUT"))) - exportsBefore, 2);
    EXPECT_EQ(m_doc.invoke(QStringLiteral("GetVariable"), {QStringLiteral("FILEDIA")}).first().toInt(), 1);
}

// Lettering large enough, or the settings key off: one capture, no zoom.
TEST_F(ZoomCropE2E, NoSecondCaptureWhenLetteringIsLargeOrTheKeyIsOff)
{
    struct Case {
        const char* name;
        double unitsPerPixel;
        QByteArray ini;
    };
    startHostAs(QStringLiteral("MirtexZoomE2E.Once"));
    openWindow();
    for (const Case& c : {Case{"24 px lettering", 1, {}},
                          Case{"key off", kUnitsPerPixel, "[Crop]\r\nEnlargeSmallText=0\r\n"}}) {
        QFile ini(AppPaths::exePathWith(QStringLiteral(".ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.ini);
        ini.close();
        const HostView user = zoomTo(c.unitsPerPixel);
        const int before = zoomCalls();
        crop();
        EXPECT_EQ(zoomCalls(), before) << c.name;
        EXPECT_FALSE(memo().contains(kEnlargedMemo)) << c.name;
        EXPECT_NEAR(form->Crop.Scale, user.size / user.h, 1e-12) << c.name;
        EXPECT_EQ(HostView::of(m_doc), user) << c.name;
    }
    // At one unit a pixel the region is wider than the area, so only the
    // texts inside the view can be read; at 24 px those are read as they are.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

TEST_F(ZoomCropE2E, HostKilledDuringTheTiles_MirtexCarriesOnAndTheNextCropWorks)
{
    // The export road waits for a file each tile: time to kill the host between two.
    startHostAs(QStringLiteral("AutoCAD.MirtexZoomE2E.Kill"));
    openWindow();
    zoomTo(kUnitsPerPixel);
    const int before = zoomCalls();
    const pid_t pid = pid_t(m_host.processId());
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        for (int waited = 0; waited < 3000; ++waited) {
            if (zoomCalls() > before) {
                killed = ::kill(pid, SIGKILL) == 0;
                return;
            }
            QThread::msleep(5);
        }
    });
    crop();
    killer.join();
    ASSERT_TRUE(killed) << "no tile was ever asked for";
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_FALSE(memo().contains(kEnlargedMemo)) << memo().toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();

    restartHost(m_drawing);
    const HostView user = zoomTo(kUnitsPerPixel);
    crop();
    expectReadEnlarged(user);
}

} // namespace

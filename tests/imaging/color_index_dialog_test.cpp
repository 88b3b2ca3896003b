/*
 * Tests the colour-index dialog TColorIndexForm at display scales 1.0 and 1.5: where its widgets
 * sit, that the palette fills the width, and how clicks, hovers and typed text turn into an ACI
 * choice. Clicks and hovers go to Image1 at the centres of palette cells from
 * AciPalette::cellRect, so the expected numbers follow the palette's own layout at every scale.
 * The last test covers chooseColorIndex: it shows the form with a current colour and returns the
 * choice, or nothing.
 */
#include "imaging/ColorIndexUnit.h"

#include "imaging/ColorPalette.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/support/QtTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Each TEST_P runs once for each scale listed in INSTANTIATE_TEST_SUITE_P below.
class ColorIndexDialog : public ::testing::TestWithParam<double> {
protected:
    // A QApplication must exist before any widget is built.
    void SetUp() override { testApplication<QApplication>(); }
    // The middle of a palette cell at the dialog's scale.
    static QPoint cellCentre(int column, int row, double scale) {
        return AciPalette::cellRect(column, row, scale).center();
    }
};
}

TEST_P(ColorIndexDialog, LayoutAtTheScale) {
    const double s = GetParam();
    TColorIndexForm form(nullptr, s);
    // Scales a 1.0-scale coordinate the way the palette does, e.g. 22 at 1.5 gives 33.
    const auto r = [s](int v) { return AciPalette::roundHalfEven(v * s); };
    EXPECT_EQ(form.windowTitle(), QString("■ ColorIndex"));
    EXPECT_EQ(form.Image1->size(), AciPalette::imageSize(s));
    EXPECT_EQ(form.size(), QSize(AciPalette::imageSize(s).width(), r(225)));
    EXPECT_EQ(form.Image1->pos(), QPoint(0, 0));
    EXPECT_EQ(form.Edit1->geometry(), QRect(r(164), r(174), r(123), r(22)));
    EXPECT_EQ(form.Shape1->geometry(), QRect(r(164), r(194), r(123), r(19)));
    EXPECT_EQ(form.Button1->geometry(), QRect(r(293), r(174), r(75), r(39)));
    EXPECT_EQ(form.Button1->text(), QString("OK"));
    EXPECT_EQ(form.font().family(), QString("Tahoma"));
}

// The palette reaches the client area's right edge: no blank strip beside it.
TEST_P(ColorIndexDialog, PaletteFillsTheClientWidth) {
    const double s = GetParam();
    TColorIndexForm form(nullptr, s);
    const QImage shot = form.grab().toImage();
    // At row 0's height, three pixels in from the right edge, the picture must still show ACI
    // 248's colour and no background.
    const int y = cellCentre(23, 0, s).y();
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, y), aciToRgb(248).toQColor());
}

TEST_P(ColorIndexDialog, ClickingACellChoosesItsNumber) {
    const double s = GetParam();
    TColorIndexForm form(nullptr, s);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A distinctive outline set before the clicks shows that choosing a cell changes only the
    // fill.
    form.Shape1->setColors(Qt::white, QColor(0, 0, 76));
    struct Case { int column, row, aci; Qt::MouseButton button; };
    // Left, right and middle buttons all choose. The last case leaves ACI 1 chosen, which the
    // empty-cell clicks below must keep.
    const Case cases[] = {{2, 4, 30, Qt::LeftButton}, {0, 0, 18, Qt::RightButton}, {23, 9, 249, Qt::MiddleButton},
                          {8, 10, 9, Qt::LeftButton}, {5, 11, 255, Qt::LeftButton}, {0, 10, 1, Qt::LeftButton}};
    for (const Case& c : cases) {
        QTest::mouseClick(form.Image1, c.button, {}, cellCentre(c.column, c.row, s));
        EXPECT_EQ(form.Edit1->text(), aciChoiceText(c.aci)) << c.column << "," << c.row;
        EXPECT_EQ(form.Shape1->brushColor, aciToRgb(c.aci).toQColor());
        EXPECT_EQ(form.Shape1->penColor, QColor(0, 0, 76));  // the outline is the caller's
    }
    // The empty cells of rows 10 and 11 change nothing.
    for (QPoint empty : {cellCentre(9, 10, s), cellCentre(23, 10, s), cellCentre(6, 11, s), cellCentre(9, 11, s)}) {
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, empty);
        EXPECT_EQ(form.Edit1->text(), aciChoiceText(1));
        EXPECT_EQ(form.Shape1->brushColor, aciToRgb(1).toQColor());
    }
}

TEST_P(ColorIndexDialog, HoverShowsTheNumberInTheCaption) {
    const double s = GetParam();
    TColorIndexForm form(nullptr, s);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Image1, Qt::LeftButton, {}, cellCentre(0, 10, s));  // ACI 1 chosen
    QTest::mouseMove(form.Image1, cellCentre(2, 4, s));
    // The caption is polled for up to 2000 ms because it changes only once the move event has been
    // handled. Hovering must not change Edit1.
    EXPECT_TRUE(waitUntil([&] { return form.windowTitle() == "■ ColorIndex = 30 (255, 127, 0)"; }, 2000))
        << form.windowTitle().toStdString();
    EXPECT_EQ(form.Edit1->text(), aciChoiceText(1));
    QTest::mouseMove(form.Image1, cellCentre(7, 11, s));  // empty, left of Edit1
    EXPECT_TRUE(waitUntil([&] { return form.windowTitle() == "■ ColorIndex"; }, 2000)) << form.windowTitle().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scales, ColorIndexDialog, ::testing::Values(1.0, 1.5));

TEST(ColorIndexMouse, SamePositionLeavesTheCaption) {
    testApplication<QApplication>();
    TColorIndexForm form(nullptr, 1.0);
    // Called directly with pixel coordinates at scale 1. mvx and mvy remember the last position;
    // the caption "kept" surviving shows that a repeat at the same spot does nothing.
    form.Image1MouseMove(40, 70);
    EXPECT_EQ(form.windowTitle(), "■ ColorIndex = 30 (255, 127, 0)");
    EXPECT_EQ(form.mvx, 40);
    EXPECT_EQ(form.mvy, 70);
    form.setWindowTitle("kept");
    form.Image1MouseMove(40, 70);
    EXPECT_EQ(form.windowTitle(), "kept");
    form.Image1MouseMove(0, 0);  // ACI 18
    EXPECT_EQ(form.windowTitle(), "■ ColorIndex = 18 (76, 0, 0)");
}

TEST(ColorIndexChoice, OkTakesTheTextCancelChangesNothing) {
    testApplication<QApplication>();
    TColorIndexForm form(nullptr, 1.0);
    struct Case { const char* typed; bool ok; std::optional<int> want; };
    // Only text holding " (" is accepted: a leading number gives that number, text without one
    // gives the default 30, and a cancel gives nothing, however the text reads.
    const Case cases[] = {{"5", true, std::nullopt}, {"5 (", true, 5}, {"x (", true, 30}, {" 7 (1,2,3)", false, std::nullopt}};
    for (const Case& c : cases) {
        bool shownWithCurrent = false;
        // A zero timer fires from the event loop that chooseColorIndex runs while the form is
        // shown. It checks that the form opened on the current ACI 12, with a contrasting outline,
        // then types the text and closes the form.
        QTimer::singleShot(0, &form, [&] {
            shownWithCurrent = form.isVisible() && form.Edit1->text() == aciChoiceText(12) &&
                               form.Shape1->brushColor == aciToRgb(12).toQColor() &&
                               form.Shape1->penColor == contrastColor(aciToRgb(12)).toQColor();
            form.Edit1->setText(QString::fromUtf8(c.typed));
            c.ok ? form.Button1->click() : form.reject();
        });
        EXPECT_EQ(chooseColorIndex(form, 12, 30), c.want) << c.typed;
        EXPECT_TRUE(shownWithCurrent) << c.typed;
    }
}

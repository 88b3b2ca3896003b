#include "app/Form102CropWindow.h"

#include "app/Form102.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "platform/AppPaths.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr int kMinimizeWaitMs = 1000;
}

IStatusMemo& Form102CropWindow::memo() { return m_form; }
QString Form102CropWindow::targetProgId() const { return m_form.TargetProgID; }

void Form102CropWindow::minimizeMainWindow() {
    m_form.showMinimized();
    // The screen is cut from the CAD's window: wait (briefly) until the window
    // manager has taken this window and its frame off the screen (an animated
    // minimise draws the frame shrinking over the CAD), or they may be in the cut.
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents();
        if (!isFrameViewable(m_form.winId())) return;
        QThread::msleep(10);
    } while (clock.elapsed() < kMinimizeWaitMs);
}

void Form102CropWindow::restoreMainWindow() {
    m_form.showNormal();
    QCoreApplication::processEvents();
}

void Form102CropWindow::bringMainWindowToFront() {
    // Minimised for the crop, the window stays off the screen until it is
    // restored: the cut is taken after this, and a window manager asked to
    // activate an iconified window shows it again (animating over the CAD).
    if (m_form.isMinimized()) return;
    m_form.raise();
    m_form.activateWindow();
    bringToFront(m_form.winId());
}

bool Form102CropWindow::binarizeChecked() const { return m_form.CheckBox3->isChecked(); }
bool Form102CropWindow::insertAtOnceChecked() const { return m_form.CheckBox4->isChecked(); }
bool Form102CropWindow::createAtOnceChecked() const { return m_form.CheckBox5->isChecked(); }
bool Form102CropWindow::enlargeSmallTextEnabled() const {
    return readEnlargeSmallText(IniFile(AppPaths::exePathWith(QStringLiteral(".ini"))));
}
QString Form102CropWindow::textHeightScaleText() const { return m_form.Edit4->text(); }
void Form102CropWindow::setCropSizeText(const QString& text) { m_form.Edit7->setText(text); }
QImage Form102CropWindow::cutPicture() const { return m_form.CutPicture; }

void Form102CropWindow::setCutPicture(const QImage& image) {
    m_form.CutPicture = image;
    m_form.Image1->setPicture(image);
}

void Form102CropWindow::setWriteButtonsEnabled(bool enabled) {
    m_form.Button1->setEnabled(enabled);
    m_form.Button9->setEnabled(enabled);
}

void Form102CropWindow::clearRowEditor() { m_form.Edit2->clear(); }
TGridModel& Form102CropWindow::grid() { return m_form.Grid; }
TextWidthFn Form102CropWindow::textWidth() const { return m_form.gridTextWidth(); }
QStringList& Form102CropWindow::ocrResultLines() { return m_form.OcrResultLines; }
QString& Form102CropWindow::ocrFlaggedLines() { return m_form.OcrFlaggedLines; }
CropGeometry& Form102CropWindow::cropGeometry() { return m_form.Crop; }
void Form102CropWindow::showCurrentRow() { m_form.StringGrid1Click(); }
void Form102CropWindow::setCurrentCellWithoutShowing(int col, int row) {
    m_form.setCurrentCellWithoutShowing(col, row);
}

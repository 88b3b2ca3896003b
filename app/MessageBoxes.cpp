/*
 * Builds each box as a ScreenCentredMessageBox, makes it a stay-on-top dialog under the window the
 * user is looking at, and runs it modally. error, warning, information and question only choose
 * the icon and buttons for show(). owningWindow picks the owner: the active modal widget when it
 * is shown, else the first shown stay-on-top top-level that is not a message box.
 */
#include "MessageBoxes.h"

#include "Application.h"

#include <QApplication>
#include <QScreen>
#include <QResizeEvent>
#include <QShowEvent>

namespace {
// Centred on the screen once its final size is known (QMessageBox sizes itself
// in its own show event, just before the window is mapped).
class ScreenCentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        // The base showEvent fixes the box's size, so centring must come after it.
        centre();
    }
    // A box can still grow after it is shown (its text laid out once the fonts
    // are loaded, on a busy machine): it stays centred as it does.
    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        if (isVisible()) centre();
    }

private:
    // Uses the owner's screen, so the box opens on the main window's monitor; with no parent it
    // goes to the primary screen.
    void centre() { MessageBoxes::centreOnScreen(this, parentWidget() ? parentWidget()->screen() : nullptr); }
};

bool isShownAndNotMinimised(const QWidget* w) {
    return w && w->isVisible() && !w->isMinimized();
}
}

namespace MessageBoxes {
QWidget* owningWindow() {
    if (QWidget* modal = QApplication::activeModalWidget(); isShownAndNotMinimised(modal)) return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !qobject_cast<QMessageBox*>(w) &&
            isShownAndNotMinimised(w))
            return w;
    return nullptr;
}

void keepAboveMainWindow(QWidget* dialog) {
    // The window type bits are cleared before Dialog is added, so the old type cannot combine with
    // it.
    const Qt::WindowFlags flags = (dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog |
                                  Qt::WindowStaysOnTopHint;
    QWidget* owner = owningWindow();
    // The dialog may itself be the active modal widget, and it cannot be its own parent.
    if (owner == dialog) owner = nullptr;
    dialog->setParent(owner, flags);
}

void centreOnScreen(QWidget* window, QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all the window keeps its position.
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton) {
    ScreenCentredMessageBox box(icon, kApplicationTitle, text, buttons);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    keepAboveMainWindow(&box);
    // exec() returns the chosen StandardButton's value, which makes the cast valid.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void error(const QString& text) { show(QMessageBox::Critical, text); }
void warning(const QString& text) { show(QMessageBox::Warning, text); }
void information(const QString& text) { show(QMessageBox::Information, text); }

QMessageBox::StandardButton question(const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) {
    return show(QMessageBox::Question, text, buttons, defaultButton);
}
}

/*
 * Implements a dialog that shows a colour-index palette picture and names the index under the
 * mouse in the window title. A click shows the picked colour in a swatch and its text in the edit
 * box. Layout is given in design units multiplied by m_scale, and the palette maps points back to
 * indices with that same scale. chooseColorIndex fills the dialog from the current index, runs it
 * modally and parses the edit box on OK. The most recently constructed form is reachable through
 * instance() until it is destroyed.
 */
#include "imaging/ColorIndexUnit.h"

#include "app/MessageBoxes.h"
#include "imaging/ColorPalette.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {
// Set by every constructor and cleared only by the destructor of the form it points to, so a newer
// form replaces an older one.
TColorIndexForm* g_instance = nullptr;

const QString kCaption = QStringLiteral("■ ColorIndex");

// The palette picture with the form's mouse handlers.
class PaletteImage : public QWidget {
public:
    // Fixed to the picture's size, so mouse positions are picture coordinates. Mouse tracking
    // delivers move events without a pressed button.
    PaletteImage(TColorIndexForm* form, const QImage& picture) : QWidget(form), m_form(form), m_picture(picture) {
        setObjectName(QStringLiteral("Image1"));
        setMouseTracking(true);
        setFixedSize(picture.size());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_picture); }
    // Forwards integer pixel positions; the form does the palette lookup.
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        m_form->Image1MouseMove(p.x(), p.y());
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        m_form->Image1MouseDown(p.x(), p.y());
    }

private:
    TColorIndexForm* m_form;
    QImage m_picture;
};

// Logical DPI relative to 96, so 144 DPI gives 1.5; 1.0 when there is no primary screen.
double screenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}
}

void TShape::setColors(const QColor& brush, const QColor& pen) {
    brushColor = brush;
    penColor = pen;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Pen width 0 draws a one-pixel cosmetic outline. The rectangle is shrunk by one so the right
    // and bottom edges fall inside the widget.
    p.setPen(QPen(penColor, 0));
    p.setBrush(brushColor);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TColorIndexForm::TColorIndexForm(QWidget* parent, double scale)
    : QDialog(parent), m_scale(scale > 0 ? scale : screenScale()) {
    g_instance = this;
    setObjectName(QStringLiteral("ColorIndexForm"));
    setWindowTitle(kCaption);
    setFont(QFont(QStringLiteral("Tahoma")));
    // Design units are multiplied by m_scale and rounded by AciPalette::roundHalfEven; at 1.5, for
    // example, 164 becomes 246.
    const auto s = [this](int v) { return AciPalette::roundHalfEven(v * m_scale); };
    const auto scaled = [s](int l, int t, int w, int h) { return QRect(s(l), s(t), s(w), s(h)); };

    // The picture is painted at the same m_scale that aciAtPoint uses, so hit-testing matches what
    // is drawn. It is painted on the window colour.
    const QImage picture = AciPalette::paint(m_scale, palette().color(QPalette::Window));
    Image1 = new PaletteImage(this, picture);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(scaled(164, 174, 123, 22));
    Shape1 = new TShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(scaled(164, 194, 123, 19));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(scaled(293, 174, 75, 39));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // The palette fills the client area's width; the design's 13 extra pixels
    // were the window frame, which the window manager adds here.
    setFixedSize(picture.width(), s(225));
}

TColorIndexForm::~TColorIndexForm() {
    if (g_instance == this) g_instance = nullptr;
}

TColorIndexForm* TColorIndexForm::instance() { return g_instance; }

void TColorIndexForm::Image1MouseMove(int x, int y) {
    // A repeated position does not rebuild the title.
    if (x == mvx && y == mvy) return;
    const int n = AciPalette::aciAtPoint(x, y, m_scale);
    // An index of 0 from aciAtPoint is treated as no colour, and the title goes back to the bare
    // caption.
    setWindowTitle(n ? kCaption + QStringLiteral(" =") + aciChoiceText(n) : kCaption);
    mvx = x;
    mvy = y;
}

void TColorIndexForm::Image1MouseDown(int x, int y) {
    const int n = AciPalette::aciAtPoint(x, y, m_scale);
    if (!n) return;
    // Only the fill changes; the outline keeps the contrast colour set in chooseColorIndex.
    Shape1->setColors(aciToRgb(n).toQColor(), Shape1->penColor);
    Edit1->setText(aciChoiceText(n));
}

void TColorIndexForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the frame on the screen's available area after the base class has shown the window,
    // once the frame size is known.
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Returns nullopt when the dialog ends other than by OK. Otherwise it returns what parseAciChoice
// makes of the edit text, with fallback handed to it.
std::optional<int> chooseColorIndex(TColorIndexForm& form, int current, int fallback) {
    // Kept above the stay-on-top main window, whose own state stays as it is.
    MessageBoxes::keepAboveMainWindow(&form);
    const Rgb rgb = aciToRgb(current);
    form.Edit1->setText(aciChoiceText(current));
    // The swatch shows the current colour, outlined in its contrast colour.
    form.Shape1->setColors(rgb.toQColor(), contrastColor(rgb).toQColor());
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return parseAciChoice(form.Edit1->text(), fallback);
}

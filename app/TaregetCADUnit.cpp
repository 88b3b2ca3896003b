/*
 * Reads and writes the target CAD list file and runs the dialog that edits it. decodeListFile
 * detects the file's encoding and splits it into rows. TTargetCadList keeps those rows sorted,
 * selects, adds, removes or changes them, and writes them back at once through encodeListFile in
 * the same encoding. TTargetCADForm copies the edit boxes into the list before each operation
 * through apply, then redraws the list box and edit boxes from the list, so the list is the one
 * state both sides share. Opening the dialog reloads the file; chooseTargetCad runs the dialog
 * modally and returns the edit boxes' texts on OK.
 */
#include "app/TaregetCADUnit.h"

#include "platform/AppPaths.h"
#include "app/MessageBoxes.h"
#include "output/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

namespace {
// The most recently constructed dialog, returned by instance(); the destructor clears it only
// while it still points at that dialog.
TTargetCADForm* g_instance = nullptr;

const QString kListFile = QStringLiteral("TargetCAD_APIVersion.txt");

struct Bom {
    ListFileEncoding encoding;
    QByteArray mark;
    QStringConverter::Encoding codec;
};
const Bom kBoms[] = {
    {ListFileEncoding::Utf8Bom, QByteArray("\xEF\xBB\xBF"), QStringConverter::Utf8},
    {ListFileEncoding::Utf16LeBom, QByteArray("\xFF\xFE"), QStringConverter::Utf16LE},
    {ListFileEncoding::Utf16BeBom, QByteArray("\xFE\xFF"), QStringConverter::Utf16BE},
};

// The same case-insensitive order sorts the loaded rows and finds the insertion point in add, so
// the two always agree.
bool sortsBefore(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }
}

ListFileText decodeListFile(const QByteArray& bytes) {
    ListFileText out;
    QString text;
    // A byte-order mark chooses the encoding, and the mark itself is cut off before decoding.
    const auto bom = std::find_if(std::begin(kBoms), std::end(kBoms), [&](const Bom& b) { return bytes.startsWith(b.mark); });
    if (bom != std::end(kBoms)) {
        out.encoding = bom->encoding;
        // A second byte order mark after the first is a character of the first row.
        QStringDecoder decode(bom->codec, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        text = decode(bytes.mid(bom->mark.size()));
    } else if (const std::optional<QString> utf8 = fromValidUtf8(bytes)) {
        out.encoding = ListFileEncoding::Utf8;
        text = *utf8;
    } else {
        // With neither a byte-order mark nor valid UTF-8, the text is read as code page 932, and
        // out.encoding keeps its Cp932 default.
        text = fromCp932(bytes);
    }
    // CR LF is replaced before a lone CR; the other order would turn each CR LF into two breaks
    // with an empty row between them. Example: "a\r\nb\r" becomes "a\nb\n", then "a\nb", which
    // gives two rows.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Empty content gives no rows rather than one empty row, but keeps the detected encoding.
    if (text.isEmpty()) return out;
    if (text.endsWith(u'\n')) text.chop(1);
    out.lines = text.split(u'\n');
    return out;
}

QByteArray encodeListFile(const QStringList& lines, ListFileEncoding encoding) {
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    // The two encodings without a mark are handled first; every other value has an entry in kBoms,
    // so the lookup below always finds one.
    if (encoding == ListFileEncoding::Cp932) return toCp932(text);
    if (encoding == ListFileEncoding::Utf8) return text.toUtf8();
    const Bom& bom = *std::find_if(std::begin(kBoms), std::end(kBoms), [&](const Bom& b) { return b.encoding == encoding; });
    QStringEncoder encode(bom.codec, QStringConverter::Flag::Stateless);
    return bom.mark + QByteArray(encode(text));
}

QString targetCadRow(const QString& name, const QString& progId) { return name + u'\t' + progId; }

std::pair<QString, QString> splitTargetCadRow(const QString& row) {
    const qsizetype tab = row.indexOf(u'\t');
    // Only the first TAB splits the row: "a\tb\tc" gives the name "a" and the ProgID "b\tc".
    if (tab < 0) return {QString(), row};
    return {row.left(tab), row.mid(tab + 1)};
}

void TTargetCadList::show(const QString& preselection) {
    QFile file(m_path);
    if (file.exists()) {
        // A missing file is not an error, but a file that exists and cannot be opened throws
        // before any member changes.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error((m_path + QStringLiteral(" を読めません: ") + file.errorString()).toStdString());
        ListFileText text = decodeListFile(file.readAll());
        rows = std::move(text.lines);
        // stable_sort keeps the file's order among rows that differ only in letter case.
        std::stable_sort(rows.begin(), rows.end(), sortsBefore);
        encoding = text.encoding;
        selected = -1;
    } else {
        encoding = ListFileEncoding::Cp932;  // the file the next change creates
    }
    // This is a substring match from the TAB on, so a preselection "X" also matches a row whose
    // ProgID is "X.1". The first match in sorted order is taken; with no match, this loop leaves
    // selected as it is.
    const QString key = u'\t' + preselection;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].contains(key)) {
            select(i);
            break;
        }
    }
}

void TTargetCadList::select(int row) {
    // An out-of-range row, such as ListBox1's -1 when nothing is current, leaves the selection and
    // both texts unchanged.
    if (row < 0 || row >= rows.size()) return;
    selected = row;
    std::tie(name, progId) = splitTargetCadRow(rows[row]);
}

void TTargetCadList::add() {
    const QString row = targetCadRow(name, progId);
    // Inserting at lower_bound keeps rows sorted without a re-sort. indexOf then finds the new
    // row, or the first equal row when the same row already existed.
    rows.insert(std::lower_bound(rows.begin(), rows.end(), row, sortsBefore), row);
    select(int(rows.indexOf(row)));
    save();
}

void TTargetCadList::remove() {
    if (selected < 0 || selected >= rows.size()) return;
    const int i = selected;
    rows.removeAt(i);
    name.clear();
    progId.clear();
    selected = -1;
    // The row that moved into the gap is selected, or the new last row when the last one was
    // removed. Example: with rows 0 to 2, removing 1 selects the former row 2, now at index 1. An
    // emptied list keeps no selection and cleared texts.
    if (i < rows.size()) select(i);
    else if (i - 1 >= 0) select(i - 1);
    save();
}

void TTargetCadList::change() {
    if (selected < 0 || selected >= rows.size()) return;
    rows[selected] = targetCadRow(name, progId);
    save();
}

void TTargetCadList::save() const {
    const QByteArray bytes = encodeListFile(rows, encoding);
    QSaveFile file(m_path);
    // QSaveFile replaces the file only on commit, so a failed or short write leaves the old file
    // on disk while rows already hold the change.
    if (!(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()))
        throw std::runtime_error((m_path + QStringLiteral(" に書き込めません: ") + file.errorString()).toStdString());
}

TTargetCADForm::TTargetCADForm(QWidget* parent)
    : QDialog(parent), m_list(AppPaths::inExeFolder(kListFile)) {
    g_instance = this;
    setObjectName(QStringLiteral("TargetCADForm"));
    setWindowTitle(QStringLiteral("ターゲット CAD"));
    setFont(QFont(QStringLiteral("Tahoma")));
    setFixedSize(315, 307);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(9, 8, 297, 137);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(9, 151, 297, 112);
    const auto label = [this](const char* name, const QString& text, int top) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(QString::fromLatin1(name));
        l->move(8, top);
        return l;
    };
    const auto edit = [this](const char* name, int top) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(8, top, 218, 22);
        // Input methods are off in both edit boxes, and the event filter sends their Enter to the
        // change operation.
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->installEventFilter(this);
        return e;
    };
    const auto speedButton = [this](const char* name, const QString& text, int top) {
        auto* b = new QToolButton(GroupBox1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);  // flat
        b->setGeometry(232, top, 57, 22);
        return b;
    };
    Label1 = label("Label1", QStringLiteral("名称 （説明）"), 12);
    Edit1 = edit("Edit1", 30);
    SpeedButton1 = speedButton("SpeedButton1", QStringLiteral("追加"), 30);
    SpeedButton2 = speedButton("SpeedButton2", QStringLiteral("削除"), 56);
    Label2 = label("Label2", QStringLiteral("ProgID （クラス文字列）"), 64);
    Edit2 = edit("Edit2", 82);
    SpeedButton3 = speedButton("SpeedButton3", QStringLiteral("変更"), 82);
    const auto button = [this](const char* name, const QString& text, int left) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 272, 80, 27);
        b->setAutoDefault(false);  // Enter in the edit boxes means "変更"
        return b;
    };
    Button1 = button("Button1", QStringLiteral("OK"), 145);
    Button2 = button("Button2", QStringLiteral("取り消し"), 226);

    // A click, also on the selected row, and a move with the keys.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    // A click that also moves the row fires both signals; the second select picks the same row and
    // changes nothing.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TTargetCADForm::~TTargetCADForm() {
    if (g_instance == this) g_instance = nullptr;
}

TTargetCADForm* TTargetCADForm::instance() { return g_instance; }

template <class Op>
void TTargetCADForm::apply(Op op) {
    // The typed texts go into the list first, so add and change store what the user typed, and
    // select can overwrite them with the chosen row.
    m_list.name = Edit1->text();
    m_list.progId = Edit2->text();
    try {
        op();
    } catch (const std::exception& e) {
        showList();  // the list keeps the change that could not be written
        MessageBoxes::error(QString::fromUtf8(e.what()));
        return;
    }
    showList();
}

void TTargetCADForm::showList() {
    // Blocking signals keeps setCurrentRow below from emitting currentRowChanged and re-entering
    // ListBox1Click through apply.
    QSignalBlocker quiet(ListBox1);
    QStringList shown;
    for (int i = 0; i < ListBox1->count(); ++i) shown << ListBox1->item(i)->text();
    if (shown != m_list.rows) {  // not rebuilt under a click on one of its rows
        ListBox1->clear();
        ListBox1->addItems(m_list.rows);
    }
    ListBox1->setCurrentRow(m_list.selected);
    Edit1->setText(m_list.name);
    Edit2->setText(m_list.progId);
}

void TTargetCADForm::FormShow() {
    apply([this] { m_list.show(preselection); });
}

void TTargetCADForm::ListBox1Click() {
    apply([this] { m_list.select(ListBox1->currentRow()); });
}

void TTargetCADForm::SpeedButton1Click() {
    apply([this] { m_list.add(); });
}

void TTargetCADForm::SpeedButton2Click() {
    apply([this] { m_list.remove(); });
}

void TTargetCADForm::SpeedButton3Click() {
    apply([this] { m_list.change(); });
}

void TTargetCADForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is centred after the base show. The list is then reloaded on every opening, so
    // when the file exists its contents replace whatever the list held before.
    MessageBoxes::centreOnScreen(this, screen());
    FormShow();
}

bool TTargetCADForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit2)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and keypad Enter in either edit box run the change and are swallowed, so the
        // dialog's own Enter handling never sees them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpeedButton3Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<TargetCad> chooseTargetCad(TTargetCADForm& form, const QString& progId) {
    form.preselection = progId;
    // Kept above the stay-on-top main window, whose own state stays as it is.
    MessageBoxes::keepAboveMainWindow(&form);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    // The result is the edit boxes' texts, which need not match any row in the list.
    return TargetCad{form.Edit1->text(), form.Edit2->text()};
}

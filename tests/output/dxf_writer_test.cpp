/*
 * Tests the DXF text writer by comparing a written file byte for byte with a golden file and by
 * reading TEXT entities back through textEntities. makeOcrDxf writes the file, and the tests
 * expect it to return the number of TEXT entities written. dxfFileLines returns the lines as a
 * list without writing a file, so most tests check one group code at a time. Every grid comes from
 * tableOf, which leaves row 0 for the header and puts the i-th Row in row i. The ezdxf and
 * LibreCAD tests need those programs and python3, and they are skipped on Windows.
 */
#include "output/DxfTextWriter.h"
#include "output/CodePage.h"
#include "results/GridModel.h"
#include "tests/support/ResultRows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One result row as six cells, all strings, so tests can feed numbers that do not parse, such as
// "wide" or "x", and check the defaults taken for them.
struct Row {
    QString text, height, angle, x, y, width;
};

// Sizes the grid for the rows plus the header row, so with 3 rows RowCount() is 4, which the
// golden test checks after writing. Rows fill from index 1 and row 0 stays as the header.
TGridModel tableOf(const QList<Row>& rows) {
    TGridModel grid(9, int(rows.size()) + 1);
    for (int r = 1; r <= rows.size(); ++r) {
        setResultRow(grid, r, rows[r - 1]);
    }
    return grid;
}

// A missing or unreadable file returns the marker "<missing>" rather than an empty array, so the
// comparison fails visibly instead of matching an empty expectation.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The value lines of the TEXT entities, by group code, one map per entity.
QList<QMap<QString, QString>> textEntities(const QStringList& lines) {
    // DXF lines come in pairs: a group-code line, then a value line. A code of 0 starts a new
    // entity, and only TEXT entities open a map. Every later pair lands in the last map until the
    // next code 0, and a repeated code overwrites the earlier value.
    QList<QMap<QString, QString>> out;
    bool inText = false;
    // Stops at i + 1 < size, so a trailing unpaired line (such as the empty string after the final
    // CR LF when split) is ignored.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        // Group codes are right-aligned in three columns ("  0", " 10"), so they are trimmed
        // before comparing. Values are kept exactly as written.
        const QString code = lines[i].trimmed();
        if (code == QLatin1String("0")) {
            inText = lines[i + 1] == QLatin1String("TEXT");
            if (inText) out.append(QMap<QString, QString>());
        } else if (inText) {
            out.last()[code] = lines[i + 1];
        }
    }
    return out;
}

// The fixed start of every file: a header naming AC1009 and code page ANSI_932, a STYLE table
// holding only Standard, and the opening of the ENTITIES section. Each expected file is this
// string plus its TEXT entities and the closing ENDSEC and EOF.
const QString kHeaderAndStyle = QStringLiteral(
    "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"
    "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n  0\r\nENDSEC\r\n"
    "  0\r\nSECTION\r\n  2\r\nTABLES\r\n"
    "  0\r\nTABLE\r\n  2\r\nSTYLE\r\n 70\r\n     1\r\n"
    "  0\r\nSTYLE\r\n  2\r\nStandard\r\n 70\r\n     0\r\n 40\r\n0.0\r\n 41\r\n1.0\r\n 50\r\n0.0\r\n"
    " 71\r\n     0\r\n 42\r\n2.5\r\n  3\r\ntxt.shx\r\n  4\r\nbigfont.shx\r\n  0\r\nENDTAB\r\n"
    "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n");

}  // namespace

TEST(DxfTextWriter, GoldenFileSkipsBlankRowsAndEndsWithEofCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("temp.dxf");
    // Three recognition lines while only one row has visible text. Blank rows, including rows
    // blank only in Unicode spaces, must write no entity, so the count is 1.
    const QStringList ocr{"0: a", "1: b", "2: c"};
    TGridModel grid = tableOf({
        {" \t ", "2.5", "0", "1", "1", "10"},
        {QString::fromUtf8(" 図A "), "2.000", "90.0", "10.000", "-20.500", "1.6"},
        {QStringLiteral("\u3000\u00A0\u2003"), "2.5", "0", "1", "1", "10"},  // Unicode blanks only
    });
    // The row " 図A " is trimmed to "図A". At 90 degrees, with height 2, the first alignment point
    // moves half a height to (11, -20.5). The width factor 1.6 / 2 characters / 2.0 = 0.4 is
    // raised to the floor of 0.5.
    EXPECT_EQ(makeOcrDxf(0, {ocr, grid, "?", 1}, path), 1);
    EXPECT_EQ(grid.RowCount(), 4);  // the recognised lines plus the header row
    const QString expected = kHeaderAndStyle + QStringLiteral(
        "  0\r\nTEXT\r\n  8\r\nMIRTEX\r\n  6\r\nBYLAYER\r\n 62\r\n256\r\n 48\r\n1.0\r\n"
        " 10\r\n11.000000000000\r\n 20\r\n-20.500000000000\r\n 40\r\n2.000000000000\r\n"
        "  1\r\n\u56F3A\r\n 50\r\n90.000000000000\r\n 41\r\n0.500000000000\r\n  7\r\nStandard\r\n"
        " 72\r\n0\r\n 73\r\n2\r\n 11\r\n10.000000000000\r\n 21\r\n-20.500000000000\r\n"
        "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
    // The expected text is converted to code page 932 before comparing, so the file's bytes, and
    // not only its characters, must match.
    EXPECT_EQ(readAll(path), toCp932(expected));
}

TEST(DxfTextWriter, NothingRecognisedWritesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("temp.dxf");
    TGridModel grid = tableOf({{"kept", "2.5", "0", "0", "0", "0"}});
    // With an empty recognition list nothing is written, the call returns 0 and the grid keeps its
    // single data row.
    EXPECT_EQ(makeOcrDxf(0, {QStringList{}, grid, "?", 1}, path), 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST(DxfTextWriter, UnwritablePathThrows) {
    QTemporaryDir dir;
    // A directory already sits at the target path, so the file cannot be opened for writing and
    // the writer must throw rather than return a count.
    QDir(dir.path()).mkdir("temp.dxf");
    TGridModel grid = tableOf({{"A", "2.5", "0", "0", "0", "0"}});
    EXPECT_THROW(makeOcrDxf(0, {QStringList{"0: A"}, grid, "?", 1}, dir.filePath("temp.dxf")), std::runtime_error);
}

// Point (10, 20), height 2: the first alignment point lies half a height
// towards the baseline; 90, 180, 270 and 360 degrees hit the exact cases.
TEST(DxfTextWriter, FirstAlignmentPointForEachAxisDirection) {
    // Expected values of group codes 10 and 20 for each angle, written with twelve decimals as the
    // writer formats them.
    struct Case {
        const char* angle;
        const char* x;
        const char* y;
    };
    // Half of height 2 is 1, applied in the direction angle minus 90 degrees. At 30 degrees that
    // is -60 degrees, giving (10 + 0.5, 20 - 0.866025403784) = (10.5, 19.133974596216). 360 must
    // match 0 exactly.
    for (const Case& c : {Case{"0", "10.000000000000", "19.000000000000"},
                          Case{"90", "11.000000000000", "20.000000000000"},
                          Case{"180", "10.000000000000", "21.000000000000"},
                          Case{"270", "9.000000000000", "20.000000000000"},
                          Case{"360", "10.000000000000", "19.000000000000"},
                          Case{"30", "10.500000000000", "19.133974596216"}}) {
        const auto e = textEntities(dxfFileLines(tableOf({{"T", "2", c.angle, "10", "20", "0"}}), 0, "", 1));
        ASSERT_EQ(e.size(), 1);
        EXPECT_EQ(e[0]["10"], c.x) << c.angle;
        EXPECT_EQ(e[0]["20"], c.y) << c.angle;
        // Codes 11 and 21, the second alignment point, always carry the row's own x and y whatever
        // the angle.
        EXPECT_EQ(e[0]["11"], "10.000000000000");
        EXPECT_EQ(e[0]["21"], "20.000000000000");
    }
    // The axis cases need no trigonometry: exact even far from the origin.
    const DxfPoint far{1e9, -1e9, 7};
    // The angles passed are the double nearest to pi/2, 3pi/2 and pi. Exact equality shows that
    // the axis directions add the distance to one coordinate only, with no rounding from sine and
    // cosine at 1e9.
    EXPECT_EQ(polarPoint(far, 1.5707963267948966, 0.25), (DxfPoint{1e9, -1e9 + 0.25, 7}));
    EXPECT_EQ(polarPoint(far, 4.71238898038469, 0.25), (DxfPoint{1e9, -1e9 - 0.25, 7}));
    EXPECT_EQ(polarPoint(far, 3.141592653589793, 0.25), (DxfPoint{1e9 - 0.25, -1e9, 7}));
    EXPECT_EQ(polarPoint(far, 0, 0.25), (DxfPoint{1e9 + 0.25, -1e9, 7}));
}

TEST(DxfTextWriter, WidthFactorFitsTheRowWidthWithinHalfToOne) {
    struct Case {
        const char* width;
        const char* height;
        const char* factor;
    };
    // The factor is width / character count / height, clamped to 0.5..1.0. With ten characters and
    // height 2.5: 30 gives 1.2, clamped to 1.0; 10 gives 0.4, raised to 0.5; 17.5 gives 0.7. A
    // width of zero, negative or not a number gives 0.8, and a height of 0 gives 1.0.
    for (const Case& c : {Case{"30", "2.5", "1.000000000000"}, Case{"10", "2.5", "0.500000000000"},
                          Case{"20", "2.5", "0.800000000000"}, Case{"17.5", "2.5", "0.700000000000"},
                          Case{"0", "2.5", "0.800000000000"}, Case{"wide", "2.5", "0.800000000000"},
                          Case{"-5", "2.5", "0.800000000000"}, Case{"20", "0", "1.000000000000"}}) {
        const auto e = textEntities(dxfFileLines(tableOf({{"0123456789", c.height, "0", "0", "0", c.width}}), 0, "", 1));
        ASSERT_EQ(e.size(), 1);
        EXPECT_EQ(e[0]["41"], c.factor) << c.width << " / " << c.height;
    }
}

TEST(DxfTextWriter, FixedHeightReplacesEveryRowsHeight) {
    const TGridModel grid = tableOf({{"0123456789", "7", "0", "0", "0", "24"}, {"B", "x", "0", "0", "0", "0"}});
    // A fixed height of 3 replaces each row's own height, both in code 40 and in the width factor.
    // The first alignment point then moves half of 3 down to y = -1.5.
    const auto fixed = textEntities(dxfFileLines(grid, 3.0, "", 1));
    ASSERT_EQ(fixed.size(), 2);
    EXPECT_EQ(fixed[0]["40"], "3.000000000000");
    EXPECT_EQ(fixed[0]["41"], "0.800000000000");  // 24 / 10 / 3
    EXPECT_EQ(fixed[0]["20"], "-1.500000000000");
    EXPECT_EQ(fixed[1]["40"], "3.000000000000");
    // With 0 as the fixed height, each row's own height is used. 24 / 10 / 7 = 0.34 is raised to
    // 0.5, and the unparsable "x" falls back to 2.5.
    const auto own = textEntities(dxfFileLines(grid, 0, "", 1));
    EXPECT_EQ(own[0]["40"], "7.000000000000");
    EXPECT_EQ(own[0]["41"], "0.500000000000");
    EXPECT_EQ(own[1]["40"], "2.500000000000");  // not a number: 2.5
}

TEST(DxfTextWriter, AttentionTextsTakeTheAttentionColour) {
    QTemporaryDir dir;
    const QString path = dir.filePath("temp.dxf");
    // The marker " ? " is given with spaces and attention colour 5. The tests expect texts holding
    // "?" and texts code page 932 cannot hold to take colour 5, and others 256 (BYLAYER).
    const QStringList ocr{"0", "1", "2", "3"};
    TGridModel grid = tableOf({{"plain", "2.5", "0", "0", "0", "0"},
                               {QString::fromUtf8("caf\u00E9"), "2.5", "0", "0", "0", "0"},
                               {"A?B", "2.5", "0", "0", "0", "0"},
                               {QString::fromUtf8("\u2460 \\ \""), "2.5", "0", "0", "0", "0"}});
    ASSERT_EQ(makeOcrDxf(0, {ocr, grid, " ? ", 5}, path), 4);
    // Read back through code page 932 and split on CR LF, so textEntities sees the values as a CAD
    // would decode them.
    const QStringList lines = fromCp932(readAll(path)).split(QStringLiteral("\r\n"));
    const auto e = textEntities(lines);
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0]["62"], "256");
    EXPECT_EQ(e[1]["62"], "5");
    // "café" cannot be encoded, so it is written as "caf?" and takes the attention colour. "A?B"
    // takes it because it holds the marker.
    EXPECT_EQ(e[1]["1"], "caf?");  // code page 932 has no e with acute accent
    EXPECT_EQ(e[2]["62"], "5");
    EXPECT_EQ(e[2]["1"], "A?B");
    EXPECT_EQ(e[3]["62"], "256");  // circled one, backslash and quote are written as they are
    EXPECT_EQ(e[3]["1"], QString::fromUtf8("\u2460 \\ \""));
}

// A line break inside a text would split its value line and shift every
// group code after it; control characters inside are written as blanks.
TEST(DxfTextWriter, ControlCharactersInsideATextBecomeBlanks) {
    // The leading tab and the trailing newline are trimmed. CR LF turns into two blanks, and DEL
    // and U+0085 into one each, which gives "A B  C D E" of ten characters.
    const QString cell = QStringLiteral("\tA\nB\r\nC\x7f" "D\u0085E\n");
    EXPECT_EQ(dxfTextValue(cell), QStringLiteral("A B  C D E"));
    const QStringList lines = dxfFileLines(tableOf({{cell, "2.5", "0", "0", "0", "15"}}), 0, "", 1);
    const auto e = textEntities(lines);
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0]["1"], QStringLiteral("A B  C D E"));
    // The width factor counts the blanks: 15 / 10 / 2.5 = 0.6.
    EXPECT_EQ(e[0]["41"], "0.600000000000");  // 15 / 10 characters / 2.5
    // No line of the whole file may keep a control character, not only the text's value line.
    for (const QString& l : lines)
        for (QChar c : l) EXPECT_NE(c.category(), QChar::Other_Control) << l.toStdString();
}

// Another reader of DXF files, ezdxf, left to find the code page in the file,
// sees the same entities and finds no fault.
TEST(DxfTextWriter, EzdxfReadsTheFileAndItsAuditFindsNoError) {
#ifdef _WIN32
    // Skipped on Windows, because the script is run with /usr/bin/python3.
    GTEST_SKIP() << "ezdxf is a Linux program; the Linux build runs this check on the same writer";
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath("temp.dxf");
    const QStringList ocr{"0", "1", "2"};
    TGridModel grid = tableOf({{QString::fromUtf8("平面図 S=1/100"), "3.5", "0", "12.5", "40", "30"},
                               {QString::fromUtf8("caf\u00E9"), "2", "90", "-3", "7.25", "0"},
                               {"GL+1,200", "2.5", "33.5", "100", "-50", "100"}});
    ASSERT_EQ(makeOcrDxf(0, {ocr, grid, "?", 1}, path), 3);
    // The Python side reads the file with ezdxf, runs its audit, and prints one JSON object
    // holding the error count and, for each modelspace entity, the DXF attributes compared below.
    const char* script = R"PY(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
out = {'errors': len(auditor.errors), 'texts': []}
for e in doc.modelspace():
    d = e.dxf
    out['texts'].append({'type': e.dxftype(), 'layer': d.layer, 'text': d.text, 'x': d.align_point[0],
                         'y': d.align_point[1], 'height': d.height, 'rotation': d.rotation,
                         'width': d.width, 'colour': d.color, 'halign': d.halign, 'valign': d.valign,
                         'style': d.style})
print(json.dumps(out))
)PY";
    QProcess python;
    // The file path is passed as sys.argv[1] of the inline script. A finish timeout of 60 s bounds
    // a hung interpreter.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(out["errors"].toInt(-1), 0);
    const QJsonArray texts = out["texts"].toArray();
    ASSERT_EQ(texts.size(), 3);
    struct Want {
        QString text;
        double x, y, height, rotation, width;
        int colour;
    };
    // Expected values: x and y are the second alignment point, so they equal the row's cells. "平面図
    // S=1/100" has 11 characters, so its factor is 30 / 11 / 3.5. "café" with width 0 takes 0.8
    // and attention colour 1. "GL+1,200" gives 100 / 8 / 2.5 = 5, clamped to 1.0.
    const QList<Want> want{{QString::fromUtf8("平面図 S=1/100"), 12.5, 40, 3.5, 0, 30 / 11.0 / 3.5, 256},
                           {"caf?", -3, 7.25, 2, 90, 0.8, 1},
                           {"GL+1,200", 100, -50, 2.5, 33.5, 1.0, 256}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject t = texts[i].toObject();
        EXPECT_EQ(t["type"].toString(), "TEXT");
        EXPECT_EQ(t["layer"].toString(), "MIRTEX");
        EXPECT_EQ(t["style"].toString(), "Standard");
        EXPECT_EQ(t["text"].toString(), want[i].text);
        EXPECT_NEAR(t["x"].toDouble(), want[i].x, 1e-9);
        EXPECT_NEAR(t["y"].toDouble(), want[i].y, 1e-9);
        EXPECT_NEAR(t["height"].toDouble(), want[i].height, 1e-9);
        EXPECT_NEAR(t["rotation"].toDouble(), want[i].rotation, 1e-9);
        EXPECT_NEAR(t["width"].toDouble(), want[i].width, 1e-9);
        EXPECT_EQ(t["colour"].toInt(), want[i].colour);
        // halign 0 and valign 2 match group codes 72 = 0 and 73 = 2 in the golden file.
        EXPECT_EQ(t["halign"].toInt(-1), 0);
        EXPECT_EQ(t["valign"].toInt(-1), 2);
    }
}

// LibreCAD, which knows nothing of MIRTEX, draws temp.dxf exactly as it draws
// the same texts from a Unicode file (AC1021, UTF-8): every character is
// decoded. Characters its font holds (°, ±, ×, ÷, §) draw their own strokes.
TEST(DxfTextWriter, LibreCadDrawsTheTextsAsFromAUnicodeFile) {
#ifdef _WIN32
    // Skipped on Windows, because the librecad command and /usr/bin/python3 are needed.
    GTEST_SKIP() << "LibreCAD is a Linux program; the Linux build runs this check on the same writer";
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath("temp.dxf");
    TGridModel grid = tableOf({{QString::fromUtf8("給排水衛生設備図"), "10", "0", "0", "0", "0"},
                               {QString::fromUtf8("±5° ×2 ÷3 §1"), "10", "0", "0", "-20", "0"}});
    ASSERT_EQ(makeOcrDxf(0, {{"0", "1"}, grid, "?", 1}, path), 2);
    // The reference file holds the same texts in UTF-8, with the code page line removed and AC1009
    // changed to AC1021. Any difference in drawing then comes from how the code page 932 file is
    // decoded.
    QString unicode = fromCp932(readAll(path));
    unicode.remove(QStringLiteral("  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n"));
    unicode.replace(QStringLiteral("AC1009"), QStringLiteral("AC1021"));
    QFile reference(dir.filePath("unicode.dxf"));
    ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
    reference.write(unicode.toUtf8());
    reference.close();

    QProcess librecad;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen, so LibreCAD runs without a display. Its dxf2pdf mode writes temp.pdf and
    // unicode.pdf next to the inputs in the working directory.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());  // its settings file goes there
    librecad.setProcessEnvironment(env);
    librecad.setWorkingDirectory(dir.path());
    librecad.start("librecad", {"dxf2pdf", "-a", "temp.dxf", "unicode.dxf"});
    ASSERT_TRUE(librecad.waitForFinished(60000));
    ASSERT_EQ(librecad.exitCode(), 0) << librecad.readAllStandardError().toStdString();

    // The page's drawing: its content streams inflated, and their stroke count.
    const char* script = R"PY(
import sys, re, zlib, json
out = []
for name in sys.argv[1:]:
    pdf = open(name, 'rb').read()
    drawing = b''.join(zlib.decompress(m.group(1))
                       for m in re.finditer(rb'stream\r?\n(.*?)\r?\nendstream', pdf, re.S) if m.group(1)[:1] == b'x')
    out.append({'drawing': drawing.decode('latin-1'), 'strokes': drawing.count(b'\nS\n')})
print(json.dumps(out))
)PY";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), dir.filePath("temp.pdf"), dir.filePath("unicode.pdf")});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray drawings = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(drawings.size(), 2);
    // More than 40 strokes in the reference shows that the texts were actually drawn. Otherwise
    // two empty drawings would compare equal.
    EXPECT_GT(drawings[1].toObject()["strokes"].toInt(), 40) << "the Unicode file drew no texts";
    EXPECT_EQ(drawings[0].toObject()["strokes"].toInt(), drawings[1].toObject()["strokes"].toInt());
    EXPECT_TRUE(drawings[0].toObject()["drawing"].toString() == drawings[1].toObject()["drawing"].toString())
        << "temp.dxf is drawn otherwise than the same texts in Unicode";
}

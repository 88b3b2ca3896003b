// The crop benchmark groups its figures by the kind of lettering a sheet
// holds: a sheet's TEXTs must be drawn by the host in that kind, filled
// TrueType for "text" and "vertical" lines, strokes for "shx" lines.
#include "bench/corpus/Corpus.h"
#include "cadhost/DxfFile.h"
#include "cadhost/TextGeometry.h"
#include "ocrengine/strokefont/LffFont.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

TEST(CorpusStyles, EverySheetIsDrawnInTheLetteringItsLinesName)
{
    CadStrokeFonts fonts;
    if (!loadCadStrokeFonts(fonts))
        GTEST_SKIP() << "the LibreCAD stroke fonts (librecad-data) are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(QProcess::execute(QStringLiteral(MIRTEX_BIN_DIR "/make-ocr-corpus"), {dir.path()}), 0);

    const std::map<QString, TextFont> fontOfKind = {
        {"text", TextFont::Outline}, {"vertical", TextFont::Outline}, {"shx", TextFont::Strokes}};
    std::map<TextFont, int> textsDrawn;
    const QStringList truths = QDir(dir.path()).entryList({QStringLiteral("*.truth.tsv")}, QDir::Files);
    ASSERT_FALSE(truths.isEmpty());
    for (const QString& file : truths) {
        CorpusSheet sheet;
        ASSERT_TRUE(readTruth(dir.filePath(file), sheet)) << file.toStdString();
        ASSERT_FALSE(sheet.lines.isEmpty()) << file.toStdString();
        const QString kind = sheet.lines.first().kind;
        for (const TruthLine& line : sheet.lines)
            ASSERT_EQ(line.kind, kind) << "one kind of lettering a sheet: " << sheet.name.toStdString();
        const DxfReadResult read = readDxf(dir.filePath(sheet.name + ".dxf"));
        ASSERT_TRUE(read.ok) << read.message.toStdString();
        const auto wanted = fontOfKind.find(kind);
        int texts = 0;
        for (const Entity& e : read.drawing.entities()) {
            if (e.type != EntityType::Text)
                continue;
            ++texts;
            const TextFont font = textFontOf(read.drawing, e);
            ++textsDrawn[font];
            EXPECT_TRUE(wanted != fontOfKind.end() && font == wanted->second)
                << sheet.name.toStdString() << ": " << e.text.toStdString();
        }
        // Outline lettering is polylines, every other kind TEXT.
        EXPECT_EQ(texts > 0, kind != QLatin1String("outline")) << sheet.name.toStdString();
    }
    EXPECT_GT(textsDrawn[TextFont::Outline], 100);
    EXPECT_GT(textsDrawn[TextFont::Strokes], 100);
}

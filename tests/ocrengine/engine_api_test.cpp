// The engine library's entry points called directly, as the binding calls them.
#include "capture/OcrFiles.h"
#include "ocrengine/samples/TextSamples.h"
#include "ocrengine/strokefont/LffFont.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

struct OcrImage {
    int32_t type, width, height, reserved;
    int64_t stride;
    const uint8_t* data;
};

struct Api {
    int64_t (*CreateOcrInitOptions)(int64_t*);
    int64_t (*OcrInitOptionsSetUseModelDelayLoad)(int64_t, char);
    int64_t (*CreateOcrPipeline)(const char*, const char*, int64_t, int64_t*);
    int64_t (*CreateOcrProcessOptions)(int64_t*);
    int64_t (*OcrProcessOptionsSetMaxRecognitionLineCount)(int64_t, int64_t);
    int64_t (*RunOcrPipeline)(int64_t, const OcrImage*, int64_t, int64_t*);
    int64_t (*GetOcrLineCount)(int64_t, int64_t*);
    int64_t (*GetOcrLine)(int64_t, int64_t, int64_t*);
    int64_t (*GetOcrLineContent)(int64_t, const char**);
    int64_t (*GetOcrLineWordCount)(int64_t, int64_t*);
    int64_t (*GetOcrLineBoundingBox)(int64_t, const float**);
    void* GetOcrWordBoundingBox;
};

template <typename F> void bind(void* lib, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    ASSERT_NE(reinterpret_cast<void*>(f), nullptr) << name;
}

void loadApi(const std::string& path, Api& a)
{
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    bind(lib, "CreateOcrInitOptions", a.CreateOcrInitOptions);
    bind(lib, "OcrInitOptionsSetUseModelDelayLoad", a.OcrInitOptionsSetUseModelDelayLoad);
    bind(lib, "CreateOcrPipeline", a.CreateOcrPipeline);
    bind(lib, "CreateOcrProcessOptions", a.CreateOcrProcessOptions);
    bind(lib, "OcrProcessOptionsSetMaxRecognitionLineCount", a.OcrProcessOptionsSetMaxRecognitionLineCount);
    bind(lib, "RunOcrPipeline", a.RunOcrPipeline);
    bind(lib, "GetOcrLineCount", a.GetOcrLineCount);
    bind(lib, "GetOcrLine", a.GetOcrLine);
    bind(lib, "GetOcrLineContent", a.GetOcrLineContent);
    bind(lib, "GetOcrLineWordCount", a.GetOcrLineWordCount);
    bind(lib, "GetOcrLineBoundingBox", a.GetOcrLineBoundingBox);
    bind(lib, "GetOcrWordBoundingBox", a.GetOcrWordBoundingBox);
}

struct EngineLine {
    std::string text;
    std::array<double, 8> box;
};

class EngineApi : public ::testing::Test {
protected:
    static Api api;
    static int64_t pipeline;
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char arg0[] = "engine_api_test";
        static char* argv[] = {arg0, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
        loadApi(MIRTEX_BIN_DIR "/liboneocr.so", api);
        int64_t init = 0;
        api.CreateOcrInitOptions(&init);
        api.OcrInitOptionsSetUseModelDelayLoad(init, 0);
        api.CreateOcrPipeline(OcrFiles::kModelFile, OcrFiles::kModelKey, init, &pipeline);
    }
    void SetUp() override { ASSERT_NE(pipeline, 0); }

    static int64_t run(const QImage& source, int64_t maxLines, std::vector<EngineLine>& lines)
    {
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        const OcrImage desc{3, image.width(), image.height(), 0, image.bytesPerLine(), image.constBits()};
        int64_t options = 0, result = 0, count = 0;
        api.CreateOcrProcessOptions(&options);
        api.OcrProcessOptionsSetMaxRecognitionLineCount(options, maxLines);
        const int64_t status = api.RunOcrPipeline(pipeline, &desc, options, &result);
        if (status != 0)
            return status;
        EXPECT_EQ(api.GetOcrLineCount(result, &count), 0);
        lines.clear();
        for (int64_t j = 0; j < count; ++j) {
            int64_t line = 0;
            const char* text = nullptr;
            const float* box = nullptr;
            EXPECT_EQ(api.GetOcrLine(result, j, &line), 0);
            EXPECT_EQ(api.GetOcrLineContent(line, &text), 0);
            EXPECT_EQ(api.GetOcrLineBoundingBox(line, &box), 0);
            if (!text || !box)
                return -1;
            EngineLine l{text, {}};
            std::copy_n(box, 8, l.box.begin());
            lines.push_back(l);
        }
        return 0;
    }

    // The lines as the matching helpers take them; `read` gets their texts,
    // one a line, for failure messages.
    static QList<RecognisedLine> recognised(const std::vector<EngineLine>& lines, std::string& read)
    {
        QList<RecognisedLine> got;
        for (const EngineLine& l : lines) {
            got.append({QString::fromStdString(l.text), l.box});
            read += l.text + "\n";
        }
        return got;
    }
};
Api EngineApi::api{};
int64_t EngineApi::pipeline = 0;

TEST_F(EngineApi, EmptyAndTinyImagesSucceedWithoutLines)
{
    const OcrImage empty{3, 0, 0, 0, 0, nullptr};
    int64_t options = 0, result = 0, count = -1;
    api.CreateOcrProcessOptions(&options);
    ASSERT_EQ(api.RunOcrPipeline(pipeline, &empty, options, &result), 0);
    ASSERT_NE(result, 0);
    EXPECT_EQ(api.GetOcrLineCount(result, &count), 0);
    EXPECT_EQ(count, 0);
    std::vector<EngineLine> lines;
    for (QSize size : {QSize(1, 1), QSize(3, 40), QSize(200, 2)}) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::black);
        EXPECT_EQ(run(img, 1000, lines), 0);
        EXPECT_TRUE(lines.empty()) << size.width() << "x" << size.height();
    }
}

TEST_F(EngineApi, MalformedCallsAreRefusedWithAStatus)
{
    uint8_t pixels[16 * 16 * 4] = {};
    int64_t options = 0, result = 0;
    api.CreateOcrProcessOptions(&options);
    const OcrImage wrongType{1, 16, 16, 0, 64, pixels};
    const OcrImage shortStride{3, 16, 16, 0, 32, pixels};
    const OcrImage noData{3, 16, 16, 0, 64, nullptr};
    const OcrImage good{3, 16, 16, 0, 64, pixels};
    EXPECT_NE(api.RunOcrPipeline(pipeline, &wrongType, options, &result), 0);
    EXPECT_NE(api.RunOcrPipeline(pipeline, &shortStride, options, &result), 0);
    EXPECT_NE(api.RunOcrPipeline(pipeline, &noData, options, &result), 0);
    EXPECT_NE(api.RunOcrPipeline(0, &good, options, &result), 0);
    EXPECT_NE(api.RunOcrPipeline(pipeline, nullptr, options, &result), 0);
    EXPECT_EQ(result, 0);

    int64_t init = 0, other = 0;
    api.CreateOcrInitOptions(&init);
    EXPECT_NE(api.CreateOcrPipeline(OcrFiles::kModelFile, "00000000000000000000000000000000", init, &other), 0);
    EXPECT_NE(api.CreateOcrPipeline("../bin/oneocr.onemodel", OcrFiles::kModelKey, init, &other), 0);
    EXPECT_NE(api.CreateOcrPipeline("absent.onemodel", OcrFiles::kModelKey, init, &other), 0);
    EXPECT_EQ(other, 0);
    int64_t line = 0;
    api.CreateOcrProcessOptions(&options);
    ASSERT_EQ(api.RunOcrPipeline(pipeline, &good, options, &result), 0);
    EXPECT_NE(api.GetOcrLine(result, 0, &line), 0);
    EXPECT_NE(api.GetOcrLine(result, -1, &line), 0);
    EXPECT_EQ(line, 0);
}

TEST_F(EngineApi, LineCountIsCappedByTheProcessOptions)
{
    QList<SampleLine> drawn;
    const char* words[] = {"居間", "台所", "寝室", "浴室", "廊下", "収納"};
    for (int i = 0; i < 6; ++i)
        drawn.append({QString::fromUtf8(words[i]), {20.0 + 90 * (i % 2), 40.0 + 50 * i}, 28});
    const RenderedSample sample = renderSample({260, 330}, Qt::white, drawn);
    std::vector<EngineLine> lines;
    ASSERT_EQ(run(sample.image, 1000, lines), 0);
    std::string read;
    for (const EngineLine& l : lines)
        read += l.text + "\n";
    EXPECT_EQ(lines.size(), 6u) << read;
    for (int64_t cap : {1, 3}) {
        ASSERT_EQ(run(sample.image, cap, lines), 0);
        EXPECT_EQ(int64_t(lines.size()), cap);
    }
}

TEST_F(EngineApi, PipelinesShareTheLoadedModels)
{
    // A second pipeline on the same model reads the same text without another load.
    int64_t init = 0, second = 0;
    api.CreateOcrInitOptions(&init);
    ASSERT_EQ(api.CreateOcrPipeline(OcrFiles::kModelFile, OcrFiles::kModelKey, init, &second), 0);
    ASSERT_NE(second, 0);
    const RenderedSample sample = renderSample({200, 70}, Qt::white, {{QStringLiteral("詳細図"), {20, 48}, 32}});
    std::vector<EngineLine> a, b;
    ASSERT_EQ(run(sample.image, 10, a), 0);
    std::swap(pipeline, second);
    const int64_t status = run(sample.image, 10, b);
    std::swap(pipeline, second);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].text, b[0].text);
    EXPECT_EQ(a[0].text, "詳細図");
}

// Lettering in the orientations and colours of CAD screens. Each drawn line must
// come back once, near its drawn box, with corners in the order the reader of
// the results relies on.
TEST_F(EngineApi, ReadsLinesInEveryOrientation)
{
    struct Scene {
        const char* name;
        QSize size;
        QColor background;
        QList<SampleLine> lines;
        int maxEdits;
        double maxTurn = 5.0;  // degrees between the drawn and the read direction
    };
    const QColor yellow(255, 255, 0), cyan(0, 255, 255);
    const Scene scenes[] = {
        // Drawn upright, read upright: the angle goes back into the drawing.
        {"90 degrees", {90, 330}, Qt::black, {{QStringLiteral("鉄筋コンクリート造"), {55, 310}, 24, 90, SampleLayout::Horizontal, Qt::white}}, 1, 0.1},
        {"270 degrees", {90, 330}, Qt::white, {{QStringLiteral("玄関ホール 3,640"), {35, 20}, 24, 270}}, 1, 0.1},
        {"90 degrees, small", {60, 160}, Qt::black, {{QStringLiteral("換気扇 3,640"), {35, 150}, 14, 90, SampleLayout::Horizontal, Qt::white}}, 1, 0.1},
        // As tall as wide: only its reading tells that it is turned.
        {"270 degrees, two glyphs", {80, 80}, Qt::black, {{QStringLiteral("1F"), {35, 20}, 20, 270, SampleLayout::Horizontal, Qt::white}}, 0},
        {"15 degrees", {360, 160}, Qt::black, {{QStringLiteral("平面図 S=1/100"), {20, 130}, 24, 15, SampleLayout::Horizontal, yellow}}, 1},
        {"-10 degrees", {360, 120}, Qt::white, {{QStringLiteral("天井高 CH=2400"), {20, 40}, 22, -10}}, 1},
        // Far enough for its end to lie a third of its height off level.
        {"2 degrees, long", {460, 80}, Qt::black, {{QStringLiteral("鉄筋コンクリート造 外壁仕上"), {20, 55}, 22, 2, SampleLayout::Horizontal, Qt::white}}, 1, 1.0},
        // Filled lettering turned a few degrees, a line spacing apart: the
        // bounds of each line overlap the next one's, and a line read at
        // another's slant is misread or lost.
        {"15 and 2 degrees, one above the other",
         {300, 200},
         Qt::black,
         {{QStringLiteral("1F 照明器具 木製建具"), {20, 125}, 20, 15, SampleLayout::Horizontal, Qt::magenta},
          {QStringLiteral("避難経路 鋼製建具"), {20, 181}, 20, 2, SampleLayout::Horizontal, yellow}},
         1,
         3.0},
        // Two glyphs turned 15 degrees: too short to take a slant from their
        // bounds, and read level they are too unsure to be kept.
        {"15 degrees, two glyphs", {120, 90}, Qt::black, {{QStringLiteral("浴室"), {25, 65}, 20, 15, SampleLayout::Horizontal, Qt::green}}, 0, 5.0},
        {"-15 degrees, two glyphs", {120, 90}, Qt::white, {{QStringLiteral("梁成"), {25, 30}, 20, -15}}, 0, 5.0},
        {"vertical", {80, 260}, Qt::black, {{QStringLiteral("避難経路"), {40, 15}, 26, 0, SampleLayout::Vertical, cyan}}, 1},
        // Each glyph read level is sure of itself: the column must not lose to an unsure reading of it laid out in a row.
        {"vertical, three glyphs", {60, 110}, Qt::black, {{QStringLiteral("防火戸"), {30, 15}, 20, 0, SampleLayout::Vertical, Qt::white}}, 0},
        {"small text", {260, 40}, Qt::black, {{QStringLiteral("給水管 D13"), {10, 24}, 14, 0, SampleLayout::Horizontal, Qt::white}}, 1},
        // Grey on white: half the contrast of black.
        {"grey on white", {260, 40}, Qt::white, {{QStringLiteral("換気扇 φ100"), {10, 26}, 16, 0, SampleLayout::Horizontal, QColor(128, 128, 128)}}, 1},
        {"mixed",
         {460, 360},
         Qt::black,
         {{QStringLiteral("配置図 S=1/200"), {20, 40}, 24, 0, SampleLayout::Horizontal, Qt::white},
          {QStringLiteral("設備配管"), {420, 80}, 24, 0, SampleLayout::Vertical, yellow},
          {QStringLiteral("有効幅 W=800"), {60, 340}, 22, 90, SampleLayout::Horizontal, Qt::green}},
         1},
    };
    for (const Scene& scene : scenes) {
        const RenderedSample sample = renderSample(scene.size, scene.background, scene.lines);
        std::vector<EngineLine> lines;
        ASSERT_EQ(run(sample.image, 1000, lines), 0) << scene.name;
        std::string read;
        const QList<RecognisedLine> got = recognised(lines, read);
        EXPECT_EQ(got.size(), scene.lines.size()) << scene.name << "\n" << read;
        for (qsizetype i = 0; i < scene.lines.size(); ++i) {
            const SampleLine& drawn = scene.lines[i];
            const LineMatch m = matchLine(drawn, sample.boxes[i], got);
            ASSERT_GE(m.index, 0) << scene.name << ": nothing near " << drawn.text.toStdString() << "\n" << read;
            EXPECT_LE(m.edits, scene.maxEdits) << scene.name << ": read " << got[m.index].text.toStdString();
            EXPECT_LE(m.cornerError, 0.5 * drawn.pixelSize) << scene.name << "\n" << read;
            EXPECT_LE(m.directionError, scene.maxTurn) << scene.name;
            const auto& b = got[m.index].box;
            if (drawn.layout == SampleLayout::Vertical) {
                // Upright corners and a tall box: the reader takes it for a column.
                EXPECT_LT(b[0], b[2]) << scene.name;
                EXPECT_LT(b[1], b[7]) << scene.name;
                EXPECT_GE(std::abs(b[7] - b[1]), 1.4 * std::abs(b[2] - b[0])) << scene.name;
            }
        }
    }
}

// What CAD screens show beyond plain lettering: 1-pixel stroke text as SHX
// fonts are drawn (its blanks as wide as a character), two TEXTs side by side
// that must stay two rows, and graphics that must give no row at all.
TEST_F(EngineApi, ReadsCadLetteringAndIgnoresGraphics)
{
    CadStrokeFonts fonts;
    ASSERT_TRUE(loadCadStrokeFonts(fonts));
    SampleLine stroke{QStringLiteral("鉄筋コンクリート造 S=1/50"), {12, 36}, 22, 0, SampleLayout::Horizontal, Qt::white};
    stroke.strokeFont = &fonts.big;
    stroke.latinStrokeFont = &fonts.latin;
    stroke.antialiased = false;
    SampleLine turnedStroke = stroke;
    turnedStroke.text = QStringLiteral("給水管 φ20");
    turnedStroke.origin = {40, 250};
    turnedStroke.angleDeg = 90;
    // Room outlines joined by a wall band crossing them: one graphic whose
    // bounds hold all the rooms' names.
    const auto rooms = [](QPainter& p) {
        p.setPen(QPen(QColor(220, 40, 40), 1));
        p.drawRect(10, 10, 440, 180);
        p.drawRect(14, 14, 432, 172);
        p.drawLine(230, 14, 230, 186);
        p.fillRect(60, 95, 340, 14, QColor(200, 200, 200));
        p.fillRect(90, 120, 300, 12, QColor(200, 200, 200));
    };
    // A hatched wall, a hatched column and a schedule of two columns.
    const auto wallAndSchedule = [](QPainter& p) {
        p.setPen(QPen(QColor(200, 200, 200), 1));
        for (const QRectF& r : {QRectF(40, 60, 300, 60), QRectF(420, 200, 50, 50)}) {
            p.drawRect(r);
            p.save();
            p.setClipRect(r);
            for (double x = r.left() - r.height(); x < r.right(); x += 10)
                p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
            p.restore();
        }
        for (int r = 0; r <= 3; ++r)
            p.drawLine(40, 250 + 30 * r, 360, 250 + 30 * r);
        for (int c : {40, 160, 360})
            p.drawLine(c, 250, c, 340);
    };
    // Grid bubbles on their grid lines, a dimension line between them, a
    // leader with its arrowhead under a note, a level mark.
    const auto gridAndLeader = [](QPainter& p) {
        p.setPen(QPen(QColor(255, 0, 0), 1));
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QPointF(80 + 150 * i, 50), 18, 18);
            p.drawLine(QPointF(80 + 150 * i, 68), QPointF(80 + 150 * i, 200));
        }
        p.setPen(QPen(Qt::green, 1));
        p.drawLine(80, 150, 380, 150);
        p.setPen(QPen(Qt::yellow, 1));
        p.setBrush(Qt::yellow);
        p.drawPolygon(QPolygonF{QPointF(450, 300), QPointF(462, 294), QPointF(462, 306)});
        p.setBrush(Qt::NoBrush);
        p.drawLine(450, 300, 520, 260);
        p.drawLine(520, 260, 640, 260);
        p.setPen(QPen(Qt::cyan, 1));
        p.drawPolygon(QPolygonF{QPointF(60, 300), QPointF(80, 300), QPointF(70, 315)});
        p.drawLine(40, 315, 200, 315);
    };
    // A level line of 16-pixel lettering with its baseline starting at (x, y).
    const auto at16 = [](const char* text, double x, double y, QColor colour = Qt::white) {
        return SampleLine{QString::fromUtf8(text), {x, y}, 16, 0, SampleLayout::Horizontal, colour};
    };
    struct Scene {
        const char* name;
        QSize size;
        QList<SampleLine> lines;
        std::function<void(QPainter&)> graphics;
        int maxEdits = 2;
    };
    const Scene scenes[] = {
        {"stroke lettering", {420, 50}, {stroke}, {}},
        {"stroke lettering at 90 degrees", {70, 270}, {turnedStroke}, {}},
        // A dimension line with its ticks and extension lines under a text,
        // and a grid line through another.
        {"a dimension line under a text, a grid line through one", {420, 160},
         {at16("有効幅 W=800", 40, 50), at16("鉄骨階段", 60, 120)},
         [](QPainter& p) {
             p.setPen(QPen(Qt::white, 1));
             p.drawLine(20, 53, 200, 53);
             for (int x : {30, 190}) {
                 p.drawLine(x - 3, 56, x + 3, 50);
                 p.drawLine(x, 30, x, 70);
             }
             p.drawLine(95, 0, 95, 159);
         }},
        {"side by side", {460, 60},
         {{QStringLiteral("玄関ホール"), {12, 40}, 20, 0, SampleLayout::Horizontal, Qt::white},
          {QStringLiteral("GL+1,200"), {180, 40}, 30, 0, SampleLayout::Horizontal, Qt::white}},
         {}},
        {"lettering inside frames", {460, 200},
         {{QStringLiteral("便所"), {40, 60}, 22, 0, SampleLayout::Horizontal, Qt::white},
          {QStringLiteral("PS-2"), {300, 60}, 22, 0, SampleLayout::Horizontal, Qt::white},
          {QStringLiteral("居間"), {60, 170}, 22, 0, SampleLayout::Horizontal, Qt::white}},
         rooms},
        {"beside hatching and in a schedule", {700, 400},
         {at16("RC壁 t=200", 40, 45),
          at16("外壁：ALC板 t=100", 360, 100),
          at16("C1", 480, 230),
          at16("記号", 50, 271),
          at16("仕上げ", 170, 271),
          at16("床", 50, 301),
          at16("フローリング t=12", 170, 301),
          at16("壁", 50, 331),
          at16("石膏ボード t=12.5", 170, 331)},
         wallAndSchedule},
        {"grid bubbles, a dimension and a leader", {700, 400},
         {at16("X1", 70, 56),
          at16("X2", 220, 56),
          at16("X3", 370, 56),
          at16("3,640", 130, 145, Qt::green),
          at16("2,730", 280, 145, Qt::green),
          at16("防水モルタル t=20", 525, 255, Qt::yellow),
          at16("GL±0", 85, 298, Qt::cyan)},
         gridAndLeader, 1},
    };
    for (const Scene& scene : scenes) {
        RenderedSample sample = renderSample(scene.size, Qt::black, scene.lines);
        if (scene.graphics) {
            QPainter p(&sample.image);
            scene.graphics(p);
        }
        std::vector<EngineLine> lines;
        ASSERT_EQ(run(sample.image, 1000, lines), 0) << scene.name;
        std::string read;
        const QList<RecognisedLine> got = recognised(lines, read);
        EXPECT_EQ(got.size(), scene.lines.size()) << scene.name << "\n" << read;
        for (qsizetype i = 0; i < scene.lines.size(); ++i) {
            const LineMatch m = matchLine(scene.lines[i], sample.boxes[i], got);
            ASSERT_GE(m.index, 0) << scene.name << "\n" << read;
            EXPECT_LE(m.edits, scene.maxEdits) << scene.name << ": read " << got[m.index].text.toStdString();
        }
    }
    // A column mark (circle), a level mark (triangle) and dimension ticks are not text.
    QImage graphics(300, 160, QImage::Format_RGB32);
    graphics.fill(Qt::black);
    {
        QPainter p(&graphics);
        p.setPen(QPen(Qt::white, 1));
        p.drawEllipse(QPointF(50, 60), 30, 30);
        p.drawPolygon(QPolygonF{QPointF(200, 50), QPointF(240, 50), QPointF(220, 80)});
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(180 + 20 * i, 140), QPointF(190 + 20 * i, 130));
    }
    std::vector<EngineLine> lines;
    ASSERT_EQ(run(graphics, 1000, lines), 0);
    std::string read;
    for (const EngineLine& l : lines)
        read += l.text + "\n";
    EXPECT_TRUE(lines.empty()) << read;
}

// Five short lines of rare kanji make one block taller than wide, which the
// recogniser reads level but unsure: neither a turned reading nor the other
// reader may make a few glyphs of it.
TEST_F(EngineApi, AParagraphOfUnsureLinesIsNotReadAsAFewTurnedGlyphs)
{
    const QColor yellow(255, 255, 0);
    QList<SampleLine> paragraph;
    const QStringList texts = {QStringLiteral("双唸¨豎櫑譬"), QStringLiteral("樌妍鈍鑒剋徒"), QStringLiteral("涛鋒慙沼珊嘸"),
                               QStringLiteral("菠奬詩羇掾賞"), QStringLiteral("鄭狩痾脉嫌廝")};
    for (qsizetype i = 0; i < texts.size(); ++i)
        paragraph.append({texts[i], {21, 28 + 30.8 * double(i)}, 14, 0, SampleLayout::Horizontal, yellow});
    const RenderedSample sample = renderSample({420, 180}, Qt::black, paragraph);
    std::vector<EngineLine> lines;
    ASSERT_EQ(run(sample.image, 1000, lines), 0);
    std::string read;
    recognised(lines, read);
    for (const EngineLine& l : lines) {
        const double across = std::hypot(l.box[6] - l.box[0], l.box[7] - l.box[1]);
        EXPECT_LT(std::abs(l.box[3] - l.box[1]), 0.1 * std::abs(l.box[2] - l.box[0])) << "a level row\n" << read;
        EXPECT_LT(across, 2 * 14) << "one line high\n" << read;
    }
}

// In a child process so the engine is loaded afresh from a folder that lacks the runtime.
int createPipelineIn(const QString& folder)
{
    Api a{};
    loadApi((folder + "/liboneocr.so").toStdString(), a);
    int64_t init = 0, p = 0;
    a.CreateOcrInitOptions(&init);
    const int64_t status = a.CreateOcrPipeline(OcrFiles::kModelFile, OcrFiles::kModelKey, init, &p);
    return status != 0 && p == 0 ? 3 : 4;
}

TEST(EngineRuntime, WithoutTheRecogniserNoPipelineIsMade)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(MIRTEX_BIN_DIR "/liboneocr.so", dir.filePath("liboneocr.so")));
    ASSERT_TRUE(QFile::link(MIRTEX_BIN_DIR "/oneocr.onemodel", dir.filePath("oneocr.onemodel")));
    EXPECT_EXIT(std::exit(createPipelineIn(dir.path())), ::testing::ExitedWithCode(3), "");
    // The same copy with the recogniser beside it works.
    ASSERT_TRUE(QFile::link(MIRTEX_BIN_DIR "/liboneocr-recognizer.so", dir.filePath("liboneocr-recognizer.so")));
    EXPECT_EXIT(std::exit(createPipelineIn(dir.path()) == 4 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace

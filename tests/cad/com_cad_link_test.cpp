// MIRTEX's COM client against a running CAD found by its ProgID: under Wine,
// the stand-in CAD (cadhost/comstandin) forwarding to the reference host.
// scripts/test-com-wine.sh runs the groups: ComNoCad before any CAD runs,
// ComCad and ComBench with one, ComBusy after making the host busy.
#include "cad/CadConnection.h"
#include "cad/CadObject.h"
#include "cad/MessageFilter.h"
#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>
#include <cstdio>

namespace {

QString progId()
{
    // The script sets MIRTEX_COM_PROGID; when it is unset or empty, the default ProgID is used.
    const QString fromScript = qEnvironmentVariable("MIRTEX_COM_PROGID");
    return fromScript.isEmpty() ? QStringLiteral("AutoCAD.Application.24") : fromScript;
}

// Every test in this group needs a running CAD: SetUp connects without activating it and fails
// with the ProgID if none answers.
class ComCad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connectCad(progId(), m_app, false)) << "no CAD runs for " << progId().toStdString();
        m_document = m_app.getObject(QStringLiteral("ActiveDocument"));
    }
    CadObject m_app, m_document;
};

TEST(ComNoCad, NoRunningCadIsToldQuickly)
{
    // Both the configured id and one that no CAD registers must fail, because this group runs
    // before any CAD has started.
    for (const QString& id : {progId(), QStringLiteral("NoSuch.Application.99")}) {
        QElapsedTimer clock;
        clock.start();
        CadObject app;
        EXPECT_FALSE(connectCad(id, app, false)) << id.toStdString();
        // A failed connect must leave the object null.
        EXPECT_TRUE(app.isNull());
        // Each lookup must give up within one second rather than wait for a CAD to appear.
        EXPECT_LT(clock.elapsed(), 1000) << id.toStdString();
    }
}

TEST_F(ComCad, ReadsTheDocumentAndItsVariables)
{
    EXPECT_FALSE(m_document.isNull());
    // VIEWCTR must convert to a point of three coordinates and SCREENSIZE to one of two.
    const QList<double> center = toPoint(m_document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("VIEWCTR")}).value(0));
    EXPECT_EQ(center.size(), 3);
    const QList<double> screen = toPoint(m_document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("SCREENSIZE")}).value(0));
    ASSERT_EQ(screen.size(), 2);
    EXPECT_GT(screen[0], 0);
    bool isNumber = false;
    EXPECT_GT(m_document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("VIEWSIZE")}).value(0).toDouble(&isNumber), 0);
    EXPECT_TRUE(isNumber);
    // The type id is checked, not the value, so OSMODE must arrive as an int rather than as a
    // double or a string.
    const QVariant osmode = m_document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("OSMODE")}).value(0);
    EXPECT_EQ(osmode.metaType().id(), QMetaType::Int);
    EXPECT_NE(m_app.get(QStringLiteral("HWND")).toULongLong(), 0u);
    // The write changes the setting in the running CAD itself, and later tests in the same run see
    // OSMODE as 0.
    m_document.invoke(QStringLiteral("SetVariable"), {QStringLiteral("OSMODE"), 0});
    EXPECT_EQ(m_document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("OSMODE")}).value(0).toInt(), 0);
}

TEST_F(ComCad, AddsJapaneseTextsAndPutsTheirProperties)
{
    const CadObject space = m_document.getObject(QStringLiteral("ModelSpace"));
    // Each row is written through puts and then read back in full; the texts mix kanji,
    // full-width, half-width katakana and ASCII so every string must survive the chain both ways,
    // and the rows also cover colour 256, a negative rotation and a hidden text.
    const struct {
        const char* text;
        double x, y, height;
        int color;
        double rotation, widthFactor;
        bool visible;
    } rows[] = {
        {"COM 部屋名 ＬＤＫ", 10, 20, 2.5, 3, 0.0, 1.0, true},
        {"COM 面積 12.5㎡ 「収納」", 10, 15, 2.0, 256, 0.25, 0.8, true},
        {"COM ｶﾀｶﾅ 半角 and ASCII", 10, 10, 1.5, 1, -0.5, 1.2, false},
    };
    for (const auto& r : rows) {
        const QString text = QString::fromUtf8(r.text);
        // AddText returns a reference, and space.object wraps it as a CadObject that can be read
        // and written.
        const CadObject t = space.object(space.invoke(QStringLiteral("AddText"), {text, point(r.x, r.y, 0), r.height}).value(0));
        t.put(QStringLiteral("Color"), r.color);
        t.put(QStringLiteral("Rotation"), r.rotation);
        t.put(QStringLiteral("ScaleFactor"), r.widthFactor);
        t.put(QStringLiteral("Layer"), QStringLiteral("0"));
        t.put(QStringLiteral("Visible"), r.visible);
        EXPECT_EQ(t.get(QStringLiteral("TextString")).toString(), text);
        EXPECT_EQ(t.get(QStringLiteral("Color")).toInt(), r.color);
        EXPECT_DOUBLE_EQ(t.get(QStringLiteral("Rotation")).toDouble(), r.rotation);
        EXPECT_DOUBLE_EQ(t.get(QStringLiteral("ScaleFactor")).toDouble(), r.widthFactor);
        EXPECT_DOUBLE_EQ(t.get(QStringLiteral("Height")).toDouble(), r.height);
        EXPECT_EQ(t.get(QStringLiteral("Visible")).toBool(), r.visible);
        EXPECT_EQ(toPoint(t.get(QStringLiteral("InsertionPoint"))), (QList<double>{r.x, r.y, 0}));
        // The bounding box must be two corner points, with the first strictly left of and below
        // the second, so the text must have a real extent.
        const QVariantList box = t.invoke(QStringLiteral("GetBoundingBox"));
        ASSERT_EQ(box.size(), 2) << r.text;
        EXPECT_LT(toPoint(box[0])[0], toPoint(box[1])[0]);
        EXPECT_LT(toPoint(box[0])[1], toPoint(box[1])[1]);
    }
    // Placed by its alignment point: middle left.
    const CadObject t = space.object(space.invoke(QStringLiteral("AddText"), {QStringLiteral("COM 中央"), point(40, 40, 0), 2.0}).value(0));
    // The alignment is set before the alignment point, and the point read back must be the one
    // put, not the insertion point given to AddText.
    t.put(QStringLiteral("Alignment"), 9);
    t.put(QStringLiteral("TextAlignmentPoint"), point(50, 30, 0));
    EXPECT_EQ(t.get(QStringLiteral("Alignment")).toInt(), 9);
    EXPECT_EQ(toPoint(t.get(QStringLiteral("TextAlignmentPoint"))), (QList<double>{50, 30, 0}));
}

TEST_F(ComCad, LayersThroughTheSharedLayerLogic)
{
    ASSERT_TRUE(ensureLayer(m_document, QStringLiteral("MIRTEX_COM"), 5));
    // The lower-case name must find the layer made just before, so only its colour changes, to 6.
    ASSERT_TRUE(ensureLayer(m_document, QStringLiteral("mirtex_com"), 6));  // the same layer, recoloured
    const CadObject layers = m_document.getObject(QStringLiteral("Layers"));
    int found = 0;
    // Walks the collection by index through Item and compares names exactly, so a second layer
    // differing only in case would make found 2.
    for (int i = 0; i < layers.get(QStringLiteral("Count")).toInt(); ++i) {
        const CadObject layer = layers.object(layers.invoke(QStringLiteral("Item"), {i}).value(0));
        if (layer.get(QStringLiteral("Name")).toString() == QStringLiteral("MIRTEX_COM")) {
            ++found;
            EXPECT_EQ(layer.get(QStringLiteral("Color")).toInt(), 6);
            EXPECT_EQ(layer.get(QStringLiteral("LayerOn")).toBool(), true);
        }
    }
    EXPECT_EQ(found, 1);
}

TEST_F(ComCad, FailuresReachTheCallerAsCadError)
{
    // Each case pairs a call with the ending of the error name it must throw: a missing argument
    // and a wrong-typed one both give BadArgument, object() on a plain integer gives BadReply, and
    // any call on a null CadObject gives Failed.
    const struct {
        std::function<void()> call;
        const char* name;
    } cases[] = {
        {[&] { m_document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("NOSUCHVARIABLE")}); }, "BadArgument"},
        {[&] { m_document.invoke(QStringLiteral("GetVariable")); }, "BadArgument"},
        {[&] { m_app.get(QStringLiteral("NoSuchMember")); }, "UnknownMember"},
        {[&] { m_app.put(QStringLiteral("WindowState"), 9); }, "BadArgument"},
        {[&] { m_app.object(QVariant(3)); }, "BadReply"},
        {[&] { m_document.getObject(QStringLiteral("Utility")).invoke(QStringLiteral("GetPoint"), {42}); }, "BadArgument"},
        {[&] { CadObject().get(QStringLiteral("HWND")); }, "Failed"},
    };
    // A call that returns normally is recorded as a failure, and the loop goes on to the next
    // case.
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const CadError& e) {
            EXPECT_EQ(e.name(), QStringLiteral("org.mirtex.Automation.Error.") + QLatin1String(c.name)) << e.what();
        }
    }
}

// The host was told to answer the next calls busy (MIRTEX_COM_BUSY of them) or refused.
class ComBusy : public ComCad {
protected:
    // Replaces ComCad's SetUp: the filter is registered before connecting and the document is not
    // fetched, so the first call a test makes is the one the host answers busy or refuses.
    void SetUp() override
    {
        // Runs only when the script has set one of the two variables after preparing the host.
        if (qEnvironmentVariableIsEmpty("MIRTEX_COM_BUSY") && qEnvironmentVariableIsEmpty("MIRTEX_COM_REFUSED"))
            GTEST_SKIP() << "run by scripts/test-com-wine.sh after making the host busy";
        m_filter->RegisterFilter();
        ASSERT_TRUE(connectCad(progId(), m_app, false));
    }
    void TearDown() override { m_filter->RevokeFilter(); }
    std::shared_ptr<TMessageFilter> m_filter = std::make_shared<TMessageFilter>();
};

TEST_F(ComBusy, ABusyCadIsAskedAgainEverySecond)
{
    if (qEnvironmentVariableIsEmpty("MIRTEX_COM_BUSY")) GTEST_SKIP();
    // With MIRTEX_COM_BUSY set to 3, the call must take between 2950 and 3899 ms: one second per
    // busy answer, with 50 ms slack below and 900 above.
    const int busy = qEnvironmentVariableIntValue("MIRTEX_COM_BUSY");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(m_app.getObject(QStringLiteral("ActiveDocument")).isNull());
    EXPECT_GE(clock.elapsed(), busy * 1000 - 50);
    EXPECT_LT(clock.elapsed(), busy * 1000 + 900);
}

TEST_F(ComBusy, ARefusedCallIsGivenUp)
{
    if (qEnvironmentVariableIsEmpty("MIRTEX_COM_REFUSED")) GTEST_SKIP();
    QElapsedTimer clock;
    clock.start();
    try {
        // Only the first call is refused: it must fail in under 500 ms, and the next call must go
        // through.
        m_app.get(QStringLiteral("ActiveDocument"));
        ADD_FAILURE() << "a refused call went through";
    } catch (const CadError& e) {
        EXPECT_EQ(e.name(), QString::fromLatin1(CadErrorName::CallRejected)) << e.what();
    }
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_FALSE(m_app.getObject(QStringLiteral("ActiveDocument")).isNull()) << "only the one call was refused";
}

// Calls per second through the whole chain; the script writes them down.
TEST_F(ComCad, Throughput)
{
    // Repeats the call for two seconds and returns calls per second; for example, 400 calls in
    // 2005 ms give about 199.5.
    auto rate = [](const std::function<void()>& call) {
        QElapsedTimer clock;
        clock.start();
        int n = 0;
        while (clock.elapsed() < 2000) {
            call();
            ++n;
        }
        return n * 1000.0 / double(clock.elapsed());
    };
    const double variables = rate([&] { m_document.invoke(QStringLiteral("GetVariable"), {QStringLiteral("OSMODE")}); });
    const CadObject space = m_document.getObject(QStringLiteral("ModelSpace"));
    // Each round adds another text to model space, so the drawing grows with every iteration of
    // the measurement.
    const double texts = rate([&] {
        const CadObject t = space.object(space.invoke(QStringLiteral("AddText"), {QStringLiteral("速度"), point(0, -50, 0), 1.0}).value(0));
        t.put(QStringLiteral("Color"), 2);
        t.put(QStringLiteral("Layer"), QStringLiteral("0"));
        t.put(QStringLiteral("ScaleFactor"), 1.0);
        t.put(QStringLiteral("Rotation"), 0.0);
        t.put(QStringLiteral("Alignment"), 0);
        t.put(QStringLiteral("Height"), 1.0);
        t.put(QStringLiteral("Visible"), true);
    });
    // The figures go to standard output for the script; the thresholds below are only a lower
    // bound.
    std::printf("THROUGHPUT GetVariable %.0f calls/s, AddText+7 puts %.1f texts/s\n", variables, texts);
    EXPECT_GT(variables, 10);
    EXPECT_GT(texts, 1);
}

} // namespace

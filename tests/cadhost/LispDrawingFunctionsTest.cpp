// The host's AutoLISP functions on the drawing and for prompts, without a
// window: entity lists, selection sets, initget and the get- functions, the
// htmlfile clipboard, undo of what they change.
#include "tests/support/QtTestSupport.h"
#include "cadhost/CommandInterpreter.h"
#include "cadhost/DrawingExtents.h"
#include "cadhost/DxfFile.h"
#include "cadhost/TextGeometry.h"

#include <QGuiApplication>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class LispDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testApplication<QGuiApplication>(); }
    void SetUp() override
    {
        lisp::HostHooks& hooks = commands.lisp().hooks;
        hooks.ask = [this](const QString& prompt, bool, std::optional<QPointF>) -> std::optional<lisp::PromptAnswer> {
            prompts << prompt;
            if (answers.isEmpty() || answers.first() == "ESC") return std::nullopt;
            const QString answer = answers.takeFirst();
            if (answer.startsWith("pick "))  // a click in the drawing
                return lisp::PromptAnswer{lisp::pointFromAnswer({std::nullopt, answer.mid(5)}), {}};
            return lisp::PromptAnswer{std::nullopt, answer};
        };
        hooks.pickBox = [] { return 0.5; };
        hooks.extent = [](const Entity& e) -> std::optional<QRectF> { return entityExtents(e); };
        hooks.textInsertion = [](const Entity& e) { return textInsertionPoint(e); };
        hooks.clipboardText = [this] { return clipboard; };
        hooks.setClipboardText = [this](const QString& t) { clipboard = t; };
        Entity l;
        l.type = EntityType::Line;
        l.layer = "罫線";
        l.points = {Vertex{0, 0, 0}, Vertex{10, 0, 0}};
        state.drawing.addLayer("罫線");
        lineHandle = state.drawing.addEntity(l);
        Entity c;
        c.type = EntityType::Circle;
        c.points = {Vertex{50, 50, 0}};
        c.radius = 5;
        c.color = 1;
        state.drawing.addEntity(c);
    }
    // The echoed value of one typed expression (or its error line).
    QString eval(const QString& expr)
    {
        const qsizetype before = state.commandLog.size();
        commands.feed(expr + "\r");
        return state.commandLog.mid(before + 1).join('\n');
    }
    // Its last line: the value after any complaints about refused answers.
    QString value(const QString& expr) { return eval(expr).split('\n').last(); }

    HostState state;
    CommandInterpreter commands{state};
    quint64 lineHandle = 0;
    QStringList answers, prompts;
    QString clipboard;
};

TEST_F(LispDrawing, SelectionSetsByModeAndFilter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"(sslength (ssget \"X\"))", "2"},
        {"(sslength (ssget \"_X\" '((0 . \"LINE\"))))", "1"},
        {"(sslength (ssget \"X\" '((0 . \"CIRCLE,LINE\"))))", "2"},
        {"(sslength (ssget \"X\" '((8 . \"罫*\"))))", "1"},
        {"(sslength (ssget \"X\" '((62 . 1))))", "1"},
        {"(ssget \"X\" '((0 . \"TEXT\")))", "nil"},
        {"(sslength (ssget \"_W\" '(-1 -1) '(11 1)))", "1"},
        {"(ssget \"W\" '(-1 -1) '(9 1))", "nil"},  // the line reaches beyond the window
        {"(cdr (assoc 0 (entget (ssname (ssget \"X\" '((0 . \"CIRCLE\"))) 0))))", "\"CIRCLE\""},
        {"(ssname (ssget \"X\") 5)", "nil"},
        {"(type (ssget \"X\"))", "PICKSET"},
        {"(type (entlast))", "ENAME"},
        {"(ssget \"Q\")", "; error: bad argument type: ssget mode: \"Q\""},
    };
    for (const auto& [expr, expected] : cases) EXPECT_EQ(eval(expr), QString::fromUtf8(expected)) << expr;

    answers = {"ALL", ""};
    EXPECT_EQ(value("(sslength (ssget))"), "2");
    EXPECT_EQ(prompts.last(), "オブジェクトを選択:");
    answers = {"nonsense", "40,40", "60,60", ""};  // not understood: asked again
    EXPECT_EQ(value("(cdr (assoc 0 (entget (ssname (ssget) 0))))"), "\"CIRCLE\"");
    answers = {""};
    EXPECT_EQ(eval("(ssget)"), "nil");
    answers = {"ESC"};
    EXPECT_EQ(eval("(ssget)"), "; error: Function cancelled");
    // A CAD in Japanese cancels in Japanese, at every kind of prompt.
    commands.lisp().interpreter().cancelMessage = QStringLiteral("関数がキャンセルされました");
    answers = {"ESC"};
    EXPECT_EQ(eval("(ssget)"), QStringLiteral("; error: 関数がキャンセルされました"));
    answers = {"ESC"};
    EXPECT_EQ(eval("(getpoint)"), QStringLiteral("; error: 関数がキャンセルされました"));
}

// The selection prompt as a CAD asks it: again and again until Enter, each
// answer adding to the set; a window drawn right to left also takes what it
// crosses; a pick takes the object under it, or over empty space starts a
// window; a selection made before (sssetfirst) is taken without asking.
TEST_F(LispDrawing, SelectionPromptAsksUntilEnter)
{
    // The drawing: a line 0,0-10,0 and a circle of radius 5 about 50,50.
    const struct {
        QStringList answers;
        const char* count;
    } cases[] = {
        {{"ALL", ""}, "2"},
        {{"-1,-1", "11,1", ""}, "1"},                   // left to right: the line lies inside
        {{"5,1", "-1,-1", ""}, "1"},                    // right to left: it crosses the line
        {{"-1,1", "5,-1", ""}, "nil"},                  // left to right over half the line: nothing
        {{"5,1", "-1,-1", "60,60", "40,40", ""}, "2"},  // two windows add up
        {{"pick 5,0.3", ""}, "1"},                      // a pick on the line
        {{"pick 5,0.3", "pick 6,-0.2", "ALL", ""}, "2"},  // the same line twice, then all: no duplicates
        {{"pick 20,20", "30,30", ""}, "nil"},           // a pick on nothing starts a window
        {{""}, "nil"},
    };
    for (const auto& c : cases) {
        answers = c.answers;
        const QString got = value("(if (setq s (ssget)) (sslength s))");
        EXPECT_EQ(got, QString::fromUtf8(c.count)) << c.answers.join('|').toStdString();
        EXPECT_TRUE(answers.isEmpty()) << c.answers.join('|').toStdString();
    }
    answers = {"pick 5,0.3", "pick 6,-0.2", ""};
    EXPECT_TRUE(eval("(ssget)").contains("1 個を検出 (1 個は重複)"));

    prompts.clear();
    EXPECT_EQ(value("(progn (sssetfirst nil (ssget \"X\" '((0 . \"CIRCLE\")))) (sslength (ssget)))"), "1");
    EXPECT_TRUE(prompts.isEmpty());  // taken without asking, and only once
    answers = {""};
    EXPECT_EQ(value("(ssget)"), "nil");
    EXPECT_EQ(prompts.size(), 1);
}

// A POLYLINE read from a DXF file is a heavy polyline, as a real CAD holds
// it: entget gives its header (group 10 is the elevation), entnext walks its
// VERTEX entities and SEQEND; an LWPOLYLINE keeps its vertices in its list.
TEST_F(LispDrawing, HeavyPolylinesAreAHeaderWithVertexEntities)
{
    const QByteArray dxf = "0\nSECTION\n2\nENTITIES\n"
                           "0\nPOLYLINE\n8\n0\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n1\n"
                           "0\nVERTEX\n8\n0\n10\n100.0\n20\n200.0\n0\nVERTEX\n8\n0\n10\n110.0\n20\n205.0\n42\n0.5\n"
                           "0\nSEQEND\n8\n0\n"
                           "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n1.0\n20\n2.0\n10\n3.0\n20\n4.0\n"
                           "0\nENDSEC\n0\nEOF\n";
    const DxfReadResult read = readDxfBytes(dxf);
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    for (const Entity& e : read.drawing.entities()) state.drawing.addEntity(e);
    const QList<Entity> before = state.drawing.entities();
    eval("(setq p (ssname (ssget \"X\" '((0 . \"POLYLINE\"))) 0))");
    const std::pair<const char*, const char*> cases[] = {
        {"(sslength (ssget \"X\" '((0 . \"POLYLINE\"))))", "1"},
        {"(sslength (ssget \"X\" '((0 . \"LWPOLYLINE\"))))", "1"},
        {"(sslength (ssget \"X\"))", "4"},  // VERTEX and SEQEND are never selected
        {"(mapcar '(lambda (c) (cdr (assoc c (entget p)))) '(0 66 10 70))", "(\"POLYLINE\" 1 (0.0 0.0 0.0) 1)"},
        {"(mapcar '(lambda (c) (cdr (assoc c (entget (entnext p))))) '(0 10 42))", "(\"VERTEX\" (100.0 200.0 0.0) 0.0)"},
        {"(cdr (assoc 42 (entget (entnext (entnext p)))))", "0.5"},
        {"(cdr (assoc 0 (entget (entnext (entnext (entnext p))))))", "\"SEQEND\""},
        {"(eq (cdr (assoc -2 (entget (entnext (entnext (entnext p)))))) p)", "T"},
        {"(cdr (assoc 0 (entget (entnext (entnext (entnext (entnext p)))))))", "\"LWPOLYLINE\""},
        {"(cdr (assoc 10 (entget (entlast))))", "(1.0 2.0)"},
        {"(equal (entnext p) (entnext p))", "T"},
        {"(equal (entnext p) p)", "nil"},
        {"(cdr (assoc 0 (entget (entnext))))", "\"LINE\""},
        {"(entdel (entnext p))", "nil"},  // a vertex is no entity of its own to delete
    };
    for (const auto& [expr, expected] : cases) EXPECT_EQ(eval(expr), QString::fromUtf8(expected)) << expr;
    // Changing the header (its layer) keeps the vertices; a vertex list is no header.
    eval("(entmod (subst '(8 . \"新\") (assoc 8 (entget p)) (entget p)))");
    const Entity* heavy = state.drawing.entity(state.drawing.entities()[2].handle);
    ASSERT_TRUE(heavy);
    EXPECT_EQ(heavy->layer, "新");
    EXPECT_EQ(heavy->points, before[2].points);
    EXPECT_EQ(eval("(entmod (entget (entnext p)))"), "nil");
    commands.feed("U\r");
    EXPECT_EQ(state.drawing.entities(), before);
}

TEST_F(LispDrawing, EntityListsChangeTheDrawingAsOneUndoStep)
{
    const QList<Entity> before = state.drawing.entities();
    EXPECT_EQ(eval("(cdr (assoc 11 (entget (ssname (ssget \"X\" '((0 . \"LINE\"))) 0))))"), "(10.0 0.0 0.0)");
    eval("(progn (setq e (ssname (ssget \"X\" '((0 . \"LINE\"))) 0)) (setq d (entget e))"
         " (entmod (subst '(11 20.0 5.0 0.0) (assoc 11 d) d)) (entmod (subst '(8 . \"新\") (assoc 8 d) (entget e))))");
    const Entity* changed = state.drawing.entity(lineHandle);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->points[1], (Vertex{20, 5, 0}));
    EXPECT_EQ(changed->layer, "新");
    EXPECT_GE(state.drawing.layerIndex("罫線"), 0);
    commands.feed("U\r");
    EXPECT_EQ(state.drawing.entities(), before);

    EXPECT_EQ(eval("(cdr (assoc 1 (entget (progn (entmake '((0 . \"TEXT\") (10 1.0 2.0 0.0) (40 . 2.5) (1 . \"新しい\") (8 . \"注記\"))) (entlast)))))"),
              "\"新しい\"");
    ASSERT_EQ(state.drawing.entities().size(), 3);
    EXPECT_EQ(state.drawing.entities().last().layer, "注記");
    EXPECT_GE(state.drawing.layerIndex("注記"), 0);
    EXPECT_EQ(eval("(entmake '((0 . \"TEXT\") (10 0.0 0.0 0.0) (1 . \"no height\")))"), "nil");
    EXPECT_EQ(eval("(entmake '((0 . \"HATCH\")))"), "nil");
    EXPECT_EQ(eval("(progn (entdel (entlast)) (sslength (ssget \"X\")))"), "2");
    commands.feed("U\r");  // the deletion
    commands.feed("U\r");  // the text
    EXPECT_EQ(state.drawing.entities(), before);
    EXPECT_EQ(eval("(entget 5)"), "; error: bad argument type: lentityp 5");
}

// A new entity takes the current layer, colour and text style unless its
// list names its own, as in a CAD; SETVAR refuses what the drawing lacks.
TEST_F(LispDrawing, EntmakeTakesTheCurrentLayerColourAndStyle)
{
    state.drawing.addStyle(TextStyle{"細字", "romans.shx", "", 0, 1, 0});
    const struct {
        const char* line;
        bool refused;
    } setvars[] = {
        {"SETVAR CLAYER 罫線", false}, {"SETVAR CECOLOR 3", false}, {"SETVAR TEXTSTYLE 細字", false},
        {"SETVAR CLAYER 無い層", true}, {"SETVAR CECOLOR 257", true}, {"SETVAR CECOLOR red", true},
        {"SETVAR TEXTSTYLE 無い書体", true},
    };
    for (const auto& c : setvars) {
        const qsizetype before = state.commandLog.size();
        commands.feed(QString::fromUtf8(c.line) + "\r");
        EXPECT_EQ(state.commandLog.mid(before).join('\n').contains("無効な値です"), c.refused) << c.line;
    }
    EXPECT_EQ(state.textVariables["CLAYER"], "罫線");
    EXPECT_EQ(state.textVariables["CECOLOR"], "3");
    EXPECT_EQ(state.textVariables["TEXTSTYLE"], "細字");

    eval("(entmake '((0 . \"TEXT\") (10 1.0 2.0 0.0) (40 . 2.5) (1 . \"現在\")))");
    const Entity current = state.drawing.entities().last();
    EXPECT_EQ(current.layer, "罫線");
    EXPECT_EQ(current.color, 3);
    EXPECT_EQ(current.style, "細字");
    eval("(entmake '((0 . \"TEXT\") (10 1.0 2.0 0.0) (40 . 2.5) (1 . \"指定\") (8 . \"0\") (62 . 256) (7 . \"Standard\")))");
    const Entity own = state.drawing.entities().last();
    EXPECT_EQ(own.layer, "0");
    EXPECT_EQ(own.color, 256);
    EXPECT_EQ(own.style, "Standard");
    commands.feed("SETVAR CECOLOR BYLAYER\r");
    eval("(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 1.0 0.0)))");
    EXPECT_EQ(state.drawing.entities().last().color, 256);
    EXPECT_EQ(state.drawing.entities().last().layer, "罫線");
}

// getvar and setvar on the host's system variables, with a CAD's refusals.
TEST_F(LispDrawing, GetvarAndSetvar)
{
    const std::pair<const char*, const char*> cases[] = {
        {"(getvar \"osmode\")", "0"},
        {"(setvar \"OSMODE\" 4133)", "4133"},
        {"(getvar \"OSMODE\")", "4133"},
        {"(getvar \"CLAYER\")", "\"0\""},
        {"(setvar \"CLAYER\" \"罫線\")", "\"罫線\""},
        {"(setvar \"CLAYER\" \"無い層\")", "; error: AutoCAD variable setting rejected: \"CLAYER\" \"無い層\""},
        {"(getvar \"CLAYER\")", "\"罫線\""},
        {"(getvar \"NOSUCHVAR\")", "nil"},
    };
    for (const auto& [expr, expected] : cases) EXPECT_EQ(eval(QString::fromUtf8(expr)), QString::fromUtf8(expected)) << expr;
}

// A locked layer keeps its entities as they are; an off or frozen one shows
// nothing a window could pick, while "X" still finds everything.
TEST_F(LispDrawing, LockedFrozenAndOffLayers)
{
    const int layer = state.drawing.layerIndex("罫線");
    const QString line = "(ssname (ssget \"X\" '((0 . \"LINE\"))) 0)";
    state.drawing.setLayerState(layer, true, false, true);
    const std::pair<QString, QString> locked[] = {
        {"(entdel " + line + ")", "nil"},
        {"(entmod (subst '(62 . 1) '(8 . \"罫線\") (entget " + line + ")))", "nil"},
        {"(vla-delete (vlax-ename->vla-object " + line + "))", "; error: Automation Error. On locked layer"},
        {"(vla-put-color (vlax-ename->vla-object " + line + ") 1)", "; error: Automation Error. On locked layer"},
        {"(vla-get-color (vlax-ename->vla-object " + line + "))", "256"},
        {"(sslength (ssget \"W\" '(-1 -1) '(11 1)))", "1"},
    };
    const QList<Entity> before = state.drawing.entities();
    for (const auto& [expr, expected] : locked) EXPECT_EQ(eval(expr), expected) << expr.toStdString();
    EXPECT_EQ(state.drawing.entities(), before);

    for (const auto& [on, frozen] : {std::pair{false, false}, std::pair{true, true}}) {
        state.drawing.setLayerState(layer, on, frozen, false);
        EXPECT_EQ(eval("(ssget \"W\" '(-1 -1) '(11 1))"), "nil") << on << frozen;
        EXPECT_EQ(eval("(sslength (ssget \"X\"))"), "2") << on << frozen;
    }
}

TEST_F(LispDrawing, PromptsFollowInitget)
{
    answers = {"3,4"};
    EXPECT_EQ(eval("(getpoint \"点:\")"), "(3.0 4.0 0.0)");
    EXPECT_EQ(prompts.last(), "点:");
    answers = {"abc", "-2", "0", "2.5"};
    EXPECT_EQ(value("(progn (initget 7) (getreal \"高さ:\"))"), "2.5");
    EXPECT_EQ(prompts.size(), 5);  // asked again after each refused answer
    EXPECT_TRUE(state.commandLog.contains("正の値を入力してください。"));
    EXPECT_TRUE(state.commandLog.contains("0 以外の値を入力してください。"));
    answers = {""};
    EXPECT_EQ(eval("(getreal)"), "nil");  // the rules held for one call only
    // getdist without a base follows the rules too, for a typed number and for two points.
    answers = {"abc", "", "-3", "0", "1,1", "1,1", "1,1", "4,5"};
    EXPECT_EQ(value("(progn (initget 7) (getdist \"距離:\"))"), "5.0");
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), "距離:"), 6);  // the two equal points make 0: asked again
    EXPECT_TRUE(state.commandLog.contains("距離または 2 点を指定してください。"));
    answers = {"0"};
    EXPECT_EQ(value("(progn (initget 4) (getdist))"), "0.0");
    answers = {"-1.5"};
    EXPECT_EQ(value("(getdist)"), "-1.5");
    answers = {"3,4"};
    EXPECT_EQ(eval("(getdist '(0 0) \"距離:\")"), "5.0");
    answers = {"0,0", "6,8"};
    EXPECT_EQ(eval("(getdist)"), "10.0");
    answers = {"x", "ce"};
    EXPECT_EQ(value("(progn (initget \"Left Center Right\") (getkword \"[Left/Center/Right]:\"))"), "\"Center\"");
    answers = {""};
    EXPECT_EQ(eval("(progn (initget 1 \"Yes No\") (getkword))"), "; error: Function cancelled");  // Enter refused, then no more answers
    answers = {"ほげ ふが"};
    EXPECT_EQ(eval("(getstring T \"名前:\")"), "\"ほげ ふが\"");
    answers = {"ESC"};
    EXPECT_EQ(eval("(progn (defun *error* (m) (princ (strcat \"handled: \" m))) (getint))"), "handled: Function cancelled");
}

TEST_F(LispDrawing, LineObjectsAndDelete)
{
    const QList<Entity> before = state.drawing.entities();
    EXPECT_EQ(eval("(progn (setq o (vlax-ename->vla-object (ssname (ssget \"X\" '((0 . \"LINE\"))) 0)))"
                   " (vlax-safearray->list (vlax-variant-value (vla-get-endpoint o))))"),
              "(10.0 0.0 0.0)");
    EXPECT_EQ(eval("(vla-get-layer o)"), "\"罫線\"");
    eval("(progn (vla-put-startpoint o (vlax-3d-point '(1 2))) (vla-put-color o 3) (vla-put-layer o \"0\"))");
    const Entity* line = state.drawing.entity(lineHandle);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->points[0], (Vertex{1, 2, 0}));
    EXPECT_EQ(line->color, 3);
    EXPECT_EQ(line->layer, "0");
    EXPECT_EQ(eval("(vla-put-layer o \"無い\")"), "; error: Automation Error. Key not found");
    EXPECT_EQ(eval("(vla-put-startpoint o '(1 2))"),
              "; error: lisp value has no coercion to VARIANT with this type:  (1 2)");
    commands.feed("U\r");
    EXPECT_EQ(state.drawing.entities(), before);
    eval("(vla-delete o)");
    EXPECT_FALSE(state.drawing.entity(lineHandle));
    commands.feed("U\r");
    EXPECT_EQ(state.drawing.entities(), before);
}

TEST_F(LispDrawing, HtmlfileClipboard)
{
    clipboard = "行1\t値\r\n";
    // getData's result is a variant, as a real CAD hands back a VARIANT result.
    EXPECT_EQ(eval("(progn (setq h (vlax-create-object \"htmlfile\")) (setq c (vlax-get-property (vlax-get-property h 'parentWindow) 'clipboardData))"
                   " (setq v (vlax-invoke-method c 'getData \"Text\")))"),
              "#<variant 8 ...>");
    EXPECT_EQ(eval("(vlax-variant-value v)"), "\"行1\\t値\\r\\n\"");
    clipboard.clear();
    EXPECT_EQ(eval("(setq v (vlax-invoke-method c 'getData \"Text\"))"), "#<variant 1 ...>");
    EXPECT_EQ(eval("(vlax-variant-value v)"), "nil");
    EXPECT_EQ(eval("(vlax-invoke-method c 'setData \"Text\" \"A\\tB\")"), ":VLAX-TRUE");
    EXPECT_EQ(clipboard, "A\tB");
    EXPECT_EQ(eval("(vlax-release-object c)"), "0");
    EXPECT_EQ(eval("(vlax-create-object \"Excel.Application\")"), "nil");
    EXPECT_EQ(eval("(vlax-get-property h 'body)"), "; error: Automation Error. Unknown name: BODY");
}

}  // namespace

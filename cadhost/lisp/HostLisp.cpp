#include "cadhost/lisp/HostLisp.h"

#include "cadhost/CurrentSettings.h"
#include "cadhost/EventsWhileBusy.h"
#include "output/TrustedPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace lisp {

HostLisp::HostLisp(HostState& state) : m_state(state)
{
    addActiveXFunctions(m_interp, objects);
    addEntityFunctions(m_interp, m_state, hooks);
    addInputFunctions(m_interp, hooks);
    addClipboardObject(m_interp, hooks);
    addLineObjects(m_interp, m_state);
    m_interp.output = [this](const QString& text) { write(text); };
    m_interp.dimzin = [this] { return m_state.intVariables.value("DIMZIN"); };
    addVariableFunctions();
    // SECURELOAD: a CAD warns about a file outside its trusted folders (1) or
    // refuses it (2). The host has no dialog to warn with and refuses both;
    // its own program folder is trusted, as a CAD trusts its install folder.
    m_interp.mayLoad = [this](const QString& file) {
        const QString folder = QFileInfo(file).absolutePath();
        if (m_state.intVariables.value("SECURELOAD") == 0 || isTrustedFolder(m_state.textVariables.value("TRUSTEDPATHS"), folder)
            || (QCoreApplication::instance() && QFileInfo(folder) == QFileInfo(QCoreApplication::applicationDirPath())))
            return true;
        m_state.commandLog << QString("SECURELOAD: 信頼できる場所にないファイルはロードしません: %1").arg(file);
        return false;
    };
    // A long program keeps the host answering the bus and lets Escape in.
    m_interp.idle = [] {
        if (QCoreApplication::instance()) handleEventsWhileBusy();
    };
}

namespace {

constexpr qint64 kMaxLines = 10000;
constexpr qsizetype kMaxLineLength = 65536;

}  // namespace

void HostLisp::addVariableFunctions()
{
    m_interp.defineFunction("GETVAR", [this](Interpreter&, Args& a) {
        needArgs(a, 1, 1);
        const QString name = stringArg(a[0]).toUpper();
        if (m_state.intVariables.contains(name)) return makeInt(m_state.intVariables[name]);
        if (m_state.textVariables.contains(name)) return makeString(m_state.textVariables[name]);
        return Value{};  // a variable the host does not keep
    });
    m_interp.defineFunction("SETVAR", [this](Interpreter&, Args& a) {
        needArgs(a, 2, 2);
        const QString name = stringArg(a[0]).toUpper();
        if (m_state.intVariables.contains(name)) {
            m_state.intVariables[name] = intArg(a[1]);
        } else if (!m_state.textVariables.contains(name) || !setTextVariable(m_state, name, stringArg(a[1]))) {
            throw LispError("AutoCAD variable setting rejected: " + printValue(a[0], true) + " " + printValue(a[1], true));
        }
        return a[1];
    });
}

void HostLisp::write(const QString& text)
{
    if (text.startsWith("; error:")) {  // always shown, on a line of its own
        if (!m_partialLine.isEmpty()) write("\n");
        m_state.commandLog << text.trimmed();
        return;
    }
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype end = text.indexOf('\n', from);
        const QString piece = text.mid(from, (end < 0 ? text.size() : end) - from);
        const qsizetype room = std::max<qsizetype>(0, kMaxLineLength - m_partialLine.size());
        m_partialLine += piece.left(room);
        if (end < 0) break;
        if (m_linesWritten < kMaxLines) m_state.commandLog << m_partialLine;
        else ++m_dropped;
        ++m_linesWritten;
        m_partialLine.clear();
        from = end + 1;
    }
}

void HostLisp::runTopLevel(const std::function<Value()>& body)
{
    m_linesWritten = m_dropped = 0;
    const bool ownMark = !m_state.undo.inMark();  // inside a client's mark the client closes the step
    if (ownMark) m_state.undo.startMark(m_state.drawing);
    const Interpreter::Outcome outcome = m_interp.run(body);
    if (ownMark) m_state.undo.endMark();
    if (outcome.ok) write(printValue(outcome.value, true));
    if (!m_partialLine.isEmpty()) write("\n");
    if (m_dropped > 0) m_state.commandLog << QString("; 出力が多すぎるため %1 行を省略しました").arg(m_dropped);
}

void HostLisp::evaluateLine(const QString& line)
{
    runTopLevel([this, line] { return m_interp.evaluateText(line); });
}

bool HostLisp::runCommand(const QString& name)
{
    Symbol* command = m_interp.intern("C:" + name);
    if (command->value.type != Type::Usubr && command->value.type != Type::Subr) return false;
    runTopLevel([this, command] {
        Args none;
        m_interp.apply(command->value, none);
        return makeSymbol(m_interp.intern(""));  // a command echoes nothing
    });
    return true;
}

}  // namespace lisp

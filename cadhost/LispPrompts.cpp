/*
 * Gives the LISP interpreter the host's side of its hooks: prompts, extents, snaps, pick box size,
 * text insertion points and the clipboard. The prompt hook keeps events flowing while LISP waits,
 * and it returns the first answer to arrive. The hooks hold references to the state, window and
 * bus, so they must not run after those are gone.
 */
#include "cadhost/LispPrompts.h"

#include "cadhost/AutomationBus.h"
#include "cadhost/DrawingExtents.h"
#include "cadhost/EventsWhileBusy.h"
#include "cadhost/HostWindow.h"
#include "cadhost/ObjectSnap.h"
#include "cadhost/TextGeometry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <memory>

void connectLispHooks(HostState& state, HostWindow& window, AutomationBus& bus)
{
    CommandInterpreter& commands = window.commands();
    lisp::HostLisp& lisp = commands.lisp();
    lisp.hooks.ask = [&state, &window, &bus, &commands, &lisp](const QString& prompt, bool acceptsPick,
                                                        std::optional<QPointF> base)
        -> std::optional<lisp::PromptAnswer> {
        QStringList& log = state.commandLog;
        log << prompt;
        window.refresh();
        // The click may come after this prompt ended (cancelled): the shared state outlives it.
        auto clicked = std::make_shared<std::optional<std::optional<QPointF>>>();
        if (acceptsPick) window.startPick(prompt, base, [clicked](std::optional<QPointF> p) { *clicked = p; });
        std::optional<lisp::PromptAnswer> answer;
        // Each pass checks in this order: an interrupt or a closed window, then a pick answered
        // over the bus, then typed text, then a click. An empty typed answer still counts as an
        // answer, with empty text.
        for (;;) {
            // Escape, or the window closed (the host is ending): the prompt is cancelled.
            if (lisp.interpreter().takeInterrupt() || !window.isVisible()) break;
            if (acceptsPick) {
                if (const auto p = bus.takeAnsweredPick()) {
                    answer = lisp::PromptAnswer{p, {}};
                    log << QString("%1,%2").arg(p->x()).arg(p->y());
                    break;
                }
            }
            if (const auto typed = commands.takeTypedAnswer()) {
                answer = lisp::PromptAnswer{std::nullopt, *typed};
                if (!typed->isEmpty()) log.last() += " " + *typed;
                break;
            }
            if (clicked->has_value()) {
                if (**clicked) answer = lisp::PromptAnswer{**clicked, {}};
                break;
            }
            // WaitForMoreEvents blocks until an event arrives, so the loop sleeps between checks
            // instead of spinning.
            handleEventsWhileBusy(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        if (acceptsPick) window.cancelPick();
        if (!answer) log << "*キャンセル*";
        return answer;
    };
    lisp.hooks.extent = [&state](const Entity& e) -> std::optional<QRectF> { return entityExtents(e, &state.drawing); };
    lisp.hooks.snap = [&state](QPointF pick) {
        // Pixels become drawing units at the current zoom. At 0.5 units per pixel, the 10-pixel
        // aperture is 5 units.
        return snapPick(state.drawing, pick, state.intVariables.value("OSMODE"), osnap::kAperturePixels * state.view.unitsPerPixel());
    };
    lisp.hooks.pickBox = [&state] { return osnap::kPickBoxPixels * state.view.unitsPerPixel(); };
    lisp.hooks.textInsertion = [&state](const Entity& e) { return textInsertionPoint(e, textFontOf(state.drawing, e)); };
    lisp.hooks.clipboardText = [] { return QGuiApplication::clipboard()->text(); };
    lisp.hooks.setClipboardText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
}

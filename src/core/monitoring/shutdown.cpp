/*
 * Turns a dashboard delay choice into a confirmed shutdown or abort command, and draws the panel
 * that offers it. run_dashboard_shutdown_choice maps the choice text to seconds through
 * SHUTDOWN_CHOICES and asks a yes/no question through Dialogs. Only on yes does it build the
 * platform's argv and start it hidden through the ProcessRunner, without waiting.
 * draw_shutdown_panel clears and redraws the whole panel into a display list on each call, and
 * returns the selector and button rectangles for hit-testing.
 */
#include "core/monitoring/shutdown.h"

#include <algorithm>

#include "core/app/log.h"
#include "core/text/catalog.h"
#include "core/programs/hidden_process.h"
#include "core/draw/kit.h"

namespace tovrin {

namespace {
constexpr const char* SHUTDOWN_TITLE = "Extinction PC";

// Only ProcessError is caught and turned into false with a warning; other exceptions reach the
// caller. True means the process started, not that the shutdown took effect.
bool start(ProcessRunner& runner, const std::vector<std::string>& argv) {
    try {
        popen_hidden(runner, argv);
        return true;
    } catch (const ProcessError&) {
        log_exception(LogLevel::warning, "shutdown", "starting the shutdown command");
        // Refusals go unnoticed, as for the exit code.
        return false;
    }
}
}  // namespace

// Built once on first call, so the returned reference stays valid; "Annuler" never yields its 0
// because shutdown_delay returns none for it first.
const std::vector<ShutdownChoice>& SHUTDOWN_CHOICES() {
    static const std::vector<ShutdownChoice> choices = {
        {"5 min", 300}, {"1 heure", 3600}, {"2 heures", 7200}, {"4 heures", 14400}, {"Annuler", 0},
    };
    return choices;
}

std::optional<int> shutdown_delay(std::string_view choice) {
    if (choice == SHUTDOWN_CANCEL) return std::nullopt;
    for (const auto& c : SHUTDOWN_CHOICES())
        if (c.text == choice) return c.seconds;
    // Unknown text falls back to one hour; an empty choice, for instance, schedules 3600 seconds.
    return 3600;
}

std::vector<std::string> shutdown_schedule_argv(int seconds, Host system) {
    if (system == Host::windows) return {"shutdown", "-s", "-f", "-t", std::to_string(seconds)};
    // Negative seconds count as 0, then round up to whole minutes: 300 gives +5, 3601 gives +61, 0
    // gives +0.
    const int minutes = (std::max(seconds, 0) + 59) / 60;
    return {"shutdown", "-h", "+" + std::to_string(minutes)};
}

std::vector<std::string> shutdown_cancel_argv(Host system) {
    if (system == Host::windows) return {"shutdown", "-a"};
    return {"shutdown", "-c"};
}

bool schedule_shutdown(Dialogs& dialogs, ProcessRunner& runner, int seconds, const std::string& label,
                       Language lang, Host system) {
    const std::string question = fill_placeholders(t(lang, "shutdown_confirm"), {{"label", label}});
    // A no answer returns false and runs nothing.
    if (!dialogs.ask_yes_no(SHUTDOWN_TITLE, question)) return false;
    return start(runner, shutdown_schedule_argv(seconds, system));
}

bool cancel_shutdown(Dialogs& dialogs, ProcessRunner& runner, Language lang, Host system) {
    if (!dialogs.ask_yes_no(SHUTDOWN_TITLE, t(lang, "shutdown_cancel_confirm"))) return false;
    return start(runner, shutdown_cancel_argv(system));
}

bool run_dashboard_shutdown_choice(Dialogs& dialogs, ProcessRunner& runner, const std::string& choice,
                                   Language lang, Host system) {
    const auto delay = shutdown_delay(choice);
    if (!delay) return cancel_shutdown(dialogs, runner, lang, system);
    return schedule_shutdown(dialogs, runner, *delay, choice, lang, system);
}

ShutdownPanelBounds draw_shutdown_panel(draw::DisplayList& canvas, const DrawContext& ctx, int width,
                                        const std::string& choice, const std::string& hover,
                                        const std::string& pressed) {
    using draw::_mix_color;
    // The panel is at least 260 wide; a narrower width still draws at 260.
    const double W = std::max(260, width);
    canvas.clear();
    draw::_rounded_rect(canvas, 2, 2, W - 2, 84, 12, {ctx.color("input"), ctx.color("line"), 1, {"panel"}});
    const std::string& muted = ctx.color("muted");
    // Clock icon: a 22-pixel circle centred on (28, 29), with one hand straight up and one toward
    // the lower right.
    canvas.add(draw::Oval{{17, 18, 39, 40}, "", muted, 2}, {"clock"});
    canvas.add(draw::Line{{{28, 29}, {28, 21}}, muted, 2, draw::Cap::round}, {"clock"});
    canvas.add(draw::Line{{{28, 29}, {34, 33}}, muted, 2, draw::Cap::round}, {"clock"});
    canvas.add(draw::make_text(52, 29, pick(ctx.lang, "Dans :", "In:"), ctx.color("subtext"), {"Segoe UI", 8, true},
                               draw::Anchor::w),
               {"in"});

    const bool choice_hover = hover == "choice";
    // The selector spans from x 95 to 18 pixels short of the right edge; when hovered, its fill
    // and border are mixed with white and the accent colour by 0.07 and 0.16.
    const draw::Bounds selector{95, 15, W - 18, 44};
    draw::_rounded_rect(canvas, selector.x1, selector.y1, selector.x2, selector.y2, 10,
                        {choice_hover ? _mix_color(ctx.color("card_soft"), "#ffffff", 0.07) : ctx.color("card_soft"),
                         choice_hover ? _mix_color(ctx.color("line"), ctx.color("accent"), 0.16) : ctx.color("line"), 1,
                         {"selector"}});
    canvas.add(draw::make_text(107, 29, choice, ctx.color("text"), {"Segoe UI", 8, true}, draw::Anchor::w), {"choice"});
    // The chevron is a three-point polyline 8 pixels wide, ending 32 pixels from the right edge.
    canvas.add(draw::Line{{{W - 40, 27}, {W - 36, 31}, {W - 32, 27}}, muted, 2, draw::Cap::butt, true}, {"chevron"});

    // The button is at most 150 wide, ending 18 from the right, with its left edge clamped to 95:
    // at W 260 it spans 95..242, and at W 400 it spans 232..382.
    const draw::Bounds program{std::max(95.0, W - 168), 53, W - 18, 77};
    draw::draw_canvas_button(canvas, program, pick(ctx.lang, "Programmer", "Schedule"), ctx.color("accent"),
                             hover == "program", pressed == "program", draw::Font{"Segoe UI", 8, true}, 8);
    return {selector, program};
}

}  // namespace tovrin

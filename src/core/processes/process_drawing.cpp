/*
 * Draws the process monitor's canvases into display lists. Each function clears its canvas first
 * and rebuilds every item, tagging items by role (and by series or row) so the view can find them
 * again. Widths and heights are raised to a minimum before any layout, and all positions are fixed
 * pixel offsets from the panel's corners. Colours come from the context's palette, except the load
 * series, which reuse the dashboard's metric card colours. Text cuts count Unicode code points,
 * not bytes.
 */
#include "core/processes/process_drawing.h"

#include <algorithm>
#include <cmath>

#include "core/text/catalog.h"
#include "core/text/format.h"
#include "core/draw/kit.h"
#include "core/monitoring/dashboard.h"
#include "core/text/utf8.h"

namespace tovrin {

using draw::_mix_color;
using draw::_rounded_rect;
using draw::Anchor;
using draw::make_text;

const std::vector<std::string_view>& PROCESS_METRIC_KEYS() {
    // Built once on first call; the order is the cards' order left to right.
    static const std::vector<std::string_view> keys = {"cpu", "ram", "gpu", "disk", "network", "processes"};
    return keys;
}

std::string process_metric_label(std::string_view key, Language lang) {
    if (key == "cpu") return "CPU";
    if (key == "ram") return "RAM";
    if (key == "gpu") return "GPU";
    if (key == "disk") return pick(lang, "Disque", "Disk");
    if (key == "network") return pick(lang, "Réseau", "Network");
    // Any key not matched above, "processes" among them, takes the catalog's "processes" text.
    return t(lang, "processes");
}

std::string metric_color(std::string_view key) {
    const MetricCardInfo* card = find_metric_card(key);
    // A key with no dashboard card gives the empty colour.
    return card ? std::string(card->color) : std::string();
}

void draw_process_metric_card(draw::DisplayList& canvas, const DrawContext& ctx, int width, int /*height*/,
                              std::string_view key, double value) {
    // The height is ignored: the card's layout is fixed between y 3 and 43.
    const double W = std::max(120, width);
    const bool count = key == "processes";
    // The process count card uses the accent colour, the load cards their series colour.
    const std::string colour = count ? ctx.color("accent") : metric_color(key);
    canvas.clear();
    _rounded_rect(canvas, 1, 3, W - 1, 43, 11, {ctx.color("card"), ctx.color("soft_outline"), 1, {"card"}});
    _rounded_rect(canvas, 10, 11, 14, 35, 2, {colour, "", 1, {"strip"}});
    canvas.add(make_text(22, 15, process_metric_label(key, ctx.lang), ctx.color("muted"), {"Segoe UI", 8, true},
                         Anchor::w),
               {"label"});
    // A non-finite value shows as 0.
    const long long number = static_cast<long long>(round_half_even(std::isfinite(value) ? value : 0.0));
    canvas.add(make_text(22, 31, std::to_string(number) + (count ? "" : "%"), ctx.color("text"),
                         {"Segoe UI", 12, true}, Anchor::w),
               {"value"});
    // The count card gets neither the percent sign nor the bar.
    if (count) return;
    const double x1 = W - 54, x2 = W - 12, y1 = 20, y2 = 26;
    _rounded_rect(canvas, x1, y1, x2, y2, 3, {ctx.color("input"), "", 1, {"track"}});
    const double clamped = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 100.0);
    // The track is 42 px wide: 50 % fills int(42 × 0.5) = 21 px, while 1 % gives int(0.42) = 0, so
    // no bar is drawn at all.
    const int fill = static_cast<int>((x2 - x1) * clamped / 100.0);
    if (fill > 0) _rounded_rect(canvas, x1, y1, x1 + fill, y2, 3, {colour, "", 1, {"bar"}});
}

void draw_process_history(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                          const MetricHistory& history) {
    // Below 240 × 104 the chart is laid out as if it had that size.
    const double W = std::max(240, width), H = std::max(104, height);
    canvas.clear();
    _rounded_rect(canvas, 1, 1, W - 1, H - 1, 12, {ctx.color("input"), ctx.color("soft_outline"), 1, {"panel"}});
    const char* keys[] = {"cpu", "ram", "gpu"};
    for (int i = 0; i < 3; ++i) {
        const std::string key = keys[i];
        const std::string colour = metric_color(key);
        // The three series sit on baselines 24, 54 and 84, each label 8 px above its own; a load
        // of 100 % rises 18 px above the baseline.
        const double base = 24 + 30 * i;
        canvas.add(make_text(14, base - 8, process_metric_label(key, ctx.lang), colour, {"Segoe UI", 8, true},
                             Anchor::w),
                   {"label", key});
        canvas.add(draw::Line{{{54, base}, {W - 14, base}}, "#2c3442", 1}, {"baseline", key});
        const auto& values = history.values(key);
        // A line needs two points, so a series with fewer shows only its label and baseline.
        if (values.size() < 2) continue;
        draw::Line line;
        line.fill = colour;
        line.width = 2;
        line.smooth = true;
        // Only the newest METRIC_HISTORY_LENGTH values are drawn, the oldest at the left.
        const std::size_t start = values.size() > METRIC_HISTORY_LENGTH ? values.size() - METRIC_HISTORY_LENGTH : 0;
        for (std::size_t k = start; k < values.size(); ++k) {
            const double v = std::clamp(std::isfinite(values[k]) ? values[k] : 0.0, 0.0, 100.0);
            // The step divides W - 72 into 59 gaps, so the sixtieth point lands at x = W - 18; a
            // shorter history ends left of that.
            line.points.push_back({54 + static_cast<double>(k - start) * (W - 72) / 59, base - v / 100 * 18});
        }
        canvas.add(line, {"series", key});
    }
}

namespace {

// Counting code points keeps the cuts below from splitting a multi-byte UTF-8 character.
std::size_t code_points(const std::string& s) { return utf8_to_utf32(s).size(); }

std::string first_points(const std::string& s, std::size_t n) {
    const std::u32string cps = utf8_to_utf32(s);
    std::string out;
    for (std::size_t i = 0; i < cps.size() && i < n; ++i) out += utf8_of(cps[i]);
    return out;
}

std::string last_points(const std::string& s, std::size_t n) {
    const std::u32string cps = utf8_to_utf32(s);
    std::string out;
    for (std::size_t i = cps.size() > n ? cps.size() - n : 0; i < cps.size(); ++i) out += utf8_of(cps[i]);
    return out;
}

}  // namespace

std::string shorten_process_path(const std::string& path) {
    // A 100-point path becomes 46 + 3 + 42 = 91 points; one of exactly 95 stays whole.
    if (code_points(path) <= 95) return path;
    return first_points(path, 46) + "..." + last_points(path, 42);
}

void draw_process_details(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                          const std::optional<ProcessRow>& row, const ProcessDetails& d) {
    // Below 260 × 220 the panel is laid out as if it had that size.
    const double W = std::max(260, width), H = std::max(220, height);
    canvas.clear();
    _rounded_rect(canvas, 1, 1, W - 1, H - 1, 12, {ctx.color("input"), ctx.color("soft_outline"), 1, {"panel"}});
    if (!row) {
        canvas.add(make_text(16, 22, t(ctx.lang, "process_select_hint"), ctx.color("muted"), {"Segoe UI", 9, false},
                             Anchor::w, W - 32),
                   {"hint"});
        return;
    }
    // The badge outline takes the CPU colour for Windows' own vendors and the accent for every
    // other.
    const bool windows = row->vendor == "Windows" || row->vendor == "Microsoft";
    _rounded_rect(canvas, 12, 12, 48, 48, 10,
                  {ctx.color("card_soft"), windows ? metric_color("cpu") : ctx.color("accent"), 1, {"badge"}});
    canvas.add(make_text(30, 30, row->icon, ctx.color("text"), {"Segoe UI", 8, true}), {"badge_text"});
    canvas.add(make_text(60, 14, row->name, ctx.color("text"), {"Segoe UI", 10, true}, Anchor::nw, W - 70),
               {"name"});
    canvas.add(make_text(60, 40,
                         "PID " + std::to_string(row->pid) + "  |  CPU " + (row->cpu ? format_fixed(*row->cpu, 1) + "%" : std::string("-")) + "  |  RAM " +
                             format_bytes(row->ram_bytes),
                         ctx.color("muted"), {"Segoe UI", 8, false}, Anchor::w, W - 70),
               {"figures"});
    auto or_dash = [](const std::optional<std::string>& v) { return v && !v->empty() ? *v : std::string("-"); };
    // The details record wins when it holds a non-empty publisher, then the row's, then "-".
    std::string publisher = d.publisher && !d.publisher->empty() ? *d.publisher
                            : !row->publisher.empty()            ? row->publisher
                                                                 : "-";
    // A details thread count of zero counts as unknown and falls back to the row's; a final zero
    // shows "-".
    const long long threads = d.threads && *d.threads ? *d.threads : row->threads;
    const std::pair<const char*, std::string> lines[] = {
        {"process_publisher", publisher},
        {"process_signature", or_dash(d.signature)},
        {"process_runtime", or_dash(d.runtime)},
        {"process_threads", threads ? std::to_string(threads) : "-"},
    };
    // The four lines land at y 68, 90, 112 and 134, leaving y at 156 after the loop.
    double y = 68;
    auto line = [&](const char* key, const std::string& value, double at) {
        canvas.add(make_text(12, at, t(ctx.lang, key) + " :", ctx.color("muted"), {"Segoe UI", 8, true}, Anchor::w),
                   {"label", key});
        canvas.add(make_text(142, at, value, ctx.color("subtext"), {"Segoe UI", 8, false}, Anchor::w,
                             std::max(40.0, W - 142 - 12)),
                   {"value", key});
    };
    for (const auto& [key, value] : lines) {
        line(key, value, y);
        y += 22;
    }
    const std::string path = d.path && !d.path->empty() ? *d.path : !row->path.empty() ? row->path : "-";
    // y - 22 + 8 + 22 is 164: the path sits 30 px below the threads line instead of 22, set apart
    // from the lines above.
    line("process_path", shorten_process_path(path), y - 22 + 8 + 22);
}

std::string cut_process_name(const std::string& name, int width) {
    // Width 400 gives floor(234 / 7) = 33; any width under 256 uses 90, giving floor(90 / 7) = 12,
    // so the limit is never below 12.
    const std::size_t limit =
        static_cast<std::size_t>(std::max(10, static_cast<int>(std::floor(std::max(90, width - 166) / 7.0))));
    if (code_points(name) <= limit) return name;
    // limit - 1 points plus the ellipsis make exactly limit points.
    return first_points(name, limit - 1) + "…";
}

void draw_top_processes(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                        const std::vector<ProcessRow>& rows) {
    // Below 260 × 140 the list is laid out as if it had that size.
    const double W = std::max(260, width), H = std::max(140, height);
    canvas.clear();
    _rounded_rect(canvas, 1, 1, W - 1, H - 1, 13, {ctx.color("input"), ctx.color("line"), 1, {"panel"}});
    if (rows.empty()) {
        canvas.add(make_text(14, 20, t(ctx.lang, "ready"), ctx.color("subtext"), {"Segoe UI", 8, true}, Anchor::w),
                   {"ready"});
        return;
    }
    // H 140 gives (140 - 48) / 5 = 18.4, raised to 19, putting the rows at y 22, 41, 60, 79 and
    // 98.
    const double spacing = std::clamp((H - 48) / 5, 19.0, 23.0);
    // At most five rows are drawn, in the order given.
    for (std::size_t i = 0; i < rows.size() && i < 5; ++i) {
        const ProcessRow& r = rows[i];
        const double y = 22 + spacing * static_cast<double>(i);
        const std::string tag = "row" + std::to_string(i);
        // Rows whose icon is "WIN" get the system badge colour; the outline is that fill mixed 35
        // % toward white.
        const std::string fill = draw::label_fill(r.icon == "WIN" ? PROCESS_SYSTEM_BADGE : ctx.color("accent"));
        _rounded_rect(canvas, 14, y - 10, 40, y + 10, 6, {fill, _mix_color(fill, "#ffffff", 0.35), 1, {"badge", tag}});
        // The badge holds at most three code points of the icon.
        canvas.add(make_text(27, y, first_points(r.icon, 3), std::string(draw::LABEL_ON_FILL), {"Segoe UI", 6, true}), {"badge_text", tag});
        canvas.add(make_text(48, y, cut_process_name(r.name, static_cast<int>(W)), ctx.color("subtext"),
                             {"Segoe UI", 8, true}, Anchor::w),
                   {"name", tag});
        canvas.add(make_text(W - 84, y, r.cpu ? format_fixed(*r.cpu, 1) + " %" : std::string("-"), ctx.color("muted"), {"Segoe UI", 8, false},
                             Anchor::e),
                   {"cpu", tag});
        canvas.add(make_text(W - 16, y, format_bytes(r.ram_bytes), ctx.color("text"), {"Segoe UI", 8, true},
                             Anchor::e),
                   {"memory", tag});
    }
}

}  // namespace tovrin

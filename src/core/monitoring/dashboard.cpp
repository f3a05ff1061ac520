/*
 * Builds the dashboard's metric cards, quick-info panel and network card as display lists. First,
 * metric_card_value picks each card's percent and detail from DashboardFigures. Then ease_toward
 * moves the shown value one step toward that percent per call. Finally, metric_card_look turns the
 * shown value into the number and bar length that draw_dashboard_metric paints. quick_info_rows
 * turns a system record into seven rows for draw_dashboard_quick_info, which shortens long values.
 */
#include "core/monitoring/dashboard.h"

#include <algorithm>
#include <cmath>

#include "core/text/format.h"
#include "core/look/navigation.h"
#include "core/draw/kit.h"
#include "core/text/strings.h"

namespace tovrin {

using draw::_mix_color;
using draw::_rounded_rect;

namespace {

// std::nearbyint under the default rounding mode sends halves to the even neighbour: 2.5 gives 2,
// and 3.5 gives 4.
int round_even(double v) { return static_cast<int>(std::nearbyint(v)); }

draw::Text glyph_at(double x, double y, char32_t glyph, int size, std::string fill) {
    return draw::make_text(x, y, utf8_of(glyph), std::move(fill), {"Segoe MDL2 Assets", size, false}, draw::Anchor::center);
}

// An empty field is one the record lacks (an error record, or the empty record before the first read).
std::string or_default(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

// Counts lead bytes and skips UTF-8 continuation bytes (10xxxxxx). For example, "Mémoire" has 8
// bytes and 7 code points.
std::size_t code_points(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts just before the lead byte of code point count + 1, so a character is never split. For "éa
// b" and count 2 the cut falls at byte 3, giving "éa". A string with too few code points comes
// back whole.
std::string first_code_points(const std::string& s, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == count) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

}  // namespace

// Built once. Each card colour is a fixed hex value, the same in both themes.
const std::vector<MetricCardInfo>& METRIC_CARDS() {
    static const std::vector<MetricCardInfo> cards = {
        {"cpu", "CPU", "CPU", "#3b82f6", "Processeur", "Processor", 0xE950},
        {"ram", "RAM", "RAM", "#22c55e", "Mémoire", "Memory", 0xE8B9},
        {"gpu", "GPU", "GPU", "#8b5cf6", "Carte graphique", "Graphics", 0xE7F4},
        {"disk", "DISQUE (C:)", "DISK (C:)", "#f59e0b", "Stockage", "Storage", 0xEDA2},
        {"network", "RÉSEAU", "NETWORK", "#22d3ee", "Trafic réseau", "Network traffic", 0xE968},
    };
    return cards;
}

const MetricCardInfo* find_metric_card(std::string_view key) {
    for (const auto& c : METRIC_CARDS())
        if (c.key == key) return &c;
    return nullptr;
}

// Only the disk card changes with the host: on Linux its label names the root file system instead
// of C:.
std::string metric_card_label(const MetricCardInfo& card, Language lang, Host host) {
    // The disk card measures the drive the system runs from.
    if (card.key == "disk" && host == Host::linux) return std::string(pick(lang, "DISQUE (/)", "DISK (/)"));
    return std::string(pick(lang, card.label_fr, card.label_en));
}

std::string ram_detail(const std::string& ram_text) {
    std::string_view rest(ram_text);
    // Drops a leading "RAM :" (five bytes) before trimming, so "RAM : 8 Go / 16 Go" gives "8 Go /
    // 16 Go". Text without the prefix is only trimmed.
    if (rest.starts_with("RAM :")) rest.remove_prefix(5);
    return trim(rest);
}

MetricCardValue metric_card_value(std::string_view key, const DashboardFigures& f, Language lang) {
    // An unsampled metric has no percent, and the card prints that as "-" with no bar.
    auto sampled = [](bool has, int value) { return has ? std::optional<int>(value) : std::nullopt; };
    if (key == "cpu") return {sampled(f.cpu_sampled, f.cpu_percent), pick(lang, "Charge système", "System load")};
    if (key == "ram") {
        // The amounts only: the percent is the card's own figure.
        const std::string detail =
            f.ram_sampled && !f.ram_amounts.empty() ? f.ram_amounts : pick(lang, "Mémoire utilisée", "Memory used");
        return {sampled(f.ram_sampled, f.ram_percent), detail};
    }
    // The GPU percent is truncated, so 42.9 shows 42. Without a measurement the detail says the
    // value is not measured.
    if (key == "gpu")
        return {sampled(f.gpu_measured, static_cast<int>(std::trunc(f.gpu))),
                f.gpu_measured ? pick(lang, "Activité GPU", "GPU activity") : pick(lang, "non mesurée", "not measured")};
    if (key == "disk") {
        // Truncated, then held to 0..99, so a full disk of 100.0 shows 99.
        return {sampled(f.disk_sampled, std::clamp(static_cast<int>(std::trunc(f.disk_level)), 0, 99)),
                pick(lang, "Disque système", "System disk")};
    }
    if (key == "network") {
        // Rounded rather than truncated, and allowed to reach 100. When offline, an offline label
        // replaces the traffic detail.
        return {sampled(f.network_sampled, std::clamp(round_even(f.network_level), 0, 100)),
                f.network_online ? f.network_detail : pick(lang, "Hors ligne", "Offline")};
    }
    return {};
}

// Moves 28% of the remaining gap per call and snaps to the target once within 0.35. With nothing
// displayed yet, it starts at the target. From 0 toward 50 the steps are 14, then 24.08, then
// about 31.3.
double ease_toward(std::optional<double> displayed, double value) {
    const double from = displayed.value_or(value);
    double next = from + (value - from) * 0.28;
    if (std::abs(value - next) < 0.35) next = value;
    return next;
}

namespace {
constexpr double BAR_X1 = 16;
// The bar runs from x = 16 to 16 px short of the right edge, so its full length is W - 32.
double bar_x2(double W) { return W - 16; }
}  // namespace

// No displayed value gives an empty look. The bar uses the value clamped to 0..100, but the number
// is not clamped. Width 200 and value 37.4 give the number 37 and a bar of 168 * 0.374 = 62.83,
// rounded to 63 px.
MetricCardLook metric_card_look(int width, std::optional<double> displayed) {
    if (!displayed) return {};
    const double W = std::max(128, width);
    const double fill = (bar_x2(W) - BAR_X1) * std::clamp(*displayed, 0.0, 100.0) / 100.0;
    return {round_even(*displayed), static_cast<int>(std::nearbyint(fill))};
}

void draw_dashboard_metric(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                           const MetricCardInfo& card, std::optional<double> displayed, const std::string& detail,
                           Host host) {
    const double W = std::max(128, width), H = std::max(126, height);
    const std::string colour(card.color);
    const std::string& card_bg = ctx.color("card");
    canvas.clear();
    _rounded_rect(canvas, 1, 2, W - 1, H - 2, 12, {card_bg, ctx.color("soft_outline"), 1, {"outer"}});
    _rounded_rect(canvas, 2, 3, W - 2, H - 2, 12, {_mix_color(card_bg, colour, 0.038), "", 1, {"tint"}});
    _rounded_rect(canvas, 12, 12, 36, 36, 8,
                  {_mix_color(colour, card_bg, 0.34), _mix_color(colour, "#ffffff", 0.2), 1, {"tile"}});
    canvas.add(glyph_at(24, 24, card.glyph, 11, colour), {"glyph"});
    const double wrap = std::max(72.0, W - 50);
    // One line each, so a narrow card never draws its description into its title.
    canvas.add(draw::one_line(draw::make_text(44, 17, metric_card_label(card, ctx.lang, host),
                                              ctx.color("text"), {"Segoe UI", 10, true}, draw::Anchor::w, wrap)),
               {"label"});
    canvas.add(draw::one_line(draw::make_text(44, 35, std::string(pick(ctx.lang, card.description_fr, card.description_en)),
                                              ctx.color("subtext"), {"Segoe UI", 8, true}, draw::Anchor::w, wrap)),
               {"description"});
    const MetricCardLook look = metric_card_look(width, displayed);
    const int number = look.number.value_or(0);
    // Three-digit numbers drop from 18 pt to 15 pt so that 100% fits; a missing number prints "-".
    canvas.add(draw::make_text(16, 64, look.number ? std::to_string(number) + "%" : "-", ctx.color("text"),
                               {"Segoe UI", number >= 100 ? 15 : 18, true}, draw::Anchor::w),
               {"value"});
    canvas.add(draw::make_text(W - 14, 66, detail, ctx.color("subtext"), {"Segoe UI", 7, true}, draw::Anchor::e,
                       std::max(58.0, W - 84)),
               {"detail"});
    const double x1 = BAR_X1, x2 = bar_x2(W), y = 98;
    canvas.add(draw::Rectangle{{x1, y, x2, y + 5}, _mix_color(ctx.color("line"), card_bg, 0.24), "", 0}, {"track"});
    // Whole pixels: an easing step too small to see draws the same list.
    const double fill = look.bar_px;
    // bar_px is in whole pixels, so the bar is drawn only from 1 px up. A zero value leaves just
    // the track.
    if (fill > 0.5) {
        canvas.add(draw::Rectangle{{x1, y, x1 + fill, y + 5}, colour, "", 0}, {"bar"});
        canvas.add(draw::Line{{{x1, y + 0.5}, {x1 + fill, y + 0.5}}, _mix_color("#ffffff", card_bg, 0.78), 1},
                   {"shine"});
    }
}

std::string storage_text(const SystemInfo& record) {
    // Only the first listed disk is shown, as free space "libres" over size, with the French word
    // in both languages. No disk gives "-".
    if (record.disks.empty()) return "-";
    const DiskInfo& disk = record.disks.front();
    return format_bytes(static_cast<double>(disk.free_space)) + " libres / " +
           format_bytes(static_cast<double>(disk.size));
}

std::string address_text(const std::string& geo, const std::string& public_ip, Language lang) {
    // A missing or pending location ("attente" or "pending", ASCII case-insensitive) gives way to
    // the public IP when it is known. The pending text itself comes next, and a pending label
    // appears only when both are empty.
    if (geo.empty() || contains_ascii_ci(geo, "attente") || contains_ascii_ci(geo, "pending")) {
        if (!public_ip.empty()) return public_ip;
        if (!geo.empty()) return geo;
        return pick(lang, "Localisation en attente", "Location pending");
    }
    return geo;
}

std::vector<QuickInfoRow> quick_info_rows(const SystemInfo& record, const std::string& ram_text,
                                          const std::string& geo_text, const std::string& public_ip,
                                          Language lang, Host host) {
    // Trimming drops the space left by an empty second part, so "Windows" with no build stays
    // "Windows".
    auto joined = [](const std::string& a, const std::string& b) { return trim(a + " " + b); };
    // Only the first graphics adapter is listed.
    const std::string gpu = record.gpu.empty() ? "-" : or_default(record.gpu.front().name, "-");
    const std::string ram = or_default(ram_detail(ram_text), "-");
    // The seven rows always come in this order. An empty record field shows "-" or the host's
    // system name.
    return {
        {pick(lang, "Système d'exploitation", "Operating system"),
         joined(or_default(record.windows, host == Host::windows ? "Windows" : "Linux"), record.build), 0xE782, "#22d3ee"},
        {pick(lang, "Processeur", "Processor"), or_default(record.cpu, "-"), 0xE950, "#3b82f6"},
        {pick(lang, "Carte mère", "Motherboard"),
         joined(or_default(record.board_manufacturer, "-"), record.board_product), 0xE964, "#22c55e"},
        {pick(lang, "Mémoire RAM", "Memory"), ram, 0xE8B9, "#22c55e"},
        {pick(lang, "Carte graphique", "Graphics card"), gpu, 0xE7F4, "#8b5cf6"},
        {pick(lang, "Stockage principal", "Main storage"), storage_text(record), 0xEDA2, "#f59e0b"},
        {pick(lang, "Adresse IP", "IP address"), address_text(geo_text, public_ip, lang), 0xE946, "#22d3ee"},
    };
}

std::string cut_to_width(const std::string& value, int width) {
    // Allows one code point per 5.7 px after a 76 px margin, and never fewer than 42. Width 400
    // gives floor(324 / 5.7) = 56, so a 60-code-point value becomes its first 53 plus "...".
    const std::size_t limit = std::max<std::size_t>(42, static_cast<std::size_t>(std::floor((width - 76) / 5.7)));
    if (code_points(value) <= limit) return value;
    return first_code_points(value, limit - 3) + "...";
}

void draw_dashboard_quick_info(draw::DisplayList& canvas, const Palette& palette, int width, int height,
                               const std::vector<QuickInfoRow>& rows) {
    auto color = [&](std::string_view key) -> const std::string& { return palette_color(palette, key); };
    const double W = std::max(340, width), H = std::max(292, height);
    canvas.clear();
    _rounded_rect(canvas, 2, 2, W - 2, H - 2, 13, {color("input"), color("line"), 1, {"panel"}});
    // The panel height, less 64 px of margins, is shared among seven rows and held to 34..39 px.
    // The minimum height 292 gives 228 / 7 = 32.6, which is raised to 34.
    const double row_h = std::clamp((H - 28 - 36) / 7.0, 34.0, 39.0);
    double y = 14;
    for (const auto& row : rows) {
        _rounded_rect(canvas, 14, y, W - 14, y + row_h, 9,
                      {color("card_soft"), _mix_color(color("line"), color("card"), 0.22), 1, {"row"}});
        _rounded_rect(canvas, 24, y + 8, 45, y + 29, 7, {_mix_color(row.color, color("card"), 0.24), "", 1, {"tile"}});
        canvas.add(glyph_at(34.5, y + 18.5, row.glyph, 10, row.color), {"glyph"});
        canvas.add(draw::make_text(54, y + 10, row.label, color("text"), {"Segoe UI", 8, true}, draw::Anchor::w), {"label"});
        canvas.add(draw::make_text(54, y + 27, cut_to_width(row.value, static_cast<int>(W)), color("subtext"),
                           {"Segoe UI", 8, false}, draw::Anchor::w, W - 64),
                   {"value"});
        y += row_h + 6;
    }
}

draw::Bounds network_wave_area(int width) {
    const double W = std::max(188, width);
    // The box is 12..W-12 by 67..88 with corners of 9: this strip clears both.
    return {20, 69, W - 20, 87};
}

// The card colour darkened 6% toward black. The wave box in draw_network_card is filled with this
// colour.
std::string network_wave_background(const DrawContext& ctx) { return _mix_color(ctx.color("card"), "#000000", 0.06); }

void draw_network_wave(draw::DisplayList& canvas, const DrawContext& ctx, int width, const NetworkCardState& s,
                       draw::Point origin) {
    const double W = std::max(188, width);
    std::vector<draw::Point> wave;
    wave.reserve(38);
    // The phase counter wraps every 100 steps into a fraction of a cycle.
    const double mid = 77.5, phase = (s.phase % 100) / 100.0;
    constexpr double TAU = 6.283185307179586;
    for (int i = 0; i <= 37; ++i) {
        const double f = i / 37.0;
        // Adds a two-cycle sine and a weaker five-cycle one. Together they swing at most 3.8 *
        // 1.35 = 5.13 px about y = 77.5, inside the 69..87 strip. An inactive card draws a flat
        // line.
        const double y = s.active ? mid - 3.8 * (std::sin(TAU * 2 * (f + phase)) + 0.35 * std::sin(TAU * 5 * (f + 1.5 * phase)))
                                  : mid;
        // Places 38 points from x = 21 to W - 21, shifted by origin into the coordinates of the
        // canvas being drawn on.
        wave.push_back({21 + (W - 42) * i / 37.0 - origin.x, y - origin.y});
    }
    const std::string wave_colour = s.active ? ctx.color("accent") : ctx.color("muted");
    canvas.add(draw::Line{wave, _mix_color(wave_colour, ctx.color("card"), 0.32), 2, draw::Cap::butt, true}, {"wave"});
    canvas.add(draw::Line{std::move(wave), _mix_color(wave_colour, "#ffffff", 0.06), 1, draw::Cap::butt, true},
               {"wave"});
}

draw::Bounds draw_network_card(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                               const NetworkCardState& s, bool with_wave) {
    const double W = std::max(188, width), H = std::max(134, height);
    const std::string& input = ctx.color("input");
    const std::string& line = ctx.color("line");
    const std::string& accent = ctx.color("accent");
    canvas.clear();
    _rounded_rect(canvas, 2, 2, W - 2, H - 2, 16, {input, _mix_color(line, accent, 0.1), 1, {"background"}});
    _rounded_rect(canvas, 3, 3, W - 3, H - 3, 16, {_mix_color(input, "#0b5cff", s.active ? 0.028 : 0.008), "", 1, {"tint"}});
    _rounded_rect(canvas, 12, 17, 50, 55, 11,
                  {_mix_color(accent, ctx.color("card"), 0.3), _mix_color(accent, "#ffffff", 0.15), 1, {"badge"}});
    canvas.add(glyph_at(31, 36, 0xE968, 16, accent), {"glyph"});
    const std::string status = s.active ? pick(ctx.lang, "ACTIF", "ACTIVE") : pick(ctx.lang, "INACTIF", "INACTIVE");
    canvas.add(draw::make_text(62, 23, status, ctx.color(s.active ? "good" : "danger"), {"Segoe UI", 11, true},
                               draw::Anchor::w),
               {"status"});
    canvas.add(draw::make_text(62, 43, pick(ctx.lang, "Connexion Internet", "Internet connection"), ctx.color("text"),
                       {"Segoe UI", 8, true}, draw::Anchor::w, W - 74),
               {"detail"});
    _rounded_rect(canvas, 12, 67, W - 12, 88, 9,
                  {network_wave_background(ctx), _mix_color(line, accent, 0.035), 1, {"wave_box"}});

    if (with_wave) draw_network_wave(canvas, ctx, width, s);

    // The switch is 62 x 22, 12 px in from the right and 33 px up from the bottom. These bounds
    // are the return value.
    const draw::Bounds toggle{W - 12 - 62, H - 33, W - 12, H - 33 + 22};
    // A loaded switch image replaces the two drawn pills, but the ON or OFF text is drawn over
    // either one.
    if (s.has_switch_image) {
        canvas.add(draw::Image{{toggle.x1, toggle.y1}, "switch", draw::Anchor::nw}, {"switch"});
    } else {
        const draw::SwitchColors colors = draw::switch_colors(*ctx.palette, s.active, s.hover, s.pressed);
        draw::_pill_rect(canvas, toggle.x1, toggle.y1, toggle.x2, toggle.y2, colors.shell);
        draw::_pill_rect(canvas, toggle.x1 + 2, toggle.y1 + 2, toggle.x2 - 2, toggle.y2 - 2, colors.track);
    }
    const double cy = (toggle.y1 + toggle.y2) / 2;
    const std::string label(draw::LABEL_ON_FILL);
    canvas.add(s.active ? draw::make_text(toggle.x1 + 18, cy, "ON", label, {"Segoe UI", 6, true}, draw::Anchor::center)
                        : draw::make_text(toggle.x2 - 20, cy, "OFF", label, {"Segoe UI", 6, true}, draw::Anchor::center),
               {"switch_text"});
    return toggle;
}

}  // namespace tovrin

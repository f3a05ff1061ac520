/*
 * Turns a SystemInfo record into the System page's tiles and draws them into display lists.
 * summary_tiles and extra_gpu_tiles build SystemTile values, which draw_system_tile then draws one
 * per canvas. draw_disk_tile works from a DiskInfo directly, taking its share from disk_used_share
 * and its colour from disk_bar_color. Both drawing functions clear the list first, so they can be
 * called again on the same canvas when the width or the record changes. The temperature functions
 * only return the text of the temperature line.
 */
#include "core/sysinfo/system_tiles.h"

#include <algorithm>
#include <cmath>

#include "core/text/format.h"
#include "core/draw/kit.h"
#include "core/sysinfo/system_report.h"

namespace tovrin {

namespace {

using draw::Anchor;
using draw::Font;

// Thin wrapper so the icon code can give a segment as two points, a colour and a width.
void line(draw::DisplayList& c, double x1, double y1, double x2, double y2, const std::string& color, double width) {
    c.add(draw::Line{{{x1, y1}, {x2, y2}}, color, width});
}

void bar(draw::DisplayList& c, const Palette& palette, double x, double y, double length, double height, double ratio,
         const std::string& color) {
    // The track always spans the full length in the palette's input colour, and the fill is drawn
    // over it.
    draw::_rounded_rect(c, x, y, x + length, y + height, 3, {palette_color(palette, "input"), "", 1, {"track"}});
    // The ratio is clamped to 0..1 and the fill is floored to whole pixels: a ratio of 0.5 over
    // 148 px gives 74.
    const double fill = std::floor(std::clamp(ratio, 0.0, 1.0) * length);
    // A fill of 4 px or less is left out, so a near-empty bar shows only the track: 0.03 of 148
    // floors to 4, so no fill is drawn.
    if (fill > 4) draw::_rounded_rect(c, x, y, x + fill, y + height, 3, {color, "", 1, {"fill"}});
}

}  // namespace

std::vector<SystemTile> summary_tiles(const SystemInfo& r, const DrawContext& ctx, Host host) {
    const Language lang = ctx.lang;
    // Only the percent and the ratio of this share reach the RAM tile.
    const UsedShare ram = used_share(r.ram_bytes, r.ram_free_bytes);
    std::vector<SystemTile> tiles;
    // On Linux the record's system is the distribution and its build the kernel release.
    if (host == Host::windows)
        tiles.push_back({"Windows", or_dash(r.windows), "Build " + or_dash(r.build), "#38bdf8", "windows", std::nullopt});
    else
        tiles.push_back({std::string(pick(lang, "Système", "System")), or_dash(r.windows),
                         std::string(pick(lang, "Noyau ", "Kernel ")) + or_dash(r.build), "#38bdf8", "system",
                         std::nullopt});
    // Unknown core or thread counts (0) show as "-" through count_text, for example "- cores / -
    // threads".
    tiles.push_back({"CPU", or_dash(r.cpu),
                     count_text(r.cpu_cores) + std::string(pick(lang, " cœurs / ", " cores / ")) +
                         count_text(r.cpu_threads) + " threads",
                     ctx.color("good"), "cpu", std::nullopt});
    // The RAM tile is the only summary tile with a ratio, so it alone gets a bar under its text.
    tiles.push_back({"RAM", format_bytes(r.ram_bytes),
                     std::to_string(ram.percent) + std::string(pick(lang, "% utilisé", "% used")), "#a78bfa", "ram",
                     ram.ratio});
    // Some tile colours come from ctx's palette ("good", "warn"); others are fixed hex values.
    tiles.push_back({"Machine", or_dash(r.manufacturer) + " " + or_dash(r.model), or_dash(r.computer), ctx.color("warn"),
                     "pc", std::nullopt});
    // Only the first adapter appears here; the rest go to extra_gpu_tiles. With no adapter, value
    // and detail are both "-".
    const bool has_gpu = !r.gpu.empty();
    tiles.push_back({std::string(pick(lang, "Carte graphique", "Graphics card")),
                     has_gpu ? or_dash(r.gpu.front().name) : "-", has_gpu ? format_bytes(r.gpu.front().adapter_ram) : "-",
                     "#22d3ee", "gpu", std::nullopt});
    tiles.push_back({std::string(pick(lang, "Carte mère", "Motherboard")),
                     or_dash(r.board_manufacturer) + " " + or_dash(r.board_product), "BIOS " + or_dash(r.bios), "#f59e0b",
                     "board", std::nullopt});
    return tiles;
}

std::vector<SystemTile> extra_gpu_tiles(const SystemInfo& r) {
    std::vector<SystemTile> tiles;
    // The loop starts at index 1 because the first adapter is on the summary tile, so index 1 is
    // titled "GPU 2".
    for (std::size_t i = 1; i < r.gpu.size(); ++i)
        tiles.push_back({"GPU " + std::to_string(i + 1), or_dash(r.gpu[i].name), format_bytes(r.gpu[i].adapter_ram),
                         "#22d3ee", "gpu", std::nullopt});
    return tiles;
}

std::string disk_tile_label(const DiskInfo& disk, Language lang) {
    return disk.device_id + " " + (disk.volume_name.empty() ? std::string(pick(lang, "Disque", "Disk")) : disk.volume_name);
}

std::string disk_bar_color(double used_ratio, const Palette& palette) {
    // Both bounds are exclusive: 0.75 is already warn, and 0.9 is already danger.
    if (used_ratio < 0.75) return palette_color(palette, "good");
    if (used_ratio < 0.9) return palette_color(palette, "warn");
    return palette_color(palette, "danger");
}

std::string temperature_line_text(const std::vector<TemperatureReading>& readings, Language lang, Host host) {
    // An empty list on Linux names the kernel's sensor interfaces; on any other host it gets the
    // Windows sentence.
    if (readings.empty() && host == Host::linux)
        return std::string(pick(lang,
                                "Aucune sonde fiable n’est exposée par le noyau (hwmon, thermal). Aucune température "
                                "n’est inventée.",
                                "The kernel exposes no reliable sensor (hwmon, thermal). No temperature is estimated."));
    if (readings.empty())
        return std::string(pick(lang,
                                "Aucune sonde fiable n’est exposée par Windows ou les pilotes. Aucune température n’est "
                                "inventée.",
                                "Windows and the installed drivers expose no reliable sensor. No temperature is "
                                "estimated."));
    std::string text;
    // Each reading shows as kind — name: value, for example "CPU — Package: 47 °C", with a spaced
    // bullet before the next one.
    for (const TemperatureReading& r : readings) {
        if (!text.empty()) text += "   •   ";
        text += r.kind + " — " + r.name + ": " + r.value_text;
    }
    return text;
}

std::string temperature_wait_text(Language lang) {
    return std::string(pick(lang, "Lecture des sondes en cours…", "Reading available sensors…"));
}

std::string temperature_timeout_text(Language lang) {
    return std::string(pick(lang,
                            "Sondes non disponibles ou délai de lecture dépassé. Aucune température n’est inventée.",
                            "Sensors unavailable or reading timed out. No temperature is estimated."));
}

void draw_system_icon(draw::DisplayList& c, const std::string& icon, double x, double y, const std::string& color,
                      double size, const Palette& palette) {
    // The centre of the box is floored to a whole pixel; the GPU and board icons are drawn around
    // it.
    const double cx = x + std::floor(size / 2), cy = y + std::floor(size / 2);
    // Every icon sits in a rounded box of the given size; an unknown icon name draws only this
    // box.
    draw::_rounded_rect(c, x, y, x + size, y + size, 10, {palette_color(palette, "input"), color, 1, {"icon"}});
    if (icon == "windows") {
        // Draws four squares in a 2×2 grid with an 8 px margin and 2 px gaps: at size 32 each
        // square is floor(16 / 2) = 8 px.
        const double w = std::floor((size - 16) / 2);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                const double x1 = x + 8 + col * (w + 2), y1 = y + 8 + row * (w + 2);
                c.add(draw::Rectangle{{x1, y1, x1 + w, y1 + w}, color, "", 0});
            }
    } else if (icon == "system") {
        // A terminal window with its prompt.
        draw::_rounded_rect(c, x + 7, y + 9, x + size - 7, y + size - 9, 3, {"", color, 2, {"icon"}});
        // These offsets are fixed pixels and are not scaled by size.
        line(c, x + 7, y + 14, x + size - 7, y + 14, color, 1);
        line(c, x + 11, y + 17, x + 16, y + 21, color, 2);
        line(c, x + 16, y + 21, x + 11, y + 25, color, 2);
        line(c, x + 18, y + 25, x + 24, y + 25, color, 2);
    } else if (icon == "cpu") {
        draw::_rounded_rect(c, x + 12, y + 12, x + size - 12, y + size - 12, 4, {"", color, 2, {"icon"}});
        // Puts pins every 7 px on all four sides between 9 and size − 9: at size 32 that is p = 9,
        // 16 and 23, three per side.
        for (double p = 9; p <= size - 9; p += 7) {
            line(c, x + p, y + 6, x + p, y + 11, color, 1);
            line(c, x + p, y + size - 11, x + p, y + size - 6, color, 1);
            line(c, x + 6, y + p, x + 11, y + p, color, 1);
            line(c, x + size - 11, y + p, x + size - 6, y + p, color, 1);
        }
    } else if (icon == "ram") {
        draw::_rounded_rect(c, x + 8, y + 16, x + size - 8, y + 29, 4, {"", color, 2, {"icon"}});
        // Puts notches under the module every 6 px up to size − 11: at size 32, p = 12 and 18.
        for (double p = 12; p <= size - 11; p += 6) line(c, x + p, y + 30, x + p, y + 35, color, 1);
    } else if (icon == "gpu") {
        c.add(draw::Rectangle{{x + 9, y + 13, x + size - 12, y + size - 13}, "", color, 2});
        c.add(draw::Oval{{cx - 7, cy - 7, cx + 7, cy + 7}, "", color, 2});
        // Adds a short stub right of the card body, at the height of the centred circle.
        line(c, x + size - 12, cy, x + size - 5, cy, color, 2);
    } else if (icon == "pc") {
        c.add(draw::Rectangle{{x + 10, y + 9, x + size - 10, y + 29}, "", color, 2});
        // Draws a stand from the screen's lower edge down to a base line.
        line(c, cx, y + 30, cx, y + 36, color, 2);
        line(c, x + 15, y + 36, x + size - 15, y + 36, color, 2);
    } else if (icon == "board") {
        draw::_rounded_rect(c, x + 10, y + 10, x + size - 10, y + size - 10, 5, {"", color, 2, {"icon"}});
        c.add(draw::Oval{{cx - 5, cy - 5, cx + 5, cy + 5}, "", color, 2});
        // Draws two traces, from the top and bottom edges of the box to the circle at the centre.
        line(c, cx, y + 10, cx, cy - 5, color, 1);
        line(c, cx, cy + 5, cx, y + size - 10, color, 1);
    } else if (icon == "disk") {
        draw::_rounded_rect(c, x + 9, y + 9, x + size - 9, y + size - 9, 6, {"", color, 2, {"icon"}});
        c.add(draw::Oval{{cx - 4, cy - 4, cx + 4, cy + 4}, "", color, 2});
        // Draws a line near the bottom edge of the drive body.
        line(c, x + 14, y + size - 14, x + size - 14, y + size - 14, color, 2);
    }
}

void draw_system_tile(draw::DisplayList& c, const DrawContext& ctx, int width, const SystemTile& tile) {
    // The list is cleared first, so each call replaces the tile rather than drawing over it.
    c.clear();
    // The tile is never drawn narrower than SYSTEM_TILE_MIN_WIDTH, even when width is smaller.
    const double w = std::max(width, SYSTEM_TILE_MIN_WIDTH);
    // The card spans y 3 to 103, inside the 106 px of SYSTEM_TILE_HEIGHT.
    draw::_rounded_rect(c, 0, 3, w - 1, 103, 13, {ctx.color("card_soft"), ctx.color("line"), 1, {"tile"}});
    draw_system_icon(c, tile.icon, 15, 25, tile.color, 32, *ctx.palette);
    // Text starts at x 60, right of the icon, and wraps at w − 72, which leaves 12 px on the
    // right; the bar uses the same span.
    const double wrap = w - 72;
    c.add(draw::make_text(60, 14, tile.title, tile.color, Font{"Segoe UI", 10, true}, Anchor::nw), {"title"});
    // Each on the one line it has room for; a longer name is cut and shown whole as a tooltip.
    c.add(draw::one_line(draw::make_text(60, 36, tile.value, ctx.color("text"), Font{"Segoe UI", 9, true}, Anchor::nw,
                                         wrap)),
          {"value"});
    c.add(draw::one_line(draw::make_text(60, 64, tile.detail, ctx.color("subtext"), Font{"Segoe UI", 8, true},
                                         Anchor::nw, wrap)),
          {"detail"});
    // Only tiles with a ratio get the bar at y 92; summary_tiles gives a ratio only to RAM, and
    // extra_gpu_tiles gives none.
    if (tile.ratio) bar(c, *ctx.palette, 60, 92, w - 72, 6, *tile.ratio, tile.color);
}

void draw_disk_tile(draw::DisplayList& c, const DrawContext& ctx, int width, const DiskInfo& disk) {
    c.clear();
    const double w = std::max(width, DISK_TILE_MIN_WIDTH);
    // The same share sets the bar length and, through disk_bar_color, the colour of both icon and
    // bar.
    const UsedShare used = disk_used_share(disk);
    const std::string color = disk_bar_color(used.ratio, *ctx.palette);
    // The card spans y 3 to 67, inside DISK_TILE_HEIGHT 70, with a smaller 28 px icon at 14, 18.
    draw::_rounded_rect(c, 0, 3, w - 1, 67, 11, {ctx.color("card_soft"), ctx.color("line"), 1, {"tile"}});
    draw_system_icon(c, "disk", 14, 18, color, 28, *ctx.palette);
    const double wrap = w - 68;
    c.add(draw::one_line(draw::make_text(54, 12, disk_tile_label(disk, ctx.lang), ctx.color("text"),
                                         Font{"Segoe UI", 9, true}, Anchor::nw, wrap)),
          {"label"});
    // Shows free space first, then total size.
    c.add(draw::one_line(draw::make_text(54, 33, format_bytes(disk.free_space) + " libres / " + format_bytes(disk.size),
                                         ctx.color("subtext"), Font{"Segoe UI", 8, true}, Anchor::nw, wrap)),
          {"space"});
    bar(c, *ctx.palette, 54, 57, w - 68, 5, used.ratio, color);
}

}  // namespace tovrin

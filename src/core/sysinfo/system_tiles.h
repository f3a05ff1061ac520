#pragma once
// The System page's canvases: the summary tiles, the disk tiles and their icons, and what
// each tile says about the record.
#include <optional>
#include <string>
#include <vector>

#include "core/app/host.h"
#include "core/app/language.h"
#include "core/draw/display_list.h"
#include "core/draw/draw_context.h"
#include "core/sysinfo/system_info.h"
#include "core/sysinfo/temperature_reading.h"

namespace tovrin {

inline constexpr int SYSTEM_TILE_HEIGHT = 106;
inline constexpr int SYSTEM_TILE_MIN_WIDTH = 220;
inline constexpr int DISK_TILE_HEIGHT = 70;
inline constexpr int DISK_TILE_MIN_WIDTH = 280;

struct SystemTile {
    std::string title, value, detail;
    std::string color;  // "#rrggbb"
    std::string icon;
    std::optional<double> ratio;  // the memory tile's bar
};

// The six summary tiles in grid order (row by row, three columns). The first names the
// system: "Windows" and its build there, "Système" and the kernel on Linux.
std::vector<SystemTile> summary_tiles(const SystemInfo& record, const DrawContext& ctx, Host host);
// The tiles of the adapters after the first: "GPU 2", "GPU 3"...
std::vector<SystemTile> extra_gpu_tiles(const SystemInfo& record);

// "C: Data", or "C: Disque" / "C: Disk" for an empty label.
std::string disk_tile_label(const DiskInfo& disk, Language lang);
// good below 0.75 used, warn below 0.9, danger from there.
std::string disk_bar_color(double used_ratio, const Palette& palette);

// The temperature line: readings joined by "   •   ", or the no-sensor sentence naming where
// sensors come from on host.
std::string temperature_line_text(const std::vector<TemperatureReading>& readings, Language lang, Host host);
std::string temperature_wait_text(Language lang);
std::string temperature_timeout_text(Language lang);

void draw_system_icon(draw::DisplayList& canvas, const std::string& icon, double x, double y, const std::string& color,
                      double size, const Palette& palette);
// Drawn at max(width, SYSTEM_TILE_MIN_WIDTH).
void draw_system_tile(draw::DisplayList& canvas, const DrawContext& ctx, int width, const SystemTile& tile);
void draw_disk_tile(draw::DisplayList& canvas, const DrawContext& ctx, int width, const DiskInfo& disk);

}  // namespace tovrin

#pragma once
// The process monitor's canvases: the six metric cards, the history chart, the details
// panel and the dashboard's list of the largest processes, each drawn from scratch.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/draw/display_list.h"
#include "core/draw/draw_context.h"
#include "core/processes/process_details.h"
#include "core/processes/process_rows.h"
#include "core/processes/process_view.h"

namespace tovrin {

// The badge colour of the system's own processes in the top list.
inline constexpr std::string_view PROCESS_SYSTEM_BADGE = "#60a5fa";

// cpu, ram, gpu, disk, network, processes: the cards left to right.
const std::vector<std::string_view>& PROCESS_METRIC_KEYS();
std::string process_metric_label(std::string_view key, Language lang);
// The dashboard's colour of a load series; "" for processes.
std::string metric_color(std::string_view key);

void draw_process_metric_card(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                              std::string_view key, double value);

void draw_process_history(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                          const MetricHistory& history);

// A path longer than 95 characters: its first 46, "...", its last 42.
std::string shorten_process_path(const std::string& path);

// row none: the hint only. details: the cached record of the row's PID, empty if none yet.
void draw_process_details(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                          const std::optional<ProcessRow>& row, const ProcessDetails& details);

// The image name cut for a list width: at most max(10, floor(max(90, width - 166) / 7))
// characters, a longer one ending with "…".
std::string cut_process_name(const std::string& name, int width);

void draw_top_processes(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                        const std::vector<ProcessRow>& rows);

}  // namespace tovrin

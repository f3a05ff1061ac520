#pragma once
// The Home page's canvases: five metric cards, the quick information panel and the
// Internet control card, each drawn from scratch into a display list.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/host.h"
#include "core/app/language.h"
#include "core/look/palette.h"
#include "core/draw/display_list.h"
#include "core/draw/draw_context.h"
#include "core/sysinfo/system_info.h"

namespace tovrin {

struct MetricCardInfo {
    std::string_view key;
    std::string_view label_fr, label_en;
    std::string_view color;
    std::string_view description_fr, description_en;
    char32_t glyph;
};

// cpu, ram, gpu, disk, network, in card order.
const std::vector<MetricCardInfo>& METRIC_CARDS();
const MetricCardInfo* find_metric_card(std::string_view key);
// The card's title on host: the disk card names the system drive, "C:" or "/".
std::string metric_card_label(const MetricCardInfo& card, Language lang, Host host);

// The figures the dashboard shows, copied from the sampler at draw time. A figure whose
// *_sampled flag is false has not been measured yet: its card shows "-".
struct DashboardFigures {
    int cpu_percent = 0;
    bool cpu_sampled = false;
    int ram_percent = 0;
    bool ram_sampled = false;
    std::string ram_text = "RAM : -";
    std::string ram_amounts;  // "6.9 / 15.9 Go", from the sample ram_percent comes from
    double gpu = 0;
    bool gpu_measured = false;  // false: no source reports a GPU load here
    double disk_level = 0;
    bool disk_sampled = false;
    double network_level = 0;
    bool network_sampled = false;
    std::string network_detail = "0 Kbits/s";
    bool network_online = false;
};

// value: none before the figure's first sample. The detail never repeats the figure, so an
// eased figure is never seen beside a different one.
struct MetricCardValue {
    std::optional<int> value;
    std::string detail;
};
MetricCardValue metric_card_value(std::string_view key, const DashboardFigures& figures, Language lang);

// One easing step from displayed toward value; a missing displayed value jumps at once.
double ease_toward(std::optional<double> displayed, double value);

// Metric card of measured size width x height; displayed is the eased value, none: "-" and
// an empty bar.
void draw_dashboard_metric(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                           const MetricCardInfo& card, std::optional<double> displayed, const std::string& detail,
                           Host host);
// What of a metric card changes with its eased value: the figure and the bar's length in whole
// pixels. Two values that look the same draw the same card.
struct MetricCardLook {
    std::optional<int> number;
    int bar_px = 0;
    bool operator==(const MetricCardLook&) const = default;
};
MetricCardLook metric_card_look(int width, std::optional<double> displayed);

// "RAM : 43%  (6.9 / 15.9 Go)" without its "RAM :" prefix, trimmed.
std::string ram_detail(const std::string& ram_text);

struct QuickInfoRow {
    std::string label;
    std::string value;
    char32_t glyph;
    std::string color;
};

// Storage text of the first disk: "free libres / size".
std::string storage_text(const SystemInfo& record);
// The IP row: the location line, or the bare address while the location is pending.
std::string address_text(const std::string& geo_text, const std::string& public_ip, Language lang);
std::vector<QuickInfoRow> quick_info_rows(const SystemInfo& record, const std::string& ram_text,
                                          const std::string& geo_text, const std::string& public_ip,
                                          Language lang, Host host);
// A value longer than the row allows is cut and ends with "...".
std::string cut_to_width(const std::string& value, int width);
void draw_dashboard_quick_info(draw::DisplayList& canvas, const Palette& palette, int width, int height,
                               const std::vector<QuickInfoRow>& rows);

struct NetworkCardState {
    bool active = false;  // the switch is on
    bool hover = false;
    bool pressed = false;
    int phase = 0;        // animation step 0..9999
    bool has_switch_image = true;  // image keyed "switch" is set on the canvas
};
// Returns the switch rectangle, for hit testing. with_wave false leaves the wave out (drawn
// on its own, by draw_network_wave).
draw::Bounds draw_network_card(draw::DisplayList& canvas, const DrawContext& ctx, int width, int height,
                               const NetworkCardState& state, bool with_wave = true);
// The wave of a card width wide, alone, shifted by -origin: one animation frame.
void draw_network_wave(draw::DisplayList& canvas, const DrawContext& ctx, int width, const NetworkCardState& state,
                       draw::Point origin = {0, 0});
// The part of the wave box the wave moves in, in card coordinates: inside its rounded corners
// and its outline, so a frame painted there touches nothing else of the card.
draw::Bounds network_wave_area(int width);
// The wave box's fill, the background of a frame painted alone.
std::string network_wave_background(const DrawContext& ctx);

// Long-lived dashboard state, kept across rebuilds.
struct DashboardState {
    std::map<std::string, double> dashboard_animated_values;  // a card without one shows "-"
    int network_phase = 0;
    std::optional<std::string> network_hover;    // "toggle"
    std::optional<std::string> network_pressed;  // "toggle"
    std::optional<draw::Bounds> network_toggle_bounds;
    bool internet_switch_online = false;
    bool internet_action_in_progress = false;
};

}  // namespace tovrin

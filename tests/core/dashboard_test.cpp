/*
 * Checks the dashboard's pure helpers and drawings: how displayed figures ease toward a new
 * sample, what each metric card shows from a `DashboardFigures` record, how cards, quick-info rows
 * and the network card are drawn into a `draw::DisplayList`, and how the info texts are built and
 * cut to width. Drawn results are read back by tag ("value", "bar", "label", "detail", "row",
 * "status", "switch_text", "wave") through `first_tagged` and `with_tag`. Several tests reuse one
 * list for successive draws, so their expectations rely on each draw leaving only its own tagged
 * items.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "helpers/list_probe.h"

#include "core/monitoring/dashboard.h"

using namespace tovrin;

namespace {
// Both contexts use the dark palette; only the language differs, so label and status texts come
// out in French or English.
const DrawContext DARK_FR{&DARK_COLORS, Language::fr};
const DrawContext DARK_EN{&DARK_COLORS, Language::en};
}  // namespace

// With no previous value the target is shown at once. After that each call moves part of the way:
// from 0 toward 100 the rounded values start 28, 48, 63, and the loop only ends because a later
// call returns exactly 100, here on the 18th step.
TEST(DashboardEasing, FirstDrawJumpsThenEases) {
    EXPECT_EQ(ease_toward(std::nullopt, 57), 57);
    std::vector<int> shown;
    std::optional<double> displayed = 0;
    int steps = 0;
    while (*displayed != 100) {
        displayed = ease_toward(displayed, 100);
        // std::nearbyint uses the current rounding mode, round-to-nearest by default, so only the
        // stored unrounded value feeds the next step.
        shown.push_back(static_cast<int>(std::nearbyint(*displayed)));
        ++steps;
    }
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 3), (std::vector<int>{28, 48, 63}));
    EXPECT_EQ(steps, 18);
}

// A default record has none of the sampled flags set, so every card reports no value while its
// detail text is still given. Drawing a card with no value shows "-" as its figure and draws no
// bar.
TEST(DashboardCards, NoFigureBeforeTheFirstSample) {
    const DashboardFigures none;
    for (const auto& card : METRIC_CARDS())
        EXPECT_EQ(metric_card_value(card.key, none, Language::fr).value, std::nullopt) << card.key;
    EXPECT_EQ(metric_card_value("ram", none, Language::en).detail, "Memory used");
    EXPECT_EQ(metric_card_value("gpu", none, Language::en).detail, "not measured");
    draw::DisplayList list;
    draw_dashboard_metric(list, DARK_FR, 200, 132, *find_metric_card("ram"), std::nullopt, "Mémoire utilisée",
                          Host::linux);
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "value")->text, "-");
    EXPECT_TRUE(list.with_tag("bar").empty());
}

// Each sampled flag must be set for its card to report a value. Disk at 100 reports 99 while CPU
// at 100 keeps 100, and the GPU figure 7.9 becomes 7, not 8. The network detail is "Offline" until
// `network_online` is set, even when `network_detail` already has text.
TEST(DashboardCards, ValuesAndDetails) {
    DashboardFigures f;
    f.cpu_percent = 100;
    f.cpu_sampled = f.ram_sampled = f.disk_sampled = f.network_sampled = f.gpu_measured = true;
    f.ram_percent = 43;
    f.ram_text = "RAM : 43%  (6.9 / 15.9 Go)";
    f.ram_amounts = "6.9 / 15.9 Go";
    f.disk_level = 100;
    f.network_level = 12.5;
    f.network_detail = "3.2 Mbits/s";
    f.gpu = 7.9;
    EXPECT_EQ(metric_card_value("cpu", f, Language::fr).value, 100);
    EXPECT_EQ(metric_card_value("cpu", f, Language::en).detail, "System load");
    // The card's own figure is the percent: its detail gives the amounts alone.
    EXPECT_EQ(metric_card_value("ram", f, Language::fr).value, 43);
    EXPECT_EQ(metric_card_value("ram", f, Language::fr).detail, "6.9 / 15.9 Go");
    EXPECT_EQ(metric_card_value("disk", f, Language::fr).value, 99);
    EXPECT_EQ(metric_card_value("gpu", f, Language::fr).value, 7);
    EXPECT_EQ(metric_card_value("network", f, Language::fr).value, 12);  // half to even
    EXPECT_EQ(metric_card_value("network", f, Language::fr).detail, "Hors ligne");
    EXPECT_EQ(metric_card_value("network", f, Language::en).detail, "Offline");
    f.network_online = true;
    EXPECT_EQ(metric_card_value("network", f, Language::fr).detail, "3.2 Mbits/s");
    f.ram_amounts.clear();
    EXPECT_EQ(metric_card_value("ram", f, Language::en).detail, "Memory used");
}

// A card narrower than 128 is drawn as 128 wide, so the bar runs from x 16 to 112 at the bottom of
// a 100-high card. The value font grows from 15 to 18 between the 100x100 and 200x132 cards. On a
// Windows host the disk label names the C: drive in the card's language.
TEST(DashboardCards, DrawingFontsBarAndColours) {
    draw::DisplayList list;
    const auto& cpu = *find_metric_card("cpu");
    draw_dashboard_metric(list, DARK_FR, 100, 100, cpu, 100, "x", Host::windows);  // measured below the minimum
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "value")->text, "100%");
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "value")->font.size, 15);
    const auto& bar = std::get<draw::Rectangle>(list.with_tag("bar")[0]->shape);
    EXPECT_EQ(bar.box, (draw::Bounds{16, 98, 128 - 16, 103}));  // W floored to 128
    EXPECT_EQ(bar.fill, "#3b82f6");
    const auto& disk = *find_metric_card("disk");
    draw_dashboard_metric(list, DARK_FR, 200, 132, disk, 99, "Disque système", Host::windows);
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "value")->text, "99%");
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "value")->font.size, 18);
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "label")->text, "DISQUE (C:)");
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "detail")->at, (draw::Point{186, 66}));
    draw_dashboard_metric(list, DARK_EN, 200, 132, disk, 0.2, "", Host::windows);
    EXPECT_TRUE(list.with_tag("bar").empty());  // under half a pixel
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "label")->text, "DISK (C:)");
}

// The seven rows are, in order: system, processor, board, memory, graphics, storage and location.
// The memory row drops the leading "RAM : " from the text it is given. An empty record still names
// the system and shows "-" in the other rows, apart from the localized pending location.
TEST(QuickInfo, RowsFromTheRecord) {
    const SystemInfo record{
        .windows = "Windows 11 Pro 23H2",
        .build = "22631",
        .cpu = "AMD Ryzen 7",
        .board_manufacturer = "ASUS",
        .board_product = "",
        .gpu = {{"Radeon RX", 0}},
        .disks = {{"C:", 1099511627776, 536870912000, ""}},
    };
    const auto rows = quick_info_rows(record, "RAM : 43%  (6.9 / 15.9 Go)", "Lyon, France", "", Language::fr, Host::windows);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].value, "Windows 11 Pro 23H2 22631");
    EXPECT_EQ(rows[2].value, "ASUS");
    EXPECT_EQ(rows[3].value, "43%  (6.9 / 15.9 Go)");
    EXPECT_EQ(rows[4].value, "Radeon RX");
    // The disk's total is 1099511627776 bytes (1024^4) and its free space 536870912000 bytes (500
    // x 1024^3), so with 1024-based units it reads as 500.0 Go free of 1.0 To.
    EXPECT_EQ(rows[5].value, "500.0 Go libres / 1.0 To");
    EXPECT_EQ(rows[6].value, "Lyon, France");
    const auto empty = quick_info_rows(SystemInfo{}, "RAM : -", "", "", Language::en, Host::windows);
    EXPECT_EQ(empty[0].value, "Windows");
    EXPECT_EQ(empty[1].value, "-");
    EXPECT_EQ(empty[3].value, "-");
    EXPECT_EQ(empty[4].value, "-");
    EXPECT_EQ(empty[5].value, "-");
    EXPECT_EQ(empty[6].value, "Location pending");
    EXPECT_EQ(empty[0].label, "Operating system");
    // An error record has no field to show either.
    const auto error = quick_info_rows(system_info_error_record("x"), "", "", "", Language::fr, Host::windows);
    EXPECT_EQ(error[0].value, "Windows");
    EXPECT_EQ(error[2].value, "-");
    EXPECT_EQ(error[5].value, "-");
    // An adapter or board without its name shows the dash, a board product alone follows it.
    const auto nameless = quick_info_rows(SystemInfo{.board_product = "B550", .gpu = {{"", 0}}}, "", "", "", Language::en, Host::linux);
    EXPECT_EQ(nameless[2].value, "- B550");
    EXPECT_EQ(nameless[4].value, "-");
}

// Only the first disk counts, and the second number is the free space. Sizes use 1024 steps with
// one decimal, e.g. 1536 bytes is 1.5 Ko; below 1024 the count is shown in plain bytes with no
// decimal; no disk gives "-".
TEST(QuickInfo, StorageTextIsTheFirstDisk) {
    struct Case {
        std::vector<DiskInfo> disks;
        const char* expected;
    };
    const Case cases[] = {
        {{{"C:", 4096, 2048, ""}, {"D:", 1, 1, ""}}, "2.0 Ko libres / 4.0 Ko"},
        {{{"C:", 1023, 0, ""}}, "0 o libres / 1023 o"},
        {{{"/", 1536, 1536, "root"}}, "1.5 Ko libres / 1.5 Ko"},
        {{}, "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storage_text(SystemInfo{.disks = c.disks}), c.expected) << c.expected;
    }
}

// A pending text is replaced by the address once one is known, kept as it is while the address is
// empty, and an empty text becomes the localized pending message. Text that already carries the
// address is left unchanged.
TEST(QuickInfo, AddressWhileTheLocationIsPending) {
    EXPECT_EQ(address_text("Public IP: location pending", "203.0.113.7", Language::en), "203.0.113.7");
    EXPECT_EQ(address_text("IP publique : localisation en ATTENTE", "", Language::fr), "IP publique : localisation en ATTENTE");
    EXPECT_EQ(address_text("", "", Language::fr), "Localisation en attente");
    EXPECT_EQ(address_text("203.0.113.7 - Lyon", "203.0.113.7", Language::fr), "203.0.113.7 - Lyon");
}

// The character limit is max(42, floor((width - 76) / 5.7)), and it includes the three dots added
// to a cut value. At width 300 the limit is 42 (39 + "..."); at 340 it is 46. A value at or under
// the limit is kept whole.
TEST(QuickInfo, LongValuesAreCut) {
    const std::string long_value(60, 'a');
    EXPECT_EQ(cut_to_width(long_value, 300), std::string(39, 'a') + "...");   // limit never below 42
    EXPECT_EQ(cut_to_width(long_value, 340), std::string(43, 'a') + "...");   // floor(264 / 5.7) = 46
    std::string accents;
    for (int i = 0; i < 42; ++i) accents += "é";
    EXPECT_EQ(cut_to_width(accents, 340), accents);  // counted in characters, not bytes
    // (646 - 76) / 5.7 = 100, so exactly 100 characters pass unchanged and 101 are cut to 97 plus
    // the dots.
    const int wide = 76 + 57 * 10;  // limit 100
    EXPECT_EQ(cut_to_width(std::string(100, 'b'), wide), std::string(100, 'b'));
    EXPECT_EQ(cut_to_width(std::string(101, 'b'), wide), std::string(97, 'b') + "...");
    draw::DisplayList list;
    // The quick-info card is 340 wide, the width used above, so the long processor name in the
    // second row is cut to 46 characters.
    draw_dashboard_quick_info(list, DARK_COLORS, 340, 292,
                              quick_info_rows(SystemInfo{.cpu = long_value}, "", "", "", Language::fr, Host::linux));
    EXPECT_EQ(list.with_tag("row").size(), 7u);
    const auto* second = std::get_if<draw::Text>(&list.with_tag("value")[1]->shape);
    EXPECT_EQ(second->text, std::string(43, 'a') + "...");
    EXPECT_EQ(second->at.y, 14 + 34 + 6 + 27);  // row height clamped to 34
}

// The card returns a box anchored 74 from its right edge. An inactive card shows its status in the
// palette's danger colour and draws a flat wave: 38 points at y 77.5, the last one 21 from the
// right edge.
TEST(NetworkCard, StatusWaveAndSwitch) {
    draw::DisplayList list;
    NetworkCardState s;
    const auto off = draw_network_card(list, DARK_FR, 204, 136, s);
    EXPECT_EQ(off, (draw::Bounds{204 - 74, 103, 192, 125}));
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "status")->text, "INACTIF");
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "status")->fill, DARK_COLORS.at("danger"));
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "switch_text")->text, "OFF");
    const auto& flat = std::get<draw::Line>(list.with_tag("wave")[0]->shape);
    for (const auto& p : flat.points) EXPECT_EQ(p.y, 77.5);
    EXPECT_EQ(flat.points.size(), 38u);
    EXPECT_EQ(flat.points.back().x, 204 - 21);

    s.active = true;
    s.phase = 25;
    draw_network_card(list, DARK_EN, 204, 136, s);
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "status")->text, "ACTIVE");
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "switch_text")->text, "ON");
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(list, "switch_text")->at.x, 130 + 18);
    // When active, the wave's y values are offset from 77.5 by a sum of two sines whose arguments
    // come from the phase, and the switch text moves right to x 148.
    const auto& wave = std::get<draw::Line>(list.with_tag("wave")[0]->shape);
    EXPECT_NEAR(wave.points[0].y, 77.5 - 3.8 * (std::sin(6.283185307179586 * 2 * 0.25) +
                                                 0.35 * std::sin(6.283185307179586 * 5 * 0.375)),
                1e-9);
    // A phase past 100 repeats the cycle.
    s.phase = 125;
    // A separate list is used so `wave`, which refers into the first list, stays valid for the
    // comparison. Phase 125 must draw the same points as phase 25.
    draw::DisplayList again;
    draw_network_card(again, DARK_EN, 204, 136, s);
    EXPECT_EQ(std::get<draw::Line>(again.with_tag("wave")[0]->shape).points[5].y, wave.points[5].y);
}

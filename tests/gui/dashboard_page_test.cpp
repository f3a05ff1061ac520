#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "helpers/list_probe.h"

#include "core/monitoring/shutdown.h"
#include "gui/app_fixture.h"
#include "gui/monitoring/dashboard_page.h"
#include "gui/widgets/canvas_view.h"

using tovrin::gui::CanvasView;
using tovrin::testing::AppFixture;

namespace {
QPoint centre(const tovrin::draw::Bounds& b) {
    return QPoint(static_cast<int>((b.x1 + b.x2) / 2), static_cast<int>((b.y1 + b.y2) / 2));
}

}  // namespace

TEST(DashboardPage, CardsFollowTheSamplerOnTheTick) {
    AppFixture f("dash_tick");
    f.metrics->memory = tovrin::MemoryLoad{43, 16ull << 30, 9ull << 30};
    f.metrics->set_times(0, 0);
    f.metrics->disk_value = 100;
    auto& w = f.start();
    w.show();
    auto* page = w.dashboard_page();
    ASSERT_NE(page, nullptr);
    // Built before the first sample, the card eases from 0 toward the first figure.
    EXPECT_NE(tovrin::testing::text_tagged_or_none(page->metric_canvas("ram")->list(), "value"), "0%");
    EXPECT_NE(tovrin::testing::text_tagged_or_none(page->metric_canvas("ram")->list(), "value"), "43%");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(page->metric_canvas("ram")->list(), "detail"), "43%  (7.0 / 16.0 Go)");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(page->metric_canvas("network")->list(), "detail"), "Hors ligne");
    // The processor becomes fully busy: the card eases toward 100 tick after tick.
    f.metrics->set_times(0, 1000);
    std::vector<std::string> shown;
    for (int i = 0; i < 2; ++i) {
        const int ticks = w.tick_count();
        QTRY_VERIFY_WITH_TIMEOUT(w.tick_count() > ticks, 2000);
        shown.push_back(tovrin::testing::text_tagged_or_none(page->metric_canvas("cpu")->list(), "value"));
    }
    // cpu sat at 0 so far; each tick is one easing step toward 100.
    EXPECT_EQ(shown, (std::vector<std::string>{"28%", "48%"}));
    EXPECT_EQ(w.sampler().cpu_percent, 100);
}

TEST(DashboardPage, SwitchPressOnlyOnTheSwitchAndNotDuringAnAction) {
    AppFixture f("dash_switch");
    auto& w = f.start();
    std::vector<bool> pressed;
    w.internet_switch_pressed = [&](bool previous) { pressed.push_back(previous); };
    w.show();
    auto* card = w.dashboard_page()->network_canvas();
    const auto toggle = *w.dashboard().network_toggle_bounds;
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));  // outside the switch
    EXPECT_TRUE(pressed.empty());
    QTest::mouseClick(card, Qt::LeftButton, {}, centre(toggle));
    ASSERT_EQ(pressed, std::vector<bool>{false});
    EXPECT_TRUE(w.dashboard().internet_switch_online);  // moves before the action has run
    EXPECT_TRUE(w.dashboard().internet_action_in_progress);
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(card->list(), "switch_text"), "ON");
    QTest::mouseClick(card, Qt::LeftButton, {}, centre(toggle));
    EXPECT_EQ(pressed.size(), 1u);  // an action is running
    QTRY_VERIFY_WITH_TIMEOUT(!w.dashboard().network_pressed.has_value(), 1000);
}

TEST(DashboardPage, ShutdownButtonAsksThenStartsTheCommand) {
    AppFixture f("dash_shutdown");
    auto& w = f.start();
    w.show();
    auto* panel = w.dashboard_page()->shutdown_canvas();
    f.dialogs->answer(true);
    f.runner->on(tovrin::shutdown_schedule_argv(3600, tovrin::current_shutdown_system()), tovrin::testing::exited(0));
    QTest::mouseClick(panel, Qt::LeftButton, {}, centre(*w.dashboard().shutdown_program_bounds));
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].message, "Programmer l'extinction forcée du PC dans 1 heure ?");
    ASSERT_EQ(f.runner->calls().size(), 1u);
    EXPECT_EQ(f.runner->calls()[0].argv, tovrin::shutdown_schedule_argv(3600, tovrin::current_shutdown_system()));

    // The selector opens the five choices; picking "Annuler" turns the button into the abort.
    QTest::mouseClick(panel, Qt::LeftButton, {}, centre(*w.dashboard().shutdown_choice_bounds));
    auto* menu = panel->findChild<QMenu*>("shutdown_menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 5);
    menu->actions().back()->trigger();
    menu->close();
    EXPECT_EQ(w.dashboard().shutdown_choice_var, "Annuler");
    f.dialogs->answer(false);
    QTest::mouseClick(panel, Qt::LeftButton, {}, centre(*w.dashboard().shutdown_program_bounds));
    EXPECT_EQ(f.dialogs->shown.back().message, "Annuler l'extinction programmée ?");
    EXPECT_EQ(f.runner->calls().size(), 1u);  // "no" starts nothing
}

TEST(DashboardPage, StateSurvivesARebuild) {
    AppFixture f("dash_rebuild");
    auto& w = f.start();
    w.show();
    w.dashboard().shutdown_choice_var = "2 heures";
    w.dashboard().internet_switch_online = true;
    w.switch_theme();
    auto* page = w.dashboard_page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(page->shutdown_canvas()->list(), "choice"), "2 heures");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(page->network_canvas()->list(), "status"), "ACTIF");
    const int phase = w.dashboard().network_phase;
    QTest::qWait(200);
    EXPECT_GT(w.dashboard().network_phase, phase);  // the 25 ms animation keeps running
}

TEST(DashboardPage, SystemVisitCollectsOnceThenRendersTheKeptRecord) {
    AppFixture f("dash_sysinfo");
    auto& w = f.start();
    std::vector<std::string> rendered;
    std::vector<int> temperature_requests;
    w.render_system_info = [&](const tovrin::SystemInfo& record) { rendered.push_back(record.cpu); };
    w.render_system_temperatures = [&](const std::vector<tovrin::TemperatureReading>& readings, int number) {
        EXPECT_TRUE(readings.empty());
        temperature_requests.push_back(number);
    };
    w.show();
    const int built_with = f.system_info->calls;  // the dashboard's own read at build time
    EXPECT_EQ(built_with, 1);
    f.system_info->record.cpu = "Collected CPU";
    w.show_page("systeme");
    QTRY_COMPARE_WITH_TIMEOUT(rendered.size(), std::size_t(1), 2000);
    EXPECT_EQ(rendered[0], "Collected CPU");
    QTRY_COMPARE_WITH_TIMEOUT(temperature_requests, std::vector<int>{1}, 2000);
    // The quick information now shows the collected record.
    bool found = false;
    for (const auto& item : w.dashboard_page()->quick_info_canvas()->list().items())
        if (const auto* t = std::get_if<tovrin::draw::Text>(&item.shape)) found = found || t->text == "Collected CPU";
    EXPECT_TRUE(found);
    // A second visit renders the kept record without collecting again.
    w.show_page("accueil");
    w.show_page("systeme");
    QTRY_COMPARE_WITH_TIMEOUT(rendered.size(), std::size_t(2), 2000);
    EXPECT_EQ(f.system_info->calls, built_with + 1);
}

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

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

// Paint events per widget, application-wide, from its construction on.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    std::map<const QObject*, int> paints;
    // The widgets painted, but for the given ones; their names, for a failure's message.
    std::set<std::string> painted_except(std::initializer_list<const QWidget*> allowed) const {
        std::set<std::string> names;
        for (const auto& [widget, count] : paints)
            if (count > 0 && std::find(allowed.begin(), allowed.end(), widget) == allowed.end())
                names.insert(std::string(widget->metaObject()->className()) + "#" + widget->objectName().toStdString());
        return names;
    }
    int of(const QWidget* widget) const {
        auto it = paints.find(widget);
        return it == paints.end() ? 0 : it->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        return false;
    }
};

}  // namespace

std::string card_text(tovrin::gui::DashboardPage* page, const std::string& key, const char* tag) {
    return tovrin::testing::text_tagged_or_none(page->metric_canvas(key)->list(), tag);
}

TEST(DashboardPage, CardsShowADashBeforeTheFirstSampleThenTheSampleAtOnce) {
    AppFixture f("dash_first");
    auto& w = f.start();  // its first tick reads nothing: no times, memory or disk yet
    w.show();
    auto* page = w.page_as<tovrin::gui::DashboardPage>("accueil");
    ASSERT_NE(page, nullptr);
    for (const char* key : {"cpu", "ram", "gpu", "disk", "network"}) EXPECT_EQ(card_text(page, key, "value"), "-") << key;
    EXPECT_EQ(card_text(page, "ram", "detail"), "Mémoire utilisée");
    EXPECT_FALSE(page->easing());

    f.metrics->memory = tovrin::MemoryLoad{43, 16ull << 30, 9ull << 30};
    f.metrics->disk_value = 63;
    f.metrics->set_times(0, 0);
    f.advance(500);
    // One processor reading measures nothing yet; the memory and the disk are shown as read.
    EXPECT_EQ(card_text(page, "cpu", "value"), "-");
    EXPECT_EQ(card_text(page, "ram", "value"), "43%");
    EXPECT_EQ(card_text(page, "ram", "detail"), "7.0 / 16.0 Go");
    EXPECT_EQ(card_text(page, "disk", "value"), "63%");
    f.metrics->set_times(0, 1000);
    f.advance(500);
    EXPECT_EQ(card_text(page, "cpu", "value"), "100%");
    EXPECT_FALSE(page->easing());
}

TEST(DashboardPage, ANewSampleEasesOnATimerThatStopsOnceEveryCardHasItsFigure) {
    AppFixture f("dash_ease");
    f.metrics->memory = tovrin::MemoryLoad{43, 16ull << 30, 9ull << 30};
    f.metrics->set_times(0, 0);
    auto& w = f.start();
    w.show();
    f.metrics->set_times(0, 1000);  // fully busy
    f.advance(500);
    auto* page = w.page_as<tovrin::gui::DashboardPage>("accueil");
    ASSERT_EQ(card_text(page, "cpu", "value"), "100%");

    // Idle, and less memory in use: the figures ease, the RAM detail is the new sample's.
    f.metrics->set_times(1000, 2000);
    f.metrics->memory = tovrin::MemoryLoad{6, 24ull << 30, 22ull << 30};
    f.advance(500);
    EXPECT_EQ(card_text(page, "cpu", "value"), "100%");
    EXPECT_EQ(card_text(page, "ram", "detail"), "2.0 / 24.0 Go");
    EXPECT_TRUE(page->easing());
    f.advance(25);
    EXPECT_EQ(card_text(page, "cpu", "value"), "72%");
    int frames = 1;
    while (page->easing() && frames < 100) {
        f.advance(25);
        ++frames;
    }
    EXPECT_LT(frames * 25, 500);  // settled before the next sample
    EXPECT_EQ(card_text(page, "cpu", "value"), "0%");
    EXPECT_EQ(card_text(page, "ram", "value"), "6%");
    EXPECT_EQ(card_text(page, "ram", "detail"), "2.0 / 24.0 Go");
    // Stopped: nothing is drawn again until the next sample.
    const auto revision = page->metric_canvas("cpu")->list().revision();
    const auto ram_revision = page->metric_canvas("ram")->list().revision();
    f.advance(500 - frames * 25 - 1);
    EXPECT_FALSE(page->easing());
    EXPECT_EQ(page->metric_canvas("cpu")->list().revision(), revision);
    EXPECT_EQ(page->metric_canvas("ram")->list().revision(), ram_revision);
}

TEST(DashboardPage, ReturningHomeShowsTheCurrentFigures) {
    AppFixture f("dash_return");
    f.metrics->set_times(0, 0);
    auto& w = f.start();
    w.show();
    f.metrics->set_times(0, 1000);
    f.advance(500);
    auto* page = w.page_as<tovrin::gui::DashboardPage>("accueil");
    ASSERT_EQ(card_text(page, "cpu", "value"), "100%");
    for (const bool by_window : {false, true}) {
        SCOPED_TRACE(by_window ? "window hidden" : "other page");
        if (by_window) w.hide(); else w.show_page("systeme");
        const bool busy = card_text(page, "cpu", "value") == "100%";
        f.metrics->set_times(busy ? f.metrics->times->idle + 1000 : f.metrics->times->idle,
                             f.metrics->times->kernel + f.metrics->times->user + 1000);
        f.advance(500);
        if (by_window) w.show(); else w.show_page("accueil");
        EXPECT_EQ(card_text(page, "cpu", "value"), busy ? "0%" : "100%");
        EXPECT_FALSE(page->easing());
    }
}

TEST(DashboardPage, SwitchPressOnlyOnTheSwitchAndNotDuringAnAction) {
    AppFixture f("dash_switch");
    auto& w = f.start();
    struct Recorder : tovrin::InternetSwitchHandler {
        void internet_switch_pressed(bool previous) override { pressed.push_back(previous); }
        std::vector<bool> pressed;
    } handler;
    auto& pressed = handler.pressed;
    f.dashboard().set_internet_switch_handler(&handler);
    w.show();
    auto* card = w.page_as<tovrin::gui::DashboardPage>("accueil")->network_canvas();
    const auto toggle = *f.dashboard().state().network_toggle_bounds;
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));  // outside the switch
    EXPECT_TRUE(pressed.empty());
    QTest::mouseClick(card, Qt::LeftButton, {}, centre(toggle));
    ASSERT_EQ(pressed, std::vector<bool>{false});
    EXPECT_TRUE(f.dashboard().state().internet_switch_online);  // moves before the action has run
    EXPECT_TRUE(f.dashboard().state().internet_action_in_progress);
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(card->list(), "switch_text"), "ON");
    EXPECT_EQ(f.dashboard().state().network_pressed, "toggle");
    QTest::mouseClick(card, Qt::LeftButton, {}, centre(toggle));
    EXPECT_EQ(pressed.size(), 1u);  // an action is running
    // The press flash lasts 130 ms.
    f.advance(129);
    EXPECT_EQ(f.dashboard().state().network_pressed, "toggle");
    f.advance(1);
    EXPECT_FALSE(f.dashboard().state().network_pressed.has_value());
}

TEST(DashboardPage, ShutdownButtonAsksThenStartsTheCommand) {
    AppFixture f("dash_shutdown");
    auto& w = f.start();
    w.show();
    auto* panel = w.page_as<tovrin::gui::DashboardPage>("accueil")->shutdown_canvas();
    f.dialogs->answer(true);
    f.runner->on(tovrin::shutdown_schedule_argv(3600, tovrin::platform::host()), tovrin::testing::exited(0));
    QTest::mouseClick(panel, Qt::LeftButton, {}, centre(*f.shutdown().state().shutdown_program_bounds));
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].message, "Programmer l'extinction forcée du PC dans 1 heure ?");
    ASSERT_EQ(f.runner->calls().size(), 1u);
    EXPECT_EQ(f.runner->calls()[0].argv, tovrin::shutdown_schedule_argv(3600, tovrin::platform::host()));
    // The button flashes for 130 ms.
    EXPECT_EQ(f.shutdown().state().shutdown_pressed, "program");
    f.advance(129);
    EXPECT_EQ(f.shutdown().state().shutdown_pressed, "program");
    f.advance(1);
    EXPECT_EQ(f.shutdown().state().shutdown_pressed, "");

    // The selector opens the five choices; picking "Annuler" turns the button into the abort.
    QTest::mouseClick(panel, Qt::LeftButton, {}, centre(*f.shutdown().state().shutdown_choice_bounds));
    EXPECT_EQ(f.shutdown().state().shutdown_pressed, "choice");
    f.advance(120);  // the selector's flash is shorter
    EXPECT_EQ(f.shutdown().state().shutdown_pressed, "");
    auto* menu = panel->findChild<QMenu*>("shutdown_menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 5);
    menu->actions().back()->trigger();
    menu->close();
    EXPECT_EQ(f.shutdown().state().shutdown_choice_var, "Annuler");
    f.dialogs->answer(false);
    QTest::mouseClick(panel, Qt::LeftButton, {}, centre(*f.shutdown().state().shutdown_program_bounds));
    EXPECT_EQ(f.dialogs->shown.back().message, "Annuler l'extinction programmée ?");
    EXPECT_EQ(f.runner->calls().size(), 1u);  // "no" starts nothing
}

TEST(DashboardPage, StateSurvivesARebuild) {
    AppFixture f("dash_rebuild");
    auto& w = f.start();
    w.show();
    f.shutdown().state().shutdown_choice_var = "2 heures";
    f.dashboard().state().internet_switch_online = true;
    w.switch_theme();
    auto* page = w.page_as<tovrin::gui::DashboardPage>("accueil");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(page->shutdown_canvas()->list(), "choice"), "2 heures");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(page->network_canvas()->list(), "status"), "ACTIF");
    const int phase = f.dashboard().state().network_phase;
    f.advance(200);
    EXPECT_EQ(f.dashboard().state().network_phase, phase + 8);  // the 25 ms animation keeps running
}

TEST(DashboardPage, SystemVisitCollectsOnceThenRendersTheKeptRecord) {
    AppFixture f("dash_sysinfo");
    auto& w = f.start();
    std::vector<std::string> rendered;
    std::vector<int> temperature_requests;
    auto& feature = f.system_info_feature();
    auto on_record = feature.record_shown.subscribe(
        [&](const tovrin::SystemInfo& record) { rendered.push_back(record.cpu); });
    auto on_temperatures = feature.temperatures_shown.subscribe(
        [&](const std::vector<tovrin::TemperatureReading>& readings, int number) {
            EXPECT_TRUE(readings.empty());
            temperature_requests.push_back(number);
        });
    w.show();
    const int built_with = f.system_info->calls;  // the dashboard's own read at build time
    EXPECT_EQ(built_with, 1);
    f.system_info->record.cpu = "Collected CPU";
    w.show_page("systeme");
    f.advance(20);
    EXPECT_TRUE(rendered.empty());  // collecting, on a worker
    f.run_workers();
    ASSERT_EQ(rendered.size(), std::size_t(1));
    EXPECT_EQ(rendered[0], "Collected CPU");
    f.run_workers();
    EXPECT_EQ(temperature_requests, std::vector<int>{1});
    // The quick information shows the collected record as soon as Home is seen again.
    w.show_page("accueil");
    bool found = false;
    for (const auto& item : w.page_as<tovrin::gui::DashboardPage>("accueil")->quick_info_canvas()->list().items())
        if (const auto* t = std::get_if<tovrin::draw::Text>(&item.shape)) found = found || t->text == "Collected CPU";
    EXPECT_TRUE(found);
    // A second visit renders the kept record without collecting again.
    w.show_page("systeme");
    f.advance(20);
    ASSERT_EQ(rendered.size(), std::size_t(2));
    // What waits is the temperature read every drawing asks for, not a collection.
    f.run_workers();
    EXPECT_EQ(temperature_requests, (std::vector<int>{1, 1}));
    EXPECT_EQ(f.system_info->calls, built_with + 1);
}

TEST(DashboardPage, AHiddenPageOrWindowDrawsNothingAndIsCurrentWhenSeenAgain) {
    AppFixture f("dash_hidden");
    f.metrics->memory = tovrin::MemoryLoad{43, 16ull << 30, 9ull << 30};
    auto& w = f.start();
    w.show();
    auto* page = w.page_as<tovrin::gui::DashboardPage>("accueil");
    auto* cpu = page->metric_canvas("cpu");
    auto* network = page->network_canvas();

    // Another page shown: the Home canvases keep their lists, the sampler goes on.
    w.show_page("systeme");
    const auto cpu_revision = cpu->list().revision();
    const auto network_revision = network->list().revision();
    const int phase = f.dashboard().state().network_phase;
    f.metrics->set_times(0, 0);
    f.advance(500);
    f.metrics->set_times(0, 1000);
    f.advance(1000);
    EXPECT_EQ(cpu->list().revision(), cpu_revision);
    EXPECT_EQ(network->list().revision(), network_revision);
    EXPECT_EQ(f.dashboard().state().network_phase, phase);  // no animation timer runs
    EXPECT_EQ(f.dashboard().sampler().cpu_percent, 100);

    // Shown again: drawn at once from the current figures, and the wave moves again.
    w.show_page("accueil");
    EXPECT_NE(cpu->list().revision(), cpu_revision);
    f.advance(100);
    EXPECT_EQ(f.dashboard().state().network_phase, phase + 4);

    // A hidden window draws nothing either, and is current once shown.
    w.hide();
    const auto hidden_revision = cpu->list().revision();
    f.metrics->set_times(500, 2000);  // half busy
    f.advance(1000);
    EXPECT_EQ(cpu->list().revision(), hidden_revision);
    const int hidden_phase = f.dashboard().state().network_phase;
    w.show();
    EXPECT_NE(cpu->list().revision(), hidden_revision);
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(cpu->list(), "value"), "50%");
    f.advance(50);
    EXPECT_EQ(f.dashboard().state().network_phase, hidden_phase + 2);
}

TEST(DashboardPage, AWorkerFinishingAfterTheWindowClosedDoesNothing) {
    AppFixture f("dash_closed");
    auto& w = f.start();
    w.show();
    w.show_page("systeme");
    f.advance(20);
    ASSERT_EQ(f.tasks->waiting(), 1u);  // the collection waits for its worker
    f.app.reset();
    EXPECT_EQ(f.tasks->run_all(), 1);  // finishes with nobody left
    f.advance(10000);                  // nothing due reaches the freed window
    EXPECT_EQ(f.system_info->calls, 2);
}

TEST(DashboardPage, AWaveStepOrAChangedCardRepaintsThatCanvasAloneAndAnUnchangedTickNothing) {
    AppFixture f("dash_paints");
    f.metrics->memory = tovrin::MemoryLoad{43, 16ull << 30, 9ull << 30};
    f.metrics->disk_value = 63;
    f.metrics->set_times(0, 0);
    auto& w = f.start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    f.dashboard().state().internet_switch_online = true;  // the wave moves
    auto* page = w.page_as<tovrin::gui::DashboardPage>("accueil");
    ASSERT_NE(page, nullptr);
    // Qt paints on the window's next update request, a few real milliseconds later.
    auto step = [&](int ms) {
        f.advance(ms);
        QTest::qWait(15);
    };
    // Steady figures, settled: every later tick samples the same ones.
    f.metrics->set_times(500, 1000);
    for (int i = 0; i < 3; ++i) step(500);
    ASSERT_FALSE(page->easing());
    CanvasView* wave = page->wave_canvas();
    CanvasView* clock = w.findChild<CanvasView*>("clock_canvas");

    {
        SCOPED_TRACE("wave steps between two ticks");
        PaintCounter counter;
        for (int i = 0; i < 4; ++i) step(25);
        EXPECT_GE(counter.of(wave), 3);
        EXPECT_EQ(counter.painted_except({wave}), std::set<std::string>{});
        EXPECT_EQ(counter.of(page->network_canvas()), 0);
    }
    {
        SCOPED_TRACE("a tick with unchanged figures");
        PaintCounter counter;
        step(500);
        EXPECT_GT(counter.of(wave), 0);  // paints do reach the window
        EXPECT_EQ(counter.painted_except({wave, clock}), std::set<std::string>{});
    }
    {
        SCOPED_TRACE("a tick with a new memory figure");
        f.metrics->memory = tovrin::MemoryLoad{44, 16ull << 30, 9ull << 30};
        PaintCounter counter;
        step(500);
        while (page->easing()) step(25);
        EXPECT_GT(counter.of(page->metric_canvas("ram")), 0);
        // The card is opaque: the frame, page and scroll area under it are not painted for it.
        // The quick information shows the memory in use too.
        EXPECT_EQ(counter.painted_except({wave, clock, page->metric_canvas("ram"), page->quick_info_canvas()}),
                  std::set<std::string>{});
    }
}

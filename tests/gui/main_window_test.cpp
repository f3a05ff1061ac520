/*
 * Tests the main window as AppFixture starts it: its title, its size and position inside the
 * primary screen's available area, and the clock card stepping with the fake timer. Also covers
 * start-up from config.json, the window icon fallback, work queued from a worker thread running on
 * the GUI thread, and the list of startup job delays. Each test builds its own named fixture and
 * calls start() before reading anything.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

#include "helpers/list_probe.h"

#include "core/text/catalog.h"
#include "core/look/geometry.h"
#include <QThread>
#include <thread>
#include "gui/app_fixture.h"
#include "gui/widgets/canvas_view.h"

using tovrin::testing::AppFixture;

TEST(MainWindow, TitleGeometryAndMinimumSize) {
    AppFixture f("title");
    auto& w = f.start();
    EXPECT_EQ(w.windowTitle(), QString("Tovrin 1.07"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected size, position and minimum come from window_geometry_in for the same area, so
    // the check holds on any screen.
    const auto p = tovrin::window_geometry_in(area.x(), area.y(), area.width(), area.height());
    EXPECT_EQ(w.size(), QSize(p.geometry.width, p.geometry.height));
    EXPECT_EQ(w.pos(), QPoint(p.geometry.left, p.geometry.top));
    EXPECT_EQ(w.minimumSize(), QSize(p.min_width, p.min_height));
    // Shown, its frame too stays inside the area.
    w.show();
    // frameGeometry includes the decorations only once the window is shown, which is why show()
    // comes first.
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "the window leaves the available area: " << frame.width() << "x"
                                      << frame.height() << "+" << frame.x() << "+" << frame.y();
}

TEST(MainWindow, ClockCardFollowsTheTick) {
    AppFixture f("clock");
    auto& w = f.start();
    w.show();
    auto* clock = w.frame().clock;
    ASSERT_NE(clock, nullptr);
    // The first tick runs in the constructor.
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(clock->list(), "time"), "10:00:00");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(clock->list(), "date"), "15/12/2026");
    // 1200 ms gives two ticks and 1500 ms gives three, which fits one tick every 500 ms after the
    // one run by the constructor.
    const int before = w.tick_count();
    f.advance(1200);
    EXPECT_EQ(w.tick_count(), before + 2);
    f.advance(300);
    EXPECT_EQ(w.tick_count(), before + 3);
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(clock->list(), "time"), w.state().clock_text.get());
    EXPECT_NE(tovrin::testing::text_tagged_or_none(clock->list(), "time"), "10:00:00");
}

TEST(MainWindow, StartsFromTheSettingsFile) {
    AppFixture f("settings");
    // The theme "purple" leads to dark. The unknown key "extra" must survive, as the check below
    // shows.
    std::ofstream(f.root / "config.json") << R"({"language": "en", "theme": "purple", "extra": 1})";
    auto& w = f.start();
    EXPECT_EQ(w.state().lang, tovrin::Language::en);
    EXPECT_EQ(w.state().theme, tovrin::Theme::dark);
    EXPECT_EQ(w.context().draw.palette, &tovrin::DARK_COLORS);
    EXPECT_EQ(w.context().draw.lang, tovrin::Language::en);
    EXPECT_EQ(w.context().t("public_ip_wait"), "Public IP: location pending");
    // Nothing is written before the first save.
    std::ifstream in(f.root / "config.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("extra"), std::string::npos);
}

TEST(MainWindow, WindowIconFallsBackToTheGeneratedOne) {
    AppFixture f("icon");
    auto& w = f.start();
    EXPECT_EQ(w.context().window->window_icon().size(), QSize(32, 32));
    // With no logo file, the generated 32x32 icon has white at pixel (15,16).
    EXPECT_EQ(w.context().window->window_icon().pixelColor(15, 16), QColor(255, 255, 255));
    EXPECT_FALSE(w.windowIcon().isNull());

    AppFixture g("icon_logo");
    QImage logo(48, 48, QImage::Format_RGBA8888);
    logo.fill(QColor(10, 20, 30));
    // A logo saved under resources/ replaces the generated icon, so the icon takes the logo's
    // 48x48 size.
    ASSERT_TRUE(logo.save(QString::fromStdString((g.root / "resources" / "tovrin_logo.png").string())));
    EXPECT_EQ(g.start().context().window->window_icon().size(), QSize(48, 48));
}

TEST(MainWindow, SafeAfterFromAWorkerRunsOnTheGuiThread) {
    AppFixture f("safe_after");
    // Real timers are used because the callback crosses threads, and QTRY_VERIFY needs a live
    // event loop to deliver it.
    f.real_timers = true;
    f.start();
    tovrin::Workers& workers = f.program().workers();
    std::atomic<bool> ran{false};
    QThread* gui_thread = QThread::currentThread();
    QThread* ran_on = nullptr;
    // workers.after is called from a std::thread. The thread is joined before waiting, so only the
    // queued callback remains.
    std::thread worker([&] {
        workers.after(0, [&] {
            ran_on = QThread::currentThread();
            ran = true;
        });
    });
    worker.join();
    QTRY_VERIFY_WITH_TIMEOUT(ran.load(), 2000);
    EXPECT_EQ(ran_on, gui_thread);
}

TEST(MainWindow, EveryStartupJobIsListedOnce) {
    AppFixture f("jobs");
    f.start();
    std::vector<int> delays;
    for (const auto& job : f.program().startup_jobs()) delays.push_back(job.delay_ms);
    // The delays are compared in listed order, so each job appears once and in this sequence.
    EXPECT_EQ(delays, (std::vector<int>{400, 700, 850, 900, 1300, 1800, 3800}));
}

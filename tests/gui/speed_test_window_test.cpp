// The speed test window: one window, one run at a time, every step shown in order.
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "fakes/canned_http_client.h"
#include "fakes/loopback_https_adaptor.h"
#include "gui/app_fixture.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/tools/speed_test_window.h"
#include "gui/tools/tool_openers.h"
#include "platform/platform.h"
#include "helpers/loopback_http_server.h"

namespace {

using tovrin::testing::AppFixture;
namespace kit = tovrin::gui;

// Wraps an AppFixture whose three speed test services point at test hosts, and reads the tool
// window's labels, progress bar and start button by object name.
struct Window {
    // The addresses are set on the fixture before open() starts the app, so the window reads these
    // instead of any others.
    explicit Window(const std::string& name) : f(name) {
        f.speed_test.cloudflare = "https://c.test";
        f.speed_test.google = "https://g.test";
        f.speed_test.ovh = "https://o.test";
    }
    // Starts and shows the app only on the first call; every call runs the opener again and looks
    // the window up, returning null if none is found.
    QWidget* open() {
        if (!f.app) f.start().show();
        tovrin::gui::tool_window_opener(kit::SPEED_TEST_KIND)(f.app->context());
        window = kit::find_tool_window(f.app->context(), kit::SPEED_TEST_KIND);
        return window;
    }
    std::string text(const char* name) const { return window->findChild<QLabel*>(name)->text().toStdString(); }
    QProgressBar* progress() const { return window->findChild<QProgressBar*>("progress"); }
    // Found as a plain QWidget named "start" and cast, since findChild cannot match ToolButton by
    // its own type.
    kit::ToolButton* button() const { return static_cast<kit::ToolButton*>(window->findChild<QWidget*>("start")); }
    void press() { QTest::mousePress(button(), Qt::LeftButton, {}, QPoint(60, 19)); }

    AppFixture f;
    // A QPointer, so it turns null once the window is deleted, which the closing check relies on.
    QPointer<QWidget> window;
};

TEST(SpeedTestWindow, OneRunAtATimeWithEveryStepShown) {
    Window w("speed_steps");
    auto http = std::make_shared<tovrin::testing::CannedHttpClient>();
    // Only Cloudflare download URLs are answered, for any nocache suffix, with bodies of 0, 1 000
    // 000 and 5 000 000 bytes.
    http->answer_prefix("https://c.test/__down?bytes=0&nocache=", "");
    http->answer_prefix("https://c.test/__down?bytes=1000000&nocache=", std::string(1000000, 'a'));
    http->answer_prefix("https://c.test/__down?bytes=5000000&nocache=", std::string(5000000, 'b'));
    w.f.http = http;  // no upload service: the run ends partial
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window->windowTitle().toStdString(), "Tovrin — Test Internet");
    EXPECT_EQ(w.text("ping"), "— ms");
    EXPECT_EQ(w.text("download"), "— Mbit/s");
    EXPECT_EQ(w.text("status"), "Prêt — mesure automatique avec serveur de secours.");
    EXPECT_TRUE(http->requests.empty());  // nothing before the button

    // Every value the bar takes is recorded, so the order of the steps is checked and not just
    // where they end.
    std::vector<int> progress;
    QObject::connect(w.progress(), &QProgressBar::valueChanged, [&progress](int v) { progress.push_back(v); });
    w.press();
    EXPECT_EQ(w.text("status"), "Recherche du serveur de mesure le plus fiable…");
    EXPECT_FALSE(w.button()->enabled());
    w.button()->set_enabled(true);  // even a press that reaches the button starts nothing more
    w.press();
    // Both presses together leave a single queued task.
    EXPECT_EQ(w.f.tasks->waiting(), 1u);

    // Running the queued work drives the bar through 3, 22, 42, 62, 68 and then 100.
    w.f.run_workers();
    EXPECT_EQ(progress, (std::vector<int>{3, 22, 42, 62, 68, 100}));
    EXPECT_NE(w.text("ping"), "— ms");
    EXPECT_TRUE(w.text("download").ends_with(" Mbit/s"));
    EXPECT_EQ(w.text("upload"), "Indisponible");
    EXPECT_EQ(w.text("status"), "Ping et téléchargement terminés via Cloudflare. Envoi indisponible : connexion au serveur impossible (refusée ou injoignable)");
    EXPECT_TRUE(w.button()->enabled());

    // Again, and the window closed meanwhile: the late steps are dropped.
    w.press();
    // The new run clears the earlier figures as soon as it starts.
    EXPECT_EQ(w.text("ping"), "— ms");
    w.window->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.window);
    // The steps of the second run come after the window is gone and must not reach it.
    w.f.run_workers();
    EXPECT_EQ(http->requests.size(), 16u);  // the second run went on regardless
}

// With TOVRIN_SHOT_DIR set: the window after a run against loopback services.
TEST(SpeedTestWindow, Screenshot) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    using tovrin::testing::LoopbackHttpServer;
    using tovrin::testing::ReceivedRequest;
    using tovrin::testing::Reply;
    LoopbackHttpServer cloudflare([](const ReceivedRequest& r) {
        Reply reply;
        // Uploads get an empty reply.
        if (r.method == "POST") return reply;
        // A few milliseconds of delay, so the figures look like a network's.
        const auto at = r.target.find("bytes=");
        // The body length comes from the number after "bytes=": "/__down?bytes=1000000&nocache=7"
        // gives 1 000 000 'c' bytes, since stoul stops at '&'; with no "bytes=" the body is empty.
        reply.body = std::string(at == std::string::npos ? 0 : std::stoul(r.target.substr(at + 6)), 'c');
        reply.delay_ms = 3;
        // Sent in 200 000-byte pieces 2 ms apart, so 1 000 000 bytes take five pieces.
        reply.chunk = 200000;
        reply.chunk_delay_ms = 2;
        return reply;
    });
    Window w("speed_shot");
    // Only Cloudflare goes to loopback; Google and OVH keep their test hosts.
    w.f.speed_test.cloudflare = "https://127.0.0.1:" + std::to_string(cloudflare.port());
    w.f.http = std::make_shared<tovrin::testing::LoopbackHttpsAdaptor>(
        std::shared_ptr<tovrin::HttpClient>(tovrin::platform::make_http_client()));
    w.open();
    w.press();
    w.f.run_workers();
    // Lets queued updates reach the bar before its value is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.progress()->value(), 100);
    EXPECT_TRUE(w.window->grab().save(QString::fromStdString(std::string(dir) + "/speed_test.png")));
}

}  // namespace

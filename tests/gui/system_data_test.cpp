// The window on this machine's real system, as the program composes it: under Wine these are
// Wine's own processes and adapters read through the Windows interfaces, natively /proc and
// the Linux tools. Nothing here leaves the machine: the web client is left out.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bundle/support_bundle.h"
#include "zip/zip_archive.h"

#include "core/look/geometry.h"
#include "core/look/navigation.h"
#include "core/processes/process_feature.h"
#include "gui/app/app.h"
#include "gui/app/garrow_app.h"
#include "gui/monitoring/dashboard_page.h"
#include "gui/processes/process_table_model.h"
#include "gui/processes/processes_page.h"
#include "gui/tools/ip_config_window.h"
#include "gui/tools/tool_openers.h"
#include "gui/toolkit/tool_kit.h"
#include "gui/widgets/canvas_view.h"
#include "helpers/list_probe.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"
#include "system_services.h"

namespace tovrin {
namespace {

// The system's processes, but a folder to show is only noted: no file manager starts.
class FoldersNoted final : public ProcessSource {
public:
    // Every call except open_folder goes straight to the wrapped source, so the bundle test still
    // collects this machine's real processes.
    explicit FoldersNoted(std::shared_ptr<ProcessSource> real) : real_(std::move(real)) {}
    std::optional<ProcessListing> list_processes() override { return real_->list_processes(); }
    ProcessDetails process_details(long long pid) override { return real_->process_details(pid); }
    bool refuses(long long pid) const override { return real_->refuses(pid); }
    ProcessActionResult stop_process(long long pid) override { return real_->stop_process(pid); }
    ProcessActionResult suspend_process(long long pid) override { return real_->suspend_process(pid); }
    ProcessActionResult resume_process(long long pid) override { return real_->resume_process(pid); }
    // Records the path and reports success without opening anything, so the test can tell from
    // `shown` that the bundle step reached its last stage.
    bool open_folder(const std::string& path) override {
        shown.push_back(path);
        return true;
    }
    // Public so the test's wait condition can read it; empty until the support bundle asks for its
    // folder to be shown.
    std::vector<std::string> shown;

private:
    std::shared_ptr<ProcessSource> real_;
};

// Builds a whole App on the services system_services composes for this machine, inside a fresh
// temporary folder named after the test, so each test has its own config file and resources
// folder.
struct OnThisSystem {
    explicit OnThisSystem(const std::string& name, const std::function<void(gui::AppServices&)>& adjust = {})
        : dir(name) {
        // The resources folder exists before app_dirs_for_executable treats the temporary folder
        // as the executable's location.
        std::filesystem::create_directories(dir.path() / "resources");
        const AppDirs dirs = app_dirs_for_executable(dir.path());
        ConfigPaths settings;
        settings.config_path = dir.path() / "config.json";
        gui::AppServices services = system_services(dirs, settings);
        // No HTTP client, no user cache folder, and a browser that refuses every link: the app
        // composed here does not reach the network.
        services.http = nullptr;
        services.user_cache_dir.clear();
        services.browser = [](const std::string&) { return false; };
        // adjust runs after those defaults and before the App is built, so a test can swap a
        // service, as the bundle test does with processes.
        if (adjust) adjust(services);
        root = std::make_unique<gui::App>(std::move(services));
    }
    gui::GarrowApp& window() { return root->window(); }

    testing::TempDir dir;
    std::unique_ptr<gui::App> root;
};

// Real threads and timers: the first samples come within seconds.
template <typename Done>
bool wait_until(Done done, int ms = 20000) {
    // qWaitFor keeps processing Qt events while it polls, so results from the real sampling
    // threads reach the widgets; it returns false once `ms` pass. With a predicate that is always
    // false it serves as a pause that still pumps events.
    return QTest::qWaitFor(done, ms);
}

TEST(OnThisSystem, ProcessesTheTopFiveAndTheAdaptersShowTheMachinesData) {
    OnThisSystem app("system_data");
    auto& w = app.window();
    w.show();

    auto* home = w.page_as<gui::DashboardPage>("accueil");
    ASSERT_NE(home, nullptr);
    // Five named rows instead of "Prêt".
    const auto top_rows = [&] {
        const auto& list = home->processes_canvas()->list();
        int rows = 0;
        for (int i = 0; i < 5; ++i)
            rows += !list.with_tag("row" + std::to_string(i)).empty();
        return list.with_tag("ready").empty() ? rows : 0;
    };
    EXPECT_TRUE(wait_until([&] { return top_rows() == 5; })) << "the top five shows " << top_rows() << " processes";

    w.show_page("processus");
    auto* page = w.page_as<gui::ProcessesPage>("processus");
    ASSERT_NE(page, nullptr);
    // More than five rows shows the full table was filled, not just the top five.
    EXPECT_TRUE(wait_until([&] { return page->model()->rowCount() > 5; }))
        << "the table lists " << page->model()->rowCount() << " processes";
    int with_memory = 0;
    for (int row = 0; row < page->model()->rowCount(); ++row)
        with_memory += page->model()->row_at(row)->ram_bytes > 0;
    EXPECT_GT(with_memory, 5);
    std::printf("this system: %d processes in the table, %d with their memory\n", page->model()->rowCount(),
                with_memory);

    // tool_window_opener returns a callable that takes the window's context; calling it opens the
    // IP configuration window.
    gui::tool_window_opener("__ip_config__")(w.context());
    auto* ip = gui::tool_panel<gui::IpConfigPanel>(gui::find_tool_window(w.context(), "__ip_config__"));
    ASSERT_NE(ip, nullptr);
    // Waits for at least one adapter card; on a miss the panel's status text explains why.
    EXPECT_TRUE(wait_until([&] { return ip->findChildren<QWidget*>("ip_adapter_card").size() >= 1; }))
        << "the IP configuration says: " << ip->status_text();
    std::printf("this system: %s\n", ip->status_text().c_str());
}

TEST(OnThisSystem, TheSupportBundleHoldsThisMachinesReports) {
    // Both are captured by reference and filled in by adjust inside the constructor, before the
    // App is built.
    std::shared_ptr<FoldersNoted> folders;
    std::filesystem::path out;
    OnThisSystem app("system_bundle", [&](gui::AppServices& services) {
        // Wraps the source system_services built, so the App receives the wrapper.
        folders = std::make_shared<FoldersNoted>(services.processes);
        services.processes = folders;
        out = services.dirs.base_dir / "bundles";
        std::filesystem::create_directories(out);
        // A folder that starts empty, so the directory listing below can only find this run's
        // archive.
        services.support_folder = out;
    });
    auto& w = app.window();
    w.show();
    w.show_page("assistance");
    auto* button = w.page("assistance")->findChild<QPushButton*>("support_bundle");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // Two process samples a second apart, twice, and the sensors: a few seconds.
    ASSERT_TRUE(wait_until([&] { return button->isEnabled() && !folders->shown.empty(); }, 60000))
        << w.page("assistance")->findChild<QLabel*>("support_bundle_status")->text().toStdString();
    std::vector<std::filesystem::path> zips;
    for (const auto& entry : std::filesystem::directory_iterator(out)) zips.push_back(entry.path());
    ASSERT_EQ(zips.size(), 1u);
    const auto archive = zip::read_archive(testing::read_file(zips[0]));
    ASSERT_TRUE(archive.ok()) << archive.error;
    std::vector<std::string> names;
    for (const auto& entry : archive.entries) {
        names.push_back(entry.name);
        // Both JSON reports must carry schema 1.
        if (entry.name == "report.json" || entry.name == "processes.json") {
            const auto json = nlohmann::json::parse(entry.contents);
            EXPECT_EQ(json["schema"], 1) << entry.name;
        }
        if (entry.name == "processes.json") EXPECT_GT(nlohmann::json::parse(entry.contents)["processes"].size(), 5u);
    }
    // The comparison is ordered, so an extra, missing or reordered entry fails it.
    EXPECT_EQ(names, support_bundle_names());
    std::printf("this system: %s, %zu bytes\n", zips[0].filename().string().c_str(),
                static_cast<std::size_t>(std::filesystem::file_size(zips[0])));
}

// With TOVRIN_SHOT_DIR set: every page at the smallest window the screen allows, saved for a
// look (run natively with QT_SCALE_FACTOR, under Wine with the prefix's LogPixels).
TEST(OnThisSystem, ScreenshotsOfEveryPageAtTheSmallestWindow) {
    const char* dir = std::getenv("TOVRIN_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "TOVRIN_SHOT_DIR not set";
    // Dark is taken first; the light pass also switches language, hence the _dark_fr and _light_en
    // file names.
    for (const bool light : {false, true}) {
        OnThisSystem app(light ? "shots_light" : "shots_dark");
        auto& w = app.window();
        w.show();
        if (light) {
            w.switch_theme();
            w.switch_language();
        }
        w.resize(w.minimumSize());
        // Four seconds of event processing, letting the first samples arrive before any capture.
        wait_until([&] { return false; }, 4000);
        for (const auto& info : PAGES()) {
            const std::string key(info.key);
            w.show_page(key);
            // The system and health pages get 2.5 s to draw their collected data; the others get
            // 0.6 s.
            wait_until([&] { return false; }, key == "systeme" || key == "sante" ? 2500 : 600);
            const std::string file = std::string(dir) + "/" + key + (light ? "_light_en" : "_dark_fr") + ".png";
            // grab renders the whole window; save returns false when the file cannot be written.
            EXPECT_TRUE(w.grab().save(QString::fromStdString(file))) << file;
        }
    }
}

}  // namespace
}  // namespace tovrin

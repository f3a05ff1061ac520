/*
 * Tests the system information page against an AppFixture whose system record, temperature reader,
 * dialogs and GPU source are replaced by fixed values, with time advanced by the fixture instead
 * of waited for. three_of_each builds a record with three GPUs and three disks. open_system_page
 * starts or reuses the app, shows the "systeme" page, advances the clock and runs the workers so
 * that the record is drawn. The tests then check the tiles drawn from that record, their layout
 * with zero or forty disks, the exported text report and its failure paths, the settings path the
 * report names, and the dashboard's GPU card with and without a load reading.
 */
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/sysinfo/system_report.h"
#include "gui/app_fixture.h"
#include "gui/monitoring/dashboard_page.h"
#include "gui/sysinfo/system_page.h"
#include "gui/widgets/canvas_view.h"
#include "helpers/list_probe.h"

using tovrin::testing::AppFixture;

namespace {

// 2^30 bytes.
constexpr std::uint64_t GIB = 1024ull * 1024 * 1024;

tovrin::SystemInfo three_of_each() {
    tovrin::SystemInfo r;
    // The space and accent matter: the export test expects the file name prefix "PCdeLéa_2", with
    // the space dropped and the accent and underscore kept.
    r.computer = "PC de Léa_2";
    r.user = "lea";
    r.windows = "Windows 11 Pro 23H2";
    r.build = "22631";
    r.cpu = "Test CPU";
    r.cpu_threads = 8;
    // 16 GiB total with 4 GiB free leaves 12 GiB used, which is 75%: the "75% utilisé" tile and
    // the report's "12.0 Go (75%)" line.
    r.ram_bytes = 16 * GIB;
    r.ram_free_bytes = 4 * GIB;
    // The third GPU reports zero memory.
    r.gpu = {{"GPU One", 8 * GIB}, {"GPU Two", 2 * GIB}, {"GPU Three", 0}};
    // C: carries the label "Système". D: has an empty label, which the page shows as "Disque". E:
    // has a size of zero.
    r.disks = {{"C:", 500 * GIB, 40 * GIB, "Système"}, {"D:", 100 * GIB, 70 * GIB, ""}, {"E:", 0, 0, ""}};
    return r;
}

tovrin::gui::SystemPage* open_system_page(AppFixture& f) {
    // Reuses the app when it already exists, so a second call after a rebuild finds the new page.
    auto& w = f.app ? *f.app : f.start();
    w.show();
    w.show_page("systeme");
    // advance(20) runs the page's scheduled work after showing; run_workers then finishes the
    // background collection.
    f.advance(20);
    f.run_workers();  // the record
    // Looked up after showing, because a theme rebuild replaces the page object.
    return w.page_as<tovrin::gui::SystemPage>("systeme");
}

std::string read_all(const std::filesystem::path& p) {
    // Binary mode keeps the BOM and CRLF line ends exactly as written.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(SystemPage, ThreeAdaptersThreeDisksAndTheTemperatureLine) {
    AppFixture f("sys_page");
    f.system_info->record = three_of_each();
    f.temperatures = [] {
        return std::vector<tovrin::TemperatureReading>{{"CPU", "CPU Package", "52 °C"}, {"Disque", "nvme", "38 °C"}};
    };
    auto* page = open_system_page(f);
    ASSERT_NE(page, nullptr);
    // Six summary tiles, GPU 2 and GPU 3, three disks.
    const auto& tiles = page->tile_canvases();
    // Eleven tiles: six summary tiles (the first GPU is summary tile 4), tiles 6 and 7 for the
    // second and third GPU, and tiles 8 to 10 for the three disks.
    ASSERT_EQ(tiles.size(), 11u);
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(tiles[2]->list(), "detail"), "75% utilisé");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(tiles[4]->list(), "value"), "GPU One");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(tiles[6]->list(), "title"), "GPU 2");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(tiles[7]->list(), "title"), "GPU 3");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(tiles[8]->list(), "label"), "C: Système");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(tiles[9]->list(), "label"), "D: Disque");
    ASSERT_NE(page->temperature_text(), nullptr);
    // The sensor reader runs on a worker that has not run yet, so the page shows its pending text.
    EXPECT_EQ(page->temperature_text()->text().toStdString(), "Lecture des sondes en cours…");
    f.run_workers();
    // Each reading is shown as group — name: value, and readings are separated by a bullet.
    EXPECT_EQ(page->temperature_text()->text().toStdString(), "CPU — CPU Package: 52 °C   •   Disque — nvme: 38 °C");

    // Opening the page again draws the record again and asks the sensors again.
    f.app->show_page("accueil");
    f.app->show_page("systeme");
    f.advance(20);
    EXPECT_EQ(page->temperature_text()->text().toStdString(), "Lecture des sondes en cours…");
    // 9000 ms pass with the worker still not run, which brings up the time-out text.
    f.advance(9000);
    EXPECT_EQ(page->temperature_text()->text().toStdString(),
              "Sondes non disponibles ou délai de lecture dépassé. Aucune température n’est inventée.");
    f.run_workers();  // a late answer still replaces the time-out text
    EXPECT_EQ(page->temperature_text()->text().toStdString(), "CPU — CPU Package: 52 °C   •   Disque — nvme: 38 °C");
}

TEST(SystemPage, FortyDisksOrNoneLayOutWithoutOverlap) {
    for (int count : {0, 40}) {
        AppFixture f("sys_many_disks");
        auto record = three_of_each();
        // With no GPUs, summary tile 4 shows "-". Each generated disk is 10 GiB with 1 GiB free.
        record.gpu.clear();
        record.disks.clear();
        for (int i = 0; i < count; ++i) record.disks.push_back({"/mnt/d" + std::to_string(i), 10 * GIB, GIB, ""});
        f.system_info->record = record;
        auto* page = open_system_page(f);
        ASSERT_NE(page, nullptr);
        // Lets the layout settle before geometry is read.
        QCoreApplication::processEvents();
        const auto& tiles = page->tile_canvases();
        // Six summary tiles plus one per disk, and no GPU tiles.
        ASSERT_EQ(tiles.size(), 6u + count);
        EXPECT_EQ(tovrin::testing::text_tagged_or_none(tiles[4]->list(), "value"), "-");
        for (std::size_t i = 0; i < tiles.size(); ++i)
            for (std::size_t j = i + 1; j < tiles.size(); ++j) {
                // Each tile's rectangle is mapped into the body's coordinates so tiles under
                // different parents compare; 40 disks give 46 tiles and 1035 pairs.
                const QRect a(tiles[i]->mapTo(page->body(), QPoint(0, 0)), tiles[i]->size());
                const QRect b(tiles[j]->mapTo(page->body(), QPoint(0, 0)), tiles[j]->size());
                EXPECT_FALSE(a.intersects(b)) << i << " " << j;
            }
        if (count == 40) {
            EXPECT_GT(page->body()->height(), f.app->height());  // the body scrolls
        }
    }
}

TEST(SystemPage, ExportWritesTheReportAndReportsAFailedWrite) {
    AppFixture f("sys_export");
    f.system_info->record = three_of_each();
    auto* page = open_system_page(f);
    ASSERT_NE(page, nullptr);
    const auto target = f.root / "rapport.txt";
    // Queues the path the fake save dialog will return.
    f.dialogs->answer_save(target);
    page->export_system_info();
    ASSERT_EQ(f.dialogs->save_requests.size(), 1u);
    const auto& request = f.dialogs->save_requests[0];
    EXPECT_EQ(request.title, "Exporter les informations système");
    // rfind at position 0 tests only the prefix; the rest of the suggested name is not checked.
    EXPECT_EQ(request.initial_name.rfind("Infos_Systeme_PCdeLéa_2_", 0), 0u);
    EXPECT_EQ(request.default_extension, ".txt");
    const std::string bytes = read_all(target);
    ASSERT_GT(bytes.size(), 3u);
    // The UTF-8 byte order mark.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("Tovrin - Rapport d’informations système\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("RAM utilisée      : 12.0 Go (75%)\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Nombre de GPU     : 3\r\n"), std::string::npos);
    // Lines end in CRLF, so a bare "\n\n" would mean an LF-only line slipped in; the last two
    // bytes must be one CRLF.
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // On success the only dialogs shown are save dialogs, with no error or information box.
    for (const auto& shown : f.dialogs->shown) EXPECT_EQ(shown.kind, "save");

    // A folder chosen as the file: an error box with the reason, nothing written.
    f.dialogs->answer_save(f.root);
    page->export_system_info();
    ASSERT_FALSE(f.dialogs->shown.empty());
    EXPECT_EQ(f.dialogs->shown.back().kind, "error");
    // The message opens with a fixed sentence and a blank line, and the reason follows.
    EXPECT_EQ(f.dialogs->shown.back().message.rfind("Le rapport n’a pas pu être enregistré.\n\n", 0), 0u);

    // Cancel: nothing at all.
    const auto before = f.dialogs->shown.size();
    // No save answer is queued this time, and the only new dialog is the save request itself.
    page->export_system_info();
    EXPECT_EQ(f.dialogs->shown.size(), before + 1);  // only the dialog itself
}

// An installed copy: the theme switch saves in the user's folder, and the report names that
// file, not one beside the executable.
TEST(SystemPage, ReportNamesTheSettingsFileInUse) {
    AppFixture f("sys_settings_file");
    const auto user_file = f.root / "home" / ".config" / "tovrin" / "config.json";
    // The first path is the user's file under home/.config; the second sits beside the executable.
    // The theme switch must write the first, and the second must never appear.
    f.settings = tovrin::ConfigPaths{user_file, f.root / "config.json"};
    f.system_info->record = three_of_each();
    auto* page = open_system_page(f);
    ASSERT_NE(page, nullptr);
    auto& w = *f.app;
    // Presses inside the toggle, 20 by 14 pixels from its corner.
    QTest::mouseClick(w.frame().theme_toggle, Qt::LeftButton, {}, QPoint(20, 14));
    // The toggle switches once its press is over, through the window's scheduler.
    f.advance(0);
    ASSERT_EQ(w.state().theme, tovrin::Theme::light);
    EXPECT_NE(read_all(user_file).find("\"theme\": \"light\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(f.root / "config.json"));

    page = open_system_page(f);  // the theme switch rebuilt it
    ASSERT_NE(page, nullptr);
    const auto target = f.root / "rapport.txt";
    f.dialogs->answer_save(target);
    page->export_system_info();
    // The report text is compared as UTF-8, so the path goes from UTF-16 through Qt into a
    // std::string.
    const auto shown = QString::fromStdU16String(user_file.u16string()).toStdString();
    EXPECT_NE(read_all(target).find("Fichier config    : " + shown + "\r\n"), std::string::npos);
    // The log file is expected in the same folder as the settings file in use.
    const auto log = QString::fromStdU16String((user_file.parent_path() / "tovrin.log").u16string()).toStdString();
    EXPECT_NE(read_all(target).find("Fichier journal   : " + log + "\r\n"), std::string::npos);
}

TEST(SystemPage, ExportWithoutARecordWarns) {
    AppFixture f("sys_export_none");
    auto& w = f.start();
    w.show();
    w.show_page("systeme");  // the collection is still on its worker
    auto* page = w.page_as<tovrin::gui::SystemPage>("systeme");
    ASSERT_NE(page, nullptr);
    // With the record still pending, export shows exactly one warning and asks for no file.
    page->export_system_info();
    ASSERT_EQ(f.dialogs->shown.size(), 1u);
    EXPECT_EQ(f.dialogs->shown[0].kind, "warning");
    EXPECT_EQ(f.dialogs->shown[0].message, "Les informations système ne sont pas encore disponibles.");
}

TEST(DashboardGpu, MeasuredLoadOrNotMeasured) {
    struct FixedGpu : tovrin::GpuLoadSource {
        // Returns 37.6 until the test resets the value, after which it returns no reading.
        std::optional<double> gpu_load_percent() override { return value; }
        std::optional<double> value = 37.6;
    };
    auto gpu = std::make_shared<FixedGpu>();
    AppFixture f("dash_gpu");
    f.gpu_load = gpu;
    auto& w = f.start();
    w.show();
    // Lets the sampler read the GPU load; advance(500) afterwards lets the card redraw.
    f.run_workers();
    EXPECT_EQ(f.dashboard().sampler().gpu_load(), 37.6);
    EXPECT_EQ(f.dashboard().sampler().metrics_snapshot().process_metric_values.at("gpu"), 37.6);
    f.advance(500);
    auto* card = w.page_as<tovrin::gui::DashboardPage>("accueil")->metric_canvas("gpu");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(card->list(), "detail"), "Activité GPU");

    // Once the source has no reading, the card says "non mesurée" and the metric falls to 0
    // instead of keeping 37.6.
    gpu->value.reset();
    f.run_workers();
    f.advance(500);
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(card->list(), "detail"), "non mesurée");
    EXPECT_EQ(f.dashboard().sampler().metrics_snapshot().process_metric_values.at("gpu"), 0);

    // A fixture with no GPU source at all shows "non mesurée" from the start.
    AppFixture none("dash_gpu_none");
    none.start().show();
    none.advance(500);
    auto* bare = none.app->page_as<tovrin::gui::DashboardPage>("accueil")->metric_canvas("gpu");
    EXPECT_EQ(tovrin::testing::text_tagged_or_none(bare->list(), "detail"), "non mesurée");
}

/*
 * Tests for the text report and the data the window draws: the French and English reports line for
 * line, the report file name, its bytes on disk and a replace-or-keep write, the summary and GPU
 * tiles, disk bar colours, the used share of a disk with or without reserved blocks, the
 * temperature line, and parsing of GPU load readings. sample_record and sample_context give one
 * fixed machine and export moment that several tests share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/monitoring/gpu_load.h"
#include "core/sysinfo/system_report.h"
#include "core/sysinfo/system_tiles.h"
#include "helpers/list_probe.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

// Sizes are shown in units of 1024³ bytes, so GiB multiples give round figures like 16.0.
constexpr std::uint64_t GIB = 1024ull * 1024 * 1024;

SystemInfo sample_record() {
    SystemInfo r;
    r.computer = "PC de Léa_2";
    r.user = "lea";
    r.windows = "Windows 11 Pro 23H2";
    r.build = "22631";
    r.cpu = "AMD Ryzen 7 5800X 8-Core Processor";
    r.cpu_threads = 16;
    r.ram_bytes = 16 * GIB;
    r.ram_free_bytes = 4 * GIB;
    r.manufacturer = "ASUS";
    r.model = "System Product Name";
    r.board_manufacturer = "ASUSTeK COMPUTER INC.";
    r.board_product = "ROG STRIX B550-F";
    r.bios = "ALASKA - 1072 2803";
    // The third adapter has no memory, to show the "0 o" line.
    r.gpu = {{"NVIDIA GeForce RTX 3070", 8 * GIB}, {"Intel(R) UHD Graphics", 1 * GIB}, {"Virtual Display", 0}};
    // C: uses decimal sizes, so its figures are not round. D: has an empty label, which is
    // replaced by the word for disk.
    r.disks = {{"C:", 500'000'000'000, 40'000'000'000, "Système"}, {"D:", 1000 * GIB, 700 * GIB, ""}};
    return r;
}

ReportContext sample_context() {
    ReportContext c;
    c.now = {2026, 3, 7, 9, 5, 4};
    c.architecture = "AMD64";
    // 26 h 3 min, which the French report shows as "1 j 2 h 3 min".
    c.uptime_ms = (26 * 3600 + 3 * 60) * 1000ull;
    c.base_dir = "C:\\Tovrin";
    c.config_path = "C:\\Tovrin\\config.json";
    c.log_path = "C:\\Tovrin\\tovrin.log";
    return c;
}

// getline drops each '\n', and a final newline adds no empty last line, so the checks below on the
// text's end are separate.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SystemReport, FrenchLineForLine) {
    // With 16 GiB total and 4 free, used is 12.0 Go (75%). C: gives 500e9 / 1024³ = 465.7 Go
    // total, 460e9 → 428.4 Go used (92%), and 40e9 → 37.3 Go free.
    const std::string text = build_system_info_report(sample_record(), Language::fr, sample_context());
    const std::vector<std::string> expected = {
        "Tovrin - Rapport d’informations système",
        std::string(52, '='),
        "Date d’export     : 07/03/2026 09:05:04",
        "Application       : Tovrin v1.07",
        "",
        "SYSTÈME",
        std::string(52, '-'),
        "Ordinateur        : PC de Léa_2",
        "Utilisateur       : lea",
        "Windows           : Windows 11 Pro 23H2",
        "Build Windows     : 22631",
        "Architecture      : AMD64",
        "Durée activité    : 1 j 2 h 3 min",
        "",
        "MATÉRIEL",
        std::string(52, '-'),
        "Machine           : ASUS System Product Name",
        "Carte mère        : ASUSTeK COMPUTER INC. ROG STRIX B550-F",
        "BIOS              : ALASKA - 1072 2803",
        "CPU               : AMD Ryzen 7 5800X 8-Core Processor",
        "Cœurs / Threads   : - / 16",
        "RAM totale        : 16.0 Go",
        "RAM utilisée      : 12.0 Go (75%)",
        "RAM libre         : 4.0 Go",
        "",
        "CARTE(S) GRAPHIQUE(S)",
        std::string(52, '-'),
        "Nombre de GPU     : 3",
        "GPU 1            : NVIDIA GeForce RTX 3070",
        "Mémoire GPU 1    : 8.0 Go",
        "GPU 2            : Intel(R) UHD Graphics",
        "Mémoire GPU 2    : 1.0 Go",
        "GPU 3            : Virtual Display",
        "Mémoire GPU 3    : 0 o",
        "",
        "STOCKAGE",
        std::string(52, '-'),
        "Nombre de disques : 2",
        "Disque 1          : C: Système",
        "  Total           : 465.7 Go",
        "  Utilisé         : 428.4 Go (92%)",
        "  Libre           : 37.3 Go",
        "Disque 2          : D: Disque",
        "  Total           : 1000.0 Go",
        "  Utilisé         : 300.0 Go (30%)",
        "  Libre           : 700.0 Go",
        "",
        "CHEMINS",
        std::string(52, '-'),
        "Dossier appli     : C:\\Tovrin",
        "Fichier config    : C:\\Tovrin\\config.json",
        "Fichier journal   : C:\\Tovrin\\tovrin.log",
    };
    EXPECT_EQ(lines_of(text), expected);
    // The report ends in exactly one newline, with no blank line after the last path.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.substr(text.size() - 2), "\n\n");
}

// "Application folder" and "Configuration file" are exactly 18 characters, so they get no padding
// before the colon. Shorter labels are padded to 18.
TEST(SystemReport, EnglishLabelsOfEighteenCharactersAreNotFilled) {
    SystemInfo empty_record;  // no disk, no adapter, nothing known
    ReportContext c = sample_context();
    c.architecture.clear();
    // An empty architecture and an uptime of 0 are both shown as "-".
    c.uptime_ms = 0;
    const auto lines = lines_of(build_system_info_report(empty_record, Language::en, c));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Tovrin - System information report");
    EXPECT_EQ(lines[2], "Export date       : 07/03/2026 09:05:04");
    EXPECT_EQ(lines.end()[-3], "Application folder: C:\\Tovrin");
    EXPECT_EQ(lines.end()[-2], "Configuration file: C:\\Tovrin\\config.json");
    EXPECT_EQ(lines.end()[-1], "Log file          : C:\\Tovrin\\tovrin.log");
    const auto has = [&lines](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("Architecture      : -"));
    EXPECT_TRUE(has("Approx. uptime    : -"));
    EXPECT_TRUE(has("Cores / Threads   : - / -"));
    EXPECT_TRUE(has("Used RAM          : 0 o (0%)"));
    EXPECT_TRUE(has("GPU count         : 0"));
    EXPECT_TRUE(has("Disk count        : 0"));
}

TEST(SystemReport, FileNameBytesAndWrite) {
    // The name keeps letters, including accented ones, digits and underscores, but drops spaces.
    // The date is YYYYMMDD_HHMM, without seconds, and an empty name becomes "PC".
    EXPECT_EQ(report_file_name("PC de Léa_2", {2026, 3, 7, 9, 5, 4}), "Infos_Systeme_PCdeLéa_2_20260307_0905.txt");
    EXPECT_EQ(report_file_name("", {2026, 12, 16, 23, 59, 0}), "Infos_Systeme_PC_20261216_2359.txt");
    // The file bytes start with the UTF-8 byte order mark and each LF becomes CRLF.
    EXPECT_EQ(report_file_bytes("a\nb\n"), "\xEF\xBB\xBF" "a\r\nb\r\n");

    testing::TempDir dir;
    const auto target = dir.path() / "rapport.txt";
    // Success is an empty optional. The empty replacer lets the write use its default replace.
    ASSERT_FALSE(write_report_file(target, "é\n", {}));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\xEF\xBB\xBF" "é\r\n");

    // A folder chosen as the file, a folder that does not exist, a refusing replace: each
    // reports a reason and leaves no temporary file behind.
    EXPECT_TRUE(write_report_file(dir.path(), "x\n", {}));
    EXPECT_TRUE(write_report_file(dir.path() / "missing" / "r.txt", "x\n", {}));
    const FileReplacer refuse = [](const std::filesystem::path&, const std::filesystem::path&) {
        return std::optional<std::string>("disk full");
    };
    // The refusing replacer's text comes back as the reason, and the old contents stay as they
    // were.
    EXPECT_EQ(write_report_file(target, "new\n", refuse), std::optional<std::string>("disk full"));
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    // Only the target remains after the three failures, so no temporary file is left behind.
    EXPECT_EQ(files, 1);
    std::ifstream again(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "\xEF\xBB\xBF" "é\r\n");
}

TEST(SystemTiles, MemoryDisksAndGpus) {
    const SystemInfo r = sample_record();
    const DrawContext en = draw_context_for(Theme::dark, Language::en);
    const auto tiles = summary_tiles(r, en, Host::windows);
    // The indices used below are fixed: 1 is the CPU tile, 2 memory and 4 the first GPU. The other
    // adapters get their own tiles from extra_gpu_tiles.
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(tiles[2].value, "16.0 Go");
    EXPECT_EQ(tiles[2].detail, "75% used");
    EXPECT_DOUBLE_EQ(*tiles[2].ratio, 0.75);
    EXPECT_EQ(tiles[1].detail, "- cores / 16 threads");
    EXPECT_EQ(tiles[4].value, "NVIDIA GeForce RTX 3070");
    const auto extra = extra_gpu_tiles(r);
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_EQ(extra[0].title, "GPU 2");
    EXPECT_EQ(extra[1].title, "GPU 3");
    // C: at 92% used gets the danger colour, D: at 30% the good colour, and 0.75 the warn colour.
    EXPECT_EQ(disk_bar_color(used_share(r.disks[0].size, r.disks[0].free_space).ratio, DARK_COLORS),
              palette_color(DARK_COLORS, "danger"));
    EXPECT_EQ(disk_bar_color(used_share(r.disks[1].size, r.disks[1].free_space).ratio, DARK_COLORS),
              palette_color(DARK_COLORS, "good"));
    EXPECT_EQ(disk_bar_color(0.75, DARK_COLORS), palette_color(DARK_COLORS, "warn"));
    EXPECT_EQ(disk_tile_label(r.disks[1], Language::fr), "D: Disque");

    SystemInfo none;
    const auto bare = summary_tiles(none, en, Host::linux);
    EXPECT_EQ(bare[4].value, "-");
    EXPECT_EQ(bare[4].detail, "-");
    // A size of 0 gives 0%, with no division by zero. Free space above the size gives 0 used, not
    // a wrapped-around value.
    EXPECT_EQ(used_share(0, 10).percent, 0);
    EXPECT_EQ(used_share(10, 20).used, 0u);
}

// A Linux volume keeps blocks for root that are neither used nor free to the user: its share
// is used / (used + available), rounded up as df does, not a share of the whole size.
TEST(DiskShare, ReservedBlocksCountAsNeitherUsedNorFree) {
    // The fifth DiskInfo field is the used count the system reports. When it is given, the share
    // is used / (used + free), rounded up.
    struct Case {
        DiskInfo disk;
        std::uint64_t used;
        int percent;
    };
    // For example 400 / (400 + 550) = 0.421 rounds up to 43. 899 / 900 rounds up to 100. All zeros
    // give 0.
    const Case cases[] = {
        // df -B1 /: 270553174016 size, 25231863808 used, 77513416704 available, 25%.
        {{"/", 270553174016, 77513416704, "", 25231863808}, 25231863808, 25},
        {{"/", 1000, 550, "", 400}, 400, 43},  // 42.1 % rounded up; of the size it would be 45
        {{"/", 1000, 1, "", 899}, 899, 100},   // a byte short of full for users is full
        {{"/", 1000, 0, "", 900}, 900, 100},   // only the reserve left
        {{"/", 1000, 900, "", 0}, 0, 0},
        {{"/", 0, 0, "", 0}, 0, 0},
        // Without the system's count (Windows): used is size - free, truncated as before.
        {{"C:", 500'000'000'000, 40'000'000'000, ""}, 460'000'000'000, 92},
        {{"C:", 1000, 1, ""}, 999, 99},
    };
    for (const Case& c : cases) {
        const UsedShare share = disk_used_share(c.disk);
        EXPECT_EQ(share.used, c.used) << c.disk.size << " " << c.disk.free_space;
        EXPECT_EQ(share.percent, c.percent) << c.disk.size << " " << c.disk.free_space;
        // Whichever path is taken, the ratio stays within 0 to 1.
        EXPECT_GE(share.ratio, 0.0);
        EXPECT_LE(share.ratio, 1.0);
    }
}

// 20e9 / 1024³ = 18.6 Go total, 14.8e9 → 13.8 Go used, and 4.2e9 → 3.9 Go free. 14.8 / (14.8 +
// 4.2) = 0.779 rounds up to 78%.
TEST(DiskShare, ReportAndTileShowTheFiguresDfShows) {
    SystemInfo r = sample_record();
    // 14.8 GB used, 4.2 GB available, 1 GB kept for root: 78 % as df says, not 74 % of the size.
    r.disks = {{"/", 20'000'000'000, 4'200'000'000, "debian", 14'800'000'000}};
    const auto lines = lines_of(build_system_info_report(r, Language::fr, sample_context()));
    const auto at = std::find(lines.begin(), lines.end(), "Disque 1          : / debian");
    ASSERT_NE(at, lines.end());
    ASSERT_GE(lines.end() - at, 4);
    EXPECT_EQ(at[1], "  Total           : 18.6 Go");
    EXPECT_EQ(at[2], "  Utilisé         : 13.8 Go (78%)");
    EXPECT_EQ(at[3], "  Libre           : 3.9 Go");

    draw::DisplayList tile;
    // The tile is drawn 400 wide. Its parts are found by the tags "space", "fill" and "track".
    draw_disk_tile(tile, draw_context_for(Theme::dark, Language::fr), 400, r.disks[0]);
    EXPECT_EQ(tovrin::testing::first_tagged<draw::Text>(tile, "space")->text, "3.9 Go libres / 18.6 Go");
    // 78 % of the bar, in the colour of a disk over three quarters full.
    const auto& fill = std::get<draw::Polygon>(tile.with_tag("fill").at(0)->shape);
    EXPECT_EQ(fill.fill, palette_color(DARK_COLORS, "warn"));
    const auto& track = std::get<draw::Polygon>(tile.with_tag("track").at(0)->shape);
    // The x span from polygon point 11 to point 2 is taken as the bar's width, for the track and
    // the fill alike.
    const double track_width = track.points[2].x - track.points[11].x;
    // The fill is the track width times the used share, rounded down.
    EXPECT_EQ(fill.points[2].x - fill.points[11].x, std::floor(14.8 / 19.0 * track_width));
}

TEST(TemperatureLine, ReadingsOrTheNoSensorSentence) {
    // Each reading is written as kind — name: value, and readings are joined by "   •   ".
    EXPECT_EQ(temperature_line_text({{"CPU", "CPU Package", "52 °C"}, {"Disque", "nvme Composite", "38 °C"}},
                                    Language::fr, Host::linux),
              "CPU — CPU Package: 52 °C   •   Disque — nvme Composite: 38 °C");
    // An empty list gives a fixed sentence for the host, here the Windows one.
    EXPECT_EQ(temperature_line_text({}, Language::en, Host::windows),
              "Windows and the installed drivers expose no reliable sensor. No temperature is estimated.");
}

TEST(GpuLoad, EnginesNvidiaAndBusyPercent) {
    // The two 3D entries share one engine, so 30 + 25 = 55 beats the 40 of VideoDecode.
    EXPECT_EQ(busiest_engine_load({{"pid_4_luid_0x0_0x1_phys_0_eng_0_engtype_3D", 30},
                                   {"pid_8_luid_0x0_0x1_phys_0_eng_0_engtype_3D", 25},
                                   {"pid_8_luid_0x0_0x1_phys_0_eng_3_engtype_VideoDecode", 40}}),
              55);
    // 80 + 70 goes past 100, and the result is capped at 100.
    EXPECT_EQ(busiest_engine_load({{"a_engtype_3D", 80}, {"b_engtype_3D", 70}}), 100);
    // An entry without "engtype" gives no load, and so does an empty list.
    EXPECT_EQ(busiest_engine_load({{"no engine type", 50}}), std::nullopt);
    EXPECT_EQ(busiest_engine_load({}), std::nullopt);
    EXPECT_EQ(parse_nvidia_smi_utilization("12\n87\n[N/A]\n"), 87);
    EXPECT_EQ(parse_nvidia_smi_utilization("NVIDIA-SMI has failed"), std::nullopt);
    // A whole number followed by a newline is accepted. Values above 100 and trailing letters are
    // rejected.
    EXPECT_EQ(parse_busy_percent("42\n"), 42);
    EXPECT_EQ(parse_busy_percent("101"), std::nullopt);
    EXPECT_EQ(parse_busy_percent("4x"), std::nullopt);
}

}  // namespace
}  // namespace tovrin

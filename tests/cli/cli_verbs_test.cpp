// Each verb's text and JSON on fakes: what it reads, how it prints, how it fails.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_output.h"
#include "cli_support.h"
#include "core/settings/config.h"
#include "core/tools/network_devices.h"
#include "fakes/fake_registry.h"
#include "fakes/scripted_ip_config.h"
#include "fakes/scripted_runner.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using testing::run_cli_on;

// One record fills every field that the report prints; the verb tests use it as the machine, and
// its computer name checks how an invalid byte is handled.
SystemInfo sample_record() {
    SystemInfo record;
    record.computer = "poste-\xff-12";  // a byte that is no UTF-8
    record.user = "zo\xc3\xab";
    record.windows = "Debian GNU/Linux 12";
    record.build = "6.1.0";
    record.cpu = "Test CPU";
    record.cpu_cores = 4;
    record.cpu_threads = 8;
    // 16 << 30 is 16 GiB, that is 17 179 869 184 bytes; free memory is half of that.
    record.ram_bytes = 16ull << 30;
    record.ram_free_bytes = 8ull << 30;
    record.gpu = {{"Test GPU", 0}};
    record.disks = {{"/", 100ull << 30, 40ull << 30, "", std::nullopt}};
    return record;
}

// Every test gets a fresh temporary home, so the settings file is missing and French applies until
// a test writes another language. The clock, uptime, host and architecture are fixed so that the
// JSON compares exactly.
class CliVerbs : public ::testing::Test {
protected:
    CliVerbs() {
        ports.host = Host::linux;
        ports.dirs.base_dir = home.path();
        ports.settings.config_path = home.path() / "config.json";
        ports.architecture = "x86_64";
        // A fixed local time, which the report's "generated" field repeats in ISO form.
        ports.local_now = [] { return LocalTime{2026, 3, 4, 5, 6, 7}; };
        // 3 600 000 ms is one hour; report JSON returns this number unchanged.
        ports.uptime_ms = [] { return std::uint64_t{3'600'000}; };
        ports.system_info = std::make_shared<testing::StaticSystemInfo>(sample_record());
        // A zero interval lets the processes verb take its two samples without waiting; the test
        // on waits sets its own interval.
        ports.process_interval = std::chrono::milliseconds(0);
    }

    // The object the run printed, after checking what every verb's object starts with.
    static ordered_json parsed(const testing::CliRun& run, const std::string& kind) {
        EXPECT_TRUE(run.err.empty()) << run.err;
        const ordered_json json = ordered_json::parse(run.out);  // throws on anything but one object
        EXPECT_TRUE(json.is_object());
        EXPECT_EQ(json.begin().key(), "schema");
        EXPECT_EQ(json["schema"], 1);
        EXPECT_EQ(std::next(json.begin()).key(), "kind");
        EXPECT_EQ(json["kind"], kind);
        return json;
    }

    // JSON has no signed or unsigned: a whole number read back may be either.
    static ordered_json::value_t kind_of(ordered_json::value_t type) {
        // A whole number parsed back can come out as signed or unsigned, so unsigned is folded
        // into integer before types are compared.
        return type == ordered_json::value_t::number_unsigned ? ordered_json::value_t::number_integer : type;
    }
    // Each listed key must exist, and its value must be of the given kind. A missing key ends only
    // this helper, not the calling test, because ASSERT returns from the void function it is in.
    static void expect_types(const ordered_json& object,
                             const std::vector<std::pair<std::string, ordered_json::value_t>>& keys) {
        for (const auto& [key, type] : keys) {
            ASSERT_TRUE(object.contains(key)) << key << " in " << object.dump();
            EXPECT_EQ(kind_of(object[key].type()), kind_of(type)) << key << " in " << object.dump();
        }
    }

    testing::TempDir home;
    cli::CliPorts ports;
};

using V = ordered_json::value_t;

// With no settings file the report is French; a saved "en" switches it, and --lang overrides
// whatever is saved.
TEST_F(CliVerbs, ReportSpeaksTheSettingsLanguageUnlessToldAnother) {
    const auto french = run_cli_on({"report"}, ports);
    EXPECT_EQ(french.status, 0) << french.err;
    EXPECT_NE(french.out.find("Ordinateur"), std::string::npos) << french.out;
    EXPECT_NE(french.out.find("x86_64"), std::string::npos);
    // The byte that is no UTF-8 is replaced, the rest of the name kept.
    EXPECT_NE(french.out.find("poste-\xef\xbf\xbd-12"), std::string::npos);

    // The config is loaded, changed and saved through the same functions the program uses, so the
    // CLI reads it exactly as the GUI would write it.
    ConfigData settings = load_config(ports.settings);
    settings["language"] = "en";
    // save_config must report no failure; its result is false when the write succeeded.
    ASSERT_FALSE(save_config(ports.settings, settings));
    EXPECT_NE(run_cli_on({"report"}, ports).out.find("Computer"), std::string::npos);
    EXPECT_NE(run_cli_on({"report", "--lang", "fr"}, ports).out.find("Ordinateur"), std::string::npos);
    // Read-only: the settings file is as it was.
    EXPECT_EQ(load_config(ports.settings), settings);
}

TEST_F(CliVerbs, ReportJsonHoldsTheRecordAndItsContext) {
    // English is forced so that the language field and the system keys are the English ones.
    const auto run = run_cli_on({"report", "--json", "--lang", "en"}, ports);
    EXPECT_EQ(run.status, 0);
    const auto json = parsed(run, "report");
    expect_types(json, {{"language", V::string}, {"generated", V::string}, {"host", V::string},
                        {"architecture", V::string}, {"uptime_ms", V::number_unsigned}, {"base_dir", V::string},
                        {"config_path", V::string}, {"log_path", V::string}, {"system", V::object}});
    EXPECT_EQ(json["language"], "en");
    EXPECT_EQ(json["generated"], "2026-03-04T05:06:07");
    EXPECT_EQ(json["host"], "linux");
    EXPECT_EQ(json["uptime_ms"], 3'600'000);
    const auto& system = json["system"];
    // The system object's keys, in printed order, must match system_info_keys(), so order is part
    // of the output format.
    std::vector<std::string> keys;
    for (const auto& item : system.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, system_info_keys());
    EXPECT_EQ(system["Computer"], "poste-\xef\xbf\xbd-12");
    EXPECT_EQ(system["User"], "zo\xc3\xab");
    EXPECT_EQ(system["CpuThreads"], 8);
}

// A record that comes back as an error becomes the EXIT_UNREADABLE status with nothing on standard
// output and the reason on standard error, in both text and JSON.
TEST_F(CliVerbs, AnUnreadableRecordIsStatusOneWithItsReason) {
    ports.system_info = std::make_shared<testing::StaticSystemInfo>(system_info_error_record("no /proc"));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"report"}, {"report", "--json"}}) {
        const auto run = run_cli_on(args, ports);
        EXPECT_EQ(run.status, cli::EXIT_UNREADABLE);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find("no /proc"), std::string::npos) << run.err;
    }
}

// Writing with -o stores exactly the bytes that the console run printed and leaves standard output
// empty.
TEST_F(CliVerbs, OutputFileGetsWhatTheConsoleWouldShow) {
    const auto shown = run_cli_on({"report", "--json"}, ports);
    const fs::path target = home.path() / u8"rapport é.json";
    // The file already exists, so the check shows that it is replaced and not appended to.
    testing::write_file(target, "old");
    const auto u8 = target.u8string();
    // u8string gives char8_t under C++20; its bytes are copied into a std::string so that the
    // argument holds the path's UTF-8.
    const auto written = run_cli_on({"report", "--json", "-o", std::string(u8.begin(), u8.end())}, ports);
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(written.out.empty());
    // Binary mode keeps line endings as written, so the comparison is byte for byte.
    std::ifstream file(target, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str(), shown.out);

    // The parent folder does not exist and is not created, so the write fails with
    // EXIT_UNREADABLE.
    const auto nowhere = run_cli_on({"report", "-o", (home.path() / "missing" / "r.txt").string()}, ports);
    EXPECT_EQ(nowhere.status, cli::EXIT_UNREADABLE);
    EXPECT_NE(nowhere.err.find("could not be written"), std::string::npos) << nowhere.err;
}

// Two scripted listings one second apart: the verb takes the first, then the second, and works out
// each share from the difference.
class CliProcesses : public CliVerbs {
protected:
    CliProcesses() {
        // Two processors, one second apart: 1 s of processor time is half the machine.
        ProcessListing before;
        before.cpu_count = 2;
        before.wall_seconds = 10;
        // Each entry lists name, PID, memory bytes and processor seconds first; memory decides the
        // default order, which is calm (900e6), then busy.exe (50e6).
        before.entries = {{"busy.exe", 100, 50e6, 4.0, 1, ""}, {"calm", 200, 900e6, 2.0, 1, ""}};
        ProcessListing after = before;
        after.wall_seconds = 11;
        // busy.exe uses 1.0 s of processor time in 1 s on 2 processors: 1.0 / (1 × 2) = 50 %. calm
        // uses 0.2 s, which gives 10 %.
        after.entries[0].cpu_seconds = 5.0;
        after.entries[1].cpu_seconds = 2.2;
        after.entries.push_back({"Zébulon 新", 300, 10e6, 0.5, 1, ""});  // new: not measured yet
        // The deque is consumed in order: the first call gets "before", the second gets "after".
        source->listings_left = {before, after};
        ports.processes = source;
    }
    std::shared_ptr<testing::SequencedProcessSource> source = std::make_shared<testing::SequencedProcessSource>();
};

TEST_F(CliProcesses, JsonHasTheShareBetweenTwoSamplesSortedAsAsked) {
    // Sorting by cpu puts busy.exe (50 %) before calm (10 %); the process not yet measured comes
    // last.
    const auto run = run_cli_on({"processes", "--json", "--sort", "cpu"}, ports);
    EXPECT_EQ(run.status, 0);
    const auto json = parsed(run, "processes");
    expect_types(json, {{"sort", V::string}, {"cpu_interval_seconds", V::number_float}, {"cpu_count", V::number_integer},
                        {"total", V::number_unsigned}, {"processes", V::array}});
    ASSERT_EQ(json["processes"].size(), 3u);
    const auto& first = json["processes"][0];
    expect_types(first, {{"name", V::string}, {"pid", V::number_integer}, {"cpu_percent", V::number_float},
                         {"memory_bytes", V::number_float}, {"vendor", V::string}, {"publisher", V::string},
                         {"state", V::string}});
    EXPECT_EQ(first["name"], "busy.exe");
    EXPECT_DOUBLE_EQ(first["cpu_percent"].get<double>(), 50.0);
    EXPECT_NEAR(json["processes"][1]["cpu_percent"].get<double>(), 10.0, 1e-9);
    // A process that appears only in the second listing has no share, which is printed as null and
    // not as zero.
    EXPECT_TRUE(json["processes"][2]["cpu_percent"].is_null());
}

TEST_F(CliProcesses, SortAndTopPickTheRows) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> names;
    } cases[] = {
        {{}, {"calm", "busy.exe", "Zébulon 新"}},  // by memory, the page's own order
        {{"--sort", "name"}, {"busy.exe", "calm", "Zébulon 新"}},
        {{"--sort", "cpu", "--top", "1"}, {"busy.exe"}},
        {{"--top", "9"}, {"calm", "busy.exe", "Zébulon 新"}},
    };
    // The source's listings are used up by each run, so every case gets a new source with a copy
    // of the fixture's untouched pair.
    for (const auto& c : cases) {
        auto fresh = std::make_shared<testing::SequencedProcessSource>();
        fresh->listings_left = source->listings_left;
        ports.processes = fresh;
        std::vector<std::string> args = {"processes", "--json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto json = parsed(run_cli_on(args, ports), "processes");
        std::vector<std::string> names;
        for (const auto& row : json["processes"]) names.push_back(row["name"]);
        EXPECT_EQ(names, c.names) << ::testing::PrintToString(c.options);
        // "total" counts every row before --top cuts the list, so it stays 3 even when one row is
        // shown.
        EXPECT_EQ(json["total"], 3);
    }
}

// The name holds an accented letter and a CJK character, whose byte counts exceed the columns they
// take, so alignment must be measured in columns.
TEST_F(CliProcesses, TextColumnsLineUpWhateverTheLetters) {
    const auto run = run_cli_on({"processes", "--lang", "en"}, ports);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream text(run.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // One header line and one line per process: 1 + 3 = 4.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    // rfind with position 0 only matches at the start, so this checks that the header begins with
    // these words.
    EXPECT_EQ(lines[0].rfind("Type  Name", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find("GPU"), std::string::npos);  // never measured: not shown
    // "PID" ends where every PID ends, counted in columns, not bytes.
    const auto end_of = [](const std::string& line, const std::string& what) {
        // The width runs from the start of the line to the end of the word, in display columns.
        return cli::display_width(line.substr(0, line.find(what) + what.size()));
    };
    const std::size_t pid_end = end_of(lines[0], "PID");
    EXPECT_EQ(end_of(lines[1], "200"), pid_end) << run.out;
    EXPECT_EQ(end_of(lines[3], "300"), pid_end) << run.out;
    EXPECT_NE(lines[3].find(" - "), std::string::npos) << "not measured yet: " << lines[3];
    EXPECT_NE(lines[2].find("50.0"), std::string::npos) << lines[2];
}

// With a 1000 ms interval the verb sleeps exactly once, between its two samples, through the sleep
// function given in the ports.
TEST_F(CliProcesses, SamplesAreTheIntervalApartAndAFailedListingIsStatusOne) {
    std::vector<std::chrono::milliseconds> waits;
    ports.process_interval = std::chrono::milliseconds(1000);
    ports.sleep = [&](std::chrono::milliseconds wait) { waits.push_back(wait); };
    EXPECT_EQ(run_cli_on({"processes"}, ports).status, 0);
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});

    // A first listing that cannot be read gives EXIT_UNREADABLE with nothing on standard output.
    source->listings_left = {std::nullopt};
    const auto run = run_cli_on({"processes"}, ports);
    EXPECT_EQ(run.status, cli::EXIT_UNREADABLE);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("could not be read"), std::string::npos) << run.err;
}

// Autostart entries come from a user folder and a system folder of .desktop files written in the
// temporary home.
TEST_F(CliVerbs, StartupListsTheAutostartEntries) {
    ports.startup.autostart.user_dir = home.path() / "user";
    ports.startup.autostart.system_dirs = {home.path() / "system"};
    testing::write_file(home.path() / "user" / "notes.desktop",
                        "[Desktop Entry]\nType=Application\nName=Notes\nExec=/usr/bin/notes --quiet\nHidden=true\n");
    testing::write_file(home.path() / "system" / "agent.desktop",
                        "[Desktop Entry]\nType=Application\nName=Agent\nExec=/usr/libexec/agent\n");
    const auto json = parsed(run_cli_on({"startup", "--json"}, ports), "startup");
    ASSERT_EQ(json["entries"].size(), 2u) << json.dump();
    const auto& notes = json["entries"][0];
    expect_types(notes, {{"name", V::string}, {"enabled", V::boolean}, {"scope", V::string}, {"source", V::string},
                         {"command", V::string}, {"file", V::string}, {"editable", V::boolean}});
    EXPECT_EQ(notes["name"], "Notes");
    EXPECT_EQ(notes["enabled"], false);
    EXPECT_EQ(notes["scope"], "user");
    // An entry from the system folder has the scope all_users; the user entry is listed first.
    EXPECT_EQ(json["entries"][1]["scope"], "all_users");
    EXPECT_EQ(json["entries"][1]["enabled"], true);

    const auto text = run_cli_on({"startup", "--lang", "en"}, ports);
    EXPECT_EQ(text.status, 0);
    // Fixed spacing shows that each column is padded to its widest cell, with two spaces between
    // columns.
    EXPECT_NE(text.out.find("Notes  Disabled  User       /usr/bin/notes --quiet"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Agent  Enabled   All users  /usr/libexec/agent"), std::string::npos) << text.out;

    // With no autostart folders the text run prints the French "none" sentence and still succeeds.
    ports.startup.autostart = {};
    EXPECT_NE(run_cli_on({"startup"}, ports).out.find("Aucun programme"), std::string::npos);
}

TEST_F(CliVerbs, NetworkShowsAdaptersAndNeighboursAndSaysWhichPartFailed) {
    auto ip = std::make_shared<testing::ScriptedIpConfig>();
    ip->answer({{"eth0", "02:00:00:00:00:01", true, {"192.0.2.2"}, {}, {"192.0.2.1"}, {"192.0.2.53"}}});
    auto runner = std::make_shared<testing::ScriptedRunner>();
    // The neighbour table comes from the scripted command's JSON for the Linux host.
    runner->on(extra_tools::neighbour_argv(Host::linux),
               testing::exited(0, R"([{"dst":"192.0.2.1","dev":"eth0","lladdr":"02:00:00:00:00:05","state":["REACHABLE"]}])"));
    ports.ip_config = ip;
    ports.runner = runner;
    // The path does not exist in the temporary home, so the neighbour rows checked below come from
    // the scripted command.
    ports.kernel_neighbour_table = home.path() / "no-arp";

    const auto json = parsed(run_cli_on({"network", "--json"}, ports), "network");
    expect_types(json, {{"adapters", V::array}, {"adapters_error", V::null}, {"neighbours", V::array},
                        {"neighbours_error", V::null}});
    const auto& adapter = json["adapters"][0];
    expect_types(adapter, {{"description", V::string}, {"mac", V::string}, {"dhcp", V::boolean}, {"ipv4", V::array},
                           {"ipv6", V::array}, {"gateway", V::array}, {"dns", V::array}});
    EXPECT_EQ(adapter["ipv4"][0], "192.0.2.2");
    EXPECT_EQ(json["neighbours"][0]["ip"], "192.0.2.1");
    // The MAC address from the command, written with colons, is printed with dashes.
    EXPECT_EQ(json["neighbours"][0]["mac"], "02-00-00-00-00-05");

    const auto text = run_cli_on({"network"}, ports);
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("192.0.2.53"), std::string::npos) << text.out;
    // In text, each neighbour's IP and MAC share one line, with the MAC in dashed form.
    EXPECT_NE(text.out.find("192.0.2.1   02-00-00-00-00-05"), std::string::npos) << text.out;
    // Text output has plain newlines, with no carriage return.
    EXPECT_EQ(text.out.find('\r'), std::string::npos);

    // With the adapter read failing, the verb still prints JSON: adapters becomes null, its error
    // holds the reason, the neighbours are kept, and the status is EXIT_UNREADABLE.
    ip->fail("PowerShell ne répond pas");
    const auto half = run_cli_on({"network", "--json"}, ports);
    EXPECT_EQ(half.status, cli::EXIT_UNREADABLE);
    EXPECT_NE(half.err.find("PowerShell ne répond pas"), std::string::npos) << half.err;
    const auto partial = ordered_json::parse(half.out);
    EXPECT_TRUE(partial["adapters"].is_null());
    EXPECT_EQ(partial["adapters_error"], "PowerShell ne répond pas");
    EXPECT_EQ(partial["neighbours"].size(), 1u);
}

TEST_F(CliVerbs, TemperaturesAsReportedOrALineWhenNone) {
    // Readings come as kind, sensor name and value text; celsius in the JSON is taken from that
    // text, for example "38 °C" gives 38.0.
    ports.temperatures = [] {
        return std::vector<TemperatureReading>{{"CPU", "Package id 0", "47 °C"}, {"Disque", "nvme0", "38 °C"}};
    };
    const auto json = parsed(run_cli_on({"temperatures", "--json"}, ports), "temperatures");
    ASSERT_EQ(json["readings"].size(), 2u);
    expect_types(json["readings"][0],
                 {{"kind", V::string}, {"name", V::string}, {"value_text", V::string}, {"celsius", V::number_float}});
    EXPECT_EQ(json["readings"][1]["celsius"], 38.0);

    const auto text = run_cli_on({"temperatures", "--lang", "en"}, ports);
    // The kind "Disque" is shown as "Disk" in English, padded with the other columns.
    EXPECT_NE(text.out.find("Disk  nvme0               38 °C"), std::string::npos) << text.out;

    // No readings is not a failure: the text run prints one sentence and the JSON holds an empty
    // array.
    ports.temperatures = [] { return std::vector<TemperatureReading>{}; };
    const auto none = run_cli_on({"temperatures"}, ports);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "Aucun capteur de cette machine ne donne de température.\n");
    EXPECT_TRUE(parsed(run_cli_on({"temperatures", "--json"}, ports), "temperatures")["readings"].empty());

    // A provider that throws gives EXIT_UNREADABLE, with the exception's message on standard
    // error.
    ports.temperatures = []() -> std::vector<TemperatureReading> { throw std::runtime_error("sensors gone"); };
    const auto failed = run_cli_on({"temperatures"}, ports);
    EXPECT_EQ(failed.status, cli::EXIT_UNREADABLE);
    EXPECT_NE(failed.err.find("sensors gone"), std::string::npos);
}

// With no registry in the ports the checks cannot run; the verb returns EXIT_NOT_HERE and prints
// one line in the chosen language.
TEST_F(CliVerbs, ChecksWithoutARegistryAreStatusThreeInTheChosenLanguage) {
    const auto french = run_cli_on({"checks"}, ports);
    EXPECT_EQ(french.status, cli::EXIT_NOT_HERE);
    // The only newline is the last character, so the output is exactly one line.
    EXPECT_EQ(french.out.find('\n'), french.out.size() - 1) << "one line: " << french.out;
    EXPECT_NE(french.out.find("concernent Windows"), std::string::npos) << french.out;
    EXPECT_NE(run_cli_on({"checks", "--lang", "en"}, ports).out.find("concern Windows"), std::string::npos);
    const auto json_run = run_cli_on({"checks", "--json"}, ports);
    EXPECT_EQ(json_run.status, cli::EXIT_NOT_HERE);
    const auto json = ordered_json::parse(json_run.out);
    EXPECT_EQ(json["schema"], 1);
    // The JSON run of the same case keeps the schema field and sets available to false, with no
    // components.
    EXPECT_EQ(json["available"], false);
}

// The fake registry holds only a DirectX version and EnableLUA set to 0; every component missing
// from it comes out as not good.
TEST_F(CliVerbs, ChecksReadTheRegistryWhereThereIsOne) {
    auto registry = std::make_shared<testing::FakeRegistry>();
    registry->set("SOFTWARE\\Microsoft\\DirectX", "Version", std::string("4.09.00.0904"));
    registry->set(testing::POLICIES_SYSTEM_KEY, "EnableLUA", std::uint64_t{0});
    ports.registry = registry;
    const auto json = parsed(run_cli_on({"checks", "--json"}, ports), "checks");
    EXPECT_EQ(json["available"], true);
    // The components array has thirteen entries, with DirectX first.
    ASSERT_EQ(json["components"].size(), 13u);
    const auto& directx = json["components"][0];
    expect_types(directx, {{"label", V::string}, {"status", V::string}, {"status_text", V::string},
                           {"value", V::string}, {"good", V::boolean}});
    EXPECT_EQ(directx["value"], "4.09.00.0904");
    EXPECT_EQ(directx["good"], true);
    EXPECT_EQ(json["components"][1]["good"], false);  // no runtime in this registry
    // EnableLUA set to 0 gives uac_enabled false, which the text run prints as ": off".
    EXPECT_EQ(json["uac_enabled"], false);

    const auto text = run_cli_on({"checks", "--lang", "en"}, ports);
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("DirectX"), std::string::npos);
    EXPECT_NE(text.out.find(": off\n"), std::string::npos) << text.out;
}

TEST(CliOutput, WidthsAndCells) {
    // Each byte string is paired with the columns it takes on screen; a byte that is not UTF-8
    // counts as one column.
    const std::pair<std::string, std::size_t> widths[] = {
        {"", 0}, {"abc", 3}, {"\xc3\xa9t\xc3\xa9", 3}, {"e\xcc\x81", 1}, {"\xe6\x96\xb0", 2}, {"\xff", 1},
    };
    for (const auto& [text, width] : widths) EXPECT_EQ(cli::display_width(text), width) << text;
    // Newline and tab become spaces, and the invalid byte becomes the same replacement sequence
    // that the report uses.
    EXPECT_EQ(cli::cell_text("a\nb\t\xff"), "a b \xef\xbf\xbd");
    // Column widths are 3 and 3, so the header is "N", two spaces of padding, two of separation,
    // then "V" right-aligned. The right-aligned column pads "1" on the left, and an empty last
    // cell leaves no trailing spaces.
    EXPECT_EQ(cli::table_text({{"N"}, {"V", true}, {"Last"}}, {{"\xc3\xa9t\xc3\xa9", "1", "x"}, {"a", "100", ""}}),
              "N      V  Last\n"
              "\xc3\xa9t\xc3\xa9    1  x\n"
              "a    100\n");
}

}  // namespace
}  // namespace tovrin

/*
 * Tests where settings are saved and read from, how the program finds its folders, and the
 * command-line parser and its texts. settings_paths needs no disk: the table test hands it the
 * executable's folders, whether that folder is writable, the system kind, and two callbacks for
 * file existence and environment lookup. It then compares the path settings are saved to and the
 * earlier path read until the first save. One test runs load_config and save_config in a real
 * temporary folder. Another builds folder layouts to see how app_dirs_for_executable tells
 * portable copies from installed ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/settings/command_line.h"
#include "core/settings/config.h"
#include "core/settings/settings_location.h"
#include "helpers/temp_dir.h"

namespace fs = std::filesystem;
using tovrin::SettingsSystem;

namespace {

// Where a path of the table points.
enum class At { beside, shipped, xdg, home, appdata };

// One table row: the inputs to settings_paths, then where saving and earlier reading are expected
// to point.
struct LocationCase {
    const char* name;
    SettingsSystem system;
    bool writable;
    bool installed;
    bool file_beside;  // config.json already next to the executable
    // Only these variables are set; any other name reads as an empty path.
    std::map<std::string, std::string> env;
    At saves;
    At reads_until_first_save;
};

// These paths are only compared, never touched on disk.
const fs::path EXE = fs::path("opt") / "tovrin";
const fs::path SHIPPED = EXE / "resources";
const fs::path XDG = fs::path("/") / "xdg";
const fs::path HOME = fs::path("/") / "home" / "ana";
const fs::path APPDATA = fs::path("C:") / "Users" / "ana" / "AppData" / "Roaming";

// Builds the config.json path that settings_paths should produce for each place: beside the
// executable, in the shipped resources, under XDG_CONFIG_HOME/tovrin, under HOME/.config/tovrin,
// or under APPDATA/Tovrin.
fs::path where(At at) {
    switch (at) {
        case At::beside: return EXE / "config.json";
        case At::shipped: return SHIPPED / "config.json";
        case At::xdg: return XDG / "tovrin" / "config.json";
        case At::home: return HOME / ".config" / "tovrin" / "config.json";
        case At::appdata: return APPDATA / "Tovrin" / "config.json";
    }
    // Reached only for a value outside the enum; returns an empty path.
    return {};
}

const std::string X = XDG.string(), H = HOME.string(), A = APPDATA.string();
constexpr auto P = SettingsSystem::posix;
constexpr auto W = SettingsSystem::windows;

// The rows show the rules. On POSIX, a writable folder that is not installed saves beside the
// executable. Otherwise an absolute, non-empty XDG_CONFIG_HOME is used, then HOME, then beside
// again. On Windows only APPDATA counts. Before the first save, a file beside the executable is
// read when it is not itself the save target; otherwise the shipped default is read.
const LocationCase LOCATION_CASES[] = {
    {"writable folder stays portable", P, true, false, false, {{"XDG_CONFIG_HOME", X}, {"HOME", H}}, At::beside, At::shipped},
    {"read-only folder goes to XDG", P, false, false, false, {{"XDG_CONFIG_HOME", X}, {"HOME", H}}, At::xdg, At::shipped},
    {"no XDG: ~/.config", P, false, false, false, {{"HOME", H}}, At::home, At::shipped},
    {"relative XDG is ignored", P, false, false, false, {{"XDG_CONFIG_HOME", "rel"}, {"HOME", H}}, At::home, At::shipped},
    {"empty XDG is ignored", P, false, false, false, {{"XDG_CONFIG_HOME", ""}, {"HOME", H}}, At::home, At::shipped},
    {"file beside a read-only exe is read", P, false, false, true, {{"HOME", H}}, At::home, At::beside},
    {"file beside a writable exe is the one saved", P, true, false, true, {{"HOME", H}}, At::beside, At::shipped},
    {"installed copy never writes beside itself", P, true, true, false, {{"HOME", H}}, At::home, At::shipped},
    {"nowhere else to go: stays portable", P, false, false, false, {}, At::beside, At::shipped},
    {"APPDATA means nothing here", P, false, false, false, {{"APPDATA", A}}, At::beside, At::shipped},
    {"Windows writable folder stays portable", W, true, false, false, {{"APPDATA", A}}, At::beside, At::shipped},
    {"Windows read-only folder goes to APPDATA", W, false, false, false, {{"APPDATA", A}}, At::appdata, At::shipped},
    {"Windows file beside a read-only exe is read", W, false, false, true, {{"APPDATA", A}}, At::appdata, At::beside},
    {"Windows without APPDATA stays portable", W, false, false, false, {{"XDG_CONFIG_HOME", X}, {"HOME", H}}, At::beside, At::shipped},
};

}  // namespace

TEST(SettingsLocation, Table) {
    for (const auto& c : LOCATION_CASES) {
        SCOPED_TRACE(c.name);
        // The executable folder, the shipped folder as both resource folders, and the row's
        // installed flag.
        const tovrin::AppDirs dirs{EXE, SHIPPED, SHIPPED, c.installed};
        // Only the file beside the executable can exist, and only in rows that say so.
        const auto exists = [&](const fs::path& p) { return c.file_beside && p == where(At::beside); };
        // An unset variable reads as an empty path, the same as an empty value.
        const auto env = [&](std::string_view name) {
            const auto it = c.env.find(std::string(name));
            return it == c.env.end() ? fs::path() : fs::path(it->second);
        };
        const auto paths = tovrin::settings_paths(dirs, c.writable, c.system, exists, env);
        EXPECT_EQ(paths.config_path, where(c.saves));
        EXPECT_EQ(paths.earlier_path, where(c.reads_until_first_save));
    }
}

// A shipped default beside a read-only executable gives the first start its settings; the
// user's own saves win from then on.
TEST(SettingsLocation, ShippedDefaultThenTheUsersOwnFile) {
    const tovrin::testing::TempDir scratch;
    const fs::path exe = scratch.path() / "app";
    const fs::path home = scratch.path() / "home";
    fs::create_directories(exe / "resources");
    std::ofstream(exe / "config.json", std::ios::binary) << R"({"language": "en", "theme": "light"})";
    // Not installed and passed as not writable, so saving has to go under HOME.
    const tovrin::AppDirs dirs{exe, exe / "resources", exe / "resources", false};
    const auto paths = tovrin::settings_paths(
        dirs, false, SettingsSystem::posix, [](const fs::path& p) { return fs::is_regular_file(p); },
        [&](std::string_view name) { return name == "HOME" ? home : fs::path(); });

    // There is no file under HOME yet, so this load reads the file beside the executable.
    auto data = tovrin::load_config(paths);
    EXPECT_EQ(data["language"], "en");
    data["theme"] = "dark";
    // save_config returns no error on success, and it creates the missing .config/tovrin folders
    // under the scratch home.
    ASSERT_EQ(tovrin::save_config(paths, data), std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(home / ".config" / "tovrin" / "config.json"));

    // The saved file now exists and is read instead. It holds the language carried over from the
    // first load and the new theme.
    const auto again = tovrin::load_config(paths);
    EXPECT_EQ(again["language"], "en");
    EXPECT_EQ(again["theme"], "dark");
}

TEST(AppDirsLayout, PortableInstalledAndBare) {
    const tovrin::testing::TempDir scratch;
    const fs::path root = scratch.path();
    fs::create_directories(root / "portable" / "resources");
    fs::create_directories(root / "usr" / "bin");
    fs::create_directories(root / "usr" / "share" / "tovrin" / "resources");
    fs::create_directories(root / "bare" / "bin");

    // A folder with resources inside counts as portable and uses that resources folder.
    const auto portable = tovrin::app_dirs_for_executable(root / "portable");
    EXPECT_FALSE(portable.installed);
    EXPECT_EQ(portable.source_dir, root / "portable" / "resources");

    // A bin folder with share/tovrin/resources beside it counts as installed. Its base stays the
    // bin folder, and both source and data point at share/tovrin/resources.
    const auto installed = tovrin::app_dirs_for_executable(root / "usr" / "bin");
    EXPECT_TRUE(installed.installed);
    EXPECT_EQ(installed.base_dir, root / "usr" / "bin");
    EXPECT_EQ(installed.source_dir, root / "usr" / "share" / "tovrin" / "resources");
    EXPECT_EQ(installed.data_dir, installed.source_dir);

    // A build folder named bin with nothing shipped yet is still a portable copy.
    const auto bare = tovrin::app_dirs_for_executable(root / "bare" / "bin");
    EXPECT_FALSE(bare.installed);
    EXPECT_EQ(bare.source_dir, root / "bare" / "bin" / "resources");
}

TEST(CommandLine, OptionsAndTexts) {
    using tovrin::CommandLineAction;
    // The first recognised option decides, so -h before --version prints help. Unrecognised
    // options and their values lead to opening the window, and --versions is not taken for
    // --version.
    const std::pair<std::vector<std::string>, CommandLineAction> cases[] = {
        {{}, CommandLineAction::open_window},
        {{"-platform", "offscreen"}, CommandLineAction::open_window},
        {{"--versions"}, CommandLineAction::open_window},
        {{"--version"}, CommandLineAction::print_version},
        {{"-v"}, CommandLineAction::print_version},
        {{"--help"}, CommandLineAction::print_help},
        {{"-h", "--version"}, CommandLineAction::print_help},
        {{"-style", "fusion", "--version"}, CommandLineAction::print_version},
    };
    for (const auto& [args, action] : cases) EXPECT_EQ(tovrin::parse_command_line(args), action) << ::testing::PrintToString(args);

    // Printed as UTF-8 on every system.
    const fs::path file(u8"/home/zo\u00eb/.config/tovrin/config.json");
    // version_text writes the settings path as UTF-8 bytes, whatever the path's native form.
    EXPECT_EQ(tovrin::version_text(file), "Tovrin 1.07\nSettings: /home/zo\xc3\xab/.config/tovrin/config.json\n");
    const auto help = tovrin::help_text(file);
    EXPECT_EQ(help.rfind("Usage: tovrin", 0), 0u);
    EXPECT_NE(help.find("--version"), std::string::npos);
    // The help starts with the usage line, names --version and ends with the full version text.
    EXPECT_TRUE(help.ends_with(tovrin::version_text(file)));
}

// The texts whose words depend on the system: Windows keeps its own, Linux never reads a
// Windows word where it would be false.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/monitoring/dashboard.h"
#include "core/sysinfo/system_report.h"
#include "core/sysinfo/system_tiles.h"
#include "core/text/catalog.h"
#include "core/text/texts_table.h"
#include "core/tools/advanced_tools.h"
#include "core/tools/cleanup.h"
#include "core/tools/startup_manager.h"

namespace tovrin {
namespace {

namespace kit = extra_tools;

// The windows field holds a Linux distribution name and build holds a kernel version, so both
// hosts get the same input and only the labels around these values differ in the expectations
// below.
SystemInfo debian() { return SystemInfo{.windows = "Debian GNU/Linux 13 (trixie)", .build = "6.18.3-amd64"}; }

// The report line that starts with label, or "" when there is none.
std::string report_line(Language lang, Host host, std::string_view label) {
    // Only the host is set; every other ReportContext field keeps its default, so the report
    // differs between cases only by host and language.
    ReportContext context;
    context.host = host;
    const std::string report = build_system_info_report(debian(), lang, context);
    // Walks the report one line at a time, cutting at each '\n', and returns the first line whose
    // start matches label.
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        // This is a prefix match, so the first matching line wins: "Build Windows     : ..." is
        // found with "Build", and it is not picked up by the Windows label "Windows ".
        if (line.starts_with(label)) return line;
        at = end + 1;
    }
    // An empty result makes the caller's EXPECT_EQ fail, and the failure shows the expected line
    // beside it.
    return "";
}

// Looks among the advanced-tool rows built for this host and language with a dark-theme context.
// Rows are keyed by command, and the cases below look up Linux titles under Windows command names
// such as "regedit.exe" and "__windows_update__".
std::string launcher_title(Language lang, Host host, std::string_view command) {
    for (const LauncherRow& row : advanced_tool_rows(draw_context_for(Theme::dark, lang), host))
        if (row.command == command) return row.title;
    // "" when no row for this host carries that command.
    return "";
}

// One text whose wording depends on the host. what names the case in failure traces, text computes
// it for a language and host, and the four strings are the expected results for Windows French,
// Windows English, Linux French and Linux English.
struct HostText {
    const char* what;
    std::function<std::string(Language, Host)> text;
    std::string windows_fr, windows_en, linux_fr, linux_en;
};

// Tool windows are always French: their two columns are alike.
const std::vector<HostText>& host_texts() {
    // Built once on first call and shared by the tests below. Each lambda recomputes its text from
    // scratch, so the disk card, for example, must read "DISQUE (C:)" for Windows in French and
    // "DISK (/)" for Linux in English.
    static const std::vector<HostText> cases = {
        {"disk card",
         [](Language l, Host h) { return metric_card_label(*find_metric_card("disk"), l, h); },
         "DISQUE (C:)", "DISK (C:)", "DISQUE (/)", "DISK (/)"},
        {"system tile title",
         [](Language l, Host h) { return summary_tiles(debian(), draw_context_for(Theme::dark, l), h)[0].title; },
         "Windows", "Windows", "Système", "System"},
        {"system tile detail",
         [](Language l, Host h) { return summary_tiles(debian(), draw_context_for(Theme::dark, l), h)[0].detail; },
         "Build 6.18.3-amd64", "Build 6.18.3-amd64", "Noyau 6.18.3-amd64", "Kernel 6.18.3-amd64"},
        {"no temperature sensor",
         [](Language l, Host h) { return temperature_line_text({}, l, h); },
         "Aucune sonde fiable n’est exposée par Windows ou les pilotes. Aucune température n’est inventée.",
         "Windows and the installed drivers expose no reliable sensor. No temperature is estimated.",
         "Aucune sonde fiable n’est exposée par le noyau (hwmon, thermal). Aucune température n’est inventée.",
         "The kernel exposes no reliable sensor (hwmon, thermal). No temperature is estimated."},
        {"quick info system before the first read",
         [](Language l, Host h) { return quick_info_rows(SystemInfo{}, "", "", "", l, h)[0].value; },
         "Windows", "Windows", "Linux", "Linux"},
        {"report system line",
         [](Language l, Host h) { return report_line(l, h, h == Host::windows ? "Windows " : l == Language::fr ? "Système" : "System "); },
         "Windows           : Debian GNU/Linux 13 (trixie)", "Windows           : Debian GNU/Linux 13 (trixie)",
         "Système           : Debian GNU/Linux 13 (trixie)", "System            : Debian GNU/Linux 13 (trixie)"},
        {"report build line",
         [](Language l, Host h) { return report_line(l, h, h == Host::windows ? "Build" : l == Language::fr ? "Noyau" : "Kernel"); },
         "Build Windows     : 6.18.3-amd64", "Build Windows     : 6.18.3-amd64", "Noyau             : 6.18.3-amd64",
         "Kernel            : 6.18.3-amd64"},
        {"window subtitle",
         [](Language l, Host h) { return t(l, h, "subtitle"); },
         "Boîte à outils Windows, lancement rapide et surveillance locale.",
         "Windows toolkit, quick launcher, and local monitor.",
         "Boîte à outils système, lancement rapide et surveillance locale.",
         "System toolkit, quick launcher, and local monitor."},
        {"advanced tools title",
         [](Language l, Host h) { return t(l, h, "advanced_title"); },
         "Boîte à outils Windows", "Windows toolbox", "Boîte à outils système", "System toolbox"},
        {"registry launcher",
         [](Language l, Host h) { return launcher_title(l, h, "regedit.exe"); },
         "Registre", "Registry Editor", "Éditeur dconf", "dconf Editor"},
        {"PowerShell launcher",
         [](Language l, Host h) { return launcher_title(l, h, "powershell.exe"); },
         "PowerShell", "PowerShell", "Terminal", "Terminal"},
        {"msconfig launcher",
         [](Language l, Host h) { return launcher_title(l, h, "msconfig.exe"); },
         "msconfig", "msconfig", "Réglages de session", "Session settings"},
        {"dxdiag launcher",
         [](Language l, Host h) { return launcher_title(l, h, "dxdiag.exe"); },
         "dxdiag", "dxdiag", "glxinfo", "glxinfo"},
        {"cleanup launcher",
         [](Language l, Host h) { return launcher_title(l, h, "__cleanup__"); },
         "Nettoyage Windows", "Windows cleanup", "Nettoyage du système", "System cleanup"},
        {"update launcher",
         [](Language l, Host h) { return launcher_title(l, h, "__windows_update__"); },
         "Windows Update", "Windows Update", "Mises à jour du système", "System updates"},
        {"cleanup window title",
         [](Language, Host h) { return std::string(kit::cleanup_title(h)); },
         "Nettoyage Windows", "Nettoyage Windows", "Nettoyage du système", "Nettoyage du système"},
        {"cleanup temporary folder note",
         [](Language, Host h) { return std::string(kit::cleanup_temp_note(h)); },
         std::string(kit::CLEANUP_TEMP_NOTE), std::string(kit::CLEANUP_TEMP_NOTE),
         "Supprime le contenu du dossier temporaire de votre session. Les fichiers encore utilisés sont ignorés ; "
         "vos documents personnels et les fichiers système ne sont pas touchés.",
         "Supprime le contenu du dossier temporaire de votre session. Les fichiers encore utilisés sont ignorés ; "
         "vos documents personnels et les fichiers système ne sont pas touchés."},
        {"startup window subtitle",
         [](Language, Host h) { return std::string(kit::startup_subtitle(h)); },
         "Activez ou désactivez les logiciels lancés avec Windows.",
         "Activez ou désactivez les logiciels lancés avec Windows.",
         "Activez ou désactivez les logiciels lancés à l’ouverture de session.",
         "Activez ou désactivez les logiciels lancés à l’ouverture de session."},
    };
    return cases;
}

// Words that name Windows or one of its own programs and places.
bool names_windows(std::string_view text) {
    // This is a substring search, not a word match: "Build 6.18.3-amd64" counts as naming Windows
    // and "Noyau 6.18.3-amd64" does not, and "C:" counts wherever it appears.
    for (std::string_view word : {"Windows", "C:", "Registre", "Registry", "PowerShell", "msconfig", "dxdiag", "Build"})
        if (text.find(word) != std::string_view::npos) return true;
    // false only when none of the eight words occurs anywhere in the text.
    return false;
}

// Every case is checked in all four language and host combinations, and SCOPED_TRACE tags each
// failure with the case name.
TEST(HostTexts, EachHostReadsItsOwnWordsInBothLanguages) {
    for (const HostText& c : host_texts()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text(Language::fr, Host::windows), c.windows_fr);
        EXPECT_EQ(c.text(Language::en, Host::windows), c.windows_en);
        EXPECT_EQ(c.text(Language::fr, Host::linux), c.linux_fr);
        EXPECT_EQ(c.text(Language::en, Host::linux), c.linux_en);
    }
}

// Linux used to be shown the Windows text of each of these.
TEST(HostTexts, LinuxNoLongerReadsTheWindowsText) {
    // For each case and language there are three checks: the Windows text must still name Windows,
    // so the list of words stays meaningful; the Linux text must differ from it; and the Linux
    // text must name none of the words.
    for (const HostText& c : host_texts()) {
        for (Language lang : {Language::fr, Language::en}) {
            // The trace reads, for example, "disk card en".
            SCOPED_TRACE(std::string(c.what) + (lang == Language::fr ? " fr" : " en"));
            // Each text is computed once, so the value printed after << is the one that was
            // compared.
            const std::string windows = c.text(lang, Host::windows), linux = c.text(lang, Host::linux);
            EXPECT_TRUE(names_windows(windows)) << windows;
            EXPECT_NE(linux, windows);
            EXPECT_FALSE(names_windows(linux)) << linux;
        }
    }
}

// The first summary tile carries the icon name, and the drawing check below compares only item
// counts, not pixels.
TEST(HostTexts, TheSystemTileDrawsNoWindowsLogoOnLinux) {
    const DrawContext fr = draw_context_for(Theme::dark, Language::fr);
    EXPECT_EQ(summary_tiles(debian(), fr, Host::windows)[0].icon, "windows");
    EXPECT_EQ(summary_tiles(debian(), fr, Host::linux)[0].icon, "system");
    draw::DisplayList logo, terminal;
    // Both icons get the same position, colour, size and palette, so any difference in item count
    // comes from the icon name alone.
    draw_system_icon(logo, "windows", 0, 0, "#38bdf8", 32, DARK_COLORS);
    draw_system_icon(terminal, "system", 0, 0, "#38bdf8", 32, DARK_COLORS);
    EXPECT_GT(terminal.items().size(), 1u);  // more than the icon's frame
    EXPECT_NE(terminal.items().size(), logo.items().size());
    // The temperatures read are shown alike on both.
    const std::vector<TemperatureReading> one = {{"CPU", "k10temp Tctl", "48 °C"}};
    // With one reading present, the host does not change the line; only the no-sensor wording in
    // the table above depends on the host.
    EXPECT_EQ(temperature_line_text(one, Language::en, Host::linux), temperature_line_text(one, Language::en, Host::windows));
}

// Duplicate keys collapse in the set, and the next test relies on that to find a key listed twice.
std::set<std::string_view> keys_of(std::span<const TextEntry> table) {
    std::set<std::string_view> keys;
    for (const TextEntry& e : table) keys.insert(e.key);
    return keys;
}

TEST(HostTexts, LinuxCatalogOverridesOnlyKnownKeysInBothLanguages) {
    // Linux keys are checked only against the keys of the French base table.
    const auto fr = keys_of(TEXTS_FR_LINUX), en = keys_of(TEXTS_EN_LINUX), all = keys_of(TEXTS_FR);
    // Both Linux tables must override the same set of keys.
    EXPECT_EQ(fr, en);
    // A set smaller than its table means the French Linux table lists some key twice.
    EXPECT_EQ(fr.size(), TEXTS_FR_LINUX.size());  // no key twice
    for (std::string_view key : fr) EXPECT_TRUE(all.count(key)) << key;
    // A key without a Linux wording reads the plain catalog there.
    EXPECT_EQ(t(Language::en, Host::linux, "refresh"), "Refresh");
    // A key found in no table comes back as the key itself.
    EXPECT_EQ(t(Language::fr, Host::linux, "no_such_key"), "no_such_key");
}

// Every catalog text that still names Windows on Linux belongs to a feature that exists only
// on Windows, whose page says so in one line (or is not shown at all).
TEST(HostTexts, CatalogNamesWindowsOnLinuxOnlyForWindowsFeatures) {
    // Keys exempt from the check below; every other base key must read with no Windows word on
    // Linux.
    const std::set<std::string_view> windows_features = {
        // The diagnostic page: one line says the checks do not apply here.
        "diagnostic", "uac", "diagnostic_windows_only",
        // Set by the Windows process source only.
        "windows_open_denied", "windows_suspend_denied", "windows_stop_timed_out",
        // The firewall page: one line says the rules do not exist here.
        "firewall_hint", "firewall_windows_only", "firewall_start_failed",
        // The context-menu card needs the registry: not built on Linux.
        "classic_menu_title", "classic_menu_modern", "classic_menu_modern_desc", "classic_disabled_message",
    };
    // A Linux lookup returns the Linux override when one exists and the base text otherwise, so
    // this loop checks what Linux shows for every key of both base tables.
    for (const auto& [lang, table] : {std::pair{Language::fr, TEXTS_FR}, std::pair{Language::en, TEXTS_EN}}) {
        for (const TextEntry& e : table) {
            if (windows_features.count(e.key)) continue;
            EXPECT_FALSE(names_windows(t(lang, Host::linux, e.key))) << e.key;
        }
    }
}

}  // namespace
}  // namespace tovrin

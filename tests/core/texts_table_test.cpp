/*
 * Checks the French and English text tables against each other and against the keys the screens
 * need. Both tables must hold the same keys once each with non-empty text. Texts must have no edge
 * spaces or trailing newline and use only known brace placeholders. A translation must keep the
 * same placeholders and newline count, and a few exact texts are spot-checked through t().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/catalog.h"
#include "core/text/texts_table.h"

namespace tovrin {
namespace {

// Keys the screens look up; a key missing here would show up on screen as its raw name.
constexpr std::string_view REQUIRED_KEYS[] = {
    "subtitle", "network_control", "enable_internet_title", "no_saved_adapter",
    "internet_action_error", "public_ip_unavailable", "public_ip_estimated", "shutdown_confirm",
    "shutdown_cancel_confirm", "update", "up_to_date", "update_available", "directx",
    "diagnostic", "diagnostic_summary", "install_all", "refresh_diagnostic", "uac",
    "uac_enable_action", "uac_disable_action", "uac_protection_off", "unknown",
    "export_system_info", "system_export_title", "system_info_title", "system_info_unavailable",
    "system_report_log_file",
    "ready", "process_select_hint", "process_publisher", "process_signature", "process_runtime",
    "process_threads", "process_path", "running_processes", "process_search", "process_details",
    "process_stop", "process_suspend", "process_open_folder", "process_copy_path",
    "process_status", "process_history", "processes", "protected_process",
    "protected_process_stop", "protected_process_suspend", "confirm",
    "terminate_process_confirm", "suspend_process_confirm", "action_denied",
    "windows_open_denied", "windows_suspend_denied", "firewall_title", "firewall_hint",
    "firewall_rules", "firewall_block_file", "firewall_block_folder", "firewall_delete_rule",
    "firewall_name", "firewall_direction", "firewall_enabled", "firewall_summary",
    "firewall_loading", "firewall_confirm_file", "firewall_confirm_folder", "firewall_no_exe",
    "firewall_done", "firewall_delete_confirm", "firewall_deleted", "firewall_no_program",
    "open", "official_downloads", "email_title", "save", "copy", "remove", "email_copied_short",
    "email_saved_short", "advanced_title", "advanced_subtitle", "device_manager",
    "disk_management", "registry_editor", "ip_config", "classic_menu_title",
    "classic_menu_enabled", "classic_menu_modern", "classic_menu_enabled_desc",
    "classic_menu_modern_desc", "enable", "disable", "restart_explorer",
    "classic_enabled_message", "classic_disabled_message", "restart_explorer_prompt",
    "classic_menu_error", "restart_explorer_error", "tool_launch_error", "ip_window_title",
    "ip_window_subtitle", "ip_loading", "ip_no_adapter", "ip_adapter", "ip_ipv4", "ip_ipv6",
    "ip_gateway", "ip_dns", "ip_dhcp", "ip_mac", "ip_enabled", "ip_disabled", "ip_copy",
    "ip_export", "ip_copied", "ip_export_title", "ip_export_saved", "remote_title",
    "download_tool", "open_download", "donation_title", "donation_text", "donation_button",
    "donation_missing_title", "donation_missing_text", "download", "installed", "to_install",
    "public_ip_wait", "public_ip", "system_info_wait", "refresh", "active",
};

// The only names allowed between braces; anything else, including an empty "{}", is reported as
// unknown.
constexpr std::string_view PLACEHOLDERS[] = {"name", "app", "path", "count",
                                             "rules", "programs", "pid", "label", "seconds", "code"};

// Pairs a language code with its entry table so each check can loop over both languages.
struct LanguageTable {
    const char* lang;
    std::span<const TextEntry> table;
};

const LanguageTable LANGUAGES[] = {{"fr", TEXTS_FR}, {"en", TEXTS_EN}};

// Keeps table order and any duplicates, which the key tests rely on to count repeats.
std::vector<std::string_view> keys_of(std::span<const TextEntry> table) {
    std::vector<std::string_view> out;
    for (const auto& e : table) out.push_back(e.key);
    return out;
}

// The placeholder names a text holds, or the first brace that is not a known placeholder.
struct Scan {
    // A multiset, so a placeholder used twice must also appear twice in the translation.
    std::multiset<std::string> names;
    // Empty when the text is well formed; otherwise the first problem found.
    std::string error;
};

// Scans left to right. A '}' outside a placeholder is an error, and each '{' must reach a '}'
// before any other brace. For example, "{{name}}" fails at once because the first '{' meets
// another '{'.
Scan scan_placeholders(std::string_view text) {
    Scan out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '}') {
            out.error = "stray '}'";
            return out;
        }
        if (text[i] != '{') {
            ++i;
            continue;
        }
        auto close = text.find_first_of("{}", i + 1);
        if (close == std::string_view::npos || text[close] != '}') {
            out.error = "unclosed '{'";
            return out;
        }
        // The name between the braces, which is empty for "{}".
        auto name = text.substr(i + 1, close - i - 1);
        if (std::find(std::begin(PLACEHOLDERS), std::end(PLACEHOLDERS), name) ==
            std::end(PLACEHOLDERS)) {
            out.error = "unknown placeholder {" + std::string(name) + "}";
            return out;
        }
        out.names.emplace(name);
        // Resumes after the closing brace, so text between placeholders is scanned again.
        i = close + 1;
    }
    return out;
}

// Checks that each table has no duplicate or empty key. Sorted set differences then report any key
// found in only one language.
TEST(TextsTable, BothLanguagesHoldTheSameKeysOnce) {
    for (const auto& [lang, table] : LANGUAGES) {
        auto keys = keys_of(table);
        std::set<std::string_view> unique(keys.begin(), keys.end());
        EXPECT_EQ(unique.size(), keys.size()) << lang << " has a duplicated key";
        for (auto key : keys) EXPECT_FALSE(key.empty()) << lang;
    }
    auto fr = keys_of(TEXTS_FR);
    auto en = keys_of(TEXTS_EN);
    std::sort(fr.begin(), fr.end());
    std::sort(en.begin(), en.end());
    std::vector<std::string_view> only_fr, only_en;
    std::set_difference(fr.begin(), fr.end(), en.begin(), en.end(), std::back_inserter(only_fr));
    std::set_difference(en.begin(), en.end(), fr.begin(), fr.end(), std::back_inserter(only_en));
    for (auto k : only_fr) ADD_FAILURE() << "only in French: " << k;
    for (auto k : only_en) ADD_FAILURE() << "only in English: " << k;
    // The lookup maps are built from the tables; a lost entry would mean a silent overwrite.
    EXPECT_EQ(TEXTS().at("fr").size(), TEXTS_FR.size());
    EXPECT_EQ(TEXTS().at("en").size(), TEXTS_EN.size());
}

TEST(TextsTable, HoldsEveryRequiredKey) {
    for (const auto& [lang, table] : LANGUAGES) {
        auto keys = keys_of(table);
        for (auto key : REQUIRED_KEYS) {
            EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end())
                << lang << " lacks " << key;
        }
    }
}

TEST(TextsTable, TextsAreWellFormedAndTranslationsKeepTheirPlaceholders) {
    const auto& fr = TEXTS().at("fr");
    const auto& en = TEXTS().at("en");
    for (const auto& [lang, table] : LANGUAGES) {
        for (const auto& e : table) {
            EXPECT_FALSE(e.text.empty()) << lang << " " << e.key;
            // Skips the edge checks for empty text, where front() and back() could not be called.
            if (e.text.empty()) continue;
            EXPECT_NE(e.text.front(), ' ') << lang << " " << e.key;
            EXPECT_NE(e.text.back(), ' ') << lang << " " << e.key;
            EXPECT_NE(e.text.back(), '\n') << lang << " " << e.key;
            auto scan = scan_placeholders(e.text);
            EXPECT_TRUE(scan.error.empty()) << lang << " " << e.key << ": " << scan.error;
        }
    }
    for (const auto& [key, fr_text] : fr) {
        auto it = en.find(key);
        if (it == en.end()) continue;  // reported by the key-set test
        const auto& en_text = it->second;
        // Compares placeholder multisets and newline counts, so a translation keeps both the names
        // and the line layout.
        EXPECT_EQ(scan_placeholders(fr_text).names, scan_placeholders(en_text).names) << key;
        EXPECT_EQ(std::count(fr_text.begin(), fr_text.end(), '\n'),
                  std::count(en_text.begin(), en_text.end(), '\n'))
            << key;
    }
}

// "{nom}" is unknown, "{name" is unclosed, "name}" has a stray closing brace and "{{name}}" nests.
TEST(TextsTable, PlaceholderScanRejectsBadBraces) {
    EXPECT_TRUE(scan_placeholders("{app} et {name}").error.empty());
    EXPECT_FALSE(scan_placeholders("{nom}").error.empty());
    EXPECT_FALSE(scan_placeholders("{name").error.empty());
    EXPECT_FALSE(scan_placeholders("name}").error.empty());
    EXPECT_FALSE(scan_placeholders("{{name}}").error.empty());
}

struct Spot {
    const char* key;
    const char* fr;
    const char* en;
};

// Exact texts with typographic apostrophes, quotes and dashes, checked through t() for each
// language.
TEST(TextsTable, TextsThatAreEasyToMistype) {
    const Spot spots[] = {
        {"public_ip_wait", "IP publique : localisation en attente", "Public IP: location pending"},
        {"no_saved_adapter",
         "{app} n’a pas encore de carte réseau mémorisée. Coupez Internet une première fois avec "
         "{app} afin d’identifier la carte à réactiver.",
         "{app} does not have a saved network adapter yet. Disconnect Internet once with {app} "
         "so it can identify the adapter to reconnect."},
        {"shutdown_confirm", "Programmer l'extinction forcée du PC dans {label} ?",
         "Schedule forced shutdown in {label}?"},
        {"uac_disable_action", "Désactiver l’UAC", "Disable UAC"},
        {"to_install", "À installer", "Install"},
        {"process_search", "Rechercher un processus...", "Search process..."},
        {"terminate_process_confirm", "Terminer le processus ?\n\n{name}\nPID {pid}",
         "Terminate this process?\n\n{name}\nPID {pid}"},
        {"firewall_confirm_folder",
         "Bloquer tous les exécutables trouvés dans ce dossier ?\n\n{path}\n\n"
         "Exécutables détectés : {count}\nRègles créées : {rules}",
         "Block every executable found in this folder?\n\n{path}\n\n"
         "Executables found: {count}\nRules created: {rules}"},
        {"firewall_summary", "{rules} règles de blocage – {programs} programmes isolés",
         "{rules} block rules - {programs} isolated programs"},
        {"classic_menu_enabled_desc", "Clic droit complet sans « Afficher plus d’options »",
         "Full context menu without “Show more options”"},
        {"email_copied_short", "Copié !", "Copied!"},
        {"process_signature", "Signature", "Signature"},
    };
    for (const auto& s : spots) {
        EXPECT_EQ(t(Language::fr, s.key), s.fr) << s.key;
        EXPECT_EQ(t(Language::en, s.key), s.en) << s.key;
    }
}

}  // namespace
}  // namespace tovrin

/*
 * Turns the JSON that a PowerShell script prints into FirewallRule records, and builds the table's
 * ordering, display values, sorting and summary. A rule made here is named from its executable
 * path: OWN_FIREWALL_RULE_PREFIX, a cleaned file stem, and the first ten hex digits of the SHA-1
 * of the lower-cased path, with OUT and IN suffixes. The block script and the check of expected
 * names both call firewall_rule_names, so the same path always gives the same names. A folder walk
 * collects .exe files, refusing folders that pass its limits.
 */
#include "core/text/json_member.h"
#include "core/firewall/firewall_rules.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/text/catalog.h"
#include "core/programs/elevated_runner.h"
#include "core/text/case_fold.h"
#include "core/text/outside_json.h"
#include "core/text/sha1.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"

namespace tovrin {

namespace {

// The rule list is two levels deep; anything much deeper is not it, and is never built.
constexpr int MAX_RULES_NESTING = 8;

// A missing or non-text member gives an empty string.
std::string member_text(const nlohmann::json& object, const char* key) {
    return json_text(object, key).value_or(std::string());
}

// Code points counted as blank: kept inside a stem, trimmed from its ends.
bool is_blank(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letters and digits of every script, numerals included: exact for Latin, Greek and Cyrillic;
// elsewhere the punctuation, symbol, mark and private blocks are what is left out.
bool is_letter_or_digit(char32_t c) {
    // In ASCII only digits and letters count; any underscore, dot or hyphen is allowed separately
    // by rule_stem.
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (c < 0xC0)
        return c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA || (c >= 0xBC && c <= 0xBE);
    if (c < 0x2B0) return c != 0xD7 && c != 0xF7;
    if (c < 0x300)
        return (c <= 0x2C1) || (c >= 0x2C6 && c <= 0x2D1) || (c >= 0x2E0 && c <= 0x2E4) || c == 0x2EC || c == 0x2EE;
    if (c < 0x370) return false;  // combining marks
    if (c < 0x400) return c != 0x375 && c != 0x37E && c != 0x384 && c != 0x385 && c != 0x387 && c != 0x3F6;
    if (c < 0x530) return c != 0x482 && !(c >= 0x483 && c <= 0x489);
    if (c >= 0x2000 && c < 0x2C00) return (c >= 0x2070 && c <= 0x209C && c != 0x207A && c != 0x207B) ||
                                          (c >= 0x2150 && c <= 0x2189) || (c >= 0x2460 && c <= 0x249B);
    if (c >= 0x3000 && c < 0x3040) return (c >= 0x3005 && c <= 0x3007) || (c >= 0x3021 && c <= 0x3029);
    if (c >= 0xE000 && c < 0xF900) return false;
    if (c >= 0xFE00 && c < 0xFE70) return false;
    if (c >= 0xFF00 && c < 0xFF66)
        return (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
    if (c >= 0xFFF0 && c <= 0xFFFF) return false;
    if (c >= 0x1F000 && c < 0x1FB00) return false;
    if (c >= 0xE0000) return false;
    // Anything not excluded by a range above counts as a letter or digit.
    return true;
}

std::string last_component(std::string_view path) {
    // Both separators are searched, so paths written with forward slashes work too.
    const auto at = path.find_last_of("\\/");
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string file_stem(std::string_view path) {
    std::string name = last_component(path);
    const auto dot = name.rfind('.');
    // The extension goes only when the dot is neither first nor last: "setup.exe" gives "setup",
    // while ".profile" and "app." stay whole.
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) name.resize(dot);
    return name;
}

std::string rule_stem(std::string_view path) {
    std::string stem = file_stem(path);
    if (stem.empty()) stem = "programme";
    std::u32string kept;
    for (char32_t c : utf8_to_utf32(stem)) {
        // Other characters become underscores: "my-app(1).exe" gives "my-app_1_".
        const bool keep = is_letter_or_digit(c) || is_blank(c) || c == U'-' || c == U'_' || c == U'.';
        kept += keep ? c : U'_';
    }
    std::size_t first = 0, last = kept.size();
    while (first < last && is_blank(kept[first])) ++first;
    while (last > first && is_blank(kept[last - 1])) --last;
    // After trimming, at most 48 code points are kept, counted in code points rather than bytes.
    kept = kept.substr(first, std::min<std::size_t>(last - first, 48));
    std::string out;
    for (char32_t c : kept) out += utf8_of(c);
    // A stem that ends up empty falls back to "programme", as an empty file stem does.
    return out.empty() ? std::string("programme") : out;
}

std::string lower(std::string_view text) { return to_lower_unicode(text); }

}  // namespace

// Lists only Block rules of the active store. A rule with several application filters yields one
// item per program; one with none yields an item with an empty Program.
const std::string& firewall_rules_script() {
    static const std::string script =
        "\n"
        "$items = @()\n"
        "Get-NetFirewallRule -PolicyStore ActiveStore -ErrorAction SilentlyContinue |\n"
        "  Where-Object { $_.Action -eq 'Block' } |\n"
        "  ForEach-Object {\n"
        "    $rule = $_\n"
        "    $apps = @(Get-NetFirewallApplicationFilter -AssociatedNetFirewallRule $rule -ErrorAction "
        "SilentlyContinue)\n"
        "    if ($apps.Count -eq 0) {\n"
        "      $items += [PSCustomObject]@{\n"
        "        Name=$rule.DisplayName; Direction=$rule.Direction.ToString(); Action=$rule.Action.ToString();\n"
        "        Enabled=$rule.Enabled.ToString(); Profile=$rule.Profile.ToString(); Program=''\n"
        "      }\n"
        "    } else {\n"
        "      foreach ($app in $apps) {\n"
        "        $items += [PSCustomObject]@{\n"
        "          Name=$rule.DisplayName; Direction=$rule.Direction.ToString(); Action=$rule.Action.ToString();\n"
        "          Enabled=$rule.Enabled.ToString(); Profile=$rule.Profile.ToString(); Program=$app.Program\n"
        "        }\n"
        "      }\n"
        "    }\n"
        "  }\n"
        "$items | ConvertTo-Json -Compress\n";
    return script;
}

std::optional<std::vector<FirewallRule>> parse_firewall_rules(std::string_view output) {
    std::string text = trim(output);
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    // The BOM is looked for after trimming, and the text is trimmed again once it is removed.
    if (text.starts_with(BOM)) text = trim(std::string_view(text).substr(BOM.size()));
    std::vector<FirewallRule> rules;
    // Empty output means there are no blocking rules: an empty list, not a failure.
    if (text.empty()) return rules;
    const nlohmann::json value = parse_outside_json(text, MAX_RULES_NESTING);
    // Text that does not parse, or a bare scalar, is a failure. A lone object is taken as a
    // one-rule list, which is how ConvertTo-Json prints a single item.
    if (value.is_discarded() || !(value.is_array() || value.is_object())) return std::nullopt;
    const auto add = [&rules](const nlohmann::json& o) {
        // Elements that are not objects are skipped.
        if (!o.is_object()) return;
        rules.push_back({member_text(o, "Name"), member_text(o, "Direction"), member_text(o, "Action"),
                         member_text(o, "Enabled"), member_text(o, "Profile"), member_text(o, "Program")});
    };
    if (value.is_object()) {
        add(value);
    } else {
        for (const auto& element : value) add(element);
    }
    return rules;
}

bool is_own_firewall_rule(std::string_view name) { return name.starts_with(OWN_FIREWALL_RULE_PREFIX); }

void order_firewall_rules(std::vector<FirewallRule>& rules) {
    struct Key {
        bool other;
        std::string name;
        const FirewallRule* rule;
    };
    std::vector<Key> keys;
    keys.reserve(rules.size());
    // The pointers stay valid because rules is not touched until the final move.
    for (const auto& r : rules) keys.push_back({!is_own_firewall_rule(r.name), lower(r.name), &r});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        // Own rules come first, then rules ordered by case-folded name, then by the direction text
        // as read.
        if (a.other != b.other) return !a.other;
        if (a.name != b.name) return a.name < b.name;
        return a.rule->direction < b.rule->direction;
    });
    std::vector<FirewallRule> ordered;
    ordered.reserve(rules.size());
    for (const auto& k : keys) ordered.push_back(*k.rule);
    rules = std::move(ordered);
}

std::string firewall_rule_base_name(std::string_view path) {
    // The path is lower-cased before hashing, so "C:\App.exe" and "c:\app.exe" get the same names.
    const std::string digest = sha1_hex(lower(path)).substr(0, 10);
    return std::string(OWN_FIREWALL_RULE_PREFIX) + " - " + rule_stem(path) + " - " + digest;
}

std::pair<std::string, std::string> firewall_rule_names(std::string_view path) {
    const std::string base = firewall_rule_base_name(path);
    return {base + " - OUT", base + " - IN"};
}

std::string firewall_block_script(const std::vector<std::string>& paths) {
    std::string script =
        "$ErrorActionPreference = 'SilentlyContinue'\n"
        "Set-NetFirewallProfile -Profile Domain,Private,Public -Enabled True";
    for (const auto& path : paths) {
        const auto [out_name, in_name] = firewall_rule_names(path);
        for (const auto& [name, direction] : {std::pair{out_name, "Outbound"}, std::pair{in_name, "Inbound"}}) {
            // Removing by the same display name first means blocking a file again leaves one pair
            // of rules, not a duplicate.
            script += "\nRemove-NetFirewallRule -DisplayName " + ps_quote(name) + " -ErrorAction SilentlyContinue";
            script += "\nNew-NetFirewallRule -DisplayName " + ps_quote(name) + " -Direction " + direction +
                      " -Program " + ps_quote(path) + " -Action Block -Profile Any -Enabled True -Description " +
                      ps_quote("Created by Tovrin") + " | Out-Null";
        }
    }
    return script;
}

std::string firewall_delete_script(std::string_view name) {
    return "Remove-NetFirewallRule -DisplayName " + ps_quote(name) + " -ErrorAction SilentlyContinue";
}

FirewallProgramParts firewall_program_parts(std::string_view program, Language lang) {
    const std::string text(program);
    // A blank program shows the localised no-program label, with "-" for both folder and path.
    if (trim(text).empty()) return {t(lang, "firewall_no_program"), "-", "-"};
    std::string_view trimmed = text;
    while (trimmed.size() > 1 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.remove_suffix(1);
    const auto at = trimmed.find_last_of("\\/");
    std::string application(at == std::string_view::npos ? trimmed : trimmed.substr(at + 1));
    // A program like "\" leaves nothing after its last separator, so the whole text is shown.
    if (application.empty()) application = text;
    std::string folder = "-";
    if (at != std::string_view::npos) {
        std::string parent(trimmed.substr(0, at));
        // "C:" alone, or a run of separators, names no folder.
        const auto up = parent.find_last_of("\\/");
        std::string name = up == std::string::npos ? parent : parent.substr(up + 1);
        const bool drive = up == std::string::npos && name.size() == 2 && name[1] == ':';
        // "C:\Tools\app.exe" gives the folder "Tools"; "C:\app.exe" has the parent "C:", a drive,
        // so the folder stays "-".
        if (!name.empty() && name != "." && !drive) folder = name;
    }
    return {folder, application, text};
}

std::string display_firewall_value(std::string_view category, std::string_view value, Language lang) {
    // Matching is case-insensitive. An unknown value is shown as given, and an empty translation
    // falls back to it too.
    const std::string key = lower(value);
    struct Entry {
        std::string_view category, value, fr, en;
    };
    static constexpr Entry TABLE[] = {
        {"direction", "inbound", "Entrant", "Inbound"},
        {"direction", "outbound", "Sortant", "Outbound"},
        {"direction", "any", "Les deux", "Both"},
        {"direction", "notconfigured", "Non configuré", ""},
        {"enabled", "true", "Règle active", "Rule active"},
        {"enabled", "false", "Règle inactive", "Rule inactive"},
        {"enabled", "notconfigured", "Non configuré", ""},
    };
    for (const auto& e : TABLE) {
        if (e.category != category || e.value != key) continue;
        const std::string_view shown = pick(lang, e.fr, e.en);
        return shown.empty() ? std::string(value) : std::string(shown);
    }
    return std::string(value);
}

std::array<std::string, 6> firewall_row_values(const FirewallRule& rule, Language lang) {
    auto parts = firewall_program_parts(rule.program, lang);
    // The order here fixes the column indexes: folder, application, path, direction, enabled,
    // name.
    return {std::move(parts.folder),
            std::move(parts.application),
            std::move(parts.path),
            display_firewall_value("direction", rule.direction, lang),
            display_firewall_value("enabled", rule.enabled, lang),
            rule.name};
}

void sort_firewall_rules_by(std::vector<FirewallRule>& rules, std::size_t column, bool descending, Language lang) {
    if (column >= FIREWALL_COLUMNS.size()) return;
    std::vector<std::pair<std::string, FirewallRule>> keyed;
    keyed.reserve(rules.size());
    // The key is the lower-cased text of the shown column in the current language, so the sort
    // follows what the table displays.
    for (auto& r : rules) keyed.emplace_back(lower(firewall_row_values(r, lang)[column]), std::move(r));
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        // Descending only flips the comparison; the sort stays stable, so ties keep their previous
        // order.
        return descending ? b.first < a.first : a.first < b.first;
    });
    rules.clear();
    for (auto& [key, r] : keyed) rules.push_back(std::move(r));
}

std::string firewall_summary(const std::vector<FirewallRule>& rules, Language lang) {
    std::set<std::string> programs;
    for (const auto& r : rules)
        if (!r.program.empty()) programs.insert(lower(r.program));
    return fill_placeholders(t(lang, "firewall_summary"),
                             {{"rules", std::to_string(rules.size())}, {"programs", std::to_string(programs.size())}});
}

FolderExecutables find_folder_executables(const std::filesystem::path& folder, std::size_t max_executables,
                                          std::size_t max_entries) {
    namespace fs = std::filesystem;
    FolderExecutables found;
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    // A folder that cannot be resolved, or is not a directory, gives an empty result with no limit
    // passed.
    if (ec || !fs::is_directory(root, ec)) return found;
    std::map<std::string, fs::path> by_lower;
    std::size_t entries = 0;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) return found;
    // increment(ec) reports errors instead of throwing them.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            // An unreadable sub-folder: step over it rather than stop the whole walk.
            ec.clear();
            continue;
        }
        // Every entry counts, folders included, before any filter, and passing max_entries ends
        // the whole walk.
        if (++entries > max_entries) {
            found.over = FolderExecutables::Limit::entries;
            return found;
        }
        std::error_code entry_ec;
        const fs::file_status status = it->symlink_status(entry_ec);
        // Symlinks are skipped; without follow_directory_symlink the iterator never descends into
        // linked folders.
        if (entry_ec || fs::is_symlink(status)) continue;  // never entered nor taken
        if (!fs::is_regular_file(status)) continue;
        const std::string path = windows_path_text(it->path());
        // The extension match ignores case.
        if (!lower(path).ends_with(".exe")) continue;
        // Keying by the lower-cased path merges case variants and makes the result come out sorted
        // by that key.
        by_lower.emplace(lower(path), it->path());
        // One executable past the limit refuses the whole folder.
        if (by_lower.size() > max_executables) {
            found.over = FolderExecutables::Limit::executables;
            return found;
        }
    }
    for (auto& [key, path] : by_lower) found.paths.push_back(std::move(path));
    return found;
}

std::string windows_path_text(const std::filesystem::path& path) {
    // Non-ASCII characters stay as UTF-8 bytes; every separator becomes a backslash.
    const std::u8string text = path.u8string();
    std::string out(text.begin(), text.end());
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

}  // namespace tovrin

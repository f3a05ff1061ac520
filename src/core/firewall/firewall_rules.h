#pragma once
// Windows Firewall block rules: the read script and its JSON, the program's own rule names,
// the block and delete scripts, the table's texts and orders, and the folder walk.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app/language.h"

namespace tovrin {

// One (block rule, application filter) pair as Windows gives it; empty when it gives nothing.
struct FirewallRule {
    std::string name;
    std::string direction;
    std::string action;
    std::string enabled;
    std::string profile;
    std::string program;
    bool operator==(const FirewallRule&) const = default;
};

inline constexpr std::string_view OWN_FIREWALL_RULE_PREFIX = "Tovrin - Block";
inline constexpr double FIREWALL_READ_TIMEOUT_SECONDS = 12;
// A machine has hundreds of rules, a few hundred bytes each; more is not a rule list.
inline constexpr std::size_t FIREWALL_MAX_OUTPUT_BYTES = std::size_t{16} << 20;
// Past this many, one elevated script would run for hours: the folder is refused whole.
inline constexpr std::size_t MAX_FOLDER_EXECUTABLES = 5000;
// Entries a folder walk looks at before it gives up (a drive root, a mirror of a network).
inline constexpr std::size_t MAX_FOLDER_ENTRIES = 200000;
// The table's columns in order; the sort key of each is its index here.
inline constexpr std::array<std::string_view, 6> FIREWALL_COLUMNS = {"folder", "app", "path",
                                                                     "direction", "enabled", "name"};

// The read script given after -Command; it begins and ends with a line break.
const std::string& firewall_rules_script();

struct FirewallRead {
    std::vector<FirewallRule> rules;
    std::optional<std::string> error;  // set: the read failed and rules is empty
};

// ConvertTo-Json -Compress output: empty means no rules, one object a list of one, entries
// that are not objects skipped, missing or null members empty, non-text values as their
// JSON text. None when the output is not JSON or is JSON of another shape.
std::optional<std::vector<FirewallRule>> parse_firewall_rules(std::string_view output);

bool is_own_firewall_rule(std::string_view name);
// The program's own rules first, then by lower-cased name, then by direction; stable.
void order_firewall_rules(std::vector<FirewallRule>& rules);

// "Tovrin - Block - <stem> - <10 hex digits of SHA-1>" for an executable path in Windows form.
std::string firewall_rule_base_name(std::string_view path);
// The outbound and the inbound rule names of a path.
std::pair<std::string, std::string> firewall_rule_names(std::string_view path);

// Switches the firewall on and replaces the two rules of each path, outbound first.
std::string firewall_block_script(const std::vector<std::string>& paths);
std::string firewall_delete_script(std::string_view name);

struct FirewallProgramParts {
    std::string folder, application, path;
};
FirewallProgramParts firewall_program_parts(std::string_view program, Language lang);
// "direction" and "enabled" values in the words of lang; unmapped values unchanged.
std::string display_firewall_value(std::string_view category, std::string_view value, Language lang);
// The six shown texts of a rule, in FIREWALL_COLUMNS order.
std::array<std::string, 6> firewall_row_values(const FirewallRule& rule, Language lang);
// Reorders rules by the shown text of column (lower-cased), stable; out-of-range does nothing.
void sort_firewall_rules_by(std::vector<FirewallRule>& rules, std::size_t column, bool descending, Language lang);
// Rule count and distinct non-empty programs compared in lower case.
std::string firewall_summary(const std::vector<FirewallRule>& rules, Language lang);

struct FolderExecutables {
    std::vector<std::filesystem::path> paths;  // sorted by lower-cased path, case duplicates merged
    // Which limit the folder went past; paths is then empty.
    enum class Limit { none, executables, entries } over = Limit::none;
};
// Every regular file ending in ".exe" (any case) below folder; links are neither followed nor
// taken, unreadable parts skipped, a failing walk gives nothing.
FolderExecutables find_folder_executables(const std::filesystem::path& folder,
                                          std::size_t max_executables = MAX_FOLDER_EXECUTABLES,
                                          std::size_t max_entries = MAX_FOLDER_ENTRIES);

// The path as UTF-8 with backslash separators, the form rule names and scripts use.
std::string windows_path_text(const std::filesystem::path& path);

}  // namespace tovrin

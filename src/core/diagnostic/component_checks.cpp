/*
 * Decides, from registry values and the Windows uninstall list alone, whether DirectX and each
 * Visual C++ runtime generation is present and current, and builds the UAC command and question.
 * Each runtime row gathers candidate version strings from its VC\Runtimes key in both registry
 * views and from matching uninstall entries, keeps the highest by field-by-field numeric
 * comparison, and compares it with the generation's target. ComponentChecks holds the uninstall
 * list, reusing it for up to max_age unless forced, and times that cache with an injected clock
 * or, when none is given, the steady clock.
 */
#include "core/diagnostic/component_checks.h"

#include <algorithm>

#include "core/app/constants.h"
#include "core/text/strings.h"

namespace tovrin {

namespace {

constexpr RegistryHive HKLM = RegistryHive::local_machine;
constexpr RegistryHive HKCU = RegistryHive::current_user;
// The process is 64-bit: its own view is the 64-bit one.
constexpr RegistryView OWN_VIEW = RegistryView::view_64;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// True as soon as one part is found; an empty list of parts gives false.
bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return contains(text, p); });
}

// Every row starts in the missing state: warn, the download action, the to_install status and
// value_to_install set so the drawn value is catalog text; callers overwrite these fields once
// something is found.
CheckResult to_install_row(std::string label) {
    CheckResult r;
    r.label = std::move(label);
    r.value_to_install = true;
    r.state = "warn";
    r.action_text = "download";
    r.status_text = "to_install";
    return r;
}

}  // namespace

std::optional<std::string> get_vc_target_version(std::string_view label, std::string_view arch) {
    // Only 2005 differs by architecture; any label not listed, 2015-2022 included, has no target,
    // so any version found for it counts as current.
    if (label == "2005") return std::string(arch == "x64" ? "8.0.61000" : "8.0.61001");
    if (label == "2008") return std::string("9.0.30729.5677");
    if (label == "2010") return std::string("10.0.40219");
    if (label == "2012") return std::string("11.0.61030.0");
    if (label == "2013") return std::string("12.0.40664.0");
    return std::nullopt;
}

// Splits on '.' or ',' and keeps each digit run as one number, ignoring every other character:
// "12.0.40664.0" gives {12,0,40664,0} and "v 1.2b" gives {1,2}. Empty fields are dropped, not read
// as zero ("1..2" gives {1,2}), and an ignored character does not split a run ("1 2" reads as 12).
std::optional<VersionValue> normalize_version(std::string_view text) {
    VersionValue numbers;
    bool has_digit = false;
    long long number = 0;
    auto flush = [&] {
        if (has_digit) numbers.push_back(number);
        has_digit = false;
        number = 0;
    };
    for (char c : text) {
        if (c == '.' || c == ',') {
            flush();
        } else if (c >= '0' && c <= '9') {
            has_digit = true;
            // A run of digits past what fits stays at the ceiling instead of wrapping.
            constexpr long long CEILING = 1'000'000'000'000'000'000LL;
            // Below CEILING/10, number*10+9 stays under about 1e18, well inside long long; once
            // that threshold is reached every further digit pins the field at CEILING.
            number = number >= CEILING / 10 ? CEILING : number * 10 + (c - '0');
        }
    }
    flush();
    // Text without any digit, such as an empty string or "unknown", has no version.
    if (numbers.empty()) return std::nullopt;
    return numbers;
}

// Missing trailing fields read as zero, so {10,0} equals {10} and {10,0,1} is greater; the first
// differing field decides.
int compare_versions(const VersionValue& a, const VersionValue& b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const long long x = i < a.size() ? a[i] : 0;
        const long long y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Only a strictly greater value replaces the current best, so on a tie the earlier text is
// returned ("10.0" before "10" wins). Empty input, or input where nothing normalises, gives none.
std::optional<std::string> best_version(const std::vector<std::string>& texts) {
    std::optional<std::string> best;
    std::optional<VersionValue> best_value;
    for (const std::string& text : texts) {
        auto value = normalize_version(text);
        if (!value) continue;
        if (!best_value || compare_versions(*value, *best_value) > 0) {
            best = text;
            best_value = std::move(value);
        }
    }
    return best;
}

// 2015-2022 runtimes are listed under several year names or a v14 tag, so any of them matches; any
// other label must appear as a substring of the lowercased display name.
bool vc_label_matches(std::string_view label, std::string_view lowered_name) {
    if (label == "2015-2022") return contains_any(lowered_name, {"2015", "2017", "2019", "2022", "v14"});
    return contains(lowered_name, label);
}

// Names without any 64-bit marker count as x86, except Itanium names, which match neither
// architecture; any arch other than "x64" is treated as x86.
bool vc_arch_matches(std::string_view arch, std::string_view lowered_name) {
    const bool is_64 = contains_any(lowered_name, {"x64", "x 64", "64-bit", "64 bit", "(64)"});
    const bool itanium = contains_any(lowered_name, {"ia64", "itanium"});
    if (arch == "x64") return is_64;
    return !is_64 && !itanium;
}

// Any non-empty Version string under the DirectX key marks it installed and is shown as the value;
// a missing or empty value keeps the to_install row. This row's action opens the DirectX page
// rather than running an installer.
CheckResult check_directx(const Registry& registry) {
    const auto version =
        registry.text(HKLM, "SOFTWARE\\Microsoft\\DirectX", "Version", RegistryView::view_64);
    CheckResult r = to_install_row("DirectX");
    r.action = CheckAction::open_directx_page;
    if (version && !version->empty()) {
        r.value = *version;
        r.value_to_install = false;
        r.state = "good";
        r.status_text = "installed";
    }
    return r;
}

// An entry counts only when its lowercased name contains "visual c++" and passes both the label
// and the arch test. Its display version is used, or else the display name, whose digits then
// compete in best_version like a version.
std::vector<std::string> find_vc_uninstall_versions(std::string_view label, std::string_view arch,
                                                    const std::vector<UninstallEntry>& entries) {
    std::vector<std::string> found;
    for (const UninstallEntry& entry : entries) {
        const std::string lowered = to_lower_ascii(entry.display_name);
        if (!contains(lowered, "visual c++") || !vc_label_matches(label, lowered) || !vc_arch_matches(arch, lowered)) {
            continue;
        }
        found.push_back(entry.display_version ? *entry.display_version : entry.display_name);
    }
    return found;
}

CheckResult check_vc_runtime_version(const Registry& registry, std::string_view arch, const VcRuntimeItem& item,
                                     const std::vector<UninstallEntry>& entries) {
    // For example the 2013 x64 row reads SOFTWARE\Microsoft\VisualStudio\12.0\VC\Runtimes\x64.
    const std::string key =
        "SOFTWARE\\Microsoft\\VisualStudio\\" + std::string(item.key_version) + "\\VC\\Runtimes\\" + std::string(arch);
    std::vector<std::string> candidates;
    // Both registry views are read; a view contributes only when Installed is the integer 1, and
    // then only a non-empty Version string.
    for (RegistryView view : {RegistryView::view_64, RegistryView::view_32}) {
        const auto installed = registry.value(HKLM, key, "Installed", view);
        const auto* flag = installed ? std::get_if<std::uint64_t>(&*installed) : nullptr;
        if (!flag || *flag != 1) continue;
        const auto version = registry.text(HKLM, key, "Version", view);
        if (version && !version->empty()) candidates.push_back(*version);
    }
    // Uninstall candidates go after the registry ones, so on an equal version the registry text is
    // the one shown.
    for (std::string& text : find_vc_uninstall_versions(item.label, arch, entries)) candidates.push_back(std::move(text));

    CheckResult r = to_install_row("Visual C++ " + std::string(item.label) + " " + std::string(arch));
    r.vc_label = item.label;
    r.arch = arch;
    r.installer_prefix = item.installer_prefix;
    const auto best = best_version(candidates);
    // With no candidate at all, the to_install row with its download action is returned unchanged.
    if (!best) return r;
    r.value_to_install = false;
    r.state = "good";
    r.action_text = "download";
    // Three outcomes: no target gives installed; a best below target gives update_available in
    // warn with "best  ->  target" as value; otherwise up_to_date. Example: 2013 x64 at
    // "12.0.30501.0" against 12.0.40664.0 differs at the third field, 30501 < 40664, so it offers
    // the update.
    const auto target = get_vc_target_version(item.label, arch);
    if (!target) {
        r.value = *best;
        r.status_text = "installed";
    } else if (compare_versions(*normalize_version(*best), *normalize_version(*target)) < 0) {
        r.value = *best + "  ->  " + *target;
        r.state = "warn";
        r.action_text = "update";
        r.status_text = "update_available";
    } else {
        r.value = *best;
        r.status_text = "up_to_date";
    }
    return r;
}

// Reads the native and WOW6432Node uninstall keys under both the machine and user hives, all
// through the 64-bit view, so 32-bit programs are reached through the explicit WOW6432Node path.
// Subkeys without DisplayName are skipped, and an empty DisplayVersion is stored as none.
std::vector<UninstallEntry> iter_uninstall_entries(const Registry& registry) {
    static constexpr std::string_view PATHS[] = {
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
        "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    };
    std::vector<UninstallEntry> entries;
    for (RegistryHive hive : {HKLM, HKCU}) {
        for (std::string_view path : PATHS) {
            const std::string parent(path);
            for (const std::string& sub : registry.subkey_names(hive, parent, OWN_VIEW)) {
                const std::string key = parent + "\\" + sub;
                auto name = registry.text(hive, key, "DisplayName", OWN_VIEW);
                if (!name) continue;
                auto version = registry.text(hive, key, "DisplayVersion", OWN_VIEW);
                if (version && version->empty()) version.reset();
                entries.push_back({std::move(*name), std::move(version)});
            }
        }
    }
    return entries;
}

// Only an integer-typed EnableLUA counts; a missing value or one of any other type gives none.
std::optional<long long> get_uac_value(const Registry& registry) {
    const auto value = registry.value(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                                      "EnableLUA", OWN_VIEW);
    const auto* number = value ? std::get_if<std::uint64_t>(&*value) : nullptr;
    if (!number) return std::nullopt;
    return static_cast<long long>(*number);
}

// A PowerShell command line writing EnableLUA as 1 or 0 under HKLM; DiagnosticFeature::set_uac
// runs it through the elevated runner.
std::string uac_command(bool enabled) {
    return std::string("Set-ItemProperty -Path 'HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System' "
                       "-Name EnableLUA -Value ") +
           (enabled ? "1" : "0");
}

std::string uac_question(bool enabled) {
    return std::string(APP_NAME) + " va " + (enabled ? "activer" : "desactiver") +
           " l'UAC Windows.\n\nUne confirmation administrateur sera demandee et un redemarrage peut etre necessaire.";
}

// A null clock is replaced by the steady clock, so clock_ is always callable.
ComponentChecks::ComponentChecks(const Registry& registry, MonotonicClock clock)
    : registry_(registry), clock_(clock ? std::move(clock) : MonotonicClock([] { return std::chrono::steady_clock::now(); })) {}

// The cache is reused when it exists, force is false and its age is at most max_age, inclusive;
// otherwise the registry is read again, the time stamped and uninstall_reads_ counted. With the
// 30-second default, a read at 0 s is reused at 30 s and read again at 31 s. The returned
// reference's contents change on the next refresh.
const std::vector<UninstallEntry>& ComponentChecks::get_vc_uninstall_entries(bool force, std::chrono::seconds max_age) {
    const auto now = clock_();
    if (!force && uninstall_cache_ && now - uninstall_time_ <= max_age) return *uninstall_cache_;
    uninstall_cache_ = iter_uninstall_entries(registry_);
    uninstall_time_ = now;
    ++uninstall_reads_;
    return *uninstall_cache_;
}

// DirectX first, then for each generation in VC_RUNTIME_ITEMS order an x86 row followed by an x64
// row. force reaches only the uninstall cache; the runtime keys and DirectX are read on every
// call.
std::vector<CheckResult> ComponentChecks::get_system_checks(bool force) {
    std::vector<CheckResult> checks{check_directx(registry_)};
    const std::vector<UninstallEntry> entries = get_vc_uninstall_entries(force);
    for (const VcRuntimeItem& item : VC_RUNTIME_ITEMS) {
        for (std::string_view arch : {"x86", "x64"}) checks.push_back(check_vc_runtime_version(registry_, arch, item, entries));
    }
    return checks;
}

}  // namespace tovrin

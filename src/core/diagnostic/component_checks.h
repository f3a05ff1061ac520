#pragma once
// Whether DirectX and the Visual C++ runtimes are present and current, from the registry
// alone, and the UAC setting. Runs on a worker; nothing here touches a widget or a palette.
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/registry.h"

namespace tovrin {

struct VcRuntimeItem {
    std::string_view label;
    std::string_view key_version;
    std::string_view installer_prefix;
};
inline constexpr std::array<VcRuntimeItem, 6> VC_RUNTIME_ITEMS = {{
    {"2005", "8.0", "vcredist2005"},
    {"2008", "9.0", "vcredist2008"},
    {"2010", "10.0", "vcredist2010"},
    {"2012", "11.0", "vcredist2012"},
    {"2013", "12.0", "vcredist2013"},
    {"2015-2022", "14.0", "vcredist2015_2017_2019_2022"},
}};

// The version a generation must reach; none for 2015-2022, where any version is current.
std::optional<std::string> get_vc_target_version(std::string_view label, std::string_view arch);

using VersionValue = std::vector<long long>;
std::optional<VersionValue> normalize_version(std::string_view text);
// Negative, zero or positive; the shorter is extended with zeros.
int compare_versions(const VersionValue& a, const VersionValue& b);
// The first candidate greater than every earlier one; those that normalise to nothing are skipped.
std::optional<std::string> best_version(const std::vector<std::string>& texts);

bool vc_label_matches(std::string_view label, std::string_view lowered_name);
bool vc_arch_matches(std::string_view arch, std::string_view lowered_name);

struct UninstallEntry {
    std::string display_name;
    std::optional<std::string> display_version;
    friend bool operator==(const UninstallEntry&, const UninstallEntry&) = default;
};

enum class CheckAction { open_directx_page, run_vc_installer };

// One row of the diagnostic. Catalog keys and palette keys are resolved when it is drawn.
struct CheckResult {
    std::string label;            // "DirectX", "Visual C++ 2013 x64"
    std::string value;            // registry text, or "installed  ->  target"
    bool value_to_install = false;  // the value is the catalog text to_install
    std::string state;            // palette key: good or warn
    CheckAction action = CheckAction::run_vc_installer;
    std::string action_text;      // catalog key: download or update
    std::string status_text;      // catalog key: installed, to_install, up_to_date, update_available
    // The installer this row runs (runtime rows).
    std::string vc_label;
    std::string arch;
    std::string installer_prefix;
    friend bool operator==(const CheckResult&, const CheckResult&) = default;
};

CheckResult check_directx(const Registry& registry);
std::vector<std::string> find_vc_uninstall_versions(std::string_view label, std::string_view arch,
                                                    const std::vector<UninstallEntry>& entries);
CheckResult check_vc_runtime_version(const Registry& registry, std::string_view arch, const VcRuntimeItem& item,
                                     const std::vector<UninstallEntry>& entries);
std::vector<UninstallEntry> iter_uninstall_entries(const Registry& registry);

// EnableLUA as an integer; none when missing or not a number.
std::optional<long long> get_uac_value(const Registry& registry);
// The registry change that switches UAC on or off.
std::string uac_command(bool enabled);
// The yes/no question asked first (French in both languages).
std::string uac_question(bool enabled);

// The checks with the 30-second uninstall cache.
class ComponentChecks {
public:
    using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
    explicit ComponentChecks(const Registry& registry, MonotonicClock clock = {});

    // DirectX, then x86 and x64 of each generation in order: 13 results.
    std::vector<CheckResult> get_system_checks(bool force = false);
    const std::vector<UninstallEntry>& get_vc_uninstall_entries(bool force = false,
                                                                std::chrono::seconds max_age = std::chrono::seconds(30));
    int uninstall_reads() const { return uninstall_reads_; }

private:
    const Registry& registry_;
    MonotonicClock clock_;
    std::optional<std::vector<UninstallEntry>> uninstall_cache_;
    std::chrono::steady_clock::time_point uninstall_time_{};
    int uninstall_reads_ = 0;
};

}  // namespace tovrin

#pragma once
// The Diagnostic page's long-lived half: the last check results, the loading flags, the UAC
// switch and the installers of the runtime pack folder. Checks run on a worker; the page
// listens for what to show.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/feature.h"
#include "core/app/notifier.h"
#include "core/app/workers.h"
#include "core/diagnostic/component_checks.h"
#include "core/programs/elevated_runner.h"
#include "core/ports/dialogs.h"
#include "core/ports/process_runner.h"

namespace tovrin {

inline constexpr std::string_view DIRECTX_DOWNLOAD_URL = "https://www.microsoft.com/en-us/download/details.aspx?id=35";
inline constexpr std::string_view VC_ALL_IN_ONE_BAT_NAME = "install_all.bat";
inline constexpr int UAC_REFRESH_DELAY_MS = 2500;

// How cmd.exe (named in full) runs a batch file with the batch's own folder as the working
// folder: "/d /c .\<name>". The folder never reaches cmd's command-line parser, which would
// split it at '&' or '^' and expand any %name% in it; only the file name does, so a name
// other than letters, digits, '.', '_' and '-' is refused (empty result).
std::vector<std::string> batch_in_its_folder_argv(std::string_view cmd_program, std::string_view file_name);

struct DiagnosticServices {
    std::shared_ptr<const Registry> registry;  // none: no component checks on this system
    std::shared_ptr<ElevatedRunner> elevated;
    ProcessRunner* runner = nullptr;
    Dialogs* dialogs = nullptr;
    std::function<bool(const std::string&)> browser;
    std::filesystem::path runtime_pack_folder;
    std::string system_root;                // the Windows folder, for cmd.exe
    ComponentChecks::MonotonicClock clock;  // none: the steady clock
};

class DiagnosticFeature final : public Feature {
public:
    DiagnosticFeature(Workers& workers, DiagnosticServices services);

    std::function<void()> startup_job(std::string_view name) override;
    std::function<void()> first_view(std::string_view key) override;

    // False where there is no Windows registry: the page then only says so.
    bool available() const { return checks_ != nullptr; }

    void preload_diagnostic_async();
    void refresh_system_status();
    void start_diagnostic_refresh(bool show_loading, bool force);
    void finish_diagnostic_refresh(std::vector<CheckResult> checks, std::optional<std::string> error);
    // The page draws the cached results delay_ms later (after a rebuild, on a visit).
    void render_cached_later(int delay_ms);

    std::optional<long long> get_uac_value() const;
    void set_uac(bool enabled);
    // A row's click: the DirectX page, or the runtime's installer.
    void run_check_action(const CheckResult& row);
    void run_vc_runtime_installer(const std::string& label, const std::string& arch, const std::string& prefix);
    void run_vc_all_in_one();

    std::filesystem::path vc_installer_path(const std::string& arch, const std::string& prefix) const;
    std::filesystem::path vc_all_in_one_bat() const;

    bool diagnostic_loading() const { return loading_.busy(); }
    bool diagnostic_loaded() const { return loaded_; }
    const std::vector<CheckResult>& cached_system_checks() const { return cached_; }
    ComponentChecks* checks() { return checks_.get(); }

    Notifier<> loading_shown;                         // a run with loading text started
    Notifier<std::vector<CheckResult>> checks_shown;  // results to draw
    Notifier<std::string> error_shown;                // the run's error text

private:
    Workers& workers_;
    DiagnosticServices services_;
    std::shared_ptr<ComponentChecks> checks_;
    BusyFlag loading_;
    bool loaded_ = false;
    std::vector<CheckResult> cached_;
};

}  // namespace tovrin

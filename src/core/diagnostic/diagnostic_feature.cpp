/*
 * Runs the component checks on a worker and reports the outcome through notifiers, and launches
 * the UAC change and the Visual C++ installers of the runtime pack folder. A refresh marks
 * loading_ busy and runs get_system_checks in a job that turns any exception into error text.
 * finish_diagnostic_refresh then clears the flag and either stores and notifies the results or
 * notifies the error with loaded_ left false. Without a registry no ComponentChecks is built, and
 * preloads, refreshes and the UAC switch do nothing.
 */
#include "core/diagnostic/diagnostic_feature.h"

#include <algorithm>
#include <system_error>

#include "core/app/constants.h"
#include "core/app/log.h"
#include "core/programs/hidden_process.h"
#include "core/look/navigation.h"

namespace tovrin {

namespace {

struct RunOutcome {
    std::vector<CheckResult> checks;
    std::optional<std::string> error;
};

// Goes through u8string so non-ASCII path parts keep their UTF-8 bytes in the std::string.
std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Any error while checking counts as absent, and so does a folder or anything else that is not a
// regular file.
bool file_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Example: (system cmd.exe path, "install_all.bat") gives {cmd, "/d", "/c", ".\install_all.bat"},
// while "a&b.bat", ".hidden" or an empty name gives an empty vector. The leading-dot rule also
// refuses "..".
std::vector<std::string> batch_in_its_folder_argv(std::string_view cmd_program, std::string_view file_name) {
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    };
    if (file_name.empty() || file_name.front() == '.' || !std::all_of(file_name.begin(), file_name.end(), plain))
        return {};
    // "/d": no AutoRun command of the registry runs first. ".\": the working folder, never a
    // same-named program further on PATH.
    return {std::string(cmd_program), "/d", "/c", ".\\" + std::string(file_name)};
}

DiagnosticFeature::DiagnosticFeature(Workers& workers, DiagnosticServices services)
    : workers_(workers), services_(std::move(services)) {
    // No registry leaves checks_ null, which is exactly what available() reports.
    if (services_.registry) checks_ = std::make_shared<ComponentChecks>(*services_.registry, services_.clock);
}

std::function<void()> DiagnosticFeature::startup_job(std::string_view name) {
    // Only this name maps to a job; any other name gives an empty function.
    if (name == "preload_diagnostic_async") return [this] { preload_diagnostic_async(); };
    return {};
}

// first_view_load decides from two facts, whether results are cached and whether a load finished,
// between drawing the cache, a refresh with loading text, or nothing.
std::function<void()> DiagnosticFeature::first_view(std::string_view key) {
    if (!available()) return {};
    FirstViewState s;
    s.has_cached_system_checks = !cached_.empty();
    s.diagnostic_loaded = loaded_;
    switch (first_view_load(key, s)) {
        case FirstViewLoad::render_system_status:
            // These callbacks capture this, so the feature has to outlive them.
            return [this] { checks_shown.notify(cached_); };
        case FirstViewLoad::refresh_system_status:
            return [this] { refresh_system_status(); };
        default:
            return {};
    }
}

void DiagnosticFeature::preload_diagnostic_async() {
    // A preload runs only until one load has succeeded and never while a run is busy; it shows no
    // loading text and lets the uninstall cache be reused.
    if (!available() || loaded_ || loading_.busy()) return;
    start_diagnostic_refresh(false, false);
}

void DiagnosticFeature::refresh_system_status() {
    // A refresh the user asks for shows the loading text and bypasses the uninstall cache.
    if (available()) start_diagnostic_refresh(true, true);
}

void DiagnosticFeature::start_diagnostic_refresh(bool show_loading, bool force) {
    // A request made while a run is busy is dropped, not queued.
    if (!available() || loading_.busy()) return;
    // Drawn before the worker starts, so the text shows while it reads.
    if (show_loading) loading_shown.notify();
    workers_.run_then(
        loading_,
        [checks = checks_, force] {
            RunOutcome outcome;
            try {
                outcome.checks = checks->get_system_checks(force);
            } catch (const std::exception& e) {
                log_exception(LogLevel::warning, "diagnostic", "the component checks");
                // An exception with an empty message gets the generic French text rather than an
                // empty string.
                outcome.error = e.what()[0] ? std::string(e.what()) : std::string("Erreur inconnue");
            } catch (...) {
                log_exception(LogLevel::warning, "diagnostic", "the component checks");
                outcome.error = "Erreur inconnue";
            }
            return outcome;
        },
        [this](RunOutcome& outcome) { finish_diagnostic_refresh(std::move(outcome.checks), std::move(outcome.error)); });
}

void DiagnosticFeature::finish_diagnostic_refresh(std::vector<CheckResult> checks, std::optional<std::string> error) {
    // The busy flag is cleared first on both paths so a later refresh can start; an error also
    // drops loaded_, which lets the next preload try again.
    loading_.finish();
    if (error) {
        loaded_ = false;
        error_shown.notify(*error);
        return;
    }
    loaded_ = true;
    // cached_ is replaced only on success, so a failed run keeps the previous results for
    // render_cached_later.
    cached_ = std::move(checks);
    checks_shown.notify(cached_);
}

// Nothing is scheduled without cached results, and the cache is checked again when the delay ends.
void DiagnosticFeature::render_cached_later(int delay_ms) {
    if (cached_.empty()) return;
    workers_.after(delay_ms, [this] {
        if (!cached_.empty()) checks_shown.notify(cached_);
    });
}

std::optional<long long> DiagnosticFeature::get_uac_value() const {
    if (!services_.registry) return std::nullopt;
    return tovrin::get_uac_value(*services_.registry);
}

void DiagnosticFeature::set_uac(bool enabled) {
    if (!available() || !services_.elevated || !services_.dialogs) return;
    // Nothing runs unless the user answers yes; after the elevated start, a refresh follows
    // UAC_REFRESH_DELAY_MS later so the card reads the new EnableLUA value.
    if (!services_.dialogs->ask_yes_no("UAC Windows", uac_question(enabled))) return;
    try {
        services_.elevated->run_elevated_powershell(uac_command(enabled));
    } catch (const std::exception&) {
        log_exception(LogLevel::warning, "diagnostic", "starting the UAC change");
        return;  // PowerShell could not start: the action stops here
    }
    workers_.after(UAC_REFRESH_DELAY_MS, [this] { refresh_system_status(); });
}

void DiagnosticFeature::run_check_action(const CheckResult& row) {
    if (row.action == CheckAction::open_directx_page) {
        // Without a browser callback the DirectX row's click does nothing.
        if (services_.browser) services_.browser(std::string(DIRECTX_DOWNLOAD_URL));
        return;
    }
    run_vc_runtime_installer(row.vc_label, row.arch, row.installer_prefix);
}

std::filesystem::path DiagnosticFeature::vc_installer_path(const std::string& arch, const std::string& prefix) const {
    // For example prefix "vcredist2013" and arch "x64" give vcredist2013_x64.exe inside the pack
    // folder.
    return services_.runtime_pack_folder / (prefix + "_" + arch + ".exe");
}

std::filesystem::path DiagnosticFeature::vc_all_in_one_bat() const {
    return services_.runtime_pack_folder / std::string(VC_ALL_IN_ONE_BAT_NAME);
}

void DiagnosticFeature::run_vc_runtime_installer(const std::string& label, const std::string& arch,
                                                 const std::string& prefix) {
    const auto installer = vc_installer_path(arch, prefix);
    // A missing installer is reported with its expected path when dialogs exist, and nothing is
    // started.
    if (!file_exists(installer)) {
        if (services_.dialogs) {
            services_.dialogs->show_warning("Installeur Visual C++ introuvable",
                                            std::string(APP_NAME) + " ne trouve pas Visual C++ " + label + " " + arch +
                                                ".\n\nChemin attendu :\n" + path_text(installer));
        }
        return;
    }
    std::vector<std::string> argv{path_text(installer)};
    // The label picks the switch set: 2005 and 2008 each have their own, and every other label
    // gets the /passive /norestart pair.
    if (label == "2005") {
        argv.emplace_back("/q");
    } else if (label == "2008") {
        argv.emplace_back("/qb");
    } else {
        argv.emplace_back("/passive");
        argv.emplace_back("/norestart");
    }
    // The runner is checked after the file, so a missing installer is still reported when there is
    // no runner.
    if (!services_.runner) return;
    RunOptions options;
    // The installer's own folder is its working folder.
    options.cwd = path_text(installer.parent_path());
    try {
        popen_hidden(*services_.runner, argv, options);
    } catch (const ProcessError&) {
        log_exception(LogLevel::warning, "diagnostic", "starting an installer");
        // An installer that does not start is not observed, like one that fails later.
    }
}

void DiagnosticFeature::run_vc_all_in_one() {
    const auto bat = vc_all_in_one_bat();
    if (!file_exists(bat)) {
        if (services_.dialogs) {
            services_.dialogs->show_warning("Pack Visual C++ introuvable",
                                            std::string(APP_NAME) +
                                                " ne trouve pas le pack VC++ All-In-One.\n\nChemin attendu :\n" +
                                                path_text(bat));
        }
        return;
    }
    // Without system_root, cmd.exe is named bare instead of by its full System32 path.
    if (!services_.runner) return;
    // The folder is the install path, which may hold '&', '^', '%' or parentheses: it goes to
    // the child as its working folder, and cmd is handed only the fixed file name.
    const std::string cmd = services_.system_root.empty()
                                ? std::string("cmd.exe")
                                : services_.system_root + "\\System32\\cmd.exe";
    RunOptions options;
    options.cwd = path_text(bat.parent_path());
    try {
        // A start failure is only logged; as with the installers, the batch run is not watched
        // afterwards.
        popen_hidden(*services_.runner, batch_in_its_folder_argv(cmd, VC_ALL_IN_ONE_BAT_NAME), options);
    } catch (const ProcessError&) {
        log_exception(LogLevel::warning, "diagnostic", "starting the full pack");
    }
}

}  // namespace tovrin

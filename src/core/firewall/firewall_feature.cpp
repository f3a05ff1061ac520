/*
 * Holds the Firewall page's state across rebuilds. refresh_firewall_rules_async reads the rules on
 * workers' task runner and hands the result to apply_firewall_rules, which stops the spinner,
 * orders the rules and resets the table. Blocking and deleting go through run_script, which
 * launches an elevated script, records the rule names it should change and schedules a burst of
 * re-reads. check_expected compares each applied read with those names and, only on the burst's
 * last read, appends what is still wrong. The status is kept as a function of the language, so a
 * language switch re-renders it without a new read.
 */
#include "core/firewall/firewall_feature.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <system_error>

#include "core/app/log.h"
#include "core/programs/hidden_process.h"
#include "core/text/catalog.h"
#include "core/look/navigation.h"
#include "core/text/strings.h"

namespace tovrin {

namespace {

// Four frames, cycled through spinner_index_ modulo 4.
constexpr const char* SPINNER_FRAMES[] = {"◐", "◓", "◑", "◒"};

}  // namespace

FirewallFeature::FirewallFeature(Workers& workers, FirewallServices services)
    : workers_(workers), services_(std::move(services)) {
    // The status reads as loading from construction, before any read has started.
    set_status([](Language l) { return t(l, "firewall_loading"); });
}

std::function<void()> FirewallFeature::startup_job(std::string_view name) {
    // Only this one job name yields a job; any other name gets an empty function.
    if (name == "refresh_firewall_rules_async") return [this] { refresh_firewall_rules_async(); };
    return {};
}

std::function<void()> FirewallFeature::first_view(std::string_view key) {
    // With no port nothing is ever read; otherwise first_view_load decides, told only whether a
    // read has already been applied.
    if (!available()) return {};
    FirstViewState s;
    s.firewall_loaded = loaded_;
    if (first_view_load(key, s) == FirstViewLoad::refresh_firewall_rules) return [this] { refresh_firewall_rules_async(); };
    return {};
}

void FirewallFeature::language_changed(Language lang) {
    lang_ = lang;
    // The spinner label is rebuilt only while a read runs, keeping its current frame; otherwise it
    // stays empty.
    if (loading_.busy()) loader_text_ = std::string(SPINNER_FRAMES[spinner_index_]) + " " + t(lang_, "firewall_loading");
}

void FirewallFeature::set_status(std::function<std::string(Language)> status) {
    status_ = std::move(status);
    status_changed.notify();
}

void FirewallFeature::refresh_firewall_rules_async() {
    // A read already running is not doubled. A burst timer that fires meanwhile is dropped, and
    // the running read is the one whose result is applied.
    if (!available() || loading_.busy()) return;
    workers_.run_then(
        loading_,
        [port = services_.port] {
            // A failure becomes a FirewallRead with no rules and an error text, so it reaches
            // apply_firewall_rules rather than escaping the task.
            try {
                return port->read_firewall_rules();
            } catch (const std::exception& e) {
                log_exception(LogLevel::warning, "firewall", "reading the rules");
                return FirewallRead{{}, std::string(e.what())};
            } catch (...) {
                log_exception(LogLevel::warning, "firewall", "reading the rules");
                return FirewallRead{{}, std::string("erreur inconnue")};
            }
        },
        [this](FirewallRead& read) { apply_firewall_rules(std::move(read)); });
    set_status([](Language l) { return t(l, "firewall_loading"); });
    start_firewall_loader();
}

void FirewallFeature::apply_firewall_rules(FirewallRead read) {
    // The busy flag must be finished before anything can start the next read, which
    // refresh_firewall_rules_async would otherwise refuse.
    stop_firewall_loader();
    loading_.finish();
    loaded_ = true;
    if (read.error) {
        // An answer that cannot be read changes nothing: the last rules stay listed.
        expected_.reset();
        set_status([error = *read.error](Language l) { return t(l, "firewall_rules") + " : erreur (" + error + ")"; });
        return;
    }
    // The table goes back to the default order; shown_ is a copy, so a header sort never reorders
    // rules_.
    order_firewall_rules(read.rules);
    rules_ = std::move(read.rules);
    shown_ = rules_;
    rows_changed.notify();
    // The summary captures its own copy of the rules, so it renders in any language later.
    set_status([rules = rules_](Language l) { return firewall_summary(rules, l); });
    // This runs after the summary is set, because check_expected appends its detail to the current
    // status.
    check_expected();
}

void FirewallFeature::check_expected() {
    if (!expected_) return;
    // Exchanging consumes the flag, so at most one applied read per burst counts as final.
    const bool final_read = std::exchange(final_read_, false);
    std::set<std::string> present;
    for (const auto& r : rules_) present.insert(r.name);
    std::vector<std::string> wrong;
    for (const auto& name : expected_->names)
        if ((present.count(name) > 0) != expected_->present) wrong.push_back(name);
    if (wrong.empty()) {
        // Everything already matches, so the later reads of the burst stay silent.
        expected_.reset();
        return;
    }
    // This is not the last read yet: the expectation waits for the next one.
    if (!final_read) return;
    const std::size_t expected = expected_->names.size();
    const bool blocked = expected_->present;
    expected_.reset();
    // The current status is the summary just set, so the line reads "summary – detail".
    auto summary = status_;
    set_status([summary, blocked, expected, wrong](Language l) {
        const std::string detail =
            blocked ? fill_placeholders(t(l, "firewall_rules_missing"),
                                        {{"count", std::to_string(wrong.size())}, {"rules", std::to_string(expected)}})
                    : fill_placeholders(t(l, "firewall_rule_still_present"), {{"name", wrong.front()}});
        return summary(l) + " – " + detail;
    });
}

void FirewallFeature::start_firewall_loader() {
    // Only one animation chain may run, so any earlier timer is cancelled first.
    if (spinner_timer_) workers_.cancel(spinner_timer_);
    spinner_index_ = 0;
    loader_text_ = std::string(SPINNER_FRAMES[0]) + " " + t(lang_, "firewall_loading");
    status_changed.notify();
    spinner_timer_ = workers_.after(FIREWALL_SPINNER_MS, [this] { animate_firewall_loader(); });
}

void FirewallFeature::animate_firewall_loader() {
    // This timer has fired, so its id is zeroed before anything else. The chain ends once loading
    // stops.
    spinner_timer_ = 0;
    if (!loading_.busy()) return;
    // The frames run 0, 1, 2, 3, 0, …
    spinner_index_ = (spinner_index_ + 1) % 4;
    loader_text_ = std::string(SPINNER_FRAMES[spinner_index_]) + " " + t(lang_, "firewall_loading");
    status_changed.notify();
    spinner_timer_ = workers_.after(FIREWALL_SPINNER_MS, [this] { animate_firewall_loader(); });
}

void FirewallFeature::stop_firewall_loader() {
    if (spinner_timer_) workers_.cancel(spinner_timer_);
    spinner_timer_ = 0;
    loader_text_.clear();
    status_changed.notify();
}

void FirewallFeature::show_default_order() {
    shown_ = rules_;
    rows_changed.notify();
}

void FirewallFeature::sort_firewall_rules(std::size_t column) {
    if (column >= FIREWALL_COLUMNS.size()) return;
    // The same column clicked again flips the direction; a different column starts ascending.
    // Column 2 → ascending, column 2 → descending, column 0 → ascending.
    const bool descending = last_sort_ && last_sort_->first == column ? !last_sort_->second : false;
    last_sort_ = {column, descending};
    // shown_ is sorted in place and the sort is stable, so ties keep the order of the previous
    // sort.
    sort_firewall_rules_by(shown_, column, descending, lang_);
    rows_changed.notify();
}

void FirewallFeature::block_firewall_file() {
    if (!available() || !services_.dialogs) return;
    Dialogs& dialogs = *services_.dialogs;
    const auto chosen = dialogs.ask_open_file(
        {t(lang_, "firewall_block_file"), {{"Executables", "*.exe"}, {"Tous les fichiers", "*.*"}}});
    if (!chosen) return;
    std::error_code ec;
    // A file that is gone, or whose status cannot be read, is dropped without a message.
    if (!std::filesystem::exists(*chosen, ec)) return;
    // The backslash form is shown in the question and is also the text the rule names are derived
    // from.
    const std::string path = windows_path_text(*chosen);
    if (!dialogs.ask_yes_no(t(lang_, "firewall_title"),
                            fill_placeholders(t(lang_, "firewall_confirm_file"), {{"path", path}})))
        return;
    run_firewall_block_rules({path});
}

void FirewallFeature::block_firewall_folder(Workers& workers, BusyFlag& busy) {
    // The busy flag passed in turns repeated presses into no-ops while a walk runs.
    if (!available() || !services_.dialogs || busy.busy()) return;
    const auto folder = services_.dialogs->ask_directory(t(lang_, "firewall_block_folder"));
    if (!folder) return;
    workers.run_then(
        busy,
        [folder = *folder, max_executables = services_.max_folder_executables,
         max_entries = services_.max_folder_entries] {
            // The folder and both limits are copied into the task, so the walk reads nothing of
            // this object.
            return find_folder_executables(folder, max_executables, max_entries);
        },
        [this, folder = *folder](const FolderExecutables& found) { block_found_executables(folder, found); });
}

void FirewallFeature::block_found_executables(const std::filesystem::path& folder, const FolderExecutables& found) {
    if (!available() || !services_.dialogs) return;
    Dialogs& dialogs = *services_.dialogs;
    const std::string title = t(lang_, "firewall_title");
    // Passing either limit blocks nothing; the warning names the limit that was passed.
    if (found.over != FolderExecutables::Limit::none) {
        const bool entries = found.over == FolderExecutables::Limit::entries;
        const std::size_t limit = entries ? services_.max_folder_entries : services_.max_folder_executables;
        const char* key = entries ? "firewall_too_many_entries" : "firewall_too_many_exe";
        dialogs.show_warning(title, fill_placeholders(t(lang_, key), {{"count", std::to_string(limit)}}));
        return;
    }
    if (found.paths.empty()) {
        dialogs.show_info(title, t(lang_, "firewall_no_exe"));
        return;
    }
    const std::size_t count = found.paths.size();
    if (!dialogs.ask_yes_no(title, fill_placeholders(t(lang_, "firewall_confirm_folder"),
                                                     {{"path", windows_path_text(folder)},
                                                      {"count", std::to_string(count)},
                                                      {"rules", std::to_string(count * 2)}})))
        return;
    std::vector<std::string> paths;
    paths.reserve(count);
    for (const auto& p : found.paths) paths.push_back(windows_path_text(p));
    run_firewall_block_rules(paths);
}

bool FirewallFeature::run_script(const std::string& script, const std::string& name, const std::string& done_key,
                                 Expected expected) {
    // The error is shown only when dialogs exist; run_script returns false either way.
    const auto refused = [this](const std::string& why) {
        if (services_.dialogs)
            services_.dialogs->show_error(t(lang_, "firewall_title"), t(lang_, "firewall_start_failed") + "\n\n" + why);
        return false;
    };
    try {
        // Only the launch is checked here. Whether the rules really changed is learnt later,
        // through the burst and check_expected.
        services_.port->run_elevated_script(script, name);
    } catch (const ProcessError& e) {
        return refused(process_error_text(e, lang_));
    } catch (const std::exception& e) {
        return refused(e.what());
    }
    set_status([done_key](Language l) { return t(l, done_key); });
    // This replaces any earlier expectation, which goes with the new burst.
    expected_ = std::move(expected);
    schedule_firewall_refresh_burst();
    return true;
}

void FirewallFeature::run_firewall_block_rules(const std::vector<std::string>& paths) {
    if (!available() || paths.empty()) return;
    Expected expected;
    for (const auto& p : paths) {
        // The names come from the same firewall_rule_names as the script, so the check looks for
        // exactly the names the script creates.
        auto [out_name, in_name] = firewall_rule_names(p);
        expected.names.insert(std::move(out_name));
        expected.names.insert(std::move(in_name));
    }
    run_script(firewall_block_script(paths), "tovrin_firewall_block", "firewall_done", std::move(expected));
}

void FirewallFeature::delete_firewall_rule_at(std::size_t row) {
    if (!available() || !services_.dialogs || row >= shown_.size()) return;
    // The rule is copied because its row is erased from shown_ below.
    const FirewallRule removed = shown_[row];
    // A rule with a blank name cannot be targeted by display name, so it is skipped.
    if (trim(removed.name).empty()) return;
    if (!services_.dialogs->ask_yes_no(t(lang_, "firewall_title"),
                                       fill_placeholders(t(lang_, "firewall_delete_confirm"), {{"name", removed.name}})))
        return;
    if (!run_script(firewall_delete_script(removed.name), "tovrin_firewall_delete", "firewall_deleted",
                    Expected{{removed.name}, false}))
        return;
    // The row leaves the table at once; the burst's reads later confirm or restore it.
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(row));
    // Also gone from what a rebuild shows, until the burst says otherwise.
    auto kept = std::find(rules_.begin(), rules_.end(), removed);
    if (kept != rules_.end()) rules_.erase(kept);
    rows_changed.notify();
}

void FirewallFeature::schedule_firewall_refresh_burst() {
    // Each burst gets a new number. Timers of an older burst still refresh, but cannot mark a read
    // as final.
    const int burst = ++burst_;
    final_read_ = false;
    // All delays count from now, not from one another, so reads fall at 0.9, 1.8, 3.2 and 5.2 s.
    const std::size_t n = std::size(FIREWALL_BURST_MS);
    for (std::size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        workers_.after(FIREWALL_BURST_MS[i], [this, burst, last] {
            // Only the newest burst's last timer sets the flag. If a read is already running then,
            // that running read becomes the final one.
            if (last && burst == burst_) final_read_ = true;
            refresh_firewall_rules_async();
        });
    }
}

}  // namespace tovrin

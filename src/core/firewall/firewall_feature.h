#pragma once
// The Firewall page's long-lived half: the last rules read, the loading flags, the spinner,
// the header sort, and blocking or deleting through elevated scripts. After a change the
// rules are read again a few times; the last of those reads says which expected change is
// still not in Windows.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/app/feature.h"
#include "core/app/notifier.h"
#include "core/app/workers.h"
#include "core/firewall/firewall_rules.h"
#include "core/ports/dialogs.h"
#include "core/ports/firewall.h"

namespace tovrin {

inline constexpr int FIREWALL_SPINNER_MS = 140;
inline constexpr int FIREWALL_BURST_MS[] = {900, 1800, 3200, 5200};

struct FirewallServices {
    std::shared_ptr<FirewallPort> port;  // none: no Windows Firewall on this system
    Dialogs* dialogs = nullptr;
    std::size_t max_folder_executables = MAX_FOLDER_EXECUTABLES;  // more: the folder is refused
    std::size_t max_folder_entries = MAX_FOLDER_ENTRIES;          // more: the walk gives up
};

class FirewallFeature final : public Feature {
public:
    FirewallFeature(Workers& workers, FirewallServices services);

    std::function<void()> startup_job(std::string_view name) override;
    std::function<void()> first_view(std::string_view key) override;
    void language_changed(Language lang) override;

    // False where there is no Windows Firewall: the page then only says so.
    bool available() const { return services_.port != nullptr; }

    void refresh_firewall_rules_async();
    void apply_firewall_rules(FirewallRead read);

    void start_firewall_loader();
    void animate_firewall_loader();
    void stop_firewall_loader();

    // A new table (after a rebuild) shows the last rules read in their default order.
    void show_default_order();
    // Header click on column (index in FIREWALL_COLUMNS).
    void sort_firewall_rules(std::size_t column);

    void block_firewall_file();
    // Asks for a folder and walks it on workers' task runner (a big folder takes a while);
    // then, on the GUI thread, asks before blocking what was found. A page passes its own
    // scope, so a walk that ends after the page is gone is dropped, and its busy flag: a
    // press while a walk runs does nothing.
    void block_firewall_folder(Workers& workers, BusyFlag& busy);
    void block_firewall_folder() { block_firewall_folder(workers_, folder_walk_); }
    // The walk's result for folder: the warning of the limit passed, or the question, then the script.
    void block_found_executables(const std::filesystem::path& folder, const FolderExecutables& found);
    void run_firewall_block_rules(const std::vector<std::string>& paths);
    // The row of the table (shown order) whose rule is deleted, after a question.
    void delete_firewall_rule_at(std::size_t row);
    void schedule_firewall_refresh_burst();

    const std::vector<FirewallRule>& firewall_rules() const { return rules_; }  // last read, default order
    const std::vector<FirewallRule>& shown_rules() const { return shown_; }     // the table's order
    bool firewall_loading() const { return loading_.busy(); }
    bool firewall_loaded() const { return loaded_; }
    std::string firewall_status() const { return status_ ? status_(lang_) : std::string(); }
    const std::string& firewall_loader_text() const { return loader_text_; }
    int firewall_spinner_index() const { return spinner_index_; }
    std::optional<std::pair<std::size_t, bool>> last_sort() const { return last_sort_; }

    Notifier<> rows_changed;    // shown_rules() changed
    Notifier<> status_changed;  // the status line or the spinner label changed

private:
    struct Expected {
        std::set<std::string> names;
        bool present = true;  // blocked rules must appear, a deleted one must go
    };

    void set_status(std::function<std::string(Language)> status);
    void check_expected();
    bool run_script(const std::string& script, const std::string& name, const std::string& done_key,
                    Expected expected);

    Workers& workers_;
    FirewallServices services_;
    Language lang_ = Language::fr;
    BusyFlag loading_;
    BusyFlag folder_walk_;
    bool loaded_ = false;
    std::vector<FirewallRule> rules_;
    std::vector<FirewallRule> shown_;
    std::function<std::string(Language)> status_;
    std::string loader_text_;
    int spinner_index_ = 0;
    TimerId spinner_timer_ = 0;
    std::optional<std::pair<std::size_t, bool>> last_sort_;
    std::optional<Expected> expected_;
    int burst_ = 0;           // the burst that an expectation belongs to
    bool final_read_ = false;  // the last read of the burst is the next one applied
};

}  // namespace tovrin

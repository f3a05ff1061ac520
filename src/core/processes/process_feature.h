#pragma once
// The process monitor's long-lived half: the 10 s sampling for the whole life of the window,
// the rows, load snapshot and history it keeps, the filter and sort of the table, the details
// cache, the selection and the actions on it. Pages listen; nothing here touches a widget.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app/feature.h"
#include "core/app/notifier.h"
#include "core/app/workers.h"
#include "core/monitoring/metric_sampler.h"
#include "core/ports/dialogs.h"
#include "core/ports/process_source.h"
#include "core/processes/process_cpu.h"
#include "core/processes/process_rows.h"
#include "core/processes/process_view.h"

namespace tovrin {

// What one sampling worker hands back.
struct ProcessSample {
    std::vector<ProcessRow> rows;
    std::map<std::string, double> metrics;
    std::unordered_map<long long, std::uint64_t> start_marks;  // PID -> start mark
};

// The worker's part: the listing turned into rows (with their processor load) and the
// snapshot of the machine-wide figures. None when the listing failed.
std::optional<ProcessSample> read_process_sample(ProcessSource& source, ProcessCpuTracker& tracker, Language lang,
                                                 const std::map<std::string, double>& metric_values,
                                                 int cpu_percent, int ram_percent);

struct ProcessServices {
    std::shared_ptr<ProcessSource> source;  // none: no sampling, and every action does nothing
    MetricSampler* sampler = nullptr;       // the machine-wide figures of the Home page
    Dialogs* dialogs = nullptr;
};

class ProcessFeature final : public Feature {
public:
    ProcessFeature(Workers& workers, ProcessServices services);

    std::function<void()> startup_job(std::string_view name) override;
    std::function<void()> first_view(std::string_view key) override;
    void language_changed(Language lang) override { lang_ = lang; }

    // Sampling. A request while one runs, or while no table listens, is dropped.
    void load_processes();
    void schedule_process_refresh();
    void refresh_processes_auto();
    void apply_processes(ProcessSample sample);
    void finish_process_load() { process_loading.finish(); }

    // Filter and sort: the rows to show go to table_shown.
    void set_process_filter(std::string text) { process_filter_ = std::move(text); }
    const std::string& process_filter() const { return process_filter_; }
    std::string process_query() const { return tovrin::process_query(process_filter_); }
    void apply_process_filter();
    void sort_processes(std::string_view column);
    const ProcessSortState& sort_state() const { return sort_; }

    // Details: one worker per request; the record always comes back, empty when unknown.
    void fetch_process_details_async(long long pid);
    void apply_process_details(long long pid, ProcessDetails record);
    const ProcessDetails* cached_details(long long pid) const;

    // The row the details panel shows (set by the page); a sample without its process (gone,
    // or its PID held by another) clears it.
    std::optional<ProcessRow> selected_process;
    // The details path, else the row's path; empty when neither is known.
    std::string selected_process_path() const;
    bool selected_process_suspended() const;
    bool is_suspended(long long pid) const { return suspended_.count(pid) > 0; }

    // Actions on the selected process; each does nothing without a selection. The stop runs
    // on a worker; a stop asked for while one runs is dropped.
    void kill_selected_process();
    void suspend_selected_process();
    // Only for a process this program suspended.
    void resume_selected_process();
    // False when a path was there but nothing could show it.
    bool open_selected_process_folder();

    const std::vector<ProcessRow>& process_rows() const { return process_rows_; }
    // The snapshot of the last sample, with the disk and network figures the tick keeps writing.
    std::map<std::string, double> process_metric_values() const;
    const MetricHistory& metric_history() const { return history_; }
    const std::vector<ProcessRow>& top_process_rows() const { return top_rows_; }
    TimerId process_refresh_job() const { return refresh_job_; }
    int samples_applied() const { return samples_; }

    BusyFlag process_loading;

    // On the GUI thread: rows to show (filtered, sorted, not yet cut to the table's limit);
    // a new sample (cards, history, dashboard list); a details record for that PID.
    Notifier<std::vector<ProcessRow>> table_shown;
    Notifier<> sample_applied;
    Notifier<long long> details_arrived;

private:
    bool refused(const ProcessRow& row) const;
    void show_denied(const ProcessActionResult& result);

    Workers& workers_;
    std::shared_ptr<ProcessSource> source_;
    MetricSampler& sampler_;
    Dialogs& dialogs_;
    Language lang_ = Language::fr;

    std::vector<ProcessRow> process_rows_;
    MetricHistory history_;
    std::vector<ProcessRow> top_rows_;
    std::string process_filter_;
    ProcessSortState sort_;
    std::map<long long, ProcessDetails> details_cache_;
    std::unordered_map<long long, std::uint64_t> start_marks_;
    std::map<long long, std::uint64_t> suspended_;  // PID -> start mark, suspended by us
    TimerId refresh_job_ = 0;
    int samples_ = 0;
    BusyFlag process_stopping_;

    // One sampling worker at a time uses it (the loading flag), never the GUI thread.
    struct Tracker {
        std::mutex mutex;
        ProcessCpuTracker tracker;
    };
    std::shared_ptr<Tracker> tracker_ = std::make_shared<Tracker>();
};

}  // namespace tovrin

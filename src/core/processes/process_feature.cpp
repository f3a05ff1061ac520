/*
 * Runs the process monitor's sampling and actions. load_processes copies the metric snapshot,
 * reads a listing and its processor loads on a worker under the tracker's lock, and hands the
 * sample to apply_processes, which prunes every per-PID record whose process ended, stores the
 * rows and metrics, and notifies the views; a timer repeats this every PROCESS_REFRESH_MS. Start
 * marks tie each PID to one process, so the suspended set, the details cache and the selection
 * never carry over to a later process under a reused PID. Stop, suspend and resume check refusal
 * and ask for confirmation before reaching the source.
 */
#include "core/processes/process_feature.h"

#include "core/app/log.h"
#include "core/text/catalog.h"
#include "core/app/constants.h"
#include "core/look/navigation.h"
#include "core/text/strings.h"

namespace tovrin {

// Entries and loads share one index, so each row takes the load of its own entry; no listing gives
// none.
std::optional<ProcessSample> read_process_sample(ProcessSource& source, ProcessCpuTracker& tracker, Language lang,
                                                 const std::map<std::string, double>& metric_values,
                                                 int cpu_percent, int ram_percent) {
    auto listing = source.list_processes();
    if (!listing) return std::nullopt;
    const std::vector<std::optional<double>> loads = tracker.update(*listing);
    ProcessSample sample;
    sample.rows.reserve(listing->entries.size());
    sample.start_marks.reserve(listing->entries.size());
    for (std::size_t i = 0; i < listing->entries.size(); ++i) {
        const auto& e = listing->entries[i];
        ProcessRow row = make_process_row(e, lang);
        row.cpu = loads[i];
        sample.rows.push_back(std::move(row));
        // One start mark per PID; a PID listed twice keeps its last entry's mark.
        sample.start_marks[e.pid] = e.start_mark;
    }
    // gpu, disk and network missing from the map read as 0; the process count is added in
    // apply_processes.
    auto value = [&](const char* key) {
        auto it = metric_values.find(key);
        return it == metric_values.end() ? 0.0 : it->second;
    };
    sample.metrics = {{"cpu", static_cast<double>(cpu_percent)},
                      {"ram", static_cast<double>(ram_percent)},
                      {"gpu", value("gpu")},
                      {"disk", value("disk")},
                      {"network", value("network")}};
    return sample;
}

// services.sampler and services.dialogs are dereferenced here, so both must be set.
ProcessFeature::ProcessFeature(Workers& workers, ProcessServices services)
    : workers_(workers),
      source_(std::move(services.source)),
      sampler_(*services.sampler),
      dialogs_(*services.dialogs) {}

// An unknown name gives an empty function, which the caller must test before calling.
std::function<void()> ProcessFeature::startup_job(std::string_view name) {
    if (name == "load_processes") return [this] { load_processes(); };
    if (name == "schedule_process_refresh") return [this] { schedule_process_refresh(); };
    return {};
}

std::function<void()> ProcessFeature::first_view(std::string_view key) {
    FirstViewState s;
    s.has_process_rows = !process_rows_.empty();
    // first_view_load is told whether rows are already held, and only its load_processes answer
    // starts a load.
    if (first_view_load(key, s) == FirstViewLoad::load_processes) return [this] { load_processes(); };
    return {};
}

void ProcessFeature::load_processes() {
    // With no source or no table listener nothing is read, so no sample, metric or history entry
    // is added; the refresh timer keeps running regardless.
    if (!source_ || !table_shown.has_listeners()) return;
    // Copied on the GUI thread, where the tick writes them.
    const MetricsSnapshot snapshot = sampler_.metrics_snapshot();
    // The worker gets copies of the source and tracker handles, the language and the snapshot, so
    // it reads no member of this feature.
    workers_.run_then(
        process_loading,
        [source = source_, tracker = tracker_, lang = lang_, snapshot] {
            // The lock keeps two overlapping loads, such as a timer tick and a reload after an
            // action, from updating the tracker's samples at once.
            std::lock_guard lock(tracker->mutex);
            auto sample = read_process_sample(*source, tracker->tracker, lang, snapshot.process_metric_values,
                                              snapshot.cpu_percent, snapshot.ram_percent);
            // No listing: the sample is dropped and the flag cleared (finish_process_load).
            if (!sample) throw std::runtime_error("no process listing");
            return std::move(*sample);
        },
        [this](ProcessSample& sample) { apply_processes(std::move(sample)); });
}

void ProcessFeature::schedule_process_refresh() {
    // The id is kept so the pending refresh can be told apart from none (0).
    refresh_job_ = workers_.after(PROCESS_REFRESH_MS, [this] { refresh_processes_auto(); });
}

void ProcessFeature::refresh_processes_auto() {
    // Cleared first, since this timer has fired; then a load and a new timer, so one refresh is
    // pending per cycle.
    refresh_job_ = 0;
    load_processes();
    schedule_process_refresh();
}

void ProcessFeature::apply_processes(ProcessSample sample) {
    // Suspended by us until resumed, or until the PID is gone or held by another process.
    for (auto it = suspended_.begin(); it != suspended_.end();) {
        // A suspended entry is dropped when its PID is gone or now carries another start mark.
        auto mark = sample.start_marks.find(it->first);
        if (mark == sample.start_marks.end() || mark->second != it->second) {
            it = suspended_.erase(it);
        } else {
            ++it;
        }
    }
    if (!suspended_.empty()) {
        const std::string text = t(lang_, "suspended");
        for (auto& row : sample.rows)
            if (suspended_.count(row.pid)) row.state = text;
    }
    // An ended process leaves the details panel, and its details leave the cache: a later
    // process under the same PID is another program.
    auto same_process = [&](long long pid, std::uint64_t mark) {
        auto it = sample.start_marks.find(pid);
        return it != sample.start_marks.end() && it->second == mark;
    };
    for (auto it = details_cache_.begin(); it != details_cache_.end();) {
        // A cached record survives only when its PID had a mark in the previous sample and keeps
        // that same mark now; a record for a PID absent from the previous sample is dropped too.
        auto before = start_marks_.find(it->first);
        if (before == start_marks_.end() || !same_process(it->first, before->second)) {
            it = details_cache_.erase(it);
        } else {
            ++it;
        }
    }
    if (selected_process && !same_process(selected_process->pid, selected_process->start_mark))
        selected_process.reset();
    process_rows_ = std::move(sample.rows);
    start_marks_ = std::move(sample.start_marks);
    // The copy gains the process count: 312 rows give processes = 312.
    auto values = sample.metrics;
    values["processes"] = static_cast<double>(process_rows_.size());
    sampler_.replace_process_metric_values(values);
    history_.add(values);
    ++samples_;
    // Rows must be stored before the filter and the top list read them.
    apply_process_filter();
    top_rows_ = tovrin::top_process_rows(process_rows_);
    sample_applied.notify();
    // The loading flag is cleared last, after every listener has seen the new sample.
    process_loading.finish();
}

std::map<std::string, double> ProcessFeature::process_metric_values() const {
    return sampler_.metrics_snapshot().process_metric_values;
}

void ProcessFeature::apply_process_filter() {
    if (!table_shown.has_listeners()) return;
    table_shown.notify(filtered_sorted_rows(process_rows_, process_query(), sort_));
}

void ProcessFeature::sort_processes(std::string_view column) {
    sort_.sort_processes(column);
    apply_process_filter();
}

void ProcessFeature::fetch_process_details_async(long long pid) {
    if (!source_) return;
    // No busy flag here, so fetches for several PIDs may overlap; each result lands in the cache
    // under its own PID.
    workers_.run_then(
        [source = source_, pid] {
            try {
                return source->process_details(pid);
            } catch (...) {
                log_exception(LogLevel::warning, "processes", "reading the process details");
                return ProcessDetails{};
            }
        },
        [this, pid](const ProcessDetails& record) { apply_process_details(pid, record); });
}

void ProcessFeature::apply_process_details(long long pid, ProcessDetails record) {
    details_cache_[pid] = std::move(record);
    // The record is cached in every case, but the panel is told only while that PID is still
    // selected.
    if (selected_process && selected_process->pid == pid) details_arrived.notify(pid);
}

const ProcessDetails* ProcessFeature::cached_details(long long pid) const {
    auto it = details_cache_.find(pid);
    return it == details_cache_.end() ? nullptr : &it->second;
}

std::string ProcessFeature::selected_process_path() const {
    if (!selected_process) return {};
    // A non-empty path from the details record wins over the row's.
    if (const auto* d = cached_details(selected_process->pid); d && d->path && !d->path->empty()) return *d->path;
    return selected_process->path;
}

bool ProcessFeature::selected_process_suspended() const {
    return selected_process && is_suspended(selected_process->pid);
}

bool ProcessFeature::refused(const ProcessRow& row) const {
    // Refused when the name is protected or the source itself refuses the PID.
    return is_protected_process_name(row.name) || (source_ && source_->refuses(row.pid));
}

void ProcessFeature::show_denied(const ProcessActionResult& result) {
    std::string message = result.message_key.empty() ? std::string() : t(lang_, result.message_key);
    const std::string detail = trim(result.error_text);
    // The catalog text and the trimmed error detail are joined by a blank line; either stands
    // alone when the other is empty.
    if (!detail.empty()) message = message.empty() ? detail : message + "\n\n" + detail;
    dialogs_.show_warning(t(lang_, "action_denied"), message);
}

namespace {

std::string question(Language lang, std::string_view key, const ProcessRow& row) {
    return fill_placeholders(t(lang, key), {{"name", row.name}, {"pid", std::to_string(row.pid)}});
}

std::string refusal(Language lang, std::string_view key, const ProcessRow& row) {
    return fill_placeholders(t(lang, key), {{"app", std::string(APP_NAME)}, {"name", row.name}});
}

}  // namespace

void ProcessFeature::kill_selected_process() {
    if (!selected_process || !source_) return;
    const ProcessRow row = *selected_process;
    if (refused(row)) {
        dialogs_.show_warning(t(lang_, "protected_process"), refusal(lang_, "protected_process_stop", row));
        return;
    }
    // Refusal is checked before this, so a protected process still gets its warning while a stop
    // is running.
    if (process_stopping_.busy()) return;  // one stop at a time
    if (!dialogs_.ask_yes_no(t(lang_, "confirm"), question(lang_, "terminate_process_confirm", row))) return;
    // The stop waits for a child (taskkill) up to its time-out: the window keeps drawing.
    workers_.run_then(
        process_stopping_, [source = source_, pid = row.pid] { return source->stop_process(pid); },
        [this](const ProcessActionResult& result) {
            if (result.ok) {
                // On success the list is reloaded at once so the ended process leaves the table.
                load_processes();
            } else {
                show_denied(result);
            }
        });
}

void ProcessFeature::suspend_selected_process() {
    if (!selected_process || !source_) return;
    const ProcessRow row = *selected_process;
    if (refused(row)) {
        dialogs_.show_warning(t(lang_, "protected_process"), refusal(lang_, "protected_process_suspend", row));
        return;
    }
    if (!dialogs_.ask_yes_no(t(lang_, "confirm"), question(lang_, "suspend_process_confirm", row))) return;
    // Unlike the stop, the suspend call runs on the calling thread and waits for the source.
    const ProcessActionResult result = source_->suspend_process(row.pid);
    if (result.ok) {
        auto mark = start_marks_.find(row.pid);
        // A PID missing from the last sample is recorded with mark 0, so the next sample drops it
        // unless its new mark is also 0.
        suspended_[row.pid] = mark == start_marks_.end() ? 0 : mark->second;
        load_processes();
    } else {
        show_denied(result);
    }
}

void ProcessFeature::resume_selected_process() {
    // Only a process this feature suspended can be resumed here.
    if (!selected_process || !source_ || !is_suspended(selected_process->pid)) return;
    const long long pid = selected_process->pid;
    const ProcessActionResult result = source_->resume_process(pid);
    if (result.ok) {
        suspended_.erase(pid);
        load_processes();
    } else {
        show_denied(result);
    }
}

bool ProcessFeature::open_selected_process_folder() {
    const std::string path = selected_process_path();
    // Nothing to open counts as success; only open_folder can report failure.
    if (path.empty() || !source_) return true;
    return source_->open_folder(path);
}

}  // namespace tovrin

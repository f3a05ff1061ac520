// The support bundle: every other verb's output, the log and the settings, in one .zip.
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/verbs.h"
#include "core/bundle/support_bundle.h"
#include "zip/zip_archive.h"

namespace tovrin::cli {

namespace {

// Each verb runs twice, as text and then as JSON. The text run's reads are kept and the JSON
// run is given them in the same order: the process samples (a second apart) are not taken
// again, and both files tell of the same moment.
class Replay {
public:
    bool replaying = false;
};

// One port's reads in order. key names what was asked (a program's command line): a kept
// answer is given again only to the same question.
template <typename T>
class Kept {
public:
    using Key = std::vector<std::string>;
    template <typename Read>
    T take(const Replay& replay, Read&& read, const Key& key = {}) {
        if (replay.replaying && next_ < kept_.size() && kept_[next_].key == key) {
            const Entry& entry = kept_[next_++];
            if (entry.error) std::rethrow_exception(entry.error);
            return *entry.value;
        }
        try {
            T value = read();
            if (!replay.replaying) kept_.push_back({key, value, nullptr});
            return value;
        } catch (...) {
            if (!replay.replaying) kept_.push_back({key, std::nullopt, std::current_exception()});
            throw;
        }
    }
    void forget() {
        kept_.clear();
        next_ = 0;
    }
    void rewind() { next_ = 0; }

private:
    struct Entry {
        Key key;
        std::optional<T> value;
        std::exception_ptr error;
    };
    std::vector<Entry> kept_;
    std::size_t next_ = 0;
};

class KeptProcesses final : public ProcessSource {
public:
    KeptProcesses(std::shared_ptr<ProcessSource> inner, std::shared_ptr<const Replay> replay)
        : inner_(std::move(inner)), replay_(std::move(replay)) {}
    std::optional<ProcessListing> list_processes() override {
        return listings.take(*replay_, [this] { return inner_->list_processes(); });
    }
    ProcessDetails process_details(long long pid) override { return inner_->process_details(pid); }
    bool refuses(long long pid) const override { return inner_->refuses(pid); }
    ProcessActionResult stop_process(long long pid) override { return inner_->stop_process(pid); }
    ProcessActionResult suspend_process(long long pid) override { return inner_->suspend_process(pid); }
    ProcessActionResult resume_process(long long pid) override { return inner_->resume_process(pid); }
    bool open_folder(const std::string& path) override { return inner_->open_folder(path); }
    Kept<std::optional<ProcessListing>> listings;

private:
    std::shared_ptr<ProcessSource> inner_;
    std::shared_ptr<const Replay> replay_;
};

class KeptIpConfig final : public IpConfigSource {
public:
    KeptIpConfig(std::shared_ptr<IpConfigSource> inner, std::shared_ptr<const Replay> replay)
        : inner_(std::move(inner)), replay_(std::move(replay)) {}
    std::vector<IpAdapter> collect_ip_configuration() override {
        return adapters.take(*replay_, [this] { return inner_->collect_ip_configuration(); });
    }
    Kept<std::vector<IpAdapter>> adapters;

private:
    std::shared_ptr<IpConfigSource> inner_;
    std::shared_ptr<const Replay> replay_;
};

class KeptNeighbours final : public NeighbourTable {
public:
    KeptNeighbours(std::shared_ptr<NeighbourTable> inner, std::shared_ptr<const Replay> replay)
        : inner_(std::move(inner)), replay_(std::move(replay)) {}
    std::optional<std::vector<NeighbourEntry>> read_neighbours() override {
        return entries.take(*replay_, [this] { return inner_->read_neighbours(); });
    }
    Kept<std::optional<std::vector<NeighbourEntry>>> entries;

private:
    std::shared_ptr<NeighbourTable> inner_;
    std::shared_ptr<const Replay> replay_;
};

// The programs the verbs ask (the neighbour listing).
class KeptRunner final : public ProcessRunner {
public:
    KeptRunner(std::shared_ptr<ProcessRunner> inner, std::shared_ptr<const Replay> replay)
        : inner_(std::move(inner)), replay_(std::move(replay)) {}
    RunResult run(const std::vector<std::string>& argv, const RunOptions& options) override {
        return runs.take(*replay_, [&] { return inner_->run(argv, options); }, argv);
    }
    StartResult start(const std::vector<std::string>& argv, const RunOptions& options) override {
        return inner_->start(argv, options);
    }
    Kept<RunResult> runs;

private:
    std::shared_ptr<ProcessRunner> inner_;
    std::shared_ptr<const Replay> replay_;
};

// The ports the bundle's runs read through.
class BundleReads {
public:
    explicit BundleReads(const CliPorts& ports) : ports_(ports) {
        if (ports.processes) ports_.processes = processes_ = std::make_shared<KeptProcesses>(ports.processes, replay_);
        if (ports.ip_config) ports_.ip_config = ip_config_ = std::make_shared<KeptIpConfig>(ports.ip_config, replay_);
        if (ports.neighbours)
            ports_.neighbours = neighbours_ = std::make_shared<KeptNeighbours>(ports.neighbours, replay_);
        if (ports.runner) ports_.runner = runner_ = std::make_shared<KeptRunner>(ports.runner, replay_);
        if (ports.sleep) {
            ports_.sleep = [sleep = ports.sleep, replay = replay_](std::chrono::milliseconds pause) {
                if (!replay->replaying) sleep(pause);
            };
        }
        // The report and the temperatures both read the sensors, which takes seconds: once is
        // enough for the whole bundle.
        if (ports.temperatures) {
            auto kept = std::make_shared<std::optional<std::vector<TemperatureReading>>>();
            ports_.temperatures = [read = ports.temperatures, kept] {
                if (!*kept) *kept = read();
                return **kept;
            };
        }
    }
    const CliPorts& ports() const { return ports_; }
    // Before a verb's text run: what it reads comes from the system and is kept.
    void record() {
        replay_->replaying = false;
        if (processes_) processes_->listings.forget();
        if (ip_config_) ip_config_->adapters.forget();
        if (neighbours_) neighbours_->entries.forget();
        if (runner_) runner_->runs.forget();
    }
    // Before its JSON run: the kept reads, in the order they were made.
    void replay() {
        replay_->replaying = true;
        if (processes_) processes_->listings.rewind();
        if (ip_config_) ip_config_->adapters.rewind();
        if (neighbours_) neighbours_->entries.rewind();
        if (runner_) runner_->runs.rewind();
    }

private:
    CliPorts ports_;
    std::shared_ptr<Replay> replay_ = std::make_shared<Replay>();
    std::shared_ptr<KeptProcesses> processes_;
    std::shared_ptr<KeptIpConfig> ip_config_;
    std::shared_ptr<KeptNeighbours> neighbours_;
    std::shared_ptr<KeptRunner> runner_;
};

}  // namespace

std::vector<ArchiveFile> support_reports(const CliPorts& ports,
                                         const std::function<void(const std::string& step)>& progress,
                                         std::optional<Language> lang) {
    BundleReads reads(ports);
    // The settings file is read once for all twelve runs.
    const std::string lang_option = language_for(lang, ports) == Language::en ? "en" : "fr";
    std::vector<ArchiveFile> files;
    for (const std::string_view name : SUPPORT_BUNDLE_REPORTS) {
        const std::string verb(name);
        if (progress) progress(verb);
        for (const bool json : {false, true}) {
            if (json) {
                reads.replay();
            } else {
                reads.record();
            }
            std::ostringstream out, err;
            std::vector<std::string> args{verb};
            if (json) args.emplace_back("--json");
            args.insert(args.end(), {"--lang", lang_option});
            const int status = run_cli(args, reads.ports(), out, err);
            std::string text = out.str();
            // What went wrong stays beside what could be read; a JSON file stays one object.
            if (status != EXIT_OK && !err.str().empty()) {
                if (!json) {
                    text += (text.empty() ? "" : "\n") + err.str();
                } else if (text.empty()) {
                    nlohmann::ordered_json failed{{"schema", 1}, {"kind", verb}, {"error", err.str()}};
                    text = failed.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
                }
            }
            files.push_back({verb + (json ? ".json" : ".txt"), std::move(text)});
        }
    }
    return files;
}

VerbOutput run_bundle(const VerbContext& context) {
    const CliPorts& ports = context.ports;
    const LocalTime now = ports.local_now ? ports.local_now() : LocalTime{};
    std::filesystem::path target;
    if (context.request.output) {
        target = *context.request.output;
    } else {
        std::error_code ec;
        const bool desktop = !ports.home.empty() && std::filesystem::is_directory(ports.home / "Desktop", ec);
        const std::string computer = ports.system_info ? ports.system_info->fetch_system_info_fast().computer : "";
        target = support_bundle_folder(ports.home.empty() ? std::filesystem::path(".") : ports.home, desktop) /
                 support_bundle_file_name(computer, now);
    }
    // The language is already the one asked or the settings file's.
    std::vector<ArchiveFile> reports = support_reports(ports, {}, context.lang);
    const std::vector<ArchiveFile> files = support_bundle_files(std::move(reports), ports.settings.config_path);
    const auto failed = write_support_bundle(target, files, zip::dated_archive_maker(now), ports.replace_file);
    if (failed) return {EXIT_UNREADABLE, {}, "bundle: " + path_text(target) + " could not be written: " + *failed};
    return {EXIT_OK, path_text(target) + "\n", {}};
}

}  // namespace tovrin::cli

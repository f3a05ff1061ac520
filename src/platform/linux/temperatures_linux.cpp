/*
 * Gathers temperature readings and GPU load from the kernel's sysfs trees under a given root, plus
 * nvidia-smi. read_sysfs_temperatures walks the hwmon chips in name order and reads each
 * tempN_input through the bounded small-file reader. Each reading is labelled by the chip's kind
 * and the sensor's label, and the thermal zones are read only when hwmon yields nothing.
 * collect_linux_temperatures hands that reader and the nvidia-smi reader to the core collector,
 * together with a monotonic clock. LinuxGpuLoadSource takes the highest of the DRM cards' busy
 * percentages and nvidia-smi's utilization, and remembers under its mutex when nvidia-smi could
 * not be started, so later calls skip it.
 */
#include "platform/linux/temperatures_linux.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>

#include "core/monitoring/gpu_load.h"
#include "core/sysinfo/temperatures.h"
#include "core/text/strings.h"
#include "core/programs/hidden_process.h"
#include "core/sysinfo/temperature_collection.h"

namespace tovrin::platform {

namespace fs = std::filesystem;

namespace {

// Sensor files are a line; anything longer is not one.
constexpr std::size_t MAX_SENSOR_FILE = 256;

std::optional<std::string> read_small(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // At most MAX_SENSOR_FILE bytes are read, so a longer file keeps only that prefix; gcount then
    // shrinks the buffer to what actually arrived, so a 3-byte "42\n" ends up as "42" after trim.
    std::string text(MAX_SENSOR_FILE, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // An early end of file sets eof and fail but not bad, so a short file is the normal case; only
    // a real read error gives none.
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return trim(text);
}

// Entries of a folder sorted by name; none when it cannot be listed.
std::vector<fs::path> sorted_entries(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A listing error stops the walk and keeps the entries gathered so far; a missing folder gives
    // an empty list.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// The sensor numbers of a chip's temp<N>_input files, ascending.
std::vector<int> temp_inputs(const fs::path& chip) {
    std::vector<int> numbers;
    for (const fs::path& p : sorted_entries(chip)) {
        const std::string name = p.filename().string();
        // At least one character must lie between "temp" and "_input": "temp1_input" has 11
        // characters, while the 10-character "temp_input" is rejected.
        if (name.rfind("temp", 0) != 0 || name.size() <= 10 || name.substr(name.size() - 6) != "_input") continue;
        const std::string n = name.substr(4, name.size() - 10);
        // The four-digit limit keeps stoi within int range, and the digit check rejects names such
        // as "temp1a_input".
        if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string::npos) continue;
        numbers.push_back(std::stoi(n));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string hwmon_kind(std::string_view chip) {
    static const std::map<std::string, std::string, std::less<>> kinds = {
        {"coretemp", "CPU"}, {"k10temp", "CPU"},    {"zenpower", "CPU"}, {"amdgpu", "GPU"},
        {"nouveau", "GPU"},  {"i915", "GPU"},       {"nvme", "Disque"},  {"drivetemp", "Disque"},
    };
    const auto it = kinds.find(chip);
    return it == kinds.end() ? "Sonde" : it->second;
}

std::vector<TemperatureReading> read_sysfs_temperatures(const fs::path& root) {
    std::vector<TemperatureReading> readings;
    for (const fs::path& chip : sorted_entries(root / "sys/class/hwmon")) {
        // A chip that vanished, or never named itself, has nothing to tell us.
        const auto chip_name = read_small(chip / "name");
        if (!chip_name || chip_name->empty()) continue;
        const std::string kind = hwmon_kind(*chip_name);
        for (int n : temp_inputs(chip)) {
            const std::string base = "temp" + std::to_string(n);
            const auto raw = read_small(chip / (base + "_input"));
            if (!raw) continue;
            const auto celsius = parse_millidegrees(*raw);
            if (!celsius || !plausible_temperature(*celsius)) continue;
            std::string label = read_small(chip / (base + "_label")).value_or("");
            if (label.empty()) label = base;
            readings.push_back({kind, *chip_name + " " + label, whole_degrees_text(*celsius)});
        }
    }
    // The thermal zones are reached only when no hwmon chip produced a plausible reading, so the
    // two sources are never mixed in one result.
    if (!readings.empty()) return readings;
    for (const fs::path& zone : sorted_entries(root / "sys/class/thermal")) {
        if (zone.filename().string().rfind("thermal_zone", 0) != 0) continue;
        const auto raw = read_small(zone / "temp");
        if (!raw) continue;
        const auto celsius = parse_millidegrees(*raw);
        if (!celsius || !plausible_temperature(*celsius)) continue;
        std::string type = read_small(zone / "type").value_or("");
        if (type.empty()) type = zone.filename().string();
        readings.push_back({"Sonde", type, whole_degrees_text(*celsius)});
    }
    return readings;
}

std::vector<TemperatureReading> collect_linux_temperatures(const fs::path& root, ProcessRunner& runner) {
    return collect_from_sources(
        {[root] { return read_sysfs_temperatures(root); },
         [&runner] { return nvidia_smi_temperatures(runner, NVIDIA_SMI); }},
        monotonic_seconds);
}

LinuxGpuLoadSource::LinuxGpuLoadSource(fs::path root, std::shared_ptr<ProcessRunner> runner)
    : root_(std::move(root)), runner_(std::move(runner)) {}

std::optional<double> LinuxGpuLoadSource::gpu_load_percent() {
    std::optional<double> best;
    const auto take = [&best](std::optional<double> v) {
        if (v) best = best ? std::max(*best, *v) : *v;
    };
    for (const fs::path& card : sorted_entries(root_ / "sys/class/drm")) {
        const std::string name = card.filename().string();
        // card0, card1...: connectors (card0-DP-1) and render nodes have no load of their own.
        if (name.rfind("card", 0) != 0 || name.size() == 4 || name.find_first_not_of("0123456789", 4) != std::string::npos)
            continue;
        if (const auto text = read_small(card / "device/gpu_busy_percent")) take(parse_busy_percent(*text));
    }
    // Only the nvidia-smi part is locked: concurrent callers read sysfs side by side, but they run
    // nvidia-smi one at a time and see one value of nvidia_missing_.
    std::lock_guard lock(mutex_);
    if (!runner_ || nvidia_missing_) return best;
    try {
        const RunResult r = run_hidden(
            *runner_, {NVIDIA_SMI, "--query-gpu=utilization.gpu", "--format=csv,noheader,nounits"}, GPU_TIMEOUT_S);
        // A non-zero exit adds nothing but leaves nvidia-smi to be tried next time; only a
        // ProcessError marks it missing for the object's lifetime.
        if (r.exit_code == 0) take(parse_nvidia_smi_utilization(r.out));
    } catch (const ProcessError&) {
        nvidia_missing_ = true;
    }
    return best;
}

}  // namespace tovrin::platform

namespace tovrin::platform {

std::vector<TemperatureReading> collect_hardware_temperatures(ProcessRunner& runner) {
    // Reads the real file system from its root; the root parameter of collect_linux_temperatures
    // is what lets a fixture tree stand in.
    return collect_linux_temperatures("/", runner);
}

std::unique_ptr<GpuLoadSource> make_gpu_load_source(std::shared_ptr<ProcessRunner> runner) {
    return std::make_unique<LinuxGpuLoadSource>("/", std::move(runner));
}

}  // namespace tovrin::platform

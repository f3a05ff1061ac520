#include "platform/linux/metrics_source_linux.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tovrin::platform {

namespace {

// procfs reports a size of 0, so the file is read until the end rather than by its size.
// Reads from the start at each call, so a kept descriptor gives the text of now.
// error: the errno of a failed read.
std::optional<std::string> read_from_start(int fd, int& error) {
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
        if (n < 0) {
            error = errno;
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // procfs and sysfs fill the buffer as far as the text goes, so a short read is the
        // end; saving the read that would say so is a quarter of a tick's system calls.
        if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
    return text;
}

// The kernel writes these texts anew at each read from the start, and their files never
// stand for another one under the same name while open; any other file (a test's tree) is
// opened at each read, so a replaced or removed file is seen.
bool regenerated_at_each_read(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return false;
    return info.f_type == PROC_SUPER_MAGIC || info.f_type == SYSFS_MAGIC;
}

std::string_view trim_view(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Splits at blanks; empty fields are dropped.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
    text = trim_view(text);
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <typename Fn>
void for_each_line(std::string_view text, Fn&& fn) {
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        if (!fn(line)) return;
        if (eol == std::string_view::npos) return;
        text.remove_prefix(eol + 1);
    }
}

// Operational states as /sys names them, numbered as RFC 2863 (and Windows) do.
std::uint32_t oper_status_of(std::string_view state) {
    static constexpr std::string_view names[] = {"up", "down", "testing", "unknown", "dormant", "notpresent",
                                                 "lowerlayerdown"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        if (state == names[i]) return static_cast<std::uint32_t>(i + 1);
    return 4;  // unknown
}

constexpr std::string_view ARPHRD_LOOPBACK_TEXT = "772";

}  // namespace

LinuxMetricsSource::KeptFiles::~KeptFiles() {
    for (const auto& [path, fd] : fds_) ::close(fd);
}

std::optional<std::string> LinuxMetricsSource::KeptFiles::read(const std::filesystem::path& path) {
    int error = 0;
    if (const auto kept = fds_.find(path.native()); kept != fds_.end()) {
        auto text = read_from_start(kept->second, error);
        // A link that went away answers ENODEV: its name is opened again below. Other
        // failures are the file's answer (the speed of a link that is down).
        if (text || error != ENODEV) return text;
        ::close(kept->second);
        fds_.erase(kept);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto text = read_from_start(fd, error);
    if ((text || error != ENODEV) && fds_.size() < MAX_KEPT && regenerated_at_each_read(fd))
        fds_.emplace(path.native(), fd);
    else
        ::close(fd);
    return text;
}

void LinuxMetricsSource::KeptFiles::forget_under(const std::filesystem::path& folder) {
    const std::string prefix = folder.native() + "/";
    std::erase_if(fds_, [&](const auto& entry) {
        if (entry.first.rfind(prefix, 0) != 0) return false;
        ::close(entry.second);
        return true;
    });
}

LinuxMetricsSource::LinuxMetricsSource(std::filesystem::path root, std::function<double()> clock, long user_hz)
    : root_(std::move(root)), clock_(std::move(clock)), user_hz_(user_hz > 0 ? user_hz : ::sysconf(_SC_CLK_TCK)) {
    if (user_hz_ <= 0) user_hz_ = 100;
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    }
}

std::optional<SystemTimes> LinuxMetricsSource::system_times() {
    const auto text = files_.read(root_ / "proc/stat");
    if (!text) return std::nullopt;
    std::optional<SystemTimes> result;
    for_each_line(*text, [&](std::string_view line) {
        const auto fields = words(line);
        if (fields.empty() || fields[0] != "cpu") return true;
        // user nice system idle iowait irq softirq steal (older kernels stop earlier).
        std::uint64_t v[8] = {};
        const std::size_t count = std::min<std::size_t>(fields.size() - 1, 8);
        if (count < 4) return false;
        for (std::size_t i = 0; i < count; ++i) {
            const auto n = parse_number<std::uint64_t>(fields[i + 1]);
            if (!n) return false;
            v[i] = *n;
        }
        // Same shape as Windows: kernel time includes idle time.
        const std::uint64_t idle = v[3] + v[4];
        const std::uint64_t kernel = v[2] + v[5] + v[6] + idle + v[7];
        const std::uint64_t user = v[0] + v[1];
        const std::uint64_t per_tick = 10000000ull / static_cast<std::uint64_t>(user_hz_);
        result = SystemTimes{idle * per_tick, kernel * per_tick, user * per_tick};
        return false;
    });
    return result;
}

std::optional<MemoryLoad> LinuxMetricsSource::memory_status() {
    const auto text = files_.read(root_ / "proc/meminfo");
    if (!text) return std::nullopt;
    std::map<std::string_view, std::uint64_t> kib;
    for_each_line(*text, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return true;
        const auto fields = words(line.substr(colon + 1));
        if (fields.empty()) return true;
        if (const auto n = parse_number<std::uint64_t>(fields[0])) kib[line.substr(0, colon)] = *n;
        return true;
    });
    const auto total = kib.find("MemTotal");
    if (total == kib.end() || total->second == 0) return std::nullopt;
    std::uint64_t available = 0;
    if (const auto it = kib.find("MemAvailable"); it != kib.end()) {
        available = it->second;
    } else {
        // Kernels before 3.14 have no estimate; free plus caches is the usual stand-in.
        for (const char* key : {"MemFree", "Buffers", "Cached"})
            if (const auto part = kib.find(key); part != kib.end()) available += part->second;
    }
    available = std::min(available, total->second);
    MemoryLoad status;
    status.total_bytes = total->second * 1024;
    status.available_bytes = available * 1024;
    const double used_share = static_cast<double>(total->second - available) / static_cast<double>(total->second);
    status.load_percent = static_cast<std::uint32_t>(std::llround(used_share * 100));
    return status;
}

std::optional<std::vector<InterfaceRow>> LinuxMetricsSource::interface_table() {
    const auto text = files_.read(root_ / "proc/net/dev");
    if (!text) return std::nullopt;
    std::vector<InterfaceRow> rows;
    std::vector<std::string> seen;
    bool malformed = false;
    for_each_line(*text, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        // The two heading lines have their colon-free or "|" forms.
        if (colon == std::string_view::npos || line.find('|') != std::string_view::npos) return true;
        const std::string name(trim_view(line.substr(0, colon)));
        const auto fields = words(line.substr(colon + 1));
        if (name.empty() || fields.size() < 9) {
            malformed = true;
            return false;
        }
        const auto received = parse_number<std::uint64_t>(fields[0]);
        const auto sent = parse_number<std::uint64_t>(fields[8]);
        if (!received || !sent) {
            malformed = true;
            return false;
        }
        const std::filesystem::path sys = root_ / "sys/class/net" / name;
        InterfaceRow row;
        row.alias = name;
        row.in_octets = *received;
        row.out_octets = *sent;
        const auto state = files_.read(sys / "operstate");
        row.oper_status = state ? oper_status_of(trim_view(*state)) : 4;
        // An interface keeps its hardware type for as long as it exists.
        auto known = loopback_.find(name);
        if (known == loopback_.end()) {
            const auto type = files_.read(sys / "type");
            known = loopback_.emplace(name, name == "lo" || (type && trim_view(*type) == ARPHRD_LOOPBACK_TEXT)).first;
        }
        seen.push_back(name);
        const bool loopback = known->second;
        if (!loopback) {
            // Reading the speed of a link that is down or virtual fails, or gives -1.
            const auto speed_text = files_.read(sys / "speed");
            const auto mbits = speed_text ? parse_number<long long>(*speed_text) : std::nullopt;
            if (mbits && *mbits > 0) {
                row.receive_link_speed = static_cast<std::uint64_t>(*mbits) * 1000000ull;
                row.transmit_link_speed = row.receive_link_speed;
            }
        }
        rows.push_back(std::move(row));
        return true;
    });
    std::erase_if(loopback_, [&](const auto& entry) {
        if (std::find(seen.begin(), seen.end(), entry.first) != seen.end()) return false;
        files_.forget_under(root_ / "sys/class/net" / entry.first);
        return true;
    });
    if (malformed) return std::nullopt;
    return rows;
}

bool LinuxMetricsSource::is_whole_disk(const std::string& name) {
    // Virtual devices, and md and dm which repeat the work of the disks beneath them.
    for (std::string_view prefix : {"loop", "ram", "zram", "dm-", "md", "sr", "fd"})
        if (name.rfind(prefix, 0) == 0) return false;
    // A name stays a disk or a partition; only names not seen before are looked up.
    if (const auto it = whole_disks_.find(name); it != whole_disks_.end()) return it->second;
    // Partitions are listed only under their disk's folder, never directly in /sys/block.
    std::error_code error;
    const bool whole = std::filesystem::exists(root_ / "sys/block" / name, error);
    whole_disks_.emplace(name, whole);
    return whole;
}

std::optional<std::map<std::string, std::uint64_t>> LinuxMetricsSource::disk_busy_ms() {
    const auto text = files_.read(root_ / "proc/diskstats");
    if (!text) return std::nullopt;
    std::map<std::string, std::uint64_t> busy;
    for_each_line(*text, [&](std::string_view line) {
        const auto fields = words(line);
        // major minor name, then io_ticks as the tenth counter.
        if (fields.size() < 13) return true;
        const std::string name(fields[2]);
        const auto ticks = parse_number<std::uint64_t>(fields[12]);
        if (ticks && is_whole_disk(name)) busy[name] = *ticks;
        return true;
    });
    return busy;
}

std::optional<LinuxMetricsSource::DiskSample> LinuxMetricsSource::take_disk_sample() {
    auto busy = disk_busy_ms();
    if (!busy) return std::nullopt;
    return DiskSample{clock_(), std::move(*busy)};
}

std::optional<double> LinuxMetricsSource::disk_busy_percent() {
    auto latest = take_disk_sample();
    if (!latest) return std::nullopt;
    const std::optional<DiskSample> previous = std::exchange(disk_last_, std::move(latest));
    if (!previous) return std::nullopt;
    const DiskSample& now = *disk_last_;
    const double elapsed_ms = (now.time - previous->time) * 1000;
    // io_ticks counts whole milliseconds; a shorter interval measures nothing.
    constexpr double MIN_INTERVAL_MS = 50;
    if (elapsed_ms < MIN_INTERVAL_MS) return std::nullopt;
    // Summing the per-disk shares gives what "% Disk Time" of all disks gives: above 100
    // when several disks are busy at once.
    double percent = 0;
    for (const auto& [name, busy] : now.busy_ms) {
        const auto before = previous->busy_ms.find(name);
        if (before == previous->busy_ms.end() || busy < before->second) continue;
        percent += static_cast<double>(busy - before->second) / elapsed_ms * 100;
    }
    return percent;
}

std::uint64_t LinuxMetricsSource::tick_count_ms() {
    const auto text = files_.read(root_ / "proc/uptime");
    if (!text) return 0;
    const auto fields = words(trim_view(*text));
    if (fields.empty()) return 0;
    // Seconds with a fraction; read as digits so no locale or binary rounding interferes.
    const std::string_view up = fields[0];
    const std::size_t point = up.find('.');
    const auto seconds = parse_number<std::uint64_t>(up.substr(0, point));
    if (!seconds) return 0;
    std::uint64_t ms = *seconds * 1000;
    if (point != std::string_view::npos) {
        std::uint64_t scale = 100;
        for (char c : up.substr(point + 1)) {
            if (c < '0' || c > '9') return 0;
            ms += static_cast<std::uint64_t>(c - '0') * scale;
            scale /= 10;
        }
    }
    return ms;
}

double LinuxMetricsSource::now_seconds() { return clock_(); }

std::unique_ptr<MetricsSource> make_metrics_source() { return std::make_unique<LinuxMetricsSource>(); }

}  // namespace tovrin::platform

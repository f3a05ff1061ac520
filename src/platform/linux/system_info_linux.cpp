// The system information record from Linux sources. Each field falls back to the same
// stand-in as on Windows when its source is missing.
#include "platform/linux/system_info_linux.h"

#include "core/app/bounded_file.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/text/strings.h"
#include "platform/platform.h"

namespace tovrin::platform {

namespace fs = std::filesystem;

namespace {

// The small files of /etc, /proc and /sys this reads; anything longer is not what it expects.
constexpr std::size_t SMALL_FILE_LIMIT = 4u << 20;  // a mount table of many thousand lines fits
// Every small read goes through the bounded reader, so an unexpectedly large or endless file
// yields what that reader returns for the limit rather than unbounded memory; callers treat an
// empty optional as a missing source.
std::optional<std::string> read_file(const fs::path& path) { return read_file_bounded(path, SMALL_FILE_LIMIT); }
std::optional<std::string> read_file_up_to(const fs::path& path, std::size_t limit) {
    return read_file_bounded(path, limit);
}

// /proc/cpuinfo runs to about 1.5 KiB a logical processor on x86.
constexpr std::size_t CPUINFO_LIMIT = 8u << 20;
// A core list of a very wide machine stays well under this cap.
constexpr std::size_t TOPOLOGY_FILE_LIMIT = 64u << 10;
// Caps every entry of the processor folder, not just the cpuN ones, so a runaway listing ends the
// topology count with no answer.
constexpr std::size_t MAX_CPU_FOLDERS = 65536;

std::string read_trimmed(const fs::path& path) { return trim(read_file(path).value_or("")); }


// std::getline drops each line feed and still returns a last line that has none, so "a\nb" and
// "a\nb\n" both give two lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "key<blanks>: value" lines as /proc/cpuinfo and /proc/meminfo write them.
std::optional<std::pair<std::string, std::string>> colon_pair(const std::string& line) {
    // Only the first colon splits, so a value that itself holds colons stays whole.
    const auto colon = line.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return std::pair{trim(line.substr(0, colon)), trim(line.substr(colon + 1))};
}

// The digit check runs before std::stoull because stoull would accept leading blanks, a sign or a
// "0x" prefix; " 5", "+5" and "-1" all give none here. A value past 64 bits makes stoull throw
// out_of_range, which also gives none. With base 16, "ff" gives 255.
std::optional<std::uint64_t> parse_number(const std::string& text, int base = 10) {
    const auto digit = [base](unsigned char c) { return base == 16 ? std::isxdigit(c) != 0 : std::isdigit(c) != 0; };
    if (text.empty() || !std::all_of(text.begin(), text.end(), digit)) return std::nullopt;
    try {
        std::size_t used = 0;
        const unsigned long long value = std::stoull(text, &used, base);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A value of os-release: shell-like, optionally quoted, with backslash escapes.
std::string os_release_value(std::string value) {
    value = trim(value);
    // Only matching outer quotes are stripped; a single-quoted value is returned as it stands,
    // with no escape handling, as in the shell.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        const bool double_quoted = value.front() == '"';
        value = value.substr(1, value.size() - 2);
        if (!double_quoted) return value;
    }
    std::string out;
    // A backslash is dropped and the next byte kept, so "GNU\/Linux" becomes "GNU/Linux"; a lone
    // backslash at the end has no next byte and is kept.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

std::string os_name(const fs::path& root) {
    // The /usr/lib copy is read only when the /etc one cannot be read at all.
    auto text = read_file(root / "etc/os-release");
    if (!text) text = read_file(root / "usr/lib/os-release");
    std::map<std::string, std::string> fields;
    for (const std::string& line : lines_of(text.value_or(""))) {
        const auto eq = line.find('=');
        // Lines without '=' and comment lines are skipped; a key seen twice keeps its last value.
        if (eq == std::string::npos || line.starts_with('#')) continue;
        fields[trim(line.substr(0, eq))] = os_release_value(line.substr(eq + 1));
    }
    // PRETTY_NAME wins over NAME; when both are missing or blank the name is plain "Linux".
    for (const char* key : {"PRETTY_NAME", "NAME"}) {
        const auto it = fields.find(key);
        if (it != fields.end() && !trim(it->second).empty()) return trim(it->second);
    }
    return "Linux";
}

// Processors as "0-7,12" lists them.
std::optional<unsigned> count_cpu_list(const std::string& list) {
    unsigned count = 0;
    std::istringstream in(trim(list));
    // For "0-7,12": "0-7" counts 8, "12" has no dash so first and last are both 12 and counts 1,
    // giving 9. A reversed range such as "3-1" or any unreadable part makes the whole list none.
    for (std::string range; std::getline(in, range, ',');) {
        const auto dash = range.find('-');
        const auto first = parse_number(trim(range.substr(0, dash)));
        const auto last = dash == std::string::npos ? first : parse_number(trim(range.substr(dash + 1)));
        if (!first || !last || *last < *first) return std::nullopt;
        count += static_cast<unsigned>(*last - *first + 1);
    }
    // An empty list yields no ranges at all, so its count of 0 becomes none.
    return count > 0 ? std::optional<unsigned>(count) : std::nullopt;
}

struct CpuFacts {
    std::string model;
    std::optional<unsigned> threads;
    std::optional<unsigned> cores;
};

// Physical cores as the distinct (physical id, core id) pairs of the processor entries; none
// unless every entry has both (ARM and some hypervisors write neither).
std::optional<unsigned> cores_in_cpuinfo(const std::vector<std::string>& lines) {
    std::set<std::pair<std::string, std::string>> cores;
    std::optional<std::string> package, core;
    bool open = false;
    // Called at each new processor entry and at the end; it files the finished entry's pair and
    // fails when that entry lacked either id. Before the first entry nothing is open, so stray
    // lines there are ignored.
    const auto close = [&] {
        if (!open) return true;
        if (!package || !core) return false;
        cores.emplace(*package, *core);
        return true;
    };
    for (const std::string& line : lines) {
        const auto pair = colon_pair(line);
        if (!pair) continue;
        if (pair->first == "processor") {
            if (!close()) return std::nullopt;
            open = true;
            package.reset();
            core.reset();
        } else if (open && pair->first == "physical id") {
            package = pair->second;
        } else if (open && pair->first == "core id") {
            core = pair->second;
        }
    }
    // Two hyperthreads both showing physical id 0 and core id 0 make one pair, so eight threads on
    // four cores give 4.
    if (!close() || cores.empty()) return std::nullopt;
    return static_cast<unsigned>(cores.size());
}

bool is_cpu_folder_name(const std::string& name) {
    // Accepts "cpu0" or "cpu12" but not "cpu", "cpufreq" or "cpuidle", which sit in the same
    // folder.
    return name.size() > 3 && name.starts_with("cpu") &&
           std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Physical cores from the topology of each online processor: the threads that share a core
// list the same siblings. An offline processor has no topology folder and is left out.
std::optional<unsigned> cores_in_topology(const fs::path& root) {
    std::set<std::string> cores;
    std::error_code ec;
    std::size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(root / "sys/devices/system/cpu", ec)) {
        if (++folders > MAX_CPU_FOLDERS) return std::nullopt;
        if (!is_cpu_folder_name(entry.path().filename().string())) continue;
        const fs::path topology = entry.path() / "topology";
        std::error_code missing;
        if (!fs::is_directory(topology, missing)) continue;
        const auto read = [&](const char* name) {
            return trim(read_file_up_to(topology / name, TOPOLOGY_FILE_LIMIT).value_or(""));
        };
        // The key joins package and core list, so threads 0 and 4 both listing "0,4" in package 0
        // give the single key "0/0,4".
        std::string core = read("core_cpus_list");
        if (core.empty()) core = read("thread_siblings_list");  // before Linux 5.7
        if (core.empty()) {
            const std::string id = read("core_id");
            // A processor with topology but no readable core information of any kind makes the
            // whole count unknown rather than short.
            if (id.empty()) return std::nullopt;
            core = "id " + id;
        }
        cores.insert(read("physical_package_id") + "/" + core);
    }
    if (cores.empty()) return std::nullopt;
    return static_cast<unsigned>(cores.size());
}

CpuFacts cpu_facts(const fs::path& root) {
    CpuFacts facts;
    unsigned processors = 0;
    const std::vector<std::string> lines = lines_of(read_file_up_to(root / "proc/cpuinfo", CPUINFO_LIMIT).value_or(""));
    for (const std::string& line : lines) {
        const auto pair = colon_pair(line);
        if (!pair) continue;
        // Threads are the count of processor entries; the model is the first model name seen,
        // later ones ignored.
        if (pair->first == "processor") ++processors;
        if (pair->first == "model name" && facts.model.empty()) facts.model = pair->second;
    }
    if (processors > 0) {
        facts.threads = processors;
    } else {
        // Without processor entries, "present" lists processors that may be offline too, e.g.
        // "0-3" gives 4.
        facts.threads = count_cpu_list(read_file(root / "sys/devices/system/cpu/present").value_or(""));
    }
    facts.cores = cores_in_cpuinfo(lines);
    // Topology is consulted only when cpuinfo lacks complete ids.
    if (!facts.cores) facts.cores = cores_in_topology(root);
    return facts;
}

MemoryStatus memory_facts(const fs::path& root) {
    std::map<std::string, std::uint64_t> kib;
    for (const std::string& line : lines_of(read_file(root / "proc/meminfo").value_or(""))) {
        const auto pair = colon_pair(line);
        if (!pair) continue;
        std::string digits = pair->second;
        // "MemTotal:   16384 kB" keeps "16384", which becomes 16,777,216 bytes below.
        if (digits.ends_with("kB")) digits = trim(digits.substr(0, digits.size() - 2));
        if (const auto value = parse_number(digits)) kib[pair->first] = *value;
    }
    MemoryStatus memory;
    // operator[] inserts 0 for a missing key, so a missing or unreadable meminfo gives 0 bytes
    // rather than an error.
    memory.total_bytes = kib["MemTotal"] * 1024;
    // Kernels before 3.14 have no MemAvailable.
    memory.available_bytes = (kib.contains("MemAvailable") ? kib["MemAvailable"] : kib["MemFree"]) * 1024;
    return memory;
}

bool is_card_name(const std::string& name) {
    // "card0" passes while connector entries such as "card0-HDMI-A-1" fail the digits test and are
    // skipped.
    return name.size() > 4 && name.starts_with("card") &&
           std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string pci_id(const fs::path& file) {
    // A vendor file holding "0x1AB2" becomes "1ab2".
    std::string id = to_lower_ascii(read_trimmed(file));
    if (id.starts_with("0x")) id = id.substr(2);
    return id;
}

std::string driver_name(const fs::path& device) {
    std::error_code ec;
    const fs::path link = fs::read_symlink(device / "driver", ec);
    // The driver is the last part of the driver link's target; the uevent DRIVER= line is the
    // fallback, and empty means neither gave one.
    if (!ec && !link.filename().empty()) return link.filename().string();
    for (const std::string& line : lines_of(read_file(device / "uevent").value_or(""))) {
        if (line.starts_with("DRIVER=")) return trim(line.substr(7));
    }
    return {};
}

std::vector<GpuInfo> graphics_adapters(const fs::path& root) {
    // Keyed by number, so card2 follows card1 and precedes card10, which a sort by name would not
    // give.
    std::map<std::uint64_t, fs::path> cards;  // by card number
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root / "sys/class/drm", ec)) {
        const std::string name = entry.path().filename().string();
        if (is_card_name(name)) cards[parse_number(name.substr(4)).value_or(0)] = entry.path();
    }
    std::vector<GpuInfo> adapters;
    for (const auto& [number, card] : cards) {
        const fs::path device = card / "device";
        const std::string driver = driver_name(device);
        const std::string vendor = pci_id(device / "vendor");
        const std::string product = pci_id(device / "device");
        std::string name = driver;
        if (!vendor.empty() && !product.empty()) {
            const std::string ids = vendor + ":" + product;
            // Driver "drv" with ids 1234 and abcd gives "drv (1234:abcd)"; without a driver just
            // "1234:abcd"; a card with neither is left out.
            name = name.empty() ? ids : name + " (" + ids + ")";
        }
        if (name.empty()) continue;
        // Cards lacking this file report 0 video memory.
        const std::uint64_t vram = parse_number(read_trimmed(device / "mem_info_vram_total")).value_or(0);
        adapters.push_back({name, vram});
    }
    // The list is never empty: with no usable card it holds one "-" entry of 0 bytes.
    if (adapters.empty()) adapters.push_back({"-", 0});
    return adapters;
}

// The mount table escapes blanks, tabs, line feeds and backslashes as \ooo.
std::string unescape_octal(const std::string& text) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs a backslash followed by three octal digits; "my\040disk" becomes "my disk".
        // Anything else is copied as is.
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) && octal(text[i + 3])) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += text[i];
    }
    return out;
}

// udev writes unsafe bytes of a label as \xHH.
std::string unescape_hex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two bytes after "\x"; when they are not hexadecimal the backslash is copied
        // literally, so "My\x20Disk" becomes "My Disk" while "\xzz" stays.
        if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size()) {
            if (const auto byte = parse_number(text.substr(i + 2, 2), 16)) {
                out += static_cast<char>(*byte);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// An absolute path of the system under root, with its symbolic links followed (lexically,
// so fixture trees need no device nodes).
std::string resolve_under(const fs::path& root, const std::string& system_path) {
    fs::path path = (root / fs::path(system_path).relative_path()).lexically_normal();
    // At most 16 links are followed, so a loop of links ends at whatever path the 16th hop
    // reached.
    for (int hop = 0; hop < 16; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec)) break;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        // An absolute target is taken under root again; a relative one resolves from the link's
        // folder. With root /r, /r/dev/disk/by-label/DATA pointing to "../../sda1" becomes
        // /r/dev/sda1.
        path = (target.is_absolute() ? root / target.relative_path() : path.parent_path() / target).lexically_normal();
    }
    // The result is given back as a system path, /dev/sda1 above, so it compares with devices from
    // the mount table.
    return (fs::path("/") / path.lexically_relative(root)).lexically_normal().string();
}

std::map<std::string, std::string> labels_by_device(const fs::path& root) {
    std::map<std::string, std::string> labels;
    std::error_code ec;
    std::vector<fs::path> links;
    for (const auto& entry : fs::directory_iterator(root / "dev/disk/by-label", ec)) links.push_back(entry.path());
    // Sorting fixes which label wins: emplace keeps the first label met for a device, so of two
    // links to one device the lower name stays.
    std::sort(links.begin(), links.end());
    for (const fs::path& link : links) {
        const std::string device = resolve_under(root, "/dev/disk/by-label/" + link.filename().string());
        labels.emplace(device, unescape_hex(link.filename().string()));
    }
    return labels;
}

const std::set<std::string>& disk_file_systems() {
    // A function-local static is built once, on first use, with thread-safe initialisation.
    static const std::set<std::string> types = {"ext2", "ext3", "ext4", "xfs",  "btrfs", "vfat",
                                                "exfat", "ntfs", "ntfs3", "f2fs", "zfs"};
    return types;
}

struct Mount {
    std::string device;  // symbolic links followed
    std::string point;
};

std::vector<Mount> disk_mounts(const fs::path& root) {
    // /proc/mounts is read only when the per-process table cannot be.
    auto table = read_file(root / "proc/self/mounts");
    if (!table) table = read_file(root / "proc/mounts");
    std::vector<Mount> mounts;
    for (const std::string& line : lines_of(table.value_or(""))) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type)) continue;
        device = unescape_octal(device);
        point = unescape_octal(point);
        // Only listed disk file systems on a /dev device count, and loop devices are left out,
        // which drops pseudo file systems and mounted images.
        if (!disk_file_systems().contains(type) || !device.starts_with("/dev/") || device.starts_with("/dev/loop")) {
            continue;
        }
        // Mounted over: only the last mount at a point is what the point shows.
        std::erase_if(mounts, [&](const Mount& m) { return m.point == point; });
        // Devices are stored resolved so two names for one device, such as a mapper link and its
        // target, group together below.
        mounts.push_back({resolve_under(root, device), point});
    }
    // One record per device, by its root mount or else its shortest (outermost) mount point.
    std::map<std::string, Mount> by_device;
    for (const Mount& m : mounts) {
        auto [it, added] = by_device.emplace(m.device, m);
        if (added) continue;
        const std::string& kept = it->second.point;
        // A root mount always wins; otherwise the shorter point wins and a tie keeps the earlier
        // one, so /dev/sda2 at /home and /srv/x keeps /home.
        if (m.point == "/" || (kept != "/" && m.point.size() < kept.size())) it->second = m;
    }
    std::vector<Mount> unique;
    for (auto& [device, m] : by_device) unique.push_back(m);
    std::sort(unique.begin(), unique.end(), [](const Mount& a, const Mount& b) {
        // The root mount sorts first, then the rest by point name.
        if ((a.point == "/") != (b.point == "/")) return a.point == "/";
        return a.point < b.point;
    });
    return unique;
}

std::vector<DiskInfo> fixed_disks(const fs::path& root) {
    const auto labels = labels_by_device(root);
    std::vector<DiskInfo> disks;
    for (const Mount& m : disk_mounts(root)) {
        struct statvfs stats {};
        const fs::path where = root / fs::path(m.point).relative_path();
        // A mount point that cannot be queried is skipped rather than reported with zero sizes.
        if (::statvfs(where.c_str(), &stats) != 0) continue;
        const auto label = labels.find(m.device);
        DiskInfo disk = disk_space_of({
            .blocks = stats.f_blocks,
            .free = stats.f_bfree,
            .available = stats.f_bavail,
            .fragment_size = stats.f_frsize != 0 ? stats.f_frsize : stats.f_bsize,
        });
        // The mount point serves as the disk's identifier.
        disk.device_id = m.point;
        disk.volume_name = label == labels.end() ? std::string() : label->second;
        disks.push_back(std::move(disk));
    }
    return disks;
}

}  // namespace

DiskInfo disk_space_of(const VolumeBlocks& volume) {
    DiskInfo disk;
    // With 1000 blocks, 300 free, 250 available and fragments of 4096 bytes: size 4,096,000, free
    // space 1,024,000 (the available count, not the free one) and used 2,867,200.
    disk.size = volume.blocks * volume.fragment_size;
    disk.free_space = volume.available * volume.fragment_size;
    // Used is 0 rather than a wrapped unsigned value when free exceeds blocks.
    disk.used = (volume.blocks > volume.free ? volume.blocks - volume.free : 0) * volume.fragment_size;
    return disk;
}

std::optional<std::string> process_account() {
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // Past 1 MiB an entry is broken rather than long.
    for (std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : 1024; size <= (1u << 20); size *= 2) {
        std::vector<char> buffer(size);
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) continue;
        // Any other error, no entry for this user, or an empty name gives none.
        if (error != 0 || !found || !found->pw_name || found->pw_name[0] == '\0') return std::nullopt;
        return std::string(found->pw_name);
    }
    return std::nullopt;
}

std::optional<std::string> process_environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // An unset variable gives none, while one set to "" gives an empty string.
    if (!value) return std::nullopt;
    return std::string(value);
}

// Absolute and without a trailing separator, so paths under it compare and relativise cleanly.
static fs::path normal_root(const fs::path& root) {
    std::error_code ec;
    fs::path normal = fs::absolute(root, ec).lexically_normal();
    if (ec) normal = root.lexically_normal();
    // "/srv/fixture/" normalises with a trailing empty filename and becomes "/srv/fixture"; "/"
    // has no relative path and stays as it is.
    if (normal.filename().empty() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

LinuxSystemInfoSource::LinuxSystemInfoSource(fs::path root, EnvironmentLookup env, AccountLookup account)
    : root_(normal_root(root)), env_(std::move(env)), account_(std::move(account)) {}

SystemInfo LinuxSystemInfoSource::fetch_system_info_fast() const {
    // With no lookup installed every variable reads as empty.
    const auto env = [&](const char* name) { return env_ ? trim(env_(name).value_or("")) : std::string(); };
    const fs::path dmi = root_ / "sys/class/dmi/id";

    // The kernel's hostname file comes first; $HOSTNAME is only the fallback.
    std::string computer = read_trimmed(root_ / "proc/sys/kernel/hostname");
    if (computer.empty()) computer = env("HOSTNAME");
    // $USER is often unset (services, cron, some launchers) and may be anything the parent chose.
    std::string user = account_ ? trim(account_().value_or("")) : std::string();
    if (user.empty()) user = env("USER");
    if (user.empty()) user = env("LOGNAME");
    const CpuFacts cpu = cpu_facts(root_);
    const MemoryStatus memory = memory_facts(root_);

    SystemInfo record;
    record.computer = or_dash(computer);
    record.user = or_dash(user);
    record.windows = os_name(root_);
    record.build = or_dash(read_trimmed(root_ / "proc/sys/kernel/osrelease"));
    record.cpu = or_dash(cpu.model);
    // Unknown core or thread counts are reported as 0.
    record.cpu_cores = static_cast<int>(cpu.cores.value_or(0));
    record.cpu_threads = static_cast<int>(cpu.threads.value_or(0));
    record.ram_bytes = memory.total_bytes;
    record.ram_free_bytes = memory.available_bytes;
    record.manufacturer = or_dash(read_trimmed(dmi / "sys_vendor"));
    record.model = or_dash(read_trimmed(dmi / "product_name"));
    record.board_manufacturer = or_dash(read_trimmed(dmi / "board_vendor"));
    record.board_product = or_dash(read_trimmed(dmi / "board_name"));
    record.bios = or_dash(read_trimmed(dmi / "bios_version"));
    record.gpu = graphics_adapters(root_);
    record.disks = fixed_disks(root_);
    return record;
}

std::unique_ptr<SystemInfoSource> make_system_info_source() { return std::make_unique<LinuxSystemInfoSource>(); }

}  // namespace tovrin::platform

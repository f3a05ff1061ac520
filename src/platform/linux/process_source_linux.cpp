/*
 * Reads processes from a /proc tree under a root folder and acts on them with signals.
 * list_processes scans the numeric entries of proc and turns each PID/stat, parsed by
 * parse_proc_stat, into a ProcessEntry, using uptime_seconds and the clock tick, page size and CPU
 * count the constructor settles. process_details adds the executable's path and, through
 * package_owner and the ProcessRunner, the dpkg package that owns it. refuses reports PID 1 and
 * below, this process and kernel threads, while stop, suspend and resume only send SIGTERM,
 * SIGSTOP or SIGCONT.
 */
#include "platform/linux/process_source_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app/log.h"
#include "core/ports/open_failure.h"
#include "core/processes/process_rows.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"
#include "platform/linux/xdg_open_linux.h"
#include "platform/platform.h"

namespace tovrin::platform {

namespace {

// The bit of the stat flags field that kernel_thread() tests.
constexpr unsigned long PF_KTHREAD_FLAG = 0x00200000;
constexpr std::size_t COMM_MAX = 15;  // the kernel keeps this much of a process name

// Reads a small /proc file relative to dir into buffer; the bytes read, 0 when it cannot.
// procfs hands a whole small file over in one read, so a short read is the end of it.
std::size_t read_into(int dir, const char* name, char* buffer, std::size_t size) {
    // Opened relative to an already open directory descriptor, so a process's files are reached
    // without building a full path each time.
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t used = 0;
    while (used < size) {
        const ssize_t n = ::read(fd, buffer + used, size - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
        // A read either fills the buffer, which ends the loop, or is short and ends it here, so
        // apart from EINTR retries there is one read; a file longer than size is cut at size.
        if (used < size) break;
    }
    ::close(fd);
    return used;
}

std::string read_at(int dir, const char* name, std::size_t limit = 4096) {
    // out starts at limit bytes and is shrunk to what was read; an unreadable file gives an empty
    // string.
    std::string out(limit, '\0');
    out.resize(read_into(dir, name, out.data(), limit));
    return out;
}

template <typename T>
bool number(std::string_view text, T& value) {
    // The whole text must be the number: "12" passes, while "12 ", "" or a value out of range for
    // T fail.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

std::optional<long long> pid_of(const char* name) {
    long long pid = 0;
    // Only names that are wholly a positive decimal number are PIDs, so ".", ".." and entries such
    // as "self" are skipped.
    if (!name[0] || !number(std::string_view(name), pid) || pid <= 0) return std::nullopt;
    return pid;
}

std::string errno_text(int code) { return std::strerror(code); }

ProcessActionResult send(long long pid, int signal) {
    // A zero or negative pid is refused with ESRCH before kill, since kill would read those as a
    // process group or every process.
    if (pid <= 0) return {false, {}, errno_text(ESRCH)};
    if (::kill(static_cast<pid_t>(pid), signal) == 0) return {true, {}, {}};
    return {false, {}, errno_text(errno)};
}

// The name argv[0] gives, when comm is a cut-short prefix of it.
std::string full_name(int dir, const char* cmdline_name, const std::string& comm) {
    const std::string cmdline = read_at(dir, cmdline_name, 4096);
    // cmdline holds the arguments separated by NUL bytes; the first is argv[0], reduced to the
    // part after its last '/'.
    std::string first = cmdline.substr(0, cmdline.find('\0'));
    const auto slash = first.rfind('/');
    if (slash != std::string::npos) first.erase(0, slash + 1);
    // Example: comm "very-long-daemo" (15 bytes) and argv[0] "/opt/very-long-daemon-name" give
    // "very-long-daemon-name"; an argv[0] that does not start with comm, or is not longer, leaves
    // comm.
    return first.size() > comm.size() && first.starts_with(comm) ? first : comm;
}

}  // namespace

bool ProcStat::kernel_thread() const { return (flags & PF_KTHREAD_FLAG) != 0; }

std::optional<ProcStat> parse_proc_stat(std::string_view text) {
    const auto open = text.find('(');
    // The name lies between the first '(' and the last ')' because it may itself contain spaces
    // and ')'; only the text after the last ')' is split into fields.
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    ProcStat s;
    s.comm = decode_utf8_lossy(text.substr(open + 1, close - open - 1));
    std::string_view rest = text.substr(close + 1);
    // Up to 22 whitespace-separated fields after the name are kept; fields[k] is proc(5) field k +
    // 3, so fields[0] is the state and fields[21] the resident set in pages.
    std::string_view fields[22];
    std::size_t n = 0;
    std::size_t i = 0;
    while (n < 22 && i < rest.size()) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\n')) ++i;
        const std::size_t start = i;
        while (i < rest.size() && rest[i] != ' ' && rest[i] != '\n') ++i;
        if (i > start) fields[n++] = rest.substr(start, i - start);
    }
    // Fewer than 22 fields, or a state longer than one character, means the text is not a stat
    // line.
    if (n < 22 || fields[0].size() != 1) return std::nullopt;
    s.state = fields[0][0];
    // ppid is fields[1], flags fields[6], utime and stime fields[11] and [12], threads fields[17]
    // and starttime fields[19]; any one that is not a clean number rejects the line.
    if (!number(fields[1], s.ppid) || !number(fields[6], s.flags) || !number(fields[11], s.utime) ||
        !number(fields[12], s.stime) || !number(fields[17], s.threads) || !number(fields[19], s.starttime) ||
        !number(fields[21], s.rss_pages))
        return std::nullopt;
    return s;
}

std::optional<std::string> dpkg_owner_from_output(std::string_view output, std::string_view path) {
    std::size_t pos = 0;
    // pos <= size lets the last line be read even without a trailing newline; empty output is one
    // empty line, which matches nothing.
    while (pos <= output.size()) {
        auto end = output.find('\n', pos);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Lines starting "diversion " describe dpkg diversions, not ownership, and are skipped.
        if (line.starts_with("diversion ")) continue;
        const auto colon = line.find(": ");
        // The part after the first ": " must equal the asked path exactly; in "libfoo1:amd64,
        // libfoo-dev: /usr/lib/x/libfoo.so" the first ": " is the one before the path, since the
        // architecture colon has no space after it.
        if (colon == std::string_view::npos || line.substr(colon + 2) != path) continue;
        std::string_view packages = line.substr(0, colon);
        // The first package listed is taken, giving "libfoo1" in the example above once its
        // qualifier is cut.
        std::string_view first = packages.substr(0, packages.find(','));
        first = first.substr(0, first.find(':'));  // architecture qualifier
        std::string name = trim(first);
        if (!name.empty()) return name;
    }
    return std::nullopt;
}

LinuxProcessSource::LinuxProcessSource(std::filesystem::path root, std::shared_ptr<ProcessRunner> runner,
                                       LinuxProcessOptions options)
    : root_(std::move(root)), runner_(std::move(runner)), options_(options) {
    // Each value falls back first to sysconf and then to a fixed default when sysconf fails, so
    // the later divisions by clock_ticks never see 0.
    if (options_.clock_ticks <= 0) options_.clock_ticks = ::sysconf(_SC_CLK_TCK);
    if (options_.clock_ticks <= 0) options_.clock_ticks = 100;
    if (options_.page_size <= 0) options_.page_size = ::sysconf(_SC_PAGESIZE);
    if (options_.page_size <= 0) options_.page_size = 4096;
    if (options_.cpu_count <= 0) options_.cpu_count = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
    if (options_.cpu_count <= 0) options_.cpu_count = 1;
    if (options_.self_pid <= 0) options_.self_pid = ::getpid();
}

std::optional<double> LinuxProcessSource::uptime_seconds() const {
    const int proc = ::open((root_ / "proc").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return std::nullopt;
    const std::string text = read_at(proc, "uptime", 128);
    ::close(proc);
    double value = 0;
    const auto space = text.find(' ');
    // The first field of uptime is seconds since boot; the text before the first space must parse
    // whole as a double.
    if (!number(std::string_view(text).substr(0, space), value)) return std::nullopt;
    return value;
}

std::optional<ProcessListing> LinuxProcessSource::list_processes() {
    const auto uptime = uptime_seconds();
    // Without uptime there is no wall time for the listing, so the whole call fails.
    if (!uptime) return std::nullopt;
    DIR* dir = ::opendir((root_ / "proc").c_str());
    if (!dir) return std::nullopt;
    // dirfd lets each PID/stat be opened relative to the open proc folder; it stays valid until
    // closedir.
    const int proc = ::dirfd(dir);
    ProcessListing listing;
    listing.wall_seconds = *uptime;
    listing.cpu_count = options_.cpu_count;
    const double hz = static_cast<double>(options_.clock_ticks);
    char name[64];
    char stat_text[1024];
    while (dirent* entry = ::readdir(dir)) {
        const auto pid = pid_of(entry->d_name);
        if (!pid) continue;
        // PID/stat straight from /proc: one open, one read, one close per process.
        std::snprintf(name, sizeof name, "%lld/stat", *pid);
        const std::size_t n = read_into(proc, name, stat_text, sizeof stat_text);
        const auto stat = n ? parse_proc_stat(std::string_view(stat_text, n)) : std::nullopt;
        if (!stat) continue;  // gone since the folder was read
        // Ended, only waiting for its parent to collect its exit status.
        if (stat->state == 'Z' || stat->state == 'X' || stat->state == 'x') continue;
        ProcessEntry e;
        e.pid = *pid;
        // Only a comm exactly COMM_MAX long may have been cut short, so only then is cmdline read
        // for the full name.
        if (stat->comm.size() == COMM_MAX) {
            std::snprintf(name, sizeof name, "%lld/cmdline", *pid);
            e.name = full_name(proc, name, stat->comm);
        } else {
            e.name = stat->comm;
        }
        // Example: 1000 resident pages at a 4096-byte page size are 4,096,000 bytes.
        e.ram_bytes = static_cast<double>(stat->rss_pages) * static_cast<double>(options_.page_size);
        // Example: 250 ticks of utime plus stime at 100 ticks per second are 2.5 CPU seconds.
        e.cpu_seconds = static_cast<double>(stat->utime + stat->stime) / hz;
        e.start_mark = stat->starttime;
        listing.entries.push_back(std::move(e));
    }
    ::closedir(dir);
    // An empty listing is reported as failure, like an unreadable proc folder.
    if (listing.entries.empty()) return std::nullopt;
    return listing;
}

ProcessDetails LinuxProcessSource::process_details(long long pid) {
    ProcessDetails d;
    if (pid <= 0) return d;
    // Opened once as a directory so stat and exe are read from the same process folder.
    const int fd = ::open((root_ / "proc" / std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return d;
    const auto stat = parse_proc_stat(read_at(fd, "stat", 1024));
    char target[4096];
    // One byte is kept spare; readlinkat does not end the text with a NUL, so n gives its length.
    const ssize_t n = ::readlinkat(fd, "exe", target, sizeof target - 1);
    ::close(fd);
    // The process may have ended between reads; without stat the result stays empty even if exe
    // was read.
    if (!stat) return d;
    d.pid = pid;
    d.name = stat->comm;
    d.threads = stat->threads;
    if (const auto up = uptime_seconds())
        d.runtime = format_runtime(*up - static_cast<double>(stat->starttime) / static_cast<double>(options_.clock_ticks));
    d.signature.emplace(1, '-');  // no signatures here
    if (n > 0) {
        std::string path = decode_utf8_lossy(std::string_view(target, static_cast<std::size_t>(n)));
        constexpr std::string_view DELETED = " (deleted)";
        // The kernel appends " (deleted)" to the link of an executable removed after it started;
        // the suffix is dropped so the path can still be looked up.
        if (path.ends_with(DELETED)) path.resize(path.size() - DELETED.size());
        d.path = path;
        d.publisher = package_owner(path);
    }
    return d;
}

std::optional<std::string> LinuxProcessSource::package_owner(const std::string& path) {
    // A runner and an absolute path are needed; anything else has no owner.
    if (!runner_ || path.empty() || path[0] != '/') return std::nullopt;
    // With merged /usr, the package database may still name the file under /bin or /lib.
    std::vector<std::string> candidates{path};
    // substr(4) keeps the leading slash, so "/usr/bin/foo" is also tried as "/bin/foo".
    if (path.starts_with("/usr/")) candidates.push_back(path.substr(4));
    for (const auto& candidate : candidates) {
        RunOptions options;
        options.timeout_seconds = 5.0;
        options.max_output_bytes = 1 << 20;
        try {
            const RunResult r = runner_->run({"dpkg-query", "-S", candidate}, options);
            // A run that did not start, timed out or exited non-zero moves on to the next
            // candidate.
            if (!r.started || r.timed_out || r.exit_code != 0) continue;
            if (auto owner = dpkg_owner_from_output(r.out, candidate)) return owner;
        } catch (...) {
            // The exception is logged and the next candidate is still tried.
            log_exception(LogLevel::warning, "processes", "reading the package owner");
        }
    }
    return std::nullopt;
}

bool LinuxProcessSource::refuses(long long pid) const {
    // PID 1 and below, and this process, are refused without reading anything.
    if (pid <= 1 || pid == options_.self_pid) return true;
    const int fd = ::open((root_ / "proc" / std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;  // gone: the action itself will say so
    const auto stat = parse_proc_stat(read_at(fd, "stat", 1024));
    ::close(fd);
    // Kernel threads are refused by their flag, and PID 2 and its direct children as well; a stat
    // that cannot be read is not refused.
    return stat && (stat->kernel_thread() || pid == 2 || stat->ppid == 2);
}

ProcessActionResult LinuxProcessSource::stop_process(long long pid) { return send(pid, SIGTERM); }
ProcessActionResult LinuxProcessSource::suspend_process(long long pid) { return send(pid, SIGSTOP); }
ProcessActionResult LinuxProcessSource::resume_process(long long pid) { return send(pid, SIGCONT); }

bool LinuxProcessSource::open_folder(const std::string& path) {
    if (!runner_) return false;
    // The folder holding the file is opened: "/usr/bin/foo" opens "/usr/bin", while a bare name
    // has an empty parent and fails.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) return false;
    return open_with_xdg(*runner_, {}, folder, handler_type(folder, OpenTarget::folder), "processes");
}

std::unique_ptr<ProcessSource> make_process_source(std::shared_ptr<ProcessRunner> runner) {
    // Reads the live /proc under the real root.
    return std::make_unique<LinuxProcessSource>("/", std::move(runner));
}

}  // namespace tovrin::platform

// Child processes on POSIX: posix_spawn with pipes, poll over the pipes and a pidfd, and a
// process-group kill on time-out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "core/text/strings.h"
#include "core/text/utf8.h"
#include "platform/platform.h"

extern char** environ;

namespace tovrin::platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

struct Spawned {
    pid_t pid = -1;
    int error = 0;
};

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

// Where posix_spawnp would look when PATH is unset, without its working folder.
constexpr std::string_view DEFAULT_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// The system's own programs live here; a name found in them is taken from them, whatever PATH
// puts first, so a program of the same name planted in a folder of PATH is never the one run.
constexpr std::string_view SYSTEM_FOLDERS = "/usr/sbin:/usr/bin:/sbin:/bin";

struct Located {
    std::string path;
    int error = 0;
};

// A bare name is looked for in the system's folders, then in PATH's absolute folders only (an
// empty or relative entry means the working folder, where anything may have been put). A name
// with a slash is taken as given.
Located locate(const std::string& program) {
    if (program.empty()) return {{}, ENOENT};
    if (program.find('/') != std::string::npos) return {program, 0};
    const char* value = std::getenv("PATH");
    const std::string_view path = value ? std::string_view(value) : DEFAULT_PATH;
    int error = ENOENT;
    for (const std::string_view folders : {SYSTEM_FOLDERS, path}) {
        for (const std::string_view dir : absolute_search_folders(folders)) {
            std::string candidate(dir);
            if (candidate.back() != '/') candidate += '/';
            candidate += program;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            if (::access(candidate.c_str(), X_OK) != 0) {
                error = EACCES;  // as posix_spawnp: reported only when no later folder has it
                continue;
            }
            return {candidate, 0};
        }
    }
    return {{}, error};
}

std::vector<char*> to_argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Own process group, so a time-out also reaches whatever the child started.
Spawned spawn(const std::vector<std::string>& args, const RunOptions& options, int out_fd,
              int err_fd) {
    SpawnSetup s;
    posix_spawn_file_actions_addopen(&s.actions_, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) {
        posix_spawn_file_actions_adddup2(&s.actions_, out_fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&s.actions_, 1, "/dev/null", O_WRONLY, 0);
    }
    if (err_fd >= 0) {
        posix_spawn_file_actions_adddup2(&s.actions_, err_fd, 2);
    } else {
        posix_spawn_file_actions_addopen(&s.actions_, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&s.actions_, options.cwd.c_str());
    posix_spawnattr_setflags(&s.attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                           POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&s.attr_, 0);
    sigset_t empty, defaults;
    sigemptyset(&empty);
    posix_spawnattr_setsigmask(&s.attr_, &empty);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&s.attr_, &defaults);

    Spawned result;
    const Located program = locate(args[0]);
    if (program.error != 0) {
        result.error = program.error;
        return result;
    }
    auto argv = to_argv(args);
    result.error = posix_spawn(&result.pid, program.path.c_str(), &s.actions_, &s.attr_, argv.data(), environ);
    return result;
}

// Without a pidfd the child's exit is looked for this often.
constexpr int EXIT_CHECK_MS = 10;

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

struct Stream {
    Fd* fd;
    std::string data;
    bool truncated;

    // Past the cap the bytes are still read, so the child never blocks on a full pipe.
    void keep(const char* bytes, std::size_t size, std::size_t cap) {
        const std::size_t room = data.size() < cap ? cap - data.size() : 0;
        if (size > room) truncated = true;
        data.append(bytes, std::min(size, room));
    }
};

int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

class PosixProcessRunner final : public ProcessRunner {
public:
    RunResult run(const std::vector<std::string>& argv, const RunOptions& options) override {
        RunResult result;
        if (argv.empty()) {
            result.error_text = "empty command";
            return result;
        }
        Fd out_r, out_w, err_r, err_w;
        if (options.capture) {
            int p1[2], p2[2];
            if (::pipe2(p1, O_CLOEXEC) != 0) {
                result.error_text = std::strerror(errno);
                return result;
            }
            out_r.fd = p1[0];
            out_w.fd = p1[1];
            if (::pipe2(p2, O_CLOEXEC) != 0) {
                result.error_text = std::strerror(errno);
                return result;
            }
            err_r.fd = p2[0];
            err_w.fd = p2[1];
        }
        const Spawned child = spawn(argv, options, out_w.fd, err_w.fd);
        out_w.reset();
        err_w.reset();
        if (child.error != 0) {
            result.error_text = std::strerror(child.error);
            return result;
        }
        result.started = true;

        const bool has_deadline = options.timeout_seconds.has_value();
        const auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(has_deadline ? *options.timeout_seconds : 0));
        const auto grace = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(OUTPUT_GRACE_SECONDS));
        auto ms_until = [](Clock::time_point when) -> int {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
            return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
        };

        // Readable once the child ends, so poll wakes for the exit as well as for output.
        Fd exit_fd(open_pidfd(child.pid));
        Stream streams[] = {{&out_r, {}, false}, {&err_r, {}, false}};
        int status = 0;
        bool exited = false;
        bool expired = false;
        Clock::time_point stop_reading{};
        char buffer[65536];
        for (;;) {
            if (!exited) {
                const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
                if (done == child.pid || (done < 0 && errno != EINTR)) {
                    exited = true;
                    stop_reading = Clock::now() + grace;
                }
            }
            const bool reading = out_r.fd >= 0 || err_r.fd >= 0;
            if (exited && (!reading || Clock::now() >= stop_reading)) break;
            if (!exited && has_deadline && Clock::now() >= deadline) {
                expired = true;
                break;
            }

            int wait = -1;
            if (exited) {
                wait = ms_until(stop_reading);
            } else {
                if (has_deadline) wait = ms_until(deadline);
                if (exit_fd.fd < 0) wait = wait < 0 ? EXIT_CHECK_MS : std::min(wait, EXIT_CHECK_MS);
            }
            pollfd fds[3];
            Stream* owners[3] = {};
            int n = 0;
            for (auto& stream : streams) {
                if (stream.fd->fd < 0) continue;
                owners[n] = &stream;
                fds[n++] = {stream.fd->fd, POLLIN, 0};
            }
            if (!exited && exit_fd.fd >= 0) fds[n++] = {exit_fd.fd, POLLIN, 0};
            const int ready = ::poll(fds, n, wait);
            if (ready < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (int i = 0; i < n; ++i) {
                if (!owners[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    owners[i]->fd->reset();
                } else {
                    owners[i]->keep(buffer, static_cast<std::size_t>(got), options.max_output_bytes);
                }
            }
        }
        // Whoever still holds the write ends now gets EPIPE instead of our attention.
        out_r.reset();
        err_r.reset();

        if (expired) {
            ::kill(-child.pid, SIGKILL);
            ::kill(child.pid, SIGKILL);
            while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.timed_out = true;
        } else {
            while (!exited && ::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.exit_code = exit_code_of(status);
        }
        std::string& out_bytes = streams[0].data;
        std::string& err_bytes = streams[1].data;
        result.out_truncated = streams[0].truncated;
        result.err_truncated = streams[1].truncated;
        result.out = decode_utf8_lossy(out_bytes);
        std::string().swap(out_bytes);
        result.err = decode_utf8_lossy(err_bytes);
        return result;
    }

    StartResult start(const std::vector<std::string>& argv, const RunOptions& options) override {
        StartResult result;
        if (argv.empty()) {
            result.error_text = "empty command";
            return result;
        }
        const Spawned child = spawn(argv, options, -1, -1);
        if (child.error != 0) {
            result.error_text = std::strerror(child.error);
            return result;
        }
        result.started = true;
        result.pid = child.pid;
        // Nobody waits for a started child; reap it so it leaves no zombie behind.
        std::thread([pid = child.pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return result;
    }
};

}  // namespace

std::unique_ptr<ProcessRunner> make_process_runner() { return std::make_unique<PosixProcessRunner>(); }

}  // namespace tovrin::platform

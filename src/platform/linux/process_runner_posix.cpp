// Child processes on POSIX: posix_spawnp with pipes, poll, and a process-group kill on time-out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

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

    auto argv = to_argv(args);
    Spawned result;
    result.error = posix_spawnp(&result.pid, argv[0], &s.actions_, &s.attr_, argv.data(), environ);
    return result;
}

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
        auto remaining_ms = [&]() -> int {
            if (!has_deadline) return -1;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
        };

        std::string out_bytes, err_bytes;
        bool expired = false;
        char buffer[65536];
        while (out_r.fd >= 0 || err_r.fd >= 0) {
            pollfd fds[2];
            int n = 0;
            if (out_r.fd >= 0) fds[n++] = {out_r.fd, POLLIN, 0};
            if (err_r.fd >= 0) fds[n++] = {err_r.fd, POLLIN, 0};
            const int wait = remaining_ms();
            if (has_deadline && wait == 0) {
                expired = true;
                break;
            }
            const int ready = ::poll(fds, n, wait);
            if (ready < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (int i = 0; i < n; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                Fd& which = fds[i].fd == out_r.fd ? out_r : err_r;
                std::string& sink = fds[i].fd == out_r.fd ? out_bytes : err_bytes;
                if (got <= 0) {
                    which.reset();
                } else {
                    sink.append(buffer, static_cast<std::size_t>(got));
                }
            }
        }

        int status = 0;
        if (!expired) {
            for (;;) {
                const pid_t done = ::waitpid(child.pid, &status, has_deadline ? WNOHANG : 0);
                if (done == child.pid) break;
                if (done < 0 && errno != EINTR) break;
                if (done == 0) {
                    if (remaining_ms() == 0) {
                        expired = true;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        }
        if (expired) {
            ::kill(-child.pid, SIGKILL);
            ::kill(child.pid, SIGKILL);
            while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.timed_out = true;
        } else {
            result.exit_code = exit_code_of(status);
        }
        result.out = decode_utf8_lossy(out_bytes);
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

// Child processes on Windows: CreateProcessW with overlapped pipes that one thread waits on
// together with the child, the child in a job object so that a time-out also ends whatever
// the child started. The program is always handed over as a full path, so CreateProcessW
// never searches for it.
#include "platform/windows/process_runner_win.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/programs/windows_cmdline.h"
#include "core/text/utf8.h"
#include "platform/platform.h"
#include "platform/windows/win_api.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long a killed child may take to disappear and release its pipes.
constexpr auto KILL_GRACE = std::chrono::seconds(5);

// What prepare hands to CreateProcessW. An empty cwd becomes a null folder, so the child starts in
// the caller's folder.
struct Command {
    std::wstring program;  // full path
    std::wstring line;     // CreateProcessW may write into it, so it is ours, not a literal
    std::wstring cwd;
};

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Absolute means "X:" followed by a separator, or two leading separators. "C:x" is not absolute,
// and because it holds ':' the resolver refuses it.
bool is_absolute(std::wstring_view path) {
    const bool drive = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                       path[1] == L':' && is_separator(path[2]);
    const bool unc = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
    return drive || unc;
}

// The first call uses a MAX_PATH buffer. When the result does not fit, the call returns the size
// it needs, so the buffer is resized and the call is made again. A zero or still-too-long answer
// leaves the string empty. Trailing separators are stripped, so "C:\" becomes "C:" and callers can
// always append "\" and a name.
std::wstring system_folder(UINT (WINAPI* query)(LPWSTR, UINT)) {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = query(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) {
        folder.resize(length);
        length = query(folder.data(), static_cast<UINT>(folder.size()));
    }
    folder.resize(length < folder.size() ? length : 0);
    while (!folder.empty() && is_separator(folder.back())) folder.pop_back();
    return folder;
}

// A missing path gives INVALID_FILE_ATTRIBUTES, so it counts as no file, just like a folder does.
bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Each refusal sets error_text and returns none. On success the first argument of the command line
// is replaced with the resolved full path.
std::optional<Command> prepare(const std::vector<std::string>& argv, const RunOptions& options,
                               std::string& error_text) {
    if (argv.empty()) {
        error_text = "No program given";
        return std::nullopt;
    }
    // A NUL would silently cut the command line short and run something else.
    for (const auto& arg : argv) {
        if (arg.find('\0') != std::string::npos) {
            error_text = "An argument holds a NUL character";
            return std::nullopt;
        }
    }
    auto program = resolve_system_program(argv[0], error_text);
    if (!program) return std::nullopt;
    // The child sees the file it really is as its first argument.
    std::vector<std::string> line = argv;
    line[0] = to_utf8(*program);
    return Command{std::move(*program), to_wide(build_windows_command_line(line)), to_wide(options.cwd)};
}

DWORD creation_flags(const RunOptions& options) { return window_creation_flags(options.hidden_window); }

const wchar_t* cwd_or_null(const Command& command) {
    return command.cwd.empty() ? nullptr : command.cwd.c_str();
}

// Our end is overlapped, so one thread can wait on both pipes and the child and stop reading
// whenever it chooses. It stays private; only the child's end may be inherited.
bool make_pipe(OwnedHandle& read_end, OwnedHandle& write_end) {
    // The counter is atomic, so runs on different threads get different names. The process id
    // keeps names apart between processes. FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail
    // rather than join a pipe of the same name that already exists.
    static std::atomic<unsigned long> serial{0};
    wchar_t name[96];
    std::swprintf(name, 96, L"\\\\.\\pipe\\tovrin-run-%lu-%lu", GetCurrentProcessId(), ++serial);
    read_end = OwnedHandle(CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 64 * 1024, 0,
                                       nullptr));
    if (!read_end) return false;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The child's end is opened synchronously and made inheritable. The read end stays
    // uninheritable.
    write_end = OwnedHandle(CreateFileW(name, GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
    return static_cast<bool>(write_end);
}

// One stream of the child: reads stay queued while the pipe is open, and bytes past the cap
// are read and dropped so the child never blocks on a full pipe.
class PipeReader {
public:
    // The event is manual-reset. open_ is true only when both the pipe and the event exist, so a
    // failed constructor yields a reader that is never waited on.
    PipeReader(OwnedHandle pipe, std::size_t cap)
        : pipe_(std::move(pipe)), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), cap_(cap),
          buffer_(64 * 1024), open_(pipe_ && event_) {}
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    ~PipeReader() { stop(); }

    bool open() const { return open_; }
    HANDLE event() const { return event_.get(); }
    std::string& data() { return data_; }
    bool truncated() const { return truncated_; }

    // Collects a finished read, if any, and queues the next one.
    void pump() {
        if (!open_) return;
        if (pending_) {
            // A read is still in flight: this returns without blocking, and the event will wake
            // the caller later.
            if (WaitForSingleObject(event_.get(), 0) != WAIT_OBJECT_0) return;
            pending_ = false;
            collect();
        }
        // A bounded number of reads that finish at once, so a busy writer cannot keep us
        // from the time-out and the other stream.
        for (int i = 0; i < 16 && open_; ++i) {
            // The event is manual-reset, so it is cleared before each read. Otherwise a stale
            // signal would look like a finished read.
            ResetEvent(event_.get());
            overlapped_ = OVERLAPPED{};
            overlapped_.hEvent = event_.get();
            // When ReadFile succeeds at once, the bytes are already in buffer_, so they are
            // collected and the loop reads again, up to 16 times.
            if (!ReadFile(pipe_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr, &overlapped_)) {
                if (GetLastError() == ERROR_IO_PENDING) {
                    pending_ = true;
                } else {
                    open_ = false;  // ERROR_BROKEN_PIPE once every writer has closed its end
                }
                return;
            }
            collect();
        }
        // After 16 immediate reads the event is set by hand, so the next WaitForMultipleObjects
        // returns at once and pump runs again.
        if (open_) SetEvent(event_.get());  // more may be waiting: come back at once
    }

    // Whoever still holds the write end now gets an error instead of our attention.
    void stop() {
        // A read that is still pending is cancelled and then waited for, so the system is done
        // with overlapped_ and buffer_ before either is released.
        if (pending_) {
            CancelIoEx(pipe_.get(), &overlapped_);
            DWORD got = 0;
            GetOverlappedResult(pipe_.get(), &overlapped_, &got, TRUE);
            pending_ = false;
        }
        open_ = false;
        pipe_.reset();
    }

private:
    // For example, with a cap of 100, 90 bytes held and 30 received, room is 10: 10 bytes are kept
    // and truncated_ is set. Once the cap is reached, later reads are counted as truncated and
    // dropped.
    void collect() {
        DWORD got = 0;
        if (!GetOverlappedResult(pipe_.get(), &overlapped_, &got, FALSE)) {
            open_ = false;
            return;
        }
        const std::size_t room = data_.size() < cap_ ? cap_ - data_.size() : 0;
        if (got > room) truncated_ = true;
        data_.append(buffer_.data(), std::min<std::size_t>(got, room));
    }

    OwnedHandle pipe_;
    OwnedHandle event_;
    std::size_t cap_;
    std::vector<char> buffer_;
    std::string data_;
    OVERLAPPED overlapped_{};
    bool open_;
    bool pending_ = false;
    bool truncated_ = false;
};

// Restricts inheritance to the child's three standard handles, so that a child started
// concurrently by another thread cannot pick up our pipe ends and keep them open.
class InheritList {
public:
    // The first call only reports the size the list needs. Any failure leaves list_ null, and run
    // then falls back to a plain STARTUPINFOW, where the child inherits every inheritable handle.
    explicit InheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        if (size == 0) return;
        // Dividing and then adding one gives at least size bytes, aligned for the list.
        storage_ = std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(list);
            return;
        }
        list_ = list;
    }
    InheritList(const InheritList&) = delete;
    InheritList& operator=(const InheritList&) = delete;
    ~InheritList() {
        if (list_) DeleteProcThreadAttributeList(list_);
    }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::vector<HANDLE> handles_;  // must outlive the list
    std::unique_ptr<std::max_align_t[]> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Closing the last handle to this job ends every process still in it. If the job cannot be created
// or limited, the handle comes back empty and run carries on without a job.
OwnedHandle make_kill_on_close_job() {
    OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &info, sizeof info)) {
        job.reset();
    }
    return job;
}

// After a normal end, whatever the child deliberately left running survives our closing the job.
void release_job(HANDLE job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info);
}

// A negative, zero or NaN time-out gives a deadline of now, which ends the child on the first pass
// of the loop. The 1e9-second cap keeps the conversion to the clock's duration bounded.
std::optional<Clock::time_point> deadline_of(const RunOptions& options) {
    if (!options.timeout_seconds) return std::nullopt;
    double seconds = *options.timeout_seconds;
    if (!(seconds > 0)) seconds = 0;  // also NaN
    seconds = std::min(seconds, 1e9);
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The time left is rounded up, so a wait never ends just before the deadline: 1.2 ms left gives 2.
// The cap stays below INFINITE, so a distant deadline is never read as waiting forever.
DWORD wait_ms(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return INFINITE;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<DWORD>(std::min<long long>(left, INFINITE - 1));
}

class WindowsProcessRunner final : public ProcessRunner {
public:
    // The order is: resolve the command, open NUL, make the pipes, start the child suspended,
    // close the parent's copies of the child's ends, put the child in the job, resume it, then
    // wait on the child and both readers until exit or the time-out.
    RunResult run(const std::vector<std::string>& argv, const RunOptions& options) override {
        RunResult result;
        auto command = prepare(argv, options, result.error_text);
        if (!command) return result;
        const auto deadline = deadline_of(options);

        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        // NUL is always standard input. It is also standard output and error when nothing is
        // captured.
        OwnedHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr));
        if (!nul) {
            result.error_text = system_error_text(GetLastError());
            return result;
        }
        OwnedHandle out_read, out_write, err_read, err_write;
        if (options.capture &&
            (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write))) {
            result.error_text = system_error_text(GetLastError());
            return result;
        }

        std::vector<HANDLE> inherited{nul.get()};
        if (options.capture) {
            inherited.push_back(out_write.get());
            inherited.push_back(err_write.get());
        }
        InheritList inherit_list(inherited);

        STARTUPINFOEXW startup{};
        // cb tells CreateProcessW whether lpAttributeList is present. It must agree with
        // EXTENDED_STARTUPINFO_PRESENT below.
        startup.StartupInfo.cb = inherit_list.get() ? sizeof(STARTUPINFOEXW) : sizeof(STARTUPINFOW);
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nul.get();
        startup.StartupInfo.hStdOutput = options.capture ? out_write.get() : nul.get();
        startup.StartupInfo.hStdError = options.capture ? err_write.get() : nul.get();
        startup.lpAttributeList = inherit_list.get();

        // Suspended until it is in the job, so nothing it starts can escape the job.
        const DWORD flags = creation_flags(options) | CREATE_SUSPENDED |
                            (inherit_list.get() ? EXTENDED_STARTUPINFO_PRESENT : 0);
        PROCESS_INFORMATION info{};
        // Inheritance must be on for the standard handles to reach the child. With a handle list,
        // only the listed handles pass.
        if (!CreateProcessW(command->program.c_str(), command->line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                            cwd_or_null(*command), &startup.StartupInfo, &info)) {
            result.error_text = system_error_text(GetLastError());
            return result;
        }
        OwnedHandle process(info.hProcess);
        OwnedHandle thread(info.hThread);
        // Our copies of the child's ends would keep the pipes from ever reporting their end.
        out_write.reset();
        err_write.reset();
        nul.reset();

        // If the job cannot be made or assigned, the child runs outside it, and a time-out ends
        // only the child itself.
        OwnedHandle job = make_kill_on_close_job();
        const bool in_job = job && AssignProcessToJobObject(job.get(), process.get());
        ResumeThread(thread.get());
        thread.reset();
        result.started = true;

        std::vector<std::unique_ptr<PipeReader>> readers;
        if (options.capture) {
            readers.push_back(std::make_unique<PipeReader>(std::move(out_read), options.max_output_bytes));
            readers.push_back(std::make_unique<PipeReader>(std::move(err_read), options.max_output_bytes));
            for (auto& reader : readers) reader->pump();
        }

        // After the child exits, its output is still read until this much time has passed, or
        // until both pipes close.
        const auto grace = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(OUTPUT_GRACE_SECONDS));
        bool exited = false;
        bool expired = false;
        std::optional<Clock::time_point> stop_reading;
        for (;;) {
            if (!exited && WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
                exited = true;
                stop_reading = Clock::now() + grace;
            }
            // Once the deadline has passed, the whole job is ended, or only the child when no job
            // holds it. The loop then waits up to KILL_GRACE for the child to disappear.
            if (!exited && deadline && Clock::now() >= *deadline) {
                expired = true;
                if (in_job) {
                    TerminateJobObject(job.get(), 1);
                } else {
                    TerminateProcess(process.get(), 1);
                }
                WaitForSingleObject(process.get(),
                                    static_cast<DWORD>(std::chrono::milliseconds(KILL_GRACE).count()));
                exited = true;
                stop_reading = Clock::now() + grace;
            }
            std::vector<HANDLE> waits;
            if (!exited) waits.push_back(process.get());
            for (auto& reader : readers) {
                if (reader->open()) waits.push_back(reader->event());
            }
            // The loop ends after the exit once no reader is open or the output grace has run out.
            // Before the exit, only WAIT_FAILED or the deadline ends it.
            if (exited && (waits.empty() || Clock::now() >= *stop_reading)) break;
            // Before the exit the wait runs to the deadline, or without limit when there is none.
            // After the exit it runs to the end of the output grace.
            const DWORD wait = wait_ms(exited ? stop_reading : deadline);
            const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, wait);
            if (woke == WAIT_FAILED) break;
            for (auto& reader : readers) reader->pump();
        }
        for (auto& reader : readers) reader->stop();

        DWORD code = 0;
        // The exit code is read only from a process that has ended. Otherwise the result keeps its
        // default.
        if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0 && GetExitCodeProcess(process.get(), &code)) {
            result.exit_code = static_cast<int>(code);
        }
        result.timed_out = expired;
        if (options.capture) {
            result.out_truncated = readers[0]->truncated();
            result.err_truncated = readers[1]->truncated();
            result.out = decode_utf8_lossy(readers[0]->data());
            // The raw bytes of stdout are freed before stderr is decoded, so both raw buffers and
            // both decoded strings are never held at once.
            std::string().swap(readers[0]->data());
            result.err = decode_utf8_lossy(readers[1]->data());
        }
        // After a time-out the job keeps its kill-on-close limit. Closing the job handle on return
        // then ends anything the child left behind.
        if (in_job && !expired) release_job(job.get());
        return result;
    }

    // The child is started with no pipes, no job and no inherited handles, and it is not waited
    // on. Both handles are closed at once, so only the process id comes back.
    StartResult start(const std::vector<std::string>& argv, const RunOptions& options) override {
        StartResult result;
        auto command = prepare(argv, options, result.error_text);
        if (!command) return result;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(command->program.c_str(), command->line.data(), nullptr, nullptr, FALSE, creation_flags(options),
                            nullptr, cwd_or_null(*command), &startup, &info)) {
            result.error_text = system_error_text(GetLastError());
            return result;
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        result.started = true;
        result.pid = info.dwProcessId;
        return result;
    }
};

}  // namespace

std::uint32_t window_creation_flags(bool hidden_window) { return hidden_window ? CREATE_NO_WINDOW : 0; }

// Example resolutions: "ping" is looked for as "ping.exe" in each folder in turn, and the first
// existing file wins. "notepad.exe" keeps its name. "..\x", "a/b" and "C:x" are refused, and so
// are names made only of dots, such as "." and "..".
std::optional<std::wstring> resolve_system_program(std::string_view program, std::string& error_text) {
    const std::wstring name = to_wide(program);
    if (name.empty()) {
        error_text = "aucun programme indiqué";
        return std::nullopt;
    }
    if (is_absolute(name)) return name;
    if (name.find_first_of(L"\\/:") != std::wstring::npos || name.find_first_not_of(L'.') == std::wstring::npos) {
        error_text = "chemin de programme relatif refusé : " + std::string(program);
        return std::nullopt;
    }
    // ".exe" is added only when the name has no dot at all, so "ipconfig" becomes "ipconfig.exe"
    // but "my.tool" is used as given.
    const std::wstring file = name.find(L'.') == std::wstring::npos ? name + L".exe" : name;
    const std::wstring system = system_folder(GetSystemDirectoryW);
    const std::wstring windows = system_folder(GetWindowsDirectoryW);
    std::vector<std::wstring> folders;
    if (!system.empty()) folders.push_back(system);
    if (!windows.empty()) folders.push_back(windows);  // explorer.exe, regedit.exe
    if (!system.empty()) folders.push_back(system + L"\\WindowsPowerShell\\v1.0");
    for (const std::wstring& folder : folders) {
        std::wstring candidate = folder + L"\\" + file;
        if (is_file(candidate)) return candidate;
    }
    error_text = "programme système introuvable : " + std::string(program);
    return std::nullopt;
}

std::unique_ptr<ProcessRunner> make_process_runner() {
    return std::make_unique<WindowsProcessRunner>();
}

}  // namespace tovrin::platform

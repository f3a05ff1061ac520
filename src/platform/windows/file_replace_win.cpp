// Replacing a file in one step while other programs may be reading it.
#include "core/ports/file_replace.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/platform.h"
#include "platform/windows/win_text.h"

namespace tovrin::platform {

namespace {

// How long a holder of the target is waited for; antivirus and backup tools usually let go
// within a second, a busy machine may take longer.
constexpr auto WAIT_FOR_HOLDERS = std::chrono::seconds(5);
constexpr DWORD FIRST_PAUSE_MS = 2;
constexpr DWORD LONGEST_PAUSE_MS = 50;

// What a reader opening the target without FILE_SHARE_DELETE makes both calls fail with.
bool may_be_held(DWORD error) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return true;
    default:
        return false;
    }
}

// Until the flush, a power cut may leave the replaced file empty or cut short.
std::optional<std::string> flush_file(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return system_error_text(GetLastError());
    std::optional<std::string> error;
    if (!FlushFileBuffers(file)) error = system_error_text(GetLastError());
    CloseHandle(file);
    return error;
}

}  // namespace

std::optional<std::string> replace_file(const std::filesystem::path& temp, const std::filesystem::path& target) {
    const std::wstring from = temp.wstring();
    const std::wstring to = target.wstring();
    if (auto error = flush_file(from)) return error;
    const auto give_up_at = std::chrono::steady_clock::now() + WAIT_FOR_HOLDERS;
    DWORD pause_ms = FIRST_PAUSE_MS;
    for (;;) {
        // Checked at every attempt: a ReplaceFileW that failed half-way may have removed the
        // target already, and only the move can put temp there then.
        const DWORD attributes = GetFileAttributesW(to.c_str());
        const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
        // A folder is never replaced (Wine's ReplaceFileW would move it aside); the move
        // refuses it.
        const bool folder = exists && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        // Refused up front, with the same reason as on other systems and without waiting.
        if (exists && !folder && (attributes & FILE_ATTRIBUTE_READONLY)) return std::string(READ_ONLY_REASON);
        // ReplaceFileW keeps the target's permissions, attributes and creation time.
        const BOOL done =
            exists && !folder
                ? ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                : MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (done) return std::nullopt;
        const DWORD error = GetLastError();
        // A folder in the way stays in the way.
        if (folder || !may_be_held(error) || std::chrono::steady_clock::now() >= give_up_at) {
            return system_error_text(error);
        }
        Sleep(pause_ms);
        pause_ms = std::min(pause_ms * 2, LONGEST_PAUSE_MS);
    }
}

}  // namespace tovrin::platform

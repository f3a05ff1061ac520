/*
 * Converts text between the program's UTF-8 and the Win32 UTF-16 by going through char16_t strings
 * from the core UTF-8 code, and turns a Win32 error code into a UTF-8 message built on the same
 * conversion.
 */
#include "platform/windows/win_text.h"

#include "core/text/utf8.h"

namespace tovrin::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

std::wstring to_wide(std::string_view utf8) {
    const std::u16string u16 = utf8_to_utf16(utf8);
    // Each UTF-16 unit is copied into a wchar_t, which the static_assert above keeps the same
    // width, so nothing is narrowed.
    return std::wstring(u16.begin(), u16.end());
}

std::string to_utf8(std::wstring_view wide) {
    // The reinterpret_cast relies on the same size check: the wide buffer is read in place as
    // UTF-16 units.
    return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string system_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, so the pointer's address
    // goes in cast to LPWSTR, and the buffer must be freed with LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    // System messages end with a line break; trailing CR, LF and spaces are all trimmed.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    // A code with no message, or one that was only line breaks and spaces, gives "Windows error "
    // and the decimal code.
    if (text.empty()) return "Windows error " + std::to_string(code);
    return to_utf8(text);
}

}  // namespace tovrin::platform

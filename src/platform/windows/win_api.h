#pragma once
// Small Win32 helpers shared by the Windows backend.
#include <windows.h>

#include <cstdint>

namespace tovrin::platform {

// A function looked up at run time, for calls older systems lack; null when the module or
// the function is missing.
template <typename Function>
Function find_function(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // Through the generic function pointer type, which GCC accepts as a cast target.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The 100 ns count a FILETIME holds in two 32-bit halves.
inline std::uint64_t filetime_to_int(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace tovrin::platform

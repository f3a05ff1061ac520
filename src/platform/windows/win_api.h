#pragma once
// Small Win32 helpers shared by the Windows backend.
#include <windows.h>

#include <cstdint>
#include <utility>

namespace tovrin::platform {

// A function looked up at run time, for calls older systems lack; null when the module or
// the function is missing.
template <typename Function>
Function find_function(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // Through the generic function pointer type, which GCC accepts as a cast target.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A handle closed when it goes; INVALID_HANDLE_VALUE, which CreateFileW and CreateNamedPipeW
// return for failure, is held as none.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    OwnedHandle(OwnedHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, nullptr);
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset() {
        if (h_) CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

// The 100 ns count a FILETIME holds in two 32-bit halves.
inline std::uint64_t filetime_to_int(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace tovrin::platform

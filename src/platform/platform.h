#pragma once
// What the composition root needs from the system we run on; one implementation per backend.
#include <filesystem>
#include <memory>
#include <string>

#include "core/ports/process_runner.h"

namespace tovrin::platform {

// Child processes without a console window.
std::unique_ptr<ProcessRunner> make_process_runner();

// Per-monitor DPI awareness where the system has it; nothing elsewhere.
void make_process_dpi_aware();

// Folder that holds the running executable.
std::filesystem::path executable_dir();

// Opens an address in the user's default browser; false when it could not be handed over.
bool open_url(const std::string& url);

}  // namespace tovrin::platform

#pragma once
// The process table read from the system itself: a Toolhelp snapshot, then for each process
// its working set, processor times and program path through one limited-query handle.
#include <optional>
#include <string>
#include <vector>

#include "core/ports/process_source.h"

namespace tovrin::platform {

// The processes in snapshot order with the names, PIDs and memory tasklist lists (its "Mem
// Usage": the working set, in whole KiB); processor times and path where the process lets
// itself be opened. None when the snapshot cannot be taken or lists nothing.
std::optional<std::vector<ProcessEntry>> read_process_table();

// The full path of pid's program; none when it cannot be opened or does not say.
std::optional<std::string> process_image_path(long long pid);

}  // namespace tovrin::platform

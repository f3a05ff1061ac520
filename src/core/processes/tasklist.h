#pragma once
// The Windows process listing: `tasklist /fo csv /nh` and what its output means.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/process_runner.h"
#include "core/ports/process_source.h"

namespace tovrin {

// Comma-separated records with double-quote quoting: a quoted field may hold commas, line
// breaks and doubled quotes. A blank line is a record without fields.
std::vector<std::vector<std::string>> parse_csv_records(std::string_view text);

// The listed processes in listing order: image name, PID and memory of each record with at
// least five fields and a decimal PID; other records are skipped. Processor times are left unknown.
std::vector<ProcessEntry> parse_tasklist_csv(std::string_view output);

// program: the bare name, which the runner finds among the system's programs, or a full path.
std::vector<std::string> tasklist_argv(const std::string& program = "tasklist");

// Runs tasklist hidden (4 s). None when it cannot start, times out, exits non-zero, prints
// more than a listing can hold, or lists nothing: the caller keeps what it had.
std::optional<std::vector<ProcessEntry>> read_tasklist(ProcessRunner& runner,
                                                       const std::string& program = "tasklist");

}  // namespace tovrin

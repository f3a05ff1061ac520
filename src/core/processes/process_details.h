#pragma once
// What the details query knows about one process, and the Windows PowerShell query itself.
#include <optional>
#include <string>

#include "core/ports/process_runner.h"

namespace tovrin {

// Every field is optional; the empty record stands for a process about which nothing is known.
struct ProcessDetails {
    std::optional<long long> pid;
    std::optional<std::string> name;
    std::optional<std::string> path;
    std::optional<std::string> publisher;
    std::optional<std::string> signature;
    std::optional<std::string> runtime;
    std::optional<long long> threads;

    bool empty() const {
        return !pid && !name && !path && !publisher && !signature && !runtime && !threads;
    }
};

// "1d 3h 7m": whole days, then hours and minutes of the rest, as the .NET format d'd 'h'h 'm'm'.
std::string format_runtime(double seconds);

// The details script for pid: its lines joined by line feeds, one before the first and after the last.
std::string process_details_script(long long pid);

// One JSON object; anything else gives the empty record. Members of the wrong type are absent.
ProcessDetails process_details_from_json(std::string_view output);

// Runs the script through Windows PowerShell (5 s); any failure gives the empty record.
ProcessDetails fetch_process_details_powershell(ProcessRunner& runner, long long pid);

}  // namespace tovrin

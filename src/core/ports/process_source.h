#pragma once
// Port: the running processes of this machine, their details and the actions on them.
// Threads: listing, details and the stop on workers; suspend, resume, open-folder and refuses
// on the GUI thread; calls may overlap.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/processes/process_details.h"

namespace tovrin {

// One listed process, as the system lists it.
struct ProcessEntry {
    std::string name;
    long long pid = 0;
    double ram_bytes = 0;
    // Processor time used so far, in seconds; none where the system refuses to say.
    std::optional<double> cpu_seconds;
    // Tells apart the processes that held one PID in turn (their start time); 0 when unknown.
    std::uint64_t start_mark = 0;
    // The full path of the program; empty when unknown (tasklist never says).
    std::string path;
};

struct ProcessListing {
    std::vector<ProcessEntry> entries;
    double wall_seconds = 0;  // steady clock of the reading, seconds
    int cpu_count = 1;        // logical processors the CPU figures are shared among
};

struct ProcessActionResult {
    bool ok = false;
    std::string message_key;  // catalog text shown on failure; empty: the system's text alone
    std::string error_text;   // the system's own words, if any
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    // Worker thread. None when the listing failed (the sample is then dropped).
    virtual std::optional<ProcessListing> list_processes() = 0;
    // Worker thread. The empty record for a process about which nothing is known.
    virtual ProcessDetails process_details(long long pid) = 0;
    // Processes the system's own rules protect beyond the protected names (init, kernel threads).
    virtual bool refuses(long long /*pid*/) const { return false; }
    // GUI thread.
    virtual ProcessActionResult stop_process(long long pid) = 0;
    virtual ProcessActionResult suspend_process(long long pid) = 0;
    virtual ProcessActionResult resume_process(long long pid) = 0;
    // Shows the file in the desktop's file manager; does not wait. False when nothing could
    // be started to show it.
    virtual bool open_folder(const std::string& path) = 0;
};

}  // namespace tovrin

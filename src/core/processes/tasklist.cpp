/*
 * Reads the process listing by running tasklist in CSV form and turning its output into
 * ProcessEntry values. read_tasklist runs the program through the ProcessRunner and rejects any
 * failed or truncated run. It hands the output to parse_tasklist_csv, which decodes it, splits it
 * with parse_csv_records and keeps the records whose PID field is a decimal number.
 */
#include "core/processes/tasklist.h"

#include <limits>

#include "core/app/log.h"
#include "core/processes/process_rows.h"
#include "core/text/utf8.h"

namespace tovrin {

std::vector<std::vector<std::string>> parse_csv_records(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;     // inside a quoted part
    bool field_started = false;
    auto end_field = [&] {
        record.push_back(std::move(field));
        field.clear();
        field_started = false;
    };
    auto end_record = [&] {
        // The last field is closed when it has started or when earlier fields exist, so a blank
        // line adds a record with no fields.
        if (field_started || !record.empty()) end_field();
        records.push_back(std::move(record));
        record.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes, a doubled quote stands for one literal quote: "a""b" gives a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == ',') {
            end_field();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one line break, not two records.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            end_record();
        } else if (c == '"' && !field_started) {
            quoted = true;
            field_started = true;
        } else {
            field += c;
            field_started = true;
        }
    }
    // Text that does not end with a line break still yields its last record.
    if (field_started || !record.empty()) end_record();
    return records;
}

namespace {

std::optional<long long> decimal_pid(const std::string& text) {
    // At most 18 digits keeps the value below 10^18, so it cannot overflow long long.
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::vector<ProcessEntry> parse_tasklist_csv(std::string_view output) {
    const std::string text = decode_utf8_lossy(output);
    std::vector<ProcessEntry> entries;
    for (auto& record : parse_csv_records(text)) {
        // Field 1 holds the PID and field 4 the memory, so records with fewer fields are skipped.
        if (record.size() < 5) continue;
        const auto pid = decimal_pid(record[1]);
        if (!pid) continue;
        ProcessEntry e;
        e.name = std::move(record[0]);
        e.pid = *pid;
        // The memory field is read as kilobytes: "1 234 K" gives 1234 × 1024 = 1263616 bytes.
        e.ram_bytes = static_cast<double>(memory_to_kb(record[4])) * 1024.0;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<std::string> tasklist_argv(const std::string& program) { return {program, "/fo", "csv", "/nh"}; }

std::optional<std::vector<ProcessEntry>> read_tasklist(ProcessRunner& runner, const std::string& program) {
    RunOptions options;
    options.timeout_seconds = 4.0;
    // A few thousand processes print well under a megabyte.
    options.max_output_bytes = std::size_t{8} << 20;
    RunResult result;
    try {
        result = runner.run(tasklist_argv(program), options);
    } catch (...) {
        log_exception(LogLevel::warning, "processes", "tasklist");
        return std::nullopt;
    }
    // A run that failed in any of these ways, or output with no usable record below, gives none.
    if (!result.started || result.timed_out || result.exit_code != 0 || result.out_truncated) return std::nullopt;
    auto entries = parse_tasklist_csv(result.out);
    if (entries.empty()) return std::nullopt;
    return entries;
}

}  // namespace tovrin

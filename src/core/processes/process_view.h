#pragma once
// Which rows the table shows and in what order: the search filter, the sort state with its
// heading rule, and the capped load history.
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/processes/process_rows.h"

namespace tovrin {

struct ProcessSortState {
    std::string process_sort_column = "ram";
    bool process_sort_reverse = true;  // descending

    // A heading click: the current column flips its direction; another column becomes the
    // sort column, descending for cpu, ram, gpu and pid, ascending for the others.
    void sort_processes(std::string_view column);
};

// Stable in both directions: equal keys keep their listing order, also when descending.
// Unknown columns sort by ram.
std::vector<ProcessRow> sorted_process_rows(std::vector<ProcessRow> rows, const ProcessSortState& sort);

// The search text as a query: trimmed and lower-cased.
std::string process_query(std::string_view search_text);

// Whether query (already lower-cased) is in the lower-cased name, the PID, the lower-cased
// publisher or path. An empty query keeps every row.
bool process_matches(const ProcessRow& row, std::string_view query);

std::vector<ProcessRow> filtered_sorted_rows(const std::vector<ProcessRow>& rows, std::string_view query,
                                             const ProcessSortState& sort);

// The rows of the dashboard list: the five largest by memory, equal sizes in listing order.
std::vector<ProcessRow> top_process_rows(const std::vector<ProcessRow>& rows, std::size_t count = 5);

inline constexpr std::size_t METRIC_HISTORY_LENGTH = 60;

// cpu, ram and gpu series, each the last 60 values.
struct MetricHistory {
    std::map<std::string, std::deque<double>, std::less<>> series{{"cpu", {}}, {"ram", {}}, {"gpu", {}}};

    // One value per series from the snapshot (0 where absent).
    void add(const std::map<std::string, double>& snapshot);
    const std::deque<double>& values(std::string_view key) const;
};

}  // namespace tovrin

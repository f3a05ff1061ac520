/*
 * Decides which rows the table shows and in what order, and keeps the load history.
 * filtered_sorted_rows keeps the rows that process_matches accepts and passes the copy to
 * sorted_process_rows. That sort takes its column and direction from a ProcessSortState, which
 * heading clicks change through sort_processes. top_process_rows reuses the same sort with the
 * default state, and MetricHistory appends one snapshot per call, capped per series.
 */
#include "core/processes/process_view.h"

#include <algorithm>

#include "core/text/strings.h"

namespace tovrin {

namespace {

bool numeric_column(std::string_view c) { return c == "cpu" || c == "ram" || c == "gpu" || c == "pid"; }

bool known_column(std::string_view c) {
    return numeric_column(c) || c == "icon" || c == "name" || c == "publisher" || c == "state";
}

}  // namespace

void ProcessSortState::sort_processes(std::string_view column) {
    // A click on the current column only flips the direction. From ram descending, a click on
    // "name" gives name ascending and a second click gives name descending; a click on "pid" after
    // that gives pid descending.
    if (column == process_sort_column) {
        process_sort_reverse = !process_sort_reverse;
        return;
    }
    process_sort_column = std::string(column);
    process_sort_reverse = numeric_column(column);
}

std::vector<ProcessRow> sorted_process_rows(std::vector<ProcessRow> rows, const ProcessSortState& sort) {
    // A column not in this file's list falls back to ram and keeps the stored direction.
    const std::string column = known_column(sort.process_sort_column) ? sort.process_sort_column : "ram";
    const bool desc = sort.process_sort_reverse;
    auto by_number = [&](auto key) {
        std::stable_sort(rows.begin(), rows.end(), [&](const ProcessRow& a, const ProcessRow& b) {
            // Swapping the operands instead of negating the test keeps a strict ordering, so
            // stable_sort also leaves equal keys in listing order when descending.
            return desc ? key(b) < key(a) : key(a) < key(b);
        });
    };
    auto by_text = [&](auto key) {
        // Keys computed once: lower-casing inside the comparison would cost n log n copies.
        std::vector<std::pair<std::string, std::size_t>> keys;
        keys.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(key(rows[i]), i);
        // Byte order of UTF-8 is code-point order.
        std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
            return desc ? b.first < a.first : a.first < b.first;
        });
        std::vector<ProcessRow> out;
        out.reserve(rows.size());
        // Each index appears once in keys, so each row is moved exactly once into its new place.
        for (const auto& k : keys) out.push_back(std::move(rows[k.second]));
        rows = std::move(out);
    };
    // Shares are never negative: "-" sorts below 0.
    if (column == "cpu") by_number([](const ProcessRow& r) { return r.cpu.value_or(-1.0); });
    else if (column == "ram") by_number([](const ProcessRow& r) { return r.ram_bytes; });
    else if (column == "gpu") by_number([](const ProcessRow& r) { return r.gpu; });
    else if (column == "pid") by_number([](const ProcessRow& r) { return r.pid; });
    else if (column == "icon") by_text([](const ProcessRow& r) { return r.icon; });
    else if (column == "name") by_text([](const ProcessRow& r) { return to_lower_ascii(r.name); });
    else if (column == "publisher") by_text([](const ProcessRow& r) { return to_lower_ascii(r.publisher); });
    else by_text([](const ProcessRow& r) { return to_lower_ascii(r.state); });
    return rows;
}

std::string process_query(std::string_view search_text) { return to_lower_ascii(trim(search_text)); }

bool process_matches(const ProcessRow& row, std::string_view query) {
    if (query.empty()) return true;
    // The row text is lower-cased on every call but the query is not, so callers pass it through
    // process_query first. The PID is matched as digits: the query "12" keeps PID 4120.
    auto in = [&](std::string_view text) { return to_lower_ascii(text).find(query) != std::string::npos; };
    return in(row.name) || std::to_string(row.pid).find(query) != std::string::npos || in(row.publisher) ||
           in(row.path);
}

std::vector<ProcessRow> filtered_sorted_rows(const std::vector<ProcessRow>& rows, std::string_view query,
                                             const ProcessSortState& sort) {
    std::vector<ProcessRow> kept;
    kept.reserve(rows.size());
    for (const auto& r : rows)
        if (process_matches(r, query)) kept.push_back(r);
    return sorted_process_rows(std::move(kept), sort);
}

std::vector<ProcessRow> top_process_rows(const std::vector<ProcessRow>& rows, std::size_t count) {
    ProcessSortState by_ram;
    // A default ProcessSortState is ram descending, so the result starts with the largest memory.
    // A count of 0 gives an empty list.
    auto sorted = sorted_process_rows(rows, by_ram);
    if (sorted.size() > count) sorted.resize(count);
    return sorted;
}

void MetricHistory::add(const std::map<std::string, double>& snapshot) {
    // Only the series already in the map get a value, and other snapshot keys are ignored. A
    // missing key adds 0, so all series stay the same length.
    for (auto& [key, values] : series) {
        auto it = snapshot.find(key);
        values.push_back(it == snapshot.end() ? 0.0 : it->second);
        while (values.size() > METRIC_HISTORY_LENGTH) values.pop_front();
    }
}

const std::deque<double>& MetricHistory::values(std::string_view key) const {
    // An unknown key gets a reference to a single static empty deque, which stays valid for the
    // whole run.
    static const std::deque<double> none;
    auto it = series.find(key);
    return it == series.end() ? none : it->second;
}

}  // namespace tovrin

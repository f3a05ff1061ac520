// processes and startup: the Processes page's table and the logon entries.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_output.h"
#include "cli/verbs.h"
#include "core/processes/process_cpu.h"
#include "core/processes/process_rows.h"
#include "core/processes/process_view.h"
#include "core/text/format.h"

namespace tovrin::cli {

namespace {

// Memory maps to the "ram" column. Memory and cpu sort descending, largest first; name sorts
// ascending.
ProcessSortState sort_state_for(ProcessOrder order) {
    ProcessSortState sort;
    sort.process_sort_column = order == ProcessOrder::cpu ? "cpu" : order == ProcessOrder::name ? "name" : "ram";
    sort.process_sort_reverse = order != ProcessOrder::name;
    return sort;
}

// The order's name as the JSON "sort" value, matching the option's words.
std::string_view order_name(ProcessOrder order) {
    return order == ProcessOrder::cpu ? "cpu" : order == ProcessOrder::name ? "name" : "memory";
}

// French returns the store's scope text as is. English maps SCOPE_ALL_USERS to "All users" and
// every other scope to "User".
std::string scope_text(const std::string& scope, Language lang) {
    if (lang == Language::fr) return scope;
    return scope == extra_tools::SCOPE_ALL_USERS ? "All users" : "User";
}

}  // namespace

// Takes two listings process_interval apart. The tracker turns their difference into a CPU share
// per process. Rows come from the second listing and are sorted, then cut to top or
// PROCESS_TABLE_LIMIT. The count before the cut is kept for the footer and the JSON total.
VerbOutput run_processes(const VerbContext& context) {
    const CliPorts& ports = context.ports;
    if (!ports.processes) return {EXIT_UNREADABLE, {}, "processes: this build lists no process"};
    // With a process_interval of 1000 ms, interval_s is 1.0 and the tracker gets 0.9. With 0 ms,
    // the floor of 0.001 keeps its period positive.
    const double interval_s = std::chrono::duration<double>(ports.process_interval).count();
    // The share is measured over the wait between the two samples; a tracker that wants the
    // page's ten seconds would measure nothing.
    ProcessCpuTracker tracker(std::max(interval_s * 0.9, 0.001));
    const auto first = ports.processes->list_processes();
    if (!first) return {EXIT_UNREADABLE, {}, "processes: the process list could not be read"};
    // The first update only gives the tracker its baseline; its result is unused.
    tracker.update(*first);
    // No wait without a sleep port or with a zero interval. In the bundle's JSON run, the sleep
    // port does nothing and both listings are replayed.
    if (ports.sleep && ports.process_interval.count() > 0) ports.sleep(ports.process_interval);
    const auto listing = ports.processes->list_processes();
    if (!listing) return {EXIT_UNREADABLE, {}, "processes: the process list could not be read"};
    // The loop below reads loads[i] by entry index, so loads is taken as one value per entry, in
    // the listing's order.
    const auto loads = tracker.update(*listing);

    std::vector<ProcessRow> rows;
    rows.reserve(listing->entries.size());
    for (std::size_t i = 0; i < listing->entries.size(); ++i) {
        ProcessRow row = make_process_row(listing->entries[i], context.lang);
        // cpu may be empty, which the JSON writes as null.
        row.cpu = loads[i];
        rows.push_back(std::move(row));
    }
    rows = sorted_process_rows(std::move(rows), sort_state_for(context.request.order));
    const std::size_t total = rows.size();
    // With 250 processes and --top 20, 20 rows remain, total stays 250 and the text ends with "(20
    // of 250 processes)". A top of 0 leaves only the headings.
    rows.resize(std::min(rows.size(), context.request.top.value_or(PROCESS_TABLE_LIMIT)));

    // The JSON carries the measuring interval and the processor count, so the percentages can be
    // read in context.
    if (context.request.json) {
        auto json = json_head("processes");
        json["sort"] = std::string(order_name(context.request.order));
        json["cpu_interval_seconds"] = interval_s;
        json["cpu_count"] = listing->cpu_count;
        json["total"] = total;
        auto list = nlohmann::ordered_json::array();
        for (const auto& row : rows) {
            nlohmann::ordered_json item;
            item["name"] = row.name;
            item["pid"] = row.pid;
            // An unmeasured share is null rather than zero.
            item["cpu_percent"] = row.cpu ? nlohmann::ordered_json(*row.cpu) : nlohmann::ordered_json(nullptr);
            item["memory_bytes"] = row.ram_bytes;
            item["vendor"] = row.vendor;
            item["publisher"] = row.publisher;
            item["state"] = row.state;
            list.push_back(std::move(item));
        }
        json["processes"] = std::move(list);
        return {EXIT_OK, json_text(json), {}};
    }
    const Language lang = context.lang;
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const auto& row : rows) {
        const auto values = process_table_values(row);
        // The page's GPU column is never measured: a column of zeros would say otherwise.
        cells.push_back({values[0], values[1], values[2], values[3], values[5], values[6], values[7]});
    }
    // The numeric columns are right-aligned, so values line up on their last digit.
    std::string text = table_text({{"Type"},
                                   {pick(lang, "Nom", "Name")},
                                   {"CPU %", true},
                                   {pick(lang, "Mémoire", "Memory"), true},
                                   {"PID", true},
                                   {pick(lang, "Éditeur", "Publisher")},
                                   {pick(lang, "État", "State")}},
                                  cells);
    // The footer appears only when rows were cut.
    if (rows.size() < total)
        text += "(" + std::to_string(rows.size()) + pick(lang, " sur ", " of ") +
                std::to_string(total) + pick(lang, " processus)\n", " processes)\n");
    return {EXIT_OK, text, {}};
}

// Windows reads the registry places; every other host reads the autostart folders. Any exception
// while building the store or reading its items ends in EXIT_UNREADABLE with its message.
VerbOutput run_startup(const VerbContext& context) {
    const CliPorts& ports = context.ports;
    std::vector<extra_tools::StartupItem> items;
    try {
        std::unique_ptr<extra_tools::StartupStore> store;
        if (ports.host == Host::windows) {
            // A missing registry port fails before any store is made.
            if (!ports.registry) return {EXIT_UNREADABLE, {}, "startup: the registry could not be opened"};
            store = extra_tools::make_windows_startup_store(*ports.registry, ports.startup.windows);
        } else {
            store = extra_tools::make_autostart_store(ports.startup.autostart);
        }
        items = store->items();
    } catch (const std::exception& e) {
        return {EXIT_UNREADABLE, {}, std::string("startup: the logon entries could not be read: ") + e.what()};
    }
    const Language lang = context.lang;
    if (context.request.json) {
        auto json = json_head("startup");
        auto list = nlohmann::ordered_json::array();
        for (const auto& item : items) {
            nlohmann::ordered_json entry;
            entry["name"] = item.name;
            entry["enabled"] = item.enabled;
            // The JSON scope is one of two fixed words whatever the language, unlike the localized
            // text column.
            entry["scope"] = item.scope == extra_tools::SCOPE_ALL_USERS ? "all_users" : "user";
            entry["source"] = item.source;
            entry["command"] = item.command;
            entry["file"] = path_text(item.file);
            // The entry's file path goes out as UTF-8 through path_text.
            entry["editable"] = item.editable;
            list.push_back(std::move(entry));
        }
        json["entries"] = std::move(list);
        return {EXIT_OK, json_text(json), {}};
    }
    // An empty list prints a sentence instead of a table holding only headings.
    if (items.empty())
        return {EXIT_OK,
                std::string(pick(lang, "Aucun programme n’est lancé à l’ouverture de session.\n",
                                 "No program is started at logon.\n")),
                {}};
    std::vector<std::vector<std::string>> rows;
    for (const auto& item : items) {
        // Enabled and disabled become localized words. The command is shown whole as the last,
        // unpadded column.
        const std::string state = item.enabled ? pick(lang, "Activé", "Enabled") : pick(lang, "Désactivé", "Disabled");
        rows.push_back({item.name, state, scope_text(item.scope, lang), item.command});
    }
    return {EXIT_OK,
            table_text({{pick(lang, "Nom", "Name")}, {pick(lang, "État", "State")}, {pick(lang, "Portée", "Scope")},
                        {pick(lang, "Commande", "Command")}},
                       rows),
            {}};
}

}  // namespace tovrin::cli

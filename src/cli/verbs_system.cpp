// report, temperatures and checks: what the System and Diagnostic pages show.
#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_output.h"
#include "cli/verbs.h"
#include "core/app/log_file.h"
#include "core/diagnostic/component_checks.h"
#include "core/sysinfo/system_report.h"
#include "core/text/catalog.h"
#include "core/text/utf8.h"

namespace tovrin::cli {

namespace {

// Every Host other than windows is named "linux"; this is the text of the JSON "host" field.
std::string host_name(Host host) { return host == Host::windows ? "windows" : "linux"; }

// The leading number of "47 °C"; none when the text does not start with one.
std::optional<double> celsius_of(const std::string& value_text) {
    // from_chars skips no leading space and takes no '+': "47.5 °C" stops at the space and gives
    // 47.5, while " 47 °C" or "+47" give none, as does a number too large for a double.
    double value = 0;
    const auto [end, ec] = std::from_chars(value_text.data(), value_text.data() + value_text.size(), value);
    if (ec != std::errc() || end == value_text.data()) return std::nullopt;
    return value;
}

// French output keeps the kind as the system reported it; English output renames only the two
// French kinds, and any other kind passes through untranslated.
std::string temperature_kind_text(const std::string& kind, Language lang) {
    if (lang == Language::fr) return kind;
    if (kind == "Disque") return "Disk";
    if (kind == "Sonde") return "Sensor";
    return kind;
}

}  // namespace

// Zero-padded fields with no zone suffix, since the time is local; 32 bytes hold the nineteen
// characters of four-digit years with room to spare.
std::string iso_local_time(const LocalTime& now) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return text;
}

// u8string yields char8_t text, copied byte by byte, so the result is UTF-8 whatever the narrow
// code page is.
std::string path_text(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Fails with EXIT_UNREADABLE and a message in the third field when no system information port
// exists or the fetched record is an error; otherwise it gives a text report or a JSON object.
VerbOutput run_report(const VerbContext& context) {
    const CliPorts& ports = context.ports;
    if (!ports.system_info) return {EXIT_UNREADABLE, {}, "report: this build has no system information source"};
    const SystemInfo record = fetch_system_info(*ports.system_info);
    if (is_system_info_error(record))
        return {EXIT_UNREADABLE, {}, "report: the system information could not be read: " + record.error.value_or("")};
    ReportContext report;
    report.host = ports.host;
    // Missing clock or uptime ports give a default LocalTime and 0 rather than a failure.
    report.now = ports.local_now ? ports.local_now() : LocalTime{};
    report.architecture = ports.architecture;
    report.uptime_ms = ports.uptime_ms ? ports.uptime_ms() : 0;
    report.base_dir = path_text(ports.dirs.base_dir);
    report.config_path = path_text(ports.settings.config_path);
    // The log file sits in the config file's folder, as log_file_path derives it.
    report.log_path = path_text(log_file_path(ports.settings.config_path));
    // The record's texts come from the system: whatever bytes they hold, the output is UTF-8.
    if (!context.request.json)
        return {EXIT_OK, decode_utf8_lossy(build_system_info_report(record, context.lang, report)), {}};

    // The JSON path repeats the report context field by field and adds the record through to_json.
    auto json = json_head("report");
    json["language"] = std::string(language_code(context.lang));
    json["generated"] = iso_local_time(report.now);
    json["host"] = host_name(ports.host);
    json["architecture"] = report.architecture;
    json["uptime_ms"] = report.uptime_ms;
    json["base_dir"] = report.base_dir;
    json["config_path"] = report.config_path;
    json["log_path"] = report.log_path;
    json["system"] = to_json(record);
    return {EXIT_OK, json_text(json), {}};
}

VerbOutput run_temperatures(const VerbContext& context) {
    // A missing port or any std::exception from reading the sensors gives EXIT_UNREADABLE with the
    // exception's what() appended.
    if (!context.ports.temperatures) return {EXIT_UNREADABLE, {}, "temperatures: this build reads no sensor"};
    std::vector<TemperatureReading> readings;
    try {
        readings = context.ports.temperatures();
    } catch (const std::exception& e) {
        return {EXIT_UNREADABLE, {}, std::string("temperatures: the sensors could not be read: ") + e.what()};
    }
    const Language lang = context.lang;
    if (context.request.json) {
        auto json = json_head("temperatures");
        auto list = nlohmann::ordered_json::array();
        for (const auto& reading : readings) {
            nlohmann::ordered_json item;
            item["kind"] = reading.kind;
            item["name"] = reading.name;
            item["value_text"] = reading.value_text;
            const auto celsius = celsius_of(reading.value_text);
            // "celsius" is null whenever value_text does not start with a number, so consumers
            // must check before using it.
            item["celsius"] = celsius ? nlohmann::ordered_json(*celsius) : nlohmann::ordered_json(nullptr);
            list.push_back(std::move(item));
        }
        json["readings"] = std::move(list);
        return {EXIT_OK, json_text(json), {}};
    }
    // Reached only for text output: an empty reading list gives an empty "readings" array in JSON,
    // but a sentence and EXIT_OK here.
    if (readings.empty())
        return {EXIT_OK,
                std::string(pick(lang, "Aucun capteur de cette machine ne donne de température.\n",
                                 "No sensor of this machine reports a temperature.\n")),
                {}};
    std::vector<std::vector<std::string>> rows;
    for (const auto& reading : readings)
        rows.push_back({temperature_kind_text(reading.kind, lang), reading.name, reading.value_text});
    return {EXIT_OK,
            table_text({{pick(lang, "Type", "Kind")}, {pick(lang, "Capteur", "Sensor")},
                        {pick(lang, "Température", "Temperature"), true}},
                       rows),
            {}};
}

VerbOutput run_checks(const VerbContext& context) {
    const Language lang = context.lang;
    // Without a registry both output modes return EXIT_NOT_HERE; JSON says so through "available":
    // false and the same message.
    if (!context.ports.registry) {
        const std::string line(pick(lang,
                                    "Les vérifications de composants (DirectX, Visual C++, UAC) concernent Windows : "
                                    "ce système n’en a pas.",
                                    "The component checks (DirectX, Visual C++, UAC) concern Windows: this system "
                                    "has none."));
        if (!context.request.json) return {EXIT_NOT_HERE, line + "\n", {}};
        auto json = json_head("checks");
        json["available"] = false;
        json["message"] = line;
        return {EXIT_NOT_HERE, json_text(json), {}};
    }
    std::vector<CheckResult> checks;
    std::optional<long long> uac;
    // All registry reads share one try, so a failure in the checks or in the UAC read drops both
    // and gives EXIT_UNREADABLE.
    try {
        ComponentChecks component_checks(*context.ports.registry);
        checks = component_checks.get_system_checks(true);
        uac = get_uac_value(*context.ports.registry);
    } catch (const std::exception& e) {
        return {EXIT_UNREADABLE, {}, std::string("checks: the registry could not be read: ") + e.what()};
    }
    // A component that still needs installing shows the catalog's "to_install" text in place of
    // its version; JSON gives an empty "value" instead.
    const auto value_of = [&](const CheckResult& check) {
        return check.value_to_install ? t(lang, "to_install") : check.value;
    };
    if (context.request.json) {
        auto json = json_head("checks");
        json["available"] = true;
        auto list = nlohmann::ordered_json::array();
        for (const auto& check : checks) {
            nlohmann::ordered_json item;
            item["label"] = check.label;
            item["status"] = check.status_text;
            // "status" keeps the raw catalog key and "status_text" its translation, so scripts can
            // match on a text that does not change with the language.
            item["status_text"] = t(lang, check.status_text);
            item["value"] = check.value_to_install ? std::string() : check.value;
            // Only a state exactly equal to "good" counts as good.
            item["good"] = check.state == "good";
            list.push_back(std::move(item));
        }
        json["components"] = std::move(list);
        // null when the UAC value could not be found, otherwise true for any nonzero value.
        json["uac_enabled"] = uac ? nlohmann::ordered_json(*uac != 0) : nlohmann::ordered_json(nullptr);
        return {EXIT_OK, json_text(json), {}};
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& check : checks) rows.push_back({check.label, t(lang, check.status_text), value_of(check)});
    std::string text = table_text({{pick(lang, "Composant", "Component")}, {pick(lang, "État", "State")},
                                   {pick(lang, "Version", "Version")}},
                                  rows);
    // Three cases: no value gives unknown, nonzero gives on, zero gives off.
    const std::string uac_state = !uac ? pick(lang, "inconnu", "unknown")
                                  : *uac != 0 ? pick(lang, "activé", "on")
                                              : pick(lang, "désactivé", "off");
    text += "\n" + t(lang, "uac") + pick(lang, " : ", ": ") + uac_state + "\n";
    return {EXIT_OK, text, {}};
}

}  // namespace tovrin::cli

// The support bundle: every other verb's output, the log and the settings, in one .zip.
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "cli/verbs.h"
#include "core/bundle/support_bundle.h"
#include "zip/zip_archive.h"

namespace tovrin::cli {

std::vector<ArchiveFile> support_reports(const CliPorts& ports,
                                         const std::function<void(const std::string& step)>& progress,
                                         std::optional<Language> lang) {
    // The report and the temperatures both read the sensors, which takes seconds: once is enough.
    CliPorts once = ports;
    if (ports.temperatures) {
        auto kept = std::make_shared<std::optional<std::vector<TemperatureReading>>>();
        once.temperatures = [read = ports.temperatures, kept] {
            if (!*kept) *kept = read();
            return **kept;
        };
    }
    // The settings file is read once for all twelve runs.
    const std::string lang_option = language_for(lang, ports) == Language::en ? "en" : "fr";
    std::vector<ArchiveFile> files;
    for (const std::string_view name : SUPPORT_BUNDLE_REPORTS) {
        const std::string verb(name);
        if (progress) progress(verb);
        for (const bool json : {false, true}) {
            std::ostringstream out, err;
            std::vector<std::string> args{verb};
            if (json) args.emplace_back("--json");
            args.insert(args.end(), {"--lang", lang_option});
            const int status = run_cli(args, once, out, err);
            std::string text = out.str();
            // What went wrong stays beside what could be read; a JSON file stays one object.
            if (status != EXIT_OK && !err.str().empty()) {
                if (!json) {
                    text += (text.empty() ? "" : "\n") + err.str();
                } else if (text.empty()) {
                    nlohmann::ordered_json failed{{"schema", 1}, {"kind", verb}, {"error", err.str()}};
                    text = failed.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
                }
            }
            files.push_back({verb + (json ? ".json" : ".txt"), std::move(text)});
        }
    }
    return files;
}

VerbOutput run_bundle(const VerbContext& context) {
    const CliPorts& ports = context.ports;
    const LocalTime now = ports.local_now ? ports.local_now() : LocalTime{};
    std::filesystem::path target;
    if (context.request.output) {
        target = *context.request.output;
    } else {
        std::error_code ec;
        const bool desktop = !ports.home.empty() && std::filesystem::is_directory(ports.home / "Desktop", ec);
        const std::string computer = ports.system_info ? ports.system_info->fetch_system_info_fast().computer : "";
        target = support_bundle_folder(ports.home.empty() ? std::filesystem::path(".") : ports.home, desktop) /
                 support_bundle_file_name(computer, now);
    }
    std::vector<ArchiveFile> reports = support_reports(ports, {}, context.request.lang);
    const std::vector<ArchiveFile> files = support_bundle_files(std::move(reports), ports.settings.config_path);
    const auto failed = write_support_bundle(target, files, zip::dated_archive_maker(now), ports.replace_file);
    if (failed) return {EXIT_UNREADABLE, {}, "bundle: " + path_text(target) + " could not be written: " + *failed};
    return {EXIT_OK, path_text(target) + "\n", {}};
}

}  // namespace tovrin::cli

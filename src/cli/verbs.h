#pragma once
// One function per verb: each reads through the ports and gives what to print.
#include <optional>
#include <string>

#include "cli/cli.h"
#include "cli/cli_args.h"
#include "core/app/language.h"

namespace tovrin::cli {

struct VerbContext {
    const CliRequest& request;
    const CliPorts& ports;
    Language lang;
};

struct VerbOutput {
    int status = EXIT_OK;
    std::string text;     // what goes to the output (the console or the -o file)
    std::string problem;  // a line for err; empty: none
};

VerbOutput run_report(const VerbContext& context);
VerbOutput run_temperatures(const VerbContext& context);
VerbOutput run_checks(const VerbContext& context);
VerbOutput run_processes(const VerbContext& context);
VerbOutput run_startup(const VerbContext& context);
VerbOutput run_network(const VerbContext& context);
VerbOutput run_bundle(const VerbContext& context);

// asked, else the settings file's language, else French as the window starts.
Language language_for(const std::optional<Language>& asked, const CliPorts& ports);

// "2026-12-17T20:23:54", local time.
std::string iso_local_time(const LocalTime& now);
// A path as UTF-8 on every system.
std::string path_text(const std::filesystem::path& path);

}  // namespace tovrin::cli

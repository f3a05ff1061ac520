/*
 * Turns an argument list into one exit status and at most two outputs. parse_cli yields either a
 * usage error, printed on err with status 2, or a request; a help request prints the verb's help
 * and stops. Otherwise the verb runs through run_verb in the language chosen by language_for, and
 * any exception it throws becomes status 1 with the message on err. A non-empty problem always
 * goes to err. The text goes either to the -o file, replaced through ports.replace_file, or to
 * out. Each write failure is reported on err and gives status 1.
 */
#include "cli/cli.h"

#include <exception>
#include <variant>

#include "cli/cli_args.h"
#include "cli/verbs.h"
#include "core/app/language.h"
#include "core/ports/file_replace.h"
#include "core/settings/config.h"

namespace tovrin::cli {

// --lang, else the settings file's language, else French as the window starts.
Language language_for(const std::optional<Language>& asked, const CliPorts& ports) {
    // An explicit --lang wins and the settings file is then not read at all.
    if (asked) return *asked;
    const ConfigData data = read_config(ports.settings).data;
    const auto it = data.find("language");
    // A language entry that is absent or not a string, such as {"language": 3}, falls back to
    // French instead of being handed to language_from_setting.
    return it != data.end() && it->is_string() ? language_from_setting(it->get<std::string>()) : Language::fr;
}

namespace {

VerbOutput run_verb(const VerbContext& context) {
    switch (context.request.verb) {
        case Verb::report: return run_report(context);
        case Verb::processes: return run_processes(context);
        case Verb::startup: return run_startup(context);
        case Verb::network: return run_network(context);
        case Verb::temperatures: return run_temperatures(context);
        case Verb::checks: return run_checks(context);
        case Verb::bundle: return run_bundle(context);
    }
    // Reached only for a Verb value outside the listed cases, since every case returns.
    return {EXIT_USAGE, {}, "unknown verb"};
}

}  // namespace

int run_cli(const std::vector<std::string>& args, const CliPorts& ports, std::ostream& out, std::ostream& err) {
    const auto parsed = parse_cli(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        err << "tovrin: " << usage->message << "\n";
        return EXIT_USAGE;
    }
    const CliRequest& request = std::get<CliRequest>(parsed);
    if (request.help) {
        out << verb_help(request.verb);
        // Checking the flush makes help printed to a closed or full console end with status 1, not
        // 0.
        return out.flush() ? EXIT_OK : EXIT_UNREADABLE;
    }
    VerbOutput output;
    try {
        output = run_verb({request, ports, language_for(request.lang, ports)});
    } catch (const std::exception& e) {
        // A port that throws what it was not meant to: the data is not there, said plainly.
        output = {EXIT_UNREADABLE, {}, request.verb_name + ": " + e.what()};
    }
    // The problem is printed even when the verb also produced text, and the verb's own status is
    // still the one returned.
    if (!output.problem.empty()) err << "tovrin " << output.problem << "\n";
    // The bundle's -o is its archive, already written: what it prints goes to the console.
    if (request.output && request.verb != Verb::bundle && !output.text.empty()) {
        // write_file_replacing returns error text only on failure; on success nothing is printed
        // to out and the verb's status stands.
        if (const auto failed = write_file_replacing(*request.output, output.text, ports.replace_file)) {
            err << "tovrin " << request.verb_name << ": " << path_text(*request.output)
                << " could not be written: " << *failed << "\n";
            return EXIT_UNREADABLE;
        }
        return output.status;
    }
    out << output.text;
    out.flush();
    // The stream state is tested after the flush, so a write failure that only shows when buffered
    // text is pushed out still gives status 1.
    if (!out) {
        err << "tovrin " << request.verb_name << ": the output could not be written\n";
        return EXIT_UNREADABLE;
    }
    return output.status;
}

}  // namespace tovrin::cli

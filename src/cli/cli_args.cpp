/*
 * Parses a verb and its options into a CliRequest and builds each verb's help text. The VERB_SPECS
 * table is the single list of verbs and says which take --sort and --top and which write an
 * archive instead of accepting --json. parse_cli walks the arguments once and returns at the first
 * bad one, and the one-line reason names the verb. verb_help builds its usage lines from the same
 * spec flags, so an option a verb does not accept is also absent from its help.
 */
#include "cli/cli_args.h"

#include <charconv>
#include <system_error>

#include "core/settings/command_line.h"

namespace tovrin::cli {

namespace {

// sorts turns --sort and --top on. archive makes -o name the written archive and makes --json
// unknown for that verb.
struct VerbSpec {
    Verb verb;
    std::string_view name;
    bool sorts = false;  // --sort and --top
    bool archive = false;  // -o names the .zip it writes; no --json
};

// Only processes sorts and only bundle is an archive.
constexpr VerbSpec VERB_SPECS[] = {
    {Verb::report, "report"},   {Verb::processes, "processes", true}, {Verb::startup, "startup"},
    {Verb::network, "network"}, {Verb::temperatures, "temperatures"}, {Verb::checks, "checks"},
    {Verb::bundle, "bundle", false, true},
};

// Exact, case-sensitive match: "Report" is not found and gives a usage error.
const VerbSpec* spec_named(std::string_view name) {
    for (const auto& spec : VERB_SPECS)
        if (spec.name == name) return &spec;
    return nullptr;
}

const VerbSpec& spec_of(Verb verb) {
    for (const auto& spec : VERB_SPECS)
        if (spec.verb == verb) return spec;
    // Fallback for a Verb missing from the table: its help becomes report's.
    return VERB_SPECS[0];
}

std::string_view summary_of(std::string_view name) {
    for (const auto& verb : COMMAND_LINE_VERBS)
        if (verb.name == name) return verb.summary;
    // A name missing from COMMAND_LINE_VERBS gives an empty summary, which verb_help leaves
    // unchanged.
    return {};
}

// A whole decimal count from 1 on, without sign or spaces.
std::optional<std::size_t> positive_count(std::string_view text) {
    std::size_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    // from_chars accepts neither a sign nor spaces. So "12" gives 12, while "0", "+3", " 3", "3x"
    // and a number too large for size_t all give nullopt. The empty check keeps "" out even though
    // it is tested after parsing.
    if (text.empty() || ec != std::errc() || stop != end || value == 0) return std::nullopt;
    return value;
}

}  // namespace

std::variant<CliRequest, UsageError> parse_cli(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError{"no verb given (tovrin --help lists them)"};
    const VerbSpec* spec = spec_named(args.front());
    if (!spec) return UsageError{"unknown verb '" + args.front() + "' (tovrin --help lists them)"};
    CliRequest request;
    request.verb = spec->verb;
    request.verb_name = std::string(spec->name);
    // Copied once so the error lambdas below can build messages from it.
    const std::string verb = request.verb_name;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string option = args[i];
        std::optional<std::string> value;
        // --name=value as well as --name value.
        if (option.starts_with("--")) {
            // Split at the first '=': "--sort=cpu" becomes option "--sort" with value "cpu", and
            // "--sort=" gives an empty value. Short options are not split, so "-o=x" stays whole
            // and is reported as unknown.
            if (const auto equals = option.find('='); equals != std::string::npos) {
                value = option.substr(equals + 1);
                option.resize(equals);
            }
        }
        const auto takes_value = [&]() -> std::optional<std::string> {
            // An inline value wins. Otherwise the next argument is consumed, whatever it looks
            // like, and i moves past it. So "-o --json" writes to a file named --json rather than
            // setting JSON output.
            if (value) return value;
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        const auto missing = [&](std::string_view shown) {
            return UsageError{verb + ": " + std::string(shown) + " needs a value"};
        };
        if (option == "-h" || option == "--help") {
            // Flags reject an inline value, so "--help=x" and "--json=1" are usage errors.
            if (value) return UsageError{verb + ": --help takes no value"};
            request.help = true;
        } else if (option == "--json" && !spec->archive) {
            if (value) return UsageError{verb + ": --json takes no value"};
            request.json = true;
        } else if (option == "-o" || option == "--output") {
            const auto file = takes_value();
            // Both a missing value and an empty one, as in "--output=", count as no file.
            if (!file || file->empty()) return missing("-o FILE");
            // The argument's bytes are taken as UTF-8 for the path, whatever the locale.
            request.output = std::filesystem::path(std::u8string(file->begin(), file->end()));
        } else if (option == "--lang") {
            const auto lang = takes_value();
            // "--lang=" gives an empty value, which is present, so it reaches the error below and
            // prints as ''.
            if (!lang) return missing("--lang");
            if (*lang == "fr") request.lang = Language::fr;
            else if (*lang == "en") request.lang = Language::en;
            else return UsageError{verb + ": --lang is fr or en, not '" + *lang + "'"};
        } else if (spec->sorts && option == "--sort") {
            const auto order = takes_value();
            if (!order) return missing("--sort");
            if (*order == "memory") request.order = ProcessOrder::memory;
            else if (*order == "cpu") request.order = ProcessOrder::cpu;
            else if (*order == "name") request.order = ProcessOrder::name;
            else return UsageError{verb + ": --sort is cpu, memory or name, not '" + *order + "'"};
        } else if (spec->sorts && option == "--top") {
            const auto count = takes_value();
            if (!count) return missing("--top");
            request.top = positive_count(*count);
            // The rejected text is quoted as given, for example "--top 0" gives "not '0'".
            if (!request.top) return UsageError{verb + ": --top wants a whole number from 1 on, not '" + *count + "'"};
        } else {
            // args[i] is the untouched argument, so "--bogus=1" is quoted with its value. A
            // repeated option is not an error; the later one overwrites the earlier.
            return UsageError{verb + ": unknown option '" + args[i] + "' (tovrin " + verb + " --help lists them)"};
        }
    }
    // --help does not stop parsing, so a later bad option still wins over the help.
    return request;
}

std::string verb_help(Verb verb) {
    const VerbSpec& spec = spec_of(verb);
    const std::string name(spec.name);
    std::string summary(summary_of(spec.name));
    // Capitalises only a first ASCII lowercase letter by subtracting the 32 between 'a' and 'A'. A
    // summary starting with anything else is kept as is.
    if (!summary.empty() && summary.front() >= 'a' && summary.front() <= 'z') summary.front() -= 'a' - 'A';
    // The archive verb has its own usage text, which leaves out --json, --sort and --top.
    if (spec.archive)
        return "Usage: tovrin " + name + " [-o FILE] [--lang fr|en]\n" + summary + "; nothing is changed.\n" +
               "  -o FILE         the .zip to write (default: tovrin-support-<computer>-<date>.zip on the\n"
               "                  Desktop, else in the home folder); its path is printed\n"
               "  --lang fr|en    the language of the reports (default: the settings file's, else French)\n"
               "  -h, --help      print this help\n"
               "It holds every other verb's text and JSON, the program's log and its settings without the\n"
               "e-mail addresses.\n"
               "Exit status: 0 done, 1 the bundle could not be written, 2 a usage error.\n";
    std::string text = "Usage: tovrin " + name + " [--json] [-o FILE] [--lang fr|en]" +
                       (spec.sorts ? " [--sort cpu|memory|name] [--top N]" : "") + "\n" +
                       summary + "; nothing is changed.\n" +
                       "  --json          one JSON object (UTF-8) instead of the text\n"
                       "  -o FILE         write the output to FILE (replaced in one step) instead of the console\n"
                       "  --lang fr|en    the language of the text (default: the settings file's, else French)\n";
    // The sort and top lines appear only for verbs whose spec allows them, matching what parse_cli
    // accepts.
    if (spec.sorts)
        text += "  --sort KEY      memory (default, largest first), cpu (busiest first) or name\n"
                "  --top N         only the first N processes\n";
    text += "  -h, --help      print this help\n";
    if (verb == Verb::processes)
        text += "The processor share is measured over one second between two samples.\n";
    if (verb == Verb::checks) text += "Exits with status 3 on a system without a registry (not Windows).\n";
    text += "Exit status: 0 done, 1 the data could not be read, 2 a usage error.\n";
    return text;
}

}  // namespace tovrin::cli

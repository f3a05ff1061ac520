#pragma once
// The verbs' options: what each accepts, read into one request or refused in one line.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/app/language.h"

namespace tovrin::cli {

enum class Verb { report, processes, startup, network, temperatures, checks, bundle };
enum class ProcessOrder { memory, cpu, name };

struct CliRequest {
    Verb verb = Verb::report;
    std::string verb_name;
    bool help = false;
    bool json = false;
    std::optional<std::filesystem::path> output;  // -o FILE
    std::optional<Language> lang;                 // none: the settings file's
    ProcessOrder order = ProcessOrder::memory;
    std::optional<std::size_t> top;
};

struct UsageError {
    std::string message;  // one line, without its line break
};

// args[0] is the verb. Options may come in any order; a repeated one keeps its last value.
std::variant<CliRequest, UsageError> parse_cli(const std::vector<std::string>& args);

// "Usage: tovrin VERB ..." and the verb's options, each line ending in a line break.
std::string verb_help(Verb verb);

}  // namespace tovrin::cli

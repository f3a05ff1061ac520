/*
 * Builds Windows PowerShell argument vectors, runs them through the process-runner port with
 * output captured, and reads the result either as pass or fail with a message or as JSON. A script
 * given with -EncodedCommand is turned into UTF-16 and then Base64, so its text needs no quoting.
 * Both JSON readers share parse_output, which trims the output and drops a byte-order mark before
 * parsing.
 */
#include "core/programs/powershell.h"

#include "core/text/base64.h"
#include "core/text/outside_json.h"
#include "core/text/strings.h"
#include "core/text/utf8.h"

namespace tovrin {

std::string encode_powershell_command(std::string_view script) {
    const std::u16string wide = utf8_to_utf16(script);
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    for (char16_t unit : wide) {
        // Low byte first, then high, as -EncodedCommand expects: 'A' (0x0041) gives the bytes
        // 0x41, 0x00.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return base64_encode(bytes);
}

std::vector<std::string> powershell_argv(const PowerShellCall& call) {
    std::vector<std::string> argv{call.program, "-NoProfile"};
    if (call.non_interactive) argv.emplace_back("-NonInteractive");
    if (call.bypass_policy) {
        argv.emplace_back("-ExecutionPolicy");
        argv.emplace_back("Bypass");
    }
    if (call.encoded) {
        argv.emplace_back("-EncodedCommand");
        argv.push_back(encode_powershell_command(call.script));
    } else {
        argv.emplace_back("-Command");
        argv.push_back(call.script);
    }
    return argv;
}

RunResult run_powershell(ProcessRunner& runner, const PowerShellCall& call) {
    RunOptions options;
    options.timeout_seconds = call.timeout_seconds;
    options.capture = true;
    // No checks of its own are added here; a failed start or a time-out stays in the RunResult for
    // powershell_outcome to judge.
    return runner.run(powershell_argv(call), options);
}

PowerShellOutcome powershell_outcome(const RunResult& result, std::string_view fallback) {
    if (result.started && !result.timed_out && result.exit_code == 0) return {true, {}};
    // stderr is tried before stdout: an empty stderr and "  Access denied \n" on stdout give
    // "Access denied".
    for (const std::string* text : {&result.err, &result.out}) {
        std::string trimmed = trim(*text);
        if (!trimmed.empty()) return {false, trimmed};
    }
    return {false, std::string(fallback)};
}

namespace {
nlohmann::json parse_output(std::string_view output) {
    std::string text = trim(output);
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    // The mark is dropped after the first trim and the rest is trimmed again, so blanks on both
    // sides of the mark go.
    if (text.starts_with(BOM)) text = trim(std::string_view(text).substr(BOM.size()));
    // nullptr is neither an object nor an array, so empty output gives no items or {}.
    if (text.empty()) return nullptr;
    return parse_outside_json(text);
}
}  // namespace

std::vector<nlohmann::json> read_json_objects(std::string_view output) {
    nlohmann::json value = parse_output(output);
    std::vector<nlohmann::json> items;
    if (value.is_object()) {
        items.push_back(std::move(value));
    } else if (value.is_array()) {
        for (auto& element : value) {
            if (element.is_object()) items.push_back(std::move(element));
        }
    }
    return items;
}

nlohmann::json read_json_object(std::string_view output) {
    nlohmann::json value = parse_output(output);
    return value.is_object() ? value : nlohmann::json::object();
}

}  // namespace tovrin

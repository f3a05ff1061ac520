/*
 * Turns the process-runner port's results into ProcessError exceptions, so callers of
 * popen_hidden, run_hidden and check_output_hidden get either a child that ran or a throw. Each
 * failure is kept as a kind plus the runner's RunResult. failure_text renders it in English for
 * what() when the error is built, and in the user's language later through process_error_text, so
 * both texts come from one switch. check_output_hidden builds on run_hidden, which checks for a
 * failed start and a time-out, and adds the non-zero exit check itself.
 */
#include "core/programs/hidden_process.h"

#include <utility>

#include "core/text/catalog.h"

namespace tovrin {

namespace {

std::string program_of(const std::vector<std::string>& args) {
    return args.empty() ? std::string("(no program)") : args.front();
}

// The time-out text shows whole seconds: 2.9 becomes "2" through the cast to long long. A reason
// the runner gave for not starting is shown as is, untranslated.
std::string failure_text(ProcessError::Kind kind, const RunResult& result, std::optional<double> timeout_seconds,
                         Language lang) {
    switch (kind) {
        case ProcessError::Kind::not_started:
            return result.error_text.empty() ? t(lang, "process_not_started") : result.error_text;
        case ProcessError::Kind::timed_out:
            if (!timeout_seconds) return t(lang, "no_answer_in_time");
            return fill_placeholders(t(lang, "process_no_answer_in"),
                                     {{"seconds", std::to_string(static_cast<long long>(*timeout_seconds))}});
        case ProcessError::Kind::failed_exit:
            return fill_placeholders(t(lang, "process_exit_status"), {{"code", std::to_string(result.exit_code)}});
    }
    // Reached only with a Kind outside the enumerators, so the function never ends without a
    // value.
    return {};
}

// A child that never started is reported as not started even if timed_out is also set; the exit
// code is not checked here.
void throw_if_not_run(const RunResult& r, const std::vector<std::string>& args, const RunOptions& options) {
    if (!r.started) throw ProcessError(ProcessError::Kind::not_started, program_of(args), r);
    if (r.timed_out) throw ProcessError(ProcessError::Kind::timed_out, program_of(args), r, options.timeout_seconds);
}

}  // namespace

ProcessError::ProcessError(Kind kind, std::string program, RunResult result, std::optional<double> timeout_seconds)
    : std::runtime_error(program + ": " + failure_text(kind, result, timeout_seconds, Language::en)),
      kind_(kind),
      program_(std::move(program)),
      result_(std::move(result)),
      timeout_seconds_(timeout_seconds) {}

std::string process_error_text(const ProcessError& error, Language lang) {
    return failure_text(error.kind(), error.result(), error.timeout_seconds(), lang);
}

StartResult popen_hidden(ProcessRunner& runner, const std::vector<std::string>& args, RunOptions options) {
    StartResult s = args.empty() ? StartResult{false, 0, "empty command"} : runner.start(args, options);
    if (!s.started) {
        RunResult r;
        r.error_text = s.error_text;
        throw ProcessError(ProcessError::Kind::not_started, program_of(args), std::move(r));
    }
    return s;
}

RunResult run_hidden(ProcessRunner& runner, const std::vector<std::string>& args, RunOptions options) {
    // An empty command never reaches the runner; the reason goes into a default RunResult, which
    // then takes the same not-started check.
    RunResult r;
    if (args.empty()) {
        r.error_text = "empty command";
    } else {
        r = runner.run(args, options);
    }
    throw_if_not_run(r, args, options);
    return r;
}

RunResult run_hidden(ProcessRunner& runner, const std::vector<std::string>& args, double timeout_seconds) {
    RunOptions options;
    options.timeout_seconds = timeout_seconds;
    return run_hidden(runner, args, std::move(options));
}

std::string check_output_hidden(ProcessRunner& runner, const std::vector<std::string>& args, RunOptions options) {
    // Capture is forced on whatever the caller passed, since stdout is the result.
    options.capture = true;
    RunResult r = run_hidden(runner, args, std::move(options));
    // Only here is a non-zero exit an error; run_hidden leaves it to the caller.
    if (r.exit_code != 0) throw ProcessError(ProcessError::Kind::failed_exit, program_of(args), std::move(r));
    return std::move(r.out);
}

}  // namespace tovrin

#include "core/programs/hidden_process.h"

namespace tovrin {

namespace {
std::string program_of(const std::vector<std::string>& args) {
    return args.empty() ? std::string("(no program)") : args.front();
}

void throw_if_not_run(const RunResult& r, const std::vector<std::string>& args) {
    if (!r.started) {
        throw ProcessError(ProcessError::Kind::not_started,
                           program_of(args) + ": " + r.error_text, r);
    }
    if (r.timed_out) {
        throw ProcessError(ProcessError::Kind::timed_out, program_of(args) + ": timed out", r);
    }
}
}  // namespace

StartResult popen_hidden(ProcessRunner& runner, const std::vector<std::string>& args,
                         RunOptions options) {
    StartResult s = args.empty() ? StartResult{false, 0, "empty command"}
                                 : runner.start(args, options);
    if (!s.started) {
        RunResult r;
        r.error_text = s.error_text;
        throw ProcessError(ProcessError::Kind::not_started, program_of(args) + ": " + s.error_text, r);
    }
    return s;
}

RunResult run_hidden(ProcessRunner& runner, const std::vector<std::string>& args,
                     RunOptions options) {
    RunResult r;
    if (args.empty()) {
        r.error_text = "empty command";
    } else {
        r = runner.run(args, options);
    }
    throw_if_not_run(r, args);
    return r;
}

std::string check_output_hidden(ProcessRunner& runner, const std::vector<std::string>& args,
                                RunOptions options) {
    options.capture = true;
    RunResult r = run_hidden(runner, args, std::move(options));
    if (r.exit_code != 0) {
        const int code = r.exit_code;
        throw ProcessError(ProcessError::Kind::failed_exit,
                           program_of(args) + ": exit status " + std::to_string(code), std::move(r));
    }
    return std::move(r.out);
}

}  // namespace tovrin

/*
 * Counts pending system updates without installing anything. On Windows a PowerShell script asks
 * the update agent and prints a one-member JSON object; elsewhere apt-get simulates a dist-upgrade
 * and its "Inst" lines are counted. search_updates builds the arguments, runs them through
 * run_hidden with the search timeout, parses the output for the host and returns the French status
 * line. It turns ProcessError and std::exception failures into a "Vérification indisponible" line.
 * decide_update_open chooses, separately, what the open button launches.
 */
#include "core/tools/windows_update.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/programs/hidden_process.h"
#include "core/programs/powershell.h"
#include "core/text/outside_json.h"
#include "core/text/strings.h"

namespace tovrin::extra_tools {

namespace {

// Accepts a JSON integer, a whole finite float under 9e15 in magnitude, or a string holding only
// an integer. A float that fails this check is not retried as text and throws.
long long count_member(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<long long>(d);
    }
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        std::size_t used = 0;
        try {
            const long long n = std::stoll(text, &used);
            // The whole trimmed text must be consumed: " 12 " gives 12, while "12 mises" or an
            // overflowing value throws below.
            if (used == text.size()) return n;
        } catch (const std::exception&) {
        }
    }
    // Booleans, arrays, objects and unreadable strings all end here.
    throw std::runtime_error("nombre de mises à jour illisible : " + value.dump());
}

}  // namespace

// Both sets are static locals, built once on first use, so the returned reference stays valid for
// the whole program.
const UpdateWindowTexts& update_window_texts(Host host) {
    static const UpdateWindowTexts windows_texts{
        "Windows Update",
        "Contrôle non bloquant des mises à jour disponibles.",
        "ÉTAT DE WINDOWS UPDATE",
        "Tovrin vérifie uniquement la disponibilité. L’installation reste gérée par Windows.",
        "Recherche Windows Update en cours… Cette opération peut prendre quelques secondes.",
        "Windows Update a été ouvert.",
    };
    static const UpdateWindowTexts linux_texts{
        "Mises à jour du système",
        "Contrôle non bloquant des mises à jour disponibles.",
        "ÉTAT DES MISES À JOUR",
        "Tovrin vérifie uniquement la disponibilité, d’après les listes de paquets déjà téléchargées. "
        "L’installation reste gérée par le gestionnaire de paquets.",
        "Recherche des mises à jour en cours… Cette opération peut prendre quelques secondes.",
        "Le gestionnaire de mises à jour a été ouvert.",
    };
    // Any host other than Host::windows gets the package-manager wording.
    return host == Host::windows ? windows_texts : linux_texts;
}

std::string windows_update_script() {
    // With ErrorActionPreference set to Stop, a failing COM call ends the script instead of
    // printing a count. Its error then reaches windows_update_count as a failed run.
    return "$ErrorActionPreference='Stop';"
           "$session=New-Object -ComObject Microsoft.Update.Session;"
           "$searcher=$session.CreateUpdateSearcher();"
           "$result=$searcher.Search(\"IsInstalled=0 and IsHidden=0\");"
           "[PSCustomObject]@{Count=$result.Updates.Count}|ConvertTo-Json -Compress";
}

std::vector<std::string> windows_update_argv(const std::string& program) {
    return {program, "-NoProfile", "-NonInteractive", "-Command", windows_update_script()};
}

// -s only simulates the upgrade and Debug::NoLocking=1 skips the package lock, so nothing on the
// system changes.
std::vector<std::string> apt_simulation_argv() { return {"apt-get", "-s", "-o", "Debug::NoLocking=1", "dist-upgrade"}; }

long long windows_update_count(const RunResult& output) {
    // The trimmed standard-error text is preferred as the message; the fixed French sentence is
    // used only when it is empty.
    if (output.exit_code != 0) {
        const std::string err = trim(output.err);
        throw std::runtime_error(err.empty() ? "La recherche Windows Update a échoué." : err);
    }
    std::string text = trim(output.out);
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    // PowerShell output can begin with a UTF-8 byte-order mark, which would stop the JSON parse.
    // It is removed and the rest trimmed again.
    if (text.starts_with(BOM)) text = trim(std::string_view(text).substr(BOM.size()));
    // No output at all counts as no pending update.
    if (text.empty()) return 0;
    const nlohmann::json value = parse_outside_json(text);
    if (value.is_discarded() || !value.is_object()) throw std::runtime_error("réponse JSON illisible");
    const auto count = value.find("Count");
    // {"Count":3} and {"Count":"3"} both give 3; a missing or null Count gives 0.
    if (count == value.end() || count->is_null()) return 0;
    return count_member(*count);
}

long long apt_upgradable_count(const RunResult& output) {
    if (output.exit_code != 0) {
        const std::string err = trim(output.err);
        throw std::runtime_error(err.empty() ? "La recherche des mises à jour a échoué." : err);
    }
    long long count = 0;
    // The trailing space limits the match to install lines, so "Conf" lines in the same output are
    // not counted twice.
    for (std::string_view line : split_lines(output.out))
        if (line.starts_with("Inst ")) ++count;
    return count;
}

std::string update_count_message(long long count, Host host) {
    if (host == Host::windows) {
        if (count == 0) return "Windows est à jour.";
        return std::to_string(count) + " mise(s) à jour disponible(s). Ouvrez Windows Update pour les consulter.";
    }
    if (count == 0) return "Le système est à jour.";
    return std::to_string(count) +
           " mise(s) à jour disponible(s). Ouvrez le gestionnaire de mises à jour pour les consulter.";
}

std::string update_failure_message(std::string_view text) { return "Vérification indisponible : " + std::string(text); }

std::string search_updates(ProcessRunner& runner, Host host, const std::string& powershell) {
    try {
        if (host == Host::windows)
            return update_count_message(
                windows_update_count(run_hidden(runner, windows_update_argv(powershell), UPDATE_SEARCH_TIMEOUT_S)),
                host);
        return update_count_message(
            apt_upgradable_count(run_hidden(runner, apt_simulation_argv(), UPDATE_SEARCH_TIMEOUT_S)), host);
    } catch (const ProcessError& e) {
        // ProcessError is handled before the general case so that its text comes from
        // process_error_text in French rather than from what().
        return update_failure_message(process_error_text(e, Language::fr));
    } catch (const std::exception& e) {
        return update_failure_message(e.what());
    }
}

const std::vector<LinuxToolCandidate>& linux_updater_candidates() {
    static const std::vector<LinuxToolCandidate> candidates = {
        {{"gnome-software", "--mode=updates"}, {"gnome-software"}},
        {{"update-manager"}, {"update-manager"}},
        {{"plasma-discover", "--mode", "update"}, {"plasma-discover"}},
    };
    return candidates;
}

std::string linux_update_command_hint() {
    return "Aucun gestionnaire de mises à jour graphique installé. Mettez le système à jour avec : "
           "sudo apt update && sudo apt full-upgrade";
}

UpdateOpen decide_update_open(Host host, const ProgramLookup& installed) {
    UpdateOpen open;
    if (host == Host::windows) {
        open.kind = UpdateOpen::Kind::uri;
        open.uri = std::string(WINDOWS_UPDATE_URI);
        return open;
    }
    for (const LinuxToolCandidate& candidate : linux_updater_candidates()) {
        // An empty lookup makes every candidate fail, so the result falls through to the command
        // hint.
        bool all = static_cast<bool>(installed);
        // Every program a candidate needs must be installed. The list is tried in order, and the
        // first complete match wins.
        for (const std::string& program : candidate.needs) all = all && installed(program);
        if (!all) continue;
        open.kind = UpdateOpen::Kind::start_process;
        open.argv = candidate.argv;
        return open;
    }
    // kind keeps its default, hint, so the caller shows this text as the status.
    open.hint = linux_update_command_hint();
    return open;
}

}  // namespace tovrin::extra_tools

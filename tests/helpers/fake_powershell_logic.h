#pragma once
// What the tests' stand-in for Windows PowerShell does with the runner's texts: it finds the
// encoded command (directly, or inside a launcher's -ArgumentList as if consent were given),
// decodes it, and "runs" it. A checked script-file command is carried out the way the real
// one is written: the file read once, its SHA-256 compared, the text read run or nothing.
// A script "runs" by being recorded; its last "exit N" gives the exit code.
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/text/sha256.h"
#include "core/text/utf8.h"

namespace tovrin::testing {

inline std::string base64_decode(const std::string& text) {
    static const std::string ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const auto at = ALPHABET.find(c);
        if (at == std::string::npos) continue;
        buffer = (buffer << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// -EncodedCommand text back to UTF-8.
inline std::string decode_encoded_command(const std::string& encoded) {
    const std::string bytes = base64_decode(encoded);
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return utf16_to_utf8(wide);
}

// The text of a PowerShell single-quoted literal starting at text[at] == '\''.
inline std::optional<std::string> read_ps_literal(const std::string& text, std::size_t at) {
    if (at >= text.size() || text[at] != '\'') return std::nullopt;
    std::string value;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] != '\'') {
            value += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\'') {
            value += '\'';
            ++i;
        } else {
            return value;
        }
    }
    return std::nullopt;
}

struct FakeRun {
    int exit_code = 0;
    std::vector<std::string> ran;  // script texts run, in order
    bool refused = false;          // a checked script file did not match its hash
};

inline int script_exit_code(const std::string& script) {
    static const std::regex EXIT(R"(exit\s+(\d+))");
    int code = 0;
    for (auto it = std::sregex_iterator(script.begin(), script.end(), EXIT); it != std::sregex_iterator(); ++it)
        code = std::stoi((*it)[1]);
    return code;
}

// Runs a decoded command; read_file stands for [System.IO.File]::ReadAllBytes.
template <typename ReadFile>
FakeRun run_decoded_command(const std::string& command, ReadFile read_file, int integrity_code) {
    FakeRun run;
    const std::string read_call = "[System.IO.File]::ReadAllBytes(";
    const auto read_at = command.find(read_call);
    if (read_at == std::string::npos) {
        run.ran.push_back(command);
        run.exit_code = script_exit_code(command);
        return run;
    }
    const auto path = read_ps_literal(command, read_at + read_call.size());
    const auto hash_at = command.find("$h -ne ");
    const auto hash = hash_at == std::string::npos ? std::nullopt : read_ps_literal(command, hash_at + 7);
    const std::optional<std::string> bytes = path ? read_file(*path) : std::nullopt;
    if (!bytes || !hash || sha256_hex(*bytes) != *hash) {
        run.refused = true;
        run.exit_code = integrity_code;
        return run;
    }
    const std::string text = bytes->size() >= 3 ? bytes->substr(3) : std::string();
    run.ran.push_back(text);
    run.exit_code = script_exit_code(text);
    return run;
}

inline std::optional<std::string> read_whole_file(const std::string& path_utf8) {
    std::ifstream in(std::filesystem::path(std::u8string(path_utf8.begin(), path_utf8.end())), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The encoded command of an argument vector: after -EncodedCommand, or inside the launcher
// text after -Command. Empty when there is none.
inline std::string encoded_command_of(const std::vector<std::string>& argv) {
    for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
        if (argv[i] == "-EncodedCommand") return argv[i + 1];
        if (argv[i] == "-Command") {
            static const std::regex INNER(R"(-EncodedCommand ([A-Za-z0-9+/=]+)')");
            std::smatch m;
            if (std::regex_search(argv[i + 1], m, INNER)) return m[1];
        }
    }
    return {};
}

}  // namespace tovrin::testing

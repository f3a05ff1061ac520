#pragma once
// Port: message boxes and questions, so every flow with a question can be scripted in tests.
// Threads: GUI thread only; a worker hands its result back before anything is asked or shown.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovrin {

struct SaveFileRequest {
    std::string title;
    std::filesystem::path initial_dir;
    std::string initial_name;
    std::string default_extension;  // ".txt", added when the name given has none
    std::vector<std::pair<std::string, std::string>> file_types;  // label, pattern
};

struct OpenFileRequest {
    std::string title;
    std::vector<std::pair<std::string, std::string>> file_types;  // label, pattern
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual bool ask_yes_no(const std::string& title, const std::string& message) = 0;
    virtual void show_info(const std::string& title, const std::string& message) = 0;
    virtual void show_warning(const std::string& title, const std::string& message) = 0;
    virtual void show_error(const std::string& title, const std::string& message) = 0;
    // The file chosen to save to; none when cancelled.
    virtual std::optional<std::filesystem::path> ask_save_file(const SaveFileRequest& /*request*/) {
        return std::nullopt;
    }
    // An existing file to open; none when cancelled.
    virtual std::optional<std::filesystem::path> ask_open_file(const OpenFileRequest& /*request*/) {
        return std::nullopt;
    }
    // Existing files to open, several allowed; empty when cancelled.
    virtual std::vector<std::filesystem::path> ask_open_files(const OpenFileRequest& /*request*/) { return {}; }
    // One line of text; none when cancelled.
    virtual std::optional<std::string> ask_text(const std::string& /*title*/, const std::string& /*prompt*/) {
        return std::nullopt;
    }
    // A folder; none when cancelled.
    virtual std::optional<std::filesystem::path> ask_directory(const std::string& /*title*/) { return std::nullopt; }
};

}  // namespace tovrin

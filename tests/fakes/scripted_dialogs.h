/*
 * Fake Dialogs that answers from one FIFO queue per kind, filled by the answer_* methods, and
 * records each dialog in shown as a kind tag plus title and text. Each ask method appends to shown
 * before looking at its queue. A dialog is therefore recorded even when its queue is empty and the
 * default answer is given (no, cancel or an empty list).
 */
#pragma once
// Dialogs for tests: answers are queued, every question and message is recorded.
#include <deque>
#include <string>
#include <vector>

#include "core/ports/dialogs.h"

namespace tovrin::testing {

class ScriptedDialogs : public Dialogs {
public:
    // kind is one of the fixed tags the methods below write: question, info, warning, error, save,
    // open, folder, open files, text.
    struct Shown {
        std::string kind, title, message;
    };

    void answer(bool yes) { answers_.push_back(yes); }

    bool ask_yes_no(const std::string& title, const std::string& message) override {
        shown.push_back({"question", title, message});
        // With no queued answer a question counts as no.
        if (answers_.empty()) return false;
        const bool yes = answers_.front();
        answers_.pop_front();
        return yes;
    }
    void show_info(const std::string& t, const std::string& m) override { shown.push_back({"info", t, m}); }
    void show_warning(const std::string& t, const std::string& m) override { shown.push_back({"warning", t, m}); }
    void show_error(const std::string& t, const std::string& m) override { shown.push_back({"error", t, m}); }
    // The next save dialog returns path; without a queued answer it is cancelled.
    void answer_save(std::filesystem::path path) { save_answers_.push_back(std::move(path)); }
    std::optional<std::filesystem::path> ask_save_file(const SaveFileRequest& request) override {
        save_requests.push_back(request);
        // For save dialogs the third field holds the suggested file name rather than a message.
        shown.push_back({"save", request.title, request.initial_name});
        if (save_answers_.empty()) return std::nullopt;
        auto path = save_answers_.front();
        save_answers_.pop_front();
        return path;
    }
    std::vector<SaveFileRequest> save_requests;
    // The next open-file or folder dialog returns path; without one it is cancelled.
    void answer_open(std::filesystem::path path) { open_answers_.push_back(std::move(path)); }
    std::optional<std::filesystem::path> ask_open_file(const OpenFileRequest& request) override {
        open_requests.push_back(request);
        shown.push_back({"open", request.title, {}});
        // ask_directory takes from this same queue, so answers must be queued in the order the
        // code under test opens file and folder dialogs. Queuing A then B hands A to whichever of
        // the two is asked first.
        return next_open();
    }
    std::optional<std::filesystem::path> ask_directory(const std::string& title) override {
        shown.push_back({"folder", title, {}});
        return next_open();
    }
    std::vector<OpenFileRequest> open_requests;
    // The next several-files dialog returns paths; without a queued answer it is cancelled.
    void answer_open_files(std::vector<std::filesystem::path> paths) { open_files_answers_.push_back(std::move(paths)); }
    std::vector<std::filesystem::path> ask_open_files(const OpenFileRequest& request) override {
        // These requests go into open_requests alongside single-file requests, so that list mixes
        // both kinds.
        open_requests.push_back(request);
        shown.push_back({"open files", request.title, {}});
        // Cancellation here is an empty list rather than an empty optional.
        if (open_files_answers_.empty()) return {};
        auto paths = open_files_answers_.front();
        open_files_answers_.pop_front();
        return paths;
    }
    // The next text question returns text; without a queued answer it is cancelled.
    void answer_text(std::string text) { text_answers_.push_back(std::move(text)); }
    std::optional<std::string> ask_text(const std::string& title, const std::string& prompt) override {
        shown.push_back({"text", title, prompt});
        if (text_answers_.empty()) return std::nullopt;
        auto text = text_answers_.front();
        text_answers_.pop_front();
        return text;
    }

    std::vector<Shown> shown;

private:
    std::deque<bool> answers_;
    std::deque<std::filesystem::path> save_answers_;
    std::deque<std::filesystem::path> open_answers_;
    std::deque<std::vector<std::filesystem::path>> open_files_answers_;
    std::deque<std::string> text_answers_;
    std::optional<std::filesystem::path> next_open() {
        if (open_answers_.empty()) return std::nullopt;
        auto path = open_answers_.front();
        open_answers_.pop_front();
        return path;
    }
};

}  // namespace tovrin::testing

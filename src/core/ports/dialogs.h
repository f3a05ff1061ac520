#pragma once
// Port: message boxes and questions, so every flow with a question can be scripted in tests.
#include <string>

namespace tovrin {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual bool ask_yes_no(const std::string& title, const std::string& message) = 0;
    virtual void show_info(const std::string& title, const std::string& message) = 0;
    virtual void show_warning(const std::string& title, const std::string& message) = 0;
    virtual void show_error(const std::string& title, const std::string& message) = 0;
};

}  // namespace tovrin

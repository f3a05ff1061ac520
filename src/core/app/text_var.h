#pragma once
// An observable text: widgets bound to it show its current value.
#include <functional>
#include <map>
#include <string>

namespace tovrin {

class TextVar {
public:
    using Listener = std::function<void(const std::string&)>;
    using Token = unsigned;

    explicit TextVar(std::string value = {}) : value_(std::move(value)) {}

    const std::string& get() const { return value_; }

    void set(std::string value) {
        if (value == value_) return;
        value_ = std::move(value);
        // Copy: a listener may unsubscribe itself.
        auto listeners = listeners_;
        for (auto& [token, fn] : listeners) fn(value_);
    }

    Token subscribe(Listener fn) {
        listeners_.emplace(++last_, std::move(fn));
        return last_;
    }
    void unsubscribe(Token token) { listeners_.erase(token); }

private:
    std::string value_;
    std::map<Token, Listener> listeners_;
    Token last_ = 0;
};

}  // namespace tovrin

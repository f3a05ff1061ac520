#pragma once
// Tells whoever listens that something changed; features notify, pages listen. A page that
// is rebuilt drops its subscription with itself, so a feature never reaches a dead page.
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace tovrin {

template <typename... Args>
class Notifier {
    using Listeners = std::map<unsigned, std::function<void(const Args&...)>>;

public:
    // Unsubscribes when destroyed.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<Listeners> listeners, unsigned id) : listeners_(std::move(listeners)), id_(id) {}
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept {
            reset();
            listeners_ = std::move(other.listeners_);
            id_ = std::exchange(other.id_, 0);
            return *this;
        }
        ~Subscription() { reset(); }
        void reset() {
            if (auto l = listeners_.lock()) l->erase(id_);
            listeners_.reset();
        }

    private:
        std::weak_ptr<Listeners> listeners_;
        unsigned id_ = 0;
    };

    [[nodiscard]] Subscription subscribe(std::function<void(const Args&...)> fn) {
        const unsigned id = ++last_;
        listeners_->emplace(id, std::move(fn));
        return Subscription(listeners_, id);
    }

    // Whether anyone listens (a page that shows what this notifies exists).
    bool has_listeners() const { return !listeners_->empty(); }

    void notify(const Args&... args) const {
        // Copy: a listener may unsubscribe while we call.
        const Listeners copy = *listeners_;
        for (const auto& [id, fn] : copy)
            if (listeners_->count(id)) fn(args...);
    }

private:
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
    unsigned last_ = 0;
};

}  // namespace tovrin

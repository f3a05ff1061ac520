#pragma once
// A feature: the long-lived half of a page or tool. It keeps its state and controllers across
// every theme and language rebuild, while its page (widgets and drawing) is built anew. The
// main window owns the features and calls these hooks; a feature touches no widget.
// Threads: every hook runs on the GUI thread; work a feature hands to Workers comes back there.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/app/language.h"

namespace tovrin {

class Feature {
public:
    virtual ~Feature() = default;

    // The operation that the start-up job `name` runs, when this feature owns it.
    virtual std::function<void()> startup_job(std::string_view /*name*/) { return {}; }
    // Every 500 ms tick, before the shown page draws; also while nothing is shown.
    virtual void tick() {}
    // What a visit of page `key` starts 20 ms later; empty for nothing.
    virtual std::function<void()> first_view(std::string_view /*key*/) { return {}; }
    // Before a theme or language switch destroys the pages: keep what they hold.
    virtual void before_switch() {}
    // After the language changed, before the pages are built again.
    virtual void language_changed(Language /*lang*/) {}
};

// The features of one window, long-lived, found by their type. GUI thread only.
class FeatureSet {
public:
    template <typename F>
    F& get() const {
        for (const auto& f : features_)
            if (auto* found = dynamic_cast<F*>(f.get())) return *found;
        throw std::logic_error("no such feature");
    }
    // The feature, now owned by the set; returned for the features built on it.
    template <typename F>
    F& add(std::unique_ptr<F> feature) {
        F& added = *feature;
        features_.push_back(std::move(feature));
        return added;
    }
    const std::vector<std::unique_ptr<Feature>>& all() const { return features_; }

private:
    std::vector<std::unique_ptr<Feature>> features_;
};

}  // namespace tovrin

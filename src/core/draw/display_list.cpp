/*
 * Implements the display list that drawings fill: add appends an item with a new id, find and
 * with_tag search the items in order, and set_fill and set_text edit an item in place. Every add
 * and clear, and every edit that succeeds, increments revision_, so a caller can compare revisions
 * to tell that something changed. clear does not reset next_, so ids keep growing across redraws;
 * that is why same_items compares shapes and tags only.
 */
#include "core/draw/display_list.h"

#include <algorithm>

namespace tovrin::draw {

Text make_text(double x, double y, std::string text, std::string fill, Font font, Anchor anchor, double wrap_width) {
    Text t;
    t.at = {x, y};
    t.text = std::move(text);
    t.fill = std::move(fill);
    t.font = std::move(font);
    t.anchor = anchor;
    t.wrap_width = wrap_width;
    return t;
}

bool Item::has_tag(const std::string& tag) const {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

ItemId DisplayList::add(Shape shape, std::vector<std::string> tags) {
    // next_ is incremented before use, so the first id is 1 and 0 never names an item.
    items_.push_back({++next_, std::move(shape), std::move(tags)});
    ++revision_;
    return next_;
}

bool DisplayList::same_items(const DisplayList& other) const {
    if (items_.size() != other.items_.size()) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!(items_[i].shape == other.items_[i].shape) || items_[i].tags != other.items_[i].tags) return false;
    }
    return true;
}

void DisplayList::clear() {
    // next_ is left as it is, so items added after a clear continue the numbering.
    items_.clear();
    ++revision_;
}

Item* DisplayList::find(ItemId id) {
    for (auto& item : items_)
        if (item.id == id) return &item;
    return nullptr;
}

const Item* DisplayList::find(ItemId id) const {
    // Casts away const only to share the search; the pointer it returns is const again.
    return const_cast<DisplayList*>(this)->find(id);
}

// The pointers point into items_ and, as with any std::vector, stop being valid after the next add
// or clear.
std::vector<const Item*> DisplayList::with_tag(const std::string& tag) const {
    std::vector<const Item*> out;
    for (const auto& item : items_)
        if (item.has_tag(tag)) out.push_back(&item);
    return out;
}

bool DisplayList::set_fill(ItemId id, const std::string& fill) {
    Item* item = find(id);
    if (!item) return false;
    bool changed = std::visit(
        [&](auto& s) {
            // Chosen at compile time: every shape with a fill member takes the new colour, while
            // Image has none, so an image returns false and the revision stays unchanged.
            if constexpr (requires { s.fill; }) {
                s.fill = fill;
                return true;
            } else {
                return false;
            }
        },
        item->shape);
    if (changed) ++revision_;
    return changed;
}

bool DisplayList::set_text(ItemId id, const std::string& text) {
    Item* item = find(id);
    if (!item) return false;
    auto* t = std::get_if<Text>(&item->shape);
    if (!t) return false;
    // The revision is incremented even when the new text equals the old one.
    t->text = text;
    ++revision_;
    return true;
}

}  // namespace tovrin::draw

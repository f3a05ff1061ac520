#pragma once
// Reading drawn items back in tests: the first shape of a kind carrying a tag.
#include <string>
#include <variant>

#include "core/draw/display_list.h"

namespace tovrin::testing {

template <typename Shape>
const Shape* first_tagged(const draw::DisplayList& list, const std::string& tag) {
    for (const auto* item : list.with_tag(tag))
        if (const auto* shape = std::get_if<Shape>(&item->shape)) return shape;
    return nullptr;
}

// The text of the first text item with tag, or "<none>".
inline std::string text_tagged_or_none(const draw::DisplayList& list, const std::string& tag) {
    const auto* text = first_tagged<draw::Text>(list, tag);
    return text ? text->text : "<none>";
}

}  // namespace tovrin::testing

#pragma once
// Images drawn at four times their size and scaled down, for smooth edges.
#include <QImage>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>

#include "core/look/palette.h"

namespace tovrin::gui {

// The Internet switch images, one per state and palette; kept across rebuilds, never emptied.
class SwitchPhotoCache {
public:
    // The same QImage object for the same size, state and palette colours.
    const QImage& _make_switch_photo(const Palette& palette, int width, int height, bool active = true,
                                     bool hover = false, bool pressed = false);
    std::size_t size() const { return images_.size(); }

private:
    using Key = std::tuple<int, int, bool, bool, bool, std::string, std::string>;
    std::map<Key, QImage> images_;
};

// The header clock icon, size x size, showing a fixed time; its ring follows the accent of palette.
QImage create_clock_icon_photo(const Palette& palette, int size);

}  // namespace tovrin::gui

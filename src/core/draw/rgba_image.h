#pragma once
// A small RGBA pixel buffer, for images made pixel by pixel.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tovrin {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

class RgbaImage {
public:
    RgbaImage(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}
    int width() const { return width_; }
    int height() const { return height_; }
    Rgba at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
    void set(int x, int y, Rgba c) { pixels_[std::size_t(y) * width_ + x] = c; }
    const std::vector<Rgba>& pixels() const { return pixels_; }

private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

// Even-odd scanline fill of the closed polygon through points.
void fill_polygon_on_image(RgbaImage& image, const std::vector<std::pair<double, double>>& points,
                           Rgba color);

// The generated window icon: a blue disc with a light rim and a white lightning bolt.
RgbaImage create_app_icon_image(int size);

}  // namespace tovrin

/*
 * Draws the generated window icon into an RgbaImage. A disc with a vertical gradient and a rim is
 * set pixel by pixel, then the bolt polygon is scaled to the size and filled with an even-odd
 * scanline fill.
 */
#include "core/draw/rgba_image.h"

#include <algorithm>
#include <cmath>

namespace tovrin {

void fill_polygon_on_image(RgbaImage& image, const std::vector<std::pair<double, double>>& points,
                           Rgba color) {
    // Fewer than three points enclose nothing, so nothing is drawn.
    if (points.size() < 3) return;
    double lowest = points[0].second, highest = points[0].second;
    for (const auto& p : points) {
        lowest = std::min(lowest, p.second);
        highest = std::max(highest, p.second);
    }
    const int first_row = std::max(0, static_cast<int>(std::floor(lowest)));
    // Rows are limited to the image; one row past floor(highest) is included so a partly covered
    // bottom row is not lost.
    const int last_row = std::min(image.height() - 1, static_cast<int>(std::floor(highest)) + 1);
    std::vector<double> crossings;
    for (int y = first_row; y <= last_row; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto [x1, y1] = points[i];
            const auto [x2, y2] = points[(i + 1) % points.size()];
            if (y1 == y2) continue;
            // Horizontal edges are skipped, and the half-open range counts a vertex shared by two
            // edges only once.
            if (std::min(y1, y2) <= y && y < std::max(y1, y2)) {
                crossings.push_back(x1 + (y - y1) * (x2 - x1) / (y2 - y1));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings are taken in pairs, each pair one inside span; an odd leftover crossing
        // is ignored.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int from = std::max(0, static_cast<int>(std::floor(crossings[i])));
            // The span reaches one pixel past its right crossing and is clamped to the image
            // width.
            const int to = std::min(image.width() - 1, static_cast<int>(std::floor(crossings[i + 1])) + 1);
            for (int x = from; x <= to; ++x) image.set(x, y, color);
        }
    }
}

RgbaImage create_app_icon_image(int size) {
    RgbaImage image(size, size);
    // The centre is taken between pixel centres, so a disc of even size is symmetric; pixels up to
    // 1.5 beyond the radius form the rim.
    const double centre = (size - 1) / 2.0;
    const double radius = 0.43 * size;
    const double span = std::max(size - 1, 1);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - centre, y - centre);
            if (d <= radius) {
                // The red channel rises from 22 on the top row to 56 on the bottom row; span keeps
                // a size of 1 from dividing by zero.
                const auto red = static_cast<std::uint8_t>(std::floor(22 + y / span * 34));
                image.set(x, y, {red, 0x7f, 0xe5, 255});
            } else if (d <= radius + 1.5) {
                image.set(x, y, {0x93, 0xc5, 0xfd, 255});
            }
        }
    }
    const std::vector<std::pair<double, double>> bolt = {
        {0.55, 0.14}, {0.30, 0.54}, {0.48, 0.54}, {0.40, 0.86}, {0.72, 0.42}, {0.53, 0.42}};
    std::vector<std::pair<double, double>> points;
    // Bolt points are fractions of the size, scaled first and filled last, over the disc.
    for (auto [fx, fy] : bolt) points.emplace_back(fx * size, fy * size);
    fill_polygon_on_image(image, points, {255, 255, 255, 255});
    return image;
}

}  // namespace tovrin

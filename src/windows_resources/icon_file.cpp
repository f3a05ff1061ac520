/*
 * Turns RGBA images into the bytes of a Windows .ico. downscale_box averages blocks of an
 * oversampled drawing; icon_dib encodes one image as a 32-bit bitmap followed by its 1-bit mask;
 * encode_ico writes the 6-byte header, one 16-byte directory entry per image and then the bitmaps
 * in the same order. put16 and put32 write little-endian, low byte first.
 */
#include "windows_resources/icon_file.h"

#include <stdexcept>

namespace tovrin::icon_file {

RgbaImage downscale_box(const RgbaImage& image, int factor) {
    // The factor must divide both sides: a 64x64 image with factor 4 gives 16x16, with factor 3 it
    // is refused.
    if (factor < 1 || image.width() % factor != 0 || image.height() % factor != 0)
        throw std::invalid_argument("downscale_box: the image is no multiple of the factor");
    RgbaImage out(image.width() / factor, image.height() / factor);
    // Pixels per block, 16 for factor 4; the output alpha is divided by this.
    const unsigned cells = unsigned(factor) * unsigned(factor);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            unsigned alpha = 0, red = 0, green = 0, blue = 0;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const Rgba c = image.at(x * factor + dx, y * factor + dy);
                    alpha += c.a;
                    // Colours are weighted by alpha, so a fully transparent pixel adds nothing to
                    // the colour sums.
                    red += unsigned(c.r) * c.a;
                    green += unsigned(c.g) * c.a;
                    blue += unsigned(c.b) * c.a;
                }
            }
            // An all-transparent block leaves the output pixel as the RgbaImage constructor made
            // it.
            if (alpha == 0) continue;
            // Rounded division by the alpha sum: with factor 2, two opaque red pixels and two
            // transparent ones give red (130050 + 255) / 510 = 255.
            const auto mean = [alpha](unsigned sum) { return std::uint8_t((sum + alpha / 2) / alpha); };
            // Alpha is the plain mean over every cell, so that same block gets (510 + 2) / 4 =
            // 128.
            out.set(x, y, {mean(red), mean(green), mean(blue), std::uint8_t((alpha + cells / 2) / cells)});
        }
    }
    return out;
}

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// The BITMAPINFOHEADER-led DIB of an icon entry: colour rows then the 1-bit AND mask, both
// bottom row first; the header's height counts both.
std::vector<std::uint8_t> icon_dib(const RgbaImage& image) {
    const int w = image.width(), h = image.height();
    // Mask rows hold one bit per pixel padded to 4 bytes: width 16 gives 4 bytes, width 48 gives
    // 8.
    const std::uint32_t mask_stride = std::uint32_t((w + 31) / 32) * 4;
    const std::uint32_t colour_bytes = std::uint32_t(w) * std::uint32_t(h) * 4;
    std::vector<std::uint8_t> dib;
    put32(dib, 40);
    put32(dib, std::uint32_t(w));
    put32(dib, std::uint32_t(h) * 2);
    put16(dib, 1);   // planes
    put16(dib, 32);  // bits per pixel
    put32(dib, 0);   // BI_RGB
    // The image size field counts colour and mask: a 16x16 image has 1024 + 4 * 16 = 1088 bytes.
    put32(dib, colour_bytes + mask_stride * std::uint32_t(h));
    for (int i = 0; i < 4; ++i) put32(dib, 0);  // resolution, palette
    // Rows run bottom first and each pixel is written in B, G, R, A order.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const Rgba c = image.at(x, y);
            dib.insert(dib.end(), {c.b, c.g, c.r, c.a});
        }
    }
    // Only programs that ignore alpha read the mask: set where the pixel is fully transparent.
    for (int y = h - 1; y >= 0; --y) {
        // Each row starts zeroed, so opaque pixels and the padding bits stay clear.
        std::vector<std::uint8_t> row(mask_stride, 0);
        // The leftmost pixel is the high bit: x = 9 sets 0x40 in byte 1.
        for (int x = 0; x < w; ++x)
            if (image.at(x, y).a == 0) row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

}  // namespace

std::vector<std::uint8_t> encode_ico(const std::vector<RgbaImage>& images) {
    // The directory's image count is a 16-bit field, hence the upper bound; both an empty list and
    // one too long are refused.
    if (images.empty() || images.size() > 0xffff) throw std::invalid_argument("encode_ico: no images");
    std::vector<std::vector<std::uint8_t>> entries;
    for (const auto& image : images) {
        // The directory stores each side in one byte, with 0 standing for 256, so 256 is the
        // largest side.
        if (image.width() < 1 || image.width() > 256 || image.height() < 1 || image.height() > 256)
            throw std::invalid_argument("encode_ico: an icon is 1 to 256 pixels a side");
        // Every bitmap is built first so its size is known when the directory is written.
        entries.push_back(icon_dib(image));
    }
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // icon, not cursor
    put16(out, unsigned(images.size()));
    // Data starts after the header and the directory: two images put the first bitmap at 6 + 32 =
    // 38.
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(std::uint8_t(images[i].width() & 0xff));  // 256 is written as 0
        out.push_back(std::uint8_t(images[i].height() & 0xff));
        out.push_back(0);  // no palette
        out.push_back(0);
        // Planes, then bits per pixel, the same values as in the bitmap header.
        put16(out, 1);
        put16(out, 32);
        put32(out, std::uint32_t(entries[i].size()));
        put32(out, offset);
        // Each next offset is this one plus this bitmap's size, matching the append order below.
        offset += std::uint32_t(entries[i].size());
    }
    for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

}  // namespace tovrin::icon_file

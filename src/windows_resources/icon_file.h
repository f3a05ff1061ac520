#pragma once
// The program's icon as a Windows .ico, written without Qt or Windows headers so that a host
// tool can make it during a cross build.
#include <cstdint>
#include <vector>

#include "core/draw/rgba_image.h"

namespace tovrin::icon_file {

// Each output pixel averages a factor x factor block, colours weighted by their alpha so the
// transparent surround does not darken the edge.
RgbaImage downscale_box(const RgbaImage& image, int factor);

// One .ico with an uncompressed 32-bit entry per image (1 to 256 px square, in the order given).
std::vector<std::uint8_t> encode_ico(const std::vector<RgbaImage>& images);

}  // namespace tovrin::icon_file

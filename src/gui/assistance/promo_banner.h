#pragma once
// Decoding banner images, bounded: a small file may describe a huge picture.
#include <QImage>
#include <filesystem>
#include <optional>

namespace tovrin::gui {

// Pictures needing more than this many bytes of 32-bit pixels are refused unread.
inline constexpr long long MAX_DECODED_IMAGE_BYTES = 64LL * 1024 * 1024;

// The image in path, or nothing when it cannot be decoded or is too large.
std::optional<QImage> read_bounded_image(const std::filesystem::path& path);
// Any thread.
bool is_decodable_image(const std::filesystem::path& path);

}  // namespace tovrin::gui

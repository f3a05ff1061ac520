#pragma once
// The header's banner: the start-up choice, the image, the click and the refresh's hand-over;
// and decoding banner images, bounded: a small file may describe a huge picture.
#include <QImage>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/app/notifier.h"
#include "core/draw/draw_context.h"
#include "core/settings/resources.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin {
class PromotionFeature;
}

namespace tovrin::gui {

// Pictures needing more than this many bytes of 32-bit pixels are refused unread.
inline constexpr long long MAX_DECODED_IMAGE_BYTES = 64LL * 1024 * 1024;

// The image in path, or nothing when it cannot be decoded or is too large.
std::optional<QImage> read_bounded_image(const std::filesystem::path& path);
// Any thread.
bool is_decodable_image(const std::filesystem::path& path);

class PromoCard final : public CanvasView {
public:
    // dirs: where the shipped banners are; open: hands the target address on.
    PromoCard(PromotionFeature& promotion, const DrawContext& draw, const AppDirs& dirs,
                std::function<void(const std::string&)> open, QWidget* parent);

    const std::string& target_url() const { return target_url_; }
    // Null: the drawn fallback card.
    const QImage& image() const { return image_; }

private:
    bool load(const std::filesystem::path& path);
    void paint();
    void apply_remote(const std::string& target_url);

    PromotionFeature& promotion_;
    DrawContext draw_;
    std::string target_url_;
    QImage image_;
    // Ends with the widget: a refresh that ends after a rebuild reaches the rebuilt banner.
    Notifier<std::string>::Subscription subscription_;
};

}  // namespace tovrin::gui

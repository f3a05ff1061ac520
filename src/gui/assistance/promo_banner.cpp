/*
 * Decodes banner pictures only after checking the size their header declares, and runs the
 * header's promotional card. The constructor picks a start-up picture and target address from the
 * promotion feature, paint draws that picture or a drawn fallback, and a subscription to the
 * feature's refresh notifier swaps in a newly cached banner. Every picture goes through load, so
 * the size bound and the scaling to the banner's fixed size apply to shipped, cached and refreshed
 * images alike.
 */
#include "gui/assistance/promo_banner.h"

#include <QImageReader>
#include <utility>

#include "core/assistance/promotion.h"
#include "core/assistance/promotion_feature.h"
#include "core/look/shell_drawing.h"

namespace tovrin::gui {

std::optional<QImage> read_bounded_image(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdU16String(path.u16string()));
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A size the format does not tell up front is refused too: it cannot be bounded.
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    // Four bytes per pixel, multiplied in long long so two large int sides cannot overflow: 5000
    // by 4000 gives 80,000,000 bytes, above the 67,108,864-byte limit, so it is refused before any
    // decoding.
    if (static_cast<long long>(size.width()) * size.height() * 4 > MAX_DECODED_IMAGE_BYTES) return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

bool is_decodable_image(const std::filesystem::path& path) { return read_bounded_image(path).has_value(); }

PromoCard::PromoCard(PromotionFeature& promotion, const DrawContext& draw, const AppDirs& dirs,
                     std::function<void(const std::string&)> open, QWidget* parent)
    : CanvasView(PROMO_BANNER_WIDTH, PROMO_BANNER_HEIGHT, draw.color("bg"), parent),
      promotion_(promotion),
      draw_(draw) {
    setFixedSize(PROMO_BANNER_WIDTH, PROMO_BANNER_HEIGHT);
    setCursor(Qt::PointingHandCursor);
    setObjectName("promo_card");

    target_url_ = promotion.addresses().wendrix_website_url;
    // The shipped default is loaded first, so a choice whose picture fails to load still leaves an
    // image. For the cached choice the target changes only when its picture loads.
    load(resource_path(dirs, WENDRIX_PROMO_BANNER_FILE));
    const PromoChoice choice = promotion.startup_choice();
    if (choice.banner == PromoBanner::oltrane) {
        load(resource_path(dirs, OLTRANE_DEFAULT_PROMO_BANNER_FILE));
        target_url_ = choice.target;
    } else if (choice.banner == PromoBanner::cached && load(promotion.cached_banner())) {
        target_url_ = choice.target;
    }
    // The press reads target_url_ when it happens, so a later refresh also changes where the click
    // leads.
    on_press = [this, open = std::move(open)](double, double) {
        if (open) open(target_url_);
    };
    subscription_ = promotion.banner_refreshed.subscribe([this](const std::string& target) { apply_remote(target); });
    paint();
}

bool PromoCard::load(const std::filesystem::path& path) {
    auto image = read_bounded_image(path);
    if (!image) return false;
    image_ = image->convertToFormat(QImage::Format_RGBA8888)
                 .scaled(PROMO_BANNER_WIDTH, PROMO_BANNER_HEIGHT, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}

void PromoCard::paint() {
    if (image_.isNull()) {
        draw_promo_fallback(list(), *draw_.palette);
    } else {
        set_image("banner", image_);
        list().clear();
        list().add(draw::Image{{0, 0}, "banner", draw::Anchor::nw}, {"banner"});
    }
    redraw();
}

void PromoCard::apply_remote(const std::string& target_url) {
    // A cached file that is missing, undecodable or too large leaves the current banner and target
    // unchanged.
    if (!load(promotion_.cached_banner())) return;
    target_url_ = target_url;
    paint();
}

}  // namespace tovrin::gui

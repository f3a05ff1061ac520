// The header's banner slot: the start-up choice, the image, the click and the refresh's
// hand-over.
#include "gui/assistance/promo_banner.h"

#include <QImageReader>

#include "core/look/shell_drawing.h"
#include "core/assistance/promotion_feature.h"
#include "gui/app/garrow_app.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

std::optional<QImage> read_bounded_image(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdU16String(path.u16string()));
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A size the format does not tell up front is refused too: it cannot be bounded.
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    if (static_cast<long long>(size.width()) * size.height() * 4 > MAX_DECODED_IMAGE_BYTES) return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

bool is_decodable_image(const std::filesystem::path& path) { return read_bounded_image(path).has_value(); }

void GarrowApp::_build_promo_card(QWidget* parent) {
    promo_card_ = new CanvasView(PROMO_BANNER_WIDTH, PROMO_BANNER_HEIGHT, draw_context_.color("bg"), parent);
    promo_card_->setFixedSize(PROMO_BANNER_WIDTH, PROMO_BANNER_HEIGHT);
    promo_card_->setCursor(Qt::PointingHandCursor);
    promo_card_->setObjectName("promo_card");

    auto& promotion = feature<PromotionFeature>();
    promo_banner_ = QImage();
    promo_target_url_ = promotion.addresses().wendrix_website_url;
    _load_promo_image(resource_path(WENDRIX_PROMO_BANNER_FILE));
    const PromoChoice choice = promotion.startup_choice();
    if (choice.banner == PromoBanner::oltrane) {
        _load_promo_image(resource_path(OLTRANE_DEFAULT_PROMO_BANNER_FILE));
        promo_target_url_ = choice.target;
    } else if (choice.banner == PromoBanner::cached && _load_promo_image(promotion.cached_banner())) {
        promo_target_url_ = choice.target;
    }
    promo_card_->on_press = [this](double, double) { open_url(promo_target_url_, "promo"); };
    // A refresh that ends after a rebuild reaches the rebuilt canvas.
    promo_subscription_ = promotion.banner_refreshed.subscribe([this](const std::string& target) {
        _apply_remote_promotion(target);
    });
    draw_promo_card();
}

bool GarrowApp::_load_promo_image(const std::filesystem::path& path) {
    auto image = read_bounded_image(path);
    if (!image) return false;
    promo_banner_ = image->convertToFormat(QImage::Format_RGBA8888)
                        .scaled(PROMO_BANNER_WIDTH, PROMO_BANNER_HEIGHT, Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
    return true;
}

void GarrowApp::draw_promo_card() {
    if (!promo_card_) return;
    auto& list = promo_card_->list();
    if (promo_banner_.isNull()) {
        draw_promo_fallback(list, *draw_context_.palette);
    } else {
        promo_card_->set_image("banner", promo_banner_);
        list.clear();
        list.add(draw::Image{{0, 0}, "banner", draw::Anchor::nw}, {"banner"});
    }
    promo_card_->redraw();
}

void GarrowApp::_apply_remote_promotion(const std::string& target_url) {
    if (!_load_promo_image(feature<PromotionFeature>().cached_banner())) return;
    promo_target_url_ = target_url;
    draw_promo_card();
}

}  // namespace tovrin::gui

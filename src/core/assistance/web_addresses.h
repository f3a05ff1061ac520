#pragma once
// The outside addresses of the promotion, update check and Assistance page: settings whose
// values are given here; tests and other builds pass their own.
#include <string>

namespace tovrin {

struct MakerAddresses {
    std::string promo_config_url = "https://www.oltrane.com/tovrin/promo/config.json";
    std::string promo_default_image_url = "https://www.oltrane.com/tovrin/promo/default-oltrane.png";
    std::string wendrix_website_url = "https://www.oltrane.com/wendrix";
    std::string oltrane_website_url = "https://www.oltrane.com/";
    std::string tovrin_website_url = "https://www.oltrane.com/tovrin";
    std::string update_manifest_url = "https://www.oltrane.com/tovrin/update.json";
    // Empty until the maker's PayPal.Me link is known; the page then says so.
    std::string paypal_donation_url;
};

}  // namespace tovrin

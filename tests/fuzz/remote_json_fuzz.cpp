// Any bytes as the maker's promotion configuration or update manifest: reading never crashes,
// and only https addresses ever come out.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/assistance/promotion.h"
#include "core/assistance/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const tovrin::MakerAddresses addresses;
    if (const auto config = tovrin::parse_remote_object(body)) {
        (void)tovrin::promo_enabled(*config);
        for (const char* key : {"image_url", "target_url", "expires_at", "default_image_url", "default_target_url"}) {
            const auto text = tovrin::remote_text(*config, key);
            if (text) (void)tovrin::promo_expired(*text, tovrin::PromoClock{0, tovrin::civil_to_seconds});
        }
        // The cache form must be writable for any accepted object.
        (void)config->dump(2, ' ', false);
    }
    const tovrin::UpdateAnswer answer =
        tovrin::read_manifest_answer(tovrin::HttpResponse{true, 200, body, false, {}, 0}, addresses);
    if (answer.ok && !tovrin::is_remote_https(answer.url)) __builtin_trap();
    return 0;
}

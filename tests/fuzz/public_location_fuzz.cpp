// Any bytes as an address or location service's answer: nothing crashes, an address taken is
// canonical (its own text parses back to itself), and a combined result is always located.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/monitoring/public_ip.h"
#include "core/monitoring/public_location.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace tovrin;
    for (const auto& candidate : {ipify_answer_address(bytes), cloudflare_answer_address(bytes),
                                  std::optional<std::string>(std::string(bytes))}) {
        if (!candidate) continue;
        if (const auto ip = valid_public_ip(*candidate)) {
            if (valid_public_ip(*ip) != ip) std::abort();
            for (char c : percent_encode(*ip))
                if (c == ':') std::abort();
        }
    }
    std::vector<LocationAnswer> answers;
    for (bool in_location : {false, true})
        if (auto a = parse_location_answer(bytes, in_location, "x")) answers.push_back(*a);
    if (!answers.empty()) {
        const LocationJson r = combine_location_answers(answers, "8.8.8.8");
        if (r["ok"] != true || r["city"].get<std::string>().empty()) std::abort();
    }
    return 0;
}

// Any bytes as PowerShell output: the JSON reading rules never crash or throw, and always
// give objects; the firewall rule list either fails or gives rules whose order is total.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/text/json_member.h"
#include "core/programs/powershell.h"
#include "core/firewall/firewall_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& object : tovrin::read_json_objects(text))
        if (!object.is_object()) std::abort();
    const auto one = tovrin::read_json_object(text);
    if (!one.is_object()) std::abort();
    (void)tovrin::json_member(one, "Name");
    if (auto rules = tovrin::parse_firewall_rules(text)) {
        const std::size_t n = rules->size();
        tovrin::order_firewall_rules(*rules);
        if (rules->size() != n) std::abort();
        for (const auto& rule : *rules) (void)tovrin::firewall_row_values(rule, tovrin::Language::fr);
    }
    return 0;
}

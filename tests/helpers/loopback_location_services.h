#pragma once
// The public address and location services all on one loopback server, told apart by a path
// prefix (/a1../a3, /l1../l5), named as https for the loopback adaptor.
#include <string>

#include "core/monitoring/public_location.h"
#include "helpers/loopback_http_server.h"

namespace tovrin::testing {

inline PublicLocationSettings loopback_location_settings(const LoopbackHttpServer& server) {
    auto https = [&](const std::string& prefix) { return "https" + server.url(prefix).substr(4); };
    PublicLocationSettings s;
    s.ipify = https("/a1");
    s.aws_checkip = https("/a2");
    s.cloudflare = https("/a3");
    s.locations = {{https("/l1"), "one"}, {https("/l2"), "two"}, {https("/l3"), "three"},
                   {https("/l4"), "four"}, {https("/l5"), "five"}};
    return s;
}

}  // namespace tovrin::testing

#pragma once
// What users read when a web request fails: one short phrase in their language for each kind
// of failure and status class, never the backend's own English (that goes to the log).
#include <string>

#include "core/app/language.h"
#include "core/ports/http_client.h"

namespace tovrin {

// A phrase without a capital or a final stop, so it fits after "… : ".
std::string http_failure_text(Language lang, HttpFailure failure);
// The phrase for an answer whose status is not 2xx ("… (HTTP 404)").
std::string http_status_text(Language lang, int status);
// Either of the above for a response that is not ok(); a failure without a kind reads as
// the general one.
std::string http_error_text(Language lang, const HttpResponse& response);

}  // namespace tovrin

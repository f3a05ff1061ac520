#pragma once
// The update check: the maker's manifest against our own version, answered in message boxes
// that are French in both languages.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/feature.h"
#include "core/app/workers.h"
#include "core/assistance/web_addresses.h"
#include "core/ports/dialogs.h"
#include "core/ports/http_client.h"

namespace tovrin {

inline constexpr int UPDATE_TIMEOUT_MS = 7000;

// A version's dot-separated decimal integers, each without its leading zeros ("1.07" is
// "1", "7"); nothing when a piece is empty or not all digits.
std::optional<std::vector<std::string>> parse_version(std::string_view text);
// <0, 0, >0 as a is older than, equal to or newer than b; a longer sequence with the other as
// its prefix is newer.
int compare_versions(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The longest "version" text a manifest may give.
inline constexpr std::size_t MAX_VERSION_TEXT = 32;

struct UpdateAnswer {
    bool ok = false;  // false: the check failed
    std::string latest;
    std::string url;
    bool available = false;
    // When the manifest did not arrive: why, in the box's French (http_error_text); empty
    // for a manifest that came but could not be read.
    std::string cause;
};

// The manifest fetched and read: "version" (needed) and "download_url" (the product page when
// missing, and when it is not an https address).
UpdateAnswer check_manifest(HttpClient& http, const MakerAddresses& addresses);
UpdateAnswer read_manifest_answer(const HttpResponse& response, const MakerAddresses& addresses);

struct UpdateServices {
    std::shared_ptr<HttpClient> http;  // none: every check fails
    MakerAddresses addresses;
    Dialogs* dialogs = nullptr;
    std::function<void(const std::string& url)> open;  // opens the download page
};

class UpdateFeature final : public Feature {
public:
    using OpenUrl = std::function<void(const std::string& url)>;
    UpdateFeature(Workers& workers, UpdateServices services);

    // Starts one check and returns at once; each call starts its own.
    void check_tovrin_update();
    // On the GUI thread: the offer, the up-to-date box or the error box.
    void _show_update_result(const UpdateAnswer& answer);

private:
    Workers& workers_;
    std::shared_ptr<HttpClient> http_;
    MakerAddresses addresses_;
    Dialogs& dialogs_;
    OpenUrl open_;
};

}  // namespace tovrin

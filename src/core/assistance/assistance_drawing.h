#pragma once
// The Assistance page's canvases: the remote-assistance cards and the donation card with its
// drawn cup.
#include <string>
#include <string_view>
#include <vector>

#include "core/look/palette.h"
#include "core/draw/display_list.h"

namespace tovrin {

struct RemoteTool {
    std::string_view name;
    std::string_view initials;  // shown only without a brand icon
    std::string_view link;
    std::string_view color;
};
const std::vector<RemoteTool>& REMOTE_TOOLS();

inline constexpr int REMOTE_CARD_HEIGHT = 72;
inline constexpr int DONATION_CARD_HEIGHT = 92;
inline constexpr int ASSISTANCE_CARD_MIN_WIDTH = 520;

struct CardLook {
    bool hover = false;
    bool pressed = false;
    bool has_icon = false;  // the image keyed "icon" instead of the disc
};

// One remote-assistance card, cleared first.
void draw_remote_tool_card(draw::DisplayList& canvas, const Palette& palette, const RemoteTool& tool,
                           std::string_view download_text, std::string_view open_text, int width,
                           const CardLook& look);

// The 9 x 12 cup, each cell an s x s square, centred on (cx, cy).
void draw_pixel_cup(draw::DisplayList& canvas, double cx, double cy, int scale);

struct DonationTexts {
    std::string title, text, button;
};
void draw_donation_card(draw::DisplayList& canvas, const Palette& palette, const DonationTexts& texts, int width,
                        const CardLook& look);

}  // namespace tovrin

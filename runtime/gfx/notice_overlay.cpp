// The player's notice over the frame (see notice_overlay.h).
#include "notice_overlay.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "fonts.h"
#include "gfx_context.h"
#include "notice_layout.h"

namespace {

GfxNoticeState& N() { return gfx_ctx().notice; }

// The game's own body font, as its interface writes its tips and goals.
constexpr const char* kFontPath = "assets/fonts/VarelaRound-Regular.ttf";
constexpr int32_t kFontBakeSize = 26;
// Text sizes tried, largest first: the whole message in the room at the
// largest that holds it.
constexpr float kFontSizes[] = {24.0f, 21.0f, 18.0f};
// SDL's debug font, 8 x 8 pixels a character, drawn twice or once its size,
// when the font cannot be loaded: the message is never lost.
constexpr float kDebugSizes[] = {16.0f, 8.0f};
constexpr float kDebugGlyph = 8.0f;

bool showing() { return N().text[0] != '\0' && SDL_GetTicksNS() < N().until_ns; }

float debug_width(const void*, const char* text) { return static_cast<float>(std::strlen(text)); }

float font_width(const void* font, const char* text) {
    const FontSlot& f = *static_cast<const FontSlot*>(font);
    return gfx_own_font_measure(f, text) / static_cast<float>(f.logical_size);
}

// The notice's font, opened at its first use; nullptr when it cannot be
// drawn (the failure is logged once).
FontSlot* notice_font() {
    GfxFontState& fonts = gfx_ctx().fonts;
    if (!fonts.notice_tried) {
        fonts.notice_tried = true;
        if (!gfx_own_font_open(fonts.notice, kFontPath, kFontBakeSize)) {
            SDL_Log("Kelvra notice: font %s not loaded, the notice uses SDL's debug font", kFontPath);
        }
    }
    return gfx_own_font_ready(fonts.notice) ? &fonts.notice : nullptr;
}

}  // namespace

std::vector<std::string> notice_wrap(const std::string& text, size_t columns, size_t max_lines) {
    const NoticeFace characters{nullptr, debug_width, 1.0f};
    return notice_wrap_measured(text, characters, 1.0f, static_cast<float>(columns), max_lines);
}

void gfx_notice_show(const char* text, int32_t seconds) {
    std::snprintf(N().text, sizeof N().text, "%s", text != nullptr ? text : "");
    N().until_ns = SDL_GetTicksNS() + static_cast<uint64_t>(seconds > 0 ? seconds : 0) * 1000000000ull;
}

std::string gfx_notice_text() { return showing() ? std::string(N().text) : std::string(); }

void gfx_draw_notice() {
    SDL_Renderer* r = gfx_renderer();
    if (r == nullptr || !showing()) return;
    const GfxDisplay& d = gfx_display();
    const float width = static_cast<float>(d.logical_width);
    const float height = static_cast<float>(d.logical_height);
    if (width <= 0 || height <= 0) return;
    // At the top of the window, clear of every button of the game's
    // interface (see notice_room).
    NoticeRect room = notice_room(width, height, d.safe_x, d.safe_y, d.safe_width, d.safe_height);
    // A window too small for the interface's own layout: the top left.
    if (room.w <= 0 || room.h <= 0) room = {8.0f, 8.0f, width - 16.0f, height - 16.0f};
    FontSlot* font = notice_font();
    const NoticeFace face = font != nullptr ? NoticeFace{font, font_width, 1.2f}
                                            : NoticeFace{nullptr, debug_width, (kDebugGlyph + 5.0f) / kDebugGlyph};
    const NoticeLayout layout = font != nullptr ? notice_layout(N().text, room, face, kFontSizes, std::size(kFontSizes))
                                                : notice_layout(N().text, room, face, kDebugSizes, std::size(kDebugSizes));
    if (layout.lines.empty()) return;
    const SDL_FRect panel{layout.panel.x, layout.panel.y, layout.panel.w, layout.panel.h};

    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(r, &blend);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 48, 30, 26, 232);
    SDL_RenderFillRect(r, &panel);
    SDL_SetRenderDrawColor(r, 236, 160, 92, 255);
    const SDL_FRect stripe{panel.x, panel.y, std::round(0.25f * layout.size), panel.h};
    SDL_RenderFillRect(r, &stripe);
    SDL_RenderRect(r, &panel);
    if (font != nullptr) {
        // The line's box is the font's ascent to descent; the spare part of
        // the line height goes half above, half below.
        const float lead = (layout.line_height - layout.size) / 2.0f;
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            const float y = layout.text_y + lead + static_cast<float>(i) * layout.line_height;
            gfx_own_font_draw(*font, layout.lines[i].c_str(), layout.text_x, y, layout.size, 1.0f, 0.965f, 0.91f, 1.0f);
        }
    } else {
        const float scale = layout.size / kDebugGlyph;
        float sx = 1, sy = 1;
        SDL_GetRenderScale(r, &sx, &sy);
        SDL_SetRenderScale(r, sx * scale, sy * scale);
        SDL_SetRenderDrawColor(r, 255, 246, 232, 255);
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            const float y = layout.text_y + static_cast<float>(i) * layout.line_height;
            SDL_RenderDebugText(r, layout.text_x / scale, y / scale, layout.lines[i].c_str());
        }
        SDL_SetRenderScale(r, sx, sy);
    }
    SDL_SetRenderDrawBlendMode(r, blend);
}

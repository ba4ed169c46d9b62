// The player's notice over the frame (see notice_overlay.h).
#include "notice_overlay.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx_context.h"

namespace {

GfxNoticeState& N() { return gfx_ctx().notice; }

constexpr float kGlyph = 8.0f;  // SDL's debug font: 8 x 8 pixels a character
constexpr size_t kMostLines = 4;

bool showing() { return N().text[0] != '\0' && SDL_GetTicksNS() < N().until_ns; }

}  // namespace

std::vector<std::string> notice_wrap(const std::string& text, size_t columns, size_t max_lines) {
    std::vector<std::string> lines;
    if (columns == 0 || max_lines == 0) return lines;
    size_t at = 0;
    while (at < text.size() && lines.size() < max_lines) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) break;
        size_t end = std::min(text.size(), at + columns);
        if (end < text.size() && text[end] != ' ') {
            const size_t space = text.rfind(' ', end);
            if (space != std::string::npos && space > at) end = space;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && !lines.empty()) {
        std::string& last = lines.back();
        if (last.size() + 3 > columns) last.resize(columns > 3 ? columns - 3 : 0);
        last += "...";
    }
    return lines;
}

void gfx_notice_show(const char* text, int32_t seconds) {
    std::snprintf(N().text, sizeof N().text, "%s", text != nullptr ? text : "");
    N().until_ns = SDL_GetTicksNS() + static_cast<uint64_t>(seconds > 0 ? seconds : 0) * 1000000000ull;
}

std::string gfx_notice_text() { return showing() ? std::string(N().text) : std::string(); }

void gfx_draw_notice() {
    SDL_Renderer* r = gfx_renderer();
    if (r == nullptr || !showing()) return;
    const float width = static_cast<float>(gfx_display().logical_width);
    const float height = static_cast<float>(gfx_display().logical_height);
    if (width <= 0 || height <= 0) return;
    // Twice the debug font's size where the window is wide enough for it.
    const float scale = width >= 720 ? 2.0f : 1.0f;
    const float glyph = kGlyph * scale, pad = 10.0f * scale, line_gap = 5.0f * scale;
    // At the bottom left, clear of the game's Build button at the bottom
    // right, at most 52 characters a line.
    const float room = std::min(width - 48.0f - (width >= 720 ? 220.0f : 0.0f), 52.0f * glyph + 2 * pad);
    const size_t columns = room > 2 * pad ? static_cast<size_t>((room - 2 * pad) / glyph) : 0;
    const std::vector<std::string> lines = notice_wrap(N().text, columns, kMostLines);
    if (lines.empty()) return;
    size_t longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    const float panel_w = static_cast<float>(longest) * glyph + 2 * pad;
    const float panel_h = static_cast<float>(lines.size()) * (glyph + line_gap) - line_gap + 2 * pad;
    const SDL_FRect panel{24.0f, height - panel_h - 10.0f, panel_w, panel_h};

    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(r, &blend);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 48, 30, 26, 232);
    SDL_RenderFillRect(r, &panel);
    SDL_SetRenderDrawColor(r, 236, 160, 92, 255);
    const SDL_FRect stripe{panel.x, panel.y, 4.0f * scale, panel.h};
    SDL_RenderFillRect(r, &stripe);
    SDL_RenderRect(r, &panel);
    float sx = 1, sy = 1;
    SDL_GetRenderScale(r, &sx, &sy);
    SDL_SetRenderScale(r, sx * scale, sy * scale);
    SDL_SetRenderDrawColor(r, 255, 246, 232, 255);
    for (size_t i = 0; i < lines.size(); ++i) {
        const float x = panel.x + pad + 2.0f * scale;
        const float y = panel.y + pad + static_cast<float>(i) * (glyph + line_gap);
        SDL_RenderDebugText(r, x / scale, y / scale, lines[i].c_str());
    }
    SDL_SetRenderScale(r, sx, sy);
    SDL_SetRenderDrawBlendMode(r, blend);
}

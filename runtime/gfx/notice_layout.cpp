// The notice's room, lines and panel (see notice_layout.h).
#include "notice_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// The guest's interface as its layout places it (app/ui): every screen's
// root is the safe area inset by 20, and a safe inset counts up to 96.
constexpr float kRootMargin = 20.0f;
constexpr float kMostSafeInset = 96.0f;
// The heads-up display's top bar: the hearts counter (270 wide) on the
// left; the help, speed and zoom buttons (96 square, 14 apart) on the right.
constexpr float kCounterWidth = 270.0f;
constexpr float kTopButtonsWidth = 3 * 96.0f + 2 * 14.0f;
// Sheets: a panel of at most 1480 x 840 centred in the root, content inset
// 32 at the right and 24 at the top; its header row is 88 high, the title
// on the left and the 88-wide close button at the right end, and the
// content 16 below it holds buttons.
constexpr float kSheetMostWidth = 1480.0f;
constexpr float kSheetMostHeight = 840.0f;
constexpr float kSheetInsetRight = 32.0f;
constexpr float kSheetInsetTop = 24.0f;
constexpr float kSheetHeader = 88.0f;
constexpr float kSheetCloseWidth = 88.0f;
constexpr float kSheetHeaderGap = 16.0f;
// Air between the notice and any button.
constexpr float kClearance = 12.0f;

constexpr size_t kMostLines = 6;

float inset(float value) { return std::clamp(value, 0.0f, kMostSafeInset); }

float width_at(const NoticeFace& face, float size, const std::string& text) {
    return face.width(face.font, text.c_str()) * size;
}

// Lines as notice_wrap_measured makes them; `complete` says whether all of
// the text went into them.
std::vector<std::string> wrap(const std::string& text, const NoticeFace& face, float size, float max_width,
                              size_t max_lines, bool* complete) {
    std::vector<std::string> lines;
    *complete = false;
    if (max_lines == 0 || !(max_width > 0.0f)) return lines;
    const auto fits = [&](const std::string& s) { return width_at(face, size, s) <= max_width; };
    size_t at = 0;
    while (at < text.size() && lines.size() < max_lines) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) break;
        // The longest run from `at` that fits, at least one character.
        size_t end = at + 1;
        while (end < text.size() && fits(text.substr(at, end + 1 - at))) ++end;
        if (end < text.size() && text[end] != ' ') {
            const size_t space = text.rfind(' ', end);
            if (space != std::string::npos && space > at) end = space;
        }
        // Spaces at a line's end would only widen the panel.
        size_t last = end;
        while (last > at && text[last - 1] == ' ') --last;
        lines.push_back(text.substr(at, last - at));
        at = end;
    }
    while (at < text.size() && text[at] == ' ') ++at;
    *complete = at >= text.size();
    if (!*complete && !lines.empty()) {
        std::string& last = lines.back();
        while (!last.empty() && !fits(last + "...")) last.pop_back();
        last += "...";
    }
    return lines;
}

}  // namespace

NoticeRect notice_room(float width, float height, float safe_x, float safe_y, float safe_w, float safe_h) {
    const bool across = safe_w > 1.0f, down = safe_h > 1.0f;
    const float left = (across ? inset(safe_x) : 0.0f) + kRootMargin;
    const float right = width - (across ? inset(width - safe_x - safe_w) : 0.0f) - kRootMargin;
    const float top = (down ? inset(safe_y) : 0.0f) + kRootMargin;
    const float bottom = height - (down ? inset(height - safe_y - safe_h) : 0.0f) - kRootMargin;
    const float area_w = right - left, area_h = bottom - top;
    if (!(area_w > 0.0f) || !(area_h > 0.0f)) return {0, 0, 0, 0};
    const float sheet_w = std::min(area_w, kSheetMostWidth), sheet_h = std::min(area_h, kSheetMostHeight);
    const float sheet_x = left + (area_w - sheet_w) / 2.0f, sheet_y = top + (area_h - sheet_h) / 2.0f;
    // Right of the hearts counter, left of the top bar's buttons and of a
    // sheet's close button, above a sheet's content.
    const float x0 = left + kCounterWidth + kClearance;
    const float x1 =
        std::min(right - kTopButtonsWidth, sheet_x + sheet_w - kSheetInsetRight - kSheetCloseWidth) - kClearance;
    const float y1 = sheet_y + kSheetInsetTop + kSheetHeader + kSheetHeaderGap - kClearance;
    if (x1 <= x0 || y1 <= top) return {0, 0, 0, 0};
    return {x0, top, x1 - x0, y1 - top};
}

std::vector<std::string> notice_wrap_measured(const std::string& text, const NoticeFace& face, float size,
                                              float max_width, size_t max_lines) {
    bool complete = false;
    return wrap(text, face, size, max_width, max_lines, &complete);
}

NoticeLayout notice_layout(const std::string& text, const NoticeRect& room, const NoticeFace& face,
                           const float* sizes, size_t size_count) {
    NoticeLayout out{};
    for (size_t i = 0; i < size_count; ++i) {
        const float size = sizes[i];
        // Padding and the stripe at the left grow with the text.
        const float pad_x = 0.6f * size, pad_y = 0.4f * size, stripe = 0.25f * size;
        const float line_height = face.line_height * size;
        const float text_room = room.w - 2.0f * pad_x - stripe;
        if (!(line_height > 0.0f) || !(text_room > 0.0f)) continue;
        const float fit = std::floor((room.h - 2.0f * pad_y) / line_height);
        const size_t max_lines = fit >= 1.0f ? std::min(kMostLines, static_cast<size_t>(fit)) : 0;
        bool complete = false;
        std::vector<std::string> lines = wrap(text, face, size, text_room, max_lines, &complete);
        if (lines.empty()) continue;
        float widest = 0.0f;
        for (const std::string& l : lines) widest = std::max(widest, width_at(face, size, l));
        const float w = std::min(room.w, std::ceil(widest + 2.0f * pad_x + stripe));
        const float h = std::min(room.h, std::ceil(static_cast<float>(lines.size()) * line_height + 2.0f * pad_y));
        out.lines = std::move(lines);
        out.size = size;
        out.line_height = line_height;
        out.panel = {room.x + room.w - w, room.y, w, h};
        out.text_x = out.panel.x + stripe + pad_x;
        out.text_y = out.panel.y + pad_y;
        if (complete) break;
    }
    return out;
}

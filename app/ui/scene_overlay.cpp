// The world-anchored interface drawn over the tower: room signs, the refill
// buttons of empty toys, "Zzz" over napping gerbils and the selected
// gerbil's name tag, and the heart bubbles with their flight to the counter.
#include "game/rules.h"
#include "kelvra_guest_abi.h"
#include "guest_math.h"
#include "sim/sim.h"
#include "state_slots.h"
#include "ui/camera.h"
#include "ui/scene_layers.h"
#include "ui/ui_draw.h"
#include "ui/world_anchors.h"

namespace sim = app::sim;
namespace items = app::toys::items;
namespace bubbles = app::game::bubbles;

namespace {

constexpr int32_t kModeNap = 5;

constexpr uint32_t kKindNames[8] = {
    kelvra::text("Wheel"), kelvra::text("Tunnel"),    kelvra::text("Chew block"), kelvra::text("Hut"),
    kelvra::text("Ball"),  kelvra::text("Sand bath"), kelvra::text("Seed dish"),  kelvra::text("Seesaw"),
};
constexpr uint32_t kGerbilNames[6] = {
    kelvra::text("Suscuit"), kelvra::text("Rutmeg"), kelvra::text("Bibby"),
    kelvra::text("Kobby"),   kelvra::text("Tatmeg"), kelvra::text("Bimo"),
};
constexpr uint32_t kZzz = kelvra::text("Zzz");
constexpr uint32_t kPlus = kelvra::text("+");

// Icons and palette entries.
constexpr int32_t kIconHeart = 0;
constexpr int32_t kIconRefill = 1;
constexpr int32_t kIconSwap = 12;
constexpr int32_t kStyleButton = 0;
constexpr int32_t kStyleHeart = 2;
constexpr int32_t kCream = 0;
constexpr int32_t kWhite = 1;
constexpr int32_t kDarkText = 2;
constexpr int32_t kYellow = 5;
constexpr int32_t kPurple = 8;
constexpr int32_t kWoodLight = 11;
constexpr int32_t kWood = 12;
constexpr int32_t kPanelShadow = 19;

// The hearts counter that collected bubbles fly to (screen pixels).
constexpr float kCounterX = 70.0f;
constexpr float kCounterY = 66.0f;
constexpr float kFlightSteps = 40.0f;

void sign(int32_t r, int32_t hot_room) {
    const UiRect rect = sign_rect(r);
    const float s = interface_scale();
    draw_raised_rect(rect.x, rect.y, rect.w, rect.h, 18.0f * s, r == hot_room ? kYellow : kWoodLight, kWood);
    const int32_t kind = app::tower::section_kind[r];
    // Only kinds 0 to 7 have an entry in kKindNames; for another value the board and the swap icon
    // still appear, without text.
    if (kind >= 0 && kind < 8) {
        const int32_t font = s < 0.85f ? app::res::font_small : app::res::font_label;
        draw_text_mid(font, kKindNames[kind], rect.x + 22.0f * s, rect.y, rect.h, kCream);
    }
    const float d = 0.62f * rect.h;
    // Keeps the disc's right edge 12 scaled pixels inside the sign: with rect.h 100 and s 1, d is
    // 62 and cx lies 31 + 12 = 43 left of the sign's edge.
    const float cx = rect.x + rect.w - d / 2.0f - 12.0f * s;
    const float cy = rect.y + rect.h / 2.0f;
    draw_disc(cx, cy, d, kCream);
    draw_icon(kIconSwap, kStyleButton, cx, cy, 0.78f * d);
}

// Needs g in 0 to 5, which the loop in scene_labels ensures. Only the anchor goes through the
// camera; width, height and the 60 pixel lift are plain screen pixels.
void name_tag(int32_t g) {
    const int32_t font = app::res::font_label;
    const uint32_t name = kGerbilNames[g];
    const float w = gfx_measure_text(font, name) + 36.0f;
    const float h = 52.0f;
    // Each call supplies one axis and passes 0 for the other, so this relies on screen x not
    // depending on world y, and the reverse.
    const float x = world_to_screen(sim::cx[g], 0.0f).x - w / 2.0f;
    const float y = world_to_screen(0.0f, sim::cy[g] - 95.0f).y - 60.0f;
    draw_raised_rect(x, y, w, h, 26.0f, kYellow, kPanelShadow);
    draw_text_in_box(font, name, x, y, w, h, kDarkText);
}

// Blinking in the last 150 steps of its life: hidden while the tens of the
// steps left are odd.
bool bubble_hidden(int32_t slot) {
    // With 139 to 130 steps left the division gives 13, so the bubble is hidden; with 129 to 120
    // it gives 12 and the bubble shows.
    const int32_t left = app::cfg::bubble_life - bubbles::age[slot];
    return left <= 150 && (left / 10) % 2 != 0;
}

void flying_bubble(int32_t slot) {
    // Progress is 0 at fly 40 and nears 1 as fly nears 0. Squaring it makes the flight start
    // slowly: at fly 20, t is 0.5 and q 0.25, so the heart is a quarter of the way along, 80
    // pixels above the straight line at the top of its arc, and 57 pixels in size.
    const float t = 1.0f - static_cast<float>(bubbles::fly[slot]) / kFlightSteps;
    const float q = t * t;
    const ScreenPoint p = world_to_screen(bubbles::x[slot], bubbles::y[slot]);
    const float x = p.x + (kCounterX - p.x) * q;
    const float y = p.y + (kCounterY - p.y) * q - 80.0f * math_sin(180.0f * t);
    draw_icon(kIconHeart, kStyleHeart, x, y, 70.0f - 26.0f * t);
}

void live_bubble(int32_t slot) {
    const float d = bubble_diameter(slot);
    const ScreenPoint p = bubble_screen_pos(slot);
    draw_sheet_cell(kSheetDiscs, kWhite, p.x - d / 2.0f, p.y - d / 2.0f, d, d, 215);
    draw_icon(kIconHeart, kStyleHeart, p.x, p.y - 2.0f, 0.78f * d);
    const int32_t font = app::res::font_label;
    const int32_t value = bubbles::value[slot];
    const float plus = gfx_measure_text(font, kPlus);
    // Centres the plus and the number as one text: widths of 20 and 40 start the plus 30 left of
    // the centre and the number 10 left of it.
    const float x = p.x - (plus + number_width(font, value)) / 2.0f;
    draw_text(font, kPlus, x, p.y - 22.0f, kWhite);
    draw_number(font, value, x + plus, p.y - 22.0f, kWhite);
}

}  // namespace

void scene_signs(int32_t hot_room) {
    const int32_t n = app::tower::section_count;
    for (int32_t r = 0; r < n && r < 8; ++r) {
        // The same test guards the hit areas in world_buttons, so a sign can be clicked only where
        // it is also drawn.
        if (sign_on_screen(r) != 0) sign(r, hot_room);
    }
}

void scene_refills(int32_t hot_refill) {
    const int32_t n = app::toys::count;
    // The size swings 6% either way, about 86.5 to 97.5 pixels, while the hit area in
    // world_buttons stays at a fixed 92.
    const float b = 92.0f * (1.0f + 0.06f * math_sin(6.0f * static_cast<float>(sim::tick)));
    for (int32_t t = 0; t < n && t < 12; ++t) {
        if (toy_empty(t) == 0) continue;
        const float fy = items::floor_y[t];
        if (world_rows_visible(fy - 300.0f, fy) == 0) continue;
        const ScreenPoint c = refill_centre(t);
        const float offset = draw_raised_disc(c.x, c.y, b, kYellow, kPanelShadow, t == hot_refill ? 1 : 0);
        draw_icon(kIconRefill, kStyleButton, c.x, c.y + offset, 0.6f * b);
    }
}

void scene_labels() {
    const int32_t n = sim::count;
    for (int32_t i = 0; i < n && i < 6; ++i) {
        // Napping is tested first, so a selected gerbil that naps gets the "Zzz" and no name tag.
        if (sim::mode[i] == kModeNap) {
            const int32_t t = sim::goal_toy[i];
            if (t < 0 || t >= 12) continue;
            const float fy = items::floor_y[t];
            if (world_rows_visible(fy - 200.0f, fy) == 0) continue;
            // Odd gerbils sit 20 pixels further right and each index shifts the bob's phase by 90,
            // so neighbours in the list napping at one toy do not cover each other exactly.
            const float x = world_to_screen(items::x[t], 0.0f).x + 20.0f * static_cast<float>(i % 2);
            const float bob = 8.0f * math_sin(4.0f * static_cast<float>(sim::tick) + 90.0f * static_cast<float>(i));
            const float y = world_to_screen(0.0f, fy - 180.0f).y + bob;
            draw_text(app::res::font_label, kZzz, x, y, kPurple);
        } else if (i == app::ui::selected && gerbil_drawn(i) != 0) {
            name_tag(i);
        }
    }
}

void scene_bubbles() {
    for (int32_t slot = 0; slot < kBubbleSlots; ++slot) {
        if (bubbles::active[slot] == 0) continue;
        // Flight is tested before blinking, so a collected bubble stays visible even in its last
        // 150 steps.
        if (bubbles::fly[slot] > 0) {
            flying_bubble(slot);
        } else if (!bubble_hidden(slot)) {
            live_bubble(slot);
        }
    }
}

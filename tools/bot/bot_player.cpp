/*
 * Plays the game with nothing but a pointer: bot_player_step takes a view each tick and returns
 * the pointer state for it. When the queue of steps is empty, decide picks one action from the
 * view and queues its moves, presses, releases and pauses; each later tick plays one step, and no
 * new decision is made until the queue runs out. Every step call also compares the view with the
 * previous one to keep the statistics. Nothing remembers whether an action worked: a click without
 * effect leaves the view as it was, and the next decision starts from that.
 */
#include "bot_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "bot_layout.h"

namespace {

// Widget ids as the interface numbers them (layer 1 world, 2 heads-up, 3 sheets).
constexpr int32_t kWorld = 1, kHud = 2, kSheet = 3;
// The names ending in 0 are bases to which a room, toy index or kind is added, so the sign of room
// 2 is 102.
constexpr int32_t kIdSpeed = 1, kIdZoom = 3, kIdBuild = 4, kIdCardClose = 5, kIdSheetClose = 6, kIdFloorCard = 8,
                  kIdAdoptCard = 9, kIdPlay = 10, kIdRoomSign0 = 100, kIdRefill0 = 200, kIdToyTile0 = 300;
constexpr int32_t kModeClimbing = 3, kModeHidden = 5;
constexpr int32_t kMaxFloors = 8, kMaxGerbils = 6;
constexpr int32_t kLoggedMisses = 20;
// Ticks the bot watches one followed gerbil for a climb before choosing another.
constexpr int32_t kFollowPatience = 2400;

// One step is played per tick. Press ignores x and y and acts where the last move left the
// pointer, and the expected widget and its name are read on Release.
struct Step {
    enum Kind { Move, Press, MovePress, Release, Wait } kind;
    float x, y;
    int32_t layer, id;  // the widget the press must have taken (0, 0: the world)
    const char* what;
};

}  // namespace

struct BotPlayer {
    // Must never be 0, because the xorshift in next_random would then return 0 for ever.
    uint32_t rng;
    bool wander;
    std::deque<Step> steps;
    BotPointer pointer;
    BotStats stats;
    // The view of the last step call, holding real data only once has_previous is set.
    BotView previous;
    bool has_previous;
    int32_t follow_since;  // tick count when the current follow began
    int32_t ticks;
    int32_t next_look_around;
};

namespace {

uint32_t next_random(BotPlayer* p) {
    uint32_t x = p->rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    p->rng = x;
    return x;
}

// Gives 0 to n - 1; n must be above 0.
int32_t random_below(BotPlayer* p, int32_t n) { return static_cast<int32_t>(next_random(p) % static_cast<uint32_t>(n)); }

void wait(BotPlayer* p, int32_t ticks) {
    for (int32_t i = 0; i < ticks; ++i) p->steps.push_back({Step::Wait, 0, 0, 0, 0, nullptr});
}

// Pointer to (x, y), a tick later down, a tick later up; the press must land
// on (layer, id). A short pause follows, as a person's would.
void click(BotPlayer* p, float x, float y, int32_t layer, int32_t id, const char* what) {
    p->steps.push_back({Step::Move, x, y, 0, 0, nullptr});
    p->steps.push_back({Step::Press, x, y, 0, 0, nullptr});
    // The expected widget travels with the release because the view reports who took a press one
    // tick after it.
    p->steps.push_back({Step::Release, x, y, layer, id, what});
    wait(p, 3 + random_below(p, 4));
}

void click_rect(BotPlayer* p, const BotRect& r, int32_t layer, int32_t id, const char* what) {
    click(p, r.cx(), r.cy(), layer, id, what);
}

// A press and a release where the pointer is, moving only between ticks:
// bubbles are taken on the press.
void tap_bubble(BotPlayer* p, float x, float y) {
    // The aim was computed v.speed simulation steps ahead, so a separate move tick before the
    // press would let the bubble drift away from it.
    p->steps.push_back({Step::MovePress, x, y, 0, 0, nullptr});
    p->steps.push_back({Step::Release, x, y, 0, 0, "bubble"});
    wait(p, 1 + random_below(p, 3));
}

// Drags from (x, y) by dy over eight ticks.
void drag(BotPlayer* p, float x, float y, float dy) {
    p->steps.push_back({Step::Move, x, y, 0, 0, nullptr});
    p->steps.push_back({Step::Press, x, y, 0, 0, nullptr});
    // The button stays down over these moves, since only Release clears it. A dy of 80 moves the
    // pointer 10 per tick.
    for (int32_t i = 1; i <= 8; ++i) p->steps.push_back({Step::Move, x, y + dy * static_cast<float>(i) / 8, 0, 0, nullptr});
    p->steps.push_back({Step::Release, x, y + dy, 0, 0, "drag"});
    wait(p, 6);
    p->stats.drags += 1;
}

// The price doubles with each floor beyond the starting ones: a floor_cost of 10 with two extra
// floors gives 40. The lower bound of 0 prevents a negative shift, which is undefined.
int32_t next_floor_cost(const BotView& v) { return v.floor_cost << std::max(0, v.floors - v.start_floors); }
int32_t next_adopt_cost(const BotView& v) { return v.adopt_cost << std::max(0, v.gerbils - v.start_tobrels); }
bool can_build(const BotView& v) { return v.floors < kMaxFloors && v.hearts >= next_floor_cost(v); }
bool can_adopt(const BotView& v) { return v.gerbils < kMaxGerbils && v.hearts >= next_adopt_cost(v); }

// The cheapest locked kind the hearts pay for, or -1.
int32_t cheapest_unlock(const BotView& v) {
    int32_t best = -1;
    for (int32_t k = 0; k < kBotKinds; ++k) {
        // The strict comparison keeps the lowest kind number when prices are equal.
        if (v.unlocked[k] == 0 && v.hearts >= v.unlock_cost[k] && (best < 0 || v.unlock_cost[k] < v.unlock_cost[best])) {
            best = k;
        }
    }
    return best;
}

bool placed(const BotView& v, int32_t kind) {
    for (int32_t r = 0; r < v.floors && r < kBotMaxFloors; ++r) {
        if (v.section_kind[r] == kind) return true;
    }
    return false;
}

// An unlocked kind no room holds yet, or -1.
int32_t unplaced_unlocked_kind(const BotView& v) {
    for (int32_t k = 0; k < kBotKinds; ++k) {
        if (v.unlocked[k] != 0 && !placed(v, k)) return k;
    }
    return -1;
}

// A room whose kind another room also holds (the higher one), or -1.
int32_t duplicate_room(const BotView& v) {
    // Changing the toy in the room returned loses no kind, as a lower room still holds it. Kinds
    // 6, 0, 6 give room 2; room 0 is never returned.
    for (int32_t r = std::min(v.floors, kBotMaxFloors) - 1; r > 0; --r) {
        for (int32_t q = 0; q < r; ++q) {
            if (v.section_kind[q] == v.section_kind[r]) return r;
        }
    }
    return -1;
}

bool live(const BotBubble& b) { return b.active != 0 && b.fly == 0; }

// Drags the view so that world height wy comes towards the canvas's middle.
void look_at(BotPlayer* p, const BotView& v, float wy) {
    const float top = layout_hud_bottom(v) + 20, bottom = v.h - 200;
    const float span = bottom - top;
    // The distance the point must travel on screen: at y 100 on a canvas 800 high it is 300, a
    // downward drag. The clamp and the choice of starting end keep the whole drag between top and
    // bottom, so a far target takes several drags.
    float dy = (world_sy(v, wy) - v.h / 2) * -1.0f;
    dy = std::clamp(dy, -span, span);
    // Nothing is queued here, so the pointer stays as it is and the next tick decides again.
    if (std::fabs(dy) < 30) return;
    const float x = v.w * 0.12f;
    drag(p, x, dy > 0 ? top : bottom, dy);
}

void title_sheet(BotPlayer* p, const BotView& v) { click_rect(p, layout_play_button(v), kSheet, kIdPlay, "Let's play!"); }

void build_sheet(BotPlayer* p, const BotView& v) {
    // One click is queued per decision, so the next choice sees the hearts that are left. The same
    // three tests make heads_up open this sheet, which keeps it from being opened with nothing to
    // buy.
    if (can_build(v)) return click_rect(p, layout_floor_card(v), kSheet, kIdFloorCard, "New floor");
    if (can_adopt(v)) return click_rect(p, layout_adopt_card(v), kSheet, kIdAdoptCard, "Adopt a gerbil");
    const int32_t kind = cheapest_unlock(v);
    if (kind >= 0) return click_rect(p, layout_toy_tile(v, true, kind), kSheet, kIdToyTile0 + kind, "unlock");
    click_rect(p, layout_sheet_close(v), kSheet, kIdSheetClose, "close Build");
}

void toy_sheet(BotPlayer* p, const BotView& v) {
    const int32_t room = v.sheet_room;
    const int32_t current = room >= 0 && room < kBotMaxFloors ? v.section_kind[room] : -1;
    int32_t kind = unplaced_unlocked_kind(v);
    // With no unlocked kind waiting for a room, an affordable locked one will do, as long as no
    // room holds it already. If that fails too, the sheet is closed.
    if (kind < 0) {
        const int32_t buy = cheapest_unlock(v);
        if (buy >= 0 && !placed(v, buy)) kind = buy;
    }
    if (kind < 0 || kind == current) {
        return click_rect(p, layout_sheet_close(v), kSheet, kIdSheetClose, "close toy choice");
    }
    click_rect(p, layout_toy_tile(v, false, kind), kSheet, kIdToyTile0 + kind, "choose toy");
}

// The live bubble worth most that a press can reach, or -1.
int32_t reachable_bubble(const BotView& v, float* x, float* y) {
    int32_t best = -1;
    for (int32_t b = 0; b < kBotBubbles; ++b) {
        if (!live(v.bubbles[b])) continue;
        float sx = 0, sy = 0;
        bubble_screen(v, b, v.speed, &sx, &sy);
        if (!layout_point_in_world(v, sx, sy)) continue;
        // Equal values go to the older bubble. The outputs are written only when a candidate wins,
        // so they stay untouched if -1 is returned.
        if (best < 0 || v.bubbles[b].value > v.bubbles[best].value ||
            (v.bubbles[b].value == v.bubbles[best].value && v.bubbles[b].age > v.bubbles[best].age)) {
            best = b;
            *x = sx;
            *y = sy;
        }
    }
    return best;
}

// A gerbil on screen that can be tapped, chosen at random, or -1.
int32_t tappable_gerbil(BotPlayer* p, const BotView& v, float* x, float* y) {
    int32_t seen[kBotMaxGerbils];
    int32_t n = 0;
    for (int32_t g = 0; g < v.gerbils && g < kBotMaxGerbils; ++g) {
        // Climbing and hidden gerbils are passed over. The random number is drawn only if a
        // candidate remains, so the sequence depends on what is on screen.
        if (v.mode[g] == kModeHidden || v.mode[g] == kModeClimbing) continue;
        const float sx = world_sx(v, v.cx[g]), sy = world_sy(v, v.cy[g] - 30);
        if (layout_point_in_world(v, sx, sy)) seen[n++] = g;
    }
    if (n == 0) return -1;
    const int32_t g = seen[random_below(p, n)];
    *x = world_sx(v, v.cx[g]);
    *y = world_sy(v, v.cy[g] - 30);
    return g;
}

// The tests run in order of priority, and the first that applies queues its steps and returns.
// Bubbles come before refills, purchases, toy changes and speed; following, searching and zooming
// get a turn only when none of those has work.
void heads_up(BotPlayer* p, const BotView& v) {
    float x = 0, y = 0;
    if (reachable_bubble(v, &x, &y) >= 0) return tap_bubble(p, x, y);
    for (int32_t t = 0; t < v.toy_count && t < kBotMaxToys; ++t) {
        const BotToy& toy = v.toys[t];
        const bool empty = (toy.kind == 6 || toy.kind == 2) && toy.state > 2;
        const BotRect r = layout_refill_button(v, t);
        if (empty && layout_point_in_world(v, r.cx(), r.cy())) {
            // Counted when the click is queued, whether or not it lands.
            p->stats.refills += 1;
            return click_rect(p, r, kWorld, kIdRefill0 + t, "refill");
        }
    }
    if (can_build(v) || can_adopt(v) || cheapest_unlock(v) >= 0) {
        return click_rect(p, layout_build_button(v), kHud, kIdBuild, "Build");
    }
    if (unplaced_unlocked_kind(v) >= 0) {
        // A kind without a room replaces a duplicate: clicking the sign is meant to open the toy
        // sheet, where toy_sheet makes the choice. With no duplicate the toy stays unplaced and
        // the later tests go on.
        const int32_t room = duplicate_room(v);
        if (room >= 0) {
            const BotRect sign = layout_room_sign(v, room);
            if (layout_point_in_world(v, sign.cx(), sign.cy()) && sign.y > -sign.h && sign.y < v.h) {
                return click_rect(p, sign, kWorld, kIdRoomSign0 + room, "room sign");
            }
            // The view is not dragged while the camera follows; control then falls through to the
            // tests below.
            if (v.follow == 0) return look_at(p, v, floor_y(v, room) - 150);
        }
    }
    if (v.speed == 1) return click_rect(p, layout_speed_button(v), kHud, kIdSpeed, "speed");
    // Outside goal 5 a wandering bot has a chance of 1 in 4000 per decision. The draw is skipped
    // when wander is off, so the two modes use up random numbers differently.
    const bool want_climb = v.goal == 5 || (p->wander && random_below(p, 4000) == 0);
    if (v.selected < 0 && want_climb) {
        if (tappable_gerbil(p, v, &x, &y) >= 0) {
            p->follow_since = p->ticks;
            p->stats.follows += 1;
            p->steps.push_back({Step::Move, x, y, 0, 0, nullptr});
            p->steps.push_back({Step::Press, x, y, 0, 0, nullptr});
            p->steps.push_back({Step::Release, x, y, 0, 0, "gerbil"});
            return wait(p, 20);
        }
    }
    // Past goal 5 the card closes at once. Otherwise it stays for 2400 ticks, and during goal 5
    // each decision after that closes it with a chance of one half.
    if (v.selected >= 0 && (v.goal > 5 || p->ticks - p->follow_since > kFollowPatience) &&
        (v.goal != 5 || random_below(p, 2) == 0)) {
        // Done watching (or bored): close the card.
        const BotRect card = layout_gerbil_card(v);
        const BotRect close{card.x + card.w - 14 - 80, card.y + 14, 80, 80};
        return click_rect(p, close, kHud, kIdCardClose, "close card");
    }
    if (v.follow != 0) return wait(p, 10);
    // Bubbles out of sight: look for them.
    for (int32_t b = 0; b < kBotBubbles; ++b) {
        // Bubbles older than 600 steps are not worth a drag. The position is taken with no
        // look-ahead, as no press follows.
        if (!live(v.bubbles[b]) || v.bubbles[b].age > 600) continue;
        float sx = 0, sy = 0;
        bubble_screen(v, b, 0, &sx, &sy);
        if (sy < layout_hud_bottom(v) || sy > v.h) return look_at(p, v, v.bubbles[b].y);
    }
    if (p->ticks >= p->next_look_around) {
        // Set before the click is queued, so the next look comes 900 to 2099 ticks later when
        // wandering and 4000 to 5199 otherwise.
        p->next_look_around = p->ticks + (p->wander ? 900 : 4000) + random_below(p, 1200);
        p->stats.zooms += 1;
        // Zoom in for a closer look; the next look around zooms out again.
        return click_rect(p, layout_zoom_button(v), kHud, kIdZoom, "zoom");
    }
    wait(p, 4);
}

void decide(BotPlayer* p, const BotView& v) {
    switch (v.sheet) {
        case 0:
            return heads_up(p, v);
        case 1:
            return build_sheet(p, v);
        case 2:
            return toy_sheet(p, v);
        default:
            return title_sheet(p, v);
    }
}

int32_t unlocked_count(const BotView& v) {
    int32_t n = 0;
    for (int32_t k = 0; k < kBotKinds; ++k) n += v.unlocked[k] != 0 ? 1 : 0;
    return n;
}

// Counts what changed since the last tick: purchases and their prices, taps.
void account(BotPlayer* p, const BotView& v) {
    if (!p->has_previous) return;
    const BotView& o = p->previous;
    // Prices come from the old view because the new one already shows the next price. With
    // start_floors 2 and floor_cost 10, going from 3 to 4 floors costs 20, while the new view
    // would give 40.
    if (v.floors > o.floors) {
        p->stats.floors_built += 1;
        p->stats.spent += next_floor_cost(o);
    }
    if (v.gerbils > o.gerbils) {
        p->stats.adoptions += 1;
        p->stats.spent += next_adopt_cost(o);
    }
    for (int32_t k = 0; k < kBotKinds; ++k) {
        if (v.unlocked[k] != 0 && o.unlocked[k] == 0) {
            p->stats.unlocks += 1;
            p->stats.spent += o.unlock_cost[k];
        }
    }
    // Only rooms present in both views are compared, so the toy of a newly built floor does not
    // count as a change.
    for (int32_t r = 0; r < std::min(v.floors, o.floors) && r < kBotMaxFloors; ++r) {
        if (v.section_kind[r] != o.section_kind[r]) p->stats.toys_set += 1;
    }
    p->stats.bubbles_tapped += v.taps - o.taps;
    (void)unlocked_count;
}

}  // namespace

BotPlayer* bot_player_create(uint32_t seed, bool wander) {
    BotPlayer* p = new BotPlayer{};
    // A zero seed is replaced because the generator cannot leave 0. Equal seeds, modes and views
    // give equal play.
    p->rng = seed != 0 ? seed : 2463534242u;
    p->wander = wander;
    p->next_look_around = 3000;
    // A person looks at the window for a moment before the first click.
    wait(p, 30);
    return p;
}

// Ends the life of the statistics reference from bot_player_stats as well, since it points into
// the player.
void bot_player_destroy(BotPlayer* p) { delete p; }

const BotStats& bot_player_stats(const BotPlayer* p) { return p->stats; }

BotPointer bot_player_step(BotPlayer* p, const BotView& v) {
    // Must run before previous is overwritten, or each comparison would be of the view with
    // itself.
    account(p, v);
    p->previous = v;
    p->has_previous = true;
    p->ticks += 1;
    BotPointer& ptr = p->pointer;
    // The two edge flags last one tick, while down persists until a release.
    ptr.went_down = ptr.went_up = false;
    if (p->steps.empty()) decide(p, v);
    // decide may queue nothing, as when look_at finds the target close enough.
    if (p->steps.empty()) return ptr;
    // A copy, because pop_front destroys the element.
    const Step s = p->steps.front();
    p->steps.pop_front();
    switch (s.kind) {
        case Step::Move:
            ptr.x = s.x;
            ptr.y = s.y;
            break;
        case Step::Press:
            ptr.down = ptr.went_down = true;
            break;
        case Step::MovePress:
            ptr.x = s.x;
            ptr.y = s.y;
            ptr.down = ptr.went_down = true;
            break;
        case Step::Release:
            // The view now shows what took the press of the previous tick.
            p->stats.clicks += 1;
            // Bubbles, gerbils and drags expect (0, 0), so a widget that takes their press counts
            // as a miss too.
            if (v.active_layer != s.layer || v.active_id != s.id) {
                p->stats.misses += 1;
                // Misses after the twentieth are still counted but no longer printed.
                if (p->stats.misses <= kLoggedMisses) {
                    std::printf("kelvra_bot: tick %d: a press for %s at (%.0f, %.0f) was taken by (%d, %d), not (%d, %d)\n",
                                p->ticks, s.what, s.x, s.y, v.active_layer, v.active_id, s.layer, s.id);
                    std::printf("kelvra_bot:   canvas %.0f x %.0f, safe (%.0f, %.0f, %.0f, %.0f)\n", v.w, v.h, v.safe_x,
                                v.safe_y, v.safe_w, v.safe_h);
                }
            }
            ptr.down = false;
            ptr.went_up = true;
            break;
        case Step::Wait:
            break;
    }
    return ptr;
}

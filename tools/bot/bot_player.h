// The bot's play: after every tick it looks at the view and answers with
// pointer 0 only (move, press, release at logical screen positions), like a
// patient person with a mouse. Choices that a person would make at random
// (which gerbil to follow, when to look around) come from a seeded generator,
// so a run is the same every time for the same seed.
#pragma once

#include <cstdint>

#include "bot_view.h"

struct BotPointer {
    float x, y;
    bool down, went_down, went_up;
};

struct BotStats {
    int32_t clicks, misses, bubbles_tapped, refills, floors_built, adoptions, unlocks, toys_set, follows, drags,
        zooms;
    int32_t spent;  // hearts paid for floors, adoptions and unlocks
};

struct BotPlayer;

BotPlayer* bot_player_create(uint32_t seed, bool wander);
void bot_player_destroy(BotPlayer* p);
// One tick: the pointer state to put into the frame record for the next
// tick, given the view after the last one.
BotPointer bot_player_step(BotPlayer* p, const BotView& v);
const BotStats& bot_player_stats(const BotPlayer* p);

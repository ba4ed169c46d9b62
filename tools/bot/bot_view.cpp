/*
 * Copies the guest's state out of the registry into one flat BotView, so the bot can decide from a
 * plain snapshot. Each slot is found by the hash of its path, plus a field hash for collections,
 * and a table of the same names lets the presence check compare them with what is registered. That
 * check has to run after the guest has registered its state and before a view is relied on,
 * because the reading code reports no error itself.
 */
#include "bot_view.h"

#include <cstdio>
#include <cstring>

#include "kelvra_guest_abi.h"
#include "state_registry.h"

namespace {

// One slot the bot reads. A path may appear several times with different fields, as
// app.game.bubbles does, since each field of a collection is registered and looked up separately.
struct Name {
    const char* path;
    const char* field;  // null for a scalar, "" for a plain array
};

// Kept in step with bot_view_read by hand: a name read there but absent here would escape the
// check. The order only decides which missing name is reported first.
constexpr Name kNames[] = {
    {"app.ui.w", nullptr},
    {"app.ui.h", nullptr},
    {"app.frame.display.safe_x", nullptr},
    {"app.frame.display.safe_y", nullptr},
    {"app.frame.display.safe_width", nullptr},
    {"app.frame.display.safe_height", nullptr},
    {"app.ui.cam_x", nullptr},
    {"app.ui.cam_y", nullptr},
    {"app.ui.zoom", nullptr},
    {"app.ui.zoom_target", nullptr},
    {"app.ui.sheet", nullptr},
    {"app.ui.sheet_room", nullptr},
    {"app.ui.speed", nullptr},
    {"app.ui.selected", nullptr},
    {"app.ui.follow", nullptr},
    {"ui_hot_id", nullptr},
    {"ui_hot_layer", nullptr},
    {"ui_active_id", nullptr},
    {"ui_active_layer", nullptr},
    {"app.game.hearts", nullptr},
    {"app.game.hearts_total", nullptr},
    {"app.game.taps", nullptr},
    {"app.game.goal", nullptr},
    {"app.game.climbs_followed", nullptr},
    {"app.game.unlocked", ""},
    {"app.cfg.unlock_cost", ""},
    {"app.cfg.floor_cost", nullptr},
    {"app.cfg.adopt_cost", nullptr},
    {"app.cfg.start_floors", nullptr},
    {"app.cfg.start_tobrels", nullptr},
    {"app.game.bubbles", "x"},
    {"app.game.bubbles", "y"},
    {"app.game.bubbles", "value"},
    {"app.game.bubbles", "age"},
    {"app.game.bubbles", "fly"},
    {"app.game.bubbles", "active"},
    {"app.tower.section_count", nullptr},
    {"app.tower.section_kind", ""},
    {"app.tower.world_h", nullptr},
    {"app.cfg.toy_scale", nullptr},
    {"app.sim.count", nullptr},
    {"app.sim.mode", ""},
    {"app.sim.cx", ""},
    {"app.sim.cy", ""},
    {"app.toys.count", nullptr},
    {"app.toys.items", "kind"},
    {"app.toys.items", "section"},
    {"app.toys.items", "state"},
    {"app.toys.items", "x"},
    {"app.toys.items", "floor_y"},
    {"app.sim.tick", nullptr},
};

// Compares hashes alone, so it shows that a slot exists but not whether it holds an integer or a
// float.
bool scalar_present(uint32_t hash) {
    const RegistryScalar* s = registry_scalars();
    for (size_t i = 0; i < registry_scalar_count(); ++i) {
        if (s[i].name_hash == hash) return true;
    }
    return false;
}

// Both hashes must match in the same entry; the right path with another field does not count. The
// number of elements is not checked.
bool collection_present(uint32_t hash, uint32_t field) {
    const RegistryCollection* c = registry_collections();
    for (size_t i = 0; i < registry_collection_count(); ++i) {
        if (c[i].name_hash == hash && c[i].field_hash == field) return true;
    }
    return false;
}

// Plain arrays are looked up with field hash 0 instead of a hashed name. The field must not be
// null, because its first character is read.
uint32_t field_hash(const char* field) { return field[0] == '\0' ? 0u : name_hash(field); }

// The caller picks i32 or f32 to suit the slot. The path is hashed again on each call, so nothing
// needs setting up beforehand.
int32_t i32(const char* path) { return read_i32_scalar(name_hash(path)); }
float f32(const char* path) { return read_f32_scalar(name_hash(path)); }
// The index goes to the registry unchecked; the loops in bot_view_read keep it within the BotView
// arrays.
int32_t i32_at(const char* path, const char* field, int32_t index) {
    return read_int_element(name_hash(path), field_hash(field), index);
}
float f32_at(const char* path, const char* field, int32_t index) {
    return read_f32_element(name_hash(path), field_hash(field), index);
}

}  // namespace

bool bot_view_names_present() {
    for (const Name& n : kNames) {
        const uint32_t hash = name_hash(n.path);
        // The null test comes first because field_hash would dereference a scalar's null field.
        const bool present = n.field == nullptr ? scalar_present(hash) : collection_present(hash, field_hash(n.field));
        if (!present) {
            // The dot appears only before a named field, giving app.game.bubbles.x but plain
            // app.ui.w. A null field is printed as an empty string, since passing null to %s is
            // undefined.
            std::fprintf(stderr, "kelvra_bot: the registry has no slot %s%s%s\n", n.path, n.field && n.field[0] ? "." : "",
                         n.field ? n.field : "");
            return false;
        }
    }
    return true;
}

void bot_view_read(BotView* v) {
    // Zeroing raw bytes is valid only while BotView holds plain numbers and arrays; a member with
    // a constructor, such as std::string, would be corrupted here.
    std::memset(v, 0, sizeof *v);
    v->w = f32("app.ui.w");
    v->h = f32("app.ui.h");
    v->safe_x = f32("app.frame.display.safe_x");
    v->safe_y = f32("app.frame.display.safe_y");
    v->safe_w = f32("app.frame.display.safe_width");
    v->safe_h = f32("app.frame.display.safe_height");
    v->cam_x = f32("app.ui.cam_x");
    v->cam_y = f32("app.ui.cam_y");
    v->zoom = f32("app.ui.zoom");
    v->zoom_target = f32("app.ui.zoom_target");
    v->sheet = i32("app.ui.sheet");
    v->sheet_room = i32("app.ui.sheet_room");
    v->speed = i32("app.ui.speed");
    v->selected = i32("app.ui.selected");
    v->follow = i32("app.ui.follow");
    v->hot_id = i32("ui_hot_id");
    v->hot_layer = i32("ui_hot_layer");
    v->active_id = i32("ui_active_id");
    v->active_layer = i32("ui_active_layer");
    v->hearts = i32("app.game.hearts");
    v->hearts_total = i32("app.game.hearts_total");
    v->taps = i32("app.game.taps");
    v->goal = i32("app.game.goal");
    v->climbs_followed = i32("app.game.climbs_followed");
    for (int32_t k = 0; k < kBotKinds; ++k) {
        v->unlocked[k] = i32_at("app.game.unlocked", "", k);
        v->unlock_cost[k] = i32_at("app.cfg.unlock_cost", "", k);
    }
    v->floor_cost = i32("app.cfg.floor_cost");
    v->adopt_cost = i32("app.cfg.adopt_cost");
    v->start_floors = i32("app.cfg.start_floors");
    v->start_tobrels = i32("app.cfg.start_tobrels");
    // Copies all slots, live or not, so users of the view must test active themselves.
    for (int32_t b = 0; b < kBotBubbles; ++b) {
        BotBubble& o = v->bubbles[b];
        o.x = f32_at("app.game.bubbles", "x", b);
        o.y = f32_at("app.game.bubbles", "y", b);
        o.value = i32_at("app.game.bubbles", "value", b);
        o.age = i32_at("app.game.bubbles", "age", b);
        o.fly = i32_at("app.game.bubbles", "fly", b);
        o.active = i32_at("app.game.bubbles", "active", b);
    }
    v->floors = i32("app.tower.section_count");
    // Reads the full capacity whatever floors says, and floors is not clamped. Loops over rooms
    // therefore need both limits: with floors at 9, only indices 0 to 7 exist here.
    for (int32_t r = 0; r < kBotMaxFloors; ++r) v->section_kind[r] = i32_at("app.tower.section_kind", "", r);
    v->world_h = f32("app.tower.world_h");
    v->toy_scale = f32("app.cfg.toy_scale");
    v->gerbils = i32("app.sim.count");
    // As with the rooms, entries at or past the gerbils count are filled too and should not be
    // taken for live gerbils.
    for (int32_t g = 0; g < kBotMaxGerbils; ++g) {
        v->mode[g] = i32_at("app.sim.mode", "", g);
        v->cx[g] = f32_at("app.sim.cx", "", g);
        v->cy[g] = f32_at("app.sim.cy", "", g);
    }
    v->toy_count = i32("app.toys.count");
    // toy_count is likewise stored as read, so it can't serve alone as the bound for indexing
    // toys.
    for (int32_t t = 0; t < kBotMaxToys; ++t) {
        BotToy& o = v->toys[t];
        o.kind = i32_at("app.toys.items", "kind", t);
        o.section = i32_at("app.toys.items", "section", t);
        o.state = i32_at("app.toys.items", "state", t);
        o.x = f32_at("app.toys.items", "x", t);
        o.floor_y = f32_at("app.toys.items", "floor_y", t);
    }
    v->sim_tick = i32("app.sim.tick");
}

// The tower's route graph: floors of nodes joined by floor edges, and
// between consecutive floors one ramp and one tube, zig-zagging up the tower.
#include "sim/sim_internal.h"

namespace {

// Room kinds of a tower whose floor count is set without explicit kinds.
constexpr int32_t kDefaultKinds[8] = {kSeedDish, kBall, kWheel, kTunnel, kSandBath, kChewBlock, kSeesaw, kHut};

int32_t add_node(float x, float y) {
    const int32_t n = tower::node_count;
    nodes::x[n] = x;
    nodes::y[n] = y;
    tower::node_count = n + 1;
    return n;
}

void add_edge(int32_t a, int32_t b, int32_t kind) {
    const int32_t e = tower::edge_count;
    edges::a[e] = a;
    edges::b[e] = b;
    edges::kind[e] = kind;
    edges::x0[e] = nodes::x[a];
    edges::y0[e] = nodes::y[a];
    edges::x1[e] = nodes::x[b];
    edges::y1[e] = nodes::y[b];
    tower::edge_count = e + 1;
}

// The node at x among nodes first .. last - 1 (the floor just added).
int32_t node_at_x(int32_t first, int32_t last, float x) {
    for (int32_t n = first; n < last; ++n) {
        if (nodes::x[n] == x) return n;
    }
    return -1;
}

}  // namespace

float floor_y(int32_t section) {
    return tower::world_h - 60.0f - static_cast<float>(section * 300);
}

float roof_y() { return floor_y(tower::section_count - 1) - 300.0f; }

void tower_set_floors(int32_t n) {
    tower::section_count = n;
    for (int32_t i = 0; i < n; ++i) tower::section_kind[i] = kDefaultKinds[i];
    tower_build();
}

void tower_build() {
    tower::world_h = 2500.0f;
    tower::node_count = 0;
    tower::edge_count = 0;
    const int32_t n = tower::section_count;
    int32_t below_first = 0;
    int32_t below_last = 0;
    for (int32_t i = 0; i < n; ++i) {
        const float y = floor_y(i);
        const bool top = i == n - 1;
        const int32_t first = tower::node_count;
        if (i == 0) {
            add_node(60.0f, y);
            if (!top) {
                add_node(1300.0f, y);
                add_node(1900.0f, y);
            }
            add_node(1940.0f, y);
        } else if (i % 2 == 1) {
            add_node(60.0f, y);
            if (!top) {
                add_node(100.0f, y);
                add_node(700.0f, y);
            }
            add_node(1300.0f, y);
            add_node(1340.0f, y);
        } else {
            add_node(660.0f, y);
            add_node(700.0f, y);
            if (!top) {
                add_node(1300.0f, y);
                add_node(1900.0f, y);
            }
            add_node(1940.0f, y);
        }
        const int32_t last = tower::node_count;
        for (int32_t k = first; k + 1 < last; ++k) add_edge(k, k + 1, kEdgeFloor);
        if (i > 0) {
            // The floor below departs from 1900 (ramp) and 1300 (tube) when it
            // is even, from 100 and 700 when it is odd; this floor arrives at
            // 1340 and 1300 when odd, at 660 and 700 when even.
            const bool below_odd = (i - 1) % 2 == 1;
            const int32_t ramp_from = node_at_x(below_first, below_last, below_odd ? 100.0f : 1900.0f);
            const int32_t tube_from = node_at_x(below_first, below_last, below_odd ? 700.0f : 1300.0f);
            const bool odd = i % 2 == 1;
            const int32_t ramp_to = node_at_x(first, last, odd ? 1340.0f : 660.0f);
            const int32_t tube_to = node_at_x(first, last, odd ? 1300.0f : 700.0f);
            add_edge(ramp_from, ramp_to, kEdgeRamp);
            add_edge(tube_from, tube_to, kEdgeTube);
        }
        below_first = first;
        below_last = last;
    }
}

int32_t level_of(float y) {
    const int32_t q = kelvra::to_i32((tower::world_h - 60.0f - y + 150.0f) / 300.0f);
    if (q < 0) return 0;
    if (q >= tower::section_count) return tower::section_count - 1;
    return q;
}

void tower_grow(int32_t kind) {
    const int32_t n = tower::section_count;
    tower::section_kind[n] = kind;
    tower::section_count = n + 1;
    tower_build();
    for (int32_t i = 0; i < toys::count; ++i) items::edge[i] = edge_at(items::x[i], items::floor_y[i], 1.0f);
    toys::count = n + 1;
    tower::section_toy[n] = n;
    toy_init(n, n, kind);
    for (int32_t g = 0; g < sim::count; ++g) gerbil_reanchor(g);
}

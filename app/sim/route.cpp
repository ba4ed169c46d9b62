// Routes: shortest paths over the tower graph (a plain quadratic Dijkstra
// search whose scratch stays in app.tower.dist/prev_node/prev_edge/done),
// written into a gerbil's route segments.
#include "sim/sim_internal.h"

// Holds the index at the last segment, so it also works once the route is used up; the route must
// have at least one segment.
int32_t route_edge(int32_t g) {
    return sim::route_e[g * kRouteCap + math_min_i(sim::route_k[g], sim::route_n[g] - 1)];
}

// The sign of the x distance travelled on segment k: an edge from x 300 to 100 run from t 0 to 1
// gives -200, so -1. Upright or zero-length segments give 0, which callers take as no facing
// required.
int32_t route_dir(int32_t g, int32_t k) {
    const int32_t i = g * kRouteCap + k;
    const int32_t e = sim::route_e[i];
    const float d = (edges::x1[e] - edges::x0[e]) * (sim::route_t1[i] - sim::route_t0[i]);
    if (d > 0.001f) return 1;
    if (d < -0.001f) return -1;
    return 0;
}

float route_length(int32_t g) {
    float total = 0.0f;
    for (int32_t k = 0; k < sim::route_n[g]; ++k) {
        const int32_t i = g * kRouteCap + k;
        // Segments may cover part of an edge, so each counts its share of t times the edge length.
        total = total + math_abs(sim::route_t1[i] - sim::route_t0[i]) * edge_len(sim::route_e[i]);
    }
    return total;
}

namespace {

void set_segment(int32_t g, int32_t k, int32_t e, float t0, float t1) {
    const int32_t i = g * kRouteCap + k;
    sim::route_e[i] = e;
    sim::route_t0[i] = t0;
    sim::route_t1[i] = t1;
}

// The settled-next node: the smallest finite distance among unsettled
// nodes, the lower index winning ties; -1 when none is left.
int32_t pick_nearest() {
    int32_t best = -1;
    for (int32_t n = 0; n < tower::node_count; ++n) {
        // Written as a negated comparison so that a NaN distance is passed over too.
        if (tower::done[n] != 0 || !(tower::dist[n] < 999999.0f)) continue;
        if (best < 0 || tower::dist[n] < tower::dist[best]) best = n;
    }
    return best;
}

// Offers every neighbour of u a path through u; edges can be used from either end. The skipped
// edge is the one the gerbil stands on, already accounted for by the starting distances of its two
// ends.
void relax_from(int32_t u, int32_t skip_edge) {
    for (int32_t j = 0; j < tower::edge_count; ++j) {
        if (j == skip_edge) continue;
        int32_t v;
        if (edges::a[j] == u) {
            v = edges::b[j];
            if (v == u) v = edges::a[j];
        } else if (edges::b[j] == u) {
            v = edges::a[j];
        } else {
            continue;
        }
        const float c = tower::dist[u] + edge_cost(j);
        // Only a strictly cheaper path replaces the old one, so among equals the first found
        // stays.
        if (tower::dist[v] > c) {
            tower::dist[v] = c;
            tower::prev_edge[v] = j;
            tower::prev_node[v] = u;
        }
    }
}

}  // namespace

// Plans from a point on one edge to a point on another, and returns 1 with the route written. When
// the target cannot be reached or the route would not fit, it returns 0 and route_n stays 0.
int32_t plan_route(int32_t g, int32_t from_edge, float from_t, int32_t to_edge, float to_t) {
    sim::route_n[g] = 0;
    sim::route_k[g] = 0;
    sim::route_t[g] = from_t;
    // On the same edge the gerbil simply goes along it, without a search.
    if (from_edge == to_edge) {
        set_segment(g, 0, from_edge, from_t, to_t);
        sim::route_n[g] = 1;
        return 1;
    }
    for (int32_t n = 0; n < tower::node_count; ++n) {
        tower::dist[n] = 1000000.0f;
        tower::prev_edge[n] = -1;
        tower::prev_node[n] = -1;
        tower::done[n] = 0;
    }
    const float len = edge_len(from_edge);
    // The search starts from both ends at once: on an edge of length 200 with from_t at 0.25, end
    // a starts at 50 and end b at 150.
    tower::dist[edges::a[from_edge]] = from_t * len;
    tower::dist[edges::b[from_edge]] = (1.0f - from_t) * len;
    for (int32_t round = 0; round < tower::node_count; ++round) {
        const int32_t u = pick_nearest();
        if (u < 0) continue;
        tower::done[u] = 1;
        relax_from(u, from_edge);
    }

    // Arrive by end b (parameter 1) only when that is strictly cheaper.
    const float to_len = edge_len(to_edge);
    const int32_t ta = edges::a[to_edge];
    const int32_t tb = edges::b[to_edge];
    const float via_a = tower::dist[ta] + to_t * to_len;
    const float via_b = (1.0f - to_t) * to_len + tower::dist[tb];
    const bool by_b = via_a > via_b;
    const int32_t arrival = by_b ? tb : ta;
    const float arrival_t = by_b ? 1.0f : 0.0f;
    if (tower::dist[arrival] > 999999.0f) return 0;

    int32_t m = 0;
    int32_t start = arrival;
    // Counts the whole edges in between by following the predecessors back to a node without one,
    // which is an end of the starting edge.
    while (tower::prev_edge[start] >= 0 && m < 48) {
        start = tower::prev_node[start];
        ++m;
    }
    // Besides the m whole edges, the partial first and last segments need a slot each.
    if (m + 2 > kRouteCap) return 0;

    set_segment(g, 0, from_edge, from_t, start == edges::b[from_edge] ? 1.0f : 0.0f);
    int32_t node = arrival;
    // The predecessors lead from the target backwards, so slots are filled from m down to 1.
    for (int32_t k = m; k >= 1; --k) {
        const int32_t e = tower::prev_edge[node];
        const int32_t pred = tower::prev_node[node];
        // Coming from end a the edge is run from 0 to 1, otherwise from 1 to 0.
        if (pred == edges::a[e]) {
            set_segment(g, k, e, 0.0f, 1.0f);
        } else {
            set_segment(g, k, e, 1.0f, 0.0f);
        }
        node = pred;
    }
    set_segment(g, m + 1, to_edge, arrival_t, to_t);
    sim::route_n[g] = m + 2;
    return 1;
}

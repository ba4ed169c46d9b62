// Geometry of the graph's edges: a point on edge e has the parameter t, 0 at
// node a (x0, y0) and 1 at node b (x1, y1).
#include "sim/sim_internal.h"

float edge_len(int32_t e) {
    const float dx = edges::x1[e] - edges::x0[e];
    const float dy = edges::y1[e] - edges::y0[e];
    return math_sqrt(dx * dx + dy * dy);
}

float edge_cost(int32_t e) {
    const float len = edge_len(e);
    return edges::kind[e] == kEdgeTube ? len * 1.6f : len;
}

float edge_x_at(int32_t e, float t) { return edges::x0[e] + (edges::x1[e] - edges::x0[e]) * t; }

float edge_y_at(int32_t e, float t) { return edges::y0[e] + (edges::y1[e] - edges::y0[e]) * t; }

float edge_t_at_x(int32_t e, float x) {
    const float dx = edges::x1[e] - edges::x0[e];
    if (math_abs(dx) < 0.001f) return 0.0f;
    return math_clamp((x - edges::x0[e]) / dx, 0.0f, 1.0f);
}

float edge_y_at_x(int32_t e, float x) {
    const float dx = edges::x1[e] - edges::x0[e];
    if (math_abs(dx) < 0.001f) return edges::y0[e];
    return edge_y_at(e, math_clamp((x - edges::x0[e]) / dx, 0.0f, 1.0f));
}

float edge_min_x(int32_t e) { return math_min(edges::x0[e], edges::x1[e]); }

float edge_max_x(int32_t e) { return math_max(edges::x0[e], edges::x1[e]); }

int32_t edge_covers_x(int32_t e, float x) {
    return edge_min_x(e) - 0.01f <= x && x <= edge_max_x(e) + 0.01f ? 1 : 0;
}

int32_t edge_walkable(int32_t e) { return edges::kind[e] != kEdgeTube ? 1 : 0; }

int32_t edge_at(float x, float y, float tol) {
    for (int32_t e = 0; e < tower::edge_count; ++e) {
        if (edge_walkable(e) == 0 || edge_covers_x(e, x) == 0) continue;
        if (math_abs(edge_y_at_x(e, x) - y) <= tol) return e;
    }
    return -1;
}

// The slope seen from left to right: positive when the edge falls to the
// right (y grows downwards).
float edge_slope(int32_t e) {
    const float dx = math_abs(edges::x1[e] - edges::x0[e]);
    float dy = edges::y1[e] - edges::y0[e];
    if (edges::x1[e] < edges::x0[e]) dy = 0.0f - dy;
    return math_atan2(dy, dx);
}

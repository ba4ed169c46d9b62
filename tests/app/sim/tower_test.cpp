/*
 * Pins down the tower's graph and the route search over it. tower_set_floors lays out nodes and
 * edges in shared global arrays, the edge helpers turn an edge number and a fraction t from 0 to 1
 * into points, costs and slopes, and plan_route writes a gerbil's path as segments into the route
 * arrays. The tower has to be built first, since the expected numbers belong to a given floor
 * count. With three floors the walking lines lie at y 2440, 2140 and 1840, smaller y being higher.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim_fixture.h"

namespace {

struct Seg {
    int32_t e;
    float t0;
    float t1;
};

std::vector<Seg> route_of(int32_t g) {
    std::vector<Seg> r;
    for (int32_t k = 0; k < app::sim::route_n[g]; ++k) {
        const int32_t i = g * 24 + k;
        r.push_back({app::sim::route_e[i], app::sim::route_t0[i], app::sim::route_t1[i]});
    }
    return r;
}

void expect_route(int32_t g, const std::vector<Seg>& want) {
    const std::vector<Seg> got = route_of(g);
    // The sizes must agree before the loop, which indexes got by the length of want; a mismatch
    // leaves this helper at once but not the test that called it.
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].e, want[k].e) << "segment " << k;
        EXPECT_EQ(got[k].t0, want[k].t0) << "segment " << k;
        EXPECT_EQ(got[k].t1, want[k].t1) << "segment " << k;
    }
}

using Tower = simtest::SimTest;

}  // namespace

TEST_F(Tower, ThreeFloorsHaveTheListedNodesAndLinks) {
    tower_set_floors(3);
    // Nodes are numbered floor by floor and left to right: 0 to 3, 4 to 8 and 9 to 11. The inner
    // ones are link ends, so x 1300 appears on floors 0 and 1, joined by a tube.
    const float want[12][2] = {{60, 2440},  {1300, 2440}, {1900, 2440}, {1940, 2440}, {60, 2140},  {100, 2140},
                               {700, 2140}, {1300, 2140}, {1340, 2140}, {660, 1840}, {700, 1840}, {1940, 1840}};
    ASSERT_EQ(app::tower::node_count, 12);
    ASSERT_EQ(app::tower::edge_count, 13);
    for (int32_t n = 0; n < 12; ++n) {
        EXPECT_EQ(app::tower::nodes::x[n], want[n][0]) << n;
        EXPECT_EQ(app::tower::nodes::y[n], want[n][1]) << n;
    }
    namespace edges = app::tower::edges;
    struct Link {
        int32_t e, kind;
        float x0, y0, x1, y1;
    };
    // Links run from the lower floor to the upper, so t grows on the way up; kind 1 is a ramp and
    // kind 2 a tube.
    const Link links[] = {{7, 1, 1900, 2440, 1340, 2140},
                          {8, 2, 1300, 2440, 1300, 2140},
                          {11, 1, 100, 2140, 660, 1840},
                          {12, 2, 700, 2140, 700, 1840}};
    for (const Link& l : links) {
        EXPECT_EQ(edges::kind[l.e], l.kind) << l.e;
        EXPECT_EQ(edges::x0[l.e], l.x0) << l.e;
        EXPECT_EQ(edges::y0[l.e], l.y0) << l.e;
        EXPECT_EQ(edges::x1[l.e], l.x1) << l.e;
        EXPECT_EQ(edges::y1[l.e], l.y1) << l.e;
    }
    // Every other edge is a floor edge from a left node to its right neighbour.
    for (int32_t e : {0, 1, 2, 3, 4, 5, 6, 9, 10}) {
        EXPECT_EQ(edges::kind[e], 0) << e;
        EXPECT_EQ(edges::y0[e], edges::y1[e]) << e;
        EXPECT_LT(edges::x0[e], edges::x1[e]) << e;
    }
    EXPECT_EQ(app::tower::world_h, 2500.0f);
    EXPECT_EQ(roof_y(), 1540.0f);
    const int32_t default_kinds[3] = {6, 4, 0};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(app::tower::section_kind[i], default_kinds[i]);
}

TEST_F(Tower, NodeAndEdgeCountsForOneAndEightFloors) {
    tower_set_floors(8);
    // Bottom floor 4 nodes, six middle floors 5 each, top floor 3: 37. Those give 29 floor edges,
    // and seven gaps with a ramp and a tube each add 14, making 43.
    EXPECT_EQ(app::tower::node_count, 37);
    EXPECT_EQ(app::tower::edge_count, 43);
    EXPECT_EQ(floor_y(7), 340.0f);
    const int32_t kinds[8] = {6, 4, 0, 1, 5, 2, 7, 3};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(app::tower::section_kind[i], kinds[i]);

    tower_set_floors(1);
    ASSERT_EQ(app::tower::node_count, 2);
    ASSERT_EQ(app::tower::edge_count, 1);
    EXPECT_EQ(app::tower::edges::x0[0], 60.0f);
    EXPECT_EQ(app::tower::edges::x1[0], 1940.0f);
}

TEST_F(Tower, LevelOfAHeight) {
    tower_set_floors(3);
    struct Case {
        float y;
        int32_t level;
    };
    // The border lies halfway between floors, at 2290 and 1990, and belongs to the upper one;
    // heights beyond the tower clamp to the nearest level.
    const Case cases[] = {{2290.0f, 1}, {2290.5f, 0}, {2440.0f, 0}, {2140.0f, 1}, {1990.0f, 2},
                          {-5000.0f, 2}, {3000.0f, 0}, {99999.0f, 0}, {1840.0f, 2}};
    for (const Case& c : cases) EXPECT_EQ(level_of(c.y), c.level) << c.y;
}

TEST_F(Tower, EdgeGeometry) {
    tower_set_floors(3);
    EXPECT_EQ(edge_cost(8), 480.0f);  // a 300-unit tube
    EXPECT_EQ(edge_len(8), 300.0f);
    EXPECT_EQ(edge_cost(0), 1240.0f);
    EXPECT_NEAR(edge_cost(7), std::sqrt(560.0 * 560.0 + 300.0 * 300.0), 1e-3);
    // The ramp from (1900, 2440) up to (1340, 2140) falls to the right.
    EXPECT_NEAR(edge_slope(7), std::atan2(300.0, 560.0) * 180.0 / 3.14159265358979, 0.01);
    EXPECT_NEAR(edge_slope(11), -std::atan2(300.0, 560.0) * 180.0 / 3.14159265358979, 0.01);
    EXPECT_EQ(edge_slope(0), 0.0f);
    // On a tube x never changes, so it cannot yield a fraction: t is taken as 0, which gives the
    // lower end's height, 2440.
    EXPECT_EQ(edge_t_at_x(8, 1300.0f), 0.0f);  // vertical edge
    EXPECT_EQ(edge_y_at_x(8, 1300.0f), 2440.0f);
    EXPECT_EQ(edge_t_at_x(1, 1600.0f), 0.5f);
    EXPECT_EQ(edge_t_at_x(1, 5000.0f), 1.0f);
    EXPECT_EQ(edge_y_at_x(7, 1620.0f), 2290.0f);
    EXPECT_EQ(edge_covers_x(1, 1299.995f), 1);
    EXPECT_EQ(edge_covers_x(1, 1299.98f), 0);
}

TEST_F(Tower, EdgeAtPicksTheFirstWalkableEdgeWithinTolerance) {
    tower_set_floors(3);
    EXPECT_EQ(edge_at(1300.0f, 2440.0f, 1.0f), 0);  // the left one of the two floor edges meeting there
    EXPECT_EQ(edge_at(1500.0f, 2440.5f, 1.0f), 1);
    EXPECT_EQ(edge_at(1500.0f, 2442.0f, 1.0f), -1);
    EXPECT_EQ(edge_at(1300.0f, 2290.0f, 1.0f), -1);  // only the tube is there
    EXPECT_EQ(edge_at(1620.0f, 2290.0f, 1.0f), 7);   // the ramp
}

TEST_F(Tower, RouteUpTwoTubes) {
    tower_set_floors(3);
    ASSERT_EQ(plan_route(0, 0, 0.5f, 10, 0.5f), 1);
    // Edge 5 runs from x 700 to 1300 and is walked leftwards, hence t from 1 to 0.
    expect_route(0, {{0, 0.5f, 1}, {8, 0, 1}, {5, 1, 0}, {12, 0, 1}, {10, 0, 0.5f}});
    EXPECT_EQ(app::sim::route_k[0], 0);
    EXPECT_EQ(app::sim::route_t[0], 0.5f);
    // The scratch holds the finished search: distances from the start point.
    namespace tw = app::tower;
    EXPECT_EQ(tw::dist[0], 620.0f);
    EXPECT_EQ(tw::dist[1], 620.0f);
    EXPECT_EQ(tw::dist[7], 1100.0f);  // up the first tube: 620 + 480
    EXPECT_EQ(tw::prev_edge[7], 8);
    EXPECT_EQ(tw::prev_node[7], 1);
    EXPECT_EQ(tw::dist[6], 1700.0f);
    EXPECT_EQ(tw::dist[10], 2180.0f);
    EXPECT_EQ(tw::prev_edge[0], -1);  // a seeded end of the start edge
    EXPECT_EQ(tw::prev_node[1], -1);
    EXPECT_EQ(tw::dist[3], 1260.0f);  // 620 + 600 + 40, not through edge 0
    // The search settles the whole graph rather than stopping once the target is reached.
    for (int32_t n = 0; n < 12; ++n) EXPECT_EQ(tw::done[n], 1) << n;
    // Length is measured in real units, 300 for a tube, whereas the search weighs it as 480.
    EXPECT_NEAR(route_length(0), 620 + 300 + 600 + 300 + 620, 1e-3);
}

TEST_F(Tower, RouteTakesTheRampAndEndsByEndAOnATie) {
    tower_set_floors(3);
    ASSERT_EQ(plan_route(1, 1, 1.0f, 3, 0.0f), 1);
    // The target is the left end of edge 3. Reaching it from the right costs 40 along the edge,
    // the same as arriving through node 4 with nothing left to walk; the tie goes to node 4, so
    // edge 3 is walked whole and a segment of no length follows.
    expect_route(1, {{1, 1, 1}, {7, 0, 1}, {6, 1, 0}, {5, 1, 0}, {4, 1, 0}, {3, 1, 0}, {3, 0, 0}});
    EXPECT_EQ(route_dir(1, 0), 0);
    // Direction is the sign of travel in x, not in t: on the ramp t rises while x falls from 1900
    // to 1340.
    EXPECT_EQ(route_dir(1, 1), -1);
    EXPECT_EQ(route_dir(1, 2), -1);
}

TEST_F(Tower, RouteWithinOneEdgeLeavesTheScratchAlone) {
    tower_set_floors(3);
    // Marker values unlike a search's results show whether plan_route touched the scratch arrays.
    for (int32_t n = 0; n < 48; ++n) {
        app::tower::dist[n] = 12.5f;
        app::tower::prev_node[n] = 7;
        app::tower::prev_edge[n] = 9;
        app::tower::done[n] = 3;
    }
    ASSERT_EQ(plan_route(2, 4, 0.25f, 4, 0.75f), 1);
    expect_route(2, {{4, 0.25f, 0.75f}});
    for (int32_t n = 0; n < 48; ++n) {
        ASSERT_EQ(app::tower::dist[n], 12.5f);
        ASSERT_EQ(app::tower::prev_node[n], 7);
        ASSERT_EQ(app::tower::prev_edge[n], 9);
        ASSERT_EQ(app::tower::done[n], 3);
    }
    EXPECT_EQ(route_dir(2, 0), 1);
}

TEST_F(Tower, UnreachableTargetLeavesAnEmptyRoute) {
    tower_set_floors(3);
    app::tower::edge_count = 7;  // floors 0 and 1 without the ramp and tube between them
    ASSERT_EQ(plan_route(0, 3, 0.0f, 4, 0.5f), 1);  // along floor 1: fine
    EXPECT_EQ(plan_route(0, 0, 0.5f, 4, 0.5f), 0);
    // The plan along floor 1 left segments behind, so 0 here proves that failure clears them,
    // while route_t still takes the start of the failed plan.
    EXPECT_EQ(app::sim::route_n[0], 0);
    EXPECT_EQ(app::sim::route_t[0], 0.5f);
}

TEST_F(Tower, EveryRouteOnEightFloorsIsConnectedAndShort) {
    tower_set_floors(8);
    const int32_t n = app::tower::edge_count;
    namespace edges = app::tower::edges;
    for (int32_t from = 0; from < n; ++from) {
        if (edges::kind[from] == 2) continue;
        for (int32_t to = 0; to < n; ++to) {
            if (edges::kind[to] == 2) continue;
            ASSERT_EQ(plan_route(3, from, 0.3f, to, 0.6f), 1) << from << " -> " << to;
            const std::vector<Seg> r = route_of(3);
            ASSERT_LE(r.size(), 17u);
            for (size_t k = 0; k + 1 < r.size(); ++k) {
                ASSERT_NEAR(edge_x_at(r[k].e, r[k].t1), edge_x_at(r[k + 1].e, r[k + 1].t0), 1e-3);
                ASSERT_NEAR(edge_y_at(r[k].e, r[k].t1), edge_y_at(r[k + 1].e, r[k + 1].t0), 1e-3);
            }
        }
    }
}

// Checks that the objects of a topology manager agree with one another, for the topology tests to
// run after every edit:
//   - each chain of the manager runs forwards and backwards alike, holds objects of its kind that
//     know the manager, and is as long as the manager counts and ends at the manager's last object;
//   - an edge's vertices list the edge, and a vertex's edges list the vertex;
//   - the radial chain of an edge holds uses of that edge only, without cycle, and the contour of each use
//   lists it; a domain contour's uses name it as their contour and lie on
//     their edge's radial chain;
//   - every contour closes: each use ends at the current vertex where the next one starts, and the
//     last closes on the first;
//   - a domain and its contours, a domain and its faces, a face and its contours name each other;
//   - an active edge has active vertices, an active domain an active contour, and the uses of an
//     active domain contour lie on active edges;
//   - stream numbers that are set (non-zero) are unique.
// Each problem is reported with the kind and the stream number of the object it was found on.
// Not checked: the history of cuts, merges and wires (parent and child edges, vertices and uses),
// the isolated vertices of domains, volumes, regions and their face and domain uses.
#pragma once

#include <gtest/gtest.h>

class VyrQelTopManager;

// Success when every check holds; otherwise the list of problems found, one a line.
::testing::AssertionResult TopologyIsSound(const VyrQelTopManager& manager);

// Records a non-fatal failure of the calling test, with the problems, when a check does not hold.
#define ExpectTopologySound(manager) EXPECT_TRUE(TopologyIsSound(manager))

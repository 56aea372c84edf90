// The cut of an edge alone into points, to a sag, a step (0: none) and an angle, from its start
// vertex to its end vertex: what the body's tessellation gives a wire edge. Private.
#pragma once

#include <array>
#include <vector>

class VyrEdge;

std::vector<std::array<double, 3>> VyrCutEdgeAlone(const VyrEdge& edge, double sag, double step,
                                                   double angle);

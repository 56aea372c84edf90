// A test studio of vertex partitions (each with its node) and edge partitions on polylines, for the
// tests of what works on edges: the 1D mesher and the distribution specifications.
#pragma once

#include "VyrTestStudio.h"

#include <array>
#include <vector>

class VyrIQelStPartition;
class VyrQelExtIStPartition0D;
class VyrQelExtIStPartition1D;

struct VyrTestEdgeStudio
{
  using Point = std::array<double, 3>;

  // A vertex partition of the studio with one node at `at`.
  VyrQelExtIStPartition0D* Vertex(unsigned int tag, const Point& at);
  // `ends` may be empty (a loop without vertex) or two vertices (the same one twice for a loop); a
  // polyline that ends where it starts makes a closed curve.
  VyrQelExtIStPartition1D* Edge(unsigned int tag, const std::vector<Point>& polyline,
                                std::vector<VyrIQelStPartition*> ends);
  // A straight edge from `a` to `b` between two new vertices, tagged tag * 10 + 1 and + 2.
  VyrQelExtIStPartition1D* Segment(unsigned int tag, const Point& a, const Point& b);

  VyrTestStudio test;
};

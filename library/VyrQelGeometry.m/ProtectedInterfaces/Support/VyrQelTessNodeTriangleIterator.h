// Turns around one node of the support: every triangle that holds the node, across faces and across
// the sheets of a non-manifold edge, each once.
//
// The start triangle comes first. A turn goes one way until it closes or meets a free side, then the
// other way from the start; crossing a reversed side turns the direction over. The walk is bounded by
// the support's triangle count, so that a damaged mesh cannot make it endless.
#pragma once

#include <cstdint>
#include <vector>

#include "VyrQelTessTriangleEdge.h"

struct VyrQelTessTriangle;

class VyrQelTessNodeTriangleIterator
{
public:
  // centre is the local index 0 to 2 of the node in the start triangle (3 is taken as 0).
  VyrQelTessNodeTriangleIterator(VyrQelTessTriangle* start, int centre);
  ~VyrQelTessNodeTriangleIterator();

  VyrQelTessNodeTriangleIterator(const VyrQelTessNodeTriangleIterator&) = delete;
  VyrQelTessNodeTriangleIterator& operator=(const VyrQelTessNodeTriangleIterator&) = delete;

  // The next triangle around the node and the side along which the turn goes on; null at the end.
  VyrQelTessTriangle* Next(int& side);
  // The same restricted to triangles of current faces; the start triangle is always returned first.
  VyrQelTessTriangle* NextOnCurrentFaces(int& side);

private:
  enum class Phase : std::int32_t { NotStarted = 0, FirstWay = 1, SecondWay = 2 };

  VyrQelTessTriangle* Step(int& side, bool currentOnly);
  VyrQelTessTriangle* Restart(int& side);
  void PushBranches(VyrQelTessTriangle* triangle, int side, bool currentOnly);
  void PopBranch();
  VyrQelTessTriangle* Count(VyrQelTessTriangle* triangle, int& side);

  VyrQelTessTriangle* _start;
  int _centre;  // local index of the centre node in the start triangle
  VyrQelTessTriangle* _current = nullptr;
  int _referenceSide;
  int _side;
  int _direction = 1;
  Phase _phase = Phase::NotStarted;
  std::vector<VyrQelTessTriangleEdge> _branches;  // grows by 50 entries when full
  int _limit;
  int _steps = 0;
};

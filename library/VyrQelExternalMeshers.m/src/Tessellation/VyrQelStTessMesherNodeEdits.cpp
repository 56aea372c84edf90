// The node edits of the matching of a tessellation with a boundary mesh: a triangle's normal, the
// contour groups of a partition, and a node replaced, an edge split at a node, nodes collapsed or
// merged, and a node moved when the triangles around it stay unflipped.
#include "VyrQelStTessMesher.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelTessMesherTools.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// Compared with the dot product of two unit normals: about the cosine of 135 degrees, so a turn of
// 120 degrees (-0.5) passes and one of 140 degrees (-0.77) is refused.
constexpr double kFlippedNormal = -0.707;   // a merge may not turn a triangle further than this
// Also a cosine: every two normals around the moved node must stay within about 66 degrees of each
// other.
constexpr double kAcceptedNormal = 0.4;     // the worst pair of normals a node move may leave
using Point = VyrQelTessMesherTools::Point;
// Pointers to static functions, so that the helpers read like free functions below.
constexpr auto* FacesOf = &VyrQelTessMesherTools::FacesOf;
constexpr auto* NodesOf = &VyrQelTessMesherTools::NodesOf;
constexpr auto* At = &VyrQelTessMesherTools::At;
constexpr auto* EdgeBetween = &VyrQelTessMesherTools::EdgeBetween;
constexpr auto* TrianglesAround = &VyrQelTessMesherTools::TrianglesAround;
constexpr auto* Corners = &VyrQelTessMesherTools::Corners;

// The worst pair of unit normals among the triangles (1 with fewer than two).
double WorstNormalPairOf(const std::vector<VyrQelStObject*>& triangles, const VyrQelStNode* node, const Point* position)
{
  // With a null position the triangles are measured as they stand; otherwise the node is taken to
  // be at the position, and the mesh is not touched.
  std::vector<Point> normals;
  for (VyrQelStObject* triangle : triangles)
  {
    const std::array<Point, 3> c = Corners(triangle, node, position);
    double n[3];
    VyrQelStTessMesher::ComputeNormal(c[0].data(), c[1].data(), c[2].data(), n);
    normals.push_back({n[0], n[1], n[2]});
  }
  double worst = 1.0;
  for (std::size_t i = 0; i < normals.size(); ++i)
    for (std::size_t j = i + 1; j < normals.size(); ++j)
      worst = std::min(worst, VyrMathVector(normals[i].data()).Dot(normals[j].data()));
  // Rounding can push the dot product of two equal unit normals just above 1, for which the acos
  // in CheckNodeMove would give NaN.
  return std::clamp(worst, -1.0, 1.0);
}
}  // namespace

// Static operations ---------------------------------------------------------------------------------

void VyrQelStTessMesher::ComputeNormal(const double p0[3], const double p1[3], const double p2[3], double normal[3])
{
  // The normal follows the right-hand rule: (0,0,0), (2,0,0), (0,3,0) gives (0,0,1), and swapping
  // the last two points reverses it. Comparisons between triangles therefore depend on a
  // consistent corner order.
  double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  // With unit sides the length of the cross product is the sine of the corner angle, whatever the
  // size of the triangle.
  VyrQelMath::Normalize(u);
  VyrQelMath::Normalize(v);
  normal[0] = u[1] * v[2] - u[2] * v[1];
  normal[1] = u[2] * v[0] - u[0] * v[2];
  normal[2] = u[0] * v[1] - u[1] * v[0];
  VyrQelMath::Normalize(normal);
}

// Returns 0 with one node list per border loop, except that two loops pinched at a single node
// come out as one list. Returns 1 with the list empty when the contours cannot be computed.
int VyrQelStTessMesher::ComputeContourGroups(VyrIQelStPartition* partition, const VyrQelStListOfObjects& faces,
                                             std::vector<std::vector<VyrQelStNode*>>& contours)
{
  contours.clear();
  VyrQelStListOfObjects nodes(10);
  int count = 0;
  int* starts = nullptr;
  const HRESULT computed = VyrQelExtIStPartition2D::ComputeContours(partition, faces, nodes, count, starts);
  // Takes the array before the result is tested, so that it is released on the failure path too.
  const std::unique_ptr<int[]> owned(starts);
  if (FAILED(computed))
    return 1;
  std::vector<std::vector<VyrQelStNode*>> loops;
  for (int c = 0; c < count; ++c)
  {
    // Loop c holds the nodes from starts[c] up to, but not including, starts[c + 1]: starts of 0,
    // 4, 7 give loops of four and three nodes.
    std::vector<VyrQelStNode*> loop;
    for (int i = starts[c]; i < starts[c + 1]; ++i)
      loop.push_back(static_cast<VyrQelStNode*>(nodes[i]));
    loops.push_back(loop);
  }
  // Contours that share a node fall into one group; the smaller group joins the larger.
  std::vector<int> group(loops.size());
  // Invariant of the merging: group[c] is the index of the one list in members that contains c. A
  // list that was absorbed is left empty.
  std::vector<std::vector<int>> members(loops.size());
  for (std::size_t c = 0; c < loops.size(); ++c)
  {
    group[c] = static_cast<int>(c);
    members[c] = {static_cast<int>(c)};
  }
  std::unordered_map<VyrQelStNode*, int> owner;
  for (std::size_t c = 0; c < loops.size(); ++c)
    for (VyrQelStNode* node : loops[c])
    {
      // The map keeps the first loop that met the node, not its group. The group is looked up
      // again each time, so earlier merges need no update of the map.
      const auto [it, fresh] = owner.emplace(node, static_cast<int>(c));
      if (fresh || group[static_cast<std::size_t>(it->second)] == group[c])
        continue;
      int big = group[static_cast<std::size_t>(it->second)];
      int small = group[c];
      if (members[static_cast<std::size_t>(small)].size() > members[static_cast<std::size_t>(big)].size())
        std::swap(big, small);
      // Appending while iterating is sound because big and small differ here: the test above skips
      // loops already in the same group.
      for (int moved : members[static_cast<std::size_t>(small)])
      {
        group[static_cast<std::size_t>(moved)] = big;
        members[static_cast<std::size_t>(big)].push_back(moved);
      }
      members[static_cast<std::size_t>(small)].clear();
    }
  std::vector<bool> done(loops.size(), false);
  for (std::size_t c = 0; c < loops.size(); ++c)
  {
    if (done[c])
      continue;
    std::vector<int> mates = members[static_cast<std::size_t>(group[c])];
    // Puts the loop with the lower index first, so the joined order does not depend on which group
    // absorbed the other.
    std::sort(mates.begin(), mates.end());
    // Only a pair of loops is a case for joining. Groups of three or more, and pairs sharing
    // several nodes, are output loop by loop.
    if (mates.size() == 2)
    {
      const std::vector<VyrQelStNode*>& first = loops[static_cast<std::size_t>(mates[0])];
      const std::vector<VyrQelStNode*>& second = loops[static_cast<std::size_t>(mates[1])];
      std::vector<VyrQelStNode*> shared;
      for (VyrQelStNode* node : first)
        if (std::find(second.begin(), second.end(), node) != second.end() &&
            std::find(shared.begin(), shared.end(), node) == shared.end())
          shared.push_back(node);
      if (shared.size() == 1)
      {
        // A pinched border: both loops start at the shared node, the first followed by the second.
        std::vector<VyrQelStNode*> joined;
        // Loops (a, s, b) and (c, d, s) sharing s give (s, b, a, s, c, d): the shared node appears
        // twice, once at the start of each part.
        for (const std::vector<VyrQelStNode*>* loop : {&first, &second})
        {
          const auto at = std::find(loop->begin(), loop->end(), shared[0]);
          joined.insert(joined.end(), at, loop->end());
          joined.insert(joined.end(), loop->begin(), at);
        }
        contours.push_back(joined);
        // Marks the partner as well, or its nodes would be output a second time when the outer
        // loop reaches it.
        done[static_cast<std::size_t>(mates[0])] = done[static_cast<std::size_t>(mates[1])] = true;
        continue;
      }
    }
    contours.push_back(loops[c]);
    done[c] = true;
  }
  return 0;
}

int VyrQelStTessMesher::ReplaceNode(VyrQelStNode* old, VyrQelStNode* replacement)
{
  if (!_partition || !old || !replacement)
    return 1;
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  if (!triangle)
    return 1;
  for (VyrQelStObject* face : TrianglesAround(old, _partition))
  {
    std::vector<VyrQelStNode*> nodes = NodesOf(face);
    if (nodes.size() != 3)
      continue;
    // Replaces in place, so the corner order, and with it the side the triangle faces, is kept.
    std::replace(nodes.begin(), nodes.end(), old, replacement);
    RemoveFromFaceGrid(face);
    VyrQelStObject* created = nullptr;
    _partition->CreateObject(triangle, 3, nodes.data(), created, 1);
  }
  // Comes last because the loop above still reads old among the corners of each face.
  VyrQelStObject::Remove(old);
  return 0;
}

// Cuts the single triangle on a border edge in two at the node. Returns 1 without touching the
// mesh if the edge belongs to another partition or does not have exactly one face.
int VyrQelStTessMesher::SplitEdgeAtNode(VyrQelStEdge* edge, VyrQelStNode* node)
{
  const std::vector<VyrQelStObject*> faces = FacesOf(edge);
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  // An edge of the 1D mesh around is never cut here: only the partition's own edges are.
  if (!_partition || !node || !edge || edge->GetPartition() != _partition || faces.size() != 1 || !triangle)
    return 1;
  // Corners and ends are copied out now, as the edge is removed before the new triangles are made.
  std::vector<VyrQelStNode*> corners = NodesOf(faces[0]);
  const std::vector<VyrQelStNode*> ends = NodesOf(edge);
  if (corners.size() != 3 || ends.size() != 2)
    return 1;
  // Turn the triangle so that it reads (o, p, q) with (p, q) the edge.
  while (std::find(ends.begin(), ends.end(), corners[0]) != ends.end())
    std::rotate(corners.begin(), corners.begin() + 1, corners.end());
  if (std::find(ends.begin(), ends.end(), corners[1]) == ends.end() ||
      std::find(ends.begin(), ends.end(), corners[2]) == ends.end())
    return 1;
  RemoveFromFaceGrid(faces[0]);
  VyrQelStObject::Remove(edge);
  // Both halves keep the turn of the original. Corners (4, 9, 7) with edge 4-7 are rotated to (9,
  // 7, 4), giving (9, 7, node) and (9, node, 4).
  VyrQelStNode* first[3] = {corners[0], corners[1], node};
  VyrQelStNode* second[3] = {corners[0], node, corners[2]};
  VyrQelStObject* created = nullptr;
  if (FAILED(_partition->CreateObject(triangle, 3, first, created, 1)) || !created)
    return 1;
  if (FAILED(_partition->CreateObject(triangle, 3, second, created, 1)) || !created)
    return 1;
  return 0;
}

// Draws the listed nodes together into one new node, then closes the gap between a, b and that
// node with a triangle.
int VyrQelStTessMesher::CollapseNodes(const std::vector<VyrQelStNode*>& nodes, VyrQelStNode* a, VyrQelStNode* b)
{
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  if (!_partition || nodes.empty() || !a || !b || !triangle)
    return 1;
  // Only the two ends of the list set the position, so their order in the list matters; a single
  // node gives its own position.
  const Point first = At(nodes.front());
  const Point last = At(nodes.back());
  const double middle[3] = {0.5 * (first[0] + last[0]), 0.5 * (first[1] + last[1]), 0.5 * (first[2] + last[2])};
  std::unique_ptr<VyrQelPointOnSupport> point(_partition->CreatePoint());
  if (!point)
    return 1;
  point->SetCoordinates(middle);
  point->LocateOnSupport(nullptr, 0);
  VyrQelStNode* centre = nullptr;
  if (FAILED(_partition->CreateNode(point.get(), centre)) || !centre)
    return 1;
  for (VyrQelStNode* node : nodes)
  {
    // Once one node has been replaced, its edge to the next listed node runs from centre to that
    // node. Replacing that node too would give the triangles on this edge centre twice, so they go
    // first.
    if (VyrQelStEdge* edge = EdgeBetween(node, centre))
    {
      for (VyrQelStObject* face : FacesOf(edge))
        RemoveFromFaceGrid(face);
      VyrQelStObject::Remove(edge);
    }
    ReplaceNode(node, centre);
  }
  // The filling triangle needs a free side to attach to: a second face on this edge would leave no
  // room for it.
  const std::vector<VyrQelStObject*> faces = FacesOf(EdgeBetween(a, centre));
  if (faces.size() != 1)
    return 1;
  const std::vector<VyrQelStNode*> corners = NodesOf(faces[0]);
  if (corners.size() != 3)
    return 1;
  // Neighbours must run along their common side in opposite directions. If the existing face goes
  // from a to centre, the fill (a, b, centre) goes from centre to a; otherwise a and b change
  // places.
  const auto at = std::find(corners.begin(), corners.end(), a) - corners.begin();
  const bool forward = corners[static_cast<std::size_t>((at + 1) % 3)] == centre;
  VyrQelStNode* fill[3] = {forward ? a : b, forward ? b : a, centre};
  VyrQelStObject* created = nullptr;
  return SUCCEEDED(_partition->CreateObject(triangle, 3, fill, created, 1)) && created ? 0 : 1;
}

// Tests moving x onto t without changing the mesh; 1 allows it, 0 refuses. When the edge x-t has a
// single face, inner receives its third corner if no edge at that corner is free, and it may be
// set even when the answer is 0.
int VyrQelStTessMesher::CanMergeNodes(VyrQelStNode* x, VyrQelStNode* t, VyrQelStNode*& inner)
{
  inner = nullptr;
  const std::vector<VyrQelStObject*> shared = FacesOf(EdgeBetween(x, t));
  if (shared.size() == 1)
  {
    const std::vector<VyrQelStNode*> corners = NodesOf(shared[0]);
    for (VyrQelStNode* corner : corners)
      if (corners.size() == 3 && corner != x && corner != t)
      {
        bool free = false;
        short n = 0;
        VyrQelStObject** edges = corner->GetSons(n);
        for (int i = 0; edges && i < n && !free; ++i)
          free = edges[i] && FacesOf(edges[i]).size() == 1;
        if (!free)
          inner = corner;
      }
  }
  const Point target = At(t);
  for (VyrQelStObject* face : TrianglesAround(x, _partition))
  {
    // Faces holding both x and t would collapse to a line in the merge, so they are not tested.
    if (std::find(shared.begin(), shared.end(), face) != shared.end())
      continue;
    for (VyrQelStNode* other : NodesOf(face))
    {
      if (other == x)
        continue;
      const std::vector<VyrQelStObject*> existing = FacesOf(EdgeBetween(t, other));
      if (existing.empty() && !EdgeBetween(t, other))
        continue;
      int common = 0;
      for (VyrQelStObject* each : existing)
        common += std::find(shared.begin(), shared.end(), each) != shared.end() ? 1 : 0;
      // The merge lays x-other over t-other, which may carry two faces at most. Two existing
      // faces, one of them shared and so vanishing, make 2 + 1 - 1 = 2 and pass; with none shared
      // the count is 3.
      if (static_cast<int>(existing.size()) + 1 - common > 2)
        return 0;
    }
    const std::array<Point, 3> before = Corners(face, nullptr, nullptr);
    const std::array<Point, 3> after = Corners(face, x, &target);
    double n0[3];
    double n1[3];
    ComputeNormal(before[0].data(), before[1].data(), before[2].data(), n0);
    ComputeNormal(after[0].data(), after[1].data(), after[2].data(), n1);
    if (n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2] < kFlippedNormal)
      return 0;
  }
  return 1;
}

int VyrQelStTessMesher::CheckNodeMove(VyrQelStNode* node, const double position[3], double& angle)
{
  // Stays at 180 when the node has no triangles, together with the answer 0.
  angle = 180.0;
  const std::vector<VyrQelStObject*> triangles = TrianglesAround(node, _partition);
  if (triangles.empty())
    return 0;
  const Point moved = {position[0], position[1], position[2]};
  const double before = WorstNormalPairOf(triangles, node, nullptr);
  const double after = WorstNormalPairOf(triangles, node, &moved);
  angle = std::acos(after) * 180.0 / M_PI;
  // The move must be good enough and no worse than now: from 0.2 to 0.5 is accepted with an angle
  // of 60 degrees, from 0.2 to 0.35 or from 0.6 to 0.5 is refused. The angle is set in either
  // case.
  return after > kAcceptedNormal && after >= before ? 1 : 0;
}

// The node takes a copy of its point moved to the position and located again.
void VyrQelStTessMesher::MoveNode(VyrQelStNode* node, const double position[3])
{
  std::unique_ptr<VyrQelPointOnSupport> point(node->GetPosition() ? node->GetPosition()->Clone() : nullptr);
  if (!point)
    return;
  // The coordinates must be set before locating, since the search for the place on the support
  // starts from the new position.
  point->SetCoordinates(position);
  auto* flat = dynamic_cast<VyrQel2DPointOnSupport*>(point.get());
  // The grid search needs a 2D point and an existing triangle grid; in every other case the
  // general location is used.
  if (flat && point->Is2DPointOnSupport() && _triangleGrid)
    flat->LocateOnSupportFromGrid(_triangleGrid.get(), nullptr);
  else
    point->LocateOnSupport(nullptr, 0);
  node->SetPosition(point.get());
}

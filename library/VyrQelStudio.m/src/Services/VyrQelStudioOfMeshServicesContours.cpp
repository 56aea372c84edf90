// Contour partitions of a work studio: a closed loop of main nodes becomes edge partitions joined
// at vertex partitions, reusing the partitions that the loop already follows and splitting it at
// its corners; the free nodes inside a set of contours.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kRightAngle = 90.0;
constexpr double kSharpTolerance = 30.0;  // degrees either side of a right angle
// Rounding slack on the sharp range, so that its ends (60 and 120 degrees) stay in it when the
// coordinates carry rounding errors.
constexpr double kSharpSlack = 1e-9;
// Number of sharp corners from which the verbose trace reports them; it has no effect on the
// partitions built.
constexpr int kManyCorners = 4;
constexpr double kInsideTolerance = 1e-6;

// Gives -1 for a null object or one without partition, so that tests against 0 or 2 simply fail.
int DimensionOf(const VyrQelStObject* object)
{
  VyrIQelStPartition* partition = object ? object->GetPartition() : nullptr;
  return partition ? partition->GetDimension() : -1;
}

// The main node's address is the key under which its copy is looked up in the work studio. A null
// node gives null.
VyrQelStNode* CopyIn(VyrIQelStudio* work, VyrQelStObject* main)
{
  return main ? work->FindStNode(static_cast<void*>(main)) : nullptr;
}

// Accepts null ends and answers null, which lets callers pass the results of CopyIn directly.
VyrQelStEdge* EdgeBetween(VyrQelStObject* a, VyrQelStObject* b)
{
  if (!a || !b)
    return nullptr;
  VyrQelStObject* ends[2] = {a, b};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

int FaceCount(const VyrQelStObject* edge)
{
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  int count = 0;
  for (int i = 0; sons && i < n; ++i)
    count += sons[i] && sons[i]->GetDimension() == 2;
  return count;
}

// Whether the two edges' directions make an angle within the sharp range about a right angle.
bool MakeASharpCorner(const VyrQelStEdge* first, const VyrQelStEdge* second)
{
  double a[3];
  double b[3];
  // An edge without length has no direction, so it makes no corner.
  if (first->Direction(a) <= 0.0 || second->Direction(b) <= 0.0)
    return false;
  // Rounding can push the product of two unit vectors just past 1, where acos returns NaN.
  const double cosine = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0);
  const double angle = std::acos(cosine) * 180.0 / M_PI;
  // Directions at 60 degrees differ from 90 by 30 and are sharp; a straight run at 0 degrees
  // differs by 90 and is not. Reversing one edge turns 60 into 120, which is just as far from 90,
  // so the way the edges are stored does not matter.
  return std::fabs(angle - kRightAngle) <= kSharpTolerance + kSharpSlack;
}

// The main nodes of a work partition's first two nodes (its vertices' nodes when it has fewer
// than two of its own).
std::vector<VyrQelStObject*> FirstMainNodes(VyrIQelStPartition* partition)
{
  VyrQelStListOfObjects nodes(8);
  VyrQelExtIStPartition1D::GetAllNodes(partition, nodes);
  std::vector<VyrQelStObject*> mains;
  // Stops at two because two successive nodes are enough to tell the direction. The result can be
  // shorter, and callers then fall back to orientation 1.
  for (int i = 0; i < nodes.GetNumberOf() && mains.size() < 2; ++i)
    if (nodes[i])
      mains.push_back(static_cast<VyrQelStObject*>(nodes[i]->GetExported()));
  return mains;
}

void AppendOnce(VyrQelStListOfPartitions& partitions, VyrRawCollint& orientations, VyrIQelStPartition* partition,
                int orientation)
{
  // Keeps the two lists parallel, with one orientation per partition. A partition met again keeps
  // the orientation it was first given.
  if (partitions.IsIn(partition))
    return;
  partitions.Add(partition);
  orientations.Append(orientation);
}

// The partition of the main node's copy, or of a new vertex partition built on it.
HRESULT MakeCorner(VyrIQelStudio* work, VyrQelStNode* node)
{
  VyrQelStNode* copy = CopyIn(work, node);
  // A node already copied can serve as a corner only if its copy lies on a vertex partition; on
  // any other, the corner cannot be made.
  if (copy)
    return DimensionOf(copy) == 0 ? S_OK : E_FAIL;
  unsigned int counter = work->GetNumberOfPartitions(-1);
  VyrQelExtIStPartition0D* vertex = nullptr;
  if (FAILED(VyrQelExtIStPartition0D::BuildPartition(work, node, vertex, &counter)) || !vertex)
    return E_FAIL;
  // Records the main partition on the new vertex, as BuildEdgePartition does for its edge
  // partition.
  vertex->SetExported(node->GetPartition());
  return S_OK;
}

// A new edge partition of the work studio on main nodes, between the given vertices, on the
// curve of the main edge's partition when that is an edge partition.
HRESULT BuildEdgePartition(VyrIQelStudio* work, const VyrQelStListOfObjects& nodes, int vertexCount,
                           VyrIQelStPartition* const* vertices, VyrQelStEdge* mainEdge,
                           VyrIQelStPartition*& built)
{
  // Cleared first, so the caller sees null on failure.
  built = nullptr;
  VyrIQelStPartition* mainPartition = mainEdge->GetPartition();
  VyrQelTessCurve* curve = nullptr;
  // Only an edge partition supplies a curve. For an edge inside a face partition the curve stays
  // null and the new partition is built from the nodes alone.
  if (mainPartition && mainPartition->GetDimension() == 1)
    if (auto* line = dynamic_cast<VyrQelExtIStPartition1D*>(mainPartition->GetImpl()))
      curve = line->GetCurve();
  unsigned int counter = work->GetNumberOfPartitions(-1);
  VyrQelExtIStPartition1D* partition = nullptr;
  VyrQelExtIStPartition1D::BuildPartition(work, vertexCount, vertices, nodes, curve, partition, &counter);
  // Success is judged by the partition obtained and its own check, not by the return value of the
  // build.
  if (!partition || partition->Check() != 0)
  {
    VyrQelTraceServices::_Print->TraPrint("Failed to create 1d partition !!!\n");
    return E_FAIL;
  }
  partition->SetExported(mainPartition);
  built = partition;
  return S_OK;
}

// The reuse test: every node lies on a meshed vertex or edge partition whose copy, if any, is a
// numbered partition of the same dimension, and all nodes of these partitions lie on the contour.
bool FollowsExistingPartitions(VyrIQelStudio* work, const VyrQelStListOfObjects& contour,
                               VyrQelStListOfPartitions& collected)
{
  for (VyrQelStObject* node : contour)
  {
    VyrIQelStPartition* partition = node ? node->GetPartition() : nullptr;
    // A null node or one without partition is passed over; it does not make the test fail.
    if (!partition)
      continue;
    // The dimension first: the mesh state of a face partition walks all its faces, and the test
    // fails on such a partition whatever its state.
    if (partition->GetDimension() > 1 || partition->GetMeshState() != VyrQelStMeshMeshed)
      return false;
    if (VyrIQelStPartition* copy = work->FindStPartition(partition))
      if (copy->GetTag() == 0 || copy->GetDimension() != partition->GetDimension())
        return false;
    // A partition that the contour follows just in part has nodes off the contour, so the test
    // fails and the contour is split afresh by its corners.
    VyrQelStListOfObjects own(16);
    partition->GetComposition(VyrQelStTypeNode, own);
    for (VyrQelStObject* other : own)
      if (!contour.IsIn(other))
        return false;
    // Partitions are listed once, in the order the contour meets them. The list may be partly
    // filled when the test fails, so it is meaningful only on true.
    collected.FindOrAdd(partition);
  }
  return true;
}

// +1 when `second` follows `first` in the cyclic sequence of n items, -1 otherwise (also when
// either is not in it).
int CyclicOrientation(int first, int second, int n)
{
  // In a ring of 5, positions 4 then 0 give 1 because they wrap, while 2 then 1 and 0 then 4 give
  // -1.
  if (first < 0 || second < 0)
    return -1;
  return second == first + 1 || (first == n - 1 && second == 0) ? 1 : -1;
}
}  // namespace

// Tries three ways in turn: import the partitions the contour follows, cut it into segments
// between two or more corners, or treat it as one closed loop. Results are appended to both lists,
// which stay parallel, so that several contours can be gathered by successive calls.
HRESULT VyrQelStudioOfMeshServices::BuildContour(VyrIQelStudio* work, VyrQelStListOfObjects& contour,
                                                 VyrQelStListOfPartitions& partitions, VyrRawCollint& orientations)
{
  const int n = contour.GetNumberOf();
  if (!work || n < 3)
    return E_INVALIDARG;

  VyrQelStListOfPartitions existing;
  if (FollowsExistingPartitions(work, contour, existing))
  {
    for (VyrIQelStPartition* source : existing)
    {
      // Vertex partitions took part in the test, but just the edge partitions are imported and
      // reported.
      if (source->GetDimension() != 1)
        continue;
      unsigned int counter = work->GetNumberOfPartitions(-1);
      VyrIQelStPartition* copy = nullptr;
      VYR_TRY(work->Import(source, copy, 0, 1, &counter));
      if (!copy)
        return VYR_FAIL("the import of an edge partition of the contour made no copy");
      const std::vector<VyrQelStObject*> mains = FirstMainNodes(copy);
      // The copy's first two nodes are traced back to main nodes, and their order round the
      // contour gives the orientation.
      const int orientation =
          mains.size() < 2 ? 1 : CyclicOrientation(contour.Find(mains[0]), contour.Find(mains[1]), n);
      partitions.Add(copy);
      orientations.Append(orientation);
    }
    return S_OK;
  }

  // Corners, in contour order.
  std::vector<int> corners;
  int sharp = 0;
  for (int i = 0; i < n; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(contour[i]);
    VyrQelStObject* previous = contour[i == 0 ? n - 1 : i - 1];
    VyrQelStObject* next = contour[i == n - 1 ? 0 : i + 1];
    VyrQelStEdge* before = EdgeBetween(previous, node);
    VyrQelStEdge* after = EdgeBetween(node, next);
    const int dimension = DimensionOf(node);
    bool isSharp = false;
    // The angle is tested only at a node inside a face partition; elsewhere a corner comes from
    // the partitions themselves.
    if (before && after && dimension == 2)
    {
      isSharp = MakeASharpCorner(before, after);
      sharp += isSharp;
    }
    VyrQelStNode* copy = CopyIn(work, node);
    const bool vertexCopy = copy && DimensionOf(copy) == 0;
    // A node is passed over only if nothing marks it: no vertex in either studio, not external,
    // both its edges present and on its own partition with equal face counts, and no sharp angle.
    // One failed condition makes it a corner, for instance where the contour leaves an edge
    // partition for a face partition.
    if (!vertexCopy && dimension != 0 && !node->IsExternal() && before && after &&
        before->GetPartition() == node->GetPartition() && after->GetPartition() == node->GetPartition() &&
        FaceCount(before) == FaceCount(after) && !isSharp)
      continue;
    // Vertices must exist before the segments are built, since each new edge partition is attached
    // to the vertex partitions at its two ends.
    if (!vertexCopy)
      VYR_TRY(MakeCorner(work, node));
    corners.push_back(i);
  }
  if (sharp >= kManyCorners && work->GetVerboseMode())
    VyrQelTraceServices::_Print->TraPrint("\n***Domain defined with %d corners***\n", sharp);

  if (corners.size() >= 2)
  {
    for (std::size_t k = 0; k < corners.size(); ++k)
    {
      const int a = corners[k];
      // The last corner is joined to the first one, so the segments cover the whole contour.
      const int b = corners[(k + 1) % corners.size()];
      VyrQelStListOfObjects segment(16);
      // Collects the nodes from one corner to the next, both included. With n = 6 and corners at 1
      // and 4, the segments are 1, 2, 3, 4 and 4, 5, 0, 1.
      for (int i = a;; i = (i + 1) % n)
      {
        segment.Add(contour[i]);
        if (i == b && segment.GetNumberOf() > 1)
          break;
      }
      VyrQelStEdge* mainEdge = EdgeBetween(segment[0], segment[1]);
      if (!mainEdge)
        return VYR_FAIL("no mesh edge joins two nodes of the contour");
      VyrIQelStPartition* partition = nullptr;
      // When the first two nodes are already joined by an edge in the work studio, its partition
      // is reused, so that a side shared with an earlier contour is not built twice.
      if (VyrQelStEdge* workEdge = EdgeBetween(CopyIn(work, segment[0]), CopyIn(work, segment[1])))
      {
        partition = workEdge->GetPartition();
        if (!partition || partition->GetDimension() != 1)
          return VYR_FAIL("the work edge along the contour lies on no edge partition");
      }
      else
      {
        VyrQelStNode* first = CopyIn(work, contour[a]);
        VyrQelStNode* last = CopyIn(work, contour[b]);
        if (!first || !last || !first->GetPartition() || !last->GetPartition())
          return VYR_FAIL("a corner of the contour has no copy on a partition");
        // Given in contour order, to match the order of the segment's nodes.
        VyrIQelStPartition* vertices[2] = {first->GetPartition(), last->GetPartition()};
        VYR_TRY(BuildEdgePartition(work, segment, 2, vertices, mainEdge, partition));
      }
      const std::vector<VyrQelStObject*> mains = FirstMainNodes(partition);
      // Positions in the segment decide: if the partition's second node comes before its first, it
      // runs against the contour and gets -1. If either node is not in the segment, the
      // orientation stays 1.
      int orientation = 1;
      if (mains.size() == 2 && segment.Find(mains[1]) >= 0 && segment.Find(mains[0]) >= 0 &&
          segment.Find(mains[1]) < segment.Find(mains[0]))
        orientation = -1;
      AppendOnce(partitions, orientations, partition, orientation);
    }
    return S_OK;
  }

  // One closed loop, from the corner round to it again, or the whole contour.
  VyrQelStListOfObjects loop(n + 1);
  if (corners.size() == 1)
  {
    // Rotates the contour so that the corner is at both ends: with n = 5 and the corner at 2, the
    // loop is 2, 3, 4, 0, 1, 2.
    loop.Add(contour, corners[0], n - corners[0]);
    loop.Add(contour, 0, corners[0] + 1);
  }
  else
  {
    loop.Add(contour);
    loop.Add(contour[0]);
  }
  VyrQelStListOfPartitions collected;
  for (int i = 0; i + 1 < loop.GetNumberOf(); ++i)
  {
    // Each pair of neighbours is checked here, the closing one included, before anything is built
    // on the loop.
    if (!EdgeBetween(loop[i], loop[i + 1]))
      return VYR_FAIL("no mesh edge joins two nodes of the loop");
    if (VyrQelStEdge* workEdge = EdgeBetween(CopyIn(work, loop[i]), CopyIn(work, loop[i + 1])))
    {
      VyrIQelStPartition* partition = workEdge->GetPartition();
      if (!partition || partition->GetDimension() != 1)
        return VYR_FAIL("the work edge along the loop lies on no edge partition");
      // Skips runs of edges on the same partition. A loop that starts in the middle of a partition
      // meets it again at the end, and RemoveDuplicates below takes care of that.
      if (collected.GetNumberOf() == 0 || collected[collected.GetNumberOf() - 1] != partition)
        collected.Add(partition);
    }
  }
  collected.RemoveDuplicates();
  // No work edge follows the loop yet, so one edge partition is built for all of it.
  if (collected.GetNumberOf() == 0)
  {
    VyrQelStEdge* mainEdge = EdgeBetween(loop[0], loop[1]);
    if (!mainEdge || !mainEdge->GetPartition())
      return VYR_FAIL("the loop's first edge lies on no partition");
    // A loop without corner is built with no vertices. With one corner, the same vertex partition
    // serves as both start and end.
    VyrIQelStPartition* vertices[2] = {nullptr, nullptr};
    int vertexCount = 0;
    if (corners.size() == 1)
    {
      VyrQelStNode* corner = CopyIn(work, contour[corners[0]]);
      if (!corner || !corner->GetPartition())
        return VYR_FAIL("the loop's corner has no copy on a partition");
      vertices[0] = vertices[1] = corner->GetPartition();
      vertexCount = 2;
    }
    VyrIQelStPartition* built = nullptr;
    VYR_TRY(BuildEdgePartition(work, loop, vertexCount, vertices, mainEdge, built));
    collected.Add(built);
  }
  // Leaves out the repeated last node, so that positions run round the ring once and the wrap from
  // last to first is recognised.
  const int open = loop.GetNumberOf() - 1;
  for (VyrIQelStPartition* partition : collected)
  {
    const std::vector<VyrQelStObject*> mains = FirstMainNodes(partition);
    int first = -1;
    int second = -1;
    for (int i = 0; i < open && mains.size() == 2; ++i)
    {
      if (loop[i] == mains[0] && first < 0)
        first = i;
      if (loop[i] == mains[1] && second < 0)
        second = i;
    }
    AppendOnce(partitions, orientations, partition, mains.size() < 2 ? 1 : CyclicOrientation(first, second, open));
  }
  return S_OK;
}

// Filters the candidates in place: those whose centre is outside the polygon of the contour's
// nodes are removed.
HRESULT VyrQelStudioOfMeshServices::GetNodesInContour(const VyrQelStListOfObjects& contour,
                                                      VyrQelStListOfObjects& candidates)
{
  const int n = contour.GetNumberOf();
  if (n < 3)
    return E_FAIL;
  std::vector<double> polygon(static_cast<std::size_t>(3 * n));
  for (int i = 0; i < n; ++i)
    contour[i]->GetCenter(&polygon[static_cast<std::size_t>(3 * i)]);
  double normal[3];
  // Without a normal no node can be judged, so the candidates are left as they were and the call
  // succeeds.
  if (FAILED(VyrQelMath::AverageNormal(n, polygon.data(), normal)))
    return S_OK;
  // Goes backwards so that a removal does not shift the entries still to be visited.
  for (int i = candidates.GetNumberOf() - 1; i >= 0; --i)
  {
    double centre[3];
    candidates[i]->GetCenter(centre);
    int inside = 0;
    // A test that fails counts as outside, so the node is removed.
    if (FAILED(VyrQelMath::IsInsidePolygon(centre, normal, kInsideTolerance, n, polygon.data(), inside)) ||
        inside <= 0)
      candidates.Remove(candidates[i]);
  }
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::KeepNodesInside(const VyrQelStListOfObjects& contours, int count,
                                                    const int* starts, VyrQelStListOfObjects& nodes)
{
  if (nodes.GetNumberOf() == 0)
    return S_OK;
  // Keeps the nodes that lie inside an odd number of contours. Inside the outer contour only, a
  // node is added once and stays; inside a hole as well, it is added and then removed; on an
  // island within the hole, the third contour adds it back.
  VyrQelStListOfObjects inside(nodes.GetNumberOf());
  for (int c = 0; c < count; ++c)
  {
    VyrQelStListOfObjects contour(starts[c + 1] - starts[c]);
    contour.Add(contours, starts[c], starts[c + 1] - starts[c]);
    // Each contour filters a fresh list of all the nodes, since GetNodesInContour removes entries
    // from the list it is given.
    VyrQelStListOfObjects candidates(nodes);
    VYR_TRY(GetNodesInContour(contour, candidates));
    for (VyrQelStObject* node : candidates)
      if (inside.IsIn(node))
        inside.Remove(node);
      else
        inside.Add(node);
  }
  nodes = inside;
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::BuildContours(VyrIQelStudio* work, VyrQelStListOfObjects& faces,
                                                  VyrQelStListOfObjects& nodes, VyrQelStListOfPartitions& partitions,
                                                  VyrRawCollint& orientations)
{
  if (!work || faces.GetNumberOf() == 0)
    return E_INVALIDARG;
  // Only the first face is examined. Its partition also supplies the main studio in which the
  // contours are computed.
  if (DimensionOf(faces[0]) != 2)
    return VYR_FAIL("the first object is not a face");
  VyrIQelStudio* main = faces[0]->GetPartition()->GetStudio();
  VyrQelStListOfObjects contours(faces.GetNumberOf() + 10);
  int count = 0;
  int* starts = nullptr;
  const HRESULT computed = VyrQelStComputeContours(main, faces, contours, count, starts, 0, 0);
  // Owns the offsets before the result is tested, so they are freed on every return below.
  const std::unique_ptr<int[]> release(starts);
  VYR_TRY(computed);
  // Fewer than three nodes form no contour; this is reported as S_FALSE, with the nodes and both
  // lists unchanged.
  if (contours.GetNumberOf() < 3 || !starts)
    return S_FALSE;
  // Needs all the contours together, because a hole is recognised only by counting its contour
  // along with the outer one.
  VYR_TRY(KeepNodesInside(contours, count, starts, nodes));
  // Contours are built one after the other in the same work studio, so a later one can reuse the
  // vertices and edge partitions of an earlier one. If one fails, what the previous ones added
  // remains in the lists.
  for (int c = 0; c < count; ++c)
  {
    VyrQelStListOfObjects contour(starts[c + 1] - starts[c]);
    contour.Add(contours, starts[c], starts[c + 1] - starts[c]);
    VYR_TRY(BuildContour(work, contour, partitions, orientations));
  }
  return S_OK;
}

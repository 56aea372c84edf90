// Local configurations of a studio mesh: how far nodes are from the ideal number of faces for their
// angle, the patches of triangles that quadrangles could replace, and the two entries into the boxes
// built around holes.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelStBoxAroundHoleManager.h"
#include "VyrQelStHolePartitionning.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cstdlib>
#include <memory>

namespace
{
// Largest ring tried around a triangle. The search starts at ring 0, so a triangle gets up to four
// attempts.
constexpr int kPatchRings = 3;
constexpr int kDefaultBoxMode = 2;

// Filters a node's faces down to one partition, because callers collect them without naming a
// partition.
int FacesIn(const VyrQelStListOfObjects& faces, const VyrIQelStPartition* partition)
{
  int count = 0;
  for (VyrQelStObject* face : faces)
    if (face->GetPartition() == partition)
      ++count;
  return count;
}

// |faces of the partition at the node - ideal degree for the node's angle in the partition|.
int Irregularity(VyrQelStNode* node, VyrIQelStPartition* partition, const VyrQelStListOfObjects& linked)
{
  const double angle = node->ComputeNodeAngle(partition, nullptr);
  // The absolute value keeps a surplus and a shortage from cancelling when nodes are summed: for
  // an ideal degree of 4, both 3 and 5 faces give 1.
  return std::abs(FacesIn(linked, partition) - VyrQelMath::ComputeDegree(angle, 0));
}

bool IsTriangle(const VyrQelStObject* face) { return face->GetDimension() == 2 && face->GetNbOfFathers() == 3; }

// The patch of input faces within `ring` rings of the triangle; its number of triangles.
int GrowPatch(VyrQelStObject* triangle, int ring, VyrIQelStPartition* partition, VyrQelStListOfObjects& input,
              VyrQelStListOfObjects& patch, VyrQelStListOfObjects& scratch, VyrQelStListOfObjects& linked)
{
  // Emptied before the layer search, so a failure there returns 0 with an empty patch.
  // VyrQelStFindTrias reads 0 as even, finds nothing to add and leaves this triangle.
  patch.Reset();
  scratch.Reset();
  if (FAILED(triangle->GetLayerNodes(ring, scratch, partition, 0, nullptr)))
    return 0;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(scratch))
  {
    linked.Reset();
    node->GetLinkedFaces(linked, partition);
    for (VyrQelStObject* face : linked)
      if (input.IsInFast(face))
        patch.FindOrAdd(face);
  }
  int triangles = 0;
  for (VyrQelStObject* face : patch)
    if (IsTriangle(face))
      ++triangles;
  return triangles;
}

// Whether every contour of the patch has an even number of edges; a closed patch has no contour and
// so none that is odd.
bool HasEvenContours(VyrIQelStudio* studio, VyrQelStListOfObjects& patch)
{
  VyrQelStListOfObjects edges(20);
  int count = 0;
  int* starts = nullptr;
  const HRESULT contoured = VyrQelStComputeEdgesContour(studio, patch, edges, count, starts, 0, 0);
  // Takes over the array before the first return, so each exit path frees it with delete[].
  const std::unique_ptr<int[]> release(starts);
  if (FAILED(contoured))
    return false;
  if (count == 0)
    return true;
  if (!starts)
    return false;
  // Contour c covers the edges from starts[c] up to starts[c + 1], so starts holds count + 1
  // entries. With starts {0, 4, 9} the contours have 4 and 5 edges, and the second one rejects the
  // patch.
  for (int c = 0; c < count; ++c)
    if ((starts[c + 1] - starts[c]) % 2 != 0)
      return false;
  return true;
}

// The switch object is built once, on the first call, but its state is asked for on each call.
// When it is off, the mode is kDefaultBoxMode.
int BoxMode()
{
  static const VyrSwitch mode("Mavaraible");
  return mode.IsOn() ? mode.IntValue(kDefaultBoxMode) : kDefaultBoxMode;
}
}  // namespace

// Sums the irregularity over the nodes of the partition and of its fathers, since nodes on its
// border belong to the lower-dimensional partitions. Angle and ideal degree are always taken in
// the given partition, not in the one that holds the node.
HRESULT VyrQelStComputeLocalIrregularityCount(VyrIQelStPartition* partition, int& count)
{
  count = 0;
  if (!partition)
    return E_INVALIDARG;
  VyrQelStListOfPartitions visited(10);
  VYR_TRY(partition->GetAllFathers(visited));
  // Adds the partition itself unless it already heads the list, where a second entry would count
  // its nodes twice.
  if (visited.GetNumberOf() == 0 || visited[0] != partition)
    visited.Add(partition);
  VyrQelStListOfObjects linked(10);
  for (VyrIQelStPartition* each : visited)
    for (VyrQelStObject* node = each->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      linked.Reset();
      auto* stNode = static_cast<VyrQelStNode*>(node);
      stNode->GetLinkedFaces(linked, nullptr);
      // A node without faces is passed over here, whereas the single-node overload treats it as a
      // failure.
      if (linked.GetNumberOf() == 0)
        continue;
      count += Irregularity(stNode, partition, linked);
    }
  return S_OK;
}

HRESULT VyrQelStComputeLocalIrregularityCount(VyrIQelStPartition* partition, VyrQelStNode* node, int& count)
{
  count = 0;
  if (!node || !partition)
    return E_INVALIDARG;
  VyrQelStListOfObjects linked(10);
  node->GetLinkedFaces(linked, nullptr);
  if (linked.GetNumberOf() == 0)
    return VYR_FAIL("the node has no faces");
  count = Irregularity(node, partition, linked);
  return S_OK;
}

// With patches at 0, returns the triangles found, taken from the whole studio when faces is empty.
// Otherwise returns the faces of patches that hold an even number of triangles and have even
// contours. An all-quadrangle mesh needs an even number of boundary edges, and the parity of a
// patch's boundary follows that of its triangles: two triangles sharing an edge leave 6 - 2 = 4
// boundary edges.
HRESULT VyrQelStFindTrias(VyrIQelStudio* studio, VyrQelStListOfObjects& faces, VyrQelStListOfObjects& triangles,
                          int patches)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelStListOfObjects working(faces);
  if (working.GetNumberOf() == 0)
    VYR_TRY(studio->GetAllElements(working));
  triangles.Reset();
  VyrQelStListOfObjects found(working.GetNumberOf() + 1);
  for (VyrQelStObject* face : working)
    if (face && IsTriangle(face))
      found.Add(face);
  if (!patches)
  {
    triangles = found;
    return S_OK;
  }

  // A patch needs a pair of triangles, so with fewer than two the result stays empty.
  if (found.GetNumberOf() >= 2)
  {
    VyrQelMapPtrToInt perPartition(found.GetNumberOf());
    for (VyrQelStObject* triangle : found)
    {
      int index = -1;
      // Inserts 0 for a partition seen for the first time and yields its index; the value is then
      // read and written back one higher. Three triangles in one partition take it through 1, 2
      // and 3.
      perPartition.FindOrAdd(triangle->GetPartition(), 0, index);
      int n = 0;
      perPartition.Lookup(triangle->GetPartition(), n);
      perPartition.ModifyValueAt(index, n + 1);
    }
    VyrQelStListOfObjects patch(20);
    VyrQelStListOfObjects scratch(20);
    VyrQelStListOfObjects linked(10);
    for (VyrQelStObject* triangle : found)
    {
      // A triangle already taken into an accepted patch does not start another one.
      if (triangles.IsInFast(triangle))
        continue;
      VyrIQelStPartition* partition = triangle->GetPartition();
      int inPartition = 0;
      perPartition.Lookup(partition, inPartition);
      // Patches stay inside one partition, so a triangle alone in its partition can find no
      // partner.
      if (inPartition <= 1)
        continue;
      for (int ring = 0; ring <= kPatchRings; ++ring)
      {
        const int count = GrowPatch(triangle, ring, partition, faces, patch, scratch, linked);
        // An odd number of triangles widens the search by one ring: 1 at ring 0 and 2 at ring 1
        // stops at ring 1. After kPatchRings the triangle is given up.
        if (count % 2 != 0)
          continue;
        // An even total is not enough when there are several contours: two odd ones add up to an
        // even number, so each is checked.
        if (patch.GetNumberOf() > 0 && HasEvenContours(studio, patch))
          triangles.Add(patch);
        // The first even ring settles the matter, whether or not its patch was accepted.
        break;
      }
    }
  }
  // Patches grown from different triangles can overlap in their quadrangles.
  triangles.RemoveDuplicates();
  if (VyrQelStVisu* visu = studio->GetVisu())
    for (VyrQelStObject* face : triangles)
      visu->ShowObject(face, 0, -1, 0, 0);
  return S_OK;
}

// The manager is used in a fixed order: Initialize, Compute, then Dump, which fills the six
// counters. They are zeroed first, so an early failure leaves no stale values.
HRESULT VyrQelStAnalyzeBoxAroundHoles(VyrIQelStudio* studio, int& invalid, int& notAdjusted, int& intersected,
                                      int& valid, int& washers, int& validWashers)
{
  invalid = notAdjusted = intersected = valid = washers = validWashers = 0;
  VyrQelStBoxAroundHoleManager manager(studio);
  // The box sizes need the washer layers: without them no box is built and the report would find
  // no hole at all.
  VYR_TRY(manager.Initialize(BoxMode()));
  VYR_TRY(manager.Compute(nullptr, nullptr));
  return manager.Dump(invalid, notAdjusted, intersected, valid, washers, validWashers);
}

HRESULT VyrQelStBuildBox(VyrIQelStudio* studio, VyrIQelStPartition* first, VyrIQelStPartition* second)
{
  // The trace can be null, so each use of it is guarded. The banner is printed before the studio
  // is checked and appears even when the call is refused.
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (print)
  {
    print->TraPut("\n ************************************************************ \n");
    print->TraPut(" ***              Analysis of holes boxes                 *** \n");
    print->TraPut(" ************************************************************ \n");
    print->TraPut("\n *** Debug command to display  parametrized box for a detected hole *** \n");
  }
  if (!studio)
    return E_INVALIDARG;

  VyrQelStBoxAroundHoleManager manager(studio);
  VYR_TRY(manager.Initialize(BoxMode()));
  VYR_TRY(manager.Compute(first, second));
  manager.Visualize();
  // Receives the results that Dump requires; the values are not used afterwards.
  int counts[6] = {0, 0, 0, 0, 0, 0};
  VYR_TRY(manager.Dump(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]));
  if (print)
    print->TraPrint(" \n nombre de trous : %d \n", manager.GetNumberOfBoxes());

  // A partitioning that cuts nothing is no failure of the command.
  VyrQelStHolePartitionning partitioning(studio);
  VYR_TRY(partitioning.Compute(first, second));
  // Returns plain S_OK instead of handing on the result of the partitioning.
  return S_OK;
}

// The counts on the sides of a bead's loop, the meshing of its work partition with the bead
// patterns and its quality statistics, shared by the bead and half-bead specifications.
#include "VyrQelStBeadSides.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelPatBead.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStPartitioningSpec.h"
#include "VyrQelStPatternSpec.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"

#include <algorithm>

namespace
{
// Works out how many mesh edges go on each side of a loop, then meshes and rates the result.
// Measure fills an edge's length and counts, FixFromNeighbours settles whether its count is
// imposed, and AddToSide needs both before it adds the edge to a side. TwoSidedTarget reads those
// sums and may free imposed edges, so Distribute, which passes on the same sums, belongs after it.
// MeshPattern and DumpQualityStatistics use none of the stored counts.
constexpr const char* kStatisticsTable = "RECOGNIZE_BEAD";
constexpr int kHalfBeadTip = 2;  // the node type of the half-bead's pointed end
}  // namespace

// sideStart must hold nbSides + 1 entries, as each side ends where the next begins: {0, 2, 5}
// gives the edges 0 to 1 and 2 to 4. The per-edge arrays take their size from the edge list here,
// so the list has to be filled beforehand.
VyrQelStBeadSides::VyrQelStBeadSides(VyrQelExtIStSpec& spec, VyrIQelStPartition* face,
                                     VyrQelStListOfPartitions& edges, const std::int32_t* sideStart, int nbSides,
                                     double size, int impactMode)
    : _Spec(spec), _Face(face), _Edges(edges), _Size(size), _ImpactMode(impactMode)
{
  const auto n = static_cast<std::size_t>(std::max(edges.GetNumberOf(), 0));
  lengths.assign(n, 0.0);
  computed.assign(n, 0);
  minimum.assign(n, 0);
  fixed.assign(n, 0);
  isFixed.assign(n, false);
  for (int s = 0; s < nbSides; ++s)
  {
    Side side;
    side.first = sideStart[s];
    side.last = sideStart[s + 1];
    sides.push_back(side);
  }
}

HRESULT VyrQelStBeadSides::Measure(int e)
{
  const auto k = static_cast<std::size_t>(e);
  return VyrQelStMesher1D::GetNbEdges(_Edges[e], _Size, lengths[k], computed[k], minimum[k], 0.0, 0);
}

void VyrQelStBeadSides::FixFromNeighbours(int e)
{
  const auto k = static_cast<std::size_t>(e);
  VyrIQelStPartition* edge = _Edges[e];
  if (!edge)
    return;
  // A mesh that stays: the edge is frozen, or a face beside it that keeps its mesh uses it.
  const bool meshKept = edge->GetMeshState() == VyrQelStMeshMeshed &&
                        (edge->IsFrozen() || (_ImpactMode == 0 && !edge->IsSonsEmpty(_Face)));
  // A kept mesh with no elements imposes nothing, so such an edge goes on to the test of its
  // active specification.
  if (meshKept && edge->GetNumberOf(1) != 0)
  {
    fixed[k] = edge->GetNumberOf(1);
    isFixed[k] = true;
    return;
  }
  VyrIQelStSpec* active = edge->GetActiveSpec();
  // Another specification that drives the edge decides its count. An edge that passes neither test
  // stays free.
  if (active && !edge->IsActiveSpec(&_Spec))
  {
    VyrQelStSpecCondition condition;
    active->ComputeMeshCondition(edge, condition);
    fixed[k] = condition.NbElements;
    isFixed[k] = true;
  }
}

// The sums only grow, so an edge must be added once. A fixed edge gives its imposed count, a free
// one its measured count, and nbFree keeps the number of edges that can still change.
void VyrQelStBeadSides::AddToSide(int s, int e)
{
  const auto k = static_cast<std::size_t>(e);
  Side& side = sides[static_cast<std::size_t>(s)];
  side.length += lengths[k];
  if (isFixed[k])
    side.fixedSum += fixed[k];
  else
  {
    side.freeSum += computed[k];
    ++side.nbFree;
  }
}

// Rebuilds the sums from the measured counts and leaves the length alone. A side fixed at 6 whose
// two edges measured 2 and 3 ends with fixedSum 0, freeSum 5 and nbFree 2.
void VyrQelStBeadSides::DropFixed(int s)
{
  Side& side = sides[static_cast<std::size_t>(s)];
  side.fixedSum = 0;
  side.freeSum = 0;
  side.nbFree = 0;
  for (int e = side.first; e < side.last; ++e)
  {
    const auto k = static_cast<std::size_t>(e);
    isFixed[k] = false;
    fixed[k] = 0;
    side.freeSum += computed[k];
    ++side.nbFree;
  }
}

int VyrQelStBeadSides::TwoSidedTarget(int a, int b)
{
  Side& sideA = sides[static_cast<std::size_t>(a)];
  Side& sideB = sides[static_cast<std::size_t>(b)];
  // Both sides can still adapt, so the larger demand wins: 4 fixed + 3 free against 0 + 5 gives 7.
  if (!sideA.IsFullyFixed() && !sideB.IsFullyFixed())
    return std::max(sideA.fixedSum + sideA.freeSum, sideB.fixedSum + sideB.freeSum);
  if (sideA.IsFullyFixed() && sideB.IsFullyFixed())
  {
    if (sideA.fixedSum == sideB.fixedSum)
      return sideA.fixedSum;
    // Two imposed totals that differ, such as 6 and 8, cannot both hold. Both sides are freed and
    // the larger measured sum becomes the target.
    DropFixed(a);
    DropFixed(b);
    return std::max(sideA.freeSum, sideB.freeSum);
  }
  const int f = sideA.IsFullyFixed() ? a : b;
  Side& fixedSide = sides[static_cast<std::size_t>(f)];
  const Side& other = sides[static_cast<std::size_t>(f == a ? b : a)];
  // The free side takes at least one element an edge: a fixed side below that gives way.
  if (fixedSide.fixedSum < other.fixedSum + other.nbFree)
  {
    DropFixed(f);
    return other.fixedSum + other.nbFree;
  }
  return fixedSide.fixedSum;
}

std::vector<int> VyrQelStBeadSides::FixedCounts() const
{
  std::vector<int> counts(fixed.size(), 0);
  // Free edges go out as 0, whatever their entry in fixed holds.
  for (std::size_t k = 0; k < fixed.size(); ++k)
    counts[k] = isFixed[k] ? fixed[k] : 0;
  return counts;
}

HRESULT VyrQelStBeadSides::Distribute(const int* targets, std::int32_t*& counts) const
{
  std::vector<int> sideStart;
  std::vector<int> reserveA;
  std::vector<int> reserveB;
  for (const Side& side : sides)
  {
    sideStart.push_back(side.first);
    reserveA.push_back(side.fixedSum);
    reserveB.push_back(side.nbFree);
  }
  // The closing entry gives the last side its end, so n sides make n + 1 starts; with no sides the
  // array is a single 0.
  sideStart.push_back(sides.empty() ? 0 : sides.back().last);
  const std::vector<int> fixedCounts = FixedCounts();
  int* made = nullptr;
  const HRESULT distributed = VyrQelStPatternSpec::DistributeEdgeCounts(
      lengths.data(), sideStart.data(), static_cast<int>(sides.size()), targets, reserveA.data(), reserveB.data(),
      fixedCounts.data(), made);
  // Set on failure too, so the caller must test the result before it uses the counts.
  counts = made;
  return distributed;
}

HRESULT VyrQelStBeadSides::MeshPattern(VyrQelPatBead& pattern, VyrQelPatStPartition* partition,
                                       VyrIQelStudio* workStudio, VyrQelStListOfPartitions& corners,
                                       int nbBoundaryNodes, int nbLayers, bool halfBead)
{
  if (!partition || !workStudio || nbBoundaryNodes < 1)
    return VYR_FAIL("the bead pattern needs its work partition and a meshed boundary");
  const auto n = static_cast<std::size_t>(nbBoundaryNodes);
  std::vector<VyrQelStNode*> nodes(n, nullptr);
  std::vector<int> types(n, 0);
  VYR_TRY(partition->OrderLoop(corners, nodes.data(), types.data(), nbBoundaryNodes));
  // OrderLoop writes the types, so the tip can be marked only after it; the tip is the first node
  // of the ordered loop.
  if (halfBead)
    types[0] = kHalfBeadTip;
  pattern.SetNbLayers(nbLayers);
  const int loopSize = nbBoundaryNodes;
  pattern.SetBoundary(nbBoundaryNodes, nodes.data(), types.data(), 1, &loopSize);
  if (pattern.Mesh(0) != 0)
    return VYR_FAIL("the bead pattern did not close on the face");
  // Reached only once the pattern has closed, so a failed mesh exports nothing from here.
  workStudio->Export(1);
  return S_OK;
}

HRESULT VyrQelStBeadSides::DumpQualityStatistics(VyrQelExtIStSpec& spec)
{
  VyrIQelStudio* studio = spec.GetStudio();
  VyrQelStListOfPartitions partitions(10);
  spec.GetPartitions(partitions);
  if (!studio || partitions.FilterDimension(2) != 1)
    return VYR_FAIL("the bead statistics are of one face");
  // The seven counts follow the argument order of the quality check, and kColumns must keep that
  // same order because one index reads both.
  int counts[7] = {};
  VYR_TRY(VyrQelStPartitioningSpec::CheckPartitionQuality(studio, partitions[0], counts[0], counts[1], counts[2],
                                                          counts[3], counts[4], counts[5], counts[6]));
  static constexpr struct
  {
    int column;
    const char* name;
  } kColumns[7] = {{5, "NbBads"},   {7, "MinLength"}, {8, "MaxLength"},     {9, "MinAngle"},
                   {10, "MaxAngle"}, {11, "WarpAngle"}, {12, "GaussJacobian"}};
  for (int i = 0; i < 7; ++i)
  {
    VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
    // The check above runs, and can fail the call, even when no statistics are being collected.
    if (stats && stats->IsActive())
      stats->SumColumnAttrValue(kStatisticsTable, kColumns[i].column, kColumns[i].name, counts[i], "SUM", "", 1);
  }
  return S_OK;
}

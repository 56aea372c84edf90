// The half-bead specification: the open end chosen among its three corners, counts that close the
// half-bead pattern (the open end takes the layers, the long sides a common target), the pattern
// meshing and its statistics.
#include "VyrEQelStHalfBeadSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelPatHalfBead.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelPatternMesher.h"
#include "VyrQelStBeadSides.h"
#include "VyrQelStPatternValues.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <utility>

// Meshes a face with three corners as a half-bead: a tip, two long sides and an open end facing
// the tip. CheckCorners stores the corners with the tip first, and the count step relies on that
// order, since it takes side 1, from the second corner to the third, as the open end.
// ComputeNumberOfEdges leaves one count per boundary edge in _NbEdges. UpdateMesh meshes the
// boundary before the interior, which Mesh2D builds on a temporary work partition from _Corners
// and _NbLayers.
VYR_DEFINE_EXTENSION(VyrEQelStHalfBeadSpec, VyrQelStPatternSpec, "VyrQelStudioHalfBeadSpec",
                     "VyrQelStudioHalfBeadSpec_Memory", "VyrQelStudioHalfBeadSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStHalfBeadSpec);

namespace
{
constexpr const char* kCensusName = "VyrEQelStHalfBeadSpec";
constexpr int kHalfBeadCorners = 3;
constexpr int kHalfBeadSides = 3;
constexpr int kOpenEnd = 1;         // the side from the second corner to the third
constexpr int kMaxOpenEndCount = 2;  // fixed counts above this on the open end are dropped

// Null entries and partitions of other dimensions are skipped; the result is null when the
// specification holds no face, so callers have to test it.
VyrIQelStPartition* FirstFace(VyrQelExtIStSpec& spec)
{
  VyrQelStListOfPartitions partitions(10);
  spec.GetPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
    if (partition && partition->GetDimension() == 2)
      return partition;
  return nullptr;
}
}  // namespace

VyrEQelStHalfBeadSpec::VyrEQelStHalfBeadSpec() : VyrQelStPatternSpec(kHalfBeadCorners, 1, 0, 0)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetMeshMethod(VyrString(kMeshMethod));
}

VyrEQelStHalfBeadSpec::~VyrEQelStHalfBeadSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

HRESULT VyrEQelStHalfBeadSpec::CheckCorners(VyrIQelStPartition* face)
{
  VYR_TRY(VyrQelStPatternSpec::CheckCorners(face));
  VyrQelStListOfPartitions corners(10);
  GetLocalSpecification(VyrUnicodeString("Corners"), corners);
  if (corners.GetNumberOf() != kHalfBeadCorners)
    return VYR_FAIL("a half-bead has three corners");
  VyrMathVector centers[kHalfBeadCorners];
  for (int i = 0; i < kHalfBeadCorners; ++i)
  {
    if (!corners[i])
      return VYR_FAIL("a corner of the half-bead is missing");
    VYR_TRY(corners[i]->EstimateCenter(centers[i].Data()));
  }
  const double d01 = (centers[1] - centers[0]).Norm();
  const double d12 = (centers[2] - centers[1]).Norm();
  const double d20 = (centers[0] - centers[2]).Norm();
  // The tip comes first: it faces the open end, the strictly shortest of the three distances.
  VyrQelStListOfPartitions ordered(10);
  // Indices are permuted, not the corners. With distances 0-1 = 9, 1-2 = 10 and 2-0 = 2, the last
  // is the shortest, so corner 1 is the tip and the order becomes 1, 0, 2. The given order stays
  // when 1-2 is the shortest or when two distances tie for the shortest.
  int order[kHalfBeadCorners] = {0, 1, 2};
  if (d01 > d20 && d12 > d20)
    std::swap(order[0], order[1]);
  else if (d12 > d01 && d20 > d01)
    std::swap(order[0], order[2]);
  for (int i : order)
    ordered.Add(corners[i]);
  return SetLocalSpecification(VyrUnicodeString("Corners"), ordered);
}

HRESULT VyrEQelStHalfBeadSpec::ComputeNumberOfEdges()
{
  if (_EdgesComputed)
    return S_OK;
  _Edges.Reset();
  std::free(_NbEdges);
  _NbEdges = nullptr;
  std::free(_Propagated);
  _Propagated = nullptr;
  VyrIQelStPartition* face = FirstFace(*this);
  if (!face)
    return VYR_FAIL("a half-bead specification has no face");
  _Corners.Reset();
  GetLocalSpecification(VyrUnicodeString("Corners"), _Corners);
  _NbCorners = _Corners.GetNumberOf();
  double size = 0.0;
  if (FAILED(GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size)))
    return VYR_FAIL("a half-bead specification has no size");
  int nbLayers = 0;
  // Without an "NbLayers" value, _NbLayers keeps what it already holds; only a value that was read
  // is checked against the minimum of one.
  if (VyrQelStPatternValues::ReadInt(this, "NbLayers", nbLayers))
  {
    if (nbLayers < 1)
      return VYR_FAIL("a half-bead asks for fewer than one layer");
    _NbLayers = nbLayers;
  }
  const int impactMode = GetImpactMode();

  VYR_TRY(OrderBoundaryLoop(face, _Corners, kHalfBeadSides));
  // The layer count is the total for the whole open end and each of its edges needs at least one
  // element, so three edges against two layers cannot be closed.
  if (_SideStart[kOpenEnd + 1] - _SideStart[kOpenEnd] > _NbLayers)
    return VYR_FAIL("the open end of the half-bead has more edges than layers");
  const int n = _Edges.GetNumberOf();
  VyrQelStBeadSides sides(*this, face, _Edges, _SideStart, kHalfBeadSides, size, impactMode);
  // The fixedSum and nbFree tested below are complete only once this loop has put every edge on
  // its side.
  for (int s = 0; s < kHalfBeadSides; ++s)
    for (int e = sides.sides[static_cast<std::size_t>(s)].first; e < sides.sides[static_cast<std::size_t>(s)].last;
         ++e)
    {
      VYR_TRY(sides.Measure(e));
      sides.FixFromNeighbours(e);
      sides.AddToSide(s, e);
    }
  const VyrQelStBeadSides::Side& open = sides.sides[kOpenEnd];
  // One edge fixed at 2 plus one free edge gives 3, so the fixed counts go; a single edge fixed at
  // 2 gives 2 and keeps its count.
  if (open.fixedSum + open.nbFree > kMaxOpenEndCount)
    sides.DropFixed(kOpenEnd);
  const int target = sides.TwoSidedTarget(0, 2);
  const int targets[kHalfBeadSides] = {target, _NbLayers, target};
  std::int32_t* distributed = nullptr;
  const HRESULT shared = sides.Distribute(targets, distributed);
  if (FAILED(shared))
  {
    // The array belongs to this method until _NbEdges takes it over, so the failure path has to
    // release it.
    std::free(distributed);
    return shared;
  }
  _NbEdges = distributed;
  _Propagated = static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(std::int32_t)));
  if (!_Propagated)
    return E_OUTOFMEMORY;
  // Set last, so that a failure on the way here makes the next call start the counts again.
  _EdgesComputed = 1;
  return S_OK;
}

HRESULT VyrEQelStHalfBeadSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition || !GetStudio())
    return VYR_FAIL("a half-bead specification meshes only its own face, in a studio");
  VyrIQelStPartition* face = FirstFace(*this);
  if (!face)
    return VYR_FAIL("a half-bead specification has no face");
  face->ResetAttributes();
  face->SetTopoOptimizable(0, 1);
  face->SetSmoothable(0, 1);

  // The boundary comes first because the pattern needs its node count; the optional split of large
  // angles works on the elements that Mesh2D has produced.
  int nbBoundaryNodes = 0;
  VYR_TRY(MeshBoundary(face, nbBoundaryNodes, -1.0));
  VYR_TRY(Mesh2D(face, nbBoundaryNodes));
  if (VyrQelStPatternValues::IntOr(this, "SplitMode", 0) == 1)
    VYR_TRY(VyrQelPatternMesher::SplitLargeAngles(face, true, false));
  return UpdateTimeStamp();
}

HRESULT VyrEQelStHalfBeadSpec::Mesh2D(VyrIQelStPartition* face, int nbBoundaryNodes)
{
  if (!face)
    return E_INVALIDARG;
  VYR_TRY(BuildWorkPartition(face));
  HRESULT result = S_OK;
  if (!_PatPartition)
    result = VYR_FAIL("the half-bead has no work partition");
  else
  {
    // The pattern lives only in this block, so it is gone before the work partition it refers to
    // is released. A failed result is kept until after that release.
    VyrQelPatHalfBead pattern(_PatPartition);
    result = VyrQelStBeadSides::MeshPattern(pattern, _PatPartition, _WorkStudio, _Corners, nbBoundaryNodes,
                                            _NbLayers, true);
  }
  ReleaseWorkPartition();
  if (FAILED(result))
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("VyrEQelStHalfBeadSpec::Mesh2D Partition: %d NbElement: %d  HR: %d\n",
                      static_cast<int>(face->GetTag()), face->GetNumberOf(2), static_cast<int>(result));
  return result;
}

HRESULT VyrEQelStHalfBeadSpec::DumpStatistics()
{
  return VyrQelStBeadSides::DumpQualityStatistics(*this);
}

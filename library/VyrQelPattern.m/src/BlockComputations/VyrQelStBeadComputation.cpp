// The bead computation's frame and driver: its initialisation, the run of its construction steps
// (points and curves, numbers of edges, then for each step the split vertices, the cut of the face
// and the types of the new edges), and the blocks recorded for the bead specification.
#include "VyrQelStBeadComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrResult.h"

#include <array>

namespace
{
constexpr int kMapSize = 100;
constexpr int kListStep = 10;

// A block of the construction: the face bounded by two curve types, its corners, its block type.
struct BlockRow
{
  int step;
  unsigned int curveType1;
  unsigned int curveType2;
  std::array<unsigned int, 4> corners;  // 0 past the last corner
  int blockType;
};

using Bead = VyrQelStBeadComputation;
// Rows of one step are tried from the top, and the first whose face is missing ends that step, so
// their order decides what gets recorded. A three-sided row pads its corner list with 0, which
// RecordBlocks skips.
constexpr std::array<BlockRow, 11> kBlocks = {{
    {Bead::CapCuts, Bead::TopSide, Bead::TopCutPart0, {36, 37, 39, 38}, Bead::FourSided},
    {Bead::LeftEven, Bead::TopPeak0, Bead::TopCutPart0, {36, 42, 40, 0}, Bead::ThreeSided},
    {Bead::LeftEven, Bead::BottomPeak0, Bead::BottomCutPart0, {37, 40, 42, 0}, Bead::ThreeSided},
    {Bead::LeftOdd, Bead::TopPeak0, Bead::TopCutPart0, {36, 44, 48, 0}, Bead::ThreeSided},
    {Bead::LeftOdd, Bead::BottomPeak0, Bead::BottomCutPart0, {37, 49, 45, 0}, Bead::ThreeSided},
    {Bead::LeftOdd, Bead::BottomInner0, Bead::CutMiddle0, {44, 45, 49, 48}, Bead::FourSided},
    {Bead::RightEven, Bead::TopPeak1, Bead::TopCutPart1, {38, 41, 43, 0}, Bead::ThreeSided},
    {Bead::RightEven, Bead::BottomPeak1, Bead::BottomCutPart1, {39, 43, 41, 0}, Bead::ThreeSided},
    {Bead::RightOdd, Bead::TopPeak1, Bead::TopCutPart1, {38, 50, 46, 0}, Bead::ThreeSided},
    {Bead::RightOdd, Bead::BottomPeak1, Bead::BottomCutPart1, {39, 47, 51, 0}, Bead::ThreeSided},
    {Bead::RightOdd, Bead::BottomInner1, Bead::CutMiddle1, {50, 51, 47, 46}, Bead::FourSided},
}};

// The map holds its lists as untyped pointers and does not delete them itself. Resetting it
// afterwards lets the next step reuse the same map without meeting a deleted list.
void FreeConnections(VyrQelMapPtrToPtr& connections)
{
  for (const auto& entry : connections)
    delete static_cast<VyrQelStListOfPartitions*>(entry.value);
  connections.Reset();
}
}  // namespace

// Three kinds of ownership meet here: points are deleted, curves are reference counted and so
// released, and the partition lists are deleted without their partitions. PointPartitions holds
// borrowed vertices and is just emptied.
VyrQelStBeadComputation::~VyrQelStBeadComputation()
{
  for (const auto& entry : Points)
    delete static_cast<VyrQel2DPointOnSupport*>(entry.value);
  // A curve slot may hold null, because SetCurve records a curve that could not be built as an
  // empty entry.
  for (const auto& entry : Curves)
    if (entry.value)
      static_cast<VyrQelTessCurve*>(entry.value)->Release();
  for (const auto& entry : CurvePartitions)
    delete static_cast<VyrQelStListOfPartitions*>(entry.value);
  Points.Reset();
  PointPartitions.Reset();
  Curves.Reset();
  CurvePartitions.Reset();
}

HRESULT VyrQelStBeadComputation::Init(VyrIQelStudio* studio, VyrIQelStPartition* partition, double meshSize,
                                      VyrString name, VyrQelStListOfPartitions& corners, int nbLayers,
                                      int splitMode)
{
  if (!studio || !partition)
    return VYR_FAIL("a bead computation needs a studio and a face");
  // The construction runs in the studio that owns the face, which may differ from the studio
  // passed in; the latter goes to the base class.
  VyrIQelStudio* own = partition->GetStudio();
  if (!own)
    return VYR_FAIL("the bead face belongs to no studio");
  PartitionStudio = own;
  Name = name;
  // Any name other than "Bead" gives a single end, and every later loop over ends or odd points is
  // sized from this.
  NbEnds = Name == "Bead" ? 2 : 1;
  // A list of another size is ignored here without an error; a half bead then fails when its peak
  // is searched.
  if (corners.GetNumberOf() == 2)
    Corners.Add(corners);
  NbLayers = nbLayers;
  SplitMode = splitMode;
  Points.Initialize(kMapSize, 0);
  PointPartitions.Initialize(kMapSize, 0);
  Curves.Initialize(kMapSize, 0);
  CurvePartitions.Initialize(kMapSize, 0);
  return VyrQelStMultiBlockComputation::Init(studio, partition, meshSize);
}

// Returns S_OK even when a peak has no vertex or no node yet, so callers must test both pointers.
HRESULT VyrQelStBeadComputation::GetPeakNodes(VyrQelStNode*& node0, VyrQelStNode*& node1)
{
  node0 = nullptr;
  node1 = nullptr;
  void* vertex = nullptr;
  if (PointPartitions.Lookup(Peak0, vertex) >= 0 && vertex)
    node0 = static_cast<VyrQelStNode*>(static_cast<VyrIQelStPartition*>(vertex)->GetFirst(VyrQelStTypeNode));
  vertex = nullptr;
  if (PointPartitions.Lookup(Peak1, vertex) >= 0 && vertex)
    node1 = static_cast<VyrQelStNode*>(static_cast<VyrIQelStPartition*>(vertex)->GetFirst(VyrQelStTypeNode));
  return S_OK;
}

HRESULT VyrQelStBeadComputation::AddTypedPartition(int curveType, VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  const auto key = static_cast<unsigned int>(curveType);
  void* list = nullptr;
  // The key may be absent, or present with a null list. ModifyValue serves the second case, and
  // its failure means the key has to be added.
  if (CurvePartitions.Lookup(key, list) < 0 || !list)
  {
    list = new VyrQelStListOfPartitions(kListStep);
    if (FAILED(CurvePartitions.ModifyValue(key, list)))
      CurvePartitions.Add(key, list);
  }
  static_cast<VyrQelStListOfPartitions*>(list)->Add(partition);
  return S_OK;
}

HRESULT VyrQelStBeadComputation::Compute()
{
  if (!Studio || !Partition || !PartitionStudio)
    return E_UNEXPECTED;
  if (!PartitionStudio->GetGeomSupport())
    return VYR_FAIL("the bead face's studio has no geometric support");

  VyrQelStListOfPartitions created(kListStep);
  VyrQelMapPtrToPtr connections(24, 100);
  PartitionStudio->ActivateSupport(Partition);

  HRESULT result = ComputePointsAndTessCurves();
  if (FAILED(result))
    return result;
  result = ComputeEdgeDistribution();
  if (FAILED(result))
    return result;

  // The steps run in the order of Steps, and the first failure ends the run before any edge
  // distribution or block is recorded.
  for (const int step : Steps)
  {
    if (step == NoStep)
      continue;
    VyrRawCollint startTypes;
    result = CreateSplitVertices(startTypes, connections, step);
    // The hook step places vertices without cutting a face, yet its edge types are still updated
    // below.
    if (SUCCEEDED(result) && step != HookVertices)
      result = Split2D(connections, startTypes, created);
    if (SUCCEEDED(result))
      result = UpdatePart1DTypes(step);
    // Freed before the result is tested, so a failing step does not leak its lists.
    FreeConnections(connections);
    if (FAILED(result))
      return result;
  }

  SetEdgeDistribution();
  RecordBlocks();
  return result;
}

HRESULT VyrQelStBeadComputation::RecordBlocks()
{
  for (const int step : Steps)
  {
    if (step == NoStep || step == HookVertices)
      continue;
    for (const BlockRow& row : kBlocks)
    {
      if (row.step != step)
        continue;
      VyrIQelStPartition* face = nullptr;
      if (FAILED(GetCommonPart2D(static_cast<int>(row.curveType1), static_cast<int>(row.curveType2), face)) ||
          !face)
        break;  // the other blocks of this step are not looked for
      auto* corners = new VyrQelStListOfPartitions(kListStep);
      // A corner type without a vertex is left out, so the list can be shorter than the row; the
      // remaining corners keep the row's order.
      for (const unsigned int type : row.corners)
      {
        void* vertex = nullptr;
        if (type != 0 && PointPartitions.Lookup(type, vertex) >= 0 && vertex)
          corners->Add(static_cast<VyrIQelStPartition*>(vertex));
      }
      SubPartitions.Add(face, corners);
      PartitionTypes.Add(face, row.blockType);
    }
  }
  return S_OK;
}

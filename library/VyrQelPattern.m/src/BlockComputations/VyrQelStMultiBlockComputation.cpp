// The multi-block frame: what the computation owns (skeleton, curve shapes, sub-partition lists,
// element counts), its initialisation, the accessors the specifications read afterwards, and the
// test that every proposed split line passes: which recorded lines lie near its ends and which
// corners they sit next to.
#include "VyrQelStMultiBlockComputation.h"

#include "VyrIQelStudio.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMedialSkeleton.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessCurveShape.h"

namespace
{
using Curves = VyrQelStLoopCurves;

constexpr int kMapSize = 32;
constexpr int kMapGrowth = 100;
constexpr double kCornerTolerance = 55.0;  // degrees off straight: the loop turns at a corner
constexpr double kCornerWalk = 0.75;       // of h, the walk that measures a corner's angle
constexpr double kCornerReach = 0.9;       // of h along the loop: an end this near a corner leaves it
constexpr double kNeighbourReach = 0.75;   // of h: a recorded end this near is a neighbour

void DeleteShapes(VyrQelMapPtrToPtr& shapes)
{
  for (const auto& entry : shapes)
    delete static_cast<VyrQelTessCurveShape*>(entry.value);
  shapes.Reset();
}

void DeleteLists(VyrQelMapPtrToPtr& lists)
{
  for (const auto& entry : lists)
    delete static_cast<VyrQelStListOfPartitions*>(entry.value);
  lists.Reset();
}

// Each end of a proposed line: where it is and on which loop.
struct LineEnd
{
  VyrMathPoint point;
  int loopIndex = -1;
};
}  // namespace

VyrQelStMultiBlockComputation::~VyrQelStMultiBlockComputation()
{
  if (Skeleton)
    Skeleton->Release();
  Skeleton = nullptr;
  DeleteShapes(CurveShapes);
  DeleteLists(SubPartitions);
  NbElements.Reset();
}

HRESULT VyrQelStMultiBlockComputation::Init(VyrIQelStudio* studio, VyrIQelStPartition* partition, double meshSize)
{
  // A second initialisation gives back what the first one's run made before it starts again.
  if (Skeleton)
    Skeleton->Release();
  Skeleton = nullptr;
  DeleteShapes(CurveShapes);
  DeleteLists(SubPartitions);
  CurveShapes.Initialize(kMapSize, kMapGrowth);
  SubPartitions.Initialize(kMapSize, kMapGrowth);
  NbElements.Initialize(kMapSize, kMapGrowth);
  return VyrQelStPartitioningComputation::Init(studio, partition, meshSize);
}

HRESULT VyrQelStMultiBlockComputation::ComputeCurveShapes(VyrIQelStPartition* face, double meshSize)
{
  VyrIQelStudio* studio = nullptr;
  if (face)
  {
    studio = face->GetStudio();
    if (!studio)
      return E_UNEXPECTED;
  }
  DeleteShapes(CurveShapes);
  if (!face || face->GetDimension() != 2)
    return S_OK;
  unsigned int count = 0;
  VyrIQelStPartition** fathers = face->GetFathers(count);
  if (!fathers || count == 0)
    return VYR_FAIL("the face has no bounding partition");
  for (unsigned int i = 0; i < count; ++i)
  {
    if (!fathers[i] || fathers[i]->GetDimension() != 1)
      continue;
    VyrQelTessCurve* curve = Curves::Curve(fathers[i]);
    if (!curve)
      return VYR_FAIL("a bounding edge has no curve");
    VyrQelTessCurveShape* shape = nullptr;
    VYR_TRY(VyrQelTessCurveServices::ComputeShape(curve, face->GetFatherOrientation(i), studio->GetGeomSupport(),
                                                  meshSize, shape));
    if (!shape)
      return VYR_FAIL("a bounding edge has no shape");
    CurveShapes.Add(fathers[i], shape);
  }
  return S_OK;
}

VyrQelTessCurveShape* VyrQelStMultiBlockComputation::GetCurveShape(VyrIQelStPartition* edge)
{
  void* shape = nullptr;
  if (edge)
    CurveShapes.Lookup(edge, shape);
  return static_cast<VyrQelTessCurveShape*>(shape);
}

HRESULT VyrQelStMultiBlockComputation::GetSubPartitions(VyrIQelStPartition* partition, VyrQelStListOfPartitions& list)
{
  if (!partition)
    return E_INVALIDARG;
  void* recorded = nullptr;
  if (SubPartitions.Lookup(partition, recorded) >= 0 && recorded)
    list = *static_cast<VyrQelStListOfPartitions*>(recorded);
  return S_OK;
}

HRESULT VyrQelStMultiBlockComputation::GetNbElements(VyrIQelStPartition* edge, int& nbElements)
{
  if (!edge)
    return E_INVALIDARG;
  NbElements.Lookup(edge, nbElements);
  return S_OK;
}

HRESULT VyrQelStMultiBlockComputation::FindSplitLineNeighbours(
    VyrIQelStPartition* edge1, VyrIQelStPartition* edge2, double abscissa1, double abscissa2,
    VyrIQelStPartition* face, VyrQelTessSupport* support, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B,
    int neighbour[2], VyrIQelStPartition* corner[2], double distance[2])
{
  neighbour[0] = neighbour[1] = -1;
  corner[0] = corner[1] = nullptr;
  distance[0] = distance[1] = -1.0;
  if (!edge1 || !edge2 || !face || !support)
    return E_INVALIDARG;
  const double h = MeshSize;
  VyrIQelStPartition* edges[2] = {edge1, edge2};
  const double abscissas[2] = {abscissa1, abscissa2};
  LineEnd ends[2];
  VyrIQelStPartition* corners[2] = {};
  for (int k = 0; k < 2; ++k)
  {
    const VyrQelTessCurve* curve = Curves::Curve(edges[k]);
    if (!curve)
      return VYR_FAIL("a line end has no curve");
    if (abscissas[k] < 0.0 || abscissas[k] > Curves::Length(curve))
      return E_INVALIDARG;
    VyrQelStListOfPartitions loop(10);
    VyrRawCollint orientations;
    int position = -1;
    VYR_TRY(GetLoopOfCurve(edges[k], face, position, ends[k].loopIndex, &loop, &orientations));
    int backIndex = -1, frontIndex = -1;
    VyrIQelStPartition* backVertex = nullptr;
    VyrIQelStPartition* frontVertex = nullptr;
    double behind = -1.0, ahead = -1.0, backAngle = -1.0, frontAngle = -1.0;
    // A loop without corner on a side answers empty values: no corner to leave.
    FindStraightSide(loop, orientations, support, position, abscissas[k], kCornerTolerance, kCornerWalk * h,
                     backIndex, backVertex, behind, backAngle, frontIndex, frontVertex, ahead, frontAngle);
    if (behind < ahead && behind < kCornerReach * h)
      corners[k] = backVertex;
    else if (ahead <= behind && ahead < kCornerReach * h)
      corners[k] = frontVertex;
    ends[k].point = Curves::PointAt(curve, abscissas[k]);
  }

  // 0 for an end without a recorded end near it; -1 is left only by a failure.
  int found[2] = {0, 0};
  double gaps[2] = {-1.0, -1.0};
  VyrQelArrayOfPtr* arrays[2] = {&A, &B};
  for (int side = 0; side < 2; ++side)
    for (int i = 1; i <= arrays[side]->Size(); ++i)
    {
      const auto* record = static_cast<const VyrQelStSplitPoint*>((*arrays[side])[i]);
      if (!record)
        continue;
      int position = -1;
      int loopIndex = -1;
      GetLoopOfCurve(record->Partition, face, position, loopIndex, nullptr, nullptr);
      for (int k = 0; k < 2; ++k)
      {
        if (loopIndex != ends[k].loopIndex)
          continue;
        const double gap = ends[k].point.DistanceTo(VyrMathPoint(record->Point));
        if (gap < kNeighbourReach * h)
        {
          found[k] = side == 0 ? i : -i;
          gaps[k] = gap;
        }
      }
    }
  for (int k = 0; k < 2; ++k)
  {
    neighbour[k] = found[k];
    corner[k] = corners[k];
    distance[k] = gaps[k];
  }
  return S_OK;
}

// The medial skeleton of a face: the face's boundary loops handed to the medial-axis computation as
// points in loop direction, curve by curve, with the paths of the face's geometry.
#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrIQelStudio.h"
#include "VyrQelGeomToolsServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMedialAxisComputation.h"
#include "VyrQelMedialSkeleton.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPathServices.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessGeometry.h"

#include <memory>
#include <vector>

namespace
{
using Curves = VyrQelStLoopCurves;

constexpr int kLargeBody = 10000;      // faces: above this a sub-path may list nearly the whole body
constexpr double kNearlyWhole = 0.99;  // of the body's faces
constexpr int kContextDimension = 12;  // faces and volumes
constexpr int kFaceDimension = 2;

// Holds the collected paths and gives back their references whatever happens.
struct Paths
{
  VyrQelListOfPath list;
  std::vector<VyrQelPath*> held;
  void Append(VyrQelPath* path)
  {
    list.Append(path);
    held.push_back(path);
  }
  ~Paths()
  {
    for (VyrQelPath* path : held)
      path->Release();
  }
};

// One path a geometric cell of the face, or one path of the whole body when the face's first cell
// already designates nearly all of a large body.
HRESULT CollectPaths(VyrQelTessGeometry* geometry, VyrQelPath* supportPath, VyrBody* body, Paths& paths)
{
  VyrListPtrVyrCell cells;
  VYR_TRY(geometry->GetLinkedCells(cells));
  const int nbFaces = body->GetNumberOfCells(kFaceDimension);
  for (int c = 1; c <= cells.Size(); ++c)
  {
    VyrBaseUnknown* access = nullptr;
    if (FAILED(VyrQelGeomToolsServices::GetBRepAccess(cells[c], body, access)) || !access)
      continue;
    VyrQelPath* path = VyrQelPathServices::BuildSubPath(supportPath, access);
    access->Release();
    if (!path)
      continue;
    if (c == 1 && cells.Size() > 1 && nbFaces > kLargeBody)
    {
      VyrQelPathServices::SetContext(path, 0, kContextDimension);
      VyrListPtrVyrCell ofSupport;
      VyrQelPathServices::GetCellsOfSupport(path, ofSupport, nullptr, kFaceDimension, 0, 0, 0);
      if (ofSupport.Size() > static_cast<int>(kNearlyWhole * nbFaces))
      {
        path->Release();
        VyrQelPath* whole = nullptr;
        VYR_TRY(VyrQelPathFactory::BuildFromObject(body, whole));
        paths.Append(whole);
        return S_OK;
      }
    }
    paths.Append(path);
  }
  return S_OK;
}

// The boundary of the face as the medial-axis computation reads it.
struct Boundary
{
  std::vector<int> loopPointCounts;
  std::vector<double> coordinates;
  // Curves with points of each loop: the medial-axis computation reads the per-curve lists by these
  // counts, so an element without a curve, which gives no entry there, is not counted either.
  std::vector<int> loopSizes;
  std::vector<int> pointsPerCurve;
  std::vector<int> orientations;
  std::vector<const void*> curves;
  std::vector<const void*> vertices;
};

HRESULT DescribeBoundary(VyrIQelStPartition* face, Boundary& boundary)
{
  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbLoops = face->GetContours(contours, starts, 1);
  const std::unique_ptr<int[]> held(starts);
  if (!starts || nbLoops <= 0)
    return VYR_FAIL("the face has no boundary loop");
  for (int l = 0; l < nbLoops; ++l)
  {
    int points = 0;
    int usable = 0;
    for (int j = starts[l]; j < starts[l + 1]; ++j)
    {
      VyrIQelStPartition* element = contours[j];
      const VyrQelTessCurve* curve = Curves::Curve(element);
      if (!curve)
        continue;
      const int orientation = face->GetFatherOrientation(static_cast<unsigned int>(j));
      const bool reversed = orientation < 1;
      unsigned int nbEnds = 0;
      VyrIQelStPartition** ends = element->GetFathers(nbEnds);
      VyrIQelStPartition* vertex = nullptr;
      if (ends && nbEnds > 0)
        vertex = reversed ? (nbEnds > 1 ? ends[1] : ends[0]) : ends[0];
      const int n = curve->GetNumberOfPoints();
      for (int i = 0; i < n; ++i)
      {
        double xyz[3];
        curve->GetCoordinatesAt(reversed ? n - 1 - i : i, xyz);
        boundary.coordinates.insert(boundary.coordinates.end(), xyz, xyz + 3);
      }
      boundary.curves.push_back(element);
      boundary.vertices.push_back(vertex);
      boundary.orientations.push_back(orientation);
      boundary.pointsPerCurve.push_back(n);
      points += n;
      ++usable;
    }
    boundary.loopSizes.push_back(usable);
    boundary.loopPointCounts.push_back(points);
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelStMultiBlockComputation::ComputeMedialAxis(VyrIQelStPartition* face)
{
  if (!face)
    return E_INVALIDARG;
  if (!Studio)
    return E_UNEXPECTED;
  VyrQelTessGeometry* geometry = face->GetGeometry();
  VyrQelTessSupport* support = Studio->GetGeomSupport();
  VyrQelSupportDefinition* definition = support ? support->GetSupportDefinition() : nullptr;
  VyrQelPath* supportPath = definition ? definition->GetSupport() : nullptr;
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  if (!geometry || !support || !definition || !supportPath || !body)
    return VYR_FAIL("the face has no geometry on a body");

  Paths paths;
  VYR_TRY(CollectPaths(geometry, supportPath, body, paths));
  Boundary boundary;
  VYR_TRY(DescribeBoundary(face, boundary));

  VyrQelMedialAxisComputation computation(&paths.list, static_cast<int>(boundary.loopPointCounts.size()),
                                          boundary.loopPointCounts.data(), boundary.coordinates.data(),
                                          MeshSize);
  HRESULT result = computation.AddBoundaryData(boundary.loopSizes.data(), boundary.pointsPerCurve.data(),
                                               boundary.orientations.data(), boundary.curves.data(),
                                               boundary.vertices.data());
  if (SUCCEEDED(result))
  {
    if (Skeleton)
      Skeleton->Release();
    Skeleton = nullptr;
    result = computation.Compute(Skeleton);
  }
  return result;
}

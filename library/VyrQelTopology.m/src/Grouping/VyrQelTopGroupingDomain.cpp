/*
 * Keeps the record of a simulated domain, meaning its parameters, removed edges, smooth vertices
 * and owned contours, and evaluates it. Contours are added and the parameters set first; quality
 * and sampling then run over the contours in the order they were added. Both evaluations need the
 * manager, because they reserve a vertex key from it and put that key on the smooth vertices
 * before a contour is asked for anything. The contours receive the same key.
 */
#include "VyrQelTopGroupingDomain.h"

#include "VyrQel1DQualityServices.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTopGroupingContour.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdlib>

namespace
{
VyrQelTopGroupingContour* ContourAt(const VyrQelArrayOfPtr& contours, int i)
{
  // The pointer array counts from one while callers count from zero, so index 0 reads slot 1. The
  // cast holds because AddContour is what fills the array.
  return static_cast<VyrQelTopGroupingContour*>(contours[i + 1]);
}

// Puts the reserved vertex key on every smooth vertex.
void MarkSmoothVertices(const VyrQelListOfTopologicalObject& vertices, unsigned key)
{
  for (VyrQelTopologicalObject* vertex : vertices)
    if (vertex)
      vertex->SetCurrentKey(key);
}
}  // namespace

VyrQelTopGroupingDomain::VyrQelTopGroupingDomain(VyrQelTopManager* manager) : _Manager(manager) {}

VyrQelTopGroupingDomain::~VyrQelTopGroupingDomain()
{
  // The record owns its contours, so a pointer returned by CreateNewContour dies with it.
  for (int i = 0; i < _Contours.Size(); ++i)
    delete ContourAt(_Contours, i);
}

int VyrQelTopGroupingDomain::AddContour(VyrQelTopGroupingContour* contour)
{
  // Ownership passes only on success; after -1 the caller still has to delete the contour. The
  // result is a zero-based index, so the third contour gives 2.
  if (!contour || _Contours.Append(contour) != S_OK)
    return -1;
  return _Contours.Size() - 1;
}

HRESULT VyrQelTopGroupingDomain::Set(Type type, double meshSize, double maxMeshSize, double cornerAngle,
                                     const VyrQelListOfTopologicalObject& removedEdges,
                                     const VyrQelListOfTopologicalObject& smoothVertices)
{
  // Checked before the first assignment, so a refused type leaves the record as it was.
  if (type != UnionOfDomains && type != VerticesInactivated)
    return E_INVALIDARG;
  _Type = type;
  _MeshSize = meshSize;
  _MaxMeshSize = maxMeshSize;
  _CornerAngle = cornerAngle;
  _RemovedEdges = removedEdges;
  _SmoothVertices = smoothVertices;
  return S_OK;
}

HRESULT VyrQelTopGroupingDomain::ComputeQuality(bool recompute, bool countCornersByAngle, int& nbCorners,
                                                double& quality)
{
  nbCorners = -1;
  quality = -1.0;
  if (!_Manager)
    return E_FAIL;
  int points = 0;
  int corners = 0;
  double sumA = 0.0;
  double sumB = 0.0;
  {
    // The block ends the reservation as soon as the contours are done.
    const VyrQelTopKeyReservation vertexKey(_Manager, VyrQelTopologicalDimension::Vertex);
    MarkSmoothVertices(_SmoothVertices, vertexKey.Key());
    for (int i = 0; i < _Contours.Size(); ++i)
    {
      int p = 0;
      int k = 0;
      double a = 0.0;
      double b = 0.0;
      // A failing contour leaves the outputs at -1, since the totals are still local.
      VYR_TRY(ContourAt(_Contours, i)->ComputeQuality(vertexKey.Key(), p, k, a, b, recompute, countCornersByAngle));
      points += p;
      corners += k;
      sumA += a;
      sumB += b;
    }
  }
  double result = -1.0;
  // The formula takes the totals over the contours, not a mean of their qualities.
  VYR_TRY(VyrQel1DQualityServices::ComputeQualityFormula(points, sumA, sumB, result));
  nbCorners = corners;
  quality = result;
  return S_OK;
}

HRESULT VyrQelTopGroupingDomain::Sampling(int& nbPoints, double*& points, double*& normals, int& nbContours,
                                          int*& contourStarts, VyrQelMapOfTopologicalObject& cornerAngles)
{
  nbPoints = 0;
  nbContours = 0;
  points = normals = nullptr;
  contourStarts = nullptr;
  if (!_Manager)
    return VYR_FAIL("the simulated domain has no manager");
  // One slot more than there are contours, for the closing end. Contours of 12 and 5 points give
  // 0, 12, 17.
  contourStarts = static_cast<int*>(std::malloc(sizeof(int) * (static_cast<std::size_t>(_Contours.Size()) + 1)));
  if (!contourStarts)
    return VYR_FAIL("the contour starts could not be allocated");
  contourStarts[0] = 0;
  // Capacity, count and both arrays carry on from one contour to the next, so the points of later
  // contours follow the earlier ones.
  int capacity = -1;
  HRESULT result = S_OK;
  {
    const VyrQelTopKeyReservation vertexKey(_Manager, VyrQelTopologicalDimension::Vertex);
    MarkSmoothVertices(_SmoothVertices, vertexKey.Key());
    for (int i = 0; i < _Contours.Size() && SUCCEEDED(result); ++i)
    {
      VyrQelTopGroupingContour* contour = ContourAt(_Contours, i);
      result = contour->BuildCurves(vertexKey.Key());
      if (SUCCEEDED(result))
        result = contour->ComputeSampling(_MeshSize, _MaxMeshSize, capacity, nbPoints, points, normals,
                                          cornerAngles, -1.0, 0);
      if (SUCCEEDED(result))
        contourStarts[++nbContours] = nbPoints;
    }
  }
  if (SUCCEEDED(result) && (nbPoints == 0 || nbContours == 0))
  {
    VyrQelTraceServices::_Print->TraPrint("Invalid nul number of points in new domain simulation\n");
    result = VYR_QEL_LOG_ERROR("Invalid nul number of points in new domain simulation", E_FAIL);
  }
  // On failure the caller gets null pointers and zero counts and has nothing to free; on success
  // it must release the three arrays with free.
  if (FAILED(result))
  {
    std::free(points);
    std::free(normals);
    std::free(contourStarts);
    points = normals = nullptr;
    contourStarts = nullptr;
    nbPoints = nbContours = 0;
  }
  return result;
}

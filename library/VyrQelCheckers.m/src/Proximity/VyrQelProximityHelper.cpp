/*
 * Runs the proximity check on a studio's tessellated geometry and turns the outcome into a size
 * map for that studio. Check creates the map, has GetTessData flatten the faces into plain arrays,
 * and feeds these to the checker with the studio's current sizes as a start. UpdateSizeMap then
 * copies the checker's sizes into the map and hands it to the studio, so it needs a Check before
 * it. Nodes keep the support's numbering throughout. Apart from this, a recommended size per body
 * is offered to the tessellation through a registered advisor.
 */
#include "VyrQelProximityHelper.h"

#include "VyrBody.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrQelBodySizeAdvisor.h"
#include "VyrQelMath.h"
#include "VyrQelProximitySizeMap.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <unordered_set>
#include <vector>

namespace
{
constexpr double kSharpAngle = 30.0;  // degrees between the faces of a sharp edge
constexpr double kPi = 3.14159265358979323846;
// Compared with a squared distance: points closer than about 0.000345 count as one.
constexpr double kCoincident2 = 1.1920929e-07;
constexpr double kRecommendedDivisor = 5.0;

void Widen(const VyrQelTessNode* node, double xyz[3])
{
  for (int k = 0; k < 3; ++k)
    xyz[k] = static_cast<double>(node->xyz[k]);
}

// The unit normal of a triangle from its node coordinates, in float.
void UnitNormal(const VyrQelTessTriangle* triangle, float normal[3])
{
  double p[3][3];
  for (int c = 0; c < 3; ++c)
    Widen(triangle->nodes[c], p[c]);
  double n[3] = {0.0, 0.0, 0.0};
  VyrQelMath::ComputeNormal(p[0], p[1], p[2], n);
  for (int k = 0; k < 3; ++k)
    normal[k] = static_cast<float>(n[k]);
}

// The tessellated supports, in the geometry below, cap their step with the recommended size of the body.
class RecommendedSizeOfBody final : public VyrQelBodySizeAdvisor
{
public:
  RecommendedSizeOfBody() { Register(this); }
  HRESULT GetRecommendedSize(VyrBody* body, double& size) const override
  {
    return VyrQelProximityHelper::GetRecommendedSize(body, size);
  }
};
// Constructing this object when the library loads is what registers the advisor, although nothing
// uses its name afterwards.
const RecommendedSizeOfBody recommendedSizeOfBody;
}  // namespace

VyrQelProximityHelper::VyrQelProximityHelper(VyrIQelStudio* studio, double maximalSize, double growthRatio,
                                             int minNbElements)
    : _checker(maximalSize, growthRatio, kSharpAngle, minNbElements), _studio(studio), _maximalSize(maximalSize),
      _growthRatio(growthRatio)
{
}

VyrQelProximityHelper::~VyrQelProximityHelper() = default;

HRESULT VyrQelProximityHelper::GetRecommendedSize(VyrBody* body, double& size)
{
  // Starts at the largest double, so a caller that takes a minimum is not limited by a failed
  // call.
  size = std::numeric_limits<double>::max();
  if (!body)
    return E_INVALIDARG;
  VyrMathBox box;
  body->GetBoundingBox(box);
  if (box.IsEmpty())
    return VYR_FAIL("the body has an empty bounding box");
  // The thinnest extent decides: a box of 100 by 40 by 10 gives 2.
  size = std::min({box.GetSize(0), box.GetSize(1), box.GetSize(2)}) / kRecommendedDivisor;
  return S_OK;
}

HRESULT VyrQelProximityHelper::GetTessData(VyrQelTessSupport* support, double angle, int& nbNodes,
                                           double*& coordinates, int& nbTrias, int*& trias, int& nbEdges, int*& edges)
{
  // The outputs are emptied first so that the caller can use delete[] on the arrays after any
  // failure. On success the caller owns them.
  nbNodes = nbTrias = nbEdges = 0;
  coordinates = nullptr;
  trias = nullptr;
  edges = nullptr;
  if (!support)
    return E_INVALIDARG;
  int nbFaces = 0;
  VyrQelTessFace** faces = support->GetAllFaces(nbFaces);
  if (!faces || nbFaces < 1)
    return VYR_FAIL("the support has no faces");
  nbNodes = support->GetNumberOfNodes();
  for (int f = 0; f < nbFaces; ++f)
    if (faces[f])
      nbTrias += faces[f]->GetNumberOfTriangles();
  if (nbNodes < 1 || nbTrias < 1)
    return VYR_FAIL("the support has no nodes or no triangles");
  coordinates = new (std::nothrow) double[3 * static_cast<std::size_t>(nbNodes)]();
  trias = new (std::nothrow) int[3 * static_cast<std::size_t>(nbTrias)];
  // Room for the worst case, with three sides of two ends per triangle: 12 triangles take 72
  // integers.
  edges = new (std::nothrow) int[6 * static_cast<std::size_t>(nbTrias)];
  if (!coordinates || !trias || !edges)
  {
    delete[] coordinates;
    delete[] trias;
    delete[] edges;
    coordinates = nullptr;
    trias = nullptr;
    edges = nullptr;
    return E_OUTOFMEMORY;
  }
  // For 30 degrees the limit is about 0.866. A side is kept when the absolute dot product of the
  // two normals is below it: a square corner gives 0 and is kept, a bend of 20 degrees gives 0.94
  // and is not. The absolute value makes the result the same when one face is oriented the other
  // way.
  const double sharp = std::cos(angle * kPi / 180.0);
  int written = 0;
  // One table for the whole support: a side between two faces is met from both of them and kept once.
  // Only looked up: the order of the set does not reach the result.
  std::unordered_set<const VyrQelTessTriangle*> visited;
  visited.reserve(static_cast<std::size_t>(nbTrias));
  for (int f = 0; f < nbFaces; ++f)
  {
    VyrQelTessFace* face = faces[f];
    VyrQelTessTriangle* triangles = face ? face->GetTriangles() : nullptr;
    if (!triangles)
      continue;
    const int count = face->GetNumberOfTriangles();
    // The offset is the number of triangles written for earlier faces: after a first face of 4,
    // the second starts at trias[12].
    for (int t = 0; t < count; ++t)
      for (int c = 0; c < 3; ++c)
        trias[3 * written + 3 * t + c] = triangles[t].nodes[c]->number;
    written += count;
    for (int t = 0; t < count; ++t)
    {
      const VyrQelTessTriangle* triangle = &triangles[t];
      visited.insert(triangle);
      for (int side = 0; side < 3; ++side)
      {
        const VyrQelTessTriangle* across = triangle->neighbours[side];
        // Sides inside one face are passed over. A visited neighbour has already dealt with this
        // side, since a triangle is entered in the table before its sides are looked at.
        if (!across || across->face == triangle->face || visited.count(across))
          continue;
        float n1[3];
        float n2[3];
        UnitNormal(triangle, n1);
        UnitNormal(across, n2);
        const float dot = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
        if (!(std::fabs(dot) < sharp))
          continue;
        // The common ends are found by position, not by node number, and the numbers kept are
        // those of the current triangle. The break counts a corner once even if it matches two
        // corners across. A side with fewer than two matches is dropped.
        int ends[2] = {-1, -1};
        int found = 0;
        for (int a = 0; a < 3 && found < 2; ++a)
          for (int b = 0; b < 3; ++b)
          {
            double pa[3];
            double pb[3];
            Widen(triangle->nodes[a], pa);
            Widen(across->nodes[b], pb);
            const double d2 = (pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                              (pa[2] - pb[2]) * (pa[2] - pb[2]);
            if (d2 < kCoincident2)
            {
              ends[found++] = triangle->nodes[a]->number;
              break;
            }
          }
        if (found == 2)
        {
          edges[2 * nbEdges] = ends[0];
          edges[2 * nbEdges + 1] = ends[1];
          ++nbEdges;
        }
      }
    }
    const VyrQelTessNode* nodes = face->GetNodes();
    // Numbers outside the array are skipped. A node number listed by several faces is written by
    // each of them, and the last one stands.
    for (int n = 0; nodes && n < face->GetNumberOfNodes(); ++n)
      if (nodes[n].number >= 0 && nodes[n].number < nbNodes)
        Widen(&nodes[n], coordinates + 3 * nodes[n].number);
  }
  return S_OK;
}

HRESULT VyrQelProximityHelper::Check(unsigned char smooth)
{
  if (!_studio)
    return E_UNEXPECTED;
  VyrIQelSizeMap* current = _studio->GetSizeMap();
  if (current)
    current->UpdateMap(nullptr);
  VyrQelTessSupport* support = _studio->GetGeomSupport();
  auto* made = new (std::nothrow) VyrQelProximitySizeMap(support, _maximalSize);
  if (!made)
    return E_OUTOFMEMORY;
  _sizeMap.Attach(made);
  _sizeMap->SetTransitionSpeed(_growthRatio);

  int nbTrias = 0;
  int nbEdges = 0;
  double* coordinates = nullptr;
  int* trias = nullptr;
  int* edges = nullptr;
  if (GetTessData(support, kSharpAngle, _nbNodes, coordinates, nbTrias, trias, nbEdges, edges) != S_OK)
  {
    delete[] coordinates;
    delete[] trias;
    delete[] edges;
    return VYR_FAIL("the tessellation data could not be read");
  }
  // Held by the helper because the checker keeps this pointer past the call. The triangle and edge
  // arrays may go at the end of the call, since GetSizes reads the node objects alone.
  _coordinates.reset(coordinates);
  const std::unique_ptr<int[]> ownedTrias(trias);
  const std::unique_ptr<int[]> ownedEdges(edges);
  std::vector<float> seeds;
  if (current)
  {
    seeds.resize(static_cast<std::size_t>(_nbNodes));
    // A node whose size cannot be read, or is zero, negative or NaN, starts from the maximum.
    // Without a current map the list stays empty and Init gets null, which means the maximum for
    // every node.
    for (int i = 0; i < _nbNodes; ++i)
    {
      double size = 0.0;
      if (FAILED(current->GetSizeOnNode(i, size)) || !(size > 0.0))
        size = _maximalSize;
      seeds[static_cast<std::size_t>(i)] = static_cast<float>(size);
    }
  }
  HRESULT result = _checker.Init(_nbNodes, _coordinates.get(), nbTrias, trias, nbEdges, edges,
                                 seeds.empty() ? nullptr : seeds.data());
  if (SUCCEEDED(result))
    result = _checker.Check(smooth);
  return result;
}

HRESULT VyrQelProximityHelper::UpdateSizesInMap(const float* sizes)
{
  HRESULT result = S_OK;
  double smallest = 3.4028234663852886e38;
  // Stops at the first failure, with the earlier nodes already written. The trace below is printed
  // in that case too.
  for (int i = 0; i < _nbNodes && SUCCEEDED(result); ++i)
  {
    result = _sizeMap->SetSizeOnNode(i, sizes[i]);
    smallest = std::min(smallest, static_cast<double>(sizes[i]));
  }
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\nVyrQelProximityHelper::UpdateSizesInMap - Smallest measured distance: %f\n\n",
                                          smallest);
  return result;
}

HRESULT VyrQelProximityHelper::UpdateSizeMap()
{
  if (!_studio || !_sizeMap)
    return E_UNEXPECTED;
  float* sizes = nullptr;
  VYR_TRY(_checker.GetSizes(sizes));
  if (!sizes)
    return E_INVALIDARG;
  const std::unique_ptr<float[]> owned(sizes);
  const HRESULT result = UpdateSizesInMap(sizes);
  // The studio gets the map once the sizes are in; after a failure here SetSizeMap is not called.
  if (SUCCEEDED(result))
  {
    _sizeMap->SetSizeImposed(1);
    _studio->SetSizeMap(_sizeMap.Get());
  }
  return result;
}

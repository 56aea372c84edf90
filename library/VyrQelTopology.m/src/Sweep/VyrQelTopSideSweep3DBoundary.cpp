// Counts, lengths and normals along the boundary of a sweep side.
#include "VyrQelTopSideSweep3D.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrTyped.h"

#include <algorithm>

// Counts the distinct edges from the edge uses on active contours. Two four-sided faces sharing
// one edge give 8 uses and 6 exterior edges, so (8 - 6) / 2 + 6 = 7 edges.
int VyrQelTopSideSweep3D::GetNumberEdges() const
{
  if (!_FaceList)
    return 0;
  int uses = 0;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*_FaceList))
  {
    if (!face)
      continue;
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
      if (contour->HasStatus(VyrQelTopStatus::Active))
        uses += contour->GetNumberOfComponents();
  }
  const int exterior = NumExteriorEdges();
  // Interior edges are seen from both of their faces.
  return (uses - exterior) / 2 + exterior;
}

// Finds the other edge use at the vertex that stands on the same face as the given use, or null if
// there is none. The corner walk in GetCornerAngle uses it to cross one face.
VyrQelTopEdgeUse* VyrQelTopSideSweep3D::GetNextEdgeUseOnFace(VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use) const
{
  if (!vertex || !use)
    return nullptr;
  VyrQelTopFace* face = use->GetFace();
  const int count = vertex->GetNumberOfChildren();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
    if (!edge || edge == use->GetEdge())
      continue;
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    if (!GetEdgeUse(edge, first, second))
      continue;
    if (first->GetFace() == face)
      return first;
    if (second->GetFace() == face)
      return second;
  }
  return nullptr;
}

double VyrQelTopSideSweep3D::GetLongestExteriorLoop() const
{
  if (!_ExteriorEdges || _ExteriorEdges->Size() == 0)
    return 0.0;
  auto* firstEdge = static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(0));
  VyrQelTopManager* manager = firstEdge ? firstEdge->GetTopManager() : nullptr;
  if (!manager)
    return 0.0;
  // The key marks edges already measured, so each loop is started once. The loop below has no
  // early return, which keeps this reservation paired with its release.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  double longest = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    if (!edge || edge->HasCurrentKey())
      continue;
    edge->SetCurrentKey();
    double length = edge->GetLength(1);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* vertex = nullptr;
    edge->GetCurrentVertices(start, vertex);
    while (VyrQelTopEdge* next = GetNextExteriorEdge(vertex))
    {
      next->SetCurrentKey();
      length += next->GetLength(1);
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      next->GetCurrentVertices(a, b);
      // Continue from the far end of the edge just added, whichever way that edge runs.
      vertex = a == vertex ? b : a;
    }
    longest = std::max(longest, length);
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  return longest;
}

HRESULT VyrQelTopSideSweep3D::GetSideNormal(VyrQelTopEdge* edge, double parameter, double step, double* normal)
{
  if (!normal)
    return VYR_FAIL("no normal array is given");
  VyrQelTopEdgeUse* use = GetEdgeUse(edge);
  if (!use)
    return VYR_FAIL("the edge has no use on the side");
  if (SUCCEEDED(use->GetNormalOnGeom(parameter, normal, _Volume)))
    return S_OK;
  return use->GetNormalOnTess(std::clamp(parameter, 0.0, 1.0) * step, normal, _Volume);
}

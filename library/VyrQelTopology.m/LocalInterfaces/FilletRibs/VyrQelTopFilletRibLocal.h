// Helpers shared by the sources of the fillet-rib rule manager: the release of its sides and corners,
// the model scale of a support, and whether a side also borders another domain of the rib.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrTolerance.h"

namespace VyrQelTopFilletRibLocal
{
inline void DeleteSides(VyrQelTopFilletRibRuleManager::Sides& sides)
{
  for (VyrQelTopWireOnContour*& side : sides)
  {
    delete side;
    side = nullptr;
  }
}

inline void DeleteCorners(VyrQelTopFilletRibRuleManager::Corners& corners)
{
  for (VyrQelTopPositionOnContour*& corner : corners)
  {
    delete corner;
    corner = nullptr;
  }
}

inline double ScaleOf(const VyrQelTessSupport* support)
{
  return support ? VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()) : 1.0;
}

// Whether an edge has a use on a domain of the list other than the current one.
inline bool IsSharedWithRib(const VyrQelTopWireOnContour* side, const VyrQelListOfTopologicalObject& rib,
                            const VyrQelTopDomain* current)
{
  if (!side)
    return false;
  VyrQelListOfTopologicalObject edges;
  side->GetArrayOfEdges(edges);
  auto* edge = edges.Size() > 0 ? static_cast<VyrQelTopEdge*>(edges.GetFastAt(0)) : nullptr;
  for (VyrQelTopEdgeUse* use = edge ? edge->GetFirstUse() : nullptr; use; use = use->GetNextRadial())
  {
    VyrQelTopDomain* domain = use->GetDomain();
    if (domain && domain != current && rib.Locate(domain) > 0)
      return true;
  }
  return false;
}
}  // namespace VyrQelTopFilletRibLocal

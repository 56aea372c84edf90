// The modifier's edit tests: whether an edge or a vertex between two edges may be inactivated,
// answered by the inactivation operators' own rules.
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopVertex.h"

#include <cmath>

std::uint8_t VyrQelTopModifier::IsGeometricallyInactivable(VyrQelTopEdge* edge)
{
  return VyrQelTopOperInactivateEdge::IsInactivable(edge) ? 1 : 0;
}

std::uint8_t VyrQelTopModifier::IsGeometricallyInactivable(VyrQelTopVertex* vertex, VyrQelTopEdge* first,
                                                          VyrQelTopEdge* second)
{
  constexpr std::uint8_t kCannotTell = 255;
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return kCannotTell;
  // The angle rule takes the cosine of the angle between curves.
  const double cosLimit = std::cos(specifications->GetMaxVertexTangencyAngle());
  return VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, first, second, cosLimit, 0.0) > 0 ? 1 : 0;
}

std::uint8_t VyrQelTopModifier::IsTopologicallyInactivable(VyrQelTopEdge* edge)
{
  return VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0) ? 1 : 0;
}

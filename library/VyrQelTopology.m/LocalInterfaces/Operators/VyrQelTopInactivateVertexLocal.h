// Helpers shared by the sources of the vertex inactivation: the steps of the topology it tells apart,
// the small-edge ratio, and the domain of an edge use.
#pragma once

#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"

namespace VyrQelTopInactivateVertexLocal
{
constexpr int kStepSimplification = VyrQelStepAutoSimplifRunning;
// Of the topology size: an edge shorter than this is small.
constexpr double kSmallEdgeRatio = 0.01;

inline int StepOf(const VyrQelTopManager* manager) { return static_cast<int>(manager->GetStep()); }

inline VyrQelTopDomain* DomainOf(const VyrQelTopEdgeUse* use)
{
  VyrQelTopDomainContour* contour = use ? use->GetContour() : nullptr;
  return contour ? contour->GetDomain() : nullptr;
}
}  // namespace VyrQelTopInactivateVertexLocal

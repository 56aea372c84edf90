// Angles and small side tests that the sweep analysis and the sweep technique share, with the
// active domains of a region and the test of two ends too unlike in area.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopRegion.h"
#include "VyrTyped.h"

#include <cfloat>
#include <numbers>
#include <vector>

namespace VyrQelMsbSweep {

constexpr double kEndAreaLimit = 4.0;  // one end larger than this many times the other: no sweep

// The active domains of the region, in its order.
inline std::vector<VyrQelTopDomain*> RegionDomains(VyrQelTopRegion* region)
{
  std::vector<VyrQelTopDomain*> domains;
  if (!region)
    return domains;
  const int count = region->GetNumberOfDomains();
  for (int i = 0; i < count; ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    if (domain && domain->IsActive())
      domains.push_back(domain);
  }
  return domains;
}

inline bool EndAreasTooFar(VyrQelMsbSideDomain* source, VyrQelMsbSideDomain* target)
{
  const double a = source ? source->GetArea() : 0.0;
  const double b = target ? target->GetArea() : 0.0;
  return a > kEndAreaLimit * b || b > kEndAreaLimit * a;
}

constexpr double Degrees(double degrees)
{
  return degrees * std::numbers::pi / 180.0;
}

// A side one of whose domains has more than one loop: a hole through the side.
inline bool SideHasHole(const VyrQelMsbSideDomain* side)
{
  const VyrQelListOfTopologicalObject* domains = side ? side->GetDomains() : nullptr;
  if (!domains)
    return false;
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(*domains))
    if (object && object->GetNumberOfActiveContour() > 1)
      return true;
  return false;
}

// A side that is a single domain, without inner edges and without hole: what the stricter end
// conditions of respect-topology ask of a source or target.
inline bool IsPlainEnd(VyrQelMsbSideDomain* side)
{
  return side && side->GetNumberOfDomains() == 1 && !side->HasInternalEdges() && !SideHasHole(side);
}

// One arc of a revolution: its axis, centre, radius and the length along it.
struct Arc
{
  double axis[3] = {0.0, 0.0, 0.0};
  double centre[3] = {0.0, 0.0, 0.0};
  double radius = 0.0;
  double length = 0.0;
};

constexpr double kRevolutionAngleTolerance = 0.03;
constexpr double kRevolutionRadiusRatio = 0.02;  // of the radius: the tolerance on radii and centres

// The edge's tessellated curve as an arc; false when it is none or its radius is zero, which gives
// no swept angle and no tolerance.
inline bool ReadArc(VyrQelTopEdge* edge, Arc& arc)
{
  VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  double angle = 0.0;
  if (!curve || !curve->IsApproxCircularArc(arc.centre, arc.axis, arc.radius, angle))
    return false;
  arc.length = edge->GetLength(1);
  return arc.radius > 1e-12;
}

// Turns the arc's axis to agree in sign with the reference axis.
inline void AlignAxis(Arc& arc, const double reference[3])
{
  if (arc.axis[0] * reference[0] + arc.axis[1] * reference[1] + arc.axis[2] * reference[2] < 0.0)
    for (double& component : arc.axis)
      component = -component;
}

}  // namespace VyrQelMsbSweep

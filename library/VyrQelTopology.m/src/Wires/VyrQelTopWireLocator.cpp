// The closest point on a wire through the locators of its edges' curves: an edge whose curve lies
// wholly farther than the best distance found is passed over, the others answer as their curves do.
#include "VyrQelTopWireLocator.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopWire.h"

#include <cfloat>
#include <cstring>

namespace
{
// As the curve locator's: a box is passed over only when it lies farther than the best distance by
// more than rounding could make up.
constexpr double kMargin = 1e-9;

const VyrQelTessCurve* CurveOf(const VyrQelTopWire& wire, int i)
{
  const auto* edge = static_cast<const VyrQelTopEdge*>(wire.GetEdges().GetFastAt(i));
  return edge ? edge->GetCurveOnSupport() : nullptr;
}
}  // namespace

VyrQelTopWireLocator::VyrQelTopWireLocator(const VyrQelTopWire* wire) : _wire(wire)
{
  if (!wire)
    return;
  _curves.reserve(static_cast<std::size_t>(wire->GetNbEdge()));
  for (int i = 0; i < wire->GetNbEdge(); ++i)
    _curves.emplace_back(CurveOf(*wire, i));
}

HRESULT VyrQelTopWireLocator::ComputeDistance(const double point[3], VyrQelTopEdge*& edge, double& edgeAbscissa,
                                              double& distance, double closest[3], double* wireAbscissa) const
{
  edge = nullptr;
  edgeAbscissa = 0.0;
  distance = DBL_MAX;
  if (wireAbscissa)
    *wireAbscissa = -1.0;
  if (!_wire)
    return VYR_FAIL("the locator has no wire");
  const int count = _wire->GetNbEdge();
  if (count != static_cast<int>(_curves.size()))
    return _wire->ComputeDistance(point, edge, edgeAbscissa, distance, closest, wireAbscissa);
  if (count == 0)
    return VYR_FAIL("the wire has no edge");
  if (wireAbscissa)
    *wireAbscissa = 0.0;
  int found = -1;
  for (int i = 0; i < count; ++i)
  {
    auto* candidate = static_cast<VyrQelTopEdge*>(_wire->GetEdges().GetFastAt(i));
    const VyrQelTessCurve* curve = candidate ? candidate->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    if (_curves[i].GetCurve() != curve)
      return _wire->ComputeDistance(point, edge, edgeAbscissa, distance, closest, wireAbscissa);
    // An edge can only win by coming strictly closer, which one wholly farther cannot.
    double nearest2 = 0.0;
    double farthest2 = 0.0;
    if (found >= 0 && _curves[i].BoxDistances(point, nearest2, farthest2) &&
        nearest2 - kMargin * farthest2 > distance * distance)
      continue;
    double projected[3];
    double abscissa = 0.0;
    double gap = 0.0;
    _curves[i].ClosestPoint(point, projected, abscissa, gap);
    if (gap < distance)
    {
      edge = candidate;
      distance = gap;
      edgeAbscissa = abscissa;
      if (closest)
        std::memcpy(closest, projected, sizeof(projected));
      found = i;
    }
  }
  if (wireAbscissa && found >= 0)
  {
    double before = 0.0;
    double after = 0.0;
    _wire->GetAbscissa(found, before, after);
    int orientation = 0;
    _wire->GetEdge(found, &orientation);
    *wireAbscissa = before + (orientation < 0 ? edge->GetLengthOnTess() - edgeAbscissa : edgeAbscissa);
  }
  return S_OK;
}

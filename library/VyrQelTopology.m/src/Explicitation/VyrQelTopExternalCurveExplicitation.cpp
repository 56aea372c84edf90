#include "VyrQelTopExternalCurveExplicitation.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"

VyrQelTopExternalCurveExplicitation::VyrQelTopExternalCurveExplicitation(VyrQelTopManager* manager,
                                                                         unsigned char wideConfusion)
    : VyrQelTopCurveExplicitation(manager, wideConfusion)
{}

VyrQelTopExternalCurveExplicitation::~VyrQelTopExternalCurveExplicitation() { delete _ExternalEdges; }

int VyrQelTopExternalCurveExplicitation::SetExternalEdges(VyrQelListOfTopologicalObject* edges)
{
  if (!edges)
    return 0;
  delete _ExternalEdges;
  _ExternalEdges = edges->Clone();
  return 0;
}

void VyrQelTopExternalCurveExplicitation::GetIntersectionToleranceRange(double size, double& low,
                                                                        double& high)
{
  struct Range
  {
    double from;
    double low;
    double high;
  };
  static constexpr Range kRanges[] = {
      {1e6, 1.0, 10.0}, {1e4, 0.1, 1.0}, {1.0, 0.01, 0.1}, {0.01, 1e-4, 0.01}, {1e-4, 1e-6, 1e-4},
  };
  for (const Range& range : kRanges)
    if (size >= range.from)
    {
      low = range.low;
      high = range.high;
      return;
    }
  low = 1e-7;
  high = 1e-6;
}

HRESULT VyrQelTopExternalCurveExplicitation::ExplicitExternalEdges(VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("explicitation of external curves");
}

HRESULT VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(VyrQelTopManager*, double)
{
  return VYR_NOT_YET("clean-up of external curve explicitation");
}

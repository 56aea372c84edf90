// One meeting of a path with the topology as the filter of the curve explicitation keeps it: the
// object met, the abscissas on the path (a) and on the object (b), and whether it is kept.
#pragma once

#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopCurveExplicitation.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopExplicitationGeometry.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologicalObject.h"

#include <cfloat>

struct VyrQelTopCurveExplicitation::FilterEntry
{
  double confusionDistance = DBL_MAX;
  double a[3] = {-1.0, -1.0, -1.0};
  double b[3] = {-1.0, -1.0, -1.0};
  double distance = 0.0;
  VyrQelTopologicalObject* object = nullptr;
  VyrQelTessCurve* curve = nullptr;  // one reference
  VyrQelTopVertex* startSide = nullptr;
  VyrQelTopVertex* endSide = nullptr;
  int orientation = 0;
  int kind = 0;
  int type = 0;
  bool keep = true;

  double Position() const { return type == TessCurveConfusion ? a[0] : a[2]; }
  bool IsConfusion() const { return type == TessCurveConfusion; }
  VyrQelTopEdge* Edge() const
  {
    return object && object->GetDimension() == VyrQelTopologicalDimension::Edge ? static_cast<VyrQelTopEdge*>(object)
                                                                                 : nullptr;
  }
  double CurveLength() const { return VyrQelTopExplicitationGeometry::Length(curve); }
  // The met abscissa matching a path abscissa inside the confusion, by proportion.
  double MetAbscissa(double s) const
  {
    const double span = a[1] - a[0];
    const double ratio = span > 0.0 ? (s - a[0]) / span : 0.0;
    return orientation >= 0 ? b[0] + ratio * (b[1] - b[0]) : b[1] - ratio * (b[1] - b[0]);
  }
};

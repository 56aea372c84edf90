// The parameter block of a live edge record of the cell database, owned by the record: a work
// parameter on the edge's curve, the edge's length and the curve parameters of the start and end
// vertices of its first use. A normalised edge parameter t is the curve parameter
// start + (end - start) t; start may be greater than end.
#pragma once

#include "VyrCrvParam.h"

struct VyrQelBDTopoEdgeBlock
{
  VyrCrvParam work;
  double length = 0.0;
  double start = 0.0;
  double end = 0.0;

  double CurveParameter(double t) const { return start + (end - start) * t; }
  double Normalised(double parameter) const { return end != start ? (parameter - start) / (end - start) : 0.0; }
};

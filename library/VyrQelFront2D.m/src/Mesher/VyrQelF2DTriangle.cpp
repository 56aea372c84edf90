// The triangles of the front mesher: corners, normal and single-precision box; the pools of its
// triangles and quadrangles.
#include "VyrQelF2DTriangle.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DQuad.h"

#include <algorithm>

// Each triangle caches the cross product and the axis-aligned box of its three corner points; the
// constructor fills both through Update, which has to run again once a corner moves.
VYR_DEFINE_POOL(VyrQelF2DTriangle);
VYR_DEFINE_POOL(VyrQelF2DQuad);

VyrQelF2DTriangle::VyrQelF2DTriangle(VyrQelF2DPoint* p0, VyrQelF2DPoint* p1, VyrQelF2DPoint* p2)
    : P{p0, p1, p2}
{
  Update();
}

void VyrQelF2DTriangle::Update()
{
  // With a corner missing, as after Reset, Normal and Box keep their former values.
  if (!P[0] || !P[1] || !P[2])
    return;
  const VyrMathPoint a(P[0]->GetCoordinates());
  const VyrMathPoint b(P[1]->GetCoordinates());
  const VyrMathPoint c(P[2]->GetCoordinates());
  // The normal is not scaled to length 1: corners (0,0,0), (2,0,0) and (0,3,0) give (0,0,6), whose
  // length is twice the area.
  const VyrMathVector normal = (b - a) ^ (c - a);
  normal.GetCoord(Normal);
  for (int axis = 0; axis < 3; ++axis)
  {
    const double values[3] = {P[0]->GetCoordinates()[axis], P[1]->GetCoordinates()[axis],
                              P[2]->GetCoordinates()[axis]};
    Box[axis] = static_cast<float>(*std::min_element(values, values + 3));
    Box[axis + 3] = static_cast<float>(*std::max_element(values, values + 3));
  }
}

void VyrQelF2DTriangle::Reset()
{
  P[0] = P[1] = P[2] = nullptr;
  Next = nullptr;
  QueryStamp = 0;
}

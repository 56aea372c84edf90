// A point of a medial skeleton (VyrQelMedialSkeleton) with the boundary points it is nearest to, one
// on each side of the axis.
#pragma once

struct VyrQelMedialBoundaryPoint
{
  struct Side
  {
    double Point[3] = {0.0, 0.0, 0.0};
    // The abscissa of the point along its boundary curve, in the curve's own direction; -1 when the
    // boundary was given without curves.
    double Parameter = -1.0;
    const void* Curve = nullptr;  // the boundary curve as the caller gave it
    int Loop = -1;                // the boundary loop, from 0
    int LoopPosition = -1;        // the curve's position in its loop, from 0
  };

  double AxisPoint[3] = {0.0, 0.0, 0.0};
  // Side 0 lies on the left of the edge's direction (seen from the boundary's mean normal), side 1 on
  // the right.
  Side Sides[2];
};

// The distance from a point to a set of cells (edges, faces, vertices): the closest point, its
// distance, the cell it lies on and, on an edge, its curve parameter (VyrQelWdnServices::
// InitDistancePointBodyOperator and RunDistancePointBodyOperator).
#pragma once

#include "VyrListPtrVyrCell.h"

#include <array>

class VyrCell;

class VyrIPvqDistancePointBody
{
public:
  // `cells`: vertices, edges or faces; `maximum`: no point farther than this is looked for.
  VyrIPvqDistancePointBody(const VyrListPtrVyrCell& cells, double maximum);

  // False when no cell lies within the maximum distance.
  bool Run(const double point[3]);

  void GetClosestPoint(double xyz[3]) const
  {
    for (int i = 0; i < 3; ++i)
      xyz[i] = _closest[i];
  }
  double GetDistance() const { return _distance; }
  // The cell of the closest point (borrowed): a vertex when it is an end of the edge.
  VyrCell* GetCell() const { return _cell; }
  // On an edge, the curve parameter of the closest point; false on other cells.
  bool GetCurveParam(double& parameter) const
  {
    parameter = _parameter;
    return _onCurve;
  }

private:
  VyrListPtrVyrCell _cells;
  double _maximum;
  std::array<double, 3> _closest{0, 0, 0};
  double _distance = 1.7976931348623157e308;
  VyrCell* _cell = nullptr;
  double _parameter = 0.0;
  bool _onCurve = false;
};

// A four-sided patch gridded from its contour: SetBoundary takes the contour nodes and the four
// corner positions, ComputeGrid interpolates the inner points, and Mesh fills the patch with
// quadrangles in a face partition. Opposite sides must have the same number of edges.
#pragma once

#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelStPartition;
class VyrQelPointOnSupport;
class VyrQelStListOfObjects;
class VyrQelStNode;

class VyrQelStStructuredDomain
{
public:
  VyrQelStStructuredDomain();
  virtual ~VyrQelStStructuredDomain();
  VyrQelStStructuredDomain(const VyrQelStStructuredDomain&) = delete;
  VyrQelStStructuredDomain& operator=(const VyrQelStStructuredDomain&) = delete;

  HRESULT SetBoundary(VyrQelStListOfObjects& contour, const int corners[5], const VyrQelPointOnSupport* workPoint);
  void ComputeGrid();
  // A new array of count + 1 entries (the caller deletes it with delete[]); the points stay owned.
  HRESULT CreateInteriorPoints(int& count, VyrQelPointOnSupport**& points);
  HRESULT Mesh(VyrIQelStPartition* partition, int trace);
  HRESULT TraceLinesAndColumns(VyrIQelStPartition* partition, VyrQelStNode** gridNodes, int nbColumns, int nbRows,
                               int trace);
  void PointOnHorizontalSide(int start, double u, double point[3]) const;
  void PointOnVerticalSide(int start, double v, double point[3]) const;
  void ReleasePoints();

private:
  std::unique_ptr<VyrQelStListOfObjects> _Contour;
  std::vector<double> _Coordinates;  // three a grid entry
  std::vector<double> _U;
  std::vector<double> _V;
  VyrQelPointOnSupport* _WorkPoint = nullptr;  // owned clone
  std::vector<VyrQelPointOnSupport*> _Created; // owned
  int _Corners[5] = {0, 0, 0, 0, 0};
  int _Capacity = 0;
  bool _PointsPlaced = false;  // by CreateInteriorPoints; a ComputeGrid called alone places nothing
};

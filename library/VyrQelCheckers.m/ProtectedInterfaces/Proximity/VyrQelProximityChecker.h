// Mesh sizes from the proximities of a triangulated surface: a node close to another part of the
// surface (a triangle that does not use it, or an edge) gets the distance divided by the number of
// elements wanted across the gap. Sizes below a thousandth of the maximal size go back to the
// maximal size; the sizes may then be smoothed so that they grow by at most the growth ratio per unit
// of distance.
//
// Calling order: construct, `Init`, `Check`, `GetSizes`. The caller's coordinate and index arrays
// are borrowed and must outlive the checker's use of them. Angles are in degrees.
#pragma once

#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrQelBasicEdge;
class VyrQelBasicNode;
class VyrQelBasicTria;
class VyrQelGrid;

class VyrQelProximityChecker
{
public:
  // A growth ratio below 1 is taken as 1.
  VyrQelProximityChecker(double maximalSize, double growthRatio, double angle, int minNbElements);
  virtual ~VyrQelProximityChecker();
  VyrQelProximityChecker(const VyrQelProximityChecker&) = delete;
  VyrQelProximityChecker& operator=(const VyrQelProximityChecker&) = delete;

  // Nodes (three coordinates each), triangles and edges (0-based node indices), and the sizes the
  // nodes start from (the maximal size when null; never above it). E_INVALIDARG without node, triangle
  // or arrays; E_FAIL for a degenerate tessellation.
  HRESULT Init(int nbNodes, const double* coordinates, int nbTrias, const int* trias, int nbEdges, const int* edges,
               const float* sizes);
  // The proximities, the filter of small sizes and, when `smooth` is set, the smoothing.
  // E_UNEXPECTED before `Init`.
  HRESULT Check(unsigned char smooth);
  // A new array of one size per node (delete[]); E_FAIL without nodes.
  HRESULT GetSizes(float*& sizes);

private:
  HRESULT InitGrid();
  HRESULT GetMeshSizes(double& averageEdge, double& longestEdge, double box[6]) const;
  HRESULT ProximityTrias();
  HRESULT ProximityEdges();
  HRESULT FilterSmallSizes();
  HRESULT Smooth();
  double GetDistanceMax() const { return _MinNbElements * _MaximalSize; }
  // The search radius of a node of that size.
  double Radius(double size) const;
  // The size asked by a proximity at `distance`, applied when it is smaller.
  void Apply(VyrQelBasicNode* node, double distance) const;

  std::unique_ptr<VyrQelGrid> _Grid;
  std::vector<std::unique_ptr<VyrQelBasicNode>> _Nodes;
  std::vector<std::unique_ptr<VyrQelBasicTria>> _Trias;
  std::vector<std::unique_ptr<VyrQelBasicEdge>> _Edges;
  const double* _Coordinates = nullptr;
  const int* _TriaNodes = nullptr;
  const int* _EdgeNodes = nullptr;
  double _SizeFactor = 0.0;
  double _MaximalSize = 0.0;
  double _GrowthRatio = 1.0;
  double _Angle = 0.0;
  int _MinNbElements = 0;
  int _NbNodes = 0;
  int _NbTrias = 0;
  int _NbEdges = 0;
};

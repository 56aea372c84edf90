// The partition of an edge: its nodes lie on a tessellated curve, ordered along it. It holds the
// curve (with one count of the curve's own reference count), the node distribution handed to the
// 1D mesher and the seeds of the hex mesher's interval assignment. Its hole and shape answers
// come from its support partition (the studio's `GetSupport`); it only forwards them. The static
// services build curves and edge partitions from chains of nodes and measure chains of edges.
#pragma once

#include "VyrQelExtIStPartition.h"
#include "VyrQelStEdgeSeeds.h"
#include "VyrQelStIsoDistribution.h"

class VyrIQelSizeMap;
class VyrQelTessCurve;

class VyrQelExtIStPartition1D : public VyrQelExtIStPartition
{
  VYR_DECLARE_CLASS(VyrQelExtIStPartition1D)

public:
  VyrQelExtIStPartition1D();
  ~VyrQelExtIStPartition1D() override;

  int GetDimension() const override { return 1; }
  // Nodes come in curve order; the other kinds as in the base.
  HRESULT GetComposition(VyrQelStTypeOfObject type, VyrQelStListOfObjects& objects) override;
  HRESULT SetGeometry(VyrQelTessGeometry* geometry) override;
  VyrQelPointOnSupport* CreatePoint() const override;
  HRESULT ComputeBox(VyrMathBox& box) override;
  HRESULT EstimateCenter(double center[3]) override;
  void SetReferencePoint(VyrQelPointOnSupport* point) override;
  bool IsCircularContour() override;
  bool IsOblongContour(int& nbPoints, double (*points)[3]) override;
  bool IsTopologyHole() override;
  VyrBaseUnknown* IsInTopologicalHole() const override;
  int IsOnPlanarSupportAroundHoleContour(int n, double a, double b) override;
  HRESULT GetMeanPlaneAroundHoleContour(int n, double a, double b, VyrMathPlane& plane) override;

  void SetGeometry(VyrQelTessCurve* curve);
  VyrQelTessCurve* GetCurve() const { return _Curve; }
  VyrQelStIsoDistribution& GetDistribution() { return _Distribution; }
  void SetDistribution(const VyrQelStIsoDistribution& distribution) { _Distribution = distribution; }

  double GetEdgeSeedsInitialNumElemsFloat() const { return _EdgeSeeds.InitialNumElems; }
  void SetEdgeSeedsInitialNumElemsFloat(double value) { _EdgeSeeds.InitialNumElems = value; }
  int GetEdgeSeedsFinalNumElems() const { return _EdgeSeeds.FinalNumElems; }
  void SetEdgeSeedsFinalNumElems(int value) { _EdgeSeeds.FinalNumElems = value; }
  int GetEdgeSeedsIntproInitialVar() const { return _EdgeSeeds.IntproInitialVar; }
  void SetEdgeSeedsIntproInitialVar(int value) { _EdgeSeeds.IntproInitialVar = value; }
  unsigned char LockedEdgeSeeds() const { return _EdgeSeeds.Locked; }
  void SetEdgeSeedsLocked(unsigned char locked) { _EdgeSeeds.Locked = locked; }
  VyrQelStLocalSweepEdgeType GetEdgeSeedsLocalSweepType() const { return _EdgeSeeds.LocalSweepType; }
  void SetEdgeSeedsLocalSweepType(VyrQelStLocalSweepEdgeType type) { _EdgeSeeds.LocalSweepType = type; }
  void ResetSeeds() { _EdgeSeeds.Reset(); }

  // Builders; the points and curves made belong to the caller.
  static HRESULT BuildExtremities(VyrIQelStPartition* partition, VyrQelPointOnSupport* extremities[2]);
  static HRESULT BuildGeometry(const VyrQelStListOfObjects& nodes, VyrQelTessCurve*& curve);
  static HRESULT BuildGeometry(int n, VyrIQelStPartition* const* partitions, const int* orientations,
                               VyrQelTessCurve*& curve);
  static HRESULT BuildPartition(VyrIQelStudio* studio, const VyrQelStListOfObjects& nodes,
                                VyrQelExtIStPartition1D*& partition, unsigned int* tag);
  static HRESULT BuildPartition(VyrIQelStudio* studio, int nbFathers, VyrIQelStPartition* const* fathers,
                                const VyrQelStListOfObjects& nodes, VyrQelTessCurve* curve,
                                VyrQelExtIStPartition1D*& partition, unsigned int* tag);

  // Measures.
  static HRESULT GetAllNodes(VyrIQelStPartition* partition, VyrQelStListOfObjects& nodes);
  // Curve abscissas of the partition's nodes (in [0, 1] along the curve), with the ends when
  // `withEnds`; the array belongs to the caller.
  static HRESULT ComputeAbscissas(VyrIQelStPartition* partition, int& count, double*& abscissas, int withEnds,
                                  VyrQelStListOfObjects* nodes);
  static HRESULT ComputeCenterAndDirection(VyrIQelStPartition* partition, float center[3], float direction[3]);
  // Cumulative fractions of the total length; `total` receives the length in millimetres.
  static HRESULT ComputeLength(const VyrQelStListOfPartitions& partitions, double*& cumulative, double* total);
  static HRESULT ComputeLengthStatistics(const VyrQelStListOfPartitions& partitions, int& count, double& minimum,
                                         double& maximum, double& mean, double& deviation);
  static HRESULT ComputeMeanRatio(const VyrQelStListOfPartitions& partitions, double& ratio);
  static HRESULT ComputeNodeRatio(const VyrQelStListOfObjects& nodes, double*& ratios);
  // The angle in degrees of the mesh of `face` along this edge.
  HRESULT ComputeMeshAngle(VyrIQelStPartition* face, double& angle);
  // Unit directions into `face`, perpendicular to the edge, at the edge's points (3 doubles a
  // point; the arrays are new[] for the caller). The first form takes the edge's nodes (or an
  // isometric distribution of an unmeshed edge), with a local size per point, and adds the end
  // entries of free ends and the layer points of a boundary layer; `baseCount` is the number of
  // entries before those. The second computes the points with `distribution`; the third takes them.
  static HRESULT ComputeOffset(VyrIQelStPartition* edge, VyrIQelStPartition* face, int& count, double*& points,
                               double*& directions, double*& sizes, int& baseCount, int nbLayers,
                               const double* thicknesses);
  static HRESULT ComputeOffset(VyrIQelStPartition* edge, const VyrQelStIsoDistribution& distribution,
                               VyrIQelStPartition* face, int& count, double*& points, double*& directions);
  static HRESULT ComputeOffset(VyrIQelStPartition* edge, int n, VyrQelPointOnSupport* const* given,
                               VyrIQelStPartition* face, int& count, double*& points, double*& directions);

  // Recognition and ordering.
  // The oblong corners (at most kMaxOblongPoints) go to `points` when it is given.
  static constexpr int kMaxOblongPoints = 16;
  static bool IsHoleContour(VyrIQelStPartition* edge, bool& free, bool& circular, bool* oblong, int* nbPoints,
                            double (*points)[3]);
  static bool IsHoleDomain(VyrIQelStPartition* edge, VyrIQelStPartition* face);
  static HRESULT OrderByContinuity(VyrQelStListOfPartitions& edges, VyrIQelStPartition* ends[2]);
  HRESULT IsSizeMapApplicable(VyrIQelSizeMap* sizeMap, double sag, bool& applicable);
  HRESULT UpdateSizeMap(VyrIQelSizeMap* sizeMap);

private:
  VyrQelTessCurve* _Curve = nullptr;
  VyrQelStIsoDistribution _Distribution;
  VyrQelStEdgeSeeds _EdgeSeeds;
};

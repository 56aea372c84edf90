// The geometric helpers that the flange-hole recogniser and its collar propagation share: sampling
// counts, wire walks, the hole's mean plane and the support normal beside a hole edge.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrMathPlane;
class VyrMathVector;
class VyrQelMapPtrToInt;
class VyrQelTessCurve;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopSkin;
class VyrQelTopVertex;
class VyrQelTopWire;
class VyrQelTopologicalObject;

class VyrQelTopFlangeHoleServices
{
public:
  static constexpr double kAcrossCosine = 0.9848;  // |cos| of 10°: a normal this close to the plane's is flat
  static constexpr int kMinLipSamples = 10;
  static constexpr int kMaxSamples = 100000;  // a tiny topology size would ask for more points than memory
  static constexpr double kSampleRatio = 0.25;  // of the topology size: the sampling step

  // A curve built for one measure, released at the end.
  struct Curve
  {
    VyrQelTessCurve* curve = nullptr;
    explicit Curve(VyrQelTessCurve* built) : curve(built) {}
    ~Curve();
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
  };

  static double Degrees(double radians);
  static bool Has(const VyrQelTopologicalObject* object, int flag);
  // Samples of a length at a step of a quarter of the topology size: at least minimum, at most
  // kMaxSamples; 0 for a size that is no size.
  static int SampleCount(double length, double topologySize, int minimum);
  static double CurveLength(const VyrQelTessCurve* curve);
  static std::vector<VyrQelTopWire*> BoundaryWires(VyrQelTopSkin& skin);
  // The face that the use bounds at half its edge's length.
  static VyrQelTopFace* FaceAtHalf(VyrQelTopEdgeUse* use);
  // The vertex at which an edge enters, following the wire's orientation.
  static VyrQelTopVertex* EnteringVertex(VyrQelTopEdge* edge, int orientation);
  static double AngleAt(VyrQelTopVertex* vertex, VyrQelTopEdge* previous, VyrQelTopEdge* edge);
  static void SetLimit(VyrQelMapPtrToInt& limits, VyrQelTopEdge* edge, int value);
  static int LimitOf(const VyrQelMapPtrToInt& limits, VyrQelTopEdge* edge);
  // The mean plane of n points of a curve at equal steps; false when it cannot be made.
  static bool MeanPlane(const VyrQelTessCurve* curve, int count, VyrMathPlane& plane, double& deviation);
  // The support normal on the use's side of its edge at an abscissa, moved off the edge by a
  // distance into the use's face when distance > 0.
  static HRESULT NormalBeside(VyrQelTopEdgeUse* use, double abscissa, const double xyz[3], double distance,
                              double normal[3]);
  static double AbsDot(const double normal[3], const VyrMathVector& axis);
};

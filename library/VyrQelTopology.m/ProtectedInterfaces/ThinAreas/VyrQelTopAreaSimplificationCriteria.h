// The criteria by which the simplification judges which side of a thin area may go and which must
// stay. One numbered criterion is evaluated at a time; the result bits say, per side and per corner,
// whether it was evaluated and whether it holds, and the values hold what it measured. The static
// measures (angles between faces and normals along an edge, widths of the areas on an edge, the
// sharpenable-edge test) serve the area-aware edits and the operators too.
#pragma once

#include "VyrRawColldouble.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelTopArea;
class VyrQelTopAreaManager;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;

class VyrQelTopAreaSimplificationCriteria
{
public:
  // Result bits of an evaluation.
  enum Flag : std::uint32_t
  {
    kSide1Evaluated = 0x1,
    kSide2Evaluated = 0x2,
    kSide1StartEvaluated = 0x4,
    kSide1EndEvaluated = 0x8,
    kSide2StartEvaluated = 0x10,
    kSide2EndEvaluated = 0x20,
    kSide1Holds = 0x40,
    kSide2Holds = 0x80,
    kSide1StartHolds = 0x100,
    kSide1EndHolds = 0x200,
    kSide2StartHolds = 0x400,
    kSide2EndHolds = 0x800,
  };

  // Evaluates criterion (1 to 21; another number evaluates nothing) on the area, after clearing
  // the flags and values. E_INVALIDARG for a null or deleted area or criterion 0, which leave the
  // previous results; E_FAIL when the area's manager, specifications, side edges or positions are
  // missing.
  HRESULT ComputeCriterion(VyrQelTopArea* area, int criterion);
  // The values of the last evaluation per side (value 1 and value 2). E_INVALIDARG for criterion 0.
  HRESULT GetValues(int criterion, double& value1, double& value2) const;
  // Whether the last evaluation holds on each side; both false for criterion 0.
  void GetSideFlags(int criterion, bool& side1, bool& side2) const;
  // Whether it holds at each corner: side 1 start, side 1 end, side 2 start, side 2 end; all false
  // for criterion 0.
  void GetCornerFlags(int criterion, bool corners[4]) const;
  std::uint32_t GetFlags() const { return _Flags; }
  // Value i from 0 to 4; the fifth holds the two 32-bit results of criterion 21.
  double GetValue(int i) const { return i >= 0 && i < 5 ? _Values[i] : 0.0; }
  // The two lock reasons of criterion 21, side 1 and side 2.
  void GetLockReasons(std::int32_t& side1, std::int32_t& side2) const;

  // Whether the side of the area runs on: its edge is a loop, it has no end vertex, or the edge
  // simplification operator finds exactly one edge continuing it at an end. False without the
  // operator (logged).
  static bool IsSideProlongable(VyrQelTopArea* area, int side);
  // The minimum, maximum and mean angles between the two faces along a double edge, in degrees,
  // sampled at max(floor(L / topology size) + 1, 3) places between the optional bounds (lengths
  // along the edge). A negative offset derives the sampling distance: half the simplification
  // size, or less where the thin areas of manager on the edge are narrower. E_FAIL, with minimum
  // the largest double, maximum the most negative one and mean 0, for a null edge, an edge that is
  // not double or has no length, or missing global specifications.
  static HRESULT ComputeAngleBetweenFaces(VyrQelTopEdge* edge, VyrQelTopAreaManager* manager, double* lower,
                                          double* upper, double& minimum, double& maximum, double& mean,
                                          unsigned char samplingFlag, double offset, unsigned char lastFlag);
  // The share of the use's double edge along which the normals of its two faces make more than
  // angle degrees, sampled as above at offset from the edge; values receives the angles. A
  // negative offset derives it as above. E_INVALIDARG for a null use; E_FAIL when its edge is
  // missing, not double or without length, or the specifications are missing.
  static HRESULT ComputeAngleBetweenNormals(VyrQelTopEdgeUse* use, VyrQelTopAreaManager* manager, double angle,
                                            double& ratio, VyrRawColldouble*& values, double offset, double* lower,
                                            double* upper, unsigned char flag);
  // The mean of the maximum, minimum and mean widths of the live thin areas on the edge that can be
  // measured, their count, whether any has a pointed end, and the smallest minimum width (the
  // largest double without any). E_INVALIDARG without edge or manager; E_FAIL when the manager has
  // no list for the edge.
  static HRESULT GetAverageWidthsOnEdge(VyrQelTopEdge* edge, VyrQelTopAreaManager* manager, double& meanMaximum,
                                        double& meanMinimum, double& mean, int& count, unsigned char& pointed,
                                        double& smallestMinimum);
  // Whether a fully active double edge, not inverted within 5 x size and whose faces meet at most
  // at min(10 degrees, angleLimit radians), has a use along which more than 90 % of the normals
  // turn by more than 150 degrees.
  static bool IsSharpenableEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge, double size, double angleLimit,
                                double offset);

private:
  std::uint32_t _Flags = 0;
  double _Values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  std::uint64_t _Spare[2] = {0, 0};  // cleared by every evaluation
};

/*
 * Decides whether a hole contour is circular, oblong or rectangular, and gives the diameter or the
 * length and width where the test yields them. The tests read the ring of sides, the side counts
 * and the length totals, so these members must be filled first. Circles are judged in two
 * independent ways, one on the tessellation and one on the CAD curves. The oblong and rectangular
 * tests narrow down in steps: counts, order of lines and curves, tangency at their joins, then
 * dimensions. A result of 1 accepts the shape and 0 refuses it; output values are meaningful only
 * with 1.
 */
#include "VyrQelTop2DHoleProperties.h"

#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelWdnServices.h"
#include "VyrRawColldouble.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// The shape tests: circular, oblong and rectangular holes, on the sides found before.

namespace
{
constexpr double kRadiusLimit = 1e6;        // a larger radius is a straight stretch
constexpr double kEvenRadii = 0.94;         // smallest over largest radius of a round end
constexpr double kGeomCircleLimit = 2000.0;  // a larger CAD circle counts as no circle

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// True when the length vanishes in rounding beside 1.0: 1e-17 is negligible, 1e-10 is not.
bool Negligible(double length) { return length + 1.0 == 1.0; }

// Both curved kinds count alike for the order of sides; IsCircularSide still tells them apart,
// because their radii come from different places.
bool IsCurved(VyrQelTop2DHoleProperties::SideType type)
{
  return type == VyrQelTop2DHoleProperties::CurvedSide || type == VyrQelTop2DHoleProperties::MergedCurvedSide;
}

// The mean of the smallest and largest radius, or -1 when a radius is too large or they differ by
// more than ratio.
double MeanOfExtremeRadii(int count, const double* radii, double ratio)
{
  // An empty range would make minmax_element return the end pointer, which must not be read.
  if (count <= 0 || !radii)
    return -1.0;
  const auto [smallest, largest] = std::minmax_element(radii, radii + count);
  // With ratio 0.94, radii from 9.5 to 10 pass (9.4 is not above 9.5) and give 9.75, while 9.3 to
  // 10 give -1.
  if (*smallest > kRadiusLimit || *largest > kRadiusLimit || ratio * *largest > *smallest)
    return -1.0;
  return 0.5 * (*smallest + *largest);
}

// Returns the mean radius of one edge, or -1 when the radii cannot be computed or are too uneven.
// The three arrays start as null and are freed whether or not the call succeeds.
double MeanRadiusOfEdge(const VyrQelTopEdge* edge, double ratio)
{
  int count = 0;
  double* radii = nullptr;
  double* ratios = nullptr;
  double* points = nullptr;
  double mean = -1.0;
  if (SUCCEEDED(edge->ComputeRadii(count, radii, ratios, points, 0)))
    mean = MeanOfExtremeRadii(count, radii, ratio);
  std::free(radii);
  std::free(ratios);
  std::free(points);
  return mean;
}

// The vertex two sides share; with two shared vertices, preferred is taken when it is one of them.
VyrQelTopVertex* SharedVertex(const VyrQelTopWire* side, const VyrQelTopWire* other, const VyrQelTopVertex* preferred)
{
  VyrQelListOfTopologicalObject common;
  side->GetCommonVertices(other, common);
  if (common.Size() == 0)
    return nullptr;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(common))
    if (vertex == preferred)
      return vertex;
  // The list counts from 1. This falls back to the first shared vertex when preferred is null or
  // not shared.
  return static_cast<VyrQelTopVertex*>(common[1]);
}
}  // namespace

// Turns a side index counted from 1 into the map's position counted from 0. The key is the side
// itself and the value its records. A bad index gives null for both, so the caller is not left
// with an old records pointer.
VyrQelTopWire* VyrQelTop2DHoleProperties::SideAt(int index, VyrQelArrayOfPtr** records) const
{
  if (records)
    *records = nullptr;
  const void* key = nullptr;
  void* value = nullptr;
  if (index < 1 || index > _Sides->GetCount() || !_Sides->GetElement(index - 1, key, value))
    return nullptr;
  if (records)
    *records = static_cast<VyrQelArrayOfPtr*>(value);
  return static_cast<VyrQelTopWire*>(const_cast<void*>(key));
}

VyrQelTop2DHoleProperties::SideType VyrQelTop2DHoleProperties::SideTypeAt(int index) const
{
  VyrQelArrayOfPtr* records = nullptr;
  SideAt(index, &records);
  return GetSideType(records);
}

// ---- Circular ---------------------------------------------------------------------------------------

unsigned char VyrQelTop2DHoleProperties::ComputeCircularShape(double& diameter)
{
  diameter = -1.0;
  if (!_Contour || _Contour->GetNumberOfComponents() == 0 || _NbCurvedSides == 0)
    return 0;
  const double shapeFactor = GetShapeFactor();
  const double contourDiameter = _Contour->GetDiameterOnTess();
  // Straight stretches are tolerated in two ways: many short ones on a very round contour, or a
  // small total without a long flat.
  if (_NbLineSides > 0)
  {
    if (_TotalLineLength > 0.15 * _TotalCurvedLength)
    {
      // Here the lines exceed 15% of the curved length. With a curved length of 100 and ten lines
      // totalling 20, the mean line is 2, so a _Scale of 5 lets the test go on if the shape factor
      // is above 0.995.
      if (_TotalLineLength / _NbLineSides >= _Scale || shapeFactor <= 0.995)
        return 0;
      diameter = contourDiameter;
      return _Contour->IsCircular(0.005, shapeFactor);
    }
    // One flat can spoil the circle even when the total is small: on a diameter of 50, a line of 6
    // refuses it.
    if (_MaxLineLength > 0.1 * contourDiameter)
      return 0;
  }
  const double ratio = GetLengthRatio();
  // A ratio of 1.105 still passes on a contour without lines whose shape factor is 0.99; from 1.11
  // upwards nothing does.
  if (ratio > 1.1 && !(ratio < 1.11 && _NbLineSides == 0 && shapeFactor > 0.985))
    return 0;
  if (0.98 < shapeFactor && shapeFactor < 1.02)
  {
    diameter = contourDiameter;
    return 1;
  }
  // Between 2% and 2.5% off, the shape factor alone does not settle it, and length and width must
  // agree. A factor of 1.022 gets here, and with _Scale 10 the two must then differ by less than
  // 0.02.
  if (!(0.975 < shapeFactor && shapeFactor < 1.025))
    return 0;
  double length = -1.0;
  double width = -1.0;
  double height = -1.0;
  if (FAILED(GetDimensions(length, width, height)))
    return 0;
  if (std::fabs(length - width) < 0.002 * _Scale)
  {
    diameter = contourDiameter;
    return 1;
  }
  return 0;
}

// Judges the circle from the CAD curves under the contour edges, taken in contour order. One edge
// without a line or circle curve ends the test with 0. Other contours pass when neighbouring
// circles agree in diameter and the circular edges cover nearly all the length.
unsigned char VyrQelTop2DHoleProperties::ComputeCircularShapeOnGeom(double& diameter)
{
  diameter = -1.0;
  if (!_Contour || !_Manager || !_Manager->GetSoftwareConfig())
    return 0;
  VyrSoftwareConfiguration* configuration = _Manager->GetSoftwareConfig();
  double totalLength = 0.0;
  double circularLength = 0.0;
  double sumOfDiameters = 0.0;
  int nbCircular = 0;
  bool tooBigVariation = false;
  double previousDiameter = -1.0;
  const int count = _Contour->GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    const VyrQelTopEdge* edge = _Contour->GetEdgeAt(i);
    const VyrEdge* cadEdge = edge ? edge->GetOverlappingVyrEdge() : nullptr;
    const VyrCurve* curve = cadEdge ? cadEdge->GetCurve() : nullptr;
    // Only the elementary curves of the modeller say what they are.
    if (!curve || !(curve->IsATypeOf("VyrLine") || curve->IsATypeOf("VyrCircle")))
      return 0;
    const double length = VyrQelWdnServices::GetLength(cadEdge, configuration);
    totalLength += length;
    double circle = -1.0;
    if (FAILED(VyrQelWdnServices::IsInCircle(cadEdge, configuration, circle)) || circle <= 0.0 ||
        circle >= kGeomCircleLimit)
    {
      // Forgetting the diameter limits the comparison to circular edges that follow each other
      // directly; arcs on either side of a line are not compared here.
      previousDiameter = -1.0;
      continue;
    }
    // The margin is 1% of the preceding diameter: 10 followed by 10.05 passes, 10 followed by 10.2
    // does not. The refusal waits until the loop is over, so a later unsuitable curve still
    // returns first.
    if (previousDiameter > 0.0 && std::fabs(circle - previousDiameter) > 0.01 * previousDiameter)
      tooBigVariation = true;
    previousDiameter = circle;
    circularLength += length;
    sumOfDiameters += circle;
    ++nbCircular;
  }
  VyrTrace& print = *VyrQelTraceServices::_Print;
  // Leaving here also keeps the mean diameter below from dividing by zero.
  if (nbCircular == 0)
    return 0;
  if (tooBigVariation)
  {
    print.TraPrint("VyrQelTopOperIdentify2DHoles::IsCircular Too big diameter variation for hole=%u\n",
                   _Contour->GetTag());
    return 0;
  }
  // Small non-circular pieces are allowed up to 1% of the length: 99.5 circular out of 100 passes,
  // 98 does not.
  if (nbCircular < count && circularLength < 0.99 * totalLength)
  {
    print.TraPrint("VyrQelTopOperIdentify2DHoles::IsCircular Too small circular length for hole= %u : %f(%f,%f)\n",
                   _Contour->GetTag(), circularLength / totalLength, circularLength, totalLength);
    return 0;
  }
  // A plain mean over the circular edges, so a short arc weighs as much as a long one.
  diameter = sumOfDiameters / nbCircular;
  print.TraPrint(">>>>>> Sortie standard VyrQelTopOperIdentify2DHoles::IsACircle: diameter=%f\n\n", diameter);
  return 1;
}

// ---- Side sequences ---------------------------------------------------------------------------------

unsigned char VyrQelTop2DHoleProperties::CheckTopoLineCurveLine(int& nbLineSides)
{
  nbLineSides = 0;
  const int nbSides = _Sides->GetCount();
  if (nbSides == 0 || _NbCurvedSides == 0)
    return 0;
  // Collects the distinct line sides that touch a curve. A ring of line, curve, line, curve gives
  // 2, and four lines alternating with four curves give 4.
  VyrQelArrayOfPtr met;
  bool curvedFound = false;
  for (int i = 1; i <= nbSides; ++i)
  {
    if (!IsCurved(SideTypeAt(i)))
      continue;
    curvedFound = true;
    // The sides form a closed ring, so with four sides the neighbours of side 1 are 4 and 2.
    const int previous = i == 1 ? nbSides : i - 1;
    const int next = i == nbSides ? 1 : i + 1;
    if (SideTypeAt(previous) != LineSide || SideTypeAt(next) != LineSide)
      return 0;
    for (const int neighbour : {previous, next})
    {
      VyrQelTopWire* side = SideAt(neighbour, nullptr);
      // A line between two curves is reached from both of them and must count once.
      if (!met.Contains(side))
        met.Append(side);
    }
  }
  if (!curvedFound)
    return 0;
  nbLineSides = met.Size();
  return 1;
}

// Checks the joins between curved sides and neighbouring lines, with limits in degrees; an angle
// near 180 is a smooth passage. firstAngle is the usual limit, and a positive secondAngle replaces
// it when one edge is more than five times as long as the other. With 175 and 172, an angle of 173
// fails between edges of similar length but passes between lengths 10 and 1. Both callers run
// CheckTopoLineCurveLine first, which ensures a line on each side of every curve.
unsigned char VyrQelTop2DHoleProperties::CheckAngleBetweenCurveLineSides(double firstAngle, double secondAngle)
{
  const int nbSides = _Sides->GetCount();
  if (!_Contour || nbSides == 0 || _NbCurvedSides == 0 || _Contour->GetNumberOfComponents() == 0)
    return 0;
  static const VyrSwitch drop4("VyrQelNoMeshFlowAroundHoleDrop4");
  const VyrQelTopEdge* firstEdge = _Contour->GetEdgeAt(0);
  const bool doubleContour = firstEdge && firstEdge->IsDouble();
  // The first contour edge decides for the whole contour whether double or free edges are
  // collected at the vertices.
  const int filter = Mask(VyrQelTopStatus::Active) |
                     (doubleContour ? Mask(VyrQelTopEdgeStatus::Double) : Mask(VyrQelTopEdgeStatus::Free));
  VyrTrace& print = *VyrQelTraceServices::_Print;

  // 1 when the two contour edges at the vertex meet without a tangency break.
  const auto vertexPasses = [&](VyrQelTopVertex* vertex, bool beforeCurve) -> bool {
    VyrQelListOfTopologicalObject edges;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, filter, 0);
    if (!drop4.IsOn() && doubleContour)
      for (int k = edges.Size(); k >= 1; --k)
        if (static_cast<VyrQelTopEdge*>(edges[k])->GetNumberOfComponents() > 1)
          edges.RemovePosition(k);
    // An angle needs exactly two edges. A vertex where more or fewer remain after filtering fails
    // the check, without a trace.
    if (edges.Size() != 2 || !edges[1] || !edges[2])
      return false;
    auto* edge1 = static_cast<VyrQelTopEdge*>(edges[1]);
    auto* edge2 = static_cast<VyrQelTopEdge*>(edges[2]);
    // On the CAD curves: the first chord of a small arc's tessellation leaves the vertex askew. An
    // angle that the curves cannot give comes back as 0, which is no break.
    const double angle = Degrees(vertex->GetAngle(edge1, edge2, 0.0, 1, 0, 0));
    double threshold = firstAngle;
    if (secondAngle > 0.0)
    {
      const double length1 = edge1->GetLengthOnTess();
      const double length2 = edge2->GetLengthOnTess();
      if (Negligible(length1) || Negligible(length2))
        threshold = 0.001;
      if (std::max(length1, length2) > 5.0 * std::min(length1, length2))
        threshold = secondAngle;
    }
    if (0.0 < angle && angle < threshold)
    {
      print.TraPrint(beforeCurve ? "CheckAngleBetweenCurveLineSides: tangency discontinuity transition curve-line "
                                   "section for hole=%u at vertex %u, nbLineSides=%d, nbCurveSides=%d, edge1=%u, "
                                   "edge2=%u, angle=%f\n"
                                 : "CheckAngleBetweenCurveLineSides: tangency discontinuity curve-line section for "
                                   "hole=%u at vertex %u, nbLineSides=%d, nbCurveSides=%d, edge1=%u, edge2=%u, "
                                   "angle=%f\n",
                     _Contour->GetTag(), vertex->GetTag(), _NbLineSides, _NbCurvedSides, edge1->GetTag(),
                     edge2->GetTag(), angle);
      return false;
    }
    return true;
  };

  for (int i = 1; i <= nbSides; ++i)
  {
    if (!IsCurved(SideTypeAt(i)))
      continue;
    const int previous = i == 1 ? nbSides : i - 1;
    const int next = i == nbSides ? 1 : i + 1;
    if (SideTypeAt(previous) != LineSide)
      continue;
    VyrQelTopWire* curved = SideAt(i, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    curved->GetCurrentVertices(start, end);
    // The curve's start is preferred at the previous side and its end at the next, which matters
    // when curve and line share both vertices.
    if (VyrQelTopVertex* vertex = SharedVertex(curved, SideAt(previous, nullptr), start))
      if (!vertexPasses(vertex, true))
        return 0;
    if (SideTypeAt(next) != LineSide)
      continue;
    if (VyrQelTopVertex* vertex = SharedVertex(curved, SideAt(next, nullptr), end))
      if (!vertexPasses(vertex, false))
        return 0;
  }
  return 1;
}

// ---- Oblong -----------------------------------------------------------------------------------------

unsigned char VyrQelTop2DHoleProperties::ComputeOblongShape(double& length, double& width)
{
  length = width = -1.0;
  if (!_Contour || !_Manager || _Contour->GetNumberOfComponents() < 4 || _Sides->GetCount() > 4 ||
      _NbLineSides != 2 || _NbCurvedSides != 2)
    return 0;
  int metLineSides = 0;
  if (!CheckTopoLineCurveLine(metLineSides) || metLineSides != 2)
    return 0;
  // The two straight sides must have nearly equal lengths: beside a line of 100, one of 95 passes
  // and one of 90 does not.
  if (kEvenRadii * _MaxLineLength > _MinLineLength)
    return 0;
  if (!CheckAngleBetweenCurveLineSides(170.0, 172.0))
    return 0;
  // Set before the round ends are judged, so it may hold a value even when the result is 0.
  length = _Contour->GetDiameterOnTess();

  VyrQelTopWire* ends[2] = {nullptr, nullptr};
  int nbEnds = 0;
  int nbRadii = 0;
  for (int i = 1; i <= _Sides->GetCount() && nbEnds < 2; ++i)
  {
    const SideType type = SideTypeAt(i);
    if (!IsCurved(type))
      continue;
    VyrQelTopWire* side = SideAt(i, nullptr);
    ends[nbEnds++] = side;
    const double radius = IsCircularSide(side, type, kEvenRadii);
    if (radius > 0.0)
    {
      ++nbRadii;
      width = std::max(width, radius);
    }
  }
  // Both ends have even radii, so the width is twice the larger one: 4.9 and 5 give 10.
  if (nbRadii == 2)
  {
    width *= 2.0;
    return 1;
  }
  // Without two usable radii, the ends are judged by their shape instead, and the width is taken
  // from the distances between their extremities.
  if (nbEnds != 2 || !IsOblongRoundSides(ends))
    return 0;
  width = std::max({width, ends[0]->GetDistanceBetweenExtremities(), ends[1]->GetDistanceBetweenExtremities()});
  return 1;
}

// Gives the mean radius of a curved side, or -1 when it is not round enough. A merged side is
// judged by its first and last edges alone.
double VyrQelTop2DHoleProperties::IsCircularSide(const VyrQelTopWire* side, SideType type, double ratio)
{
  if (!_Contour || !side)
    return -1.0;
  if (type == CurvedSide)
  {
    int count = 0;
    double* radii = nullptr;
    double* points = nullptr;
    double mean = -1.0;
    if (SUCCEEDED(side->GetRadii(count, radii, points)))
      mean = MeanOfExtremeRadii(count, radii, ratio);
    // These arrays are released with delete[], unlike those of MeanRadiusOfEdge, which go to free;
    // the two must not be exchanged.
    delete[] radii;
    delete[] points;
    return mean;
  }
  if (type == MergedCurvedSide)
  {
    const VyrQelTopEdge* first = side->GetEdge(0, nullptr);
    const VyrQelTopEdge* last = side->GetEdge(side->GetNbEdge() - 1, nullptr);
    if (!first || !last)
      return -1.0;
    const double firstMean = MeanRadiusOfEdge(first, ratio);
    const double lastMean = MeanRadiusOfEdge(last, ratio);
    if (firstMean < 0.0 || lastMean < 0.0)
      return -1.0;
    return 0.5 * (firstMean + lastMean);
  }
  return -1.0;
}

// Recognises two round ends without radii. On a half circle the points at a quarter, half and
// three quarters of the length are equally far from the middle of the chord, so the three
// distances are compared with each other. The two ends are then compared, and finally the distance
// between their middle points with the contour diameter.
unsigned char VyrQelTop2DHoleProperties::IsOblongRoundSides(VyrQelTopWire* const sides[2])
{
  if (!sides[0] || !sides[1] || !_Contour)
    return 0;
  double middles[2][3];
  double halfDistances[2];
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    sides[k]->GetCurrentVertices(start, end);
    if (!start || !end)
      return 0;
    double a[3];
    double b[3];
    start->GetCurrentCoor(a);
    end->GetCurrentCoor(b);
    const double chordMiddle[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
    VyrQelTessCurve* curve = sides[k]->BuildCurve(1);
    if (!curve)
      return 0;
    const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
    double distances[3];
    const double fractions[3] = {0.25, 0.5, 0.75};
    for (int f = 0; f < 3; ++f)
    {
      double point[3];
      int segment = 0;
      curve->GetCoorOnTess(fractions[f] * length, segment, point);
      distances[f] = VyrMathPoint(point).DistanceTo(chordMiddle);
      if (f == 1)
        std::copy(point, point + 3, middles[k]);
    }
    // The curve is released before the tests below, so their early return does not leak it.
    curve->Release();
    const double d25 = distances[0];
    const double d50 = distances[1];
    const double d75 = distances[2];
    const double tiny = 1e-6 * _Scale;
    // The tiny checks come first so that the divisions after them are not reached with a vanishing
    // distance. Distances of 5, 4.5 and 5 give 0.9 and refuse a flat end; a middle distance larger
    // than the others is not limited.
    if (d25 < tiny || d50 < tiny || d75 < tiny || d50 / d25 < kEvenRadii || d50 / d75 < kEvenRadii ||
        std::min(d25, d75) / std::max(d25, d75) < kEvenRadii)
      return 0;
    halfDistances[k] = d50;
  }
  if (std::min(halfDistances[0], halfDistances[1]) / std::max(halfDistances[0], halfDistances[1]) < kEvenRadii)
    return 0;
  const double span = VyrMathPoint(middles[0]).DistanceTo(middles[1]);
  const double diameter = _Contour->GetDiameterOnTess();
  if (span <= 0.0 || diameter <= 0.0)
    return 0;
  // The span between the ends must match the contour diameter within 6%: 50 against 52 gives 0.96
  // and passes.
  return std::min(span, diameter) / std::max(span, diameter) >= kEvenRadii ? 1 : 0;
}

// ---- Rectangular ------------------------------------------------------------------------------------

unsigned char VyrQelTop2DHoleProperties::ComputeRectangularShape()
{
  if (!_Contour || !_Manager || !_Manager->GetMeshSpecs() || _Contour->GetNumberOfComponents() < 4 ||
      _Sides->GetCount() == 0 || _NbLineSides != 4 || _NbCurvedSides > 4)
    return 0;
  if (_NbCurvedSides > 0)
  {
    int metLineSides = 0;
    if (!CheckTopoLineCurveLine(metLineSides) || metLineSides != _NbCurvedSides)
      return 0;
    if (!CheckAngleBetweenCurveLineSides(175.0, 172.0))
      return 0;
  }
  const double factor = _NbCurvedSides == 4 ? 3.4 : 1.0;  // four rounded corners may be long
  // With lines totalling 100, four corners may total up to 340, but fewer curves only up to 100.
  // The longest curve is held to the longest line by the same factor.
  if (_TotalCurvedLength > factor * _TotalLineLength ||
      (_NbCurvedSides > 0 && _MaxCurvedLength > factor * _MaxLineLength))
    return 0;
  // With four corners, the shortest line must still reach 2% of the longest curve: 2 for a curve
  // of 100.
  if (_NbCurvedSides == 4 && 0.02 * _MaxCurvedLength > _MinLineLength)
    return 0;
  int nbCorners = 0;
  VyrRawColldouble corners;
  if (FAILED(ComputeRectangleCorners(nbCorners, corners)) || nbCorners != 4)
    return 0;
  // The array counts from 1 and holds x, y, z for each corner in turn, so c + 6 is the third
  // corner and c + 9 the fourth. The distances are diagonals only if the corners come in order
  // around the hole.
  const double* c = &corners[1];
  const double first = VyrMathPoint(c).DistanceTo(c + 6);
  const double second = VyrMathPoint(c + 3).DistanceTo(c + 9);
  // A collapsed diagonal is refused before it can become the divisor below.
  if (first < 1.1920928955078125e-07 || second < 1.1920928955078125e-07)
  {
    VYR_QEL_LOG_ERROR("Invalid Square diagonal", E_FAIL);
    return 0;
  }
  // A rectangle has equal diagonals, while a slanted parallelogram pulls them apart. Diagonals of
  // 10 and 11 pass with 1.1; 10 and 12 fail.
  return std::max(first, second) / std::min(first, second) <= 1.15 ? 1 : 0;
}

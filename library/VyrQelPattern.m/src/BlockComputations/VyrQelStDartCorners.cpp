// The corners of a dart: the vertices named by the caller's tags, the corners placed where one or
// two are missing, and the normalisation of a two-corner dart onto TopStart and TopEnd.
#include "VyrQelStDartComputation.h"

#include "VyrIQelStudio.h"
#include "VyrMathConstants.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStServices.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
using Curves = VyrQelStLoopCurves;
using Dart = VyrQelStDartComputation;

constexpr double kRayToleranceRatio = 0.05;  // of the studio's mesh size: a ray hit nearer is the origin
// Tangents are compared through dot products against cosines, so the code counts on GetTangent
// giving unit vectors.
constexpr double kTangentWindow = 0.001;     // averaging length of the tangents
constexpr double kStepRatio = 0.01;          // of the far side: the step of the bend search
// With steps of 1 % of the side, 49 of them reach from the middle to 1 % and 99 % of the length,
// the very places where the end tangents are taken, and so stay inside the curve.
constexpr int kBendSteps = 49;               // up to 49 % of the side on either side of its middle
constexpr int kRefinePasses = 9;
constexpr double kBendMarginDegrees = 10.0;  // a bend turns this much more than the side's ends
constexpr double kBendDistanceRatio = 1.2;   // of minSize: a new top or bottom corner this far from the old
constexpr double kOppositeDistanceRatio = 1.1;  // of minSize
constexpr double kOppositeBalance = 0.9;        // the two offsets this alike in length and direction
constexpr double kCornerVertexRatio = 0.5;      // of minSize: a new corner this near an edge end takes it
constexpr int kVertexMapSize = 64;
constexpr int kMapGrowth = 100;
constexpr int kListStep = 10;

// The value starts as null, so a key that the lookup does not find reads the same as a key entered
// with null. The cast is unchecked: T must be the type that was entered under this key, or void
// where the pointer is just passed on.
template <typename T>
T* Entry(const VyrQelMapUIntToPtr& map, unsigned int key)
{
  void* value = nullptr;
  map.Lookup(key, value);
  return static_cast<T*>(value);
}

// The old pointer is overwritten without being deleted. The renaming of corners in ComputeCorners
// relies on this: it nulls an entry whose point is by then held under another type.
void SetEntry(VyrQelMapUIntToPtr& map, unsigned int key, void* value)
{
  if (FAILED(map.ModifyValue(key, value)))
    map.Add(key, value);
}

// The caller receives a raw pointer and has to hand it to an owner, here the Points map.
VyrQel2DPointOnSupport* NewLocatedPoint(VyrQelTessSupport* support, const double xyz[3])
{
  auto* point = new VyrQel2DPointOnSupport(support, xyz);
  point->LocateOnSupport(nullptr, 0);
  return point;
}

// A side curve with its length and point and tangent readers.
struct Side
{
  VyrQelTessCurve* curve = nullptr;
  // The negative default marks a side without a curve, so that tests of the form length > 0 refuse
  // it along with a degenerate one.
  double length = -1.0;

  VyrMathPoint At(double s) const { return Curves::PointAt(curve, s); }
  VyrMathVector TangentAt(double s) const
  {
    VyrMathVector tangent;
    curve->GetTangent(s, tangent.Data(), kTangentWindow, 0);
    return tangent;
  }
};

// A corner to add: its point type and place.
struct NewCorner
{
  unsigned int type;
  VyrMathPoint point;
};

// The sides of the present corners, released on every way out.
class SideCurves
{
public:
  // The array counts from 1 and the sides from 0, so curves[1] becomes side 0. A null curve still
  // gets its place, which keeps the side numbers in step with the corners.
  explicit SideCurves(VyrQelArrayOfPtr& curves) : _curves(curves)
  {
    for (int k = 1; k <= curves.Size(); ++k)
    {
      Side side;
      side.curve = static_cast<VyrQelTessCurve*>(curves[k]);
      if (side.curve)
        side.length = Curves::Length(side.curve);
      _sides.push_back(side);
    }
  }
  // The caller's array holds the references, so it is emptied after the release and keeps no
  // dangling pointers. It must outlive this object, which is why it is declared before it.
  ~SideCurves()
  {
    for (int k = 1; k <= _curves.Size(); ++k)
      if (_curves[k])
        static_cast<VyrQelTessCurve*>(_curves[k])->Release();
    _curves.RemoveAll();
  }
  // A copy would release the same curves a second time.
  SideCurves(const SideCurves&) = delete;
  SideCurves& operator=(const SideCurves&) = delete;

  int Count() const { return static_cast<int>(_sides.size()); }
  // There is no lower bound check: a caller that may hold -1 has to test that first, as PlaceOne
  // does.
  bool Has(int k) const { return k < Count() && _sides[static_cast<std::size_t>(k)].curve; }
  const Side& operator[](int k) const { return _sides[static_cast<std::size_t>(k)]; }
  // An index past the last side gives -1, so a caller can read three lengths without first asking
  // how many sides there are.
  double Length(int k) const { return k < Count() ? _sides[static_cast<std::size_t>(k)].length : -1.0; }

private:
  VyrQelArrayOfPtr& _curves;
  std::vector<Side> _sides;
};

// The first crossing of the ray from the side point at s square to the side in the support's plane
// with the boundary, as a point; none when the hit is not a valid edge with a curve.
std::optional<VyrMathPoint> CastAcross(VyrQelTessSupport* support, VyrQelStListOfPartitions& boundary,
                                       const Side& side, double s, double tolerance)
{
  const VyrMathPoint origin = side.At(s);
  const VyrMathVector tangent = side.TangentAt(s);
  const VyrMathVector normal = Curves::NormalAt(support, origin);
  // The cross product of normal and tangent lies in the tangent plane and is square to the side:
  // normal (0,0,1) and tangent (1,0,0) give (0,1,0). The side of the curve it points to therefore
  // depends on the sense in which the curve runs.
  const VyrMathVector direction = normal ^ tangent;
  int index = -1;
  double abscissa = -1.0;
  double distance = -1.0;
  VyrQelStMultiBlockComputation::CastRay(boundary, origin.Data(), normal.Data(), direction.Data(), tolerance,
                                         index, abscissa, distance, 0);
  // The three results start at -1 and are passed by reference, so a cast that finds nothing and
  // leaves them untouched is caught here, before the index is used on the boundary.
  if (index < 0 || index >= boundary.GetNumberOf() || abscissa < 0.0 || distance < 0.0)
    return std::nullopt;
  const VyrQelTessCurve* hit = Curves::Curve(boundary[index]);
  if (!hit)
    return std::nullopt;
  return Curves::PointAt(hit, abscissa);
}

// Without a point under this type the result is just a default-constructed point, so callers ask
// for corners that are known to be present.
VyrMathPoint CoordinatesOf(const VyrQelMapUIntToPtr& points, unsigned int type)
{
  VyrMathPoint point;
  if (const auto* located = Entry<VyrQel2DPointOnSupport>(points, type))
    located->GetCoordinates(point.Data());
  return point;
}

// The list is emptied first, so it can be reused after the face has changed. The array of contour
// starts is allocated by GetContours and must be freed here, although nothing reads it.
int BoundaryEdges(VyrIQelStPartition* face, VyrQelStListOfPartitions& boundary)
{
  boundary.Reset();
  int* starts = nullptr;
  const int nbContours = face->GetContours(boundary, starts, 1);
  delete[] starts;
  return nbContours;
}
}  // namespace

// Runs in four steps that depend on their order: enter the tagged corners, record how many were
// recognised, try to add the missing ones, then set the split flags from the final count. With two
// corners left, they are renamed so that the later steps find them as TopStart and TopEnd.
HRESULT VyrQelStDartComputation::ComputeCorners()
{
  VyrQelTessSupport* support = WorkStudio ? WorkStudio->GetGeomSupport() : nullptr;
  if (!WorkStudio || !Partition || !support)
    return VYR_FAIL("the dart corners need the work studio, the face and the support");
  for (int i = 1; i <= 4 && i <= CornerTags.Size(); ++i)
  {
    // CornerTags counts from 1 and its order is TopStart, TopEnd, BottomStart, BottomEnd, which
    // are the types 19 to 22: the third tag gives 18 + 3 = 21, BottomStart.
    const unsigned int type = 18u + static_cast<unsigned int>(i);
    VyrIQelStPartition* vertex = WorkStudio->GetPartition(static_cast<unsigned int>(CornerTags[i]));
    // A tag without a partition is no error: the corner stays out of both maps and counts as
    // missing from here on.
    if (!vertex)
      continue;
    double centre[3] = {};
    vertex->EstimateCenter(centre);
    SetEntry(Points, type, NewLocatedPoint(support, centre));
    SetEntry(PointPartitions, type, vertex);
  }
  // This counts the entries of the map, so it is the number of corners only as long as Points
  // holds nothing else. The points of the vertical curve and the centres are entered by later
  // steps.
  NbCorners = Points.Count();

  VyrTrace* print = VyrQelTraceServices::_Print;
  if (Verbose)
  {
    print->TraPrint(
        "\nVyrQelStDartComputation::ComputeCorners TopStart, TopEnd, BottomStart, BottomEnd config is ");
    for (int i = 1; i <= CornerTags.Size(); ++i)
      print->TraPrint("%u", WorkStudio->GetPartition(static_cast<unsigned int>(CornerTags[i])) ? 1u : 0u);
    print->TraPrint("\n\n");
  }
  static const char* const kLabels[] = {"0 Corners", "1 Corners", "2 Corners", "3 Corners", "4 Corners"};
  // The range test protects the index into the five labels; any other count is recorded with an
  // empty label.
  const char* label = NbCorners >= 0 && NbCorners <= 4 ? kLabels[NbCorners] : "";
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  // The statistic is taken before corners are added, so it shows what the tags gave and not what
  // the placement completed.
  if (stats && stats->IsActive())
    stats->SumColumnAttrValue("RECOGNIZE_DART", NbCorners + 2, label, 1.0, "SUM", "", 1);

  // The result is not tested because a failed placement is not yet a failure of the dart:
  // NbCorners tells the outcome. Two corners can still be handled below, while three are refused,
  // also when just one of two missing corners could be added.
  CreateMissingCorners();

  switch (NbCorners)
  {
  case 2:
  {
    // Presence is read from the vertices and before any move, since a move changes the entries
    // that these four flags describe.
    const bool has19 = Entry<VyrIQelStPartition>(PointPartitions, TopStart) != nullptr;
    const bool has20 = Entry<VyrIQelStPartition>(PointPartitions, TopEnd) != nullptr;
    const bool has21 = Entry<VyrIQelStPartition>(PointPartitions, BottomStart) != nullptr;
    const bool has22 = Entry<VyrIQelStPartition>(PointPartitions, BottomEnd) != nullptr;
    // Moves point and vertex of one type to another and leaves the old entries null.
    const auto move = [this](unsigned int from, unsigned int to) {
      // The new type is filled before the old one is nulled, otherwise the pointer would be lost.
      // The old keys stay in the maps with null values, which the later readers treat as no
      // corner.
      SetEntry(Points, to, Entry<void>(Points, from));
      SetEntry(PointPartitions, to, Entry<void>(PointPartitions, from));
      SetEntry(Points, from, nullptr);
      SetEntry(PointPartitions, from, nullptr);
    };
    if (has19 && has20)
      TopSplit = true;
    else if (has21 && has22)
    {
      TopSplit = true;
      move(BottomStart, TopStart);
      move(BottomEnd, TopEnd);
    }
    else if (has19 && has21)
    {
      // TopStart is already in place, so the other present corner takes the free name TopEnd. In
      // the next branch TopEnd is in place and BottomEnd becomes TopStart.
      TopSplit = true;
      move(BottomStart, TopEnd);
    }
    else if (has20 && has22)
    {
      TopSplit = true;
      move(BottomEnd, TopStart);
    }
    else
    {
      // What remains are the diagonal pairs, TopStart with BottomEnd and TopEnd with BottomStart,
      // when no further corner could be added for them.
      print->TraPrint("VyrQelStDartComputation::ComputeCorners: Configuration not supported for 2 corners\n");
      return VYR_FAIL("the two corners of the dart are in a configuration that is not handled");
    }
    break;
  }
  case 4:
    TopSplit = true;
    BottomSplit = true;
    break;
  default:
    print->TraPrint("VyrQelStDartComputation::ComputeCorners: Configuration not supported for %d corners\n",
                    NbCorners);
    return VYR_FAIL("the dart has a number of corners that is not handled");
  }
  return S_OK;
}

namespace
{
// The places of the missing corners, from the sides between the present ones; none when they cannot
// be placed. The steps of the one-, two-top-, two-opposite- and two-lateral-corner cases.
class CornerPlacement
{
public:
  // Keeps references to the dart, the boundary, the sides and the missing types, so it must not
  // outlive the call that made them. It places points and makes no vertices, hence the dart's maps
  // stay unchanged while the cases are compared.
  CornerPlacement(VyrQelStDartComputation& dart, VyrQelTessSupport* support,
                  VyrQelStListOfPartitions& boundary, const SideCurves& sides,
                  const std::vector<unsigned int>& missing, double rayTolerance)
      : _dart(dart),
        _support(support),
        _boundary(boundary),
        _sides(sides),
        _missing(missing),
        _rayTolerance(rayTolerance),
        _minSize(dart.MinMeshSize)
  {}

  // The choice depends on which corners are present, because that fixes what the numbered sides
  // mean. Side k runs from the k-th present corner to the next one round the loop TopStart,
  // TopEnd, BottomStart, BottomEnd, and a side passes through the missing corners between its
  // ends.
  bool Place(std::vector<NewCorner>& corners)
  {
    const auto has = [this](unsigned int type) {
      return Entry<VyrIQelStPartition>(_dart.PointPartitions, type) != nullptr;
    };
    if (_dart.NbCorners == 3)
      return PlaceOne(corners);
    // With fewer than two corners there is nothing to measure from, and the placement is refused.
    if (_dart.NbCorners != 2)
      return false;
    if ((has(Dart::TopStart) && has(Dart::TopEnd)) || (has(Dart::BottomStart) && has(Dart::BottomEnd)))
      return PlaceAtBend(corners);
    if (has(Dart::TopStart) && has(Dart::BottomStart))
      return PlaceOpposite(corners, true);
    if (has(Dart::TopEnd) && has(Dart::BottomEnd))
      return PlaceOpposite(corners, false);
    if (has(Dart::TopStart) && has(Dart::BottomEnd))
      return PlaceOnLateral(corners, true);
    if (has(Dart::TopEnd) && has(Dart::BottomStart))
      return PlaceOnLateral(corners, false);
    return false;
  }

  double distanceA = 0.0;  // of the bend search, for the failure trace
  double distanceB = 0.0;
  bool bendTraced = false;

private:
  // One corner missing: on the side that holds it, where the lateral sides come out equally long.
  bool PlaceOne(std::vector<NewCorner>& corners)
  {
    const double L0 = _sides.Length(0);
    const double L1 = _sides.Length(1);
    const double L2 = _sides.Length(2);
    int side = -1;
    double at = -1.0;
    switch (_missing.front())
    {
    case Dart::TopStart:
      // Side 0 is the lateral side from TopEnd to BottomStart, and side 2 runs from BottomEnd
      // through the missing corner to TopEnd. With L0 = 30 and L2 = 50 the corner is placed at 30,
      // so both lateral sides measure 30 and 20 remain for the top.
      if (L0 > 0.0 && L2 > 0.0 && L2 > L0)
        side = 2, at = L0;
      break;
    case Dart::TopEnd:
      // Here side 0 starts at TopStart and holds the missing corner, while side 2 is the complete
      // lateral side, so the length is measured back from the end: L0 = 50 and L2 = 30 give 50 -
      // 30 = 20.
      if (L0 > 0.0 && L2 > 0.0 && L0 > L2)
        side = 0, at = L0 - L2;
      break;
    case Dart::BottomStart:
      if (L1 > 0.0 && L2 > 0.0 && L1 > L2)
        side = 1, at = L2;
      break;
    case Dart::BottomEnd:
      if (L1 > 0.0 && L2 > 0.0 && L2 > L1)
        side = 2, at = L2 - L1;
      break;
    default:
      break;
    }
    // A side that is not longer than the complete lateral one has no room for the corner; it
    // leaves side at -1, which must be tested before Has.
    if (side < 0 || !_sides.Has(side) || !(at > 0.0))
      return false;
    corners.push_back({_missing.front(), _sides[side].At(at)});
    return true;
  }

  // Both top or both bottom corners: the far side holds the two missing ones where it bends.
  bool PlaceAtBend(std::vector<NewCorner>& corners)
  {
    if (_sides.Count() != 2 || !_sides.Has(1) || _missing.size() != 2)
      return false;
    const Side& far = _sides[1];
    const double L = far.length;
    const double half = 0.5 * L;
    const double step = kStepRatio * L;
    // The far side leaves one present corner and returns to the other, so the end tangent is
    // negated to make both point away from them. The clamp keeps rounding from pushing the dot
    // product outside the domain of acos, which would give a threshold that is not a number.
    const double c = std::clamp(far.TangentAt(step) * -far.TangentAt((1.0 - kStepRatio) * L), -1.0, 1.0);
    // For parallel lateral sides c is 1, the angle 0 and the threshold cos(10°), about 0.985.
    // Sides that already open or close get the same 10 degrees on top of their own angle.
    const double threshold = std::cos(std::acos(c) + kBendMarginDegrees * VyrDegreeToRadian);

    VyrMathVector A;
    VyrMathVector B;
    int found = 0;
    for (int i = 1; i <= kBendSteps && !found; ++i)
    {
      const double d = i * step;
      if (half - d < 0.0 || half + d > L)
        return false;
      A = far.TangentAt(half - d);
      B = -far.TangentAt(half + d);
      // Near the middle of a flat far end the two tangents oppose each other and the product is
      // close to -1. It rises above the threshold once both points have passed their bends and run
      // along the lateral sides.
      if (A * B >= threshold)
        found = i;
    }
    if (!found)
      return false;

    // The bend lies between the last step that failed and the first that passed, so the half step
    // between them is taken: with L = 100 and found = 11, s is 10.5 and the corners start at 39.5
    // and 60.5.
    const double s = (found - 0.5) * step;
    double a = half - s;
    double b = half + s;
    if (!(a > 0.0) || !(b > 0.0))
      return false;
    VyrMathPoint Pa;
    VyrMathPoint Pb;
    const VyrMathPoint start = far.At(0.0);
    const VyrMathPoint end = far.At(L);
    // Evens out the straight distances from the new corners to the present ones. In each pass the
    // point with the smaller distance, or the second one on a tie, moves a step towards the
    // middle.
    for (int pass = 0; pass < kRefinePasses; ++pass)
    {
      Pa = far.At(a);
      Pb = far.At(b);
      distanceA = Pa.DistanceTo(start);
      distanceB = Pb.DistanceTo(end);
      if (distanceB > distanceA)
      {
        a += step;
        A = far.TangentAt(a);
      }
      else
      {
        b -= step;
        B = -far.TangentAt(b);
      }
      // Pa and Pb were read before the move, so the step that goes back over the bend is not part
      // of the result, and distanceA and distanceB still belong to the two points.
      if (A * B < threshold)
        break;
    }
    // Written as negated comparisons, so that a distance that is not a number is refused as well.
    if (!(distanceA > kBendDistanceRatio * _minSize) || !(distanceB > kBendDistanceRatio * _minSize))
    {
      bendTraced = true;
      return false;
    }
    // The missing types are in ascending order and the far side meets them in that order too: it
    // leaves TopEnd and reaches BottomStart first, or leaves BottomEnd and reaches TopStart first.
    corners.push_back({_missing[0], Pa});
    corners.push_back({_missing[1], Pb});
    return true;
  }

  // Two opposite corners: the rays square to both sides near the present corners give the other two,
  // when they mirror each other; else one minSize along each side.
  bool PlaceOpposite(std::vector<NewCorner>& corners, bool startAndBottomStart)
  {
    for (VyrIQelStPartition* element : _boundary)
    {
      auto* exported = element ? static_cast<VyrIQelStPartition*>(element->GetExported()) : nullptr;
      unsigned int nbSons = 0;
      if (exported && exported->GetDimension() == 1 && exported->GetSons(nbSons) && nbSons == 1 &&
          _boundary.GetNumberOf() != 2)
        return false;
    }
    if (!_sides.Has(0) || !_sides.Has(1))
      return false;
    std::optional<VyrMathPoint> hits[2];
    for (int k = 0; k < 2; ++k)
    {
      const double L = _sides.Length(k);
      // The ray starts 1 % of the length before or after a present corner, on the lateral part of
      // the side. At the corner itself the tangent would be averaged over the bend.
      const double at = startAndBottomStart ? (1.0 - kStepRatio) * L : kStepRatio * L;
      hits[k] = CastAcross(_support, _boundary, _sides[k], at, _rayTolerance);
    }
    if (hits[0] && hits[1])
    {
      const VyrMathPoint& Q0 = *hits[0];
      const VyrMathPoint& Q1 = *hits[1];
      const VyrMathPoint A =
          CoordinatesOf(_dart.Points, startAndBottomStart ? Dart::TopStart : Dart::BottomEnd);
      const VyrMathPoint B =
          CoordinatesOf(_dart.Points, startAndBottomStart ? Dart::BottomStart : Dart::TopEnd);
      // Both vectors run along a lateral side in the same sense, from bottom to top or from top to
      // bottom, so that equal sides give a dot product near 1.
      VyrMathVector V0 = A - Q0;
      VyrMathVector V1 = Q1 - B;
      const double d0 = V0.Norm();
      const double d1 = V1.Norm();
      VyrQelMath::Normalize(V0);
      VyrQelMath::Normalize(V1);
      // Offsets of 10 and 9.5 pass with a ratio of 0.95, while 10 and 8 fail with 0.8. A product
      // above 0.9 allows about 25 degrees between the directions. The length tests come first and
      // keep a zero length out of the division for a positive minSize.
      if (d0 > kOppositeDistanceRatio * _minSize && d1 > kOppositeDistanceRatio * _minSize &&
          std::min(d0, d1) / std::max(d0, d1) > kOppositeBalance && V0 * V1 > kOppositeBalance)
      {
        if (startAndBottomStart)
          corners = {{Dart::TopEnd, Q1}, {Dart::BottomEnd, Q0}};
        else
          corners = {{Dart::TopStart, Q0}, {Dart::BottomStart, Q1}};
        return true;
      }
    }
    else
      return false;
    // Listed, like every placement, in the order of the types: their vertices are made in this order.
    if (startAndBottomStart)
      corners = {{Dart::TopEnd, _sides[0].At(_sides.Length(0) - _minSize)},
                 {Dart::BottomEnd, _sides[1].At(_sides.Length(1) - _minSize)}};
    else
      corners = {{Dart::TopStart, _sides[1].At(_minSize)}, {Dart::BottomStart, _sides[0].At(_minSize)}};
    return true;
  }

  // The two corners of one lateral side: the other lateral side gets its two, facing the middle of
  // the present one and as far apart.
  bool PlaceOnLateral(std::vector<NewCorner>& corners, bool startAndBottomEnd)
  {
    if (!_sides.Has(0) || !_sides.Has(1))
      return false;
    // With TopStart and BottomEnd present, side 1 closes the loop between them and side 0 carries
    // both missing corners. With TopEnd and BottomStart it is the other way round.
    const Side& shortSide = _sides[startAndBottomEnd ? 1 : 0];
    const Side& other = _sides[startAndBottomEnd ? 0 : 1];
    const double half = 0.5 * shortSide.length;
    const double LG = other.length;
    if (!(2.0 * half > kBendDistanceRatio * _minSize) || !(half > 0.0) || !(LG > 0.0))
      return false;
    const std::optional<VyrMathPoint> hit = CastAcross(_support, _boundary, shortSide, half, _rayTolerance);
    if (!hit)
      return false;
    double foot[3] = {};
    double s = 0.0;
    double gap = 0.0;
    // The ray gives a place in space; the closest point turns it into an abscissa on the other
    // side, from which lengths can be measured.
    other.curve->ClosestPoint(hit->Data(), foot, s, gap);
    // With a short side of 10 and s = 18 the corners come to 13 and 23. The signs follow the
    // direction of the long side, which meets TopEnd before BottomStart, but BottomEnd before
    // TopStart.
    const double first = startAndBottomEnd ? s - half : s + half;
    const double second = startAndBottomEnd ? s + half : s - half;
    // Both places must be strictly inside the side, otherwise a new corner would fall on or beyond
    // a present one.
    if (!(first > 0.0 && first < LG) || !(second > 0.0 && second < LG))
      return false;
    if (startAndBottomEnd)
      corners = {{Dart::TopEnd, other.At(first)}, {Dart::BottomStart, other.At(second)}};
    else
      corners = {{Dart::TopStart, other.At(first)}, {Dart::BottomEnd, other.At(second)}};
    return true;
  }

  VyrQelStDartComputation& _dart;
  VyrQelTessSupport* _support;
  VyrQelStListOfPartitions& _boundary;
  const SideCurves& _sides;
  const std::vector<unsigned int>& _missing;
  const double _rayTolerance;
  const double _minSize;
};
}  // namespace

// All places are computed on the unchanged boundary first, and then the vertices are made one
// after the other, since making one can split an edge and change the face. NbCorners rises by one
// for each corner entered, so the caller learns of a partial success from the count.
HRESULT VyrQelStDartComputation::CreateMissingCorners()
{
  if (!Partition || !WorkStudio)
    return VYR_FAIL("the missing dart corners need the face and the work studio");
  const double rayTolerance = kRayToleranceRatio * WorkStudio->GetMeshSize();
  VyrQelTessSupport* support = WorkStudio->GetGeomSupport();
  if (!support)
    return VYR_FAIL("the dart's work studio has no geometric support");

  VyrQelStListOfPartitions boundary(kListStep);
  BoundaryEdges(Partition, boundary);
  VyrQelStListOfPartitions present(kListStep);
  std::vector<unsigned int> missing;
  // The vertices are listed in the order of their types, on which the meaning of the side numbers
  // in the placement rests.
  for (const unsigned int type : {TopStart, TopEnd, BottomStart, BottomEnd})
  {
    if (auto* vertex = Entry<VyrIQelStPartition>(PointPartitions, type))
      present.Add(vertex);
    else if (missing.size() < 2)
      missing.push_back(type);
  }
  if (missing.empty())
    return S_OK;

  VyrQelArrayOfPtr curves;
  ComputeContourCurves(Partition, boundary, present, curves);
  const SideCurves sides(curves);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const int m = static_cast<int>(missing.size());
  const unsigned int faceTag = Partition->GetTag();

  std::vector<NewCorner> corners;
  CornerPlacement placement(*this, support, boundary, sides, missing, rayTolerance);
  if (!placement.Place(corners))
  {
    if (placement.bendTraced)
      print->TraPrint(
          "VyrQelStDartComputation::CreateMissingCorners: Failed to add %d corners for partition %u, "
          "distd=%f, distf=%f, tol=%f\n",
          m, faceTag, placement.distanceA, placement.distanceB, kBendDistanceRatio * MinMeshSize);
    print->TraPrint(
        "VyrQelStDartComputation::CreateMissingCorners: Failed to add %d corners for partition %u\n", m,
        faceTag);
    // Nothing has been changed at this point, so the dart goes on with the corners it had.
    return S_OK;
  }

  print->TraPrint("VyrQelStDartComputation::CreateMissingCorners: Add %d corners for partition %u\n", m,
                  faceTag);
  for (const NewCorner& corner : corners)
  {
    VyrIQelStPartition* vertex = nullptr;
    FindOrCreateCornerVertex(corner.point.Data(), boundary, kCornerVertexRatio * MinMeshSize, vertex);
    // A vertex that is already a corner is skipped; two corners on one vertex would leave a side
    // without edges.
    if (!vertex || vertex->GetDimension() != 0 || present.IsIn(vertex))
      continue;
    auto* point = new VyrQel2DPointOnSupport(support, corner.point.Data());
    print->TraPrint("VyrQelStDartComputation::CreateMissingCorners; Add corner (%f,%f,%f) \n",
                    corner.point[0], corner.point[1], corner.point[2]);
    point->LocateOnSupport(nullptr, 0);
    SetEntry(Points, corner.type, point);
    SetEntry(PointPartitions, corner.type, vertex);
    ++NbCorners;
    present.Add(vertex);

    // A split edge may have changed the face: the one face of the studio is the dart.
    VyrQelStListOfPartitions faces(kListStep);
    WorkStudio->GetAllPartitions(faces);
    faces.FilterDimension(2);
    if (faces.GetNumberOf() == 1)
    {
      Partition = faces[0];
      // The boundary is read again because the next corner looks for its closest edge in it and
      // has to find the new pieces, not the edge that was split.
      BoundaryEdges(Partition, boundary);
    }
    else
      Partition = nullptr;  // the steps after this one then fail
  }
  return S_OK;
}

// Projects the point on the closest edge and either splits that edge or takes one of its ends.
// Without a usable edge, or when the split fails, the result is still S_OK and the null vertex is
// the sign that the caller has to test.
HRESULT VyrQelStDartComputation::FindOrCreateCornerVertex(const double point[3],
                                                          VyrQelStListOfPartitions& edges, double tolerance,
                                                          VyrIQelStPartition*& vertex)
{
  vertex = nullptr;
  if (!WorkStudio)
    return VYR_FAIL("a corner vertex needs the work studio");
  VyrQelStSplitPoint record;
  record.Abscissa = -1.0;
  std::copy(point, point + 3, record.Point);
  record.LoopPosition = -1;
  record.LoopIndex = -1;
  double distance = -1.0;
  FindClosestCurve(record.Point, edges, record.LoopPosition, record.Abscissa, distance, record.Node,
                   record.Partition);

  VyrIQelStPartition* edge = record.Partition;
  double length = 0.0;
  if (!edge || edge->GetDimension() != 1 || FAILED(VyrQelStServices::ComputeLength(edge, length)) ||
      !(length > 0.0))
    return S_OK;
  unsigned int nbEnds = 0;
  VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
  if (!ends || nbEnds != 2 || !ends[0] || !ends[1])
    return S_OK;

  const double t = record.Abscissa;
  if (tolerance < t && t < length - tolerance)
  {
    VyrQelArrayOfPtr records;
    // The map of new vertices is keyed by the address of the record, so the same record must stay
    // alive from the split to the lookup.
    records.Append(&record);
    VyrQelMapPtrToPtr vertices(kVertexMapSize, kMapGrowth);
    if (SUCCEEDED(CreatePartitionsFromSplitPoints(WorkStudio, records, vertices)))
    {
      void* made = nullptr;
      vertices.Lookup(&record, made);
      vertex = static_cast<VyrIQelStPartition*>(made);
    }
  }
  else
    vertex = (length - tolerance - t) > (t - tolerance) ? ends[0] : ends[1];
  return S_OK;
}

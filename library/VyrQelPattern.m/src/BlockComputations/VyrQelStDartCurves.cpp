// The construction geometry of a dart on the support, before anything is split: the sides between
// the corners, the horizontal curves, the vertical curve with the halves of the sides it cuts, and
// the centre points on it with the lines to the corners.
#include "VyrQelStDartComputation.h"

#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>
#include <vector>

namespace
{
using Curves = VyrQelStLoopCurves;
using Dart = VyrQelStDartComputation;

constexpr int kListStep = 10;
// Both limits are exclusive and are compared with the abscissa divided by the length of the side.
constexpr double kMiddleLow = 0.45;  // a farthest vertex this near the middle of its side moves to it
constexpr double kMiddleHigh = 0.55;

template <typename T>
T* Entry(const VyrQelMapUIntToPtr& map, unsigned int key)
{
  void* value = nullptr;
  map.Lookup(key, value);
  return static_cast<T*>(value);
}

// Enters a curve, releasing the one it replaces.
void SetCurve(VyrQelMapUIntToPtr& curves, unsigned int type, VyrQelTessCurve* curve)
{
  void* previous = nullptr;
  // A result of zero or more means the key exists. The map takes over the caller's reference, so
  // the caller must not release the curve afterwards, and one curve must not be entered under two
  // types.
  if (curves.Lookup(type, previous) >= 0)
  {
    // Entering the same curve again must not release it, or the map would keep a dead pointer.
    if (previous && previous != curve)
      static_cast<VyrQelTessCurve*>(previous)->Release();
    curves.ModifyValue(type, curve);
  }
  else
    curves.Add(type, curve);
}

// Enters a point in Points, which owns it, deleting the one it replaces.
void PutPoint(VyrQelMapUIntToPtr& points, unsigned int type, VyrQel2DPointOnSupport* point)
{
  void* previous = nullptr;
  if (points.Lookup(type, previous) >= 0)
  {
    // Points are plain objects and are deleted, whereas curves are released; deleting null is
    // harmless.
    if (previous != point)
      delete static_cast<VyrQel2DPointOnSupport*>(previous);
    points.ModifyValue(type, point);
  }
  else
    points.Add(type, point);
}

// A new point of the dart, located on the support.
VyrQel2DPointOnSupport* AddPoint(VyrQelMapUIntToPtr& points, unsigned int type, VyrQelTessSupport* support,
                                 const VyrMathPoint& at)
{
  auto* point = new VyrQel2DPointOnSupport(support, at.Data());
  point->LocateOnSupport(nullptr, 0);
  PutPoint(points, type, point);
  // The map already owns the point, so the returned pointer is for use and not for deletion.
  return point;
}

// A missing end point gives null just like a curve that cannot be computed, so callers have a
// single test to make. The curve belongs to the caller until it is entered in the map.
VyrQelTessCurve* CurveBetween(VyrQelTessSupport* support, VyrQel2DPointOnSupport* a,
                              VyrQel2DPointOnSupport* b)
{
  VyrQelTessCurve* curve = nullptr;
  if (a && b)
    VyrQelTessCurveServices::ComputeCurveBetween(support, a, b, curve, 0);
  return curve;
}

void Trace(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }
}  // namespace

// Joins the edges between consecutive corners into one curve per side, using the order and senses
// found by OrderLoop. The curves pass to the caller, who has to release them or enter them in a
// map that does.
HRESULT VyrQelStDartComputation::ComputeContourCurves(VyrIQelStPartition* face,
                                                      VyrQelStListOfPartitions& edges,
                                                      VyrQelStListOfPartitions& corners,
                                                      VyrQelArrayOfPtr& curves)
{
  curves.RemoveAll();
  if (!face)
    return VYR_FAIL("the dart sides need a face");
  int nbSides = 0;
  int* bounds = nullptr;
  int* orientations = nullptr;
  const HRESULT ordered =
      VyrQelExtIStPartition2D::OrderLoop(face, corners, edges, nbSides, bounds, orientations);
  // OrderLoop hands over both arrays, and the holders free them on all the returns below,
  // including the one after a failed ordering.
  const std::unique_ptr<int[]> releaseBounds(bounds);
  const std::unique_ptr<int[]> releaseOrientations(orientations);
  // A loop that cannot be ordered gives success with an empty array, so callers must look at the
  // number of sides. The test is against S_OK and thus also stops on S_FALSE.
  if (ordered != S_OK || !bounds || !orientations)
    return S_OK;
  for (int k = 0; k < corners.GetNumberOf() && k < nbSides; ++k)
  {
    std::vector<VyrQelTessCurve*> pieces;
    std::vector<int> senses;
    bool complete = true;
    // bounds has one entry more than there are sides: {0, 2, 3} gives edges 0 and 1 to the first
    // side and edge 2 to the second.
    for (int j = bounds[k]; j < bounds[k + 1]; ++j)
    {
      VyrQelTessCurve* piece = Curves::Curve(edges[j]);
      if (!piece)
      {
        complete = false;
        break;
      }
      pieces.push_back(piece);
      senses.push_back(orientations[j]);
    }
    VyrQelTessCurve* side = nullptr;
    if (complete && !pieces.empty())
      side = new VyrQelTessCurve(static_cast<int>(pieces.size()), pieces.data(), senses.data());
    // A side with an edge that has no curve is entered as null instead of being left out, so the
    // following sides keep their numbers.
    curves.Append(side);
  }
  return S_OK;
}

// Needs the corners in their final names, so it comes after ComputeCorners. The sides it enters
// are the input of the horizontal and vertical curves.
HRESULT VyrQelStDartComputation::ComputeSideCurves()
{
  if (!Partition)
    return VYR_FAIL("the dart sides need the face");
  VyrQelStListOfPartitions boundary(kListStep);
  int* starts = nullptr;
  Partition->GetContours(boundary, starts, 1);
  delete[] starts;
  VyrQelStListOfPartitions corners(kListStep);
  for (const unsigned int type : {TopStart, TopEnd, BottomStart, BottomEnd})
    if (auto* vertex = Entry<VyrIQelStPartition>(PointPartitions, type))
      corners.Add(vertex);

  VyrQelArrayOfPtr sides;
  const HRESULT computed = ComputeContourCurves(Partition, boundary, corners, sides);
  if (FAILED(computed))
  {
    for (int k = 1; k <= sides.Size(); ++k)
      if (sides[k])
        static_cast<VyrQelTessCurve*>(sides[k])->Release();
    return computed;
  }
  // Four corners fill Side0 to Side3. Two corners give two sides, which go to Side0 and Side2 as
  // top and bottom, while the lateral Side1 and Side3 stay empty. This counts on the four types
  // being consecutive numbers.
  const unsigned int stride = corners.GetNumberOf() == 4 ? 1u : 2u;
  unsigned int type = Side0;
  // The type advances for a null side too, so a gap does not shift the sides after it.
  for (int k = 1; k <= sides.Size(); ++k, type += stride)
    if (sides[k])
      SetCurve(Curves, type, static_cast<VyrQelTessCurve*>(sides[k]));
  return S_OK;
}

// With two corners the line between them serves as top and main curve at once. With four, the top
// and bottom lines are made first and the main curve then joins the lateral sides, so
// ComputeSideCurves must have run before.
HRESULT VyrQelStDartComputation::ComputeHorizontalCurves()
{
  VyrQelTessSupport* support = WorkStudio ? WorkStudio->GetGeomSupport() : nullptr;
  if (!WorkStudio || !Partition || !support)
    return VYR_FAIL("the dart's horizontal curves need the work studio, the face and the support");
  if (TopSplit)
  {
    auto* start = Entry<VyrQel2DPointOnSupport>(Points, TopStart);
    auto* end = Entry<VyrQel2DPointOnSupport>(Points, TopEnd);
    if (!start || !end)
      return VYR_FAIL("a top corner of the dart has no point");
    VyrQelTessCurve* top = CurveBetween(support, start, end);
    if (!top)
    {
      Trace("VyrQelStDartComputation::ComputeHorizontalCurves: topHorizontalCurve = NULL\n");
      return VYR_FAIL("no curve joins the dart's top corners");
    }
    SetCurve(Curves, TopHorizontal, top);
    if (NbCorners == 2)
    {
      // The map releases the curve of each entry on its own, so the second entry needs a copy and
      // not the same pointer.
      SetCurve(Curves, MainHorizontal, top->Clone());
      return S_OK;
    }
  }
  if (BottomSplit)
  {
    auto* start = Entry<VyrQel2DPointOnSupport>(Points, BottomStart);
    auto* end = Entry<VyrQel2DPointOnSupport>(Points, BottomEnd);
    if (!start || !end)
      return VYR_FAIL("a bottom corner of the dart has no point");
    VyrQelTessCurve* bottom = CurveBetween(support, start, end);
    if (!bottom)
    {
      Trace("VyrQelStDartComputation::ComputeHorizontalCurves: bottomHorizontalCurve = NULL\n");
      return VYR_FAIL("no curve joins the dart's bottom corners");
    }
    SetCurve(Curves, BottomHorizontal, bottom);
    if (NbCorners == 2)
    {
      SetCurve(Curves, MainHorizontal, bottom->Clone());
      return S_OK;
    }
  }

  // Across the middle: from the middle of one lateral side to that of the other.
  std::vector<std::unique_ptr<VyrQel2DPointOnSupport>> middles;
  // The order of the types sets the direction of the main curve, from the middle of Side1 to the
  // middle of Side3.
  for (const unsigned int type : {Side1, Side3})
    if (auto* side = Entry<VyrQelTessCurve>(Curves, type))
      middles.push_back(std::make_unique<VyrQel2DPointOnSupport>(
          support, Curves::PointAt(side, 0.5 * Curves::Length(side)).Data()));
  for (auto& middle : middles)
    middle->LocateOnSupport(nullptr, 0);
  // With a lateral side missing there is no second point, and so no main curve.
  VyrQelTessCurve* main =
      middles.size() == 2 ? CurveBetween(support, middles[0].get(), middles[1].get()) : nullptr;
  if (!main)
  {
    Trace("VyrQelStDartComputation::ComputeHorizontalCurves: mainHorizontalCurve = NULL\n");
    return VYR_FAIL("no main horizontal curve joins the middles of the dart's sides");
  }
  SetCurve(Curves, MainHorizontal, main);
  return S_OK;
}

// Measures the top and bottom sides against the main horizontal curve, so that curve must exist.
// It joins the two ends found there and then cuts both sides at them; where a cut is not possible,
// the split flags are cleared and the result is still S_OK.
HRESULT VyrQelStDartComputation::ComputeVerticalCurves()
{
  VyrQelTessSupport* support = WorkStudio ? WorkStudio->GetGeomSupport() : nullptr;
  if (!WorkStudio || !Partition || !support)
    return VYR_FAIL("the dart's vertical curve needs the work studio, the face and the support");
  auto* main = Entry<VyrQelTessCurve>(Curves, MainHorizontal);
  if (!main)
    return VYR_FAIL("the dart has no main horizontal curve");

  // The end of the vertical curve on each of the top and bottom sides: its vertex farthest from the
  // main curve, or the side's middle when that vertex lies near it.
  struct End
  {
    unsigned int side;
    double abscissa;
    // Borrowed from the owned list, which keeps the points until both ends are known and they move
    // into the map.
    VyrQel2DPointOnSupport* point;
  };
  std::vector<End> ends;
  std::vector<std::unique_ptr<VyrQel2DPointOnSupport>> owned;
  for (const unsigned int type : {Side0, Side2})
  {
    auto* side = Entry<VyrQelTessCurve>(Curves, type);
    if (!side)
      continue;
    VyrMathPoint farthest;
    double abscissa = 0.0;
    double distance = 0.0;
    if (FAILED(main->MostDistantPointOnCurve(side, farthest.Data(), abscissa, distance)))
      continue;
    const double length = Curves::Length(side);
    const double ratio = length > 0.0 ? abscissa / length : 0.0;
    // On a side of length 20 a farthest vertex at 9.5 has the ratio 0.475 and moves to 10, while
    // one at 8, ratio 0.4, stays. Abscissa and point change together, because the side is cut at
    // the first and the vertical curve ends at the second.
    if (ratio > kMiddleLow && ratio < kMiddleHigh)
    {
      abscissa = 0.5 * length;
      farthest = Curves::PointAt(side, abscissa);
    }
    owned.push_back(std::make_unique<VyrQel2DPointOnSupport>(support, farthest.Data()));
    owned.back()->LocateOnSupport(nullptr, 0);
    ends.push_back({type, abscissa, owned.back().get()});
  }
  VyrQelTessCurve* vertical =
      ends.size() == 2 ? CurveBetween(support, ends[0].point, ends[1].point) : nullptr;
  if (!vertical)
  {
    Trace("VyrQelStDartComputation::ComputeVerticalCurves: mainVerticalCurve = NULL\n");
    return VYR_FAIL("no main vertical curve joins the dart's ends");
  }
  SetCurve(Curves, Vertical, vertical);
  // Two ends mean that neither side was skipped, so the first point belongs to Side0 and the
  // second to Side2. Releasing them hands the ownership to the map.
  PutPoint(Points, VerticalTop, owned[0].release());
  PutPoint(Points, VerticalBottom, owned[1].release());

  // The halves of the top and bottom sides; an end too near a corner leaves the dart uncut.
  for (const End& end : ends)
  {
    auto* side = Entry<VyrQelTessCurve>(Curves, end.side);
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    side->Split(end.abscissa, first, second);
    // An end on a corner or less than MinMeshSize from it, measured along the side, would leave a
    // half too short to mesh.
    if (!first || !second || Curves::Length(first) < MinMeshSize || Curves::Length(second) < MinMeshSize)
    {
      if (first)
        first->Release();
      if (second)
        second->Release();
      // The vertical curve, and perhaps the halves of Side0, are already entered by now. The flags
      // and not the presence of curves therefore tell whether the dart is cut.
      VerticalSplit = false;
      TopSplit = false;
      BottomSplit = false;
      Trace("VyrQelStDartComputation::ComputeVerticalCurves: Contour not splitable\n");
      return S_OK;
    }
    const bool top = end.side == Side0;
    SetCurve(Curves, top ? Side0Start : Side2Start, first);
    SetCurve(Curves, top ? Side0End : Side2End, second);
  }
  return S_OK;
}

// Places a centre on the vertical curve for each pair of corners present and draws the lines from
// it to them. The top pair has to come first, because the bottom pair connects to its centre and
// replaces the lower part that it entered.
HRESULT VyrQelStDartComputation::ComputeCentrePoints()
{
  VyrQelTessSupport* support = WorkStudio ? WorkStudio->GetGeomSupport() : nullptr;
  if (!WorkStudio || !Partition || !support)
    return VYR_FAIL("the dart's centre points need the work studio, the face and the support");
  if (!VerticalSplit)
    return S_FALSE;
  auto* vertical = Entry<VyrQelTessCurve>(Curves, Vertical);
  if (!vertical)
    return VYR_FAIL("the dart has no vertical curve");

  struct Pair
  {
    unsigned int first;
    unsigned int second;
    unsigned int centre;
  };
  for (const Pair pair : {Pair{TopStart, TopEnd, Centre}, Pair{BottomStart, BottomEnd, LowerCentre}})
  {
    // The value -1 stands for a corner not found. With one corner of the pair missing the second
    // value stays at -1, and the pair is skipped, as happens to the bottom pair of a two-corner
    // dart.
    double abscissas[2] = {-1.0, -1.0};
    int found = 0;
    for (const unsigned int type : {pair.first, pair.second})
      if (auto* corner = Entry<VyrQel2DPointOnSupport>(Points, type))
      {
        double xyz[3] = {};
        corner->GetCoordinates(xyz);
        double foot[3] = {};
        double gap = 0.0;
        vertical->ClosestPoint(xyz, foot, abscissas[found++], gap);
      }
    if (abscissas[0] < 0.0 || abscissas[1] < 0.0)
      continue;
    // Feet at 28 and 32 put the centre at 30. The abscissas refer to the whole vertical curve,
    // which is why that curve is split again for the second pair, not its lower part.
    const double mid = 0.5 * (abscissas[0] + abscissas[1]);
    VyrQel2DPointOnSupport* centre = AddPoint(Points, pair.centre, support, Curves::PointAt(vertical, mid));
    if (!TopSplit && !BottomSplit)
      continue;
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    vertical->Split(mid, first, second);

    unsigned int lineTypes[2] = {CentreToTopStart, CentreToTopEnd};
    if (pair.centre == Centre)
    {
      // The vertical curve starts on Side0, so the first piece is the one above the centre.
      // Without a lower centre the second piece reaches down to Side2.
      SetCurve(Curves, VerticalUpper, first);
      SetCurve(Curves, VerticalLower, second);
    }
    else
    {
      if (first)
        first->Release();
      // Replaces the lower part from the first pair, which SetCurve releases. On a vertical curve
      // of 100 with centres at 30 and 70, the upper part covers 0 to 30, the middle 30 to 70 and
      // the lower 70 to 100.
      SetCurve(Curves, VerticalLower, second);
      auto* upper = Entry<VyrQel2DPointOnSupport>(Points, Centre);
      if (!upper || !centre)
        return VYR_FAIL("a centre point of the dart is missing");
      VyrQelTessCurve* middle = upper->ComputePath(centre, nullptr);
      if (!middle)
        return VYR_FAIL("no path between the two centre points of the dart");
      SetCurve(Curves, VerticalMiddle, middle);
      lineTypes[0] = LowerCentreToBottomStart;
      lineTypes[1] = LowerCentreToBottomEnd;
    }
    auto* firstCorner = Entry<VyrQel2DPointOnSupport>(Points, pair.first);
    auto* secondCorner = Entry<VyrQel2DPointOnSupport>(Points, pair.second);
    if (!firstCorner || !secondCorner)
    {
      if (pair.centre == Centre)
        continue;
      break;
    }
    // A line that cannot be computed does not fail the step: its entry is left as it was, and the
    // second line is tried only after the first succeeded.
    if (VyrQelTessCurve* line = CurveBetween(support, centre, firstCorner))
    {
      SetCurve(Curves, lineTypes[0], line);
      if (VyrQelTessCurve* other = CurveBetween(support, centre, secondCorner))
        SetCurve(Curves, lineTypes[1], other);
    }
  }
  return S_OK;
}

// The middle curves of removed strips and the branch curves of the corners where they meet.
#include "VyrQelTopFilletRemoval.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTopFilletRemovalRecords.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

namespace
{
using namespace VyrQelTopFilletRemovalTools;

constexpr double kHalfway = 0.5;

// Curves built for one computation, released on every way out.
class TemporaryCurves
{
public:
  TemporaryCurves() = default;
  TemporaryCurves(const TemporaryCurves&) = delete;
  TemporaryCurves& operator=(const TemporaryCurves&) = delete;
  ~TemporaryCurves()
  {
    for (VyrQelTessCurve* curve : _curves)
      if (curve)
        curve->Release();
  }
  // Accepts null and returns its argument, so a build call can be wrapped in place. The kept curve
  // must not be released or handed over by the caller, since the destructor does the release.
  VyrQelTessCurve* Keep(VyrQelTessCurve* curve)
  {
    _curves.push_back(curve);
    return curve;
  }

private:
  std::vector<VyrQelTessCurve*> _curves;
};

// The curve of a side, running away from the given vertex (or either of two), and its far end.
struct SideFromEnd
{
  // Borrowed from the TemporaryCurves that built it, so it is valid only as long as that object
  // lives.
  VyrQelTessCurve* curve = nullptr;
  VyrQelTopVertex* far = nullptr;
};

// Expects one end of the side to be a or b; when the first vertex is neither, the last one is
// taken to be the match without a check. For a side stored from V1 to V2 and a = V2, the curve is
// built with direction -1, starts at V2, and the far end is V1. Passing null for b tests against a
// alone.
SideFromEnd BuildFrom(const VyrQelTopWire* side, const VyrQelTopVertex* a, const VyrQelTopVertex* b,
                      TemporaryCurves& temporary)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  side->GetVertices(first, last);
  const bool forward = first == a || (b && first == b);
  SideFromEnd result;
  result.far = forward ? last : first;
  result.curve = temporary.Keep(side->BuildCurve(forward ? 1 : -1));
  return result;
}

// The vertex that two sides share, or null.
VyrQelTopVertex* SharedVertex(const VyrQelTopWire* first, const VyrQelTopWire* second)
{
  VyrQelListOfTopologicalObject common;
  first->GetCommonVertices(second, common);
  // If the sides have several vertices in common, the first one listed is used.
  return common.Size() > 0 ? static_cast<VyrQelTopVertex*>(common.GetAt(0)) : nullptr;
}

// A position given by its vertex alone, with no edge. GetVertexAtPosition looks at the vertex
// first, so the missing edge does not matter there. The caller owns the result.
VyrQelTopPositionOnEdge* PositionAtVertex(VyrQelTopVertex* vertex)
{
  auto* position = new VyrQelTopPositionOnEdge();
  position->Reset(nullptr, 0.0, vertex);
  return position;
}

// Deletes the positions and forgets the sides, so that a failed computation leaves nothing to be
// inactivated. Curves are not touched; the callers deal with those.
void ClearOutputs(VyrQelTopPositionOnEdge** positions, int count, int& sideCount, VyrQelTopWire* sides[3])
{
  for (int i = 0; i < count; ++i)
  {
    delete positions[i];
    positions[i] = nullptr;
  }
  sideCount = 0;
  sides[0] = sides[1] = sides[2] = nullptr;
}
}  // namespace

// Builds the curve halfway between the two main sides of a strip, from the middle of one cross
// side to the middle of the other or to the apex. On success the caller owns the curve and both
// positions. S_OK is also returned when no curve could be built, so callers have to test the
// curve.
HRESULT VyrQelTopFilletRemoval::ComputeMiddleCurve(VyrQelTopShape* shape, VyrQelTessCurve*& curve,
                                                   VyrQelTopPositionOnEdge* positions[2], int& sideCount,
                                                   VyrQelTopWire* sides[3])
{
  curve = nullptr;
  positions[0] = positions[1] = nullptr;
  sideCount = 0;
  sides[0] = sides[1] = sides[2] = nullptr;
  if (!shape)
    return E_INVALIDARG;
  if (!_Support || !_FirstPoint || !_SecondPoint)
    return E_UNEXPECTED;
  const std::vector<VyrQelTopWire*> all = SidesOf(shape);
  const std::vector<VyrQelTopWire*> specials = SpecialSidesOf(shape);
  if (!IsStrip(all, specials))
    return S_FALSE;
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  // The ends of the first cross side fix the common start: the main sides are built running away
  // from a and b, in the same sense as the middle curve.
  specials[0]->GetVertices(a, b);
  if (!a || !b)
    return S_FALSE;

  TemporaryCurves temporary;
  SideFromEnd mains[2];
  int mainCount = 0;
  for (VyrQelTopWire* side : all)
  {
    if (!side)
      continue;
    if (!IsOneOf(side, specials))
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* last = nullptr;
      side->GetVertices(first, last);
      if (mainCount >= 2 || !first || !last)
        continue;
      SideFromEnd main = BuildFrom(side, a, b, temporary);
      // Replaces the far end from BuildFrom by a vertex that is certainly off the first cross
      // side, or null if the main side runs from a to b. The apex test below then cannot take an
      // end of the cross side for the apex.
      main.far = first != a && first != b ? first : (last != a && last != b ? last : nullptr);
      mains[mainCount++] = main;
      AddSideWire(side, sideCount, sides);
    }
    else if (all.size() == 3 && IsCrossSideOfAnother(shape, side))
      AddSideWire(side, sideCount, sides);
  }

  // Each position is obtained together with its work point, because the two work points serve as
  // the ends of the curve built below.
  positions[0] = MiddlePositionOf(specials[0], _FirstPoint.get());
  if (specials.size() == 2)
    positions[1] = MiddlePositionOf(specials[1], _SecondPoint.get());
  else if (mainCount == 2 && mains[0].far && mains[0].far == mains[1].far)
  {
    double apex[3] = {0.0, 0.0, 0.0};
    mains[0].far->GetCoor(apex);
    PutPoint(_SecondPoint.get(), apex);
    positions[1] = PositionAtVertex(mains[0].far);
  }

  if (positions[0] && positions[1] && mainCount > 0 && mains[0].curve)
  {
    // Two main sides guide the curve from both flanks. With a single main side and two cross
    // sides, the missing flank has shrunk to the vertex the cross sides share, and that point
    // takes its place. Any other combination leaves the curve null.
    if (mainCount == 2 && mains[1].curve)
      curve = VyrQelTessCurveServices::CreateCurveBetween(_Support, _FirstPoint.get(), _SecondPoint.get(),
                                                          mains[0].curve, mains[1].curve, kHalfway, kHalfway);
    else if (mainCount == 1 && specials.size() == 2)
      if (VyrQelTopVertex* shared = SharedVertex(specials[0], specials[1]))
        curve = VyrQelTessCurveServices::CreateCurveBetween(_Support, _FirstPoint.get(), _SecondPoint.get(),
                                                            mains[0].curve, shared->GetPointOnSupport(),
                                                            kHalfway, kHalfway);
  }
  if (!curve)
    ClearOutputs(positions, 2, sideCount, sides);
  return S_OK;
}

// Stores the middle curve, its end positions and the sides for each strip. This has to come before
// ComputeSecondaryCurves, which reads the middle curves and positions from the records.
HRESULT VyrQelTopFilletRemoval::ComputeMiddleCurves()
{
  if (_Shapes.IsEmpty())
    return S_FALSE;
  for (const void* item : _Shapes)
  {
    auto* shape = static_cast<VyrQelTopShape*>(const_cast<void*>(item));
    VyrQelTessCurve* curve = nullptr;
    VyrQelTopPositionOnEdge* positions[2] = {nullptr, nullptr};
    int sideCount = 0;
    VyrQelTopWire* sides[3] = {nullptr, nullptr, nullptr};
    ComputeMiddleCurve(shape, curve, positions, sideCount, sides);
    if (!curve || !positions[0] || !positions[1])
    {
      if (curve)
        curve->Release();
      delete positions[0];
      delete positions[1];
      continue;
    }
    // The record is requested only after the computation has succeeded, so a shape without a
    // middle curve gets none from here. It may already hold earlier results, which are freed
    // before being replaced.
    ShapeRecord* record = CreateRecord(shape);
    delete record->positions[0];
    delete record->positions[1];
    if (record->middle)
      record->middle->Release();
    record->positions[0] = positions[0];
    record->positions[1] = positions[1];
    record->middle = curve;
    for (int i = 0; i < sideCount; ++i)
      record->AddSide(sides[i]);
  }
  return S_OK;
}

// Handles a three-sided shape without cross sides of its own, where removed strips meet. The
// number of sides on which a strip ends picks the layout: three give branches from a centre, two
// give one curve between the side middles, one gives a curve to the opposite vertex. If nothing
// can be built the outputs come back empty, still with S_OK.
HRESULT VyrQelTopFilletRemoval::ComputeCornerCurve(VyrQelTopShape* shape, VyrQelTessCurve* curves[3],
                                                   VyrQelTopPositionOnEdge* positions[3], int& sideCount,
                                                   VyrQelTopWire* sides[3])
{
  for (int i = 0; i < 3; ++i)
  {
    curves[i] = nullptr;
    positions[i] = nullptr;
  }
  sideCount = 0;
  sides[0] = sides[1] = sides[2] = nullptr;
  if (!_Algorithms)
    return E_UNEXPECTED;
  if (!shape || !_FirstPoint || !_SecondPoint)
    return E_INVALIDARG;
  if (!_Support)
    return VYR_FAIL("corner curve without support");
  const std::vector<VyrQelTopWire*> all = SidesOf(shape);
  if (all.size() != 3 || !SpecialSidesOf(shape).empty())
    return S_FALSE;

  // The sides on which a removed strip ends, with the middle of each.
  std::vector<VyrQelTopWire*> connections;
  for (VyrQelTopWire* side : all)
  {
    if (!side || connections.size() >= 3 || !IsCrossSideOfAnother(shape, side))
      continue;
    // No work point is passed, since which point a position belongs to depends on the number of
    // connections, known only after the loop.
    VyrQelTopPositionOnEdge* position = MiddlePositionOf(side, nullptr);
    // A side without a middle position does not count as a connection, so the shape is then
    // treated as having fewer of them.
    if (!position)
      continue;
    // Position i belongs to connections[i]; the index is taken before the push so that the two
    // stay aligned.
    positions[connections.size()] = position;
    connections.push_back(side);
    AddSideWire(side, sideCount, sides);
  }

  TemporaryCurves temporary;
  bool done = false;
  if (connections.size() == 3)
  {
    double centre[3] = {0.0, 0.0, 0.0};
    int found = 0;
    for (const VyrQelTopPositionOnEdge* position : {positions[0], positions[1], positions[2]})
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      if (position->GetCoord(xyz) != 0)
        continue;
      for (int c = 0; c < 3; ++c)
        centre[c] += xyz[c];
      ++found;
    }
    // The sum is divided by three, so all three positions must have contributed. Side middles at
    // (0, 0, 0), (3, 0, 0) and (0, 3, 0) give the centre (1, 1, 0).
    if (found == 3)
    {
      for (double& c : centre)
        c /= 3.0;
      // The first work point must keep the centre after this method returns: ComputeCornerCurves
      // reads the coordinates back from it. The loop below therefore moves only the second point.
      PutPoint(_FirstPoint.get(), centre);
      for (int k = 0; k < 3; ++k)
      {
        double xyz[3] = {0.0, 0.0, 0.0};
        positions[k]->GetCoord(xyz);
        PutPoint(_SecondPoint.get(), xyz);
        VyrQelTessCurveServices::ComputeCurveBetween(_Support, _FirstPoint.get(), _SecondPoint.get(), curves[k], 0);
      }
    }
    done = curves[0] && positions[0];
  }
  else if (connections.size() == 2)
  {
    // The third side is the one on which no strip was found to end. The curve passes halfway
    // between it and the vertex shared by the two connections.
    VyrQelTopWire* third = nullptr;
    for (VyrQelTopWire* side : all)
      if (side && side != connections[0] && side != connections[1])
        third = side;
    VyrQelTopVertex* shared = SharedVertex(connections[0], connections[1]);
    if (third && shared)
    {
      // The third side is recorded too, so all three sides of the corner are inactivated later.
      AddSideWire(third, sideCount, sides);
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      connections[0]->GetVertices(a, b);
      // Oriented by the ends of connections[0], so the guide curve runs from the first connection
      // to the second, like the curve being built.
      const SideFromEnd path = BuildFrom(third, a, b, temporary);
      double xyz[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
      if (path.curve && positions[0]->GetCoord(xyz[0]) == 0 && positions[1]->GetCoord(xyz[1]) == 0 &&
          PutPoint(_FirstPoint.get(), xyz[0]) && PutPoint(_SecondPoint.get(), xyz[1]))
        curves[0] = VyrQelTessCurveServices::CreateCurveBetween(_Support, _FirstPoint.get(), _SecondPoint.get(),
                                                                path.curve, shared->GetPointOnSupport(),
                                                                kHalfway, kHalfway);
    }
    done = curves[0] && positions[0];
  }
  else if (connections.size() == 1)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    connections[0]->GetVertices(a, b);
    std::vector<SideFromEnd> others;
    for (VyrQelTopWire* side : all)
      if (side && side != connections[0])
        others.push_back(BuildFrom(side, a, b, temporary));
    double xyz[3] = {0.0, 0.0, 0.0};
    // The two remaining sides must meet at one vertex, which becomes the end of the curve. They
    // only guide it and are not added to the recorded sides.
    if (others.size() == 2 && others[0].far && others[0].far == others[1].far && others[0].curve &&
        others[1].curve && positions[0]->GetCoord(xyz) == 0)
    {
      PutPoint(_FirstPoint.get(), xyz);
      double apex[3] = {0.0, 0.0, 0.0};
      others[0].far->GetCoor(apex);
      PutPoint(_SecondPoint.get(), apex);
      positions[1] = PositionAtVertex(others[0].far);
      curves[0] = VyrQelTessCurveServices::CreateCurveBetween(_Support, _FirstPoint.get(), _SecondPoint.get(),
                                                              others[0].curve, others[1].curve, kHalfway, kHalfway);
    }
    done = curves[0] && positions[0];
  }

  if (!done)
  {
    // Branches may have been built even though the first one is missing, so each is checked and
    // released on its own.
    for (int k = 0; k < 3; ++k)
      if (curves[k])
      {
        curves[k]->Release();
        curves[k] = nullptr;
      }
    ClearOutputs(positions, 3, sideCount, sides);
  }
  return S_OK;
}

HRESULT VyrQelTopFilletRemoval::ComputeCornerCurves()
{
  if (_Shapes.IsEmpty())
    return S_FALSE;
  for (const void* item : _Shapes)
  {
    auto* shape = static_cast<VyrQelTopShape*>(const_cast<void*>(item));
    VyrQelTessCurve* curves[3] = {nullptr, nullptr, nullptr};
    VyrQelTopPositionOnEdge* positions[3] = {nullptr, nullptr, nullptr};
    int sideCount = 0;
    VyrQelTopWire* sides[3] = {nullptr, nullptr, nullptr};
    ComputeCornerCurve(shape, curves, positions, sideCount, sides);
    // These flags follow ownership item by item: whatever has not gone into a record by the end of
    // the iteration is freed there.
    bool kept[3] = {false, false, false};
    bool keptCurves[3] = {false, false, false};
    if (curves[0])
    {
      ShapeRecord* record = nullptr;
      if (curves[1] && curves[2] && positions[0] && positions[1] && positions[2] &&
          _FirstPoint->IsLocatedOnSupport())
      {
        record = CreateRecord(shape);
        for (int k = 0; k < 3; ++k)
        {
          // The counts stored here are what ModifyTopologySecondaryEdges uses to recognise the
          // layout: three positions, three curves and three coordinates for a centre with
          // branches, two positions and one curve for a single connecting curve.
          record->connectionPositions.Append(positions[k]);
          record->connectionCurves.Append(curves[k]);
          kept[k] = keptCurves[k] = true;
        }
        double centre[3] = {0.0, 0.0, 0.0};
        // Read back from the work point instead of averaged again, which gives the centre as
        // placed on the support.
        _FirstPoint->GetGlobalCoordinates(centre);
        for (double c : centre)
          record->connectionPoints.Append(c);
      }
      else if (positions[0] && positions[1])
      {
        record = CreateRecord(shape);
        record->connectionPositions.Append(positions[0]);
        record->connectionPositions.Append(positions[1]);
        record->connectionCurves.Append(curves[0]);
        kept[0] = kept[1] = keptCurves[0] = true;
      }
      if (record)
        for (int i = 0; i < sideCount; ++i)
          record->AddSide(sides[i]);
    }
    // Null positions are harmless to delete, while a curve has to be tested before its release.
    for (int k = 0; k < 3; ++k)
    {
      if (!kept[k])
        delete positions[k];
      if (!keptCurves[k] && curves[k])
        curves[k]->Release();
    }
  }
  return S_OK;
}

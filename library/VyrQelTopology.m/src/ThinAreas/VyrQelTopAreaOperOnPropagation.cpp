// What the operators on chains of thin areas share: the binding of the current chain, the default
// candidates, the common rating of a chain, the inactivation and locking of the edges of a wire,
// and the vertices along one side of a chain.
#include "VyrQelTopAreaOperOnPropagation.h"

#include "VyrIQelMeshPart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr unsigned kRatingOff = 0x1;       // of the step's third parameter: no chain is treated
constexpr unsigned kClosedEndsOnly = 0x2;  // only loops, or chains closed at both ends
constexpr unsigned kLoopsOnly = 0x4;

// With this ratio and kEndTolerance, IsClosedArea judges the two outer ends of a chain when the
// step asks for closed ends.
constexpr double kClosedEndRatio = 1.5;
constexpr double kEndTolerance = 1e-6;
constexpr double kLongStripRatio = 1.75;  // of the minimum size: treated without the isolation test
constexpr double kShortStripRatio = 0.5;
constexpr double kNarrowIsolation = 0.75;
constexpr double kWideIsolation = 1.5;
constexpr double kSmoothAngle = 120.0;  // degrees: a side vertex straighter than this is smooth

constexpr double kWireAngle = 80.0;     // degrees, handed to the edge inactivation
constexpr double kHexLoopAngle = 45.0;  // for a closed wire of a part meshed in hexahedra
constexpr double kVertexToleranceRatio = 1e-6;  // of the scale factor

constexpr int kCurrentBits = 0x1 | 0x2;
constexpr int kFirstLock = 0x40;
constexpr int kSecondLock = 0x80;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

bool IsCurrent(const VyrQelTopologicalObject* object) { return object && object->HasStatus(kCurrentBits); }

bool IsHexMesher(VyrQelTopManager* manager)
{
  if (VyrIQelMeshPart* part = manager->GetMeshPart())
    if (VyrBaseUnknown* mesher = part->GetComponent("Mesh"))
      return mesher->IsAKindOf("VyrQelPartitionHexMesher");
  return false;
}

// A null vertex is dropped here, so callers can pass both ends of an edge untested. A list that is
// not unique may still take a duplicate, which GetSideVertices removes once all the edges are
// walked.
void AppendVertex(VyrQelListOfTopologicalObject& vertices, VyrQelTopVertex* vertex)
{
  if (vertex && !(vertices.IsUnique() && vertices.Contains(vertex)))
    vertices.Append(vertex);
}

// Whether every vertex along the sides of the strip joins two edges at a smooth angle.
bool SidesRunSmoothly(VyrQelTopAreaOperOnPropagation& oper, VyrQelTopAreaPropagation& strip,
                      VyrQelListOfTopologicalObject& work)
{
  // Both sides gather in one list, because GetSideVertices appends without clearing. The ends are
  // asked for as well, so a corner that the strip reaches is judged like the vertices between.
  VyrQelListOfTopologicalObject vertices;
  oper.GetSideVertices(&strip, 1, 1, vertices);
  oper.GetSideVertices(&strip, 2, 1, vertices);
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
  {
    if (!vertex)
      continue;
    work.RemoveAll();
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, work, 3, 0);
    // A vertex where one edge ends, or where three or more meet, counts as not smooth whatever its
    // angles are, and one such vertex settles the answer.
    if (work.Size() != 2)
      return false;
    auto* first = static_cast<VyrQelTopEdge*>(work.GetAt(0));
    auto* second = static_cast<VyrQelTopEdge*>(work.GetAt(1));
    if (!first || !second)
      continue;
    const double radians = vertex->GetAngle(first, second, -1.0, 0, 0, 0);
    // A negative angle stands for one that could not be measured, and such a vertex does not speak
    // against the strip. Otherwise 2.0 radians, about 114.6 degrees, fails and 2.2 radians, about
    // 126.1 degrees, passes.
    if (radians >= 0.0 && radians * 180.0 / std::numbers::pi < kSmoothAngle)
      return false;
  }
  return true;
}

// Marks deleted the areas of a short smooth isolated strip, with their trace; false when an area
// lacks a position (the areas after it are left alone).
bool DropStrip(const VyrQelTopAreaPropagation& strip)
{
  const int count = strip.GetNumberOfAreas();
  VyrTrace* print = Print();
  if (count >= 2 && print)
    print->TraPrint(">>>>>>>>>>>>>>> Propagation to delete : nb of area = %d\n", count);
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopArea* area = nullptr;
    strip.GetAreaAt(i, area, nullptr, nullptr);
    if (!area)
      continue;
    VyrQelTopPositionOnArea* positions[4] = {area->GetPtOnArea(1, 1), area->GetPtOnArea(2, 1),
                                             area->GetPtOnArea(1, 2), area->GetPtOnArea(2, 2)};
    // All four positions are tested before this area is marked, so an area that lacks one stays.
    // The areas before it in the strip are already deleted by then and are not restored.
    for (VyrQelTopPositionOnArea* position : positions)
      if (!position)
        return false;
    if (print)
    {
      double p[4][3] = {};
      for (int k = 0; k < 4; ++k)
        positions[k]->GetCoor(p[k]);
      print->TraPrint(">>>>>>>>>>>>>>> ptDeb1 = %f,%f,%f, ptDeb2= %f,%f,%f\n", p[0][0], p[0][1], p[0][2], p[1][0],
                      p[1][1], p[1][2]);
      print->TraPrint(">>>>>>>>>>>>>>> ptFin1 = %f,%f,%f, ptFin2= %f,%f,%f\n", p[2][0], p[2][1], p[2][2], p[3][0],
                      p[3][1], p[3][2]);
      int side = 0;
      const double length = area->GetLength(side);
      print->TraPrint("Thin area number : %u is deleted, its length is : %f  \n",
                      static_cast<unsigned>(area->GetTag()), length);
    }
    area->SetDeleted();
  }
  return true;
}
}  // namespace

VyrQelTopAreaOperOnPropagation::VyrQelTopAreaOperOnPropagation(unsigned operatorType, unsigned objectKind)
    : VyrQelTopAreaOperator(static_cast<int>(operatorType), static_cast<int>(objectKind))
{}

// Only the binding is dropped: the chain is not owned here and is not deleted.
VyrQelTopAreaOperOnPropagation::~VyrQelTopAreaOperOnPropagation() { _CurrentPropagation = nullptr; }

// Binds the chain to work on. The pointer is untyped and the cast checks nothing, so it must
// really be a VyrQelTopAreaPropagation. Both lists of modified objects start empty, so that they
// tell only of this chain. When the call fails, the former binding and lists stay as they were.
HRESULT VyrQelTopAreaOperOnPropagation::Reset(void* propagation)
{
  if (!propagation || !_Manager)
    return E_FAIL;
  _CurrentPropagation = static_cast<VyrQelTopAreaPropagation*>(propagation);
  _ModifiedEdges.RemoveAll();
  _ModifiedAreas.RemoveAll();
  return S_OK;
}

void VyrQelTopAreaOperOnPropagation::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                        VyrQelMapPtrToPtr& candidates)
{
  if (!_Manager || !step)
    return;
  // IsToTreat reads its parameters from this step and refuses every chain while none is bound. A
  // null step returns above and leaves the former one in place.
  _Step = step;
  for (VyrQelTopArea* area = _Manager->GetFirstArea(); area; area = area->GetNextArea())
    if (!area->IsDeleted())
      candidates.Add(area, this);
}

// Rates a chain in key and tells whether to simplify it. With a nonzero flag the rating alone
// decides. Early refusals leave key at -1.0, but the later ones leave the computed metric in it,
// so a caller must go by the returned value. This is more than a question: for a short isolated
// strip it marks areas deleted through DropStrip.
bool VyrQelTopAreaOperOnPropagation::IsToTreat(void* object, double& key, int flag)
{
  key = -1.0;
  auto* propagation = static_cast<VyrQelTopAreaPropagation*>(object);
  if (!_Manager || !_Step || (static_cast<unsigned>(_Step->GetParameter(3)) & kRatingOff) || !propagation ||
      !propagation->IsUpToDate() || propagation->GetNumberOfAreas() == 0 || !propagation->Check())
    return false;

  key = _Manager->GetMetric(propagation, _Step->GetParameter(2));
  if (flag)
    return key >= 0.0;

  VyrQelTopArea* first = nullptr;
  int firstSide = 0;
  propagation->GetAreaAt(0, first, &firstSide, nullptr);
  if (!first || _Manager->IsPropagationBad(propagation) || first->IsDeleted() || key < 0.0)
    return false;

  const unsigned cases = static_cast<unsigned>(_Step->GetParameter(3));
  if (cases != 0)
  {
    VyrQelTopArea* last = nullptr;
    int lastSide = 0;
    propagation->GetAreaAt(propagation->GetNumberOfAreas() - 1, last, &lastSide, nullptr);
    // The outer ends of the chain are the near end of its first area and the far end of its last
    // one. Ends are numbered 1 and 2, so 3 - lastSide turns 1 into 2 and 2 into 1.
    const bool bothClosed = last && first->IsClosedArea(firstSide, kClosedEndRatio, 1, kEndTolerance) != 0 &&
                            last->IsClosedArea(3 - lastSide, kClosedEndRatio, 1, kEndTolerance) != 0;
    // When both bits are set this test is the stricter one: a chain closed at both ends that is no
    // loop is refused here.
    if ((cases & kLoopsOnly) && !propagation->IsLoop())
      return false;
    if ((cases & kClosedEndsOnly) && !propagation->IsLoop() && !bothClosed)
      return false;
  }
  if (first->Is(kVyrQelTopAreaPointedMask))
    return true;

  // A short strip that nothing else touches and whose sides run smoothly is not simplified: its
  // areas are dropped. The temporary chain is walked before it goes, on every way out.
  const auto strip = std::make_unique<VyrQelTopAreaPropagation>();
  strip->Build(first, 1, 0.0);
  const double length = strip->GetSideLength(0);
  // The clearance asked for grows with the strip. With _MinSize 10, a strip of length 4 is below 5
  // and needs 7.5 around it, one of length 8 needs 15, and one of 17.5 or more is treated without
  // being tested.
  const double isolation = (length < kShortStripRatio * _MinSize ? kNarrowIsolation : kWideIsolation) * _MinSize;
  if (length >= kLongStripRatio * _MinSize)
    return true;
  if (!strip->IsPropagationIsolated(_Manager, isolation))
    return true;
  // _WorkList is lent as scratch space, so whatever it held before is lost.
  if (!SidesRunSmoothly(*this, *strip, _WorkList))
    return true;
  // The result is not needed: whether all the areas went or only some, the chain is not handed on
  // for simplification.
  DropStrip(*strip);
  return false;
}

// Walks the whole wire even when an edge resists: each failure is counted in failed and the walk
// goes on. S_OK therefore means that the edges were listed and visited, not that all of them were
// inactivated. An edge that lacks an end vertex is skipped without being counted.
HRESULT VyrQelTopAreaOperOnPropagation::InactivateWireEdges(VyrQelTopWire* wire, int& failed,
                                                            VyrQelArrayOfPtr& vertices)
{
  failed = 0;
  vertices.RemoveAll();
  if (!wire)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology");
  _WorkList.RemoveAll();
  if (FAILED(wire->GetCurrentEdges(3, &_WorkList)))
    return VYR_FAIL("the wire's edges could not be listed");

  VyrQelTopVertex* wireStart = nullptr;
  VyrQelTopVertex* wireEnd = nullptr;
  wire->GetCurrentVertices(wireStart, wireEnd);
  const bool closed = wireStart && wireStart == wireEnd;
  // The smaller angle needs both conditions, a wire that returns to its start vertex and a
  // hexahedral mesher. An open wire of the same part gets 80 degrees.
  const double angle = closed && IsHexMesher(manager) ? kHexLoopAngle : kWireAngle;

  // The inactivations change the work list's neighbours, not the list: walk a copy all the same.
  const std::vector<VyrQelTopologicalObject*> edges(_WorkList.begin(), _WorkList.end());
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    // The ends are read before the inactivation, because afterwards they are tested to see which
    // of them are still current.
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    VyrQelTopDomain* domain = nullptr;
    if (FAILED(VyrQelTopAreaOperTools::InactivateEdge(_Manager, edge, domain, &_ModifiedAreas, &_ModifiedEdges,
                                                      angle, 0)))
    {
      ++failed;
      continue;
    }
    for (VyrQelTopVertex* vertex : {start, end})
    {
      if (!IsCurrent(vertex) || (vertex == end && end == start))
        continue;
      if (!(vertices.IsUnique() && vertices.Contains(vertex)))
        vertices.Append(vertex);
    }
    if (VyrTrace* print = Print())
      print->TraPrint(" Edge : %u is inactivated \n ", edge->GetTag());
  }
  return S_OK;
}

// The sign of mode sets or clears and its size picks the bit: 1 sets 0x40, -1 clears it, 2 sets
// 0x80 and -2 clears it. Zero and values beyond 2 either way do nothing.
void VyrQelTopAreaOperOnPropagation::LockWireEdges(VyrQelTopWire* wire, int mode)
{
  if (!wire || mode == 0 || mode < -2 || mode > 2)
    return;
  _WorkList.RemoveAll();
  if (FAILED(wire->GetCurrentEdges(3, &_WorkList)))
    return;
  const int bit = (mode == 1 || mode == -1) ? kFirstLock : kSecondLock;
  for (VyrQelTopologicalObject* edge : _WorkList)
  {
    if (!edge)
      continue;
    if (mode > 0)
      edge->SetFlag(bit);
    else
      edge->SetNotFlag(bit);
  }
}

// Collects the vertices of one side, then takes the chain's two end vertices out again unless
// keepEnds is set and the chain comes within tolerance of them. The list is not cleared first, and
// the removals act on all of it, including what the caller had put there. After a failure it stays
// partly filled.
HRESULT VyrQelTopAreaOperOnPropagation::GetSideVertices(VyrQelTopAreaPropagation* propagation, int side,
                                                        unsigned char keepEnds,
                                                        VyrQelListOfTopologicalObject& vertices)
{
  if (!propagation || (side != 1 && side != 2))
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject edges(1);
  propagation->GetSide(side, edges);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!IsCurrent(edge))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    AppendVertex(vertices, start);
    AppendVertex(vertices, end);
  }
  vertices.RemoveDuplicate();

  // A scale factor of 1000 gives a tolerance of 0.001.
  const double tolerance = kVertexToleranceRatio * _ScaleFactor;
  // The end vertex of the chain at one of its ends stays only when the chain reaches it.
  const auto judgeEnd = [&](int index, bool atStart) {
    VyrQelTopArea* area = nullptr;
    int orientation = 0;
    propagation->GetAreaAt(index, area, &orientation, nullptr);
    if (!area || (orientation != 1 && orientation != 2))
      return false;
    const bool forward = orientation == 1;
    const int areaSide = forward ? side : 3 - side;
    // An area of orientation 2 runs against the chain, so both its sides and its ends swap. For
    // side 1 at the start of the chain, orientation 1 asks for side 1, end 1, and orientation 2
    // for side 2, end 2. At the last area, orientation 2 asks for side 2, end 1.
    const int end = forward == atStart ? 1 : 2;
    VyrQelTopVertex* vertex = nullptr;
    const double distance = area->GetDistToVertex(areaSide, end, vertex);
    if (!(distance < tolerance && keepEnds) && vertex)
      vertices.RemoveValue(vertex);
    return true;
  };
  if (!judgeEnd(0, true))
    return VYR_FAIL("the propagation's first area is missing or has no orientation");
  // In a chain of one area this judges the same area as the call above, but at its other end.
  if (!judgeEnd(propagation->GetNumberOfAreas() - 1, false))
    return VYR_FAIL("the propagation's last area is missing or has no orientation");
  return S_OK;
}

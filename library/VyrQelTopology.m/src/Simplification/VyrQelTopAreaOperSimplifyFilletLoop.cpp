// The fillet-loop operator: one main side of a narrow fillet that closes on itself goes.
#include "VyrQelTopAreaOperSimplifyFilletLoop.h"

#include "VyrQelExtITopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr unsigned kNoPropagationBit = 0x1;  // of the step's third parameter
constexpr unsigned kLooseCoverageBit = 0x20;  // of the step's third parameter: the higher threshold
// The threshold is compared with edgeUse, which adds the fillet-side and the outer-side ratios. It
// is therefore a limit on a sum, not on one averaged ratio.
constexpr double kCoverageThreshold = 0.3;
constexpr double kLooseCoverageThreshold = 1.5;
constexpr double kLongEdgeSamples = 5.0;      // mesh sizes beyond which five face samples are taken
constexpr double kAngleSampling = 0.5;        // of the minimum size: offset of the face samples
constexpr double kCurvatureLimit = 100.0;     // mesh sizes
constexpr double kCurvatureThreshold = 5.0;   // mesh sizes
constexpr double kTooShortRatio = 1e-6;       // of the scale factor (first kind of grouping)
constexpr double kTooShortWireRatio = 0.001;  // of the scale factor (new grouping)
constexpr double kSharpAngle = 80.0;          // degrees
constexpr double kLockedRatio = 0.01;
// Far more tolerant than the first grouping: there, 2 percent of locked length already decides the
// choice by itself, here it takes more than half.
constexpr double kLockedRatioNewGrouping = 0.5;
constexpr double kEdgeCoverage = 0.4;
constexpr double kUncoveredLengthRatio = 4.0;  // of the minimum size
constexpr double kCoverageDifference = 0.1;    // of the larger ratioEdgeUse
constexpr double kOuterCoverage = 0.3;
constexpr double kFlatAngle = 90.0;            // degrees
constexpr double kAngleDifference = 0.01;      // of the first side's angle
constexpr double kOpenAngle = 135.0;           // degrees
constexpr double kFullCover = 0.999;
constexpr double kSmallCover = 0.25;
constexpr double kLowCurvature = 0.1;
constexpr double kCurvatureDifference = 0.01;  // of the larger ratioEdgeUse
constexpr int kLockMode = 1;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Gives null for a null or empty propagation, so callers test only the area.
VyrQelTopArea* FirstArea(const VyrQelTopAreaPropagation* propagation)
{
  VyrQelTopArea* area = nullptr;
  if (propagation && propagation->GetNumberOfAreas() > 0)
    propagation->GetAreaAt(0, area, nullptr, nullptr);
  return area;
}

int CurrentEdgeCount(const VyrQelTopWire* wire, int mode)
{
  VyrQelListOfTopologicalObject edges;
  wire->GetCurrentEdges(mode, &edges);
  return edges.Size();
}

// One main side of a loop fillet with its measures.
struct Side
{
  // Owned here. The choosers release the wire of the side that goes, and the wire of the other
  // side is deleted with the Side.
  std::unique_ptr<VyrQelTopWire> wire;
  double covered = 0.0;     // length of the edges that carry thin-area coverage
  double length = 0.0;      // the wire's stored length
  double edgeUse = 0.0;     // ratioEdgeUse: fillet-side and outer-side use coverage
  double edges = 0.0;       // ratioSideEdge: edge coverage
  double locked = 0.0;      // ratioSideInactivable: length that may not go
  double angle = 0.0;       // ratioSideAngle: mean face angle, degrees
  double intern = 0.0;      // ratioSideEUIntern
  double outer = 0.0;       // ratioSideEUExtern
  // The default of 1 is neutral: it stays above kLowCurvature, so a side with no measurable edge
  // does not by itself start the curvature choice.
  double curvature = 1.0;   // curvatureSideRatio (new grouping)
  double inversion = 0.0;   // ratioCrvInvertion (new grouping)
};

// Whether one of the faces the use lies on carries the current face key; a use of a wire edge
// lies on the faces of all its components.
bool OnMarkedFace(const VyrQelTopEdgeUse& use)
{
  // Only meaningful while the caller holds a face key and has marked the faces with it, as Measure
  // does. An empty list of connected faces makes it fall back on the use's own face.
  VyrQelListOfTopologicalObject faces;
  use.GetConnectedFaces(faces, 0, 0);
  if (faces.IsEmpty())
  {
    const VyrQelTopFace* face = use.GetFace();
    return face && face->HasCurrentKey();
  }
  for (const VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    if (face && face->HasCurrentKey())
      return true;
  return false;
}

// Measures a side of the fillet over its current edges; the fillet's faces carry a face key
// meanwhile, to tell its uses from the outer ones.
void Measure(VyrQelTopAreaManagerSimplification& areas, VyrQelTopManager* manager, const VyrQelTopFillet& fillet,
             bool newGrouping, double minSize, double meshSize, Side& side)
{
  // The reservation must live until the function returns, because OnMarkedFace reads the key for
  // each use in the loop below. Ending it sooner would mix up the fillet-side and outer-side sums.
  const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
  for (int i = 0; i < fillet.GetNbFaces(); ++i)
    if (VyrQelTopFace* face = fillet.GetFace(i))
      face->SetCurrentKey();
  VyrQelListOfTopologicalObject list;
  side.wire->GetCurrentEdges(3, &list);
  double intern = 0.0;
  double outer = 0.0;
  double edgeSum = 0.0;
  double locked = 0.0;
  double angles = 0.0;
  double doubleLength = 0.0;
  double curvature = 0.0;
  double inverted = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(list))
  {
    if (!edge)
      continue;
    // The sums below are weighted by this tessellated length, while side.length is the wire's
    // stored one. The two need not agree exactly, so covered / length should not be tested for
    // equality with 1.
    const double length = edge->GetLengthOnTess();
    // An angle between faces needs exactly two uses. Border edges and edges with more uses add
    // nothing to the angle and curvature sums.
    if (edge->GetNumberOfEdgeUse() == 2)
    {
      // With a mesh size of 2, an edge of length 12 exceeds 5 * 2 and gets five samples; one of
      // length 10 gets three.
      const int samples = length > kLongEdgeSamples * meshSize ? 5 : 3;
      double minimum = 0.0;
      double maximum = 0.0;
      double mean = 0.0;
      edge->GetAngleBetweenFaces(samples, minimum, maximum, mean, kAngleSampling * minSize, 1, nullptr, nullptr, 0);
      angles += Degrees(mean) * length;
      if (newGrouping)
      {
        // The new grouping keeps its own divisor, so edges without two uses do not pull the angle
        // and curvature means down.
        doubleLength += length;
        unsigned char invertedFlag = 0;
        curvature += edge->GetCurvatureRatio(kCurvatureLimit * meshSize, kCurvatureThreshold * meshSize,
                                             invertedFlag) *
                     length;
        if (invertedFlag)
          inverted += length;
      }
    }
    VyrQelTopEdgeUse* first = edge->GetFirstUse();
    VyrQelTopEdgeUse* second = first ? first->GetNextRadial() : nullptr;
    // On an edge with one use the radial ring leads back to that use. Without this test its
    // coverage would be added twice.
    if (second == first)
      second = nullptr;
    for (VyrQelTopEdgeUse* use : {first, second})
    {
      int count = 0;
      const double coverage = use ? areas.GetEdgeUseBoundingRatio(use, count) : -1.0;
      // A missing use or a negative ratio ends the loop, so the second use counts only if the
      // first one did. At most two uses are read, even on an edge that has more.
      if (coverage < 0.0)
        break;
      (OnMarkedFace(*use) ? intern : outer) += coverage * length;
    }
    // Starting at -1 keeps the edge out of the covered length if the call sets nothing. A ratio of
    // exactly 0 does count as covered: it adds length to the divisor and nothing to edgeSum.
    double bounding = -1.0;
    areas.GetEdgeBoundingRatio(edge, bounding);
    if (bounding >= 0.0)
    {
      side.covered += length;
      edgeSum += bounding * length;
    }
    // Summed over all current edges, covered or not, but divided by the covered length below. With
    // 4 covered and 5 locked the ratio is 1.25, so it is not a fraction bounded by 1.
    if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
      locked += length;
  }
  side.length = side.wire->GetLength();
  // With nothing covered the ratios stay at 0 instead of dividing by zero. Over a covered length
  // of 10, sums of 2 inside and 1.5 outside give 0.2 + 0.15 = 0.35 for edgeUse, which passes the
  // 0.3 threshold.
  if (side.covered > 0.0)
  {
    side.intern = intern / side.covered;
    side.outer = outer / side.covered;
    side.edgeUse = side.intern + side.outer;
    side.edges = edgeSum / side.covered;
    side.locked = locked / side.covered;
    // The two groupings divide the same angle sum differently: by covered length here, by the
    // length of two-use edges in the new grouping. An angle limit tuned for one does not carry
    // over to the other.
    if (!newGrouping)
      side.angle = angles / side.covered;
  }
  if (newGrouping)
  {
    side.angle = doubleLength > 0.0 ? angles / doubleLength : 0.0;
    side.curvature = doubleLength > 0.0 ? curvature / doubleLength : 1.0;
    side.inversion = doubleLength > 0.0 ? inverted / doubleLength : 0.0;
  }
}

void TraceClosing(const Side (&sides)[2], int chosen)
{
  VyrTrace* print = Print();
  if (!print)
    return;
  print->TraPrint(" ratioEdgeUse1=%f, ratioEdgeUse2=%f\n", sides[0].edgeUse, sides[1].edgeUse);
  print->TraPrint(" ratioEdges1=%f, ratioEdges2=%f\n", sides[0].edges, sides[1].edges);
  print->TraPrint(" ratioSideAngle=%f, ratioSideAngle=%f\n", sides[0].angle, sides[1].angle);
  print->TraPrint(" SideToInactivate=%d\n", chosen + 1);
}

// The larger mean angle wins when either side is below a right angle and they differ enough.
int ByAngle(const Side (&sides)[2], int chosen)
{
  // With 80 and 85 degrees the difference of 5 exceeds 0.8, so the second side is taken. With 80
  // and 80.5 it does not, and the choice passed in stands, as it does when both angles are 90 or
  // more.
  if ((sides[0].angle < kFlatAngle || sides[1].angle < kFlatAngle) &&
      std::abs(sides[0].angle - sides[1].angle) > kAngleDifference * sides[0].angle)
  {
    if (VyrTrace* print = Print())
      print->TraPrint(" ratio angle faible : ratioSideAngle[0]=%f, ratioSideAngle[1]=%f\n", sides[0].angle,
                      sides[1].angle);
    return sides[0].angle >= sides[1].angle ? 0 : 1;
  }
  return chosen;
}

// Gathers the two candidate sides of the loops. With partlyGone, a side of which an edge is
// already inactive is the answer at once (answer set). With stopAtTwo, the gathering ends as soon
// as two are held and there are two fillets.
class SideGathering
{
public:
  SideGathering(VyrQelTopAreaManagerSimplification& areas, VyrQelTopManager* manager, bool newGrouping,
                double minSize, double meshSize)
      : _Areas(areas), _Manager(manager), _NewGrouping(newGrouping), _MinSize(minSize), _MeshSize(meshSize)
  {}

  // Only the first count fillets are read: the same loop seen from both sides of an area stands
  // twice in the array and counts once.
  void Gather(int count, const VyrQelArrayOfPtr& fillets, bool partlyGone, bool stopAtTwo)
  {
    // These arrays count from 1. The bound takes the smaller of count and the size because
    // Simplify lowers count to 1 for a doubled loop without shortening the array.
    for (int i = 1; i <= std::min(count, fillets.Size()); ++i)
    {
      const auto* fillet = static_cast<const VyrQelTopFillet*>(fillets[i]);
      VyrQelTopWire* found[2] = {nullptr, nullptr};
      int orientations[2] = {0, 0};
      if (!fillet || FAILED(fillet->GetMainSides(found, orientations)))
        continue;
      // The wires are taken over at once, so each path out of this iteration deletes those not
      // moved into a Side or into answer.
      std::unique_ptr<VyrQelTopWire> wires[2] = {std::unique_ptr<VyrQelTopWire>(found[0]),
                                                 std::unique_ptr<VyrQelTopWire>(found[1])};
      // A loop fillet with a single main side offers no choice. It is traced and passed over, and
      // the callers then see fewer than two sides held unless another fillet supplies them.
      if (!wires[0] || !wires[1])
      {
        const VyrQelTopWire* single = wires[0] ? wires[0].get() : wires[1].get();
        const VyrQelTopEdge* edge = single && single->GetNbEdge() > 0 ? single->GetEdge(0, nullptr) : nullptr;
        if (VyrTrace* print = Print())
          print->TraPrint(">>>>>>>>>>>>>>>>>>>>>>>>>>>>>Configuration fillet avec un seul side en loop : edge =%u\n",
                          edge ? edge->GetTag() : 0U);
        continue;
      }
      for (std::unique_ptr<VyrQelTopWire>& wire : wires)
      {
        // If mode 2 gives 8 edges and mode 3 gives 6, the side is partly gone and is returned to
        // be finished, whatever was measured before. This must come before the test for zero
        // edges, since a side with none left in mode 3 is also an answer here.
        if (partlyGone && CurrentEdgeCount(wire.get(), 3) < CurrentEdgeCount(wire.get(), 2))
        {
          answer = std::move(wire);
          return;
        }
        if (CurrentEdgeCount(wire.get(), 3) == 0)
          continue;
        // Guards the two-element array. held stays at 2, so after the logged error the caller goes
        // on with the first two sides.
        if (held == 2)
        {
          VYR_QEL_LOG_ERROR("More than 2 sides ", E_FAIL);
          return;
        }
        Side& side = sides[held++];
        // The wire must be in place before Measure, which reads its edges and length through the
        // Side.
        side.wire = std::move(wire);
        Measure(_Areas, _Manager, *fillet, _NewGrouping, _MinSize, _MeshSize, side);
        // Halfway through a fillet too: its other side is not a third one.
        if (stopAtTwo && held == 2 && count == 2)
          return;
      }
    }
  }

  Side sides[2];
  int held = 0;
  std::unique_ptr<VyrQelTopWire> answer;

private:
  VyrQelTopAreaManagerSimplification& _Areas;
  VyrQelTopManager* _Manager;
  bool _NewGrouping;
  double _MinSize;
  double _MeshSize;
};

bool TraceNotTwo(int held)
{
  if (held == 2)
    return false;
  if (VyrTrace* print = Print())
    print->TraPrint("VyrQelTopAreaOperSimplifyFilletLoop::Configuration not have 2 sides for fillet : nbSide=%d\n ",
                    held);
  return true;
}

// The topology manager for a choice among count fillets: E_INVALIDARG without areas, S_FALSE with
// no fillet, E_FAIL (logged) with no topology manager or more than two fillets.
HRESULT ManagerToChooseSide(VyrQelTopAreaManagerSimplification* areas, int count, VyrQelTopManager*& manager)
{
  // S_FALSE is a success code, so the callers compare with S_OK. A FAILED test would let them
  // carry on with no fillet.
  manager = nullptr;
  if (!areas)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = areas->GetTopManagerAlgorithms();
  manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_QEL_LOG_ERROR("no topology manager", E_FAIL);
  if (count < 1)
    return S_FALSE;
  if (count > 2)
    return VYR_QEL_LOG_ERROR("Invalid number of Fillet", E_FAIL);
  return S_OK;
}
}  // namespace

VyrQelTopAreaOperSimplifyFilletLoop::VyrQelTopAreaOperSimplifyFilletLoop()
    : VyrQelTopAreaOperOnPropagation(5, kPropagations)
{}

VyrQelTopAreaOperSimplifyFilletLoop::~VyrQelTopAreaOperSimplifyFilletLoop() = default;

HRESULT VyrQelTopAreaOperSimplifyFilletLoop::Init(VyrQelTopAreaManagerSimplification* manager)
{
  return VyrQelTopAreaOperator::Init(manager);
}

HRESULT VyrQelTopAreaOperSimplifyFilletLoop::Reset(void* propagation)
{
  return VyrQelTopAreaOperOnPropagation::Reset(propagation);
}

void VyrQelTopAreaOperSimplifyFilletLoop::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                             VyrQelMapPtrToPtr& candidates)
{
  if (!_Manager || !step)
    return;
  // Kept before the parameter is tested, because IsToTreat and both choosers read the step later.
  _Step = step;
  if (static_cast<unsigned>(step->GetParameter(3)) & kNoPropagationBit)
    return;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  if (!fillets)
    return;
  // Propagations left from earlier work would make GetPropagation below skip their areas, so they
  // are cleared first.
  _Manager->DeleteAllPropagations();
  for (VyrQelTopArea* area = _Manager->GetFirstArea(); area; area = area->GetNextArea())
  {
    if (area->IsDeleted() || _Manager->GetPropagation(area))
      continue;
    VyrQelTopAreaPropagation* propagation = _Manager->CreatePropagation(area, 0, 0.0);
    if (!propagation)
      continue;
    // The loops found here only decide whether the area is a candidate. Simplify gathers them
    // again from the propagation when its turn comes.
    VyrQelArrayOfPtr loops;
    GetFilletLoops(fillets, propagation, loops);
    if (loops.Size() > 0)
      candidates.Add(propagation, this);
    else
      _Manager->DeletePropagation(propagation, nullptr);
  }
  if (VyrTrace* print = Print())
    print->TraPrint("VyrQelTopAreaOperSimplifyFilletLoop::InitListToSimplify : Number of objects for treatment:%d\n",
                    candidates.NbElements());
}

bool VyrQelTopAreaOperSimplifyFilletLoop::IsToTreat(void* object, double& key, int)
{
  key = -1.0;
  auto* propagation = static_cast<VyrQelTopAreaPropagation*>(object);
  const bool treat = propagation && _Step && !(static_cast<unsigned>(_Step->GetParameter(3)) & kNoPropagationBit) &&
                     VyrQelTopAreaOperOnPropagation::IsToTreat(propagation, key, 0);
  // A refused propagation is deleted here and an accepted one by Execute. The caller must not
  // touch the object again after a false answer.
  if (!treat && _Manager && propagation)
    _Manager->DeletePropagation(propagation, nullptr);
  return treat;
}

HRESULT VyrQelTopAreaOperSimplifyFilletLoop::Execute()
{
  // The propagation is deleted only after Simplify, which reads its first area, and it goes
  // whether or not the simplification succeeded.
  const HRESULT result = Simplify();
  if (_Manager)
    _Manager->DeletePropagation(_CurrentPropagation, nullptr);
  return result;
}

void VyrQelTopAreaOperSimplifyFilletLoop::GetFilletLoops(const VyrQelTopFilletManager* manager,
                                                         VyrQelTopAreaPropagation* propagation, VyrQelArrayOfPtr& loops)
{
  loops.RemoveAll();
  VyrQelTopArea* area = manager ? FirstArea(propagation) : nullptr;
  if (!area)
    return;
  for (int side = 1; side <= 2; ++side)
  {
    // A side of the area counts only if its two end points lie on the same edge use. Otherwise no
    // single use could be asked for its fillets.
    VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
    VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
    if (!start || !end || !start->IsOnSameEdgeUse(end, nullptr) || !start->GetEdgeUse())
      continue;
    // _Fillets is a member used as scratch space and refilled for each side, so nothing may rely
    // on its content after this method.
    _Fillets.RemoveAll();
    if (FAILED(manager->GetConnectedFillets(start->GetEdgeUse(), &_Fillets)))
      continue;
    for (int i = 1; i <= _Fillets.Size(); ++i)
    {
      const auto* fillet = static_cast<const VyrQelTopFillet*>(_Fillets[i]);
      const int loop = fillet ? fillet->IsLoop(1) : 0;
      if (loop != 1 && loop != 2)
        continue;
      // A third loop makes the case ambiguous and empties the result, so the area is treated as
      // having none. Duplicates count: a fillet met from both sides fills both places.
      if (loops.Size() == 2)
      {
        loops.RemoveAll();
        return;
      }
      loops.Append(_Fillets[i]);
    }
  }
}

HRESULT VyrQelTopAreaOperSimplifyFilletLoop::Simplify()
{
  if (!_CurrentPropagation || !_Manager)
    return E_INVALIDARG;
  VyrQelTopArea* area = FirstArea(_CurrentPropagation);
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  if (!area || !fillets)
    return VYR_QEL_LOG_ERROR("no first area or no fillet manager", E_FAIL);
  VyrQelArrayOfPtr loops;
  GetFilletLoops(fillets, _CurrentPropagation, loops);
  int count = loops.Size();
  if (count < 1)
    return S_OK;
  // The same fillet reached from both sides of the area is one loop, and reading it twice would
  // bring its two sides in as four.
  if (count == 2 && loops[1] == loops[2])
    count = 1;
  else if (count == 2)
    if (VyrTrace* print = Print())
      print->TraPrint("\n>>>>>>>>> 2 Fillet in loop differents sur les deux sides\n");
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_QEL_LOG_ERROR("no topology manager", E_FAIL);

  // The chooser hands over ownership of the wire, which is deleted below once its edges have been
  // treated. Null means that no side goes, which is not an error.
  VyrQelTopWire* chosen = nullptr;
  const HRESULT result = VyrQelExtITopology::IsNewGroupingActive(manager)
                             ? ChooseSideToInactivateNewGrouping(count, loops, chosen)
                             : ChooseSideToInactivate(area, count, loops, chosen);
  if (chosen)
  {
    ++_SidesToInactivate;
    int failed = 0;
    VyrQelArrayOfPtr ends;
    const HRESULT inactivated = InactivateWireEdges(chosen, failed, ends);
    delete chosen;
    // A side counts as failed once, however many of its edges could not go. The failure shows only
    // in this counter and is not part of the returned result.
    if (FAILED(inactivated) || failed >= 1)
      ++_SidesFailedToInactivate;
    if (ends.Size() > 0)
    {
      // The cleaning takes a list of topological objects, so the end vertices are copied out of
      // the pointer array first. It runs after the inactivation, which is what supplies them.
      VyrQelListOfTopologicalObject vertices;
      for (int i = 1; i <= ends.Size(); ++i)
        vertices.Append(static_cast<VyrQelTopologicalObject*>(ends[i]));
      VyrTrace* print = Print();
      if (print)
        print->TraPrint("================ Begin Clean of small edges =======================\n");
      CleanUpSmallEdges(vertices, 0);
      if (print)
        print->TraPrint("================ End Clean of small edges =======================\n");
    }
  }
  // S_FALSE from a chooser, for no fillet or not two sides, becomes S_OK here. Only real failures
  // reach Execute.
  return FAILED(result) ? result : S_OK;
}

HRESULT VyrQelTopAreaOperSimplifyFilletLoop::ChooseSideToInactivate(VyrQelTopArea* firstArea, int count,
                                                                    const VyrQelArrayOfPtr& fillets,
                                                                    VyrQelTopWire*& chosen)
{
  chosen = nullptr;
  if (!_Step)
    return E_INVALIDARG;
  VyrQelTopManager* manager = nullptr;
  const HRESULT ready = ManagerToChooseSide(_Manager, count, manager);
  if (ready != S_OK)
    return ready;

  SideGathering gathering(*_Manager, manager, false, GetMinSize(), GetMeshSize());
  // Partly inactive sides are answers in this grouping, and the gathering does not stop at two.
  // Two fillets with all four sides live therefore reach the error for a third side.
  gathering.Gather(count, fillets, true, false);
  if (gathering.answer)
  {
    chosen = gathering.answer.release();
    return S_OK;
  }
  if (TraceNotTwo(gathering.held))
    return S_FALSE;
  Side(&sides)[2] = gathering.sides;
  // Tests the covered length, not the wire's length: a long side with almost no coverage fails
  // too. With a scale factor of 1000 the limit is 0.001.
  if (sides[0].covered < kTooShortRatio * GetScaleFactor() || sides[1].covered < kTooShortRatio * GetScaleFactor())
  {
    if (VyrTrace* print = Print())
      print->TraPrint(">>>>> len of side of fillet too small\n");
    return VYR_FAIL("a side of the fillet is covered too little");
  }
  const double threshold = (static_cast<unsigned>(_Step->GetParameter(3)) & kLooseCoverageBit) ? kLooseCoverageThreshold
                                                                                                 : kCoverageThreshold;
  int side = -1;
  if (sides[0].edgeUse >= threshold || sides[1].edgeUse >= threshold)
  {
    double cosine = 0.0;
    // On a closed surface, two sides above 80 degrees around an area in the sharp-side
    // configuration are left alone: success, with nothing chosen.
    if (IsClosedSurface() && firstArea && sides[0].angle > kSharpAngle && sides[1].angle > kSharpAngle &&
        firstArea->IdentifyAngleConfiguration(cosine) == VyrQelTopAreaSharpSide)
      return S_OK;
    // Once either side has locked edges, coverage and angle no longer matter. The side with less
    // locked length goes, and a tie gives the second.
    if (sides[0].locked > kLockedRatio || sides[1].locked > kLockedRatio)
    {
      if (VyrTrace* print = Print())
        print->TraPrint(">>>>> ratio inactivable too high: ratioSideInactivable[0]=%f, ratioSideInactivable[1]=%f,"
                        "ratioSideEdge[0]=%f, ratioSideEdge[1]=%f \n",
                        sides[0].locked, sides[1].locked, sides[0].edges, sides[1].edges);
      side = sides[0].locked < sides[1].locked ? 0 : 1;
    }
    else
    {
      const int k = sides[0].edgeUse > sides[1].edgeUse ? 0 : 1;
      // Thin coverage is accepted if the uncovered remainder is short. For a ratio of 0.3 over a
      // covered length of 10 the remainder is 7: with a minimum size of 2 the limit is 8 and the
      // choice goes on, with 1 it is 4 and nothing is chosen.
      if (!(sides[k].edges >= kEdgeCoverage ||
            (1.0 - sides[k].edges) * sides[k].covered <= kUncoveredLengthRatio * GetMinSize()))
        return S_OK;
      const bool outerCounts = sides[0].outer >= kOuterCoverage || sides[0].intern <= 2.0 * sides[0].outer ||
                               sides[1].outer >= kOuterCoverage || sides[1].intern <= 2.0 * sides[1].outer;
      // With edgeUse 0.5 and 0.4 the gap of 0.1 exceeds 0.05, so the first side goes if outer
      // coverage counts. When both sides are covered mainly from inside the fillet, or the gap is
      // small, the side with the shorter covered length goes instead.
      if (std::abs(sides[0].edgeUse - sides[1].edgeUse) >= kCoverageDifference * sides[k].edgeUse && outerCounts)
        side = sides[0].edgeUse >= sides[1].edgeUse ? 0 : 1;
      else
        side = sides[0].covered <= sides[1].covered ? 0 : 1;
      // Runs last on purpose of order: a clear angle difference overrides the choice by coverage
      // or length.
      side = ByAngle(sides, side);
      TraceClosing(sides, side);
    }
    chosen = sides[side].wire.release();
    return S_OK;
  }
  const int longer = sides[0].covered > sides[1].covered ? 0 : 1;
  const Side& other = sides[1 - longer];
  // Neither side reached the threshold, so nothing goes. The longer side may still be locked, if
  // it has no outer coverage at all and the other side is free of locked edges and open beyond 135
  // degrees. The looser threshold turns this off.
  if (threshold == kCoverageThreshold && sides[longer].outer == 0.0 && other.locked == 0.0 && other.angle > kOpenAngle)
    LockWireEdges(sides[longer].wire.get(), kLockMode);
  return S_OK;
}

HRESULT VyrQelTopAreaOperSimplifyFilletLoop::ChooseSideToInactivateNewGrouping(int count,
                                                                               const VyrQelArrayOfPtr& fillets,
                                                                               VyrQelTopWire*& chosen)
{
  chosen = nullptr;
  if (!_Step)
    return E_INVALIDARG;
  VyrQelTopManager* manager = nullptr;
  const HRESULT ready = ManagerToChooseSide(_Manager, count, manager);
  if (ready != S_OK)
    return ready;

  SideGathering gathering(*_Manager, manager, true, GetMinSize(), GetMeshSize());
  // Unlike the first grouping, a partly inactive side is no answer here but is measured on its
  // remaining edges. With two fillets the first two live sides are enough.
  gathering.Gather(count, fillets, false, true);
  if (TraceNotTwo(gathering.held))
    return S_FALSE;
  Side(&sides)[2] = gathering.sides;
  if (sides[0].length < kTooShortWireRatio * GetScaleFactor() || sides[1].length < kTooShortWireRatio * GetScaleFactor())
  {
    if (VyrTrace* print = Print())
      print->TraPrint(">>>>> len of side of fillet too small\n");
    return VYR_FAIL("a side of the fillet is too short");
  }
  if (sides[0].edges == 0.0 && sides[1].edges == 0.0)
    return S_OK;
  // The longer wire is taken as the external side. Equal lengths make the second side external and
  // the first internal.
  const int ext = sides[0].length > sides[1].length ? 0 : 1;
  const int in = 1 - ext;
  if (sides[0].covered < GetMeshSize() || sides[1].covered < GetMeshSize())
  {
    if (VyrTrace* print = Print())
      print->TraPrint(">>>>> len active of side of fillet too small\n");
    // The less covered side goes without further tests. Equal covered lengths give no order, so
    // the choice falls through to the criteria below.
    if (sides[0].covered != sides[1].covered)
    {
      chosen = sides[sides[0].covered < sides[1].covered ? 0 : 1].wire.release();
      return S_OK;
    }
  }
  const double threshold = (static_cast<unsigned>(_Step->GetParameter(3)) & kLooseCoverageBit) ? kLooseCoverageThreshold
                                                                                                 : kCoverageThreshold;
  const double cover[2] = {sides[0].length > 0.0 ? sides[0].covered / sides[0].length : 0.0,
                           sides[1].length > 0.0 ? sides[1].covered / sides[1].length : 0.0};
  if (sides[0].edgeUse < threshold && sides[1].edgeUse < threshold)
  {
    // Stricter than the first grouping: the external side must also be covered over practically
    // its whole length before it is locked.
    if (threshold == kCoverageThreshold && sides[ext].outer == 0.0 && sides[in].locked == 0.0 &&
        sides[in].angle > kOpenAngle && cover[ext] > kFullCover)
      LockWireEdges(sides[ext].wire.get(), kLockMode);
    return S_OK;
  }
  // A side covered over 2 of 10 gives 0.2, and against 0.9 on the other it goes at once. This
  // comes after the threshold test, so at least one side has enough use coverage.
  if ((cover[0] < kSmallCover || cover[1] < kSmallCover) && cover[0] != cover[1])
  {
    chosen = sides[cover[0] < cover[1] ? 0 : 1].wire.release();
    return S_OK;
  }
  // The internal side is the default and stands unless coverage, curvature or angle says
  // otherwise.
  int side = in;
  if (sides[0].locked <= kLockedRatioNewGrouping && sides[1].locked <= kLockedRatioNewGrouping)
  {
    const double larger = std::max(sides[0].edgeUse, sides[1].edgeUse);
    const double difference = std::abs(sides[0].edgeUse - sides[1].edgeUse);
    const bool bothInner = sides[0].outer < kOuterCoverage && sides[0].intern > 2.0 * sides[0].outer &&
                           sides[1].outer < kOuterCoverage && sides[1].intern > 2.0 * sides[1].outer;
    // With 0.6 and 0.5 the gap of 0.1 passes 10 percent of 0.6, so the first side goes. If both
    // sides are covered mainly from inside the fillet, the gap is ignored and the internal side
    // stays chosen.
    if (difference >= kCoverageDifference * larger && !bothInner)
      side = sides[0].edgeUse >= sides[1].edgeUse ? 0 : 1;
    // Trace only: a greater inversion on the internal side is reported but does not change the
    // choice.
    if (side == ext && sides[in].inversion > sides[ext].inversion)
      if (VyrTrace* print = Print())
      {
        print->TraPrint("\n>>>>>>> External side retenue %d, number of fillet=%d\n", ext + 1, count);
        print->TraPrint("externalSide= %d, internalSide= %d\n", ext + 1, in + 1);
        print->TraPrint("ratioSideEUIntern[0]=%f, ratioSideEUIntern[1]=%f\n", sides[0].intern, sides[1].intern);
        print->TraPrint("ratioSideEUExtern[0]=%f, ratioSideEUExtern[1]=%f\n", sides[0].outer, sides[1].outer);
        print->TraPrint(" ratioEdgeUse[0]=%f, ratioEdgeUse[1]=%f\n", sides[0].edgeUse, sides[1].edgeUse);
        print->TraPrint(" ratioEdges[0]=%f, ratioEdges[1]=%f\n", sides[0].edges, sides[1].edges);
        print->TraPrint(" curvatureSideRatio[0]=%f, curvatureSideRatio[1]=%f\n", sides[0].curvature,
                        sides[1].curvature);
        print->TraPrint(" ratioCrvInvertion[0]=%f, ratioCrvInvertion[1]=%f\n", sides[0].inversion, sides[1].inversion);
        print->TraPrint(">>>>>>>>>>>>>>>>>>>>>>>>\n");
      }
    // Curvature decides only when the use coverages are within 1 percent, so it never competes
    // with the 10 percent rule above. With 0.5 and 0.498, curvature ratios of 0.05 and 0.4 select
    // the second side.
    if ((sides[0].curvature < kLowCurvature || sides[1].curvature < kLowCurvature) &&
        difference < kCurvatureDifference * larger && sides[0].curvature != sides[1].curvature)
      side = sides[0].curvature > sides[1].curvature ? 0 : 1;
    side = ByAngle(sides, side);
    TraceClosing(sides, side);
  }
  else
  {
    if (VyrTrace* print = Print())
      print->TraPrint(">>>>> ratio not inactivable too high: ratioSideNotInactivable[0]=%f, "
                      "ratioSideNotInactivable[1]=%f,ratioSideEdge[0]=%f, ratioSideEdge[1]=%f \n",
                      sides[0].locked, sides[1].locked, sides[0].edges, sides[1].edges);
    // With more than half of a side locked, the less locked side replaces the default, and neither
    // curvature nor angle is consulted.
    side = sides[0].locked < sides[1].locked ? 0 : 1;
  }
  chosen = sides[side].wire.release();
  return S_OK;
}

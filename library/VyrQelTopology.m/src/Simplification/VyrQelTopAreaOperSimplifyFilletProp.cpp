// The fillet-propagation operator: one main side of a narrow fillet propagation goes.
#include "VyrQelTopAreaOperSimplifyFilletProp.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletPropagation.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr unsigned kNoPropagationBit = 0x1;  // of the step's third parameter
constexpr int kActive = 0x1;
constexpr int kExternal = 0x2;
constexpr int kDouble = 0x1000;
// Both bits together are the mask Simplify passes to HasStatus when it picks the vertices whose
// small edges are cleaned up.
constexpr int kCurrentBits = kActive | kExternal;
constexpr double kFlatnessLimit = 120.0;        // degrees: the inactivation angle and a one-edge side's limit
constexpr double kStillActiveRatio = 0.3;       // of the external length: a side mostly gone
constexpr double kCoveredEnough = 0.05;         // edge coverage of a side mostly gone
constexpr double kTooSmallRatio = 1e-6;         // of the scale factor: a side of no covered length
constexpr double kFilletCoverage = 0.4;         // below on both sides: no side
constexpr double kMostlyLocked = 0.8;           // above on both sides: no side
constexpr double kFreeToGo = 0.01;              // locked ratios up to this leave the choice to coverage
constexpr double kEdgeCoverage = 0.4;
constexpr double kUncoveredLengthRatio = 4.0;   // of the minimum size
constexpr double kCoverageSum = 0.3;
constexpr double kCoverageDifference = 0.3;     // of the larger coverage sum
constexpr double kAngleRatio = 0.02;            // a mean angle this much larger decides

// The trace object may be null, which is why the callers test the returned pointer before they
// print.
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Returns null for a null propagation and for one without areas, so callers need a single test on
// the result.
VyrQelTopArea* FirstArea(const VyrQelTopAreaPropagation* propagation)
{
  VyrQelTopArea* area = nullptr;
  if (propagation && propagation->GetNumberOfAreas() > 0)
    propagation->GetAreaAt(0, area, nullptr, nullptr);
  return area;
}

// The main sides of a fillet propagation with their uses, owned until one is kept.
struct MainSides
{
  std::unique_ptr<VyrQelTopWire> wire[2];
  // Filled with the use flag 1, index 0 and 1 matching the two wires; ComputeSideRatios takes its
  // lengths, angles and locks from these uses.
  VyrQelArrayOfPtr outer[2];
  // Filled with the use flag 0, in the same side order as outer; these uses add only their
  // coverage to the ratios.
  VyrQelArrayOfPtr fillet[2];

  // Both raw wires go into the smart pointers before the result is tested, so a call that fails
  // after making one wire does not leak it. A true result means that both wires exist and that the
  // four use arrays were read.
  bool Read(const VyrQelTopFilletPropagation& propagation)
  {
    VyrQelTopWire* first = nullptr;
    VyrQelTopWire* second = nullptr;
    const HRESULT sides = propagation.GetMainSides(first, second);
    wire[0].reset(first);
    wire[1].reset(second);
    return SUCCEEDED(sides) && first && second &&
           SUCCEEDED(propagation.GetMainSidesUse(outer[0], outer[1], 1)) &&
           SUCCEEDED(propagation.GetMainSidesUse(fillet[0], fillet[1], 0));
  }
};

// A side that may be inactivated, kept with its ratios so that the decision can be made after the
// MainSides it came from is gone. The wire is moved in, which leaves the source slot empty.
struct Candidate
{
  std::unique_ptr<VyrQelTopWire> wire;
  VyrQelTopAreaOperSimplifyFilletProp::SideRatios ratios;
};
}  // namespace

VyrQelTopAreaOperSimplifyFilletProp::VyrQelTopAreaOperSimplifyFilletProp()
    : VyrQelTopAreaOperOnPropagation(10, kPropagations)
{}

VyrQelTopAreaOperSimplifyFilletProp::~VyrQelTopAreaOperSimplifyFilletProp() = default;

HRESULT VyrQelTopAreaOperSimplifyFilletProp::Init(VyrQelTopAreaManagerSimplification* manager)
{
  return VyrQelTopAreaOperator::Init(manager);
}

HRESULT VyrQelTopAreaOperSimplifyFilletProp::Reset(void* propagation)
{
  return VyrQelTopAreaOperOnPropagation::Reset(propagation);
}

// Starts from a clean state by deleting all the propagations, then tries one propagation for each
// live area that has none yet. Those that meet a fillet propagation enter the map with this
// operator as the value; the others are deleted at once, so what remains in the manager from this
// loop is what was put forward. With kNoPropagationBit set in parameter 3 the step is remembered
// but nothing is created.
void VyrQelTopAreaOperSimplifyFilletProp::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                             VyrQelMapPtrToPtr& candidates)
{
  if (!_Manager || !step)
    return;
  // Kept before the parameter test because IsToTreat and ChooseSideToInactivate read the step
  // later and refuse to work without it.
  _Step = step;
  if (static_cast<unsigned>(step->GetParameter(3)) & kNoPropagationBit)
    return;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopFilletPropagationManager* fillets = algorithms ? algorithms->GetFilletPropagationManager() : nullptr;
  if (!fillets)
    return;
  _Manager->DeleteAllPropagations();
  for (VyrQelTopArea* area = _Manager->GetFirstArea(); area; area = area->GetNextArea())
  {
    // An area that already belongs to a propagation is passed over, so one created earlier in this
    // loop that covers several areas is not started again from another of them.
    if (area->IsDeleted() || _Manager->GetPropagation(area))
      continue;
    VyrQelTopAreaPropagation* propagation = _Manager->CreatePropagation(area, 0, 0.0);
    if (!propagation)
      continue;
    VyrQelArrayOfPtr found;
    GetFilletPropagations(fillets, propagation, found);
    if (found.Size() > 0)
      candidates.Add(propagation, this);
    else
      _Manager->DeletePropagation(propagation, nullptr);
  }
  if (VyrTrace* print = Print())
    print->TraPrint("VyrQelTopAreaOperSimplifyFilletProp::InitListToSimplify : Number of objects for treatment:%d\n",
                    candidates.NbElements());
}

// A refused propagation is deleted here, so the caller must not touch the object again after a
// false result. The key is set to -1 first and can change only in the base class test, which runs
// last, once the pointer, the step and its parameter have been accepted.
bool VyrQelTopAreaOperSimplifyFilletProp::IsToTreat(void* object, double& key, int)
{
  key = -1.0;
  auto* propagation = static_cast<VyrQelTopAreaPropagation*>(object);
  const bool treat = propagation && _Step && !(static_cast<unsigned>(_Step->GetParameter(3)) & kNoPropagationBit) &&
                     VyrQelTopAreaOperOnPropagation::IsToTreat(propagation, key, 0);
  if (!treat && _Manager && propagation)
    _Manager->DeletePropagation(propagation, nullptr);
  return treat;
}

// The current propagation is deleted whether Simplify succeeded, failed or found nothing to do, so
// it serves for one execution only. The result is saved first and returned unchanged.
HRESULT VyrQelTopAreaOperSimplifyFilletProp::Execute()
{
  const HRESULT result = Simplify();
  if (_Manager)
    _Manager->DeletePropagation(_CurrentPropagation, nullptr);
  return result;
}

// Looks at the two sides of the propagation's first area and gathers the fillet propagations
// connected to the edge use under each side. At most one is accepted for a side, so found ends
// with zero, one or two distinct entries. InitListToSimplify uses it as a filter, and Simplify
// calls it again to get the actual objects.
void VyrQelTopAreaOperSimplifyFilletProp::GetFilletPropagations(const VyrQelTopFilletPropagationManager* manager,
                                                                VyrQelTopAreaPropagation* propagation,
                                                                VyrQelArrayOfPtr& found)
{
  found.RemoveAll();
  VyrQelTopArea* area = manager ? FirstArea(propagation) : nullptr;
  if (!area)
    return;
  for (int side = 1; side <= 2; ++side)
  {
    VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
    VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
    // The side must begin and end on the same edge use; a side spread over several uses gives no
    // single use to ask about, so it contributes nothing.
    if (!start || !end || !start->IsOnSameEdgeUse(end, nullptr))
      continue;
    VyrQelTopEdgeUse* use = start->GetEdgeUse();
    if (!use)
      continue;
    // The member array is scratch space overwritten for each side; the results that last are
    // copied into found.
    _FilletPropagations.RemoveAll();
    if (FAILED(manager->GetConnectedFilletPropagations(use, &_FilletPropagations)))
      continue;
    _FilletPropagations.RemoveDuplicate();
    // Two different propagations on one edge use make the side ambiguous. The whole area is then
    // given up: even what the first side had already supplied is removed, and the caller sees an
    // empty result.
    if (_FilletPropagations.Size() >= 2)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("Invalid number of FilletPropagation in EdgeUse for Edge=%u\n",
                        use->GetEdge() ? use->GetEdge()->GetTag() : 0U);
      found.RemoveAll();
      return;
    }
    for (int i = 1; i <= _FilletPropagations.Size(); ++i)
      if (!found.Contains(_FilletPropagations[i]))
        found.Append(_FilletPropagations[i]);
  }
}

// Finds the fillet propagations of the current area, has one main side chosen, inactivates the
// edges of that side one by one and then cleans up around the vertices left between them. Having
// no propagation or no suitable side is a normal outcome and returns S_OK without a change.
HRESULT VyrQelTopAreaOperSimplifyFilletProp::Simplify()
{
  if (!_CurrentPropagation || !_Manager)
    return E_INVALIDARG;
  VyrQelTopArea* area = FirstArea(_CurrentPropagation);
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopFilletPropagationManager* fillets = algorithms ? algorithms->GetFilletPropagationManager() : nullptr;
  if (!area || !fillets)
    return VYR_QEL_LOG_ERROR("no first area or no fillet-propagation manager", E_FAIL);

  VyrQelArrayOfPtr found;
  GetFilletPropagations(fillets, _CurrentPropagation, found);
  int count = found.Size();
  if (count < 1)
    return S_OK;
  if (count == 2 && found[1] == found[2])
    count = 1;
  else if (count == 2)
    if (VyrTrace* print = Print())
      print->TraPrint("\n>>>>>>>>> 2 FilletPropagation differents sur les deux sides for area=%u\n",
                      static_cast<unsigned>(area->GetTag()));

  // Goes in as the angle limit for the choice and comes back as the mean angle of the side when
  // the coverage rules chose it. For a side chosen at once or by its locks it stays at 120.
  double angle = kFlatnessLimit;
  VyrQelTopWire* chosen = nullptr;
  VYR_TRY(ChooseSideToInactivate(count, found, chosen, angle));
  if (!chosen)
    return S_OK;

  // The wire was released to this method by the choice, so it is owned from here on, including on
  // the error return below.
  std::unique_ptr<VyrQelTopWire> side(chosen);
  // Read now because the wire is destroyed before the edge loop, where the tag is still needed for
  // the trace.
  const std::uint32_t sideTag = side->GetTag();
  VyrQelListOfTopologicalObject edges;
  const HRESULT read = side->GetCurrentEdges(3, &edges);
  // The two ends of the side are remembered so that the clean-up leaves them out; only vertices
  // inside the side are collected.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* finish = nullptr;
  side->GetCurrentVertices(start, finish);
  side.reset();
  if (FAILED(read))
    return VYR_QEL_LOG_ERROR("the current edges of the chosen side cannot be read", E_FAIL);

  double inactivationAngle = kFlatnessLimit;
  // A side of one edge has to pass the angle test here, and is then inactivated with an angle of
  // 0. For example, a single edge with a mean angle of 110 is left alone because 110 < 120, while
  // a side of two edges with the same mean goes on with the limit of 120 handed to InactivateEdge.
  if (edges.Size() == 1)
  {
    if (angle < kFlatnessLimit)
      return S_OK;
    inactivationAngle = 0.0;
  }
  const auto* first = static_cast<const VyrQelTopFilletPropagation*>(found[1]);
  if (VyrTrace* print = Print())
    print->TraPrint(" Area %u see Fillet Propagation : %u  \n", static_cast<unsigned>(area->GetTag()),
                    first ? first->GetTag() : 0U);

  VyrQelListOfTopologicalObject vertices;
  const std::vector<VyrQelTopologicalObject*> list(edges.begin(), edges.end());
  // Evaluated after the edge has been inactivated, so it is the vertex status at that moment that
  // counts, not the one before the change.
  const auto collectable = [&](VyrQelTopVertex* vertex) {
    return vertex->HasStatus(kCurrentBits) && vertex != start && vertex != finish;
  };
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(list))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (edge)
      edge->GetCurrentVertices(a, b);
    if (!a || !b)
      continue;
    VyrQelTopDomain* domain = nullptr;
    // A failure on one edge is traced and the loop goes on, so a side can end up partly
    // inactivated while the method still returns S_OK. The vertices of such an edge are not
    // collected on its account.
    if (FAILED(VyrQelTopAreaOperTools::InactivateEdge(_Manager, edge, domain, &_ModifiedAreas, &_ModifiedEdges,
                                                      inactivationAngle, 0)))
    {
      if (VyrTrace* print = Print())
        print->TraPrint(" VyrQelTopAreaOperSimplifyFilletProp::Simplify Failed to inactivate Edge %u in side %u of "
                        "area %u\n",
                        edge->GetTag(), sideTag, static_cast<unsigned>(area->GetTag()));
      continue;
    }
    if (collectable(a))
      vertices.Append(a);
    // A closed edge has the same vertex at both ends; the comparison keeps it from being appended
    // twice for that edge.
    if (b != a && collectable(b))
      vertices.Append(b);
  }
  if (vertices.Size() > 0)
  {
    VyrTrace* print = Print();
    if (print)
      print->TraPrint("================ Fillet prop: Begin Clean of small edges =======================\n");
    CleanUpSmallEdges(vertices, 1);
    if (print)
      print->TraPrint("================ Fillet prop: End Clean of small edges =======================\n");
  }
  return S_OK;
}

// Walks the outer uses for lengths, angles, locks and coverage, then the fillet uses for their
// coverage, and turns the sums into ratios weighted by length. All of them are divided by the
// covered length of the outer uses. With outer edges of length 6 and 4 and coverages 0.5 and 1.0,
// outerRatio is (3 + 4) / 10 = 0.7.
HRESULT VyrQelTopAreaOperSimplifyFilletProp::ComputeSideRatios(const VyrQelArrayOfPtr& outerUses,
                                                               const VyrQelArrayOfPtr& filletUses, SideRatios& ratios)
{
  ratios = SideRatios();
  if (!_Manager)
    return E_INVALIDARG;
  double outer = 0.0;
  double fillet = 0.0;
  double edgeSum = 0.0;
  double locked = 0.0;
  double angles = 0.0;
  for (int i = 1; i <= outerUses.Size(); ++i)
  {
    auto* use = static_cast<VyrQelTopEdgeUse*>(outerUses[i]);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    // The lengths by status are added before the coverage tests, so activeLength and
    // externalLength include edges that have no coverage and are missing from coveredLength.
    const double length = edge->GetLengthOnTess();
    if (edge->HasStatus(kExternal))
      ratios.externalLength += length;
    if (edge->HasStatus(kActive))
      ratios.activeLength += length;
    // An edge without this bit, or whose angle cannot be computed, adds nothing to the sum
    // although its length may still count in the divisor. An edge of length 6 at 150 beside one of
    // length 4 without the bit gives 900 / 10 = 90, which lowers the side's mean.
    if (edge->HasStatus(kDouble))
    {
      double minimum = 0.0;
      double maximum = 0.0;
      double mean = 0.0;
      if (SUCCEEDED(VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(edge, _Manager, nullptr, nullptr,
                                                                                    minimum, maximum, mean, 1, -1.0, 0)))
        angles += mean * length;
    }
    int count = 0;
    const double coverage = _Manager->GetEdgeUseBoundingRatio(use, count);
    // A negative ratio means that there is no coverage to use. The edge is then left out of both
    // the numerators and coveredLength, which keeps the averages consistent.
    if (coverage < 0.0)
      continue;
    double bounding = -1.0;
    _Manager->GetEdgeBoundingRatio(edge, bounding);
    if (bounding < 0.0)
      continue;
    ratios.coveredLength += length;
    outer += coverage * length;
    edgeSum += bounding * length;
    if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
      locked += length;
  }
  for (int i = 1; i <= filletUses.Size(); ++i)
  {
    auto* use = static_cast<VyrQelTopEdgeUse*>(filletUses[i]);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    int count = 0;
    const double coverage = _Manager->GetEdgeUseBoundingRatio(use, count);
    // The fillet lengths do not enter the divisor: a fully covered fillet use of length 3 beside
    // 10 of covered outer length yields 0.3.
    if (coverage >= 0.0)
      fillet += coverage * edge->GetLengthOnTess();
  }
  // Guards the divisions. With no covered outer edge the ratios keep the values of a fresh
  // SideRatios, and Decide rejects such a side by its length.
  if (ratios.coveredLength > 0.0)
  {
    ratios.outerRatio = outer / ratios.coveredLength;
    ratios.filletRatio = fillet / ratios.coveredLength;
    ratios.edgeRatio = edgeSum / ratios.coveredLength;
    ratios.lockedRatio = locked / ratios.coveredLength;
    ratios.meanAngle = angles / ratios.coveredLength;
  }
  return S_OK;
}

namespace
{
// The steps of the side choice, over the main sides of the propagations and the candidates.
class FilletPropSideChoice
{
public:
  // Holds the operator by reference for ComputeSideRatios, so the choice must not outlive it. The
  // expected order is Gather, then either TakeImmediate or, with exactly two candidates, Decide
  // followed by Take.
  FilletPropSideChoice(VyrQelTopAreaOperSimplifyFilletProp& oper, int count) : _Oper(oper), _Count(count) {}

  // Gathers the candidates; true when a side mostly gone was chosen at once.
  bool Gather(const VyrQelArrayOfPtr& propagations)
  {
    for (int i = 1; i <= propagations.Size() && _Candidates.size() < 2; ++i)
    {
      const auto* propagation = static_cast<const VyrQelTopFilletPropagation*>(propagations[i]);
      // Declared inside the loop so that wires not moved into a candidate or into _Immediate are
      // freed when this propagation is finished.
      MainSides sides;
      if (!propagation || !sides.Read(*propagation))
        continue;
      for (int k = 0; k < 2; ++k)
      {
        VyrQelTopAreaOperSimplifyFilletProp::SideRatios ratios;
        if (FAILED(_Oper.ComputeSideRatios(sides.outer[k], sides.fillet[k], ratios)))
          continue;
        for (int u = 1; u <= sides.outer[k].Size(); ++u)
          if (auto* use = static_cast<VyrQelTopEdgeUse*>(sides.outer[k][u]); use && use->GetFace())
            ratios.faceArea += use->GetFace()->GetArea();
        // A side with no active edge has nothing left to inactivate. Dropping it can leave a
        // single candidate, in which case the caller makes no choice.
        if (ratios.activeLength <= 0.0)
          continue;
        // When most of a side has already gone, the rest follows without a comparison with the
        // other side. With an external length of 100 and 25 still active, 25 < 30 holds, and an
        // edge coverage above 0.05 is then enough.
        if (ratios.activeLength < kStillActiveRatio * ratios.externalLength && ratios.edgeRatio > kCoveredEnough)
        {
          if (VyrTrace* print = Print())
            print->TraPrint(k == 0 ? "VyrQelTopAreaOperSimplifyFilletProp: Inactivate all side 1\n"
                                   : "VyrQelTopAreaOperSimplifyFilletProp: Inactivate all side 2\n");
          _Immediate = std::move(sides.wire[k]);
          return true;
        }
        // With two propagations, a first side without edge coverage rules out its second side as
        // well. With a single propagation both sides stay candidates, since the pair is needed for
        // the comparison.
        if (k == 0 && _Count > 1 && ratios.edgeRatio <= 0.0)
          break;  // the rest of this propagation is passed over
        if (k == 1 && !(_Count < 2 || ratios.edgeRatio > 0.0))
          continue;
        // Reached when the first propagation gave one candidate and the second gives two. The
        // extra side is dropped, but only after it had its chance to be chosen at once above.
        if (_Candidates.size() == 2)
          return false;  // a third candidate ends the gathering
        _Candidates.push_back(Candidate{std::move(sides.wire[k]), ratios});
      }
    }
    return false;
  }

  VyrQelTopWire* TakeImmediate() { return _Immediate.release(); }
  int NumberOfCandidates() const { return static_cast<int>(_Candidates.size()); }

  // The choice between the two candidates: 0, 1, or -1 for none; byCoverage when the coverage
  // rules made it, faceDecided when the face areas did.
  HRESULT Decide(double scaleFactor, double minSize, double angleLimit, int& chosen, bool& byCoverage,
                 bool& faceDecided) const
  {
    chosen = -1;
    byCoverage = false;
    faceDecided = false;
    const auto& a = _Candidates[0].ratios;
    const auto& b = _Candidates[1].ratios;
    // Very short covered lengths would make the ratios meaningless, so this is reported as a
    // failure and not as an absence of choice. It also rejects a covered length of 0 when the
    // scale factor is positive.
    if (a.coveredLength < kTooSmallRatio * scaleFactor || b.coveredLength < kTooSmallRatio * scaleFactor)
    {
      if (VyrTrace* print = Print())
        print->TraPrint(">>>>> VyrQelTopAreaOperSimplifyFilletProp::len of side of fillet too small\n");
      return VYR_FAIL("a side of the fillet is covered too little");
    }
    // One side above the threshold is enough to go on: fillet coverages of 0.5 and 0.1 pass, 0.3
    // and 0.1 do not. The same holds for the locks, where 0.9 and 0.9 stop the choice but 0.9 and
    // 0.5 do not.
    if ((a.filletRatio < kFilletCoverage && b.filletRatio < kFilletCoverage) ||
        (a.lockedRatio > kMostlyLocked && b.lockedRatio > kMostlyLocked))
      return S_OK;
    // As soon as one side has more than a hundredth of its length locked, the locks alone decide
    // and the less locked side goes. Locked ratios of 0.5 and 0.005 choose index 1; equal ratios
    // also choose index 1.
    if (!(a.lockedRatio <= kFreeToGo && b.lockedRatio <= kFreeToGo))
    {
      chosen = a.lockedRatio < b.lockedRatio ? 0 : 1;
      return S_OK;
    }
    const double sums[2] = {a.filletRatio + a.outerRatio, b.filletRatio + b.outerRatio};
    const int k = sums[0] > sums[1] ? 0 : 1;
    const auto& larger = k == 0 ? a : b;
    // The side with the larger sum must be well covered along its edges, or have only a short
    // uncovered stretch. An edge ratio of 0.3 on a length of 10 leaves 7 uncovered, which passes
    // for a minimum size of 2 (7 <= 8) and not for 1.
    if (!((larger.edgeRatio >= kEdgeCoverage ||
           (1.0 - larger.edgeRatio) * larger.coveredLength <= kUncoveredLengthRatio * minSize) &&
          sums[k] >= kCoverageSum))
      return S_OK;
    byCoverage = true;
    // Sums of 0.9 and 0.6 differ by 0.3, at least 0.3 * 0.9 = 0.27, so the better covered side
    // goes. Sums of 0.9 and 0.7 are too close, and the side with the smaller face area goes
    // instead, the first one on a tie.
    if (std::abs(sums[0] - sums[1]) >= kCoverageDifference * sums[k])
      chosen = sums[0] >= sums[1] ? 0 : 1;
    else
    {
      chosen = a.faceArea <= b.faceArea ? 0 : 1;
      faceDecided = true;
    }
    // The angles can overturn the choice made just above, but only when both means are known and
    // at least one is under the limit.
    if (a.meanAngle >= 0.0 && b.meanAngle >= 0.0 && (a.meanAngle < angleLimit || b.meanAngle < angleLimit))
    {
      const double high = std::max(a.meanAngle, b.meanAngle);
      const double low = std::min(a.meanAngle, b.meanAngle);
      // A lowest angle of 0 gives HUGE_VAL, which avoids the division and lets the angle decide.
      const double ratio = low > 0.0 ? high / low : HUGE_VAL;
      if (VyrTrace* print = Print())
        print->TraPrint(" ratio angle faible : ratioSideAngle[0]=%f, ratioSideAngle[1]=%f\n", a.meanAngle,
                        b.meanAngle);
      // Means of 100 and 97 give about 1.031, so the side with the larger angle goes. Means of 100
      // and 99 give about 1.010 and leave the earlier choice standing.
      if (ratio - 1.0 > kAngleRatio)
      {
        chosen = a.meanAngle >= b.meanAngle ? 0 : 1;
        faceDecided = false;
      }
    }
    if (VyrTrace* print = Print())
    {
      print->TraPrint(" ratioEdgeUseExt1=%f, ratioEdgeUseExt2=%f\n", a.outerRatio, b.outerRatio);
      print->TraPrint(" ratioEdgeUseInt1=%f, ratioEdgeUseInt2=%f\n", a.filletRatio, b.filletRatio);
      print->TraPrint(" ratioEdges1=%f, ratioEdges2=%f\n", a.edgeRatio, b.edgeRatio);
      print->TraPrint(" ratioSideAngle=%f, ratioSideAngle=%f\n", a.meanAngle, b.meanAngle);
    }
    return S_OK;
  }

  // Gives the wire away: the caller must delete it, and a second call for the same index returns
  // null. The ratios stay in place, so MeanAngle still works afterwards.
  VyrQelTopWire* Take(int index) { return _Candidates[static_cast<std::size_t>(index)].wire.release(); }
  double MeanAngle(int index) const { return _Candidates[static_cast<std::size_t>(index)].ratios.meanAngle; }

private:
  VyrQelTopAreaOperSimplifyFilletProp& _Oper;
  // The number of propagations found, not of candidates; Gather is stricter about edge coverage
  // when it exceeds 1.
  int _Count;
  std::vector<Candidate> _Candidates;
  std::unique_ptr<VyrQelTopWire> _Immediate;
};
}  // namespace

// Runs the choice over one or two propagations and hands the chosen wire to the caller, who owns
// it. A null wire with a success code means that no side should go. The angle is read as the limit
// for Decide and is overwritten only when the coverage rules made the choice.
HRESULT VyrQelTopAreaOperSimplifyFilletProp::ChooseSideToInactivate(int count, const VyrQelArrayOfPtr& propagations,
                                                                    VyrQelTopWire*& chosen, double& angle)
{
  chosen = nullptr;
  if (!_Manager || !_Step)
    return E_INVALIDARG;
  if (count < 1)
    return S_FALSE;
  if (count > 2)
    return VYR_QEL_LOG_ERROR("Invalid number of Fillet", E_FAIL);

  FilletPropSideChoice choice(*this, count);
  if (choice.Gather(propagations))
  {
    chosen = choice.TakeImmediate();
    return S_OK;
  }
  // Decide reads candidates 0 and 1 without checking, so exactly two must exist before it is
  // called.
  if (choice.NumberOfCandidates() != 2)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelTopAreaOperSimplifyFilletProp::Configuration not have 2 sides for fillet : nbSide=%d\n ",
                      choice.NumberOfCandidates());
    return S_FALSE;
  }
  int side = -1;
  bool byCoverage = false;
  bool faceDecided = false;
  VYR_TRY(choice.Decide(GetScaleFactor(), GetMinSize(), angle, side, byCoverage, faceDecided));
  if (side < 0)
    return S_OK;
  if (byCoverage)
    angle = choice.MeanAngle(side);
  chosen = choice.Take(side);
  // Serves the trace only: the first edge identifies the side that the face areas selected, and
  // the choice itself is already made.
  if (faceDecided)
  {
    VyrQelListOfTopologicalObject edges;
    chosen->GetCurrentEdges(3, &edges);
    const auto* edge = edges.Size() > 0 ? static_cast<const VyrQelTopEdge*>(edges.GetAt(0)) : nullptr;
    if (VyrTrace* print = Print())
      print->TraPrint(" Critere de Face concluant, le cote choisit est celui qui contien l 'edge %u \n",
                      edge ? edge->GetTag() : 0U);
  }
  return S_OK;
}

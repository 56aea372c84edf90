// The full-propagation operator: one side of a whole chain of thin areas is cut free at the ends
// of every area and inactivated, so that the strip merges with the domain beyond that side.
#include "VyrQelTopAreaOperSimplifyFullPropagation.h"

#include "VyrQelDebugger.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdio>
#include <numbers>

namespace
{
constexpr unsigned kNoPropagationBit = 0x1;  // of the step's third parameter
constexpr double kChainDistanceRatio = 1.02;  // of the reference size: contour edges a chain crosses
// Chain sides shorter than this count as having no length.
constexpr double kMachineEpsilon = 2.220446049250313e-16;
constexpr double kSharpLimit = 60.0;  // degrees: a side edge folded tighter stays
// For a side to be removed, the choice for it must cover more than 80 percent of that side's
// length, while the choice for the other stays under 20 percent of the other's.
constexpr double kMainChoiceShare = 0.8;
constexpr double kOtherChoiceShare = 0.2;
constexpr double kCutToleranceRatio = 0.001;  // of the minimum size

// ComputeConfiguration stops the walk at an area of one of these kinds and answers with what the
// areas before it had set.
constexpr int kNotWalked = VyrQelTopAreaIsHalfClosed1 | VyrQelTopAreaIsHalfClosed2 | VyrQelTopAreaIsClosed |
                           VyrQelTopAreaIsHalfClosed1HalfPoint2 | VyrQelTopAreaIsHalfClosed2HalfPoint1;
constexpr int kWalkedKinds = VyrQelTopAreaIsOpen | VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfPoint2 |
                             VyrQelTopAreaIsPoint;
constexpr int kReduced = VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfPoint2 | VyrQelTopAreaIsPoint;
constexpr int kTreatedKinds = 0x77;

// The criteria asked, by number.
constexpr int kNotDouble = 1;
constexpr int kConstrained = 2;
constexpr int kTangent = 4;
constexpr int kCornerAtVertex = 6;
constexpr int kProlongable = 16;
constexpr int kMostlyCovered = 17;
constexpr int kAnglesDiffer = 18;

constexpr std::uint32_t kDebugArea = 0x8000000;
constexpr std::uint32_t kDebugStop = 0x4000;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }
bool Printing() { return VyrQelTopPrint::Get() && Print(); }

// One area of the chain with its orientation against the first one.
struct ChainArea
{
  // Borrowed from the chain, not owned. It can be null, so callers test it before use.
  VyrQelTopArea* area = nullptr;
  int index = 0;       // its side index in the chain
  bool asFirst = true;  // its sides are the chain's sides
};

// An area runs like the first one when both have the same side index. If the first has index 2, a
// later area with index 2 is read as it stands and one with index 1 has its sides exchanged.
ChainArea AreaAt(const VyrQelTopAreaPropagation& propagation, int i, int firstIndex)
{
  ChainArea entry;
  propagation.GetAreaAt(i, entry.area, &entry.index, nullptr);
  entry.asFirst = entry.index == firstIndex;
  return entry;
}

// Per-side results read along the chain's sides.
void Orient(bool asFirst, bool& side1, bool& side2)
{
  // Criteria answer in terms of the area's own sides 1 and 2, which are the chain's 2 and 1 when
  // the area runs the other way.
  if (!asFirst)
    std::swap(side1, side2);
}

// The smallest angle between the faces along an edge, degrees, when it can be measured.
bool MinimumFaceAngle(VyrQelTopEdge* edge, VyrQelTopAreaManagerSimplification* manager, double& angle)
{
  double maximum = 0.0;
  double mean = 0.0;
  // Only the minimum is handed on. When false comes back, angle holds no measured value and must
  // not be read.
  return SUCCEEDED(VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(edge, manager, nullptr, nullptr,
                                                                                  angle, maximum, mean, 1, -1.0, 0));
}

// Sends one event and reads the answer from the same record. Without a debugger stop is left as
// the caller set it, so the caller has to initialise it.
void NotifyDebugger(VyrQelTopAreaManagerSimplification& manager, const char* format, int tag, bool& stop)
{
  VyrQelDebugger* debugger = manager.GetDebugger();
  if (!debugger)
    return;
  char text[96];
  // A text too long for the buffer is cut and still ends with a null.
  std::snprintf(text, sizeof text, format, tag);
  VyrQelDebugEvent record;
  record.Flags = kDebugArea;
  record.Tag = static_cast<std::uint32_t>(tag);
  record.Step = -1;
  record.Value = 0;
  record.Name = VyrUnicodeString(text);
  debugger->Notify(record);
  debugger->Poll(record);
  // Read after Poll, which is given the same record and can change its flags.
  stop = (record.Flags & kDebugStop) != 0;
}
}  // namespace

VyrQelTopAreaOperSimplifyFullPropagation::VyrQelTopAreaOperSimplifyFullPropagation()
    : VyrQelTopAreaOperOnPropagation(9, kPropagations)
{}

VyrQelTopAreaOperSimplifyFullPropagation::~VyrQelTopAreaOperSimplifyFullPropagation() = default;

HRESULT VyrQelTopAreaOperSimplifyFullPropagation::Reset(void* propagation)
{
  // Checked before the base class is called, so a null chain leaves the current one in place.
  if (!propagation)
    return E_INVALIDARG;
  const HRESULT result = VyrQelTopAreaOperOnPropagation::Reset(propagation);
  return FAILED(result) ? result : S_OK;
}

void VyrQelTopAreaOperSimplifyFullPropagation::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                                  VyrQelMapPtrToPtr& candidates)
{
  if (!_Manager || !step)
    return;
  const double reference = _Manager->GetReferenceSize();
  // Stored even if the bit tested next stops the step, because IsToTreat reads the same bit from
  // here and then refuses.
  _Step = step;
  if (static_cast<unsigned>(step->GetParameter(3)) & kNoPropagationBit)
    return;
  // The map is emptied of propagations that belong to an earlier step; each is deleted once.
  _Manager->DeleteAllPropagations();
  for (VyrQelTopArea* area = _Manager->GetFirstArea(); area; area = area->GetNextArea())
  {
    // Areas already taken into a chain are skipped, so a chain is not built again from each of its
    // other areas.
    if (area->IsDeleted() || _Manager->GetPropagation(area))
      continue;
    if (VyrQelTopAreaPropagation* propagation =
            _Manager->CreatePropagation(area, 2, kChainDistanceRatio * reference))
      candidates.Add(propagation, this);
  }
}

// Accepts a chain only when the base class does and the configuration names a side to remove. A
// refused chain is deleted here, so after false the caller must not use the pointer it passed in.
bool VyrQelTopAreaOperSimplifyFullPropagation::IsToTreat(void* object, double& key, int)
{
  auto* propagation = static_cast<VyrQelTopAreaPropagation*>(object);
  bool treat = false;
  if (propagation && _Step && !(static_cast<unsigned>(_Step->GetParameter(3)) & kNoPropagationBit) &&
      VyrQelTopAreaOperOnPropagation::IsToTreat(propagation, key, 1))
  {
    // The result is used only for this decision. Simplify computes the configuration again, on the
    // topology as it is when the chain's turn comes.
    int configuration = kUndecided;
    treat = SUCCEEDED(ComputeConfiguration(propagation, configuration)) &&
            (configuration == kRemoveSide1 || configuration == kRemoveSide2);
  }
  if (!treat && _Manager && propagation)
    _Manager->DeletePropagation(propagation, nullptr);
  return treat;
}

// The chain is deleted whether the simplification succeeded, failed or had nothing to do, and the
// result is kept aside until that is done. The caller must not touch the chain afterwards.
HRESULT VyrQelTopAreaOperSimplifyFullPropagation::Execute()
{
  if (!_CurrentPropagation || !_Manager)
    return E_UNEXPECTED;
  const HRESULT result = Simplify();
  _Manager->DeletePropagation(_CurrentPropagation, nullptr);
  return result;
}

namespace
{
// The walk of ComputeConfiguration over the chain's areas: each criterion may set a configuration;
// two that disagree leave the chain alone.
class ConfigurationWalk
{
public:
  // One object serves one chain: the votes held carry over from area to area, so Treat has to be
  // called in chain order on the same object.
  ConfigurationWalk(VyrQelTopAreaSimplificationCriteria& criteria, VyrQelTopAreaManagerSimplification* manager,
                    double tangency)
      : _Criteria(criteria), _Manager(manager), _Tangency(tangency)
  {}

  // The code of the last evaluation or value query.
  HRESULT code = S_OK;
  // The configuration, the last one set, and whether the walk must stop (a conflict or a failure).
  int configuration = VyrQelTopAreaOperSimplifyFullPropagation::kUndecided;
  // The value held when no conflict came up. A conflict changes configuration but leaves this one
  // alone; it is read only after a walk that went through the whole chain.
  int accumulated = VyrQelTopAreaOperSimplifyFullPropagation::kUndecided;

  // False when the walk ends here, with the code to return in code.
  bool Treat(const ChainArea& entry, VyrQelTopEdge* g1, VyrQelTopEdge* g2)
  {
    // The votes below are in chain terms: 2 and 3 are mirror images for the two sides, and so are
    // 4 and 5. Each criterion passes its vote to Apply before the next one is computed, so the
    // first disagreement saves the remaining evaluations.
    bool p1 = false;
    bool p2 = false;
    if (!Evaluate(entry, kNotDouble, p1, p2))
      return false;
    bool q1 = false;
    bool q2 = false;
    if (!Evaluate(entry, kConstrained, q1, q2))
      return false;
    // Either criterion is enough to hold a side, so their flags are merged before the vote is
    // taken.
    p1 = p1 || q1;
    p2 = p2 || q2;
    if (p1 && p2)
    {
      configuration = VyrQelTopAreaOperSimplifyFullPropagation::kBothSidesStay;
      return false;
    }
    // A hold on the chain's side 1 votes 3, one on side 2 votes 2, none votes 0. Both together
    // were dealt with just above.
    if (!Apply(p1 ? 3 : p2 ? 2 : 0))
      return false;

    if (!Evaluate(entry, kTangent, p1, p2))
      return false;
    // With one side flagged, the edge on the other side is measured. If its smallest face angle is
    // under 60 degrees the vote is 1, which agrees with neither 2 nor 3, so a chain that already
    // holds one of those is left alone.
    int set = 0;
    if (p2 && !p1)
      set = MinimumAngleBelowLimit(g1) ? 1 : 2;
    else if (p1 && !p2)
      set = MinimumAngleBelowLimit(g2) ? 1 : 3;
    else if (p1 && p2)
    {
      double x1 = 0.0;
      double x2 = 0.0;
      code = _Criteria.GetValues(kTangent, x1, x2);
      if (FAILED(code))
      {
        code = E_FAIL;
        return false;
      }
      // The values come in the area's own order, like the flags, and must be exchanged the same
      // way before they are compared.
      if (!entry.asFirst)
        std::swap(x1, x2);
      // With both sides flagged, the values decide only if they fall on different sides of the
      // limit. For a limit of 0.785, values of 0.5 and 1.0 vote 2, 1.0 and 0.5 vote 3, and 0.5 and
      // 0.6 give no vote.
      if (x1 <= _Tangency && x2 > _Tangency)
        set = 2;
      else if (x1 > _Tangency && x2 <= _Tangency)
        set = 3;
    }
    if (!Apply(set))
      return false;

    set = 0;
    if (Passes(entry, kCornerAtVertex))
    {
      // Four flags, two for each of the area's own sides. They do not go through Orient, so the
      // votes are exchanged by hand: two corners on the area's side 1 vote 4 when it runs like the
      // first area and 5 when it does not; a single corner there votes 2 or 3.
      bool corners[4] = {false, false, false, false};
      _Criteria.GetCornerFlags(kCornerAtVertex, corners);
      const bool side1 = corners[0] || corners[1];
      const bool side2 = corners[2] || corners[3];
      if (side1 && !side2)
        set = corners[0] && corners[1] ? (entry.asFirst ? 4 : 5) : (entry.asFirst ? 2 : 3);
      else if (side2 && !side1)
        set = corners[2] && corners[3] ? (entry.asFirst ? 5 : 4) : (entry.asFirst ? 3 : 2);
    }
    if (!Apply(set))
      return false;

    set = 0;
    // A flag on both sides, or on neither, gives no vote. The same holds for the two criteria that
    // follow.
    if (Passes(entry, kAnglesDiffer, p1, p2))
      set = p2 && !p1 ? 2 : p1 && !p2 ? 3 : 0;
    if (!Apply(set))
      return false;
    set = 0;
    // This criterion votes 4 or 5, not 2 or 3. Apply compares exact values, so a chain already
    // holding 2 conflicts with either of them.
    if (Passes(entry, kMostlyCovered, p1, p2))
      set = p2 && !p1 ? 5 : p1 && !p2 ? 4 : 0;
    if (!Apply(set))
      return false;
    set = 0;
    if (Passes(entry, kProlongable, p1, p2))
      set = p1 && !p2 ? 3 : p2 && !p1 ? 2 : 0;
    return Apply(set);
  }

private:
  // A criterion whose failure ends the walk with E_FAIL; its side flags, oriented.
  bool Evaluate(const ChainArea& entry, int criterion, bool& side1, bool& side2)
  {
    // The flags are fetched only after a successful computation, and the criterion's own failure
    // code is replaced by E_FAIL.
    code = _Criteria.ComputeCriterion(entry.area, criterion);
    if (FAILED(code))
    {
      code = E_FAIL;
      return false;
    }
    _Criteria.GetSideFlags(criterion, side1, side2);
    Orient(entry.asFirst, side1, side2);
    return true;
  }

  // A criterion whose failure is passed over.
  bool Passes(const ChainArea& entry, int criterion)
  {
    code = _Criteria.ComputeCriterion(entry.area, criterion);
    return SUCCEEDED(code);
  }
  bool Passes(const ChainArea& entry, int criterion, bool& side1, bool& side2)
  {
    // Cleared first because Treat reuses the same two variables for several criteria; after a
    // failure they would otherwise still show the previous one's flags.
    side1 = side2 = false;
    if (!Passes(entry, criterion))
      return false;
    _Criteria.GetSideFlags(criterion, side1, side2);
    Orient(entry.asFirst, side1, side2);
    return true;
  }

  bool MinimumAngleBelowLimit(VyrQelTopEdge* edge)
  {
    double angle = 0.0;
    // An angle that cannot be measured counts as not below the limit.
    return MinimumFaceAngle(edge, _Manager, angle) && angle < kSharpLimit;
  }

  // Sets a value (0 sets nothing); false on a conflict with the value held before, which leaves the
  // chain alone.
  bool Apply(int value)
  {
    if (value == 0)
    {
      if (configuration != 0)
        accumulated = configuration;
      return true;
    }
    // Holding 2 and receiving 2 changes nothing. Holding 2 and receiving 3 gives kLeave and false,
    // and Treat passes that false on to end the walk.
    const int before = configuration;
    configuration = value;
    if (before != 0 && before != value)
    {
      configuration = VyrQelTopAreaOperSimplifyFullPropagation::kLeave;
      return false;
    }
    accumulated = configuration;
    return true;
  }

  // Kept by reference, so the criteria must outlive the walk. In ComputeConfiguration the walk is
  // a local and the criteria belong to the operator.
  VyrQelTopAreaSimplificationCriteria& _Criteria;
  VyrQelTopAreaManagerSimplification* _Manager;
  double _Tangency;
};

VyrQelTopEdge* SideEdge(const VyrQelTopArea& area, int side)
{
  VyrQelTopEdgeUse* use = area.GetEdgeUse(side);
  return use ? use->GetEdge() : nullptr;
}
}  // namespace

// Decides in two stages which side of the chain goes. The walk first collects the criteria's votes
// over the areas and can end early. Only a chain that was walked to its end without a vote reaches
// the second stage, where the fillet side choices are weighed by length. The answer is in
// configuration; the returned code alone does not say that a side was found.
HRESULT VyrQelTopAreaOperSimplifyFullPropagation::ComputeConfiguration(VyrQelTopAreaPropagation* propagation,
                                                                       int& configuration)
{
  configuration = kUndecided;
  if (!_Manager || !propagation)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  // On a support of dimension 3 no chain is treated, and S_FALSE tells this apart from a failure.
  if (manager->GetSupportDimension() == 3)
  {
    configuration = kLeave;
    return S_FALSE;
  }

  // The specified angle is used only when it is above 45 degrees: 30 degrees is raised to 45, 60
  // is kept.
  const double tangency = std::max(specifications->GetMaxEdgeTangencyAngle(), std::numbers::pi / 4.0);
  ConfigurationWalk walk(_Criteria, _Manager, tangency);
  double length1 = 0.0;
  double length2 = 0.0;
  const int count = propagation->GetNumberOfAreas();
  VyrQelTopArea* firstArea = nullptr;
  int firstIndex = 0;
  // The first area's side index is the reference that every later area is compared with to find
  // its orientation.
  propagation->GetAreaAt(0, firstArea, &firstIndex, nullptr);

  for (int i = 0; i < count; ++i)
  {
    const ChainArea entry = AreaAt(*propagation, i, firstIndex);
    VyrQelTopArea* area = entry.area;
    if (!area || entry.index == 0 || area->IsDeleted() || area->Is(kNotWalked))
    {
      configuration = walk.configuration;
      return walk.code;
    }
    // A single open area with the pointed flag is not judged. No vote has been taken at this
    // point, so the configuration is still undecided.
    if (count == 1 && area->Is(VyrQelTopAreaIsOpen) && area->Is(kVyrQelTopAreaPointedMask))
    {
      configuration = walk.configuration;
      return S_OK;
    }
    if (!area->Is(kWalkedKinds))
    {
      configuration = walk.configuration;
      return walk.code;
    }
    // Here a is the area's side that lies on the chain's side 1, and b the one on side 2. Lengths
    // and edges are read through them, so both sums follow the chain's sides even where an area
    // runs the other way.
    int a = entry.asFirst ? 1 : 2;
    int b = 3 - a;
    const int sideA = a;
    const int sideB = b;
    length1 += area->GetLength(a);
    length2 += area->GetLength(b);
    VyrQelTopEdge* g1 = SideEdge(*area, sideA);
    VyrQelTopEdge* g2 = SideEdge(*area, sideB);
    if (!g1 || !g2)
    {
      configuration = walk.configuration;
      return VYR_FAIL("an area lacks an edge on one of its sides");
    }
    // False covers a conflict, a chain with both sides held and a failure; the first two are told
    // by the configuration, the last by the code.
    if (!walk.Treat(entry, g1, g2))
    {
      configuration = walk.configuration;
      return walk.code;
    }
  }

  configuration = walk.accumulated;
  // A chain with a side of no length is left alone, and so is one on which the walk ended with a
  // vote. An empty chain ends here too, as both lengths are still 0.
  if (length1 < kMachineEpsilon || length2 < kMachineEpsilon || walk.accumulated != 0)
  {
    configuration = kLeave;
    return walk.code;
  }

  // The lengths over which the fillet choice falls on side 1 and on side 2.
  double sum2 = 0.0;
  double sum3 = 0.0;
  for (int i = 0; i < count; ++i)
  {
    const ChainArea entry = AreaAt(*propagation, i, firstIndex);
    if (!entry.area)
    {
      configuration = kUndecided;
      return walk.code;
    }
    VyrQelTopAreaSideChoice choice = VyrQelTopAreaNoSideChoice;
    double length = 0.0;
    // The orientation goes in as an argument, and the choice that comes back is added without
    // being exchanged.
    entry.area->ComputeFilletSideChoice(entry.asFirst ? 0 : 1, choice, length);
    if (choice == VyrQelTopAreaSide1)
      sum2 += length;
    else if (choice == VyrQelTopAreaSide2)
      sum3 += length;
  }
  // With both sides 10 long, choices of 9 for side 1 and 1 for side 2 remove side 1, since 9 is
  // above 8 and 1 is below 2. Choices of 9 and 3 fail the second test and leave the configuration
  // undecided.
  if (sum2 > kMainChoiceShare * length1 && kOtherChoiceShare * length2 > sum3)
    configuration = kRemoveSide1;
  else if (sum3 > kMainChoiceShare * length2 && kOtherChoiceShare * length1 > sum2)
    configuration = kRemoveSide2;
  return walk.code;
}

// Runs the whole treatment in a fixed order: choose the side, cut its edges at the ends of all the
// areas, then inactivate the pieces. The cuts come first because InactivateSides removes the whole
// edge lying on the side, which would otherwise reach beyond the area.
HRESULT VyrQelTopAreaOperSimplifyFullPropagation::Simplify()
{
  if (!_CurrentPropagation || !_Manager)
    return E_INVALIDARG;
  int configuration = kUndecided;
  VYR_TRY(ComputeConfiguration(_CurrentPropagation, configuration));
  VyrQelTopArea* first = nullptr;
  if (_CurrentPropagation->GetNumberOfAreas() > 0)
    _CurrentPropagation->GetAreaAt(0, first, nullptr, nullptr);
  if ((configuration != kRemoveSide1 && configuration != kRemoveSide2) || !first)
    return S_FALSE;
  // Taken before the topology is changed, so the later messages and both debugger events name the
  // chain by the same number.
  const int tag = first->GetTag();

  // The escape writes the accented letter as one Latin-1 byte. A hex escape takes in every hex
  // digit after it, so the letter that follows must not be a digit or a to f; the t here ends it.
  if (VyrTrace* print = Print())
    print->TraPrint("<<< Simplification de la propagation compl\xe8te >>>: area = %u \n", static_cast<unsigned>(tag));
  bool stop = false;
  NotifyDebugger(*_Manager, "Start thin area simplification : %d", tag, stop);

  // A failure in either phase is returned as it is. The cuts already made are not undone here.
  if (const HRESULT result = CreateVertices(configuration); FAILED(result))
  {
    if (Printing())
      Print()->TraPrint("-VyrQelTopAreaOperSimplifyFullPropagation:: Echec CreateAllVertices :premi\xe8re zone %u de "
                        "la propagation \n",
                        static_cast<unsigned>(tag));
    return result;
  }
  if (const HRESULT result = InactivateSides(configuration); FAILED(result))
  {
    if (Printing())
      Print()->TraPrint("-VyrQelTopAreaOperSimplifyFullPropagation:: Echec InactivateSide :premi\xe8re zone %u de la "
                        "propagation \n",
                        static_cast<unsigned>(tag));
    return result;
  }
  if (VyrTrace* print = Print())
    print->TraPrint("Simplification de la propagation compl\xe8te OK: area = %u \n", static_cast<unsigned>(tag));
  NotifyDebugger(*_Manager, "End thin area simplification   : %d", tag, stop);
  // The debugger is detached only once the chain is finished; a stop request does not interrupt
  // the work.
  if (stop)
    _Manager->SetDebugger(nullptr);
  return S_OK;
}

namespace
{
// The check of an area before its side is cut free or inactivated: E_FAIL, or the check's code,
// with the area marked deleted where it cannot be treated.
HRESULT CheckArea(VyrQelTopArea* area, int index, const char* invalidTrace)
{
  if (!area || area->IsDeleted() || (index != 1 && index != 2) || !area->Is(kTreatedKinds))
    return VYR_FAIL("the area is missing, deleted, of another kind, or the side is neither 1 nor 2");
  // A reduced area that is also pointed is marked deleted as well as refused, so later passes that
  // test IsDeleted skip it.
  if (area->Is(kReduced) && area->Is(kVyrQelTopAreaPointedMask))
  {
    area->SetDeleted();
    return VYR_FAIL("a reduced area ends in a point");
  }
  if (const HRESULT result = area->Check(0); FAILED(result))
  {
    if (Printing())
      Print()->TraPrint(invalidTrace, static_cast<unsigned>(area->GetTag()));
    area->SetDeleted();
    return result;
  }
  // Reached only by areas that passed the check. Both phases call this function, so the
  // extremities are set again just before the side is inactivated.
  area->FixExtremities();
  return S_OK;
}

// The side of an area to remove for a configuration.
int SideToRemove(int configuration, bool asFirst)
{
  // The configuration names a side of the chain, while the callers need the area's own side.
  // Removing the chain's side 1 gives side 1 on an area that runs like the first and side 2 on one
  // that does not.
  const int side = configuration == VyrQelTopAreaOperSimplifyFullPropagation::kRemoveSide1 ? 1 : 2;
  return asFirst ? side : 3 - side;
}
}  // namespace

// First phase: puts a vertex at both ends of the side to remove, on every area of the chain. An
// area that fails the check stops the whole phase, not just its own turn.
HRESULT VyrQelTopAreaOperSimplifyFullPropagation::CreateVertices(int configuration)
{
  if (!_CurrentPropagation || !_Manager)
    return E_UNEXPECTED;
  if (configuration != kRemoveSide1 && configuration != kRemoveSide2)
    return E_INVALIDARG;
  // With a minimum size of 2 the cut tolerance is 0.002.
  const double tolerance = kCutToleranceRatio * _MinSize;
  const int count = _CurrentPropagation->GetNumberOfAreas();
  VyrQelTopArea* firstArea = nullptr;
  int firstIndex = 0;
  if (count > 0)
    _CurrentPropagation->GetAreaAt(0, firstArea, &firstIndex, nullptr);
  for (int i = 0; i < count; ++i)
  {
    const ChainArea entry = AreaAt(*_CurrentPropagation, i, firstIndex);
    VYR_TRY(CheckArea(entry.area, entry.index,
                      "-VyrQelTopAreaOperSimplifyFullPropagation::CreateVertices : check de la zone mince %u de la "
                      "propagation invalide \n"));
    VyrQelTopArea* area = entry.area;
    const int side = SideToRemove(configuration, entry.asFirst);
    for (int end = 1; end <= 2; ++end)
    {
      // The deleted state is tested again for each end because the cut at the first end can change
      // areas, this one included. An end that already has a vertex needs no cut.
      if (area->IsDeleted() || area->GetVertexOnArea(side, end))
        continue;
      // Read inside the loop, so that the second end takes its edge and abscissa from the area as
      // it is after the first cut.
      VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, end);
      VyrQelTopEdge* edge = position ? position->GetEdge() : nullptr;
      if (!edge)
        return VYR_FAIL("an area's side position has no edge");
      VyrQelTopVertex* vertex = nullptr;
      VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
      const double abscissa = position->GetAbscissa();
      const HRESULT result = VyrQelTopAreaOperTools::CreateVertexOnEdge(_Manager, edge, abscissa, tolerance, vertex,
                                                                        pieces, &_ModifiedAreas, &_ModifiedEdges);
      if (FAILED(result))
      {
        if (VyrTrace* print = Print())
          print->TraPrint("-VyrQelTopAreaOperSimplifyFullPropagation::Simplify : CreateVertexOnEdge failed edge = %u, "
                          "absc = %f, area = %u\n",
                          edge->GetTag(), abscissa, static_cast<unsigned>(area->GetTag()));
        // The failing area is marked deleted, and the areas after it are not cut.
        area->SetDeleted();
        return result;
      }
      // The status is refreshed after each cut because the kind of the area is tested again in the
      // second phase, where it decides whether the side is skipped.
      if (!area->IsDeleted())
        area->RefreshStatus();
    }
  }
  return S_OK;
}

// Second phase, to be run after CreateVertices with the same configuration, since it relies on the
// side's edges ending where the areas end. Each area is checked again because inactivating one
// edge can change the areas that come after it.
HRESULT VyrQelTopAreaOperSimplifyFullPropagation::InactivateSides(int configuration)
{
  if (!_CurrentPropagation || !_Manager)
    return E_UNEXPECTED;
  if (configuration != kRemoveSide1 && configuration != kRemoveSide2)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  if (!algorithms || !algorithms->GetTopManager())
    return VYR_FAIL("there are no algorithms or no topology");
  const int count = _CurrentPropagation->GetNumberOfAreas();
  VyrQelTopArea* firstArea = nullptr;
  int firstIndex = 0;
  if (count > 0)
    _CurrentPropagation->GetAreaAt(0, firstArea, &firstIndex, nullptr);
  for (int i = 0; i < count; ++i)
  {
    const ChainArea entry = AreaAt(*_CurrentPropagation, i, firstIndex);
    VYR_TRY(CheckArea(entry.area, entry.index,
                      "-VyrQelTopAreaOperSimplifyFullPropagation::InactivateSides : check de la zone mince %u de la "
                      "propagation invalide \n"));
    VyrQelTopArea* area = entry.area;
    const int side = SideToRemove(configuration, entry.asFirst);
    // A side flagged as reduced to a point is passed over, and the walk goes on with the next
    // area.
    if (area->Is(side == 1 ? VyrQelTopAreaIsHalfPoint1 : VyrQelTopAreaIsHalfPoint2))
      continue;
    // Read from the area only now, so it is the piece left by the cuts and not the edge as it was
    // before them.
    VyrQelTopEdge* edge = SideEdge(*area, side);
    if (!edge)
      return VYR_FAIL("an area has no edge on the side to remove");
    edge->SetNotFlag(0x40 | 0x80);
    VyrQelTopDomain* domain = nullptr;
    const HRESULT result =
        VyrQelTopAreaOperTools::InactivateEdge(_Manager, edge, domain, &_ModifiedAreas, &_ModifiedEdges, 0.0, 0);
    if (FAILED(result))
    {
      if (VyrTrace* print = Print())
        print->TraPrint("-VyrQelTopAreaOperSimplifyFullPropagation::InactivateSides : InactivateEdge failed edge = "
                        "%u, area = %u\n",
                        edge->GetTag(), static_cast<unsigned>(area->GetTag()));
      // As in the first phase, the failing area is marked deleted and the rest of the chain is not
      // touched; sides already inactivated stay so.
      area->SetDeleted();
      return result;
    }
  }
  return S_OK;
}

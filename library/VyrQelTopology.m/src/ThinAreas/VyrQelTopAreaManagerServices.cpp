// The thin areas kept for the meshing of strips: found with a width limit of 2.5 mesh sizes, their
// pointed ends made rectangular, the gaps after their ends widened to one mesh size, and the
// strips too short or too pointed for a row of elements dropped. Also the working values of the
// areas and the queries of a chain of areas.
#include "VyrQelTopAreaManagerMesh.h"

#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{
constexpr double kPositionTolerance = 1e-6;  // of the scale factor
constexpr double kStripWidthRatio = 2.5;     // of the mesh size: what is narrower makes a strip
constexpr double kSnapRatio = 0.01;          // of the scale factor: area ends snap to edge ends
constexpr double kGapTolerance = 1e-6;       // a gap no larger is no gap
constexpr double kHalf = 0.5;
constexpr double kRectangleCosine = 0.5;     // below this in absolute value a corner is square
// Compared with the straight distance between two places divided by their difference in abscissa.
// Places 10 apart along the edge and 9.5 apart in space give 0.95, which is flat enough; 8.5 apart
// gives 0.85, which is not.
constexpr double kFlatEnd = 0.9;
// Lies outside the range of a cosine, so a corner with no usable side fails the test against
// kRectangleCosine and never counts as square.
constexpr double kNoCosine = 2.0;            // for a corner with a side of no length
// An area 2 high is walked in steps of 0.2.
constexpr int kTipStepsPerWidth = 10;
constexpr int kTipStepsPerSize = 5;
// Bounds the walk of a tip whose distance keeps growing. WalkTip then answers the abscissa it has
// reached.
constexpr int kMaxTipSteps = 10000;
constexpr int kGapScansPerArea = 10;          // the gap rounds of a domain stop here, keeping what was done

VyrMathVector Coordinates(VyrQelTopPositionOnArea* position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position->GetCoor(xyz);
  return VyrMathVector(xyz);
}

// The straight distance in space, not the length along an edge. MakeEndRectangular compares it
// with a difference of abscissas to tell how curved the end is.
double Distance(VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b)
{
  return (Coordinates(b) - Coordinates(a)).Norm();
}

// The cosine at apex between the directions to p and q; 2 when one of them has no length.
double CornerCosine(VyrQelTopPositionOnArea* apex, VyrQelTopPositionOnArea* p, VyrQelTopPositionOnArea* q, double tol)
{
  const VyrMathVector u = Coordinates(p) - Coordinates(apex);
  const VyrMathVector v = Coordinates(q) - Coordinates(apex);
  // Tested before the division below, which would otherwise divide by zero when two positions
  // coincide.
  if (u.Norm() <= tol || v.Norm() <= tol)
    return kNoCosine;
  // The scalar product over the two lengths. A right angle gives 0 and 60 degrees gives 0.5, so
  // the callers' limit of 0.5 in absolute value accepts corners strictly between 60 and 120
  // degrees.
  return u * v / (u.Norm() * v.Norm());
}

// SetDeleted only marks an area, which stays in the lists of its domain, so a walk over such a
// list has to test for the mark as well as for null.
bool IsLive(const VyrQelTopArea* area) { return area && !area->IsDeleted(); }
}  // namespace

// Gives 0 when a link on the way to the specifications is absent. With a size of 0 no gap falls in
// the range that AdjustGapsAfterArea treats, so the areas are not cropped there.
double VyrQelTopAreaManagerMesh::GetReferenceSize() const
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  return specifications ? specifications->GetMaxSize() : 0.0;
}

HRESULT VyrQelTopAreaManagerMesh::Initialize()
{
  // A mesh size of 4 gives a width limit of 10.
  _WidthLimit = kStripWidthRatio * GetReferenceSize();
  _CollapseMode = 0;
  return S_OK;
}

// The order of the passes matters: areas are built, snapped, tested for overlap and collision, and
// prolonged before their ends are reshaped, and gaps are widened last, on the areas that the
// earlier passes leave.
HRESULT VyrQelTopAreaManagerMesh::ComputeAreas(const VyrQelListOfTopologicalObject* excluded)
{
  VYR_TRY(VyrQelTopAreaManager::Initialize(excluded));
  VyrQelMapPtrToPtr& domains = *GetDomainsMap();
  // The map is walked over its Size() slots and not over its NbElements() entries, so slots that
  // give no element or a null key are passed over.
  const auto forEachDomain = [&domains](auto visit) {
    for (int i = 0; i < domains.Size(); ++i)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (domains.GetElement(i, key, value) && key)
        visit(static_cast<VyrQelTopDomain*>(key));
    }
  };
  if (domains.NbElements() > 0)
  {
    const double size = GetReferenceSize();
    forEachDomain([&](VyrQelTopDomain* domain) { BuildThinArea(domain, size); });
    // Snapping works on the whole manager, so it waits until the areas of each domain in the map
    // are built. The overlap tests that follow then see the snapped positions.
    AdjustPositions(kSnapRatio * GetScaleFactor());
    forEachDomain([&](VyrQelTopDomain* domain) { DetectOverlappingAreas(domain); });
    forEachDomain([&](VyrQelTopDomain* domain) { VerifyPresenceCollision(domain, 0); });
    ProlongAreas(&domains, size);
    // From here one domain goes through the whole sequence before the next one starts, unlike the
    // passes above, which finish a single step over the map first.
    forEachDomain([&](VyrQelTopDomain* domain) {
      ImproveEndIsPointAreas(domain);
      ComputeContiguousConnections(domain);
      RemoveBadAreas(domain);
      // AdjustGapsOfDomain skips an area whose working value is 1, so a value left by earlier work
      // would keep that area from being treated.
      SetAllWorkingValues(0, domain);
      AdjustGapsOfDomain(domain);
    });
  }
  // Triangles make no row of elements.
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  // Walks the manager's own list of domains and not the map, so this also runs when the map is
  // empty and reaches domains that the map does not hold.
  for (VyrQelTopDomain* domain = manager ? manager->GetFirstDomain() : nullptr; domain; domain = domain->GetNext())
  {
    VyrQelArrayOfPtr* areas = nullptr;
    if (!GetAreasOnDomain(domain, areas) || !areas)
      continue;
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*areas))
    {
      if (IsLive(area) && area->Is(VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfPoint2))
        area->SetDeleted();
    }
  }
  return S_OK;
}

// Works as a queue kept in the areas themselves: working value 0 means still to treat, 1 means
// done. The caller sets the values to 0 first. Reaching the cap is logged but still answers S_OK.
HRESULT VyrQelTopAreaManagerMesh::AdjustGapsOfDomain(VyrQelTopDomain* domain)
{
  VyrQelArrayOfPtr* areas = nullptr;
  if (!GetAreasOnDomain(domain, areas) || !areas)
    return S_OK;
  // Each treatment that edits requeues the areas around it; a round that treats nothing ends. The
  // cap keeps two strips that push each other from running on.
  const int cap = kGapScansPerArea * (areas->Size() + 1);
  int scans = 0;
  for (bool treated = true; treated; ++scans)
  {
    if (scans == cap)
    {
      VYR_QEL_LOG_ERROR("the gaps after the strips of a domain still change after the last round; the strips are "
                        "kept as they are",
                        S_FALSE);
      break;
    }
    treated = false;
    // This array is indexed from 1 to Size() inclusive, unlike the edge lists further down, which
    // are read from 0. The size is read again on each pass.
    for (int i = 1; i <= areas->Size(); ++i)
    {
      auto* area = static_cast<VyrQelTopArea*>((*areas)[i]);
      if (!IsLive(area) || area->GetWorkingValue() == 1)
        continue;
      // Marked before the treatment, because the requeue below may set this same area back to 0.
      // Marking it afterwards would lose that request.
      area->SetWorkingValue(1);
      treated = true;
      VyrQelArrayOfPtr* neighbours = nullptr;
      AdjustGapsAfterArea(area, neighbours);
      // AdjustGapsAfterArea allocates the array and leaves it to its caller, also when it fails
      // halfway, so it is taken over before anything else is done with it.
      const std::unique_ptr<VyrQelArrayOfPtr> owned(neighbours);
      if (neighbours)
        SetAllWorkingValues(0, neighbours);
    }
  }
  return S_OK;
}

// On return neighbours is a new array owned by the caller, empty when nothing was edited. An array
// passed in is deleted first, so the pointer must be null or own its array.
HRESULT VyrQelTopAreaManagerMesh::AdjustGapsAfterArea(VyrQelTopArea* area, VyrQelArrayOfPtr*& neighbours)
{
  if (!area)
  {
    VyrSysLogAbend("Null Parameter");
    return VYR_FAIL("no area is given");
  }
  delete neighbours;
  neighbours = new VyrQelArrayOfPtr(0, 1);
  const double tol = kPositionTolerance * GetScaleFactor();
  const double size = GetReferenceSize();
  bool listed = false;
  for (int side = 1; side <= 2; ++side)
  {
    VyrQelTopPositionOnArea* nextAtStart = nullptr;
    VyrQelTopPositionOnArea* nextAtEnd = nullptr;
    VyrQelTopVertex* vertexAtStart = nullptr;
    VyrQelTopVertex* vertexAtEnd = nullptr;
    double gaps[2] = {0.0, 0.0};
    // Both gaps of the side are measured once, here. The second end therefore works with the value
    // found before the first end was cropped.
    area->GetGapsAfterArea(side, nextAtStart, nextAtEnd, vertexAtStart, vertexAtEnd, gaps[0], gaps[1]);
    for (int end = 1; end <= 2; ++end)
    {
      // The first end may have deleted the area, and the gap found for the second end then no
      // longer matters.
      if (area->IsDeleted())
        break;
      // The sign is dropped, so a gap of -2 is treated as one of 2.
      const double gap = std::fabs(gaps[end - 1]);
      // Only a gap strictly between nothing and one mesh size is treated. With a size of 5, gaps
      // of 0 and 5 are left alone and a gap of 2 is widened. Written as a negated test, it also
      // skips a gap that is not a number.
      if (!(kGapTolerance < gap && gap < size - kGapTolerance))
        continue;
      VyrQelTopPositionOnArea* p = area->GetPtOnArea(side, end);
      VyrQelTopPositionOnArea* q = area->GetPtOnArea(side, 3 - end);
      if (!p || !q)
      {
        VyrSysLogAbend("Null Pointer");
        return VYR_FAIL("the area lacks a position on the side");
      }
      bool edited = false;
      // A side whose two ends coincide has no length left to pull back, so the area goes instead
      // of being cropped.
      if (std::fabs(p->GetDistance(q)) < tol)
      {
        area->SetDeleted();
        edited = true;
      }
      else
      {
        // Pulled back so that the gap is one mesh size. Pulled onto the side's other end, the
        // side becomes a point; a pull past it is refused by the crop and the area stays as it is.
        const double pull = size - gap;
        // The pull runs from the end being treated towards the other end, whichever way the
        // abscissas run. With size 5, gap 2, p at 10 and q at 2, the pull is 3 and the new
        // abscissa is 10 - 3 = 7.
        const double toward = q->GetAbscissa() >= p->GetAbscissa() ? 1.0 : -1.0;
        double abscissa = p->GetAbscissa() + toward * pull;
        // Rounding could leave the target a hair short of the other end or past it. Setting it to
        // the exact abscissa makes the side a clean point and avoids the refusal of a pull that
        // goes too far.
        if (std::fabs(abscissa - q->GetAbscissa()) <= tol)
          abscissa = q->GetAbscissa();
        // The crop hands back a list that is not used here but has to be released, whether the
        // crop succeeded or not.
        VyrQelArrayOfPtr* modified = nullptr;
        edited = SUCCEEDED(area->Crop(abscissa, side, end, modified, 1, 0, 0));
        delete modified;
      }
      // The areas on both sides' edge uses are gathered at the first edit only. Later edits in
      // this call concern the same two edge uses, so a second gathering would add nothing but
      // duplicates.
      if (edited && !listed)
      {
        listed = true;
        for (int s = 1; s <= 2; ++s)
          if (VyrQelTopEdgeUse* use = area->GetEdgeUse(s))
            GetAreasOnEdgeUse(use, neighbours, 0);
      }
    }
  }
  return S_OK;
}

namespace
{
// The abscissa at which one walk of the tip ends: the tip steps while its distance to target
// grows, turns when it stops growing, and ends one step after its second turn.
double WalkTip(VyrQelTopPositionOnArea& tip, VyrQelTopPositionOnArea* target, double start, double step,
               double lower, double upper, double tol)
{
  double abscissa = start;
  tip.MoveAbsc(abscissa, tol);
  double distance = Distance(&tip, target);
  int turns = 0;
  for (int k = 0; k < kMaxTipSteps; ++k)
  {
    // The clamp keeps the tip between the bounds. At a bound the next step lands on the same
    // place, the distance does not grow, and the walk turns there.
    abscissa = std::clamp(abscissa + step, lower, upper);
    tip.MoveAbsc(abscissa, tol);
    const double next = Distance(&tip, target);
    // Equal distances count as no longer growing, which is what ends a walk held at a bound.
    if (!(next > distance))
    {
      // Say the walk starts at 5 with step 1 and the farthest place is 7. It goes 6, 7, 8, turns,
      // goes 7, 6, turns again, and answers 6 + 1 = 7. A walk that starts in the wrong direction
      // uses its first turn to correct itself.
      step = -step;
      if (++turns == 2)
        return std::clamp(abscissa + step, lower, upper);
    }
    distance = next;
  }
  return abscissa;
}
}  // namespace

// For each live area both ends are looked at: an end with answer 1 first has its tip centred, then
// any end with a positive answer is offered to MakeEndRectangular. A null entry stops the whole
// domain with a failure, leaving the areas already treated as they are.
HRESULT VyrQelTopAreaManagerMesh::ImproveEndIsPointAreas(VyrQelTopDomain* domain)
{
  if (!domain)
  {
    VyrSysLogAbend("Missing Parameter");
    return E_INVALIDARG;
  }
  VyrQelArrayOfPtr* areas = nullptr;
  if (!GetAreasOnDomain(domain, areas) || !areas)
    return S_OK;
  const double tol = kPositionTolerance * GetScaleFactor();
  const double size = GetReferenceSize();
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*areas))
  {
    if (!area)
    {
      VyrSysLogAbend("NULL Pointer on Object");
      return VYR_FAIL("an area of the list is null");
    }
    if (area->IsDeleted())
      continue;
    for (int end = 1; end <= 2; ++end)
    {
      VyrQelTopPositionOnArea* tip1 = nullptr;
      VyrQelTopPositionOnArea* tip2 = nullptr;
      VyrQelTopPositionOnArea* other1 = nullptr;
      VyrQelTopPositionOnArea* other2 = nullptr;
      const short answer = area->IsPointe(end, tip1, tip2, other1, other2);
      if (answer <= 0)
        continue;
      const bool complete = tip1 && tip2 && other1 && other2;
      if (answer == 1)
      {
        if (!complete)
          VyrSysLogAbend("Missing Argument");
        else
        {
          // The tip goes to the middle of the two places farthest from the other end's corners.
          int widest = 0;
          double step = area->GetHeight(widest) / kTipStepsPerWidth;
          // A height close to zero would give a step too small to move the tip, so a fifth of the
          // mesh size is used instead: 1 for a size of 5.
          if (step < tol)
            step = size / kTipStepsPerSize;
          // The walk is confined to the stretch between the abscissas of the two corners at the
          // other end, sorted here because either may be the larger.
          const double lower = std::min(other1->GetAbscissa(), other2->GetAbscissa());
          const double upper = std::max(other1->GetAbscissa(), other2->GetAbscissa());
          const double start = tip1->GetAbscissa();
          // The walks move a copy, so tip1 keeps its place until both results are known. The
          // second walk starts by moving the copy back to the same start.
          VyrQelTopPositionOnArea walker(*tip1);
          const double first = WalkTip(walker, other1, start, step, lower, upper, tol);
          const double second = WalkTip(walker, other2, start, step, lower, upper, tol);
          // Walks that end at 4 and 6 put both tips at 5. The two tips get the same abscissa so
          // that the end stays a single point.
          tip1->MoveAbsc(0.5 * (first + second), tol);
          tip2->MoveAbsc(0.5 * (first + second), tol);
          if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
            VyrQelTraceServices::_Print->TraPrint("Improving EndIsPoint Area %d\n", area->GetTag());
        }
      }
      // Has to follow the centring above, since the rectangle is worked out from where the tips
      // now stand.
      if (complete)
        MakeEndRectangular(area, answer, tip1, tip2, other1, other2);
      else
        VyrSysLogAbend("Missing Argument");
      if (!tip1 || !tip2)
      {
        VyrSysLogAbend("Null Pointer");
        return VYR_FAIL("the area's end gives no tip positions");
      }
      // Done for each pointed end that has both tips, whether or not MakeEndRectangular changed
      // it.
      tip1->SetFixed(2);
      tip2->SetFixed(2);
    }
  }
  return S_OK;
}

// Tries to open a pointed end into a square one by moving one or both tips to the places that
// ComputeElementInPointe proposes. When a condition fails it returns with the tips where they
// were, and the caller gets no sign of it.
void VyrQelTopAreaManagerMesh::MakeEndRectangular(VyrQelTopArea* area, short answer, VyrQelTopPositionOnArea* tip1,
                                                  VyrQelTopPositionOnArea* tip2, VyrQelTopPositionOnArea* other1,
                                                  VyrQelTopPositionOnArea* other2)
{
  VyrQelTopPositionOnArea* straight1 = nullptr;
  VyrQelTopPositionOnArea* far1 = nullptr;
  VyrQelTopPositionOnArea* straight2 = nullptr;
  VyrQelTopPositionOnArea* far2 = nullptr;
  const HRESULT computed =
      area->ComputeElementInPointe(tip1, tip2, other1, other2, straight1, far1, straight2, far2);
  // The four positions belong to this method. They are taken over before the first return, so
  // those made by a computation that failed halfway are released too.
  const std::unique_ptr<VyrQelTopPositionOnArea> owned[4] = {std::unique_ptr<VyrQelTopPositionOnArea>(straight1),
                                                             std::unique_ptr<VyrQelTopPositionOnArea>(far1),
                                                             std::unique_ptr<VyrQelTopPositionOnArea>(straight2),
                                                             std::unique_ptr<VyrQelTopPositionOnArea>(far2)};
  if (FAILED(computed) || !straight1 || !far1 || !straight2 || !far2)
    return;
  const double tol = kPositionTolerance * GetScaleFactor();
  const double size = GetReferenceSize();
  // The end is left pointed when a far place lies within half a mesh size of the tip, as there is
  // too little room for an element.
  if (Distance(tip1, far1) < kHalf * size || Distance(tip1, far2) < kHalf * size)
    return;
  // The first cosine is the angle at the tip between the two straight places; the other two are
  // the angles at those places between the tip and the far place of the same side.
  const double cos1 = CornerCosine(tip1, straight1, straight2, tol);
  const double cos2 = CornerCosine(straight1, tip1, far1, tol);
  const double cos3 = CornerCosine(straight2, tip1, far2, tol);
  const double apart = std::fabs(straight1->GetAbscissa() - straight2->GetAbscissa());
  // Places with nearly the same abscissa give 0, which avoids a division by almost nothing and
  // rules out the first case below.
  const double flatness = apart > tol ? Distance(straight1, straight2) / apart : 0.0;
  bool moved = false;
  // First case: the end is almost straight, both new corners are square and they lie more than
  // half a mesh size apart, so both tips move and the point becomes a full end.
  if (answer == 1 && flatness > kFlatEnd && std::fabs(cos2) < kRectangleCosine &&
      std::fabs(cos3) < kRectangleCosine && Distance(straight1, straight2) > kHalf * size)
  {
    tip1->Move(straight1);
    tip2->Move(straight2);
    moved = true;
  }
  else if (std::fabs(cos1) < kRectangleCosine)
  {
    // Second case: the tip is itself a square corner, so it stays as one corner and only one tip
    // moves away. Side 1 is tried first, and side 2 only when side 1 does not fit.
    if (std::fabs(cos2) < kRectangleCosine && Distance(straight1, tip1) > kHalf * size)
    {
      tip1->Move(straight1);
      moved = true;
    }
    else if (std::fabs(cos3) < kRectangleCosine && Distance(straight2, tip1) > kHalf * size)
    {
      tip2->Move(straight2);
      moved = true;
    }
  }
  if (!moved)
    return;
  // The tips have moved, so the status has to be worked out again. ComputeAreas later reads it
  // through Is to drop the areas with a pointed end.
  area->RefreshStatus();
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("Area %d : Pointe is now rectangle\n", area->GetTag());
}

// Answers 1 for an area to drop and 0 for one to keep, a null area included. The tests run from
// cheap and decisive to fine, and each relies on the ones before it having let the area through.
unsigned char VyrQelTopAreaManagerMesh::IsAreaBad(VyrQelTopArea* area)
{
  if (!area)
  {
    VyrSysLogAbend("Null Parameter");
    return 0;
  }
  if (area->Is(VyrQelTopAreaIsPoint))
    return 1;
  const int vertices = area->GetNbVertices();
  if (vertices >= 3)
    return 0;
  int side1 = 1;
  int side2 = 2;
  const double l1 = area->GetLength(side1);
  const double l2 = area->GetLength(side2);
  const double half = kHalf * GetReferenceSize();
  // Both sides longer than half a mesh size: the area can hold elements and is kept without
  // looking at its shape.
  if (l1 > half && l2 > half)
    return 0;
  int widest = 0;
  int longest = 0;
  // An area much higher than it is long is no strip. A height of 7 with a length of 2 is dropped,
  // since 7 > 6.
  if (area->GetHeight(widest) > 3.0 * area->GetLength(longest))
    return 1;
  // Reached with neither side strictly shorter only when one of them is exactly half a mesh size;
  // such an area is kept.
  if (!(l1 < half) && !(l2 < half))
    return 0;
  // With a short side the area survives only if it forms a valid element and has exactly two
  // vertices, as three or more were accepted above. For a size of 4, sides of 1 and 5 with one
  // vertex are dropped.
  return !area->IsValidElement() || vertices < 2 ? 1 : 0;
}

HRESULT VyrQelTopAreaManager::SetAllWorkingValues(int value)
{
  for (VyrQelTopArea* area = GetFirstArea(); area; area = area->GetNextArea())
    area->SetWorkingValue(value);
  return S_OK;
}

HRESULT VyrQelTopAreaManager::SetAllWorkingValues(int value, VyrQelArrayOfPtr* areas)
{
  if (!areas)
    return S_OK;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*areas))
  {
    // A null entry ends the walk, so the areas before it have the new value and those after it
    // keep the old one.
    if (!area)
    {
      VyrSysLogAbend("Null Pointer");
      return E_FAIL;
    }
    area->SetWorkingValue(value);
  }
  return S_OK;
}

// A null domain is an error, but a domain without a list of areas is not: it has nothing to set
// and answers S_OK.
HRESULT VyrQelTopAreaManager::SetAllWorkingValues(int value, VyrQelTopDomain* domain)
{
  if (!domain)
  {
    VyrSysLogAbend("MISSING PARAMETER");
    return E_INVALIDARG;
  }
  VyrQelArrayOfPtr* areas = nullptr;
  if (!GetAreasOnDomain(domain, areas) || !areas)
    return S_OK;
  return SetAllWorkingValues(value, areas);
}

VyrQelTopArea* VyrQelTopAreaPropagation::GetArea() const
{
  void* area = nullptr;
  int side = 0;
  // A negative start index means that no start is chosen, and gives null just like an index
  // without an element.
  if (_StartIndex < 0 || !_Areas.GetElement(_StartIndex, area, side))
    return nullptr;
  return static_cast<VyrQelTopArea*>(area);
}

// The chain maps each area to the side it is entered with. The outputs are set to null and -1
// before the lookup, so a bad index leaves no old values behind. Both side pointers may be null.
void VyrQelTopAreaPropagation::GetAreaAt(int index, VyrQelTopArea*& area, int* side, int* otherSide) const
{
  area = nullptr;
  if (side)
    *side = -1;
  if (otherSide)
    *otherSide = -1;
  void* key = nullptr;
  int value = 0;
  if (index < 0 || !_Areas.GetElement(index, key, value))
    return;
  area = static_cast<VyrQelTopArea*>(key);
  if (side)
    *side = value;
  // Sides are numbered 1 and 2, so 3 minus one gives the other: 3 - 1 = 2.
  if (otherSide)
    *otherSide = 3 - value;
}

void VyrQelTopAreaPropagation::Invalidate()
{
  _UpToDate = 0;
  Reset();
}

int VyrQelTopAreaPropagation::GetListOfConcernedEdges(double length, VyrQelListOfTopologicalObject& edges)
{
  if (_Areas.NbElements() == 0)
    return E_INVALIDARG;
  for (int side = 1; side <= 2; ++side)
  {
    VyrQelListOfTopologicalObject sideEdges;
    GetSide(side, sideEdges);
    edges.Append(sideEdges);
  }
  VyrQelTopArea* first = nullptr;
  VyrQelTopArea* last = nullptr;
  int firstSide = 0;
  int lastSide = 0;
  GetAreaAt(0, first, &firstSide, nullptr);
  GetAreaAt(_Areas.NbElements() - 1, last, &lastSide, nullptr);
  const struct
  {
    VyrQelTopArea* area;
    // The outer ends of the chain. When both areas carry side 1, the first is looked at on end 1
    // and the last on end 2. A chain of one area gives that area twice, once for each end.
    int end;
  } ends[2] = {{first, firstSide}, {last, 3 - lastSide}};

  bool blocked = false;
  VyrQelListOfTopologicalObject work;
  for (const auto& [area, end] : ends)
  {
    if (!area)
      continue;
    for (int side = 1; side <= 2; ++side)
    {
      VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
      VyrQelTopEdge* sideEdge = use ? use->GetEdge() : nullptr;
      if (!sideEdge)
        continue;
      VyrQelTopVertex* vertex = nullptr;
      const double d = area->GetDistToVertex(side, end, vertex);
      if (!vertex)
      {
        VYR_QEL_LOG_ERROR(">>>>>>>>>>>>>>VyrQelTopAreaPropagation::__GetListOfConcernedEdges Abnormal situation",
                          E_FAIL);
        return 0;
      }
      // A negative distance ends the search at once. The edges appended so far stay in the
      // caller's list, with any duplicates.
      if (d < 0.0)
        return 0;
      // What is left of the length once the vertex is reached: a length of 10 with the vertex 4
      // away leaves 6. If the next edge measures 5, 1 is left after it.
      double rest = length - d;
      blocked = false;
      if (rest > 0.0)
      {
        const int degree = vertex->GetDegree(0);
        if (degree < 2)
          blocked = true;
        else if (degree == 2)
        {
          // With two edges at the vertex the continuation is plain: it is the one that is not the
          // side's own edge. Its length is taken off even when the list already holds it.
          VyrQelListOfTopologicalObject around;
          vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, 3, 0);
          for (int k = 0; k < around.Size(); ++k)
          {
            auto* other = static_cast<VyrQelTopEdge*>(around.GetFastAt(k));
            if (!other || other == sideEdge)
              continue;
            if (!edges.Contains(other))
              edges.Append(other);
            rest -= other->GetLengthOnTess();
            break;
          }
        }
        else
        {
          // At a branching vertex the edge is searched for with an angle of 120 degrees. The
          // search appends what it finds, so a longer list is the sign of success and its last
          // entry is the edge to measure.
          const int before = edges.Size();
          VyrQelTopMath::SearchProlongEdge(vertex, sideEdge, 3, 2.0 * std::numbers::pi / 3.0, work, edges);
          if (edges.Size() > before)
            rest -= static_cast<VyrQelTopEdge*>(edges.GetFastAt(edges.Size() - 1))->GetLengthOnTess();
        }
      }
      // A length that stops short of the vertex blocks as well as one used up past it.
      if (rest < 0.0)
        blocked = true;
    }
  }
  // Needed because one edge can be reached from a side's own list and again from either end of the
  // chain.
  edges.RemoveDuplicate();
  return blocked ? 0 : 1;
}

// The grouping's locks: why an edge must stay, the lock test of the optimiser's options, and the
// steps that lock or unlock groups of objects.
#include "VyrMathConstants.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelHashPTab.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <cstdlib>

namespace
{
// These factors scale with the mesh size. With a mesh size of 10, a largest radius below 3 counts
// as small, and an edge shorter than 1 is not taken as axial.
constexpr double kMaxRadiusFactor = 100.0;   // mesh sizes
constexpr double kCurvedLimitFactor = 5.0;   // mesh sizes
constexpr double kSmallRadiusFactor = 0.3;   // mesh sizes
constexpr double kAxialMinLength = 0.1;      // mesh sizes
constexpr double kAxialPlaneTolerance = 1e-5;

constexpr std::uint32_t kVisuLockedFilletSides = 0x10;  // visualisation flag
constexpr int kLockedColour = 242;
constexpr int kCurrentEdges = 2;  // the mask of the wires' current edges that stand in the topology
constexpr int kLockMark = static_cast<int>(VyrQelTopStatus::PermanentlyLocked);
constexpr int kProperEdge = static_cast<int>(VyrQelTopStatus::Active) | static_cast<int>(VyrQelTopStatus::External) |
                            static_cast<int>(VyrQelTopEdgeStatus::Double);

// Does not accept null, so callers test the pointer first.
bool IsLocked(const VyrQelTopologicalObject* object) { return object->HasStatus(kLockMark) != 0; }

double Degrees(double radians) { return radians * 180.0 / VyrPI; }

// Every object of a dimension in the manager's chain.
VyrQelTopologicalObject* First(VyrQelTopManager* manager, VyrQelTopologicalDimension dimension)
{
  return manager->GetFirstObject(dimension);
}

template <class Visit>
void ForEachEdgeOfActiveContours(VyrQelTopDomain* domain, Visit visit)
{
  // An edge that occurs twice in the contours is visited twice, so a visitor must bear repeated
  // calls. Missing contours and edges are passed over.
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
  {
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(i))
        visit(edge);
  }
}
}  // namespace

// ---- Lock reasons --------------------------------------------------------------------------------

int VyrQelTopGrouping::IsNeededToLock(VyrQelTopEdge* edge, double meshSize, double faceAngleLimit,
                                      double ratioLimit, unsigned char equalAlongTest)
{
  // The checks run from structure to face angle to curvature and the first match is returned, so
  // one edge yields one reason even when several hold. The edge itself is not marked here;
  // ApplyLockTest does that.
  if (!edge || !edge->IsActive())
    return VyrQelLockNotApplicable;
  if (!edge->HasStatus(kProperEdge) || edge->IsConstraint())
    return VyrQelLockStructural;
  VyrIQelStSpec* spec = nullptr;
  if (edge->HasASpec(spec, 0) != VyrQelSpecOfType::None)
    return VyrQelLockStructural;
  if (!VyrQelTopModifier::IsTopologicallyInactivable(edge))
    return VyrQelLockStructural;
  // A negative limit switches this check off. The limit is in degrees and the measured angle in
  // radians: with a limit of 40, an angle of 0.7854 becomes 45 and locks the edge. A negative
  // angle is ignored.
  if (faceAngleLimit >= 0.0)
  {
    const double angle = edge->GetAngleBetweenFaces();
    if (angle >= 0.0 && Degrees(angle) >= faceAngleLimit)
      return VyrQelLockFaceAngle;
  }
  // With a negative ratio limit the test ends here, so curvature inversion and small radius are
  // not looked at either.
  if (ratioLimit < 0.0)
    return VyrQelLockNone;
  // Removing an edge changes the domains on its sides, so one side without a domain, or with a
  // locked one, is enough to keep the edge.
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
    if (!domain || IsLocked(domain))
      return VyrQelLockStructural;
  }
  double largest = -1.0;
  bool inverted = false;
  // With a mesh size of 10 the two limits passed are 1000 and 50. The call also fills in the
  // largest radius and the inversion flag used further down.
  const double ratio = VyrQelTopGroupingServices::ComputeEdgeCurvatureRatio(
      edge, kMaxRadiusFactor * meshSize, kCurvedLimitFactor * meshSize, &largest, &inverted, equalAlongTest);
  // A negative ratio is treated as no result, and the caller gets neither a lock nor a release.
  if (ratio < 0.0)
    return VyrQelLockNotApplicable;
  // Low ratios are the bad ones: with a limit of 0.5, a ratio of 0.4 locks and 0.6 goes on to the
  // next checks. Equality locks.
  if (ratio <= ratioLimit)
    return VyrQelLockCurvatureDiscontinuity;
  if (inverted)
    return VyrQelLockCurvatureInversion;
  // The first comparison leaves out the initial -1, which stands for a radius that was not found.
  if (largest > 0.0 && largest < kSmallRadiusFactor * meshSize)
    return VyrQelLockSmallRadius;
  return VyrQelLockNone;
}

// Returns -1 when the test does not apply, 0 when the edge may go and 1 when it has just been
// locked. It is not a pure query: the last case sets the lock mark on the edge.
int VyrQelTopGrouping::ApplyLockTest(VyrQelTopEdge* edge, int& reason)
{
  const double faceAngleLimit = HasCStatus(VyrQelTopGroupingOption::UseAngleBetweenFaces) ? _AngleBetweenFaces : -1.0;
  // The three curvature options share one computation, so one of them is enough to hand over the
  // ratio limit.
  const bool useRatio = HasCStatus(VyrQelTopGroupingOption::UseCurvatureDiscontinuity) ||
                        HasCStatus(VyrQelTopGroupingOption::LockCurvatureInversion) ||
                        HasCStatus(VyrQelTopGroupingOption::LockSmallCurvatureRadius);
  reason = IsNeededToLock(edge, _MeshSize, faceAngleLimit, useRatio ? _CurvatureRatio : -1.0, 1);
  if (reason == VyrQelLockNotApplicable)
    return -1;
  // Inversion and small radius count only when their own option is on. A discontinuity is not
  // filtered here, so it locks whenever one of the three options has enabled the ratio.
  if (reason == VyrQelLockNone ||
      (reason == VyrQelLockCurvatureInversion && !HasCStatus(VyrQelTopGroupingOption::LockCurvatureInversion)) ||
      (reason == VyrQelLockSmallRadius && !HasCStatus(VyrQelTopGroupingOption::LockSmallCurvatureRadius)))
    return 0;
  edge->SetFlag(kLockMark);
  return 1;
}

bool VyrQelTopGrouping::IsValidEdgeForInactivation(VyrQelTopEdge* edge, int& reason)
{
  reason = VyrQelLockNotApplicable;
  if (!edge)
    return false;
  // A locked edge is reported as structural whatever first locked it, and the costlier test is
  // skipped.
  if (IsLocked(edge))
  {
    reason = VyrQelLockStructural;
    return false;
  }
  // Only a result of 0 lets the edge go; -1 also makes it invalid. An edge that fails the test may
  // leave this call locked.
  return ApplyLockTest(edge, reason) == 0;
}

bool VyrQelTopGrouping::IsValidDomain(VyrQelTopDomain* domain, int& locked)
{
  locked = 0;
  if (!domain || !domain->IsActive())
    return false;
  // The output tells the two refusals apart: a locked domain gives false with 1, an excluded one
  // false with 0.
  if (IsLocked(domain))
  {
    locked = 1;
    return false;
  }
  return !domain->IsToExclude();
}

// ---- Groups of locks -----------------------------------------------------------------------------

void VyrQelTopGrouping::LockEntitiesToExclude(VyrQelListOfTopologicalObject* exclusions, int& nbDomains,
                                              int& nbEdges, int& nbVertices)
{
  nbDomains = nbEdges = nbVertices = 0;
  if (!_TopManager)
    return;
  // With a list, the named objects are locked, then the domains this leaves without a free edge,
  // and the rest are queued for treatment. The counts cover the named objects only, not the
  // domains locked as a consequence.
  if (exclusions)
  {
    for (VyrQelTopologicalObject* object : *exclusions)
    {
      if (!object)
        continue;
      switch (object->GetDimension())
      {
      case VyrQelTopologicalDimension::Domain: ++nbDomains; break;
      case VyrQelTopologicalDimension::Edge: ++nbEdges; break;
      case VyrQelTopologicalDimension::Vertex: ++nbVertices; break;
      // Stops at once. Objects earlier in the list keep their lock mark, and no domain has been
      // queued yet.
      default:
        VYR_QEL_LOG_ERROR("Invalid initial type of topological object to lock", E_FAIL);
        return;
      }
      object->SetFlag(kLockMark);
    }
    // A domain whose boundary is all locked can gain nothing.
    for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain; domain = domain->GetNext())
    {
      if (!domain->IsActive() || IsLocked(domain))
        continue;
      // Inactive edges have no say. A domain with no edges to visit keeps the initial true and is
      // locked as well.
      bool allLocked = true;
      ForEachEdgeOfActiveContours(domain, [&](VyrQelTopEdge* edge) {
        if (edge->IsActive() && !IsLocked(edge))
          allLocked = false;
      });
      if (allLocked || domain->GetNumberOfContour() == 0)
        domain->SetFlag(kLockMark);
    }
    // Locate gives 0 for an absent object, which keeps the list free of duplicates when this runs
    // again.
    for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive() && !IsLocked(domain) && _DomainsToTreat.Locate(domain) == 0)
        _DomainsToTreat.Append(domain);
    return;
  }
  // Without a list nothing is locked, and active domains are queued whether or not they bear the
  // lock mark.
  for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive() && _DomainsToTreat.Locate(domain) == 0)
      _DomainsToTreat.Append(domain);
}

// Works in pairs: a call with lock 1 remembers the objects locked at that moment, and a later call
// with another value clears the locks added since. If 5 edges were remembered and 3 more are
// locked afterwards, the second call frees the 3 and returns 5.
int VyrQelTopGrouping::LockUnlockEntities(VyrQelTopologicalDimension dimension, unsigned char lock)
{
  if (dimension != VyrQelTopologicalDimension::Domain && dimension != VyrQelTopologicalDimension::Edge &&
      dimension != VyrQelTopologicalDimension::Vertex)
    return 0;
  if (!_TopManager)
    return -1;
  int kept = 0;
  for (VyrQelTopologicalObject* object = First(_TopManager, dimension); object; object = object->GetNext())
  {
    if (!IsLocked(object))
      continue;
    if (lock == 1)
    {
      if (_InitiallyLocked.Locate(object) == 0)
        _InitiallyLocked.Append(object);
    }
    else if (_InitiallyLocked.Locate(object) > 0)
      ++kept;
    else
      object->SetNotFlag(kLockMark);
  }
  // The remembered list is shared by the three dimensions, so after locking edges and then
  // vertices the size returned covers both.
  return lock == 1 ? _InitiallyLocked.Size() : kept;
}

// Locks the active domains in which no edge can be removed. The count returned includes domains
// that were already locked, but not those merely marked for exclusion.
int VyrQelTopGrouping::ExcludeDomains()
{
  if (!_TopManager)
    return -1;
  int locked = 0;
  for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    if (IsLocked(domain))
    {
      ++locked;
      continue;
    }
    if (domain->IsToExclude())
      continue;
    bool candidate = false;
    // The visitor does not stop at the first candidate. The remaining edges are still tested, and
    // ApplyLockTest marks those that must stay.
    ForEachEdgeOfActiveContours(domain, [&](VyrQelTopEdge* edge) {
      int reason = 0;
      if (!IsLocked(edge) && ApplyLockTest(edge, reason) == 0)
        candidate = true;
    });
    // The candidate flag is still false for a domain without edges, so such a domain is locked
    // too.
    if (!candidate || domain->GetNumberOfContour() == 0)
    {
      domain->SetFlag(kLockMark);
      ++locked;
    }
  }
  return locked;
}

void VyrQelTopGrouping::ResetExludedDomains()
{
  if (!_TopManager)
    return;
  // Clears the exclusion mark only; domains locked by ExcludeDomains stay locked.
  for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive())
      domain->SetToExclude(0);
}

int VyrQelTopGrouping::UnlockCurvatureRatioForSmallEdges(double maxLength)
{
  if (!_TopManager)
    return -1;
  const bool inversion = HasCStatus(VyrQelTopGroupingOption::LockCurvatureInversion);
  const bool smallRadius = HasCStatus(VyrQelTopGroupingOption::LockSmallCurvatureRadius);
  const double faceAngleLimit = HasCStatus(VyrQelTopGroupingOption::UseAngleBetweenFaces) ? _AngleBetweenFaces : -1.0;
  const double ratioLimit =
      HasCStatus(VyrQelTopGroupingOption::UseCurvatureDiscontinuity) || inversion ? _CurvatureRatio : -1.0;
  // Reasons are worked out afresh with the current options and not read from the lock marks, so a
  // mark set for another cause does not influence the choice.
  auto reasonOf = [&](VyrQelTopEdge* edge) {
    return IsNeededToLock(edge, _MeshSize, faceAngleLimit, ratioLimit, 1);
  };
  // Applies the same option filter to the neighbours as the edge itself gets below, so that a
  // reason whose option is off does not count as a lock.
  auto counts = [&](int reason) {
    return reason > 0 && (reason != VyrQelLockCurvatureInversion || inversion) &&
           (reason != VyrQelLockSmallRadius || smallRadius);
  };

  int unlocked = 0;
  for (VyrQelTopEdge* edge = _TopManager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    const int reason = reasonOf(edge);
    const bool curvatureOnly = reason == VyrQelLockCurvatureDiscontinuity ||
                               (reason == VyrQelLockCurvatureInversion && inversion) ||
                               (reason == VyrQelLockSmallRadius && smallRadius);
    // Edges held for their structure or face angle are never released here, however short they
    // are.
    if (!curvatureOnly)
      continue;
    const double length = edge->GetLengthOnTess();
    // An edge exactly as long as the limit still qualifies.
    if (length > maxLength)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    int neighbours[2] = {0, 0};
    VyrQelTopVertex* ends[2] = {start, end};
    for (int k = 0; k < 2; ++k)
    {
      // Counts, at each end, the other edges that have a lock reason of their own. The edge itself
      // is among those connected to the vertex and has to be left out.
      VyrQelListOfTopologicalObject around;
      ends[k]->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
      for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(around))
        if (object && object != edge && counts(reasonOf(object)))
          ++neighbours[k];
    }
    // One held neighbour at an end means the edge continues a line of held edges, and releasing it
    // would break that line. Counts of 0 and 0 or 0 and 2 release the edge; 0 and 1 or 2 and 2
    // keep it.
    const bool unlock = neighbours[0] != 1 && neighbours[1] != 1 && (neighbours[0] == 0 || neighbours[1] == 0);
    if (!unlock)
      continue;
    if (IsLocked(edge))
      edge->SetNotFlag(kLockMark);
    VyrQelTraceServices::_Print->TraPrint("UnlockCurvatureRatioForSmallEdges: unlock edge=%u, len= %f < %f\n",
                                          edge->GetTag(), length, maxLength);
    // Counts the edges that meet the conditions, including those that did not bear the mark.
    ++unlocked;
  }
  return unlocked;
}

// ---- Fillet sides and axial edges ----------------------------------------------------------------

HRESULT VyrQelTopGrouping::LockFilletsSides(unsigned char onlyInRules, unsigned char noPropagationOnComplexFace)
{
  VyrQelTopFilletManager* fillets = _Algorithms ? _Algorithms->GetFilletManager() : nullptr;
  if (!fillets)
    return E_FAIL;
  int count = 0;
  // Having no fillets is not an error.
  VyrQelHashPTab* all = fillets->GetAllFillets(count);
  if (!all)
    return S_OK;

  VyrQelListOfTopologicalObject sideEdges;
  VyrQelListOfTopologicalObject extremityEdges;
  for (int i = 0; i < all->Size(); ++i)
  {
    auto* fillet = static_cast<VyrQelTopFillet*>(all->Get(i));
    // Only fillets with a side wire at both ends are kept; one that ends in a vertex is left out.
    if (!fillet || !fillet->GetStartSide() || !fillet->GetEndSide() || fillet->GetStartVertex() ||
        fillet->GetEndVertex())
      continue;
    if (onlyInRules == 1 && !fillet->IsInRulesRange())
      continue;
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {0, 0};
    // The wires given by GetMainSides belong to this code and are deleted once their edges are
    // read. The start and end sides below are the fillet's own and must not be deleted.
    if (SUCCEEDED(fillet->GetMainSides(sides, orientations)))
      for (VyrQelTopWire* side : sides)
        if (side)
        {
          side->GetCurrentEdges(kCurrentEdges, &sideEdges);
          delete side;
        }
    if (noPropagationOnComplexFace)
      for (VyrQelTopWire* extremity : {fillet->GetStartSide(), fillet->GetEndSide()})
        extremity->GetCurrentEdges(kCurrentEdges, &extremityEdges);
  }
  // Locking waits until the fillets have been walked, so the edge lists are complete before a mark
  // is set.
  for (VyrQelTopologicalObject* edge : sideEdges)
    if (edge)
    {
      edge->SetFlag(kLockMark);
      if (HasVisuFlag(kVisuLockedFilletSides))
        VisualizeLock(edge, kLockedColour);
    }

  if (noPropagationOnComplexFace)
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(extremityEdges))
    {
      if (!edge)
        continue;
      VyrQelMapOfObject onSides;
      _Algorithms->IsInFilletSide(edge, VyrQelTopManagerAlgorithms::StartOrEndSide, onSides, 1, 0, 0);
      // The number of fillets that have this edge on their start or end side decides: one locks
      // the edge, while none or more than two leaves it alone. Two need the closer look below.
      int remaining = onSides.GetCount();
      if (remaining == 2)
      {
        // Of two fillets, those whose only shape is of an unknown kind do not count.
        remaining = 0;
        for (int k = 0; k < onSides.GetCount(); ++k)
        {
          const void* key = nullptr;
          int side = 0;
          onSides.GetElement(k, key, side);
          auto* fillet = static_cast<VyrQelTopFillet*>(const_cast<void*>(key));
          VyrQelTopShape** shapes = nullptr;
          int nbShapes = 0;
          if (fillet)
            fillet->GetShapes(shapes, nbShapes);
          // A missing shape gives 0 and so falls outside the range 1 to 4, like a shape with 6
          // sides.
          const int kind = nbShapes == 1 && shapes[0] ? shapes[0]->GetNbSides() : 0;
          // GetShapes hands over the array but not the shapes. Free accepts the null left when
          // there was no fillet.
          std::free(shapes);
          // A fillet with several shapes, or none, counts. With two fillets, one having a single
          // shape of 6 sides and the other one of 4, one remains and the edge is locked; if both
          // have 4 sides, two remain and it is not.
          if (!(nbShapes == 1 && (kind < 1 || kind > 4)))
            ++remaining;
        }
      }
      if (remaining == 1)
      {
        edge->SetFlag(kLockMark);
        if (HasVisuFlag(kVisuLockedFilletSides))
          VisualizeLock(edge, kLockedColour);
      }
    }
  return S_OK;
}

int VyrQelTopGrouping::LockAxialEdges()
{
  if (!_TopManager)
    return -1;
  int locked = 0;
  // Only edges locked by this call are counted, since those already locked are passed over.
  for (VyrQelTopEdge* edge = _TopManager->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->HasStatus(kProperEdge) && !IsLocked(edge) && IsAxial(edge, _MeshSize) == 1)
    {
      edge->SetFlag(kLockMark);
      ++locked;
    }
  return locked;
}

// Returns 1 when the edge runs within a coordinate plane through the origin and the faces on both
// sides leave that plane. It samples the curve and adds up absolute coordinates, so a sum near
// zero on an axis means that the samples lie in the plane where that coordinate is zero.
int VyrQelTopGrouping::IsAxial(VyrQelTopEdge* edge, double meshSize)
{
  if (!edge || !edge->HasStatus(kProperEdge) || !VyrQelTopModifier::IsTopologicallyInactivable(edge))
    return 0;
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  const double length = edge->GetLengthOnTess();
  // Also keeps very short edges away from the divisions by length below, as long as the mesh size
  // is positive.
  if (!curve || length < kAxialMinLength * meshSize)
    return 0;
  VyrQelTopEdgeUse* uses[2] = {nullptr, nullptr};
  int count = 0;
  // Takes the first two uses. An edge with a single use has no second face to compare and is not
  // axial.
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && count < 2; use = use->GetNextRadial())
    uses[count++] = use;
  if (count < 2)
    return 0;

  double sums[3] = {0.0, 0.0, 0.0};
  double directions[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  // Four samples from the start; the far end is not sampled. An edge of length 8 is read at 0, 2,
  // 4 and 6.
  for (double fraction : {0.0, 0.25, 0.5, 0.75})
  {
    const double abscissa = fraction * length;
    double point[3];
    int segment = 0;
    curve->GetCoorOnTess(abscissa, segment, point);
    // Absolute values stop opposite sides from cancelling: coordinates of -1 and 1 add up to 2 and
    // not 0, so an edge crossing the plane is not mistaken for one lying in it.
    for (int axis = 0; axis < 3; ++axis)
      sums[axis] += std::abs(point[axis]);
    for (int u = 0; u < 2; ++u)
    {
      double direction[3] = {0.0, 0.0, 0.0};
      // A failed direction adds nothing. If they all fail for one use, its sums stay at zero and
      // the edge is not axial.
      if (FAILED(uses[u]->GetMatDirOnTess(abscissa, length / 100.0, direction, nullptr)))
        continue;
      for (int axis = 0; axis < 3; ++axis)
        directions[u][axis] += std::abs(direction[axis]);
    }
  }
  // The edge lies in a coordinate plane and both faces leave it.
  for (int axis = 0; axis < 3; ++axis)
    if (sums[axis] / length < kAxialPlaneTolerance * meshSize && directions[0][axis] != 0.0 &&
        directions[1][axis] != 0.0)
      return 1;
  return 0;
}

int VyrQelTopGrouping::IsParallelCurved(VyrQelTopEdge* edge, double limit)
{
  // Without an edge or a positive limit the answer is 1, the same as for a curved edge.
  if (!edge || !(limit > 0.0))
    return 1;
  double radii[2] = {0.0, 0.0};
  int count = 0;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double average = 0.0;
    unsigned char consistent = 0;
    // A use whose radii cannot be read keeps radius 0, which cannot exceed the limit, so the
    // result is then 1.
    if (count < 2 && SUCCEEDED(use->GetParRadii(minimum, maximum, average, consistent)))
      radii[count] = std::abs(average);
    // Uses past the second are still counted, because an edge with three uses must fail the test
    // for exactly two.
    ++count;
  }
  // Returns 0 only when both sides are flatter than the limit. With a limit of 50, average radii
  // of 80 and -120 give 0, and 80 and 30 give 1.
  return count == 2 && radii[0] > limit && radii[1] > limit ? 0 : 1;
}

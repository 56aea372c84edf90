// The internal-contour operator: the records of the internal contours of the faces, the activation
// of their edges, the passes of the logo recognition and the locks of the contours that stay.

#include "VyrQelTopAreaOperSimplifyInternalContours.h"

#include "VyrIQelStPartition.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaInternalContour.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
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
constexpr int kFaceLeftOut = 0x2000;
constexpr int kContourLeftOut = 0x400000;
constexpr int kActive = 0x1;
constexpr int kExternal = 0x2;
constexpr int kConstraint = 0x10;
constexpr int kUnconstraint = 0x20;
constexpr int kLockedForGood = 0x40;
constexpr int kLockedForRun = 0x80;
constexpr int kFree = 0x800;
constexpr int kDouble = 0x1000;
// A contour with one of these flags is not searched again by RecognizeSmallPattern. The set
// differs from kNotLocked: a contour flagged only as logo-ignored is out of the recognition but
// can still be locked.
constexpr int kIgnoredFlags =
    VyrQelTopInternalContourLogoIgnored | VyrQelTopInternalContourInactive | VyrQelTopInternalContourLogoLike;
// Contours with one of these flags get no lock from LockFacesInternalContours. Too small and near
// the boundary appear here but not in kIgnoredFlags, so these two alone do not stop the
// recognition.
constexpr int kNotLocked = VyrQelTopInternalContourTooSmall | VyrQelTopInternalContourNearFromFaceBoundary |
                           VyrQelTopInternalContourLogoLike | VyrQelTopInternalContourInactive;
// With kVeryFlatContour this cuts the mean angle into three ranges: up to 100 the active edges are
// locked for good, above 100 and up to 135 the edges are locked for the run, and above 135 a check
// of the face boundaries decides.
constexpr double kFlatContour = 100.0;      // degrees
constexpr double kVeryFlatContour = 135.0;  // degrees
constexpr double kSharpFaces = 80.0;        // degrees
constexpr double kLensTolerance = 0.1;      // of the simplification size
constexpr double kCoveredStretch = 0.1;     // of the simplification size
constexpr double kAngleStep = 0.01;         // of the simplification size
constexpr double kSmallRatio = 0.7;
constexpr const char* kContourStats = "INTERNAL_CONTOUR";
constexpr const char* kLogoStats = "LOGO";
constexpr const char* kIterationStats = "ITERATION_LOGO";

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Always refers to the topology print switch, which is not consulted here; the trace object itself
// may still be null and has to be tested.
VyrTrace* AlwaysPrint() { return VyrQelTraceServices::_Print; }
VyrTrace* TopologyPrint() { return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr; }

// An inactive statistics object is treated like a missing one, so callers test a single pointer.
VyrQelStatsTraces* Stats()
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  return stats && stats->IsActive() ? stats : nullptr;
}

void AddStat(const char* group, int column, const char* name, double value, const char* operation = "SUM")
{
  if (VyrQelStatsTraces* stats = Stats())
    stats->AddColumnAttrValue(group, column, name, value, operation, "", 1, true);
}

VyrQelTopFaceContour* NextContour(const VyrQelTopFaceContour* contour)
{
  return static_cast<VyrQelTopFaceContour*>(contour->GetNext());
}

// The pair an edge in a thin area outside a contour maps to.
struct ExternalEdge
{
  // Pairs are allocated with new, and the map that holds them owns them until
  // ResetMapOfEdgesInExtThinArea deletes them. The edge and the area inside are only referred to.
  VyrQelTopEdge* opposite = nullptr;
  VyrQelTopArea* area = nullptr;
};

// The uses of an edge with two uses: the one on the face alone (outside the internal contour) and
// the other; false for another number of uses.
bool SplitUses(VyrQelTopEdge* edge, VyrQelTopFace* face, VyrQelTopEdgeUse*& faceSide,
               VyrQelTopEdgeUse*& other, bool& found)
{
  // Two results are reported separately: a false return means that the edge does not have exactly
  // two uses and can be passed over, while a true return with found false means that neither use
  // sees the face alone. The outputs are cleared first so that they are null in both cases.
  faceSide = other = nullptr;
  found = false;
  std::vector<VyrQelTopEdgeUse*> uses;
  VyrQelTopEdgeUseIterator iterator(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = iterator.Next())
    uses.push_back(use);
  if (uses.size() != 2)
    return false;
  for (int k = 0; k < 2; ++k)
  {
    VyrQelListOfTopologicalObject faces(1);
    uses[k]->GetConnectedFaces(faces, 0, 0);
    faces.RemoveDuplicate();
    // The use on the outside connects to the given face and to nothing else. A use that also
    // reaches another face, or only another face, does not qualify. If both uses qualified, the
    // first would be taken.
    if (faces.Size() == 1 && faces.GetAt(0) == face)
    {
      faceSide = uses[k];
      other = uses[1 - k];
      found = true;
      return true;
    }
  }
  return true;
}

// The traces of an edge to lock that is not external, or with checkActive not active.
void TraceLockTarget(VyrQelTopEdge* edge, bool checkActive)
{
  // The trace is informative only; the edge is still locked afterwards by the callers.
  if (!(edge->GetStatus() & kExternal))
    if (VyrTrace* print = AlwaysPrint())
      print->TraPrint("Edge a locker est non-External \n");
  if (checkActive && !(edge->GetStatus() & kActive))
    if (VyrTrace* print = AlwaysPrint())
      print->TraPrint("Edge a locker est non-Actif \n");
}

// Sets a lock bit unless the other one is set.
void SetLock(VyrQelTopEdge* edge, int bit, int unlessBit)
{
  // The two lock kinds exclude each other on this path, and the one that came first wins: an edge
  // already locked for the run is not turned into one locked for good, nor the reverse.
  if (!(edge->GetStatus() & unlessBit))
    edge->SetFlag(bit);
}

void LockEdge(VyrQelTopEdge* edge, int bit, int unlessBit, bool checkActive)
{
  TraceLockTarget(edge, checkActive);
  SetLock(edge, bit, unlessBit);
}
}  // namespace

VyrQelTopAreaOperSimplifyInternalContours::~VyrQelTopAreaOperSimplifyInternalContours()
{
  // The operator owns its records as a linked list. The next pointer is read before the delete
  // because the record holding it is gone afterwards.
  while (_First)
  {
    VyrQelTopAreaInternalContour* next = _First->GetNext();
    delete _First;
    _First = next;
  }
}

// Has to succeed before the other methods are used, as they reach the topology through the manager
// stored here. The specifications are only tested at this point; WriteStats fetches them again
// when it needs the maximum size.
HRESULT VyrQelTopAreaOperSimplifyInternalContours::Init(VyrQelTopAreaManagerSimplification* manager)
{
  _Manager = manager;
  if (!manager)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = manager->GetTopManagerAlgorithms();
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = topology ? topology->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("the internal contours need the topology's specifications");
  // The lens tolerance, the shortest stretch counted and the angle sampling step are all fractions
  // of this size.
  _SimplificationSize = manager->GetReferenceSize();
  return S_OK;
}

// The factory receives the current head and the number _Count + 1, and the new record becomes the
// head. The factory has to link the record to the old head, otherwise the earlier records would be
// lost. On a null result neither the list nor the count changes.
VyrQelTopAreaInternalContour* VyrQelTopAreaOperSimplifyInternalContours::CreateInternalContour(
    VyrQelTopFaceContour* contour, VyrQelTopFace* face, VyrQelTopFaceContour* largest)
{
  VyrQelTopAreaInternalContour* record = VyrQelTopAreaInternalContour::CreateInternalContour(
      this, _First, contour, face, largest, static_cast<unsigned>(_Count + 1));
  if (record)
  {
    _First = record;
    ++_Count;
  }
  return record;
}

// Collects the candidate contours of all the faces first and creates the records only at the end,
// so that they can be ordered by diameter over the whole topology and not face by face. The
// excluded list may be null, and the domains in it keep their faces out.
void VyrQelTopAreaOperSimplifyInternalContours::InitListOfContours(
    const VyrQelListOfTopologicalObject* excluded)
{
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!topology)
    return;
  if (VyrTrace* print = AlwaysPrint())
    print->TraPrint("\nBegin search internal contours:\n");
  const double start = VyrQelTimer();

  struct Kept
  {
    double diameter;
    VyrQelTopFaceContour* contour;
    VyrQelTopFace* face;
    VyrQelTopFaceContour* largest;
  };
  std::vector<Kept> kept;
  VyrQelListOfTopologicalObject work;
  for (VyrQelTopFace* face = topology->GetFirstFace(); face; face = face->GetNext())
  {
    if (face->GetStatus() & kFaceLeftOut)
      continue;
    bool leftOut = false;
    for (int i = 0; i < face->GetNumberOfDomain() && !leftOut; ++i)
    {
      // One active domain is enough to leave the whole face out, either because it is in the
      // excluded list or because its partition has a mesh state other than empty. Inactive domains
      // have no say.
      VyrQelTopDomain* domain = face->GetIemeDomain(i);
      if (!domain || !domain->IsActive())
        continue;
      if (excluded && excluded->Locate(domain) > 0)
        leftOut = true;
      else if (VyrIQelStPartition* partition = topology->GetPartitionFromTag(domain->GetTag()))
        leftOut = partition->GetMeshState() != VyrQelStMeshEmpty;
    }
    if (leftOut)
      continue;

    std::vector<std::pair<VyrQelTopFaceContour*, double>> contours;
    // The contour with the largest diameter is taken as the outer one and never becomes a record.
    // Equal diameters are separated by length: of two contours of diameter 10 with lengths 32 and
    // 40, the one of length 40 is the largest. A face with a single contour therefore yields no
    // record.
    VyrQelTopFaceContour* largest = nullptr;
    double largestDiameter = -1.0, largestLength = -1.0;
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour; contour = NextContour(contour))
    {
      if ((contour->GetStatus() & kContourLeftOut) || contour->IsInternalHole())
        continue;
      const double diameter = contour->GetDiameterOnTess();
      // A diameter of -1 signals a failed computation and ends the walk over this face's contours.
      // Those measured before it are still considered below.
      if (diameter == -1.0)
      {
        if (VyrTrace* print = AlwaysPrint())
          print->TraPrint("Calcul du diam\350tre a \351chou\351");
        break;
      }
      contours.emplace_back(contour, diameter);
      const double length = contour->GetLengthOnTess();
      if (diameter > largestDiameter || (diameter == largestDiameter && length > largestLength))
      {
        largest = contour;
        largestDiameter = diameter;
        largestLength = length;
      }
    }
    for (const auto& [contour, diameter] : contours)
      if (contour != largest && IsValidContour(contour, face, excluded, work))
        kept.push_back({diameter, contour, face, largest});
  }
  // Creation runs from the smallest diameter to the largest, so the smallest contour gets number 1
  // and the largest is created last and becomes the head of the list. The stable sort keeps
  // contours of equal diameter in the order of the face walk, which makes the numbering
  // repeatable.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Kept& a, const Kept& b) { return a.diameter < b.diameter; });
  for (const Kept& k : kept)
    CreateInternalContour(k.contour, k.face, k.largest);
  if (VyrTrace* print = AlwaysPrint())
  {
    print->TraPrint("Number of internal contours in faces :%d\n", _Count);
    print->TraPrint("\nEnd search internal contours CPU:%f (ms)\n\n", VyrQelTimer() - start);
  }
}

// Accepts a contour when it has at least one active boundary edge and no edge that rules it out.
// The work list is supplied by the caller and filled by the boundary query, so its former content
// should not be relied on.
unsigned char
VyrQelTopAreaOperSimplifyInternalContours::IsValidContour(VyrQelTopFaceContour* contour, VyrQelTopFace*,
                                                          const VyrQelListOfTopologicalObject* excluded,
                                                          VyrQelListOfTopologicalObject& work)
{
  VyrQelTopAreaInternalContour::GetCurrentBoundaryEdges(contour, 2, work);
  bool active = false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(work))
  {
    if (!edge)
      continue;
    const int status = edge->GetStatus();
    // Tested before the active bit, so even an inactive edge with this status rejects the contour;
    // the free status below counts only on active edges.
    if (status & kUnconstraint)
      return 0;
    if (!(status & kActive))
      continue;
    if (status & kFree)
      return 0;
    if (excluded)
    {
      // An active edge that borders an excluded domain through one of its uses is enough to refuse
      // the contour.
      VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
      while (VyrQelTopEdgeUse* use = uses.Next())
        if (use->GetDomain() && excluded->Locate(use->GetDomain()) > 0)
          return 0;
    }
    active = true;
  }
  return active ? 1 : 0;
}

// Works in two stages: it first activates the external boundary edges that are inactive, then
// looks for other edges lying on top of boundary edges and inactivates them. The order matters
// because the second stage compares current vertices, which can depend on what was just activated.
// Individual edges that cannot be changed are counted out and do not make the method fail.
HRESULT VyrQelTopAreaOperSimplifyInternalContours::ActivateFacesInternalContours()
{
  if (!_Manager)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!algorithms || !algorithms->GetTopManager() || !modifier)
    return VYR_FAIL("the internal contours need the topology and its modifier");
  if (!_First)
    return S_OK;

  // The edges are gathered before the first activation, so the boundary lists are not being walked
  // while the modifier changes the topology.
  VyrQelListOfTopologicalObject candidates(1);
  for (VyrQelTopAreaInternalContour* record = _First; record; record = record->GetNext())
    for (VyrQelTopologicalObject* object : record->GetListOfBoundaryEdges(0))
      if (object && (object->GetStatus() & kExternal) && !(object->GetStatus() & kActive))
        candidates.Append(object);
  int activated = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(candidates))
  {
    if (VyrQelTopOperActivateEdge::IsTopologicallyActivable(edge) &&
        SUCCEEDED(modifier->ActivateEdge(edge, 0)))
      ++activated;
  }
  AddStat(kContourStats, 1, "EdgesToActivate", candidates.Size());
  AddStat(kContourStats, 2, "ActivatedEdge", activated);
  if (VyrTrace* print = AlwaysPrint())
    print->TraPrint("Number of activated edge : %d/%d\n", candidates.Size(), activated);

  // Edges that run on top of a boundary edge between the same two vertices.
  const double tolerance = _SimplificationSize * kLensTolerance;
  VyrQelListOfTopologicalObject lenses(1);
  for (VyrQelTopAreaInternalContour* record = _First; record; record = record->GetNext())
  {
    VyrQelListOfTopologicalObject& boundary = record->GetListOfBoundaryEdges(0);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(boundary))
    {
      // An edge already marked as a lens is not used to mark its partner. When two coincident
      // edges bound different contours, the first marks the second, and without this test the
      // second would mark the first and both could be inactivated.
      if (!edge || lenses.Locate(edge) > 0)
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      VyrQelListOfTopologicalObject common;
      start->GetCommonObjects(end, VyrQelTopologicalDimension::Edge, common, 0, nullptr);
      // Exactly two edges may join the two vertices, this one and one other. With a third edge the
      // pair would be ambiguous and nothing is done.
      if (common.Size() != 2 || common.Locate(edge) <= 0)
        continue;
      auto* other = static_cast<VyrQelTopEdge*>(common.GetAt(0) == edge ? common.GetAt(1) : common.GetAt(0));
      // IsIn returns a negative value for an edge outside the record. A partner that belongs to
      // the same contour is kept, since removing it would open the boundary.
      if (!other || record->IsIn(other) >= 0)
        continue;
      VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      VyrQelTessCurve* otherCurve = other->GetCurveOnSupport();
      // Sharing both vertices is not enough, the curves have to coincide too. With a
      // simplification size of 5 the tolerance is 0.5, so two edges that bulge apart by more than
      // that remain.
      if (!curve || !otherCurve || !curve->IsEqual(otherCurve, tolerance))
        continue;
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint("Edges confondus edge : %u internedge : %u\n", edge->GetTag(), other->GetTag());
      lenses.Append(other);
    }
  }
  lenses.RemoveDuplicate();
  int inactivated = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(lenses))
  {
    // Activity and feasibility are tested just before each change because the inactivation of an
    // earlier lens may have altered the neighbourhood of this one.
    if (!edge || !edge->IsActive() || !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
      continue;
    VyrQelTopDomain* domain = nullptr;
    if (SUCCEEDED(modifier->InactivateEdge(edge, domain, 0, 1, nullptr)))
      ++inactivated;
  }
  AddStat(kContourStats, 3, "NbLens", lenses.Size());
  AddStat(kContourStats, 4, "InactivatedLens", inactivated);
  if (VyrTrace* print = AlwaysPrint())
    print->TraPrint("Number of inactivated lens : %d/%d\n", lenses.Size(), inactivated);
  return S_OK;
}

// Runs one pass of the search and returns the number of contours recognised in it. Pass 0 takes
// the contours that are not flagged as ignored; later passes take only those of them flagged as
// seeing a thin area. Negative values are errors: -10 without a manager, -1 without the topology
// or its modifier.
int VyrQelTopAreaOperSimplifyInternalContours::RecognizeSmallPattern(int pass)
{
  if (!_Manager)
    return -10;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  if (!algorithms || !algorithms->GetTopManager() || !algorithms->GetModifier())
    return -1;
  if (VyrTrace* print = AlwaysPrint())
  {
    print->TraPrint("\nBegin logo like recognition:\n---------------------------\n");
    print->TraPrint("Number of internal contours: %d\n", _Count);
  }
  const double start = VyrQelTimer();
  int ignored = 0, leftOut = 0, recognised = 0;
  for (VyrQelTopAreaInternalContour* record = _First; record; record = record->GetNext())
  {
    // The lists are emptied for all records, even for those the pass then ignores, so edges
    // gathered before the topology changed are not used again.
    record->GetListOfBoundaryEdges(0).RemoveAll();
    record->ResetListOfInternalEdges();
    if (record->IsFlagged(kIgnoredFlags))
      ++ignored;
    else if (pass > 0 && !record->IsFlagged(VyrQelTopInternalContourSeeThinArea))
    {
      ++ignored;
      ++leftOut;
    }
    else if (record->SearchLogoLikePattern(pass))
      ++recognised;
  }
  // Only passes 0 to 3 have a slot. Contours skipped for their flags still count as treated, while
  // those without a thin area do not: of 10 records with 3 flagged and 4 others left out in pass
  // 1, the stored value is 6.
  if (pass >= 0 && pass < 4)
    _TreatedPerPass[pass] = _Count - leftOut;
  if (VyrTrace* print = AlwaysPrint())
  {
    print->TraPrint("\nNumber of internal contour ignored: %d\n", ignored);
    print->TraPrint("Number of logo like identified: %d/%d \n", recognised, _Count);
    print->TraPrint("\nEnd logo like recognition : %f (ms)\n\n", VyrQelTimer() - start);
  }
  return recognised;
}

// Returns 1 when the edge list of each record still in play is valid, and 0 at the first that is
// not. Inactive and logo-like records are exempt, as their lists are no longer used for locking.
unsigned char VyrQelTopAreaOperSimplifyInternalContours::Check()
{
  for (VyrQelTopAreaInternalContour* record = _First; record; record = record->GetNext())
    if (!record->IsFlagged(VyrQelTopInternalContourInactive | VyrQelTopInternalContourLogoLike) &&
        !record->CheckListOfEdges())
      return 0;
  return 1;
}

// The values are deleted before the map is reset, since resetting it would lose the last pointers
// to the pairs. To be called before the map is filled for another contour and on each exit after
// it was filled.
void VyrQelTopAreaOperSimplifyInternalContours::ResetMapOfEdgesInExtThinArea(VyrQelMapPtrToPtr& map)
{
  for (int i = 0; i < map.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (map.GetElement(i, key, value))
      delete static_cast<ExternalEdge*>(value);
  }
  map.Reset();
}

// Decides for each remaining contour whether its edges are locked for good, for the run or not at
// all. GetContourProperties measures the surroundings, and then either LockContour applies its
// lock status or the mean angle decides here. The lists are checked before anything is locked.
HRESULT VyrQelTopAreaOperSimplifyInternalContours::LockFacesInternalContours()
{
  if (!_Manager)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  if (!algorithms || !algorithms->GetTopManager() || !algorithms->GetModifier())
    return VYR_FAIL("the internal contours need the topology and its modifier");
  if (VyrTrace* print = AlwaysPrint())
  {
    print->TraPrint("\nBegin lock internal contour:\n---------------------------\n");
    print->TraPrint("Number of internal contours: %d\n", _Count);
  }
  if (!_First)
    return S_OK;
  const double start = VyrQelTimer();
  // A recognition pass empties the edge lists of the contours it leaves out or ignores and does not
  // fill them again. Such a list was never computed rather than gone stale, and taken for a stale
  // one it would fail the check below and leave every contour unlocked: it is computed here first.
  for (VyrQelTopAreaInternalContour* record = _First; record; record = record->GetNext())
    if (!record->IsFlagged(VyrQelTopInternalContourInactive | VyrQelTopInternalContourLogoLike))
      record->GetListOfBoundaryEdges(0);
  if (!Check())
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "Invalid listOfExternalEdges\n", E_FAIL);

  // One map serves all the contours in turn; it is emptied before each measurement, so LockContour
  // sees only the pairs of its own contour.
  VyrQelMapPtrToPtr externalEdges(152, 100);
  for (VyrQelTopAreaInternalContour* record = _First; record; record = record->GetNext())
  {
    if (record->IsFlagged(kNotLocked) || !record->GetTopFace() || !record->GetFaceContour())
      continue;
    // Checked again for each contour, not just once before the loop, so a list that became invalid
    // meanwhile stops the locking. The pairs of the previous contour are freed before leaving.
    if (!Check())
    {
      ResetMapOfEdgesInExtThinArea(externalEdges);
      return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "Invalid listOfExternalEdges\n", E_FAIL);
    }
    ++_Treated;
    VyrQelListOfTopologicalObject& boundary = record->GetListOfBoundaryEdges(0);
    if (boundary.Size() == 0)
      record->GetListOfBoundaryEdges(1);

    // A vertex met more than twice along the contour: the contour touches itself.
    VyrQelListOfTopologicalObject vertices;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(boundary))
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      object->GetCurrentVertices(a, b);
      vertices.Append(a);
      vertices.Append(b);
    }
    const int gathered = vertices.Size();
    vertices.RemoveDuplicate();
    // On a simple loop each vertex is met twice: four edges give 8 entries and 4 distinct
    // vertices, and 2 * 4 is not below 8. Two loops of three edges touching in one vertex give 12
    // entries and 5 distinct vertices, and 10 < 12 leaves the contour unlocked.
    if (2 * vertices.Size() < gathered)
    {
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint("il y a des vertex de degre 3 ou plus dans le contour numero %u \n",
                        record->GetFaceContour()->GetTag());
      ++_Degree3Vertex;
      continue;
    }

    ResetMapOfEdgesInExtThinArea(externalEdges);
    ContourProperties properties;
    if (FAILED(GetContourProperties(record->GetTopFace(), boundary,
                                    record->GetFaceContour()->GetLengthOnTess(), properties, externalEdges)))
      continue;
    if (properties.seesExternalArea && properties.meanAngle < 0.0)
      continue;
    // Without a usable area outside the contour there is no mean angle to judge by, so the lock
    // status decides; a status of 0 leaves the edges as they are.
    if (!properties.seesExternalArea)
    {
      ++_NoExternalArea;
      LockContour(record, properties, externalEdges);
      continue;
    }
    if (properties.fillet)
    {
      ++_Fillet;
      LockContour(record, properties, externalEdges);
      continue;
    }
    const unsigned tag = record->GetFaceContour()->GetTag();
    if (properties.meanAngle > kFlatContour)
    {
      ++_FlatAngle;
      // A mean of 120 locks the contour for the run without further question. At 150 it is locked
      // only if the check of the face boundary edges fails; otherwise the contour stays free.
      if (properties.meanAngle <= kVeryFlatContour || !_Manager->CheckFacesBoundaryEdges(record))
      {
        for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(boundary))
          LockEdge(object, kLockedForRun, kLockedForGood, false);
        if (VyrTrace* print = TopologyPrint())
          print->TraPrint("Contour numero %u locke temporairement \n", tag);
      }
    }
    else
    {
      ++_SharpAngle;
      // Only active edges are locked for good here, unlike the flat case above, which goes through
      // the whole boundary.
      for (VyrQelTopologicalObject* object : boundary)
        if (object && (object->GetStatus() & kActive))
          LockEdge(static_cast<VyrQelTopEdge*>(object), kLockedForGood, kLockedForRun, false);
      if (VyrTrace* print = TopologyPrint())
        print->TraPrint("Contour numero %u locke de mani\350re permanente \n", tag);
    }
  }
  ResetMapOfEdgesInExtThinArea(externalEdges);
  if (VyrTrace* print = AlwaysPrint())
  {
    print->TraPrint("LOCK_INTERNAL_CONTOUR_FACES ---- NbCI: %d \n", _Count);
    print->TraPrint("LOCK_INTERNAL_CONTOUR_FACES ---- NbCITraites: %d \n", _Treated);
    print->TraPrint("LOCK_INTERNAL_CONTOUR_FACES ---- ZmExt=FALSE: %d \n", _NoExternalArea);
    print->TraPrint("LOCK_INTERNAL_CONTOUR_FACES ---- NbFillet: %d \n", _Fillet);
    print->TraPrint("LOCK_INTERNAL_CONTOUR_FACES ---- AnglePlat: %d \n", _FlatAngle);
    print->TraPrint("LOCK_INTERNAL_CONTOUR_FACES ---- AngleVif: %d \n", _SharpAngle);
    print->TraPrint("LOCK_INTERNAL_CONTOUR_FACES ---- Vertex de degres 3: %d \n", _Degree3Vertex);
    print->TraPrint("End lock internal contour : %f (ms)\n", VyrQelTimer() - start);
  }
  return S_OK;
}

// Translates the lock status into edge flags: 0 does nothing, 1 locks for good, 2 locks for the
// run, and other values decide edge by edge from the opposite edge recorded in the map. The map is
// only read here; its pairs stay with the caller.
void VyrQelTopAreaOperSimplifyInternalContours::LockContour(VyrQelTopAreaInternalContour* record,
                                                            const ContourProperties& properties,
                                                            VyrQelMapPtrToPtr& externalEdges)
{
  if (properties.lockStatus == 0)
    return;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(record->GetListOfBoundaryEdges(0)))
  {
    if (!edge)
      continue;
    TraceLockTarget(edge, true);
    if (properties.lockStatus == 1)
      SetLock(edge, kLockedForGood, kLockedForRun);
    else if (properties.lockStatus == 2)
      SetLock(edge, kLockedForRun, kLockedForGood);
    else
    {
      void* value = nullptr;
      // An edge without a recorded pair had no sufficiently long stretch of area outside, and it
      // is left unlocked in this mode.
      if (externalEdges.Lookup(edge, value) < 0 || !value)
        continue;
      const auto* external = static_cast<const ExternalEdge*>(value);
      VyrQelTopEdge* opposite = external->opposite;
      // With no opposite edge, this one is kept for good. If the opposite edge is constrained,
      // lacks the kDouble bit or is itself locked for good, this one is locked for the run only.
      if (!opposite)
        edge->SetFlag(kLockedForGood);
      else if ((opposite->GetStatus() & kConstraint) || !(opposite->GetStatus() & kDouble) ||
               (opposite->GetStatus() & kLockedForGood))
        edge->SetFlag(kLockedForRun);
      else
      {
        const double a = edge->GetAngleBetweenFaces();
        const double b = opposite->GetAngleBetweenFaces();
        // The comparison needs an area and two positive angles; when one of them is missing the
        // edge is locked for good.
        if (!external->area || !(a > 0.0) || !(b > 0.0))
          edge->SetFlag(kLockedForGood);
        else if (Degrees(a) <= kSharpFaces || Degrees(b) <= kSharpFaces)
          SetLock(edge, kLockedForGood, kLockedForRun);
        else
        {
          double cosAngle = 1.0;
          // When both angles are above 80 degrees, only configuration 1 of the area locks the
          // edge; for other configurations it remains free.
          if (external->area->IdentifyAngleConfiguration(cosAngle) == 1)
            edge->SetFlag(kLockedForGood);
        }
      }
    }
  }
  if (VyrTrace* print = TopologyPrint())
    print->TraPrint("Contour number %u locked\n", record->GetFaceContour()->GetTag());
}

// Measures the contour in three steps: it splits the uses of the boundary edges into outside and
// inside, averages the face angles over the areas outside, and looks for a fillet that has the
// contour on one of its main sides. Finding one switches seesExternalArea off and sets the lock
// status from the state of the fillet's other side. The external pairs it allocates pass to the
// caller's map.
HRESULT VyrQelTopAreaOperSimplifyInternalContours::GetContourProperties(
    VyrQelTopFace* face, VyrQelListOfTopologicalObject& boundary, double, ContourProperties& properties,
    VyrQelMapPtrToPtr& externalEdges)
{
  properties = ContourProperties();
  const double size = _SimplificationSize;
  struct Split
  {
    VyrQelTopEdge* edge;
    VyrQelTopEdgeUse* faceSide;
    VyrQelTopEdgeUse* other;
  };
  std::vector<Split> splits;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(boundary))
  {
    VyrQelTopEdgeUse* faceSide = nullptr;
    VyrQelTopEdgeUse* other = nullptr;
    bool found = false;
    if (!edge || !SplitUses(edge, face, faceSide, other, found))
      continue;
    // The edge has two uses but neither sees the face alone, so outside and inside cannot be told
    // apart. The whole contour fails and the caller leaves it unlocked.
    if (!found)
    {
      if (VyrTrace* print = AlwaysPrint())
        print->TraPrint("Aucune edgeUse cote externe du contour interne ne voit la face numero %u \n",
                        face->GetTag());
      return VYR_FAIL("no use of a boundary edge lies on the face outside the contour");
    }
    splits.push_back({edge, faceSide, other});
  }

  double total = 0.0, sum = 0.0;
  for (const Split& split : splits)
  {
    VyrQelArrayOfPtr areas;
    _Manager->GetAreasOnEdgeUse(split.faceSide, &areas, 1);
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(areas))
    {
      if (!area)
        continue;
      // The area has two sides, and 3 - side gives the other one. If the use is on neither side,
      // the default of 2 is caught by the comparison below and the area is skipped.
      const int side = area->GetEdgeUse(1) == split.faceSide ? 1 : 2;
      VyrQelTopEdgeUse* opposite = area->GetEdgeUse(3 - side);
      if (!opposite || area->GetEdgeUse(side) != split.faceSide)
        continue;
      const double stretch =
          std::fabs(area->GetPtOnArea(side, 2)->GetAbscissa() - area->GetPtOnArea(side, 1)->GetAbscissa());
      // Added before the length test, so short stretches weigh in the divisor without adding to
      // the angle sum. With a size of 10, stretches of 9 at 120 degrees and 0.5 give 1080 / 9.5,
      // about 113.7.
      total += stretch;
      if (stretch < kCoveredStretch * size)
        continue;
      void* old = nullptr;
      // Each edge has one pair in the map. A later area on the same edge replaces the earlier one,
      // whose pair is deleted first so that it does not leak.
      if (externalEdges.Lookup(split.edge, old) >= 0)
      {
        delete static_cast<ExternalEdge*>(old);
        externalEdges.ModifyValue(split.edge, new ExternalEdge{opposite->GetEdge(), area});
      }
      else
        externalEdges.Add(split.edge, new ExternalEdge{opposite->GetEdge(), area});
      properties.seesExternalArea = true;
      const double length = split.edge->GetLengthOnTess();
      // About one sample for each simplification size, and never fewer than two: with a size of
      // 10, a length of 25 gives 3 and a length of 5 gives 1, raised to 2.
      const int samples = std::max(2, static_cast<int>(length / size + 1.0));
      double minimum = 0.0, maximum = 0.0, mean = 0.0;
      if (SUCCEEDED(split.edge->GetAngleBetweenFaces(samples, minimum, maximum, mean, kAngleStep * size, 1,
                                                     nullptr, nullptr, 0)) &&
          mean >= 0.0)
        sum += Degrees(mean) * stretch;
    }
  }
  // With no stretch at all there is nothing to average, and the division is avoided by reporting
  // that no external area is seen.
  if (total > 0.0)
    properties.meanAngle = sum / total;
  else
    properties.seesExternalArea = false;

  // The fillet that bounds the contour, the first found along its edges.
  VyrQelTopFilletManager* fillets = _Manager->GetTopManagerAlgorithms()->GetFilletManager();
  for (const Split& split : splits)
  {
    if (!fillets || properties.fillet)
      break;
    VyrQelArrayOfPtr connected;
    // The fillet is looked for from the use on the inner side of the contour, not from the one on
    // the face.
    fillets->GetConnectedFillets(split.other, &connected);
    for (VyrQelTopFillet* fillet : VyrTyped<VyrQelTopFillet>(connected))
    {
      VyrQelTopWire* sides[2] = {nullptr, nullptr};
      int orientations[2] = {0, 0};
      if (!fillet || FAILED(fillet->GetMainSides(sides, orientations)))
        continue;
      bool holds = false;
      for (VyrQelTopWire* wire : sides)
      {
        VyrQelListOfTopologicalObject edges;
        // Being connected to the use is not enough: the boundary edge has to lie on one of the
        // fillet's two main sides.
        if (wire && SUCCEEDED(wire->GetCurrentEdges(3, &edges)) && edges.Locate(split.edge) > 0)
          holds = true;
      }
      // The wires handed out by GetMainSides belong to this code and are freed before the break
      // below, which would otherwise skip it.
      delete sides[0];
      delete sides[1];
      if (holds)
      {
        properties.fillet = fillet;
        // Makes the caller go by the lock status computed below and not by the mean angle, even if
        // areas were found outside.
        properties.seesExternalArea = false;
        break;
      }
    }
  }

  if (!properties.fillet)
    return S_OK;
  // A fillet that does not report a loop cannot be followed around the whole contour, so the
  // contour is locked for good.
  if (properties.fillet->IsLoop(0) != 1)
    return properties.lockStatus = 1, S_OK;
  VyrQelTopWire* sides[2] = {nullptr, nullptr};
  int orientations[2] = {0, 0};
  properties.fillet->GetMainSides(sides, orientations);
  // The main sides are read a second time and owned here, so the several returns below all free
  // them.
  const std::unique_ptr<VyrQelTopWire> own0(sides[0]), own1(sides[1]);
  int mine = -1;
  // The contour must match one complete side of the fillet. If neither side matches, or the
  // opposite side is missing, the status becomes 1.
  for (int k = 0; k < 2 && mine < 0; ++k)
    if (sides[k] && sides[k]->IsSame(3, boundary))
      mine = k;
  if (mine < 0 || !sides[1 - mine])
    return properties.lockStatus = 1, S_OK;
  VyrQelListOfTopologicalObject otherEdges;
  sides[1 - mine]->GetCurrentEdges(3, &otherEdges);
  bool free = false;
  for (VyrQelTopologicalObject* object : otherEdges)
  {
    const int status = object ? object->GetStatus() : 0;
    // One edge on the opposite side that is unconstrained, has the kDouble bit and is not locked
    // for good is enough to make that side count as free to change.
    if (object && !(status & kConstraint) && (status & kDouble) && !(status & kLockedForGood))
      free = true;
  }
  // A free opposite side allows a decision edge by edge, which needs the recorded pairs; with an
  // empty map the contour is simply locked for good.
  if (free)
    return properties.lockStatus = externalEdges.Count() > 0 ? 3 : 1, S_OK;
  VyrQelListOfTopologicalObject ownEdges;
  sides[mine]->GetCurrentEdges(3, &ownEdges);
  // The opposite side cannot give way, so the contour is locked for good unless an area lies on
  // the inner use of one of its edges. In that case the status drops to 0 and the contour is left
  // free.
  properties.lockStatus = 1;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(ownEdges))
  {
    VyrQelTopEdgeUse* faceSide = nullptr;
    VyrQelTopEdgeUse* other = nullptr;
    bool found = false;
    if (!edge || !SplitUses(edge, face, faceSide, other, found) || !found)
      continue;
    VyrQelArrayOfPtr areas;
    _Manager->GetAreasOnEdgeUse(other, &areas, 1);
    if (areas.Size() > 0)
    {
      properties.lockStatus = 0;
      break;
    }
  }
  return S_OK;
}

// Walks the records once to count flags, iterations and logo measures, then writes them in three
// groups. It should run after the recognition passes and the activation, whose results it reports.
void VyrQelTopAreaOperSimplifyInternalContours::WriteStats()
{
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = topology ? topology->GetMeshSpecs() : nullptr;
  if (!specs)
    return;
  const double topologySize = specs->GetMaxSize();
  int byIteration[6] = {0, 0, 0, 0, 0, 0};
  int maxIteration = 0, logos = 0, tooSmallLogos = 0, tooBigLogos = 0, underRatio = 0;
  int near = 0, tooSmall = 0, tooBig = 0, flat = 0, inactive = 0, ignored = 0, seeThinArea = 0;
  // The minimum starts at 2, so that value is written when no logo was found.
  double minRatio = 2.0, ratioSum = 0.0, maxDiameter = 0.0;
  for (VyrQelTopAreaInternalContour* record = _First; record; record = record->GetNext())
  {
    const int iteration = record->GetIter();
    // Iterations above 5 have no column of their own and show only in the maximum.
    if (iteration >= 0 && iteration <= 5)
      ++byIteration[iteration];
    maxIteration = std::max(maxIteration, iteration);
    if (record->IsFlagged(VyrQelTopInternalContourLogoLike))
    {
      ++logos;
      const double ratio = record->GetRatio();
      minRatio = std::min(minRatio, ratio);
      ratioSum += ratio;
      if (ratio < kSmallRatio)
        ++underRatio;
      const double diameter = record->GetFaceContour()->GetDiameterOnTess();
      maxDiameter = std::max(maxDiameter, diameter);
      if (record->IsFlagged(VyrQelTopInternalContourTooBig))
      {
        // Both divisions in the trace are guarded, so a missing largest contour or a topology size
        // of 0 prints a ratio of 0.
        const double largest =
            record->GetLargestContour() ? record->GetLargestContour()->GetDiameterOnTess() : 0.0;
        if (VyrTrace* print = AlwaysPrint())
          print->TraPrint("Logo too big diameter=%f limite=%f, ratio=%f limite=%f, faceContour=%u, face=%u\n",
                          diameter, 2.0 * topologySize, largest > 0.0 ? diameter / largest : 0.0,
                          topologySize > 0.0 ? _SimplificationSize / topologySize : 0.0,
                          record->GetFaceContour()->GetTag(), record->GetTopFace()->GetTag());
        ++tooBigLogos;
      }
      if (record->IsFlagged(VyrQelTopInternalContourTooSmall))
        ++tooSmallLogos;
    }
    near += record->IsFlagged(VyrQelTopInternalContourNearFromFaceBoundary) ? 1 : 0;
    tooSmall += record->IsFlagged(VyrQelTopInternalContourTooSmall) ? 1 : 0;
    tooBig += record->IsFlagged(VyrQelTopInternalContourTooBig) ? 1 : 0;
    flat += record->IsFlagged(VyrQelTopInternalContourIsFlat) ? 1 : 0;
    inactive += record->IsFlagged(VyrQelTopInternalContourInactive) ? 1 : 0;
    ignored += record->IsFlagged(VyrQelTopInternalContourLogoIgnored) ? 1 : 0;
    seeThinArea += record->IsFlagged(VyrQelTopInternalContourSeeThinArea) ? 1 : 0;
  }
  // The mean is taken over the logo-like contours alone, not over all records.
  const double meanRatio = logos > 0 ? ratioSum / logos : 0.0;
  // Tested after the walk, so the traces of logos that are too big are printed even when
  // statistics are off.
  if (!Stats())
    return;
  AddStat(kLogoStats, 1, "NbLogo", logos);
  AddStat(kLogoStats, 2, "NbLogoTooSmall", tooSmallLogos);
  AddStat(kLogoStats, 3, "NbLogoInactive", inactive);
  AddStat(kLogoStats, 4, "NbLogoIgnored", ignored);
  AddStat(kLogoStats, 5, "MinRatioArea", minRatio, "MIN");
  AddStat(kLogoStats, 6, "NbUnderRatioMin", underRatio);
  AddStat(kLogoStats, 7, "NbLogoTooBig", tooBigLogos);
  AddStat(kLogoStats, 8, "NbLogoFlat", flat);
  AddStat(kLogoStats, 9, "MaxIter", maxIteration, "MAX");
  AddStat(kLogoStats, 10, "MaxDiameter", maxDiameter, "MAX");
  AddStat(kLogoStats, 11, "MeanRatioArea", meanRatio, "AVERAGE");
  const char* treated[4] = {"Treated1stPass", "Treated2ndPass", "Treated3rdPass", "Treated4thPass"};
  for (int i = 0; i < 4; ++i)
    AddStat(kIterationStats, i + 1, treated[i], _TreatedPerPass[i]);
  const char* iterations[6] = {"NbIter0", "NbIter1", "NbIter2", "NbIter3", "NbIter4", "NbIter5"};
  // Starts at column 5 because the four passes above took columns 1 to 4 of the same group.
  for (int i = 0; i < 6; ++i)
    AddStat(kIterationStats, i + 5, iterations[i], byIteration[i]);
  // Columns 1 to 4 of this group are written by ActivateFacesInternalContours, so the numbering
  // continues at 5.
  AddStat(kContourStats, 5, "NbInternalContour", _Count);
  AddStat(kContourStats, 6, "NbInternalContourSeeThinArea", seeThinArea);
  AddStat(kContourStats, 7, "NbInternalContourNearBound", near);
  AddStat(kContourStats, 8, "NbInternalContourIsTooBig", tooBig);
  AddStat(kContourStats, 9, "NbInternalContourTooSmall", tooSmall);
}

// Does nothing without a trace object. Records appear from the head of the list, which is the
// reverse of their creation order as long as new ones are linked in front.
void VyrQelTopAreaOperSimplifyInternalContours::Dump()
{
  VyrTrace* print = AlwaysPrint();
  if (!print)
    return;
  print->TraPrint(" \n******* Begin List Of internal contour dump ***********\n");
  print->TraPrint("Number of internal contours:%d\n", _Count);
  for (VyrQelTopAreaInternalContour* record = _First; record; record = record->GetNext())
    record->Dump(0);
  print->TraPrint(" ******* End   List of internal contour dump ***********\n");
}

// The modifier's edits as the simplification makes them: each framed by the upkeep of the thin
// areas, so that the areas follow the topology through every recorded operator.
#include "VyrQelTopAreaOperTools.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopAreaSimplificationServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

using Services = VyrQelTopAreaSimplificationServices;

namespace
{
// Full activity needs both bits. ActivateEdge accepts an edge that has kExternal without kActive,
// and InactivateVertex has nothing to do for a vertex without kExternal.
constexpr int kFullyActive = 0x1 | 0x2;
constexpr int kActive = 0x1;
constexpr int kExternal = 0x2;
constexpr double kDegenerateLengthRatio = 1e-6;  // of the scale factor: an edge this short is cut at its middle
constexpr double kMiddle = 0.5;
constexpr double kNoAngleTest = 1e-6;             // degrees: a limit up to this skips the angle test
constexpr double kFlatFaceAngle = 180.0;          // degrees between the faces of a flat edge
constexpr double kSharpFaceAngle = 120.0;         // degrees: above it the angle is measured along the edge
constexpr double kSplitToleranceRatio = 0.001;    // of the topology size, for the new edges across a domain
constexpr double kDetourRatio = 6.0;              // a new edge longer than this times the chord is refused
constexpr double kSmallEdgeAngleLimit = 100.0;    // degrees, for the dangling micro edges
// 0.6 of a half turn is 108 degrees: InactivateSmallEdges merges two edges at 150 degrees and
// leaves a corner of 90.
constexpr double kFlatVertexRatio = 0.6;          // of a half turn: a vertex flatter than this merges away

double ToDegrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Silent when there is no trace stream. The format must hold exactly one %u here, and two in the
// overload below.
void Print(const char* format, unsigned tag)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, tag);
}

void Print(const char* format, unsigned first, unsigned second)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint(format, first, second);
}

bool IsFullyActive(const VyrQelTopologicalObject* object)
{
  // A null object counts as not active, so callers may pass a vertex without testing it first.
  return object && (object->GetStatus() & kFullyActive) == kFullyActive;
}

VyrQelTopManagerAlgorithms* AlgorithmsOf(VyrQelTopAreaManager* manager) { return manager->GetTopManagerAlgorithms(); }

// The areas of the domains an edit changes, taken off their lists before it and put back after
// it; put back on every way out, once taking them off succeeded.
class DetachedAreas
{
public:
  explicit DetachedAreas(VyrQelTopAreaManager* manager) : _Manager(manager) {}
  ~DetachedAreas()
  {
    if (_Detached)
      Restore();
  }
  // A copy would put the same areas back a second time when it is destroyed.
  DetachedAreas(const DetachedAreas&) = delete;
  DetachedAreas& operator=(const DetachedAreas&) = delete;

  // May be called for several domains in turn: the areas gather in one array and a single Restore
  // puts them all back. If a later domain fails, the flag set by an earlier one stays, so the
  // earlier areas still return.
  HRESULT Detach(VyrQelTopDomain* domain)
  {
    const HRESULT result = Services::UpdateAreasOnDomainModification(true, _Manager, domain, &_Areas);
    if (SUCCEEDED(result))
      _Detached = true;
    return result;
  }
  HRESULT Restore()
  {
    // Cleared before the call, so that the destructor does not try again when the restoration
    // itself fails.
    _Detached = false;
    return Services::UpdateAreasOnDomainModification(false, _Manager, nullptr, &_Areas);
  }

private:
  VyrQelTopAreaManager* _Manager;
  VyrQelArrayOfPtr _Areas;
  bool _Detached = false;
};

// The edge that an edit cuts and its uses, held until the areas on it have followed the cut. A
// merged edge cut outside an undo record is deleted by the cut itself, and the positions of its
// areas still name its uses: they must stay readable until the positions have moved to the pieces.
class HeldEdge
{
public:
  explicit HeldEdge(VyrQelTopEdge* edge) : _Edge(edge)
  {
    // One reference is taken on the edge and one on each use, and the vector remembers exactly
    // which uses to release. The chain itself cannot serve for that, since the cut may change it.
    _Edge->AddRef();
    for (VyrQelTopEdgeUse* use = _Edge->GetFirstUse(); use; use = use->GetNextRadial())
    {
      use->AddRef();
      _Uses.push_back(use);
    }
  }
  ~HeldEdge()
  {
    // A use that only this holds leaves the edge's chain as it goes.
    for (VyrQelTopEdgeUse* use : _Uses)
      use->Release();
    // Released last: a use that goes away above still has to leave the chain of a living edge.
    _Edge->Release();
  }
  // A copy would release references that it never took.
  HeldEdge(const HeldEdge&) = delete;
  HeldEdge& operator=(const HeldEdge&) = delete;

private:
  VyrQelTopEdge* _Edge;
  std::vector<VyrQelTopEdgeUse*> _Uses;
};

// After a cut that the modifier refused, the areas of the edge taken off their domains before it go
// back: the topology is as it was, and so are the lists.
void RestoreAfterRefusedCut(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge)
{
  // The areas are found through the edge's own list, so just the domain is given to put them back
  // into. Deleted areas and those without a domain are passed over.
  if (const VyrQelArrayOfPtr* list = manager->GetAreasOnEdge(edge))
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*list))
      if (area && !area->IsDeleted() && area->GetDomain())
        manager->InsertInList(area, nullptr, area->GetDomain());
}

// Activation of one vertex inside a merged edge, with the areas carried over the cut it makes.
HRESULT ActivateVertexInWire(VyrQelTopAreaManager* manager, VyrQelTopVertex* vertex, VyrQelTopEdge*& first,
                             VyrQelTopEdge*& second, VyrQelArrayOfPtr* modifiedAreas,
                             VyrQelListOfTopologicalObject* modifiedEdges)
{
  VyrQelTopManagerAlgorithms* algorithms = AlgorithmsOf(manager);
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!modifier || !topology)
    return VYR_FAIL("the thin-area manager has no modifier or topology");
  const unsigned tag = vertex->GetTag();

  // A vertex inside a merged edge is activated by cutting that edge, so its areas need the update
  // before and after. Without a merged edge there is nothing to carry over, and the activation
  // goes straight to the modifier.
  VyrQelTopEdgeWire* wire = vertex->GetCurrentEdgeWire();
  // Optional because there may be no merged edge. It lives until the function returns, and so past
  // the second area update, which still reads the uses of the edge that was cut.
  std::optional<HeldEdge> held;
  double abscissa = 0.0;
  if (wire)
  {
    VyrQelTessCurve* curve = wire->GetCurveOnSupport();
    if (!curve)
      return VYR_FAIL("the merged edge of a vertex to activate has no curve");
    double xyz[3];
    double closest[3];
    double distance = 0.0;
    vertex->GetCurrentCoor(xyz);
    // The vertex is projected on the merged curve to find where the cut will fall. The same
    // abscissa goes to the updates before and after the cut, so both speak of the same place.
    curve->ClosestPoint(xyz, closest, abscissa, distance);
    held.emplace(wire);
    const HRESULT cut = Services::UpdateAreasOnEdgeCut(true, manager, wire, abscissa, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr);
    if (FAILED(cut))
    {
      Print("-ActivateVertex: UpdateAreasOnEdgeCut failed avant Activation pour le Vertex %u \n", tag);
      return cut;
    }
  }
  else
  {
    // Without a merged edge, activation is accepted only on a support that is not a solid and that
    // has external contours.
    VyrQelListOfTopologicalObject* external = topology->GetExternalContours();
    if (topology->GetSupportDimension() == 3 || !external || external->IsEmpty())
      return VYR_FAIL("a vertex to activate lies in no merged edge");
  }

  if (FAILED(modifier->ActivateVertex(vertex, first, second)))
  {
    Print("-ActivateVertex: ActivateVertex failed pour le Vertex %u \n", tag);
    // The first update took areas off their domains only if there was a merged edge, so only then
    // is there something to put back.
    if (wire)
      RestoreAfterRefusedCut(manager, wire);
    return VYR_FAIL("the modifier could not activate the vertex");
  }
  if (wire)
  {
    const HRESULT cut = Services::UpdateAreasOnEdgeCut(false, manager, wire, abscissa, vertex, first, second,
                                                       modifiedEdges, modifiedAreas);
    if (FAILED(cut))
    {
      Print("-ActivateVertex: UpdateAreasOnEdgeCut failed avec Activation pour le Vertex %u \n", tag);
      return cut;
    }
  }
  return S_OK;
}

// Activates an end vertex of an edge to activate, when it is not fully active yet.
HRESULT ActivateEnd(VyrQelTopAreaManager* manager, VyrQelTopVertex* vertex, VyrQelArrayOfPtr* modifiedAreas,
                    VyrQelListOfTopologicalObject* modifiedEdges)
{
  if (IsFullyActive(vertex))
    return S_OK;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  const HRESULT result = ActivateVertexInWire(manager, vertex, first, second, modifiedAreas, modifiedEdges);
  if (FAILED(result))
    return result;
  // The status decides, not the answer alone: an activation that reports success but leaves one of
  // the two bits unset is still a failure for the edge that needs this end. The two pieces of the
  // cut are of no use here.
  return IsFullyActive(vertex) ? S_OK : E_FAIL;
}

// The angle between the faces at an edge, in degrees: 180 where the edge is flat. On a solid, an
// edge whose faces give no dihedral (a non-manifold edge, or faces without normals) keeps the
// negative measure, so that any angle limit refuses it.
double FaceAngle(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge, const VyrQelTopManager* topology)
{
  double angle = kFlatFaceAngle;
  if (topology->GetSupportDimension() == 3)
  {
    // The measure is turned round so that flat gives 180: 50 degrees between the faces becomes 130
    // and 90 stays 90. The first is above 120 and is measured again along the edge, the second
    // stands as it is.
    angle = ToDegrees(edge->GetAngleBetweenFaces());
    if (angle >= 0.0)
      angle = std::fabs(kFlatFaceAngle - angle);
  }
  if (angle > kSharpFaceAngle)
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    // Where the faces cannot be sampled along the edge (an edge that is not double) the angle at
    // the edge stands: a mean of 0 would refuse every edge of a flat sheet.
    if (SUCCEEDED(VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(edge, manager, nullptr, nullptr,
                                                                                minimum, maximum, mean, 1, -1.0, 0)))
      angle = mean;
  }
  return angle;
}

// The domains of the uses of an edge, each once in the order of the uses.
std::vector<VyrQelTopDomain*> DomainsOfUses(const VyrQelTopEdge* edge)
{
  std::vector<VyrQelTopDomain*> domains;
  VyrQelTopDomain* previous = nullptr;
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomain* domain = use->GetDomain();
    // A domain equal to that of the use just before is dropped, so an edge with both its uses in
    // one domain yields that domain once, and its areas are not detached twice.
    if (domain && domain != previous)
      domains.push_back(domain);
    previous = domain;
    // A chain that closes on its first use must end the walk, just as a null link does.
    if (use->GetNextRadial() == edge->GetFirstUse())
      break;
  }
  return domains;
}

bool HasUseInDomain(const VyrQelTopEdge* edge, const VyrQelTopDomain* domain)
{
  for (VyrQelTopDomain* own : DomainsOfUses(edge))
    if (own == domain)
      return true;
  return false;
}

bool Joins(VyrQelTopEdge* edge, const VyrQelTopVertex* a, const VyrQelTopVertex* b)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // The direction of the edge does not matter, so both orders of the ends are accepted.
  return (start == a && end == b) || (start == b && end == a);
}

double Chord(const VyrQelTopVertex* a, const VyrQelTopVertex* b)
{
  double p[3];
  double q[3];
  a->GetCoor(p);
  b->GetCoor(q);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// The edge between two vertices of a domain: an existing short one activated, or a new one.
HRESULT JoinVertices(VyrQelTopModifier* modifier, const VyrQelTopGlobalSpecifications* specifications,
                     VyrQelTopVertex* a, VyrQelTopVertex* b, VyrQelTopDomain* domain, double maxReuseLength,
                     VyrQelTopEdge*& edge)
{
  // First looks for an edge that already joins the two vertices in this domain and is short
  // enough, then lets the modifier create one. On failure the output stays null.
  edge = nullptr;
  VyrQelListOfTopologicalObject common;
  const HRESULT found = a->GetCommonObjects(b, VyrQelTopologicalDimension::Edge, common, 0, nullptr);
  if (FAILED(found))
    return found;
  VyrQelTopEdge* reused = nullptr;
  for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(common))
  {
    // The bound is strict: with maxReuseLength 5, edges of 3 and 4 are candidates and one of 5 is
    // not. The shortest wins, here the 3. A bound of 0 therefore always leads to a new edge.
    if (!candidate || candidate->GetLengthOnTess() >= maxReuseLength || !HasUseInDomain(candidate, domain))
      continue;
    if (!reused || candidate->GetLengthOnTess() < reused->GetLengthOnTess())
      reused = candidate;
  }
  if (reused)
  {
    // An edge that is already active is taken as it is; activating it is needed only when the bit
    // is missing.
    if (!(reused->GetStatus() & kActive))
    {
      const HRESULT activated = modifier->ActivateEdge(reused, 0);
      if (FAILED(activated))
      {
        Print("-CreateSplitEdge failed (ActivateEdge KO) pour l'edge: %u\n", reused->GetTag());
        return activated;
      }
    }
    edge = reused;
    return S_OK;
  }

  VyrRawColl<double> coordinates;
  VyrQelListOfTopologicalObject created;
  // The tolerance follows the maximum size of the specifications: a size of 10 gives 0.01.
  const HRESULT made = modifier->CreateEdgesFromVertices(a, b, domain, coordinates,
                                                         kSplitToleranceRatio * specifications->GetMaxSize(), created,
                                                         nullptr);
  VyrQelTopEdge* candidate = nullptr;
  // A single edge is accepted as it comes. Among several, the first that joins both vertices is
  // kept and the others are inactivated, so that no stray pieces stay in the domain. If none joins
  // them, all are inactivated and the call fails below.
  if (SUCCEEDED(made) && created.Size() == 1)
    candidate = static_cast<VyrQelTopEdge*>(created.GetAt(0));
  else if (SUCCEEDED(made) && created.Size() >= 2)
    for (VyrQelTopEdge* piece : VyrTyped<VyrQelTopEdge>(created))
    {
      if (!piece)
        continue;
      if (!candidate && Joins(piece, a, b))
        candidate = piece;
      else
      {
        VyrQelTopDomain* merged = nullptr;
        modifier->InactivateEdge(piece, merged, 0, 1, nullptr);
      }
    }
  // With vertices 2 apart, an edge longer than 12 wanders too far to serve as a split. It is
  // inactivated before the failure is reported, so that it does not stay in the domain.
  if (candidate && candidate->GetLengthOnTess() > kDetourRatio * Chord(a, b))
  {
    VyrQelTopDomain* merged = nullptr;
    modifier->InactivateEdge(candidate, merged, 0, 1, nullptr);
    candidate = nullptr;
  }
  if (!candidate)
  {
    Print("-CreateSplitEdge failed (CreateEdgesFromVertices KO) pour les vertex: %u et %u\n", a->GetTag(),
          b->GetTag());
    return E_FAIL;
  }
  edge = candidate;
  return S_OK;
}

// The index operator counts from 1 while GetAt counts from 0, hence the shift. The slot is emptied
// and not removed, so the positions of a running loop stay valid.
void Clear(VyrQelListOfTopologicalObject& list, int i) { list[i + 1] = nullptr; }

void Compact(VyrQelListOfTopologicalObject& list)
{
  list.RemoveDuplicate();
  // Runs from the end, so that removing a position does not shift those still to be visited.
  for (int i = list.Size(); i >= 1; --i)
    if (!list[i])
      list.RemovePosition(i);
}
}  // namespace

HRESULT VyrQelTopAreaOperTools::ActivateVertex(VyrQelTopAreaManager* manager, VyrQelTopVertex* vertex,
                                               VyrQelTopEdge*& first, VyrQelTopEdge*& second,
                                               VyrQelArrayOfPtr* modifiedAreas,
                                               VyrQelListOfTopologicalObject* modifiedEdges)
{
  first = second = nullptr;
  if (!manager || !vertex)
    return E_INVALIDARG;
  // S_FALSE tells the caller that nothing was done: both edges stay null, although the call counts
  // as a success.
  if (IsFullyActive(vertex))
    return S_FALSE;
  if (!AlgorithmsOf(manager))
    return VYR_FAIL("the thin-area manager has no algorithm layer");
  return ActivateVertexInWire(manager, vertex, first, second, modifiedAreas, modifiedEdges);
}

// Activates the two end vertices first, then detaches the areas of the domain, activates the edge
// and puts the areas back. The pair of uses is optional: without both of them, the areas' updates
// around the activation are skipped.
HRESULT VyrQelTopAreaOperTools::ActivateEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge,
                                             VyrQelTopEdgeUse* const* uses, VyrQelArrayOfPtr* modifiedAreas,
                                             VyrQelListOfTopologicalObject* modifiedEdges)
{
  if (!manager || !edge)
    return E_INVALIDARG;
  if (IsFullyActive(edge))
    return S_OK;
  // An edge without the external bit is refused as a bad argument, before anything is changed.
  if (!(edge->GetStatus() & kExternal))
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = AlgorithmsOf(manager);
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!modifier)
    return VYR_FAIL("the thin-area manager has no modifier");
  VyrQelTopEdgeUse* use = edge->GetFirstUse();
  if (!use)
    return VYR_FAIL("an edge to activate has no use");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("an edge to activate has lost a current vertex");
  // Read before the edits, so that the messages after them need nothing more from the edge.
  const unsigned tag = edge->GetTag();

  // Both ends must be fully active before the edge itself. If one fails, the call stops here,
  // before the areas of the edge's domain are detached.
  if (const HRESULT activated = ActivateEnd(manager, start, modifiedAreas, modifiedEdges); FAILED(activated))
  {
    Print("-ActivateEdge failed (ActivateVertex vtxd KO) pour l'edge: %u\n", tag);
    return activated;
  }
  if (const HRESULT activated = ActivateEnd(manager, end, modifiedAreas, modifiedEdges); FAILED(activated))
  {
    Print("-ActivateEdge failed (ActivateVertex vtxf KO) pour l'edge: %u\n", tag);
    return activated;
  }
  // Looked up after the ends are activated, so that it is the domain as those cuts leave it.
  VyrQelTopDomainContour* contour = use->GetContour();
  VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
  if (!domain)
    return VYR_FAIL("an edge to activate lies in no domain");

  const bool withUses = uses && uses[0] && uses[1];
  if (withUses)
  {
    const HRESULT prepared = Services::UpdateAreasOnEdgeActivation(true, manager, uses[0], uses[1], start, end, nullptr);
    if (FAILED(prepared))
    {
      Print("-ActivateEdge failed (UpdateAreasOnEdgeActivation Before KO) pour l'edge: %u\n", tag);
      return prepared;
    }
  }
  DetachedAreas detached(manager);
  if (FAILED(detached.Detach(domain)))
  {
    Print("-ActivateEdge failed (UpdateAreasOnDomainModification Before KO) pour l'edge: %u\n", tag);
    return VYR_FAIL("the areas of the domain could not be detached");
  }
  // From here on failures are kept in result and do not return, so that the areas go back on every
  // path and a failed restoration is reported too. The last failure met is the one returned.
  HRESULT result = S_OK;
  if (FAILED(modifier->ActivateEdge(edge, 0)))
  {
    Print("-ActivateEdge failed (ActivateEdge KO) pour l'edge: %u\n", tag);
    result = E_FAIL;
  }
  else if (withUses)
  {
    const HRESULT recorded = Services::UpdateAreasOnEdgeActivation(false, manager, uses[0], uses[1], start, end,
                                                                   modifiedEdges);
    if (FAILED(recorded))
    {
      Print("-ActivateEdge failed (UpdateAreasOnEdgeActivation After KO) pour l'edge: %u\n", tag);
      result = recorded;
    }
  }
  // Called explicitly because the destructor would also restore the areas but could not report a
  // failure.
  if (const HRESULT restored = detached.Restore(); FAILED(restored))
  {
    Print("-ActivateEdge failed (UpdateAreasOnDomainModification After KO) pour l'edge: %u\n", tag);
    result = restored;
  }
  return result;
}

// Puts a vertex at an abscissa, by a cut or by taking one that the modifier finds good enough
// within the tolerance. The areas on the edge are prepared first and carried over afterwards,
// whichever answer the modifier gives.
HRESULT VyrQelTopAreaOperTools::CreateVertexOnEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge,
                                                   double abscissa, double tolerance, VyrQelTopVertex*& vertex,
                                                   VyrQelTopEdge* edges[2], VyrQelArrayOfPtr* modifiedAreas,
                                                   VyrQelListOfTopologicalObject* modifiedEdges)
{
  vertex = nullptr;
  edges[0] = edges[1] = nullptr;
  if (!manager || !edge || tolerance < 0.0)
    return E_INVALIDARG;
  const double length = edge->GetLengthOnTess();
  // Both ends of the range are allowed: an abscissa of 0 or of the full length still goes to the
  // modifier.
  if (abscissa < 0.0 || abscissa > length)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = AlgorithmsOf(manager);
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!modifier)
    return VYR_FAIL("the thin-area manager has no modifier");
  const unsigned tag = edge->GetTag();

  if (const HRESULT prepared = Services::UpdateAreasOnEdgeCut(true, manager, edge, abscissa, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr);
      FAILED(prepared))
  {
    Print("-CreateVertexOnEdge: UpdateAreasOnEdgeCut avant Cut failed pour l'edge %u \n", tag);
    return prepared;
  }
  // Must be made before the cut and outlive the second update: the cut may delete the edge, while
  // the areas still refer to its uses.
  const HeldEdge held(edge);
  // The modifier takes a fraction of the length: abscissa 10 on a length of 40 gives 0.25. For a
  // nearly null length the quotient would mean nothing, so the middle is taken: with a scale
  // factor of 1000, that is any edge shorter than 0.001.
  const double relative = length < kDegenerateLengthRatio * manager->GetScaleFactor() ? kMiddle : abscissa / length;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  const std::int16_t answer = modifier->CutEdgeOrBetter(edge, relative, tolerance, vertex, first, second, kind);
  // Three answers are good: 0 means that the edge was cut, 1 and 2 that it was not. The warning
  // below expects 1 in the first half of the edge and 2 in the second; an answer that contradicts
  // this is traced but still accepted.
  if (answer < 0 || answer > 2)
  {
    Print("-CreateVertexOnEdge failed apr\350s le Cut pour l'edge %u\n", tag);
    RestoreAfterRefusedCut(manager, edge);
    return VYR_FAIL("the modifier could not cut the edge");
  }
  if ((answer == 1 && relative >= kMiddle) || (answer == 2 && relative <= kMiddle))
    Print("-CreateVertexOnEdge warning: inversion dans le cut pour l'eedge %u\n", tag);

  edges[0] = first;
  edges[1] = second;
  const bool cut = answer == 0;
  // Made for uncut edges too, since the first update has already prepared the areas. The caller's
  // lists of changes are passed only after a real cut; otherwise they stay as they were.
  if (const HRESULT carried = Services::UpdateAreasOnEdgeCut(false, manager, edge, abscissa, vertex, first, second,
                                                             cut ? modifiedEdges : nullptr,
                                                             cut ? modifiedAreas : nullptr);
      FAILED(carried))
  {
    Print("-CreateVertexOnEdge: UpdateAreasOnEdgeCut failed apr\350s Cut pour l'edge %u\n", tag);
    return carried;
  }
  return S_OK;
}

HRESULT VyrQelTopAreaOperTools::CreateSplitEdge(VyrQelTopAreaManager* manager, VyrQelTopVertex* const* vertices,
                                                VyrQelTopDomain* domain, VyrQelTopEdgeUse* const* uses,
                                                double maxReuseLength, VyrQelTopEdge*& edge,
                                                VyrQelTopologicalObject*& value, VyrQelArrayOfPtr*,
                                                VyrQelListOfTopologicalObject* modifiedEdges)
{
  edge = nullptr;
  value = nullptr;
  // The two vertices must differ and both be fully active already: this method does not activate
  // them, unlike ActivateEdge.
  if (!manager || !vertices || !domain || !vertices[0] || !vertices[1] || vertices[0] == vertices[1] ||
      !IsFullyActive(vertices[0]) || !IsFullyActive(vertices[1]))
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = AlgorithmsOf(manager);
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = topology ? topology->GetMeshSpecs() : nullptr;
  if (!modifier || !specifications)
    return VYR_FAIL("the thin-area manager has no modifier or specifications");
  VyrQelTopVertex* a = vertices[0];
  VyrQelTopVertex* b = vertices[1];
  // The uses may be missing, singly or together. They are passed on as null, and the updates of
  // the areas are still made, which differs from ActivateEdge.
  VyrQelTopEdgeUse* use1 = uses ? uses[0] : nullptr;
  VyrQelTopEdgeUse* use2 = uses ? uses[1] : nullptr;

  if (const HRESULT prepared = Services::UpdateAreasOnEdgeActivation(true, manager, use1, use2, a, b, nullptr);
      FAILED(prepared))
  {
    Print("-CreateSplitEdge failed (UpdateAreasOnEdgeActivation Before KO) pour les vertex: %u et %u\n", a->GetTag(),
          b->GetTag());
    return prepared;
  }
  DetachedAreas detached(manager);
  if (FAILED(detached.Detach(domain)))
  {
    Print("-CreateSplitEdge failed (UpdateAreasOnDomainModification Before KO) pour pour les vertex: %u et %u\n",
          a->GetTag(), b->GetTag());
    return VYR_FAIL("the areas of the domain could not be detached");
  }
  HRESULT result = JoinVertices(modifier, specifications, a, b, domain, maxReuseLength, edge);
  // Runs even when no edge could be made, so that the update begun before the edit is closed. Its
  // success leaves an earlier failure in result untouched.
  if (const HRESULT recorded = Services::UpdateAreasOnEdgeActivation(false, manager, use1, use2, a, b, modifiedEdges);
      FAILED(recorded))
  {
    Print("-CreateSplitEdge failed (UpdateAreasOnEdgeActivation After KO) pour les vertex: %u et %u\n", a->GetTag(),
          b->GetTag());
    result = recorded;
  }
  if (const HRESULT restored = detached.Restore(); FAILED(restored))
  {
    Print("-CreateSplitEdge failed (UpdateAreasOnDomainModification After KO) pour les vertex: %u et %u\n",
          a->GetTag(), b->GetTag());
    result = restored;
  }
  return result;
}

// Checks that the edge may go, by topology and then by the angle of its faces, detaches the areas
// on both sides, inactivates it and puts the areas back. On request it then tries to remove the
// end vertices, through InactivateVertex.
HRESULT VyrQelTopAreaOperTools::InactivateEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge,
                                               VyrQelTopDomain*& domain, VyrQelArrayOfPtr* modifiedAreas,
                                               VyrQelListOfTopologicalObject* modifiedEdges, double angleLimit,
                                               unsigned char inactivateVertices)
{
  domain = nullptr;
  if (!manager || !edge)
    return E_INVALIDARG;
  VyrQelTopManager* topology = edge->GetTopManager();
  VyrQelTopManagerAlgorithms* algorithms = AlgorithmsOf(manager);
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = topology ? topology->GetMeshSpecs() : nullptr;
  if (!topology || !modifier || !specifications)
    return VYR_FAIL("an edge to inactivate has no topology, modifier or specifications");
  if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
    return VYR_FAIL("the edge cannot be inactivated topologically");

  double limit = angleLimit;
  // A negative limit asks for the default: a maximum curvature angle of 15 degrees gives 105.
  // Zero, or anything up to kNoAngleTest, switches the test off.
  if (limit < 0.0)
    limit = ToDegrees(specifications->GetMaxFaceCurvatureAngle()) + 90.0;
  // The edge goes when its faces are at least as flat as the limit. With a limit of 100, a flat
  // edge at 180 passes and one at 90 is refused. The negative angle of an edge without a dihedral
  // is below any limit that is tested, so it is refused too.
  if (limit > kNoAngleTest && limit > FaceAngle(manager, edge, topology))
    return VYR_FAIL("the angle between the edge's faces is beyond the limit");
  const unsigned tag = edge->GetTag();

  HRESULT result = S_OK;
  DetachedAreas detached(manager);
  bool prepared = true;
  // Inactivating the edge changes the domain of each of its uses, so all of them are detached
  // first. If one fails, the edit is skipped and those already detached go back below.
  for (VyrQelTopDomain* side : DomainsOfUses(edge))
    if (FAILED(detached.Detach(side)))
    {
      Print("-InactivateEdge failed (UpdateAreasOnDomainModification Before KO) pour l'edge: %u\n", tag);
      result = E_FAIL;
      prepared = false;
      break;
    }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // Read while the edge is still in place, because the vertices are needed after it is gone.
  edge->GetCurrentVertices(start, end);
  if (prepared)
  {
    const HRESULT inactivated = modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
    if (SUCCEEDED(inactivated))
    {
      // A list that keeps its entries unique is asked first whether it already holds the edge; any
      // other list takes the edge each time.
      if (modifiedEdges && !(modifiedEdges->IsUnique() && modifiedEdges->Contains(edge)))
        modifiedEdges->Append(edge);
    }
    else
    {
      Print("-InactivateEdge failed (InactivateEdge KO) pour l'edge: %u\n", tag);
      result = inactivated;
    }
    // Stands in when the caller wants no record, so that the update still has an array to fill.
    VyrQelArrayOfPtr scratch;
    if (const HRESULT carried =
            Services::UpdateAreasOnEdgeInactivation(manager, edge, modifiedAreas ? modifiedAreas : &scratch);
        FAILED(carried))
    {
      Print("-InactivateEdge failed (UpdateAreasOnEdgeInactivation After KO) pour l'edge: %u\n", tag);
      result = carried;
    }
  }
  // Must come before the vertices are treated: each call of InactivateVertex takes areas off their
  // domains and puts them back by itself.
  if (const HRESULT restored = detached.Restore(); FAILED(restored))
  {
    Print("-InactivateEdge failed (UpdateAreasOnDomainModification After KO) pour l'edge: %u\n", tag);
    result = restored;
  }

  // The answers are ignored on purpose: a vertex that must stay, for instance at a corner, does
  // not make the removal of the edge a failure. The geometric check is asked for, so only a vertex
  // on a smooth passage goes.
  if (inactivateVertices)
  {
    VyrQelTopEdgeWire* merged = nullptr;
    if (start)
      InactivateVertex(manager, start, merged, modifiedAreas, modifiedEdges, 1);
    if (end)
      InactivateVertex(manager, end, merged, modifiedAreas, modifiedEdges, 1);
  }
  return result;
}

// Merges the two edges at a vertex into one. The checks come first and change nothing; the areas
// are then detached, prepared, carried over to the merged edge and put back.
HRESULT VyrQelTopAreaOperTools::InactivateVertex(VyrQelTopAreaManager* manager, VyrQelTopVertex* vertex,
                                                 VyrQelTopEdgeWire*& merged, VyrQelArrayOfPtr* modifiedAreas,
                                                 VyrQelListOfTopologicalObject* modifiedEdges,
                                                 unsigned char geometryCheck)
{
  merged = nullptr;
  if (!manager || !vertex)
    return E_INVALIDARG;
  // A vertex without the external bit has nothing left to inactivate, so this is no failure. One
  // that has the bit but is not active is refused just below.
  if (!(vertex->GetStatus() & kExternal))
    return S_FALSE;
  VyrQelTopManagerAlgorithms* algorithms = AlgorithmsOf(manager);
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!(vertex->GetStatus() & kActive) || !topology)
    return VYR_FAIL("the vertex is not active, or there is no topology");
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return E_UNEXPECTED;
  const unsigned tag = vertex->GetTag();
  if (geometryCheck)
  {
    // The tangency angle goes in as a cosine. A caller that has already judged the angle, as
    // InactivateSmallEdges does, passes 0 for geometryCheck and skips this part.
    const VyrQelTopGlobalSpecifications* specifications = topology->GetMeshSpecs();
    if (!specifications)
      return E_UNEXPECTED;
    // Only a positive answer lets the vertex go: the negative ones say why it cannot be judged
    // (not two edges at it, an edge missing), and it must not go then either.
    const int answer = VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(
        vertex, std::cos(specifications->GetMaxVertexTangencyAngle()), 0.0);
    if (answer <= 0)
    {
      if (VyrTrace* print = VyrQelTraceServices::_Print)
        print->TraPrint(" vt %u ->IsGeometricallyInactivable renvoie %i\n", tag, answer);
      return VYR_FAIL("the vertex cannot be inactivated geometrically");
    }
  }
  VyrQelListOfTopologicalObject edges;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, kFullyActive, 0);
  auto* first = edges.Size() >= 1 ? static_cast<VyrQelTopEdge*>(edges.GetAt(0)) : nullptr;
  auto* second = edges.Size() >= 2 ? static_cast<VyrQelTopEdge*>(edges.GetAt(1)) : nullptr;
  // With fewer than two fully active edges there is nothing to merge. The test comes before any
  // area is detached, so it can return at once.
  if (!first || !second)
    return VYR_FAIL("a vertex to inactivate has not two edges");

  HRESULT result = S_OK;
  DetachedAreas detached(manager);
  bool prepared = true;
  // The two edges that meet at such a vertex border the same domains, so those of the first edge
  // are enough.
  for (VyrQelTopDomain* side : DomainsOfUses(first))
    if (FAILED(detached.Detach(side)))
    {
      Print("-InactivateVertex: UpdateAreasOnDomainModification failed avant Inactivation pour le Vertex %u \n", tag);
      result = E_FAIL;
      prepared = false;
      break;
    }
  if (prepared)
  {
    // Both edges still exist here, so the areas can be prepared for the merge. If that fails, the
    // modifier is not called and only the restoration remains to be done.
    const HRESULT before = Services::UpdateAreasOnVertexInactivation(true, manager, first, second, vertex, nullptr,
                                                                     nullptr);
    if (FAILED(before))
    {
      Print("-InactivateVertex: UpdateAreasOnEdgeCut failed avant Inactivation pour le Vertex %u \n", tag);
      result = before;
    }
    else
    {
      // The flag is the reverse of geometryCheck: it is 1 exactly when the check above was
      // skipped.
      const HRESULT inactivated = modifier->InactivateVertex(vertex, merged, geometryCheck ? 0 : 1, nullptr);
      if (FAILED(inactivated))
      {
        Print("-InactivateVertex: InactivateVertex failed pour le Vertex %u \n", tag);
        result = inactivated;
      }
      else
      {
        // Local lists take the place of those that the caller left out, so that the update can
        // always record its changes.
        VyrQelListOfTopologicalObject scratchEdges;
        VyrQelArrayOfPtr scratchAreas;
        if (const HRESULT carried = Services::UpdateAreasOnVertexInactivation(
                false, manager, first, second, vertex, modifiedEdges ? modifiedEdges : &scratchEdges,
                modifiedAreas ? modifiedAreas : &scratchAreas);
            FAILED(carried))
        {
          Print("-InactivateVertex: UpdateAreasOnVertexInactivation failed apr\350s Inactivation pour le Vertex %u \n",
                tag);
          result = carried;
        }
      }
    }
  }
  if (const HRESULT restored = detached.Restore(); FAILED(restored))
  {
    Print("-InactivateVertex failed (UpdateAreasOnDomainModification After KO) pour le vertex %u\n", tag);
    result = restored;
  }
  return result;
}

// Removes dangling micro edges, starting from the given vertices and following each chain inward,
// pass after pass. The list of vertices is used up: it is empty on return, unless the manager is
// null. The work list is scratch space and its contents are lost.
void VyrQelTopAreaOperTools::InactivateSmallEdges(VyrQelTopAreaManager* manager,
                                                  VyrQelListOfTopologicalObject& vertices,
                                                  VyrQelListOfTopologicalObject& work, double size,
                                                  double lengthBound, VyrQelArrayOfPtr* modifiedAreas,
                                                  VyrQelListOfTopologicalObject* modifiedEdges)
{
  if (!manager)
    return;
  // Each pass empties the slots it visits and adds only the ends exposed by edges it removed, so
  // the loop stops once a pass removes nothing more.
  for (;;)
  {
    Compact(vertices);
    if (vertices.IsEmpty())
      return;
    // The entries appended while merging a far vertex are judged in this pass, the far ends of the
    // inactivated edges in the next one.
    VyrQelListOfTopologicalObject next(vertices.IsUnique() ? 1 : 0);
    // The size is read again at each turn, because merging a far vertex appends to this same list
    // and that entry must be visited too.
    for (int i = 0; i < vertices.Size(); ++i)
    {
      auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(i));
      if (!vertex)
        continue;
      // Cleared first: appending the vertex again to a unique list must not be refused.
      Clear(vertices, i);
      // An earlier step may have inactivated a vertex that is still waiting in the list.
      if (!IsFullyActive(vertex))
        continue;
      work.RemoveAll();
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, work, kFullyActive, 0);
      // Exactly one active edge makes the vertex a dangling end. With more, it belongs to the
      // contours that stay.
      if (work.Size() != 1)
        continue;
      auto* edge = static_cast<VyrQelTopEdge*>(work.GetAt(0));
      if (!edge || !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!start || !end || !VyrQelTopAreaOperMicroEdge::IsMicroEdge(edge, size, lengthBound))
        continue;
      // On a closed edge both ends are the same vertex, so other is then the vertex itself, and
      // the merge below is ruled out by start != end.
      VyrQelTopVertex* other = start == vertex ? end : start;

      // A far vertex that merely divides one line is merged away first, so that the dangling line
      // is judged at its whole length. For a chain A, B, C dangling at A, a flat B goes and A is
      // judged again with the edge from A to C, which stays if it is no longer a micro edge.
      if (other->GetDegree(0) == 2 && start != end)
      {
        work.RemoveAll();
        other->GetConnected(VyrQelTopologicalDimension::Edge, work, kFullyActive, 0);
        if (work.Size() != 2)
          continue;
        const double angle = other->GetAngle(static_cast<VyrQelTopEdge*>(work.GetAt(0)),
                                             static_cast<VyrQelTopEdge*>(work.GetAt(1)), -1.0, 0, 0, 0);
        VyrQelTopEdgeWire* merged = nullptr;
        // The angle has been judged here, at 108 degrees, so the call passes 0 for the geometric
        // check. When the corner is sharper or the merge fails, the vertex is not queued again and
        // its edge stays.
        if (angle > kFlatVertexRatio * std::numbers::pi &&
            SUCCEEDED(InactivateVertex(manager, other, merged, modifiedAreas, modifiedEdges, 0)))
          vertices.Append(vertex);
        continue;
      }

      // Kept for the traces below, which come after the edge has been handled.
      const unsigned tag = edge->GetTag();
      VyrQelTopDomain* domain = nullptr;
      // The last argument also tries to remove both end vertices, so either of them may have lost
      // its activity when the call returns; hence the tests before they are queued.
      if (FAILED(InactivateEdge(manager, edge, domain, modifiedAreas, modifiedEdges, kSmallEdgeAngleLimit, 1)))
      {
        Print("-InactivateSmallEdges : Echec Inactivate edge %u  \n", tag);
        continue;
      }
      Print("-InactivateSmallEdges : Inactivate edge %u  \n", tag);
      // With its neighbour gone, the far vertex may now be a dangling end itself, and the next
      // pass judges it.
      if (IsFullyActive(other))
        next.Append(other);
      else if (vertex == start && IsFullyActive(vertex))
        next.Append(vertex);
    }
    // The visited slots are empty by now, and Compact removes them at the start of the next pass,
    // which leaves just these new ends to visit.
    vertices.Append(next);
  }
}

// The manager's lookups: the objects that stand for CAD cells of the support, for points in space
// and for abscissas on edges, the external objects laid on vertices and edges, hole contours and
// domains under a point or bounded by given contours. None of them edits the topology.
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopHoleContourLookup.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVertex.h"
#include "VyrVolume.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace
{
// With a topology size of 1000, the recovery methods below accept a distance of up to 50.
constexpr double kRecoveryRatio = 0.05;   // of the topology size
constexpr double kScaleTolerance = 1e-3;  // of the support's scale
constexpr double kShortestCurve = 2.220446e-16;

VyrCell* Mutable(const VyrCell* cell) { return const_cast<VyrCell*>(cell); }

// Whether the given path leads to the object's support.
bool SupportMatches(const VyrQelTopologicalObject* object, const VyrQelPath* path)
{
  // An object without a support never matches. The path is used unchecked, so callers must rule
  // out a null one first.
  const VyrQelPath* support = object->GetSupport();
  return support && path->IsMatching(support);
}

bool IsValid(const VyrQelTopProjectCurve* projection)
{
  // Callers walk the whole chain, so a dead projection, or one without its CAD edge or path, is
  // filtered out here.
  return projection && !projection->IsDead() && projection->GetVyrEdge() && projection->GetPath();
}

// A valid projection of cadEdge whose path the given one matches (any path when none is given).
bool ProjectsEdge(const VyrQelTopProjectCurve* projection, const VyrEdge* cadEdge, const VyrQelPath* path)
{
  // IsValid has to come first, as the other two tests use the CAD edge and the path without
  // checking them. It also accepts a null projection, which is what a cache miss gives.
  return IsValid(projection) && projection->GetVyrEdge()->IsEqual(cadEdge) &&
         (!path || path->IsMatching(projection->GetPath()));
}

// The CAD vertex's point placed by the transformation; false when the vertex has no point.
bool PlacedPoint(const VyrVertex& cadVertex, const VyrMathTransformation& transformation, double xyz[3])
{
  // When the vertex has no point, xyz is left as the caller set it; GetTopVertex relies on this.
  double local[3];
  if (!cadVertex.GetPoint(local))
    return false;
  if (transformation.IsIdentity())
  {
    for (int i = 0; i < 3; ++i)
      xyz[i] = local[i];
    return true;
  }
  (transformation * VyrMathPoint(local)).GetCoord(xyz);
  return true;
}

bool IsExternalVertex(const VyrQelTopVertex* vertex)
{
  return vertex && vertex->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External));
}

unsigned ExternalNumber(const VyrQelTopVertex* vertex)
{
  // The cast is unchecked: only a vertex that passed IsExternalVertex may be given.
  return static_cast<const VyrQelTopVertexExternal*>(vertex)->GetExternalNumber();
}
}  // namespace

// -- CAD cells --------------------------------------------------------------------------------------

VyrQelTopFace* VyrQelTopManager::GetTopFaceFromVyrFace(const VyrFace* cadFace, VyrQelPath* path)
{
  if (!cadFace || !_TessSupport)
    return nullptr;
  auto* owner = static_cast<VyrQelTopFace*>(_TessSupport->GetOwner(Mutable(cadFace)));
  // Without a path the owner is returned whatever its support; with one, an owner on another
  // support counts as not found.
  if (!owner || !path)
    return owner;
  return SupportMatches(owner, path) ? owner : nullptr;
}

VyrQelTopVolume* VyrQelTopManager::GetTopVolume(const VyrVolume* cadVolume, VyrQelPath* path)
{
  if (!cadVolume || !path)
    return nullptr;
  // The first volume that matches both the CAD volume and the path wins, and volumes made without
  // a CAD volume are passed over.
  for (VyrQelTopologicalObject* object = _FirstVolume; object; object = object->GetNext())
  {
    auto* volume = static_cast<VyrQelTopVolume*>(object);
    if (volume->GetVyrVolume() && volume->GetVyrVolume()->IsEqual(cadVolume) && SupportMatches(volume, path))
      return volume;
  }
  return nullptr;
}

// The search goes from the strictest answer to the loosest: the vertex recorded on the CAD vertex,
// then for an external one the vertex with the given number, then a nearby external vertex if
// byCoordinates is set. A recorded vertex that fits less well is kept as provisional and returned
// only when nothing better turns up.
VyrQelTopVertex* VyrQelTopManager::GetTopVertex(const VyrVertex* cadVertex, VyrQelPath* path, int id,
                                                unsigned char byCoordinates)
{
  if (!cadVertex || !path || !_TessSupport)
    return nullptr;
  // If the CAD vertex has no point, the reference stays at DBL_MAX. Squared distances to it
  // overflow to infinity, so the search by coordinates then finds nothing.
  double reference[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
  PlacedPoint(*cadVertex, path->GetTransformation(), reference);

  VyrQelTopVertex* recorded = nullptr;
  cadVertex->GetAttributeValue(_GeometricAttributeKey, recorded);
  VyrQelTopVertex* provisional = recorded;
  if (recorded && !IsExternalVertex(recorded))
  {
    const VyrQelPath* support = recorded->GetSupport();
    // Only an equal path ends the search at once for a vertex that is not external. One that
    // merely matches stays provisional, so a nearby external vertex can still take precedence.
    if (support && path->IsEqual(support))
      return recorded;
    if (!SupportMatches(recorded, path))
      provisional = nullptr;
  }
  else if (recorded)
  {
    if (SupportMatches(recorded, path) && (!id || ExternalNumber(recorded) == static_cast<unsigned>(id)))
      return recorded;
    if (id)
    {
      // The attribute gives a single vertex, while several external ones may stand on the same CAD
      // vertex with different numbers. With an id, the chain is therefore searched for the exact
      // number, and without a hit the recorded vertex is dropped.
      for (VyrQelTopVertex* vertex = _FirstVertex; vertex; vertex = vertex->GetNext())
        if (IsExternalVertex(vertex) && vertex->GetVyrVertex() &&
            vertex->GetVyrVertex()->IsEqual(cadVertex) && SupportMatches(vertex, path) &&
            ExternalNumber(vertex) == static_cast<unsigned>(id))
          return vertex;
      provisional = nullptr;
    }
  }

  if (byCoordinates)
  {
    const double scale = VyrTolerance::ConvertScaleCategoryToScale(_TessSupport->GetScale());
    // The tolerance is squared to compare with squared distances: a scale of 1000 allows a
    // distance of 1 and gives 1 here, a scale of 1 allows 0.001 and gives 0.000001.
    const double tolerance2 = scale * kScaleTolerance * kScaleTolerance * scale;
    for (VyrQelTopVertex* vertex = _FirstVertex; vertex; vertex = vertex->GetNext())
    {
      // Vertices that are not external, or that lack a CAD vertex or a support, end up with a null
      // support and are skipped. The point compared is that of the CAD vertex placed by its own
      // support, not the vertex's current coordinates.
      const VyrVertex* own = IsExternalVertex(vertex) ? vertex->GetVyrVertex() : nullptr;
      const VyrQelPath* support = own ? vertex->GetSupport() : nullptr;
      double xyz[3];
      if (support && PlacedPoint(*own, support->GetTransformation(), xyz) &&
          VyrMathPoint(xyz).SquareDistanceTo(reference) < tolerance2)
        return vertex;
    }
  }
  return provisional;
}

HRESULT VyrQelTopManager::GetVertexCoordinates(VyrVertex* cadVertex, VyrQelPath* path, double* xyz)
{
  // The output is set first, so after any failure the caller finds DBL_MAX in all three
  // coordinates and not old values. The pointer xyz itself must not be null.
  xyz[0] = xyz[1] = xyz[2] = DBL_MAX;
  if (!cadVertex)
    return VYR_FAIL("no CAD vertex");
  // Without a path, the support of the definition provides the transformation.
  if (!path)
  {
    path = _SupportDefinition ? _SupportDefinition->GetSupport() : nullptr;
    if (!path)
      return VYR_FAIL("no path and the support definition has no support");
  }
  double placed[3];
  if (!PlacedPoint(*cadVertex, path->GetTransformation(), placed))
    return VYR_FAIL("the CAD vertex has no point");
  for (int i = 0; i < 3; ++i)
    xyz[i] = placed[i];
  return S_OK;
}

HRESULT VyrQelTopManager::GetVertexCoordinates(VyrVertex* cadVertex,
                                               const VyrMathTransformation& transformation, double* xyz)
{
  // Same contract as the overload with a path, but the caller gives the transformation and nothing
  // is taken from the support definition.
  xyz[0] = xyz[1] = xyz[2] = DBL_MAX;
  if (!cadVertex)
    return VYR_FAIL("no CAD vertex");
  double placed[3];
  if (!PlacedPoint(*cadVertex, transformation, placed))
    return VYR_FAIL("the CAD vertex has no point");
  for (int i = 0; i < 3; ++i)
    xyz[i] = placed[i];
  return S_OK;
}

void VyrQelTopManager::GetBasicTopEdges(const VyrEdge* cadEdge, VyrQelPath* path,
                                        VyrQelListOfTopologicalObject& edges, unsigned char noOwnerFallback,
                                        VyrQelMapPtrToPtr* cache)
{
  // The list is emptied before the arguments are checked, so an empty list on return means that
  // nothing was found. An owner on exactly this path comes first, then the projections, and an
  // owner on another path only as a last resort.
  edges.RemoveAll();
  if (!cadEdge || !path || !_TessSupport)
    return;
  auto* owner = static_cast<VyrQelTopEdge*>(_TessSupport->GetOwner(Mutable(cadEdge)));
  if (owner)
  {
    const VyrQelPath* support = owner->GetSupport();
    if (support && path->IsEqual(support))
    {
      VyrQelTopLists::Append(edges, owner);
      return;
    }
  }

  // Decided once before the walk, because the cache stops being empty at the first Add. An empty
  // cache passed in means one still to be filled; later calls with the same cache read it.
  const bool fillCache = cache && cache->IsEmpty();
  if (cache && !fillCache)
  {
    void* recorded = nullptr;
    cache->Lookup(Mutable(cadEdge), recorded);
    auto* projection = static_cast<VyrQelTopProjectCurve*>(recorded);
    // The cache is keyed by the address of the CAD edge, while ProjectsEdge compares with IsEqual
    // and also checks the path. A miss or an entry on another path is therefore no final answer,
    // and the chain is still walked.
    if (ProjectsEdge(projection, cadEdge, path))
    {
      projection->GetEdges(edges);
      return;
    }
  }
  // An empty cache is filled with every projection, so that walk goes to the end of the chain and
  // takes the last match; otherwise the first match is taken.
  VyrQelTopProjectCurve* taken = nullptr;
  for (VyrQelTopProjectCurve* projection = _FirstCurveProjection; projection;
       projection = projection->GetNext())
  {
    // Projections are entered unfiltered, dead ones included; that is why an entry read back goes
    // through ProjectsEdge again.
    if (fillCache)
      cache->Add(projection->GetVyrEdge(), projection);
    if (!ProjectsEdge(projection, cadEdge, path))
      continue;
    taken = projection;
    if (!fillCache)
      break;
  }
  if (taken)
  {
    taken->GetEdges(edges);
    return;
  }
  // The owner's path differs from the one asked for, or it has none; a caller that cannot accept
  // that sets noOwnerFallback.
  if (owner && !noOwnerFallback)
    VyrQelTopLists::Append(edges, owner);
}

void VyrQelTopManager::GetTopEdgesFromVyrEdge(const VyrEdge* cadEdge, double abscissa,
                                              VyrQelListOfTopologicalObject& edges, VyrQelPath* path)
{
  // Unlike GetBasicTopEdges, this method does not empty the list, so the caller must pass an empty
  // one if it wants only these results.
  if (!cadEdge)
    return;
  auto* owner =
      _TessSupport ? static_cast<VyrQelTopEdge*>(_TessSupport->GetOwner(Mutable(cadEdge))) : nullptr;
  if (owner)
  {
    // A negative abscissa asks for the owner as a whole, and the projections below are still
    // searched. From zero upwards, the component at that abscissa is the complete answer; if there
    // is none, the projections decide.
    if (abscissa < 0.0)
      VyrQelTopLists::Append(edges, owner);
    else
    {
      double componentAbscissa = 0.0;
      if (VyrQelTopEdge* component = owner->GetComponent(abscissa, componentAbscissa, nullptr))
      {
        VyrQelTopLists::Append(edges, component);
        return;
      }
    }
  }
  for (VyrQelTopProjectCurve* projection = _FirstCurveProjection; projection;
       projection = projection->GetNext())
    if (ProjectsEdge(projection, cadEdge, path))
    {
      projection->GetEdges(edges);
      return;
    }
}

unsigned char VyrQelTopManager::Project1D(VyrVertex* cadVertex, VyrQelPath* path, double tolerance)
{
  // The test applies only to a topology without faces: as soon as one face exists the answer is 0.
  if (_FirstFace || !cadVertex || !path)
    return 0;
  double point[3];
  if (!PlacedPoint(*cadVertex, path->GetTransformation(), point))
    return 0;
  const int activeExternal = Mask(VyrQelTopStatus::Active) | Mask(VyrQelTopStatus::External);
  for (VyrQelTopEdge* edge = _FirstEdge; edge; edge = edge->GetNext())
  {
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve || !edge->HasStatus(activeExternal))
      continue;
    double closest[3];
    double abscissa = 0.0;
    double distance = DBL_MAX;
    curve->ClosestPoint(point, closest, abscissa, distance);
    // A point exactly at the tolerance counts as on the edge, and the first such edge settles the
    // answer.
    if (distance <= tolerance)
      return 1;
  }
  return 0;
}

// -- External objects, holes and domains ----------------------------------------------------------------

VyrQelTopVertexExternal* VyrQelTopManager::GetVertexExternal(const VyrQelTopVertex* vertex)
{
  const VyrQelListOfTopologicalObject* links = vertex ? vertex->GetExternalLink() : nullptr;
  if (!links || links->IsEmpty() || !vertex->IsFlagged(VyrQelTopVertexStatus::FromSpecExternal))
    return nullptr;
  // A link not created from an edge is preferred wherever it stands in the list. If there is none,
  // the last link is taken, which exists because an empty list returned above.
  for (VyrQelTopologicalObject* link : *links)
    if (link && link->IsFlagged(VyrQelTopVertexStatus::NotCreatedFromEdge))
      return static_cast<VyrQelTopVertexExternal*>(link);
  return static_cast<VyrQelTopVertexExternal*>(links->GetFastAt(links->Size() - 1));
}

VyrQelTopEdgeExternal* VyrQelTopManager::GetEdgeExternal(const VyrQelTopEdge* edge)
{
  const VyrQelListOfTopologicalObject* links = edge ? edge->GetExternalLink() : nullptr;
  if (!links || links->IsEmpty() || !edge->IsFlagged(VyrQelTopEdgeStatus::FromSpecExternal))
    return nullptr;
  // The dimension is tested before the cast, so a link that is not an edge is passed over; the
  // first external edge is taken.
  for (VyrQelTopologicalObject* link : *links)
    if (link && link->GetDimension() == VyrQelTopologicalDimension::Edge &&
        static_cast<VyrQelTopEdge*>(link)->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
      return static_cast<VyrQelTopEdgeExternal*>(link);
  return nullptr;
}

namespace
{
// The contour that a face made from a hole gives to the hole searches: its first one, unless the
// face is to be sewn on the support and is collapsed (or every button hole is sewn).
VyrQelTopFaceContour* HoleContourOf(VyrQelTopFace* face, bool sewAllButtonHoles)
{
  // A hole face that is not to be sewn gives its contour. One that is to be sewn gives null if it
  // is collapsed or if all button holes are sewn, and its contour otherwise.
  const bool holeFace = face->IsFlagged(VyrQelTopFaceStatus::CreatedFromHole) > 0 &&
                        !(face->IsFlagged(VyrQelTopFaceStatus::ToSewOnTessSupport) > 0 &&
                          (face->IsFlagged(VyrQelTopFaceStatus::Collapsed) > 0 || sewAllButtonHoles));
  return holeFace ? face->GetFirstContour() : nullptr;
}

bool SewsAllButtonHoles(const VyrQelTopManager& manager)
{
  const VyrQelTopGlobalSpecifications* specifications = manager.GetMeshSpecs();
  // Without global specifications the answer is false, so a face to be sewn is then left out only
  // when it is collapsed.
  return specifications && specifications->IsSewAllButtonHoles();
}

// Head of the lookups alive on this thread, linked from the innermost outwards through _outer.
// Being thread_local, it is seen only by searches on the thread that made the lookup.
thread_local VyrQelTopHoleContourLookup* innermostHoleContourLookup = nullptr;
}  // namespace

VyrQelTopHoleContourLookup::VyrQelTopHoleContourLookup(VyrQelTopManager& manager)
    : _manager(manager), _outer(innermostHoleContourLookup)
{
  // Constructing a lookup only registers it; its tables are built at the first Find that needs
  // them.
  innermostHoleContourLookup = this;
}

// Restoring the outer lookup is right only if lookups end in reverse order of construction, as
// local variables in nested scopes do.
VyrQelTopHoleContourLookup::~VyrQelTopHoleContourLookup() { innermostHoleContourLookup = _outer; }

VyrQelTopHoleContourLookup* VyrQelTopHoleContourLookup::Of(const VyrQelTopManager* manager)
{
  // Nested lookups may belong to different managers, so the chain is followed outwards until one
  // made for this manager is met.
  for (VyrQelTopHoleContourLookup* lookup = innermostHoleContourLookup; lookup; lookup = lookup->_outer)
    if (&lookup->_manager == manager)
      return lookup;
  return nullptr;
}

namespace
{
bool EdgeBefore(const std::pair<const VyrQelTopEdge*, VyrQelTopFaceContour*>& left,
                const std::pair<const VyrQelTopEdge*, VyrQelTopFaceContour*>& right)
{
  // std::less gives a total order even for pointers to unrelated objects, which the plain operator
  // does not promise. The contour is left out, so all pairs of one edge compare equal and form one
  // run after the sort.
  return std::less<const VyrQelTopEdge*>()(left.first, right.first);
}
}  // namespace

VyrQelTopFaceContour* VyrQelTopHoleContourLookup::Find(const VyrQelTopEdge* edge, bool current)
{
  // There is one table for the components as they are and one for their current edges, each built
  // at its first use. A table is then read as it stands, so changes to faces or edges do not show
  // in it until Build runs again.
  if (!_built[current ? 1 : 0])
    Build(current);
  const auto& contours = _contours[current ? 1 : 0];
  const std::pair<const VyrQelTopEdge*, VyrQelTopFaceContour*> key(edge, nullptr);
  const auto found = std::lower_bound(contours.begin(), contours.end(), key, EdgeBefore);
  // lower_bound gives the first pair not before the edge, which can belong to another edge: with A
  // and C in the table, a search for B lands on C. The pair must therefore be compared with the
  // edge itself.
  return found == contours.end() || found->first != edge ? nullptr : found->second;
}

void VyrQelTopHoleContourLookup::Build(bool current)
{
  // The faces in the walk's order, the first contour that holds an edge kept: the walk's answer.
  // A stable sort keeps the pairs of one edge in walk order, so the first of each run is kept.
  auto& contours = _contours[current ? 1 : 0];
  contours.clear();
  const bool sewAllButtonHoles = SewsAllButtonHoles(_manager);
  VyrQelListOfTopologicalObject currentEdges(0);
  for (VyrQelTopFace* face = _manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    VyrQelTopFaceContour* contour = HoleContourOf(face, sewAllButtonHoles);
    if (!contour)
      continue;
    for (int i = 0; i < contour->GetComponents().Size(); ++i)
    {
      const VyrQelTopEdge* component = contour->GetEdgeAt(i);
      if (!component)
        continue;
      if (!current)
      {
        contours.emplace_back(component, contour);
        continue;
      }
      // One list serves all components, so the edges of the previous component have to go before
      // the next are added.
      currentEdges.RemoveAll();
      component->GetCurrentEdges(0, currentEdges, nullptr);
      for (int k = 0; k < VyrQelTopLists::Count(&currentEdges); ++k)
      {
        // The components of a merged edge give it again: one pair is enough.
        const auto* edge = static_cast<const VyrQelTopEdge*>(VyrQelTopLists::At(currentEdges, k));
        // Only a repeat directly behind its twin is dropped here, which keeps the table short.
        // Repeats further apart are removed after the sort.
        if (contours.empty() || contours.back().first != edge || contours.back().second != contour)
          contours.emplace_back(edge, contour);
      }
    }
  }
  std::stable_sort(contours.begin(), contours.end(), EdgeBefore);
  const auto sameEdge = [](const auto& left, const auto& right) { return left.first == right.first; };
  // If edge E lies in the contours of two faces, the run is (E, first contour), (E, second
  // contour). std::unique keeps the first, the same contour that the walk in
  // GetHoleContourContaining would return.
  contours.erase(std::unique(contours.begin(), contours.end(), sameEdge), contours.end());
  _built[current ? 1 : 0] = true;
}

VyrQelTopFaceContour* VyrQelTopManager::GetHoleContourContaining(const VyrQelTopEdge* edge, int mode)
{
  if (!edge)
    return nullptr;
  // Until the topology is computed, the InHole flag of the edge spares the search. From that step
  // on the flag is not consulted and the contours decide.
  if (_Step < VyrQelStepTopologyComputed && edge->IsFlagged(VyrQelTopEdgeStatus::InHole) <= 0)
    return nullptr;
  // Only the low byte of mode counts: nonzero searches the current edges of the contours, zero
  // their components.
  const bool current = static_cast<unsigned char>(mode) != 0;
  // A lookup alive for this manager answers from its sorted table; otherwise each call walks the
  // faces. Both must select contours through HoleContourOf, or the answer would depend on whether
  // a lookup exists.
  if (VyrQelTopHoleContourLookup* lookup = VyrQelTopHoleContourLookup::Of(this))
    return lookup->Find(edge, current);
  const bool sewAllButtonHoles = SewsAllButtonHoles(*this);
  for (VyrQelTopFace* face = _FirstFace; face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    VyrQelTopFaceContour* contour = HoleContourOf(face, sewAllButtonHoles);
    // IsEdgeIn gives a position, so 0 already means found and only a negative value means absent.
    if (contour && contour->IsEdgeIn(edge, current ? 1 : 0) >= 0)
      return contour;
  }
  return nullptr;
}

void VyrQelTopManager::GetEdgesOfHole(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  // The edge is searched among the components of the contours, but the list receives the contour's
  // current edges, so the given edge need not be in it.
  if (VyrQelTopFaceContour* contour = GetHoleContourContaining(edge, 0))
    contour->GetCurrentEdges(0, edges);
}

VyrQelTopDomain* VyrQelTopManager::GetDomain(const double* uv, VyrFace* cadFace)
{
  if (!_TessSupport || !cadFace)
    return nullptr;
  // No path is passed, so the owner of the CAD face is taken whatever its support.
  const VyrQelTopFace* face = GetTopFaceFromVyrFace(cadFace, nullptr);
  VyrQelTessFace* tessFace = face ? face->GetTessFace() : nullptr;
  if (!tessFace)
    return nullptr;
  VyrQel2DPointOnSupport point(_TessSupport, uv);
  // The call can succeed without the point being located, hence the second test.
  if (FAILED(point.LocateOnSupport(tessFace, 0, 0, nullptr)) || !point.IsLocatedOnSupport())
    return nullptr;
  return face->GetDomainNew(&point);
}

VyrQelTopDomain* VyrQelTopManager::GetDomainFromContours(int numberOfContours,
                                                         VyrQelTopDomainContour** contours, int* offsets)
{
  // Group g holds the entries from offsets[g] up to but not including offsets[g + 1], so offsets
  // needs one value more than there are groups. With two groups and offsets 0, 2, 3, entries 0 and
  // 1 form the first group and entry 2 the second.
  if (numberOfContours <= 0 || !contours || !offsets)
    return nullptr;
  // The domain of one group's entry when it has as many active contours as there are groups; false
  // when an entry has no domain, which ends the search.
  auto candidates = [&](int group, VyrQelListOfTopologicalObject& into) {
    for (int i = offsets[group]; i < offsets[group + 1]; ++i)
    {
      VyrQelTopologicalObject* domain = contours[i] ? contours[i]->GetChildrenAt(0) : nullptr;
      if (!domain)
        return false;
      // A domain with more or fewer active contours than there are groups is not a candidate, but
      // it does not end the search.
      if (static_cast<VyrQelTopDomain*>(domain)->GetNumberOfActiveContour() == numberOfContours)
        VyrQelTopLists::Append(into, domain);
    }
    return true;
  };
  // The candidates of the later groups add up in one set, never emptied between groups: a domain
  // of the first group stays while any later group read so far names it.
  VyrQelListOfTopologicalObject kept(1);
  VyrQelListOfTopologicalObject seen(1);
  if (!candidates(0, kept))
    return nullptr;
  for (int group = 1; group < numberOfContours && !kept.IsEmpty(); ++group)
  {
    if (!candidates(group, seen))
      return nullptr;
    // Going backwards keeps the positions still to be visited unchanged when an entry is removed.
    for (int i = kept.Size() - 1; i >= 0; --i)
      if (!seen.Contains(kept.GetFastAt(i)))
        VyrQelTopLists::RemoveAt(kept, i);
  }
  // Only a single remaining domain is returned; with several or none, a message is printed and the
  // result is null.
  if (kept.Size() == 1)
    return static_cast<VyrQelTopDomain*>(kept.GetFastAt(0));
  if (kept.Size() > 1)
    VyrQelTraceServices::_Print->TraPrint(
        " Probleme GetTopDomainFromContours : la solution n'est pas unique \n");
  else
    VyrQelTraceServices::_Print->TraPrint(" Probleme GetTopDomainFromContours : pas de solution \n");
  return nullptr;
}

// -- Coordinates and abscissas -----------------------------------------------------------------------------

VyrQelTopVertex* VyrQelTopManager::RecoverTopVertexFromCoordinates(double* xyz, int check)
{
  if (!_GlobalSpecifications)
    return nullptr;
  VyrQelTopVertex* best = nullptr;
  double bestDistance = DBL_MAX;
  for (VyrQelTopVertex* vertex = _FirstVertex; vertex; vertex = vertex->GetNext())
  {
    double coordinates[3];
    vertex->GetCoor(coordinates);
    // The distance is at least the difference in x, so a vertex further off than the best in x
    // alone cannot be nearer, and the full distance is not computed.
    if (std::fabs(coordinates[0] - xyz[0]) > bestDistance)
      continue;
    const double distance = VyrMathPoint(coordinates).DistanceTo(xyz);
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = vertex;
    }
  }
  // Without check the nearest vertex is returned however far it is. With check it must lie within
  // the recovery ratio of the maximum size.
  if (check && best && bestDistance > kRecoveryRatio * _GlobalSpecifications->GetMaxSize())
    return nullptr;
  return best;
}

VyrQelTopFace* VyrQelTopManager::RecoverTopFaceFromCoordinates(double* xyz)
{
  if (!_GlobalSpecifications || !_FirstFace)
    return nullptr;
  VyrQelTopFace* best = nullptr;
  // Starting from the limit instead of DBL_MAX makes it part of the comparison: a face whose box
  // centre is that far away or further is never taken.
  double bestDistance = kRecoveryRatio * _GlobalSpecifications->GetMaxSize();
  for (VyrQelTopFace* face = _FirstFace; face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    if (!box.IsContaining(xyz))
      continue;
    // The distance is measured to the centre of the box and not to the face, so among the boxes
    // that contain the point the best centred one wins.
    const double distance = box.GetCenter().DistanceTo(VyrMathPoint(xyz));
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = face;
    }
  }
  return best;
}

VyrQelTopEdge* VyrQelTopManager::RecoverTopEdgeFromCoordinates(double* xyz)
{
  if (!_GlobalSpecifications)
    return nullptr;
  const double tolerance = kRecoveryRatio * _GlobalSpecifications->GetMaxSize();
  std::vector<VyrQelTopEdge*> candidates;
  std::vector<double> ratios;
  for (VyrQelTopEdge* edge = _FirstEdge; edge; edge = edge->GetNext())
  {
    VyrMathBox box;
    edge->Get3DBoundingBox(box, 0.0);
    // A straight edge along an axis has a box without thickness; the margin lets a point slightly
    // beside it through to the exact test on the curve.
    box.Inflate(tolerance);
    if (!box.IsContaining(xyz))
      continue;
    const VyrQelTessCurve* curve = nullptr;
    if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace)) ||
        edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnTess)))
      curve = edge->GetGeomTessellation();
    // Edges on a face or on the tessellation use their own tessellated geometry first; when that
    // is missing, and for the other kinds, the curve on the support is used.
    if (!curve)
      curve = edge->GetCurveOnSupport();
    if (!curve || curve->GetNumberOfPoints() <= 0)
      continue;
    const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
    // The length divides the abscissa below, so a curve without real length is left out.
    if (length <= kShortestCurve)
      continue;
    double closest[3];
    double abscissa = 0.0;
    double distance = DBL_MAX;
    curve->ClosestPoint(xyz, closest, abscissa, distance);
    if (distance < tolerance)
    {
      candidates.push_back(edge);
      ratios.push_back(abscissa / length);
    }
  }
  if (candidates.size() == 1)
    return candidates.front();
  // Several: the edge on which the point lies nearest to the middle.
  VyrQelTopEdge* best = nullptr;
  // A ratio between 0 and 1 is at most 0.5 from the middle, so the first candidate always beats
  // the starting gap. With ratios 0.1 and 0.6 the gaps are 0.4 and 0.1, and the second edge is
  // returned; on a tie the earlier one stays.
  double bestGap = 1.0;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (std::fabs(ratios[i] - 0.5) < bestGap)
    {
      bestGap = std::fabs(ratios[i] - 0.5);
      best = candidates[i];
    }
  return best;
}

VyrQelTopVertex* VyrQelTopManager::RecoverTopVertexFromAbscissa(VyrQelTopEdge* edge, double ratio)
{
  if (!edge || ratio < 0.0 || ratio > 1.0)
    return nullptr;
  VyrQelTopEdge* current = nullptr;
  double currentAbscissa = -1.0;
  // The ratio becomes a length along the given edge, then a place on the edge that now stands
  // there: 0.25 on an edge 20 long asks for abscissa 5. The vertices searched below are those of
  // that current edge.
  edge->GetCurrentAbsc(ratio * edge->GetLengthOnTess(), current, currentAbscissa);
  const VyrQelTessCurve* curve = current ? current->GetCurveOnSupport() : nullptr;
  if (!curve)
    return nullptr;
  int segment = 0;
  double point[3];
  curve->GetCoorOnTess(currentAbscissa, segment, point);

  VyrQelListOfTopologicalObject candidates;
  current->GetInternalVertices(candidates, 1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  current->GetCurrentVertices(start, end);
  VyrQelTopLists::Append(candidates, start);
  VyrQelTopLists::Append(candidates, end);
  // The count is fixed before the loop, so parents appended on the way are not visited themselves:
  // a merged vertex adds its two parents, but not the parents of these.
  for (int i = 0, count = candidates.Size(); i < count; ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(candidates.GetFastAt(i));
    if (vertex && vertex->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Merge)))
    {
      VyrQelTopLists::Append(candidates, vertex->GetHParentAt(0));
      VyrQelTopLists::Append(candidates, vertex->GetHParentAt(1));
    }
  }
  // A vertex can come in both as an end and as a parent; one entry of each is enough for the
  // search.
  candidates.RemoveDuplicate();

  VyrQelTopVertex* best = nullptr;
  double bestDistance = DBL_MAX;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(candidates))
  {
    // The ends and the merge parents are appended without a check, so the list may hold null
    // entries.
    if (!vertex)
      continue;
    double coordinates[3];
    vertex->GetCoor(coordinates);
    // Squared distances order the vertices as true distances do. No limit is applied, so the
    // nearest candidate is returned however far it lies from the point.
    const double distance = VyrMathPoint(coordinates).SquareDistanceTo(point);
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = vertex;
    }
  }
  return best;
}

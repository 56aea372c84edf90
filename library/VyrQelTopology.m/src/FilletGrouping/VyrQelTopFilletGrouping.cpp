/*
 * Simplifies the topology over a set of fillet faces by making edges and vertices inactive through
 * the topology modifier. Initialize reads the limits and empties the set, SetObjects fills it and
 * Execute runs the passes, so the calls go in that order. The member lists keep the edges as they
 * were given, and GetCurrentEdges finds the active pieces that stand for them now. Execute removes
 * vertices, iterates over the edges in four steps, takes the isolated edges and a last round of
 * vertices, then reactivates the edges to restore. SearchFilletsInRules uses none of that state
 * and only marks fillets.
 */
#include "VyrQelTopFilletGrouping.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

// The do-while makes the macro one statement, so it can stand unbraced between if and else as
// Execute uses it. It reads _Trace, which must be in scope where it is used.
#define VYR_FILLET_GROUPING_TRACE(...)              \
  do                                               \
  {                                                \
    if (_Trace)                                    \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__); \
  } while (0)

namespace
{
constexpr int kActiveExternal = 0x1 | 0x2;
constexpr int kDouble = 0x1000;
constexpr int kActiveExternalDouble = kActiveExternal | kDouble;
constexpr double kSmallLengthRatio = 0.25;       // of the topology size
constexpr double kMinCurvatureRatio = 0.09;      // an edge below it is kept while the ratio is checked
constexpr double kMaxRadiusRatio = 100.0;        // of the topology size: a larger radius is flat
constexpr double kCurvedLimitRatio = 10.0;       // of the topology size: the curvature-inversion limit
constexpr double kVertexLengthRatio = 0.05;      // of the topology size: the vertex test's tolerance
constexpr double kNoAngleCosine = 1.01;          // above any cosine: no angle limit on a vertex
constexpr double kFinalVertexAngle = 40.0;       // degrees, the last pass over the vertices

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

void Print(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }

// An edge of the set may have been replaced since it was recorded, so its current pieces are asked
// for and the ones without the active status are dropped. The cast is unchecked: callers must pass
// edges.
void AppendActiveCurrentEdges(VyrQelTopologicalObject* object, VyrQelListOfTopologicalObject& into)
{
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  if (!edge)
    return;
  VyrQelListOfTopologicalObject current;
  edge->GetCurrentEdges(3, current, nullptr);
  for (VyrQelTopologicalObject* piece : current)
    if (piece && piece->HasStatus(kActiveExternal))
      into.Append(piece);
}
}  // namespace

// Has to come before SetObjects or SetDomains, because it ends by emptying every list and the
// characteristic points. It returns at the first missing collaborator or bad size, and the lists
// then keep what they held.
HRESULT VyrQelTopFilletGrouping::Initialize(VyrQelTopManagerAlgorithms* algorithms)
{
  _Algorithms = algorithms;
  if (!_Algorithms)
    return VYR_FAIL("no manager algorithms");
  _TopManager = _Algorithms->GetTopManager();
  if (!_TopManager)
    return VYR_FAIL("no topology manager");
  VyrQelTessSupport* support = _TopManager->GetTessSupport();
  if (!support)
    return E_UNEXPECTED;
  _ModelScale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  if (_ModelScale < 0.0)
    return VYR_FAIL("a negative model scale");
  _Modifier = _Algorithms->GetModifier();
  if (!_Modifier)
    return VYR_FAIL("no topology modifier");
  const VyrQelTopGlobalSpecifications* specifications = _TopManager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  _TopologySize = specifications->GetMaxSize();
  if (_TopologySize <= 0.0)
    return VYR_FAIL("a topology size that is not positive");
  double meshSize = 0.0;
  double minMeshSize = 0.0;
  double maxMeshSize = 0.0;
  specifications->GetMeshSizes(meshSize, minMeshSize, maxMeshSize);
  // A requested simplification brings its own minimum size, which takes the place of the mesh
  // minimum.
  _MinSize = specifications->IsSimplificationRequested() ? specifications->GetSimplificationSize() : minMeshSize;
  // An angle that is zero or negative is passed on unconverted, because
  // InactivateDegreeTwoVertices takes such a value to mean that there is no angle limit.
  const auto toDegrees = [](double angle) { return angle > 0.0 ? Degrees(angle) : angle; };
  _MaxEdgeTangencyAngle = toDegrees(specifications->GetMaxEdgeTangencyAngle());
  _MaxVertexTangencyAngle = toDegrees(specifications->GetMaxVertexTangencyAngle());
  // The minimum size is a floor: with a topology size of 8, a quarter is 2, so a minimum of 1
  // gives 2 and a minimum of 3 gives 3.
  _SmallLength = std::max(kSmallLengthRatio * _TopologySize, _MinSize);
  _MinCurvatureRatio = kMinCurvatureRatio;
  for (VyrQelListOfTopologicalObject* list : {&_Faces, &_BoundaryEdges, &_InternalEdges, &_EdgesToRestore,
                                              &_ExcludedEdges, &_KeptVertices, &_Domains})
    list->RemoveAll();
  ClearCharacteristicPoints();
  return S_OK;
}

HRESULT VyrQelTopFilletGrouping::SetObjects(const VyrQelListOfTopologicalObject& faces,
                                            const VyrQelListOfTopologicalObject& boundaryEdges,
                                            const VyrQelListOfTopologicalObject& internalEdges,
                                            const VyrQelListOfTopologicalObject& edgesToRestore)
{
  // The target is emptied before the source is read, so an argument must not be the member list
  // that it fills.
  const auto copy = [](const VyrQelListOfTopologicalObject& from, VyrQelListOfTopologicalObject& into) {
    into.RemoveAll();
    into.Append(from);
  };
  copy(faces, _Faces);
  // Each list is checked after it has been copied, so a failure leaves the lists up to that point
  // already replaced. Only the edges to restore may be empty.
  if (_Faces.Size() == 0)
    return VYR_FAIL("no face in the set");
  copy(boundaryEdges, _BoundaryEdges);
  if (_BoundaryEdges.Size() == 0)
    return VYR_FAIL("no boundary edge in the set");
  copy(internalEdges, _InternalEdges);
  if (_InternalEdges.Size() == 0)
    return VYR_FAIL("no internal edge in the set");
  copy(edgesToRestore, _EdgesToRestore);
  ClearCharacteristicPoints();
  _Domains.RemoveAll();
  return S_OK;
}

// Views of the set. Inactivations replace edges, so every pass asks afresh.

VyrQelListOfTopologicalObject VyrQelTopFilletGrouping::GetCurrentEdges(int mode) const
{
  // Mode 1 gives the boundary edges alone, mode 2 the internal edges alone, and other values give
  // both.
  VyrQelListOfTopologicalObject edges(1);
  if (mode != 2)
    for (VyrQelTopologicalObject* edge : _BoundaryEdges)
      AppendActiveCurrentEdges(edge, edges);
  if (mode != 1)
    for (VyrQelTopologicalObject* edge : _InternalEdges)
      AppendActiveCurrentEdges(edge, edges);
  return edges;
}

VyrQelListOfTopologicalObject VyrQelTopFilletGrouping::GetCurrentVertices(int mode) const
{
  VyrQelListOfTopologicalObject vertices(1);
  const auto currentEdges = GetCurrentEdges(mode);
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(currentEdges))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    object->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex && vertex->HasStatus(kActiveExternal))
        vertices.Append(vertex);
  }
  return vertices;
}

// Mode 1 keeps the active domains that have a current boundary edge on an active contour, mode 2
// keeps the ones that have none, and other values keep them all.
HRESULT VyrQelTopFilletGrouping::GetDomains(int mode, VyrQelListOfTopologicalObject& domains) const
{
  domains.RemoveAll();
  VyrQelListOfTopologicalObject all(1);
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(_Faces))
  {
    if (!face || !face->IsActive())
      continue;
    for (int i = 0; i < face->GetNumberOfDomain(); ++i)
      if (VyrQelTopDomain* domain = face->GetIemeDomain(i); domain && domain->IsActive())
        all.Append(domain);
  }
  if (mode != 1 && mode != 2)
  {
    domains.Append(all);
    return S_OK;
  }
  // The manager comes from the first face and is needed for the key reservation below; the mode
  // that keeps all domains has returned before this and does without it.
  VyrQelTopManager* manager = _Faces.Size() > 0 && _Faces.GetFastAt(0) ? _Faces.GetFastAt(0)->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the faces of the set have no topology manager");
  // Marking the boundary edges once turns the test on each contour edge into a flag lookup in
  // place of a search through the list.
  const VyrQelTopKeyReservation key(manager, VyrQelTopologicalDimension::Edge);
  const VyrQelListOfTopologicalObject boundary = GetCurrentEdges(1);
  for (VyrQelTopologicalObject* edge : boundary)
    edge->SetCurrentKey();
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(all))
  {
    VyrQelListOfTopologicalObject contours;
    domain->GetActiveContours(contours);
    bool touching = false;
    for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
    {
      for (int i = 0; !touching && i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(i);
        touching = edge && edge->HasCurrentKey();
      }
    }
    // One comparison serves both modes: a touching domain passes when mode is 1, and one that does
    // not touch passes when mode is 2.
    if (touching == (mode == 1))
      domains.Append(domain);
  }
  // The marks come off while the key is still reserved, as the reservation ends with the function.
  for (VyrQelTopologicalObject* edge : boundary)
    edge->SetNotCurrentKey();
  return S_OK;
}

// Walks the uses around the edge. Mode 1 stops at the first active domain that holds a face of the
// set, so it gives one domain at most; other modes collect each active domain once, in the set or
// not.
HRESULT VyrQelTopFilletGrouping::GetDomainsOfEdge(VyrQelTopEdge* edge, int mode,
                                                  VyrQelListOfTopologicalObject& domains) const
{
  domains.RemoveAll();
  if (!edge)
    return VYR_FAIL("no edge");
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomain* domain = use->GetDomain();
    if (!domain || !domain->IsActive())
      continue;
    if (mode != 1)
    {
      // An edge with the same domain on both sides reaches it through two uses. Keeping it once is
      // what lets RemoveIsolatedEdges recognise such an edge by a list of size 1.
      if (!domains.Contains(domain))
        domains.Append(domain);
      continue;
    }
    for (int i = 0; i < domain->GetNumberOfFaces(1); ++i)
      if (_Faces.Contains(domain->GetIemeFace(i)))
      {
        domains.Append(domain);
        return S_OK;
      }
  }
  return S_OK;
}

// True when an active edge connected to the object is in the list. An object that is null or lacks
// the active status touches nothing.
bool VyrQelTopFilletGrouping::IsTouchingEdges(VyrQelTopologicalObject* object,
                                              const VyrQelListOfTopologicalObject& edges)
{
  if (!object || !object->HasStatus(kActiveExternal))
    return false;
  VyrQelListOfTopologicalObject connected;
  object->GetConnected(VyrQelTopologicalDimension::Edge, connected, kActiveExternal, 0);
  for (VyrQelTopologicalObject* edge : connected)
    if (edge && edge->HasStatus(kActiveExternal) && edges.Contains(edge))
      return true;
  return false;
}

// Goes from the cheap status and angle tests to the curvature ratio, which comes last. Each test
// can only refuse the edge; it may go when none of them does.
bool VyrQelTopFilletGrouping::IsInactivableEdge(VyrQelTopEdge* edge) const
{
  if (!edge || !edge->HasStatus(kDouble))
    return false;
  // Written as a negated comparison so that an angle equal to the limit is refused, and so is one
  // that is not a number. With a limit of 40 degrees, 39.9 passes and 40 does not.
  if (!(Degrees(edge->GetAngleBetweenFaces()) < _MaxEdgeTangencyAngle))
    return false;
  if (edge->HasStatus(VyrQelTopStatus::PermanentlyLocked))
    return false;
  bool inverted = false;
  // Both limits grow with the topology size: for a size of 5 the flat radius is 500 and the
  // inversion limit is 50.
  const double ratio = VyrQelTopGroupingServices::ComputeEdgeCurvatureRatio(
      edge, kMaxRadiusRatio * _TopologySize, kCurvedLimitRatio * _TopologySize, nullptr, &inverted, 0);
  if (inverted)
    return false;
  // A ratio of 0.05 is under 0.09, so the edge is kept while the check is on. Execute turns the
  // check off at its third step, and the same edge can then go.
  return !(_CurvatureRatioCheck && ratio < _MinCurvatureRatio);
}

// An excluded or inverted edge answers at once. Otherwise the neighbours decide: at each end the
// edge at the widest angle is tested for inversion, and two inverted ones mean yes, none means no,
// and one leaves the answer to the fillet search.
bool VyrQelTopFilletGrouping::IsInCurvatureInversion(VyrQelTopEdge* edge) const
{
  if (!_Algorithms || !edge)
    return false;
  const double limit = kCurvedLimitRatio * _TopologySize;
  if (_ExcludedEdges.Contains(edge) || edge->IsCurvatureInverted(limit))
    return true;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return false;
  int inverted = 0;
  for (VyrQelTopVertex* vertex : {start, end})
  {
    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0x1, 0);
    // Among neighbours at 90, 95 and 170 degrees the one at 170 is chosen. When no angle is
    // positive this stays null and the end adds nothing to the count.
    VyrQelTopEdge* widest = nullptr;
    double widestAngle = 0.0;
    for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(connected))
    {
      if (!other || other == edge)
        continue;
      // On the CAD curves; an angle that they cannot give comes back as 0, which no edge wins with.
      const double angle = Degrees(vertex->GetAngle(edge, other, 0.0, 1, 0, 0));
      if (angle > 0.0 && (!widest || angle > widestAngle))
      {
        widest = other;
        widestAngle = angle;
      }
    }
    if (widest && widest->IsCurvatureInverted(limit))
      ++inverted;
  }
  // Returns for 0 and 2, so the fillet search below runs only when exactly one end has an inverted
  // neighbour.
  if (inverted != 1)
    return inverted == 2;
  VyrQelMapOfObject fillets;
  _Algorithms->IsInFilletSide(edge, 3, fillets, 0, 0, 0);
  return fillets.GetCount() > 0;
}

// Edits.

HRESULT VyrQelTopFilletGrouping::InactivateEdges(const VyrQelListOfTopologicalObject& edges, Counts& counts)
{
  // An edge that fails a test or that the modifier refuses is passed over without an error, so
  // callers learn from counts, not from the result, how much was done.
  counts = {};
  if (!_Modifier)
    return VYR_FAIL("no topology modifier");
  if (edges.Size() == 0)
    return S_OK;
  VyrQelListOfTopologicalObject ends(1);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    // The status is read at the edge's own turn, since inactivating an earlier edge of the list
    // may have changed it.
    if (!edge || !edge->HasStatus(kActiveExternalDouble))
    {
      VYR_FILLET_GROUPING_TRACE("curEdge=%u to inactivate with invalid status\n", edge ? edge->GetTag() : 0U);
      continue;
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    // An edge sent alone is refused when one of its ends has degree 2. In a longer list the test
    // is not made, so the same edge can go together with others.
    if (edges.Size() == 1 && (start->GetDegree(0) == 2 || end->GetDegree(0) == 2))
    {
      VYR_FILLET_GROUPING_TRACE("Try to inactivate curEdge=%u (V%u, V%u) with one edge of degree 2\n",
                                edge->GetTag(), start->GetTag(), end->GetTag());
      continue;
    }
    // The constraint state is handled while the edge is still active, ahead of the inactivation.
    if (edge->HasStatus(VyrQelTopStatus::Constraint))
      _Modifier->StreamConstraintState(edge, 0);
    VyrQelTopDomain* domain = nullptr;
    if (FAILED(_Modifier->InactivateEdge(edge, domain, 1, 1, nullptr)))
      continue;
    ++counts.edges;
    // Only the ends of edges that really went are collected. They were read before the
    // inactivation, while the edge still had its current vertices.
    ends.Append(start);
    ends.Append(end);
    VYR_FILLET_GROUPING_TRACE("IterateOnBoundaryEdges::Inactivate edge %u \n", edge->GetTag());
  }

  // The degree-2 vertices left beside a short edge go too.
  VyrQelListOfTopologicalObject vertices(1);
  // The degrees are read after all the edges have gone, because a vertex can come down to degree 2
  // only once several of its edges are removed.
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(ends))
  {
    if (!vertex->HasStatus(kActiveExternal) || vertex->GetDegree(0) != 2)
      continue;
    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, kActiveExternal, 0);
    // Stays at DBL_MAX when no active edge is connected, and the comparison below then leaves the
    // vertex alone. With a small length of 2, edges of 1.5 and 9 give 1.5, so the vertex is tried.
    double shortest = DBL_MAX;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(connected))
      if (edge && edge->HasStatus(kActiveExternal))
        shortest = std::min(shortest, edge->GetLengthOnTess());
    if (shortest <= _SmallLength)
      vertices.Append(vertex);
  }
  return InactivateDegreeTwoVertices(vertices, _MaxVertexTangencyAngle, counts.vertices);
}

// Tries each vertex once and counts the ones that went. A vertex that no longer has the active
// status or degree 2 is skipped and is not recorded as kept.
HRESULT VyrQelTopFilletGrouping::InactivateDegreeTwoVertices(const VyrQelListOfTopologicalObject& vertices,
                                                             double angle, int& count)
{
  count = 0;
  if (!_Modifier)
    return VYR_FAIL("no topology modifier");
  // The limit is handed on as a cosine: 40 degrees gives about 0.766, and an angle of zero or less
  // gives 1.01, which no cosine reaches.
  const double cosineLimit = angle > 0.0 ? std::cos(angle * std::numbers::pi / 180.0) : kNoAngleCosine;
  const double tolerance = kVertexLengthRatio * _TopologySize;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
  {
    // Tested again for each vertex, as the removal of an earlier one may have changed its status
    // or degree.
    if (!vertex || !vertex->HasStatus(kActiveExternal) || vertex->GetDegree(0) != 2)
      continue;
    VyrQelTopEdgeWire* wire = nullptr;
    // The order matters: the modifier edits the topology, so it is reached only when the
    // topological and the geometric test have both passed.
    if (VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 0, 2) &&
        VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, cosineLimit, tolerance) > 0 &&
        SUCCEEDED(_Modifier->InactivateVertex(vertex, wire, 1, nullptr)))
      ++count;
    else
      _KeptVertices.Append(vertex);  // whatever test failed, the micro-edge search must not pick it again
  }
  return S_OK;
}

// Removing vertices can make others removable, so passes are repeated on a fresh list until one
// removes nothing. Passes that remove 5, 2 and 0 vertices give a count of 7.
HRESULT VyrQelTopFilletGrouping::InactivateVertices(double angle, int& count)
{
  count = 0;
  for (;;)
  {
    const VyrQelListOfTopologicalObject vertices = GetCurrentVertices(0);
    if (vertices.Size() == 0)
      return S_OK;
    int pass = 0;
    VYR_TRY(InactivateDegreeTwoVertices(vertices, angle, pass));
    // The loop ends here or on an empty list. It goes on only after a pass that removed at least
    // one vertex, so it cannot run forever on a finite topology.
    if (pass == 0)
      return S_OK;
    count += pass;
  }
}

void VyrQelTopFilletGrouping::PurgeExcludedEdges()
{
  // The survivors are gathered in a second list, so the excluded list is not changed while it is
  // being walked.
  VyrQelListOfTopologicalObject kept(1);
  for (VyrQelTopologicalObject* edge : _ExcludedEdges)
    if (edge && edge->HasStatus(kActiveExternal))
      kept.Append(edge);
  _ExcludedEdges.RemoveAll();
  _ExcludedEdges.Append(kept);
}

HRESULT VyrQelTopFilletGrouping::RemoveIsolatedEdges(Counts& counts)
{
  counts = {};
  const VyrQelListOfTopologicalObject internal = GetCurrentEdges(2);
  VyrQelListOfTopologicalObject taken(1);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(internal))
  {
    VyrQelListOfTopologicalObject domains;
    GetDomainsOfEdge(edge, 0, domains);
    // Only an edge whose uses all lead to one active domain is a candidate, since removing it
    // joins no two domains.
    if (domains.Size() != 1)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    // Degrees 1 and 1 mean an edge attached to nothing, which is taken. Degrees 1 and 3 or more
    // mean an edge hanging from the rest, taken if it is also mono-domain. Degrees 1 and 2 are
    // left alone.
    const int d1 = start->GetDegree(0);
    const int d2 = end->GetDegree(0);
    if (d1 == 1 && d2 == 1)
    {
      VYR_FILLET_GROUPING_TRACE("RemoveIsolatedEdges: IsolatedEdge (1-1): %u, number of domains: %d\n",
                                edge->GetTag(), domains.Size());
      taken.Append(edge);
    }
    else if (((d1 == 1 && d2 >= 3) || (d2 == 1 && d1 >= 3)) && edge->IsMonoDomain())
    {
      VYR_FILLET_GROUPING_TRACE("RemoveIsolatedEdges: IsolatedEdge(1-n): %u, number of domains: %d\n",
                                edge->GetTag(), domains.Size());
      taken.Append(edge);
    }
  }
  // The edges go in one call after all have been judged, so no removal alters the degrees that the
  // others are judged by. None of them has an end of degree 2, so a single edge passes the test
  // that InactivateEdges makes on a list of one.
  VYR_TRY(InactivateEdges(taken, counts));
  VYR_FILLET_GROUPING_TRACE("\nNumber of isolated edges inactivated at iter %d: %d/%d\n", internal.Size() > 0 ? 1 : 0,
                            counts.edges, taken.Size());
  return S_OK;
}

void VyrQelTopFilletGrouping::RestoreInactivatedEdges()
{
  if (!_Modifier)
    return;
  // Edges that are still active need nothing. A failed reactivation is printed, whatever _Trace
  // says, and the loop goes on with the next edge.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_EdgesToRestore))
  {
    if (!edge || edge->IsActive())
      continue;
    if (SUCCEEDED(_Modifier->ActivateEdge(edge, 1)))
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFilletGrouping::RestoreInactivatedEdges: Inactivate curEdge = %u\n", edge->GetTag());
    else
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopFilletGrouping::RestoreInactivatedEdges: Failed to inactivate curEdge = %u\n", edge->GetTag());
  }
}

// Only a failure in one of the four steps stops the work; the results of the other calls are not
// looked at.
HRESULT VyrQelTopFilletGrouping::Execute()
{
  VYR_FILLET_GROUPING_TRACE("\n********************** Entree VyrQelTopFilletGrouping::Execute\n");
  Counts ignored;
  if (_Algorithms)
  {
    VyrQelTopSkin skin(_Algorithms, 1);
    skin.AddFaces(_Faces);
    skin.Compute();
    // The two reductions below are tried only when the faces have a single boundary wire. What
    // they remove is not part of the totals printed at the end.
    if (skin.GetNbBoundaryWires() == 1)
    {
      InactivateBoundaryEdgesOfPlanarFaces(ignored);
      InactivateLongestInternalChain(ignored);
    }
  }
  int vertexTotal = 0;
  InactivateVertices(_MaxVertexTangencyAngle, vertexTotal);
  VyrQelListOfTopologicalObject domains;
  GetDomains(0, domains);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    LockTriangularDomainSides(domain);

  // Boundary, then internal edges; the same again without the curvature-ratio criterion.
  static const char* const kBanners[] = {
      " Step 1: Inactivation of boundary edges\n",
      " Step 2: Inactivation of internal edges\n",
      " Step 3: Inactivation of boundary edges without curvature ratio\n",
      " Step 4: Inactivation of internal edges without curvature ratio\n",
  };
  int edgeTotal = 0;
  // The step is a member, so the methods called in the loop can read it. It is left at 5 after a
  // complete run and at the failing step otherwise.
  for (_Step = 1; _Step <= 4; ++_Step)
  {
    VYR_FILLET_GROUPING_TRACE("\n******************************************************\n");
    VYR_FILLET_GROUPING_TRACE("%s", kBanners[_Step - 1]);
    VYR_FILLET_GROUPING_TRACE("******************************************************\n");
    if (_Step == 3)
    {
      _CurvatureRatioCheck = false;
      VYR_FILLET_GROUPING_TRACE("\n*** 3eme passe pour edge frontiere sans critere de curvature ratio\n");
    }
    Counts counts;
    // Odd steps pass 1 and even steps pass 0, so steps 3 and 4 repeat the modes of steps 1 and 2.
    const HRESULT iterated = Iterate(_Step % 2 == 1 ? 1 : 0, counts);
    // Leaves at once, so after a failed step neither the isolated edges are removed nor the edges
    // to restore reactivated. The message is printed even without _Trace.
    if (FAILED(iterated))
    {
      Print("\n********************** Sortie en erreur VyrQelTopFilletGrouping::Execute\n\n");
      return iterated;
    }
    if (_Step == 1)
      VYR_FILLET_GROUPING_TRACE("VyrQelTopFilletGrouping::Execute: nbBoundaryEdgesInactivated=%d\n", counts.edges);
    else if (_Step == 2)
      VYR_FILLET_GROUPING_TRACE("VyrQelTopFilletGrouping::Execute: nbInternalEdgesInactivated=%d\n", counts.edges);
    edgeTotal += counts.edges;
    vertexTotal += counts.vertices;
  }
  Counts isolated;
  RemoveIsolatedEdges(isolated);
  edgeTotal += isolated.edges;
  vertexTotal += isolated.vertices;
  int lastVertices = 0;
  // Uses a fixed 40 degrees in place of the specified vertex angle, and runs after the last edges
  // have gone so that the vertices they leave behind are covered.
  InactivateVertices(kFinalVertexAngle, lastVertices);
  VYR_FILLET_GROUPING_TRACE("VyrQelTopFilletGrouping::Execute: nbInactivatedvertices=%d\n", lastVertices);
  vertexTotal += lastVertices;
  VYR_FILLET_GROUPING_TRACE("Total number of inactivated edges   =%d\n", edgeTotal);
  VYR_FILLET_GROUPING_TRACE("Total number of inactivated vertices=%d\n", vertexTotal);
  // Comes last so that no pass can take the restored edges away again.
  RestoreInactivatedEdges();
  VYR_FILLET_GROUPING_TRACE("\n********************** Sortie standard VyrQelTopFilletGrouping::Execute\n\n");
  return S_OK;
}

// Marks the fillets whose widths and radii meet the union of the ranges of the fillet rules.
HRESULT VyrQelTopFilletGrouping::SearchFilletsInRules(VyrQelTopManagerAlgorithms* algorithms,
                                                      const VyrQelListOfTopologicalObject* domains)
{
  // A null argument runs through these conditions as null, so the one test below covers a missing
  // manager, topology or fillet manager.
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  if (!topology || !fillets)
    return E_FAIL;
  // Having no rules or no fillets is a normal result and gives S_OK with nothing marked.
  if (!topology->GetRulesSet())
    return S_OK;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nSearch Fillets in rules:\n------------------------\n");
  const double started = VyrQelTimer(0);
  int count = 0;
  const VyrQelHashPTab* all = fillets->GetAllFillets(count);
  if (!all || all->Size() == 0)
    return S_OK;

  // With domains, only the fillets that lie wholly in them.
  std::optional<VyrQelTopKeyReservation> faceKey;
  // Stays false when domains is null or holds no face, and the fillets are then not filtered by
  // face.
  bool faceTest = false;
  if (domains)
  {
    faceKey.emplace(manager, VyrQelTopologicalDimension::Face);
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*domains))
    {
      for (int i = 0; domain && i < domain->GetNumberOfFaces(1); ++i)
        if (VyrQelTopFace* face = domain->GetIemeFace(i))
        {
          face->SetCurrentKey();
          faceTest = true;
        }
    }
  }

  VyrQelList<VyrIQelRule> volatiles;
  const unsigned char volatileOnly = algorithms->HasVolatileFilletRules(volatiles) > 0 ? 1 : 0;
  int rules = 0;
  double* widths = nullptr;
  double* radii = nullptr;
  int* layers = nullptr;
  const HRESULT read = algorithms->GetFilletRules(volatileOnly, rules, widths, radii, layers);
  // The arrays are owned from here on, before any return, so each way out below frees them,
  // whatever GetFilletRules reported.
  const std::unique_ptr<double[]> ownWidths(widths);
  const std::unique_ptr<double[]> ownRadii(radii);
  const std::unique_ptr<int[]> ownLayers(layers);
  // Default fillet rules mark nothing.
  VyrQelList<VyrIQelRule> defaults;
  // Setting the count to 0 makes the test below return before any fillet is marked.
  if (algorithms->HasDefaultFilletRules(defaults) > 0)
    rules = 0;
  if (SUCCEEDED(read))
    print.TraPrint("Number of fillet rules : %d\n", rules);
  if (FAILED(read) || rules == 0 || !widths || !radii)
    return S_OK;

  // Each rule has a pair, its minimum at 2k and its maximum at 2k + 1. The result is one range
  // from the lowest to the highest value: widths of (2, 5) and (8, 10) give 2 to 10, so a width of
  // 6 is in range though neither rule has it.
  double minWidth = DBL_MAX;
  double maxWidth = -1.0;
  double minRadius = DBL_MAX;
  double maxRadius = -1.0;
  for (int k = 0; k < rules; ++k)
  {
    minWidth = std::min(minWidth, widths[2 * k]);
    maxWidth = std::max(maxWidth, widths[2 * k + 1]);
    minRadius = std::min(minRadius, radii[2 * k]);
    maxRadius = std::max(maxRadius, radii[2 * k + 1]);
  }
  print.TraPrint("Global rules range:\n");
  // An open range has a maximum near DBL_MAX, which the fixed format would print with hundreds of
  // digits, so the short format is used there.
  print.TraPrint(maxWidth > 0.5 * DBL_MAX ? " %10.3f < width  < %10.3g\n" : " %10.3f < width  < %10.3f\n", minWidth,
                 maxWidth);
  print.TraPrint(maxRadius > 0.5 * DBL_MAX ? " %10.3f < Radius < %10.3g\n\n" : " %10.3f < Radius < %10.3f\n\n",
                 minRadius, maxRadius);

  int marked = 0;
  for (const VyrQelTopFillet* pointer : VyrTyped<const VyrQelTopFillet>(*all))
  {
    auto* fillet = const_cast<VyrQelTopFillet*>(pointer);
    if (!fillet)
      continue;
    bool inside = true;
    // A null face puts the fillet outside, as does a face without the mark.
    for (int i = 0; faceTest && inside && i < fillet->GetNbFaces(); ++i)
      inside = fillet->GetFace(i) && fillet->GetFace(i)->HasCurrentKey();
    if (!inside)
      continue;
    double smallWidth = 0.0;
    double largeWidth = 0.0;
    double smallRadius = 0.0;
    double largeRadius = 0.0;
    fillet->GetFilletWidth(smallWidth, largeWidth);
    fillet->GetFilletRadii(smallRadius, largeRadius);
    // The pair need not be ordered. For a range of 2 to 10, widths 1 and 3 meet it, since 3
    // reaches the minimum and 1 is under the maximum, while 11 and 12 do not. Width and radius
    // must both meet their range.
    if ((minWidth <= smallWidth || minWidth <= largeWidth) && (smallWidth <= maxWidth || largeWidth <= maxWidth) &&
        (minRadius <= smallRadius || minRadius <= largeRadius) &&
        (smallRadius <= maxRadius || largeRadius <= maxRadius))
    {
      fillet->SetInRulesRange();
      ++marked;
    }
  }
  faceKey.reset();
  print.TraPrint(" Number of fillets in rules : %d/%d\n", marked, all->Size());
  print.TraPrint("\nEnd Search Fillets in rules CPU: %f (ms)\n\n", VyrQelTimer(0) - started);
  return S_OK;
}

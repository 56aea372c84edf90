// Activation and inactivation of edges, vertices, holes and domains, through their operators; the
// hole filters by size and shape, the concatenation of edges by vertex inactivation, and the checks
// asked before an inactivation.
#include "VyrIQelRule.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperActivateHole.h"
#include "VyrQelTopOperActivateVertex.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateHole.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperModifyDomainActivity.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrUnicodeString.h"

#include <cmath>
#include <numbers>

namespace
{
// The trace shared by the whole program. The methods below write to it without a null test, so it
// must be set up before they are called.
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

constexpr int kActiveVertex = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External);
// Upper bounds of the hole filters are taken just below the value given.
constexpr double kUpperBoundScale = 0.99999;

// The cosine of the angle between curves under which a vertex between two edges may go.
double CosineOfCurvesAngle(const VyrQelTopManager* manager)
{
  // The specification's angle goes straight to std::cos, so it has to be in radians, unlike
  // CheckVertexForInactivation, which takes degrees.
  return std::cos(manager->GetMeshSpecs()->GetMaxVertexTangencyAngle());
}

// A null list or object is ignored, so callers can pass optional lists straight through.
// Duplicates are refused only for a list declared unique; another list receives the object again
// each time.
void AppendOnce(VyrQelListOfTopologicalObject* list, VyrQelTopologicalObject* object)
{
  if (list && object && !(list->IsUnique() && list->Contains(object)))
    list->Append(object);
}

// The objects that the last vertex inactivation changed go to the list.
void AppendChanged(VyrQelListOfTopologicalObject* list, const VyrQelTopOperInactivateVertex* oper)
{
  // The changed objects are read from the operator itself, so this has to run right after its
  // Execute, before the operator is given another vertex. Without a receiving list the operator is
  // not asked at all.
  const VyrQelListOfTopologicalObject* changed = list ? oper->GetDomains() : nullptr;
  if (!changed)
    return;
  for (VyrQelTopologicalObject* object : *changed)
    AppendOnce(list, object);
}

// The face that fills a hole: the first face that its contour lists.
VyrQelTopFace* HoleFace(const VyrQelTopFaceContour* contour)
{
  // A contour without children, or whose first child is not a face, gives null; ActivateHole then
  // has no face to empty and goes on with the contour alone.
  if (contour->GetNumberOfChildren() < 1)
    return nullptr;
  VyrQelTopologicalObject* child = contour->GetChildrenAt(0);
  return child && child->GetDimension() == VyrQelTopologicalDimension::Face ? static_cast<VyrQelTopFace*>(child)
                                                                            : nullptr;
}

// The hole contours that the filters consider: the first contour of every face made from a hole
// (not identified to sew when every hole but button holes is sewn), with its shape properties,
// computed when missing.
template <class Visit>
void ForEachHole(VyrQelTopManager* manager, Visit&& visit)
{
  const bool sewAll = manager->GetMeshSpecs()->IsSewAllButtonHoles();
  // The next face is read only after the visit has returned, so a visitor may change statuses and
  // activity but must leave the current face linked in the manager's list.
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    if (!face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      continue;
    if (sewAll && face->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport))
      continue;
    VyrQelTopFaceContour* contour = face->GetFirstContour();
    if (!contour)
      continue;
    // The shape is identified at most once per pass, and the properties are tested again after a
    // successful call. A hole whose shape cannot be identified is passed over without counting as
    // a failure, so a visitor receives properties that are not null.
    if (!contour->Get2DHoleProperties() &&
        (FAILED(VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(contour)) || !contour->Get2DHoleProperties()))
      continue;
    visit(contour, contour->Get2DHoleProperties());
  }
}
}  // namespace

// ---- Vertices and edges ----------------------------------------------------------------------------

HRESULT VyrQelTopModifier::ActivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second)
{
  // Both results are cleared before any test, so a caller never reads stale edges after an early
  // return. The operator does the work in three steps: operands, Check, Execute. S_FALSE means
  // that the status test found nothing to activate, and both edges stay null.
  first = second = nullptr;
  if (!vertex)
  {
    VyrSysLogAbend("Invalid Vertex");
    return E_INVALIDARG;
  }
  if (!vertex->GetTopManager() || !_OperActivateVertex)
    return E_UNEXPECTED;
  if (vertex->HasStatus(kActiveVertex))
    return S_FALSE;
  // The wire is read before Execute because the last test below needs to know whether the vertex
  // lay inside a wire before it was activated.
  VyrQelTopEdgeWire* wire = vertex->GetCurrentEdgeWire();
  _OperActivateVertex->SetVertex(vertex, UndoFlag());
  HRESULT result = _OperActivateVertex->Check();
  if (FAILED(result))
  {
    Print()->TraPrint("VyrQelTopModifier::ActivateVertex : Vertex %u -> Activate Check KO \n", vertex->GetTag());
    return result;
  }
  result = _OperActivateVertex->Execute();
  // The edges are fetched before the result is tested, so the caller gets what the operator holds
  // even when Execute fails.
  first = _OperActivateVertex->GetFirstEdge();
  second = _OperActivateVertex->GetSecondEdge();
  if (FAILED(result))
  {
    Print()->TraPrint("VyrQelTopModifier::ActivateVertex : Vertex %u -> Activate KO \n", vertex->GetTag());
    return result;
  }
  // Success of the operator is not enough: the current vertex, which may be another object than
  // the one given, has to be active as well.
  VyrQelTopVertex* current = vertex->GetCurrentVertex();
  if (!current || !current->IsActive())
  {
    Print()->TraPrint("VyrQelTopModifier::ActivateVertex : Resultat anormal sur Activate Vertex %u \n",
                      vertex->GetTag());
    return VYR_FAIL("the vertex is not active after its activation");
  }
  // Activating a vertex inside a wire splits that wire, so an edge is expected on each side. A
  // vertex that had no wire may rightly leave one or both edges null.
  if (wire && (!first || !second))
    return VYR_FAIL("the activated vertex of a wire did not give its two edges");
  return S_OK;
}

// Activates the two current end vertices, then the edge. With mode 0 the ends stay active; with
// another mode the method then tries to take them out again, mode 2 using the relaxed topological
// test. S_FALSE means that the edge was already active.
HRESULT VyrQelTopModifier::ActivateEdge(VyrQelTopEdge* edge, int mode)
{
  if (!edge)
  {
    VyrSysLogAbend("Invalid TopEdge");
    return E_INVALIDARG;
  }
  if (!edge->GetTopManager() || !_OperActivateEdge)
    return E_UNEXPECTED;
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  if (!ends[0] || !ends[1])
    return E_UNEXPECTED;
  if (edge->IsActive())
    return S_FALSE;
  // The operator keeps this edge while the ends are activated below; that works because
  // ActivateVertex goes through a different operator. Check comes first so that a refused edge
  // leaves its ends untouched.
  _OperActivateEdge->SetEdge(edge, UndoFlag());
  HRESULT result = _OperActivateEdge->Check();
  if (FAILED(result))
    return result;
  for (VyrQelTopVertex* vertex : ends)
  {
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    // An end that is already active answers S_FALSE, which is no failure. If the second end fails,
    // the first one stays activated: nothing is rolled back here.
    const HRESULT activated = ActivateVertex(vertex, first, second);
    if (FAILED(activated))
    {
      Print()->TraPrint("VyrQelTopModifier::ActivateEdge Activate vertex %u KO \n", vertex->GetTag());
      return activated;
    }
  }
  result = _OperActivateEdge->Execute();
  if (FAILED(result))
  {
    Print()->TraPrint("VyrQelTopModifier::ActivateEdge : Activate de l'edge %u KO\n", edge->GetTag());
    edge->Dump();
    return result;
  }
  // A closed edge has the same vertex at both ends and keeps it, whatever the mode.
  if (mode == 0 || ends[0] == ends[1])
    return result;
  // Removing the ends is an extra: its failure is traced, but the edge is active and the method
  // still answers with the result of its activation.
  if (FAILED(InactivateEdgeExtremities(edge, nullptr, 0, 0, mode == 2 ? 1 : 0)))
    Print()->TraPrint("InactivateEdgeExtremities %u KO\n", edge->GetTag());
  return result;
}

// Takes an active edge out and returns the domain that the operator gives. The optional list is
// emptied at once, even if the call then fails, and receives that domain and, with extremities,
// what the removal of the end vertices changed. S_FALSE means that the edge was not active, with a
// null domain.
HRESULT VyrQelTopModifier::InactivateEdge(VyrQelTopEdge* edge, VyrQelTopDomain*& domain, int extremities,
                                          std::uint8_t check, VyrQelListOfTopologicalObject* domains)
{
  domain = nullptr;
  if (domains)
    domains->RemoveAll();
  if (!edge)
  {
    VyrSysLogAbend("Invalid TopEdge");
    return E_INVALIDARG;
  }
  if (!edge->GetTopManager() || !_OperInactivateEdge)
    return E_UNEXPECTED;
  if (!edge->IsActive())
    return S_FALSE;
  _OperInactivateEdge->SetOperands(edge, InactivationUndoFlag(), check == 1 ? 1 : 0);
  HRESULT result = _OperInactivateEdge->Check();
  if (FAILED(result))
    return result;
  result = _OperInactivateEdge->Execute();
  if (FAILED(result))
    return result;
  domain = _OperInactivateEdge->GetDomain();
  AppendOnce(domains, domain);
  // The ends can go only once the edge itself is out, since that changes which edges meet there. A
  // failure here is traced and does not undo or hide the edge's own success.
  if (extremities && FAILED(InactivateEdgeExtremities(edge, domains, 0, 0, 0)))
    Print()->TraPrint("InactivateEdgeExtremities %u KO\n", edge->GetTag());
  return result;
}

// Takes one vertex out, so that its edges can be joined into the returned wire. The operator's
// Check comes first, then the angle test unless it is skipped. An inactive vertex gives S_OK with
// a null wire, so callers must test the wire, not the result, to know whether a join took place.
HRESULT VyrQelTopModifier::InactivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdgeWire*& wire,
                                            int skipGeometricTest, VyrQelListOfTopologicalObject* created)
{
  wire = nullptr;
  if (!vertex)
  {
    VyrSysLogAbend("invalid Vertex");
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = vertex->GetTopManager();
  if (!manager || !_OperInactivateVertex || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  if (!vertex->IsActive())
    return S_OK;
  _OperInactivateVertex->SetOperands(vertex, InactivationUndoFlag());
  const HRESULT checked = _OperInactivateVertex->Check();
  if (FAILED(checked))
    return checked;
  // The angle test is also dropped while guides are being removed, whatever the caller asks.
  // ConcateEdge skips it because it has already judged the vertex with its own limits.
  if (!skipGeometricTest && manager->GetStep() != VyrQelStepRemoveGuidesRunning)
  {
    const int geometric =
        VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, CosineOfCurvesAngle(manager), 0.0);
    if (geometric <= 0)
    {
      if (VyrQelTopPrint::Get())
        Print()->TraPrint(" vt %u ->IsGeometricallyInactivable renvoie %i\n", vertex->GetTag(), geometric);
      return VYR_FAIL("the vertex cannot be inactivated geometrically");
    }
  }
  const HRESULT result = _OperInactivateVertex->Execute();
  wire = _OperInactivateVertex->GetResultEdge();
  if (FAILED(result))
    return result;
  // S_FALSE from the operator is passed on only with a wire; without one it becomes S_OK. In both
  // cases the list of changed objects is left alone.
  if (result == S_FALSE)
    return wire ? S_FALSE : S_OK;
  AppendChanged(created, _OperInactivateVertex);
  return S_OK;
}

// Tries to take out both end vertices of an edge, each on its own: an end that is refused is left
// active and the method still answers S_OK. Failures are kept for a missing edge, manager or
// current vertex. The list is emptied first only when clearList is 1, so InactivateEdge can pass 0
// and keep the domain it has just added.
HRESULT VyrQelTopModifier::InactivateEdgeExtremities(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* created,
                                                     std::uint8_t clearList, int skipGeometricTest,
                                                     std::uint8_t relaxed)
{
  if (created && clearList == 1)
    created->RemoveAll();
  if (!edge)
  {
    VyrSysLogAbend("Invalid Edge");
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager)
    return E_UNEXPECTED;
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  if (!ends[0] || !ends[1])
    return VYR_FAIL("the edge lacks a current vertex");
  // The level handed to the topological test: 1 normally, 2 when relaxed, the same level that
  // ConcateEdge uses.
  const int level = relaxed ? 2 : 1;
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTopVertex* vertex = ends[i];
    // Bit 0x4000 marks an external vertex NOT created from an external edge: its writers give it to
    // the user points made from a CAD vertex (the modifier's CreateVertexExternal with "from edge"
    // 1, 0x4003) and not to the ends of external edges (3). A user point that no active edge
    // reaches any more is left alone.
    const VyrQelTopologicalObject* external = manager->GetVertexExternal(vertex);
    if ((external && external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge) && vertex->GetDegree(0) == 0) ||
        !VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, level))
      continue;
    if (!vertex->IsActive() || !_OperInactivateVertex || !manager->GetMeshSpecs())
      continue;
    // The same sequence as in InactivateVertex, but here a refusal by Check moves on to the other
    // end instead of ending the call.
    _OperInactivateVertex->SetOperands(vertex, InactivationUndoFlag());
    if (FAILED(_OperInactivateVertex->Check()))
      continue;
    if (!skipGeometricTest && manager->GetStep() != VyrQelStepRemoveGuidesRunning)
    {
      const int geometric =
          VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, CosineOfCurvesAngle(manager), 0.0);
      if (geometric <= 0)
      {
        if (VyrQelTopPrint::Get())
          Print()->TraPrint(" vt %u ->IsGeometricallyInactivable renvoie %i\n", vertex->GetTag(), geometric);
        if (i == 1)
          return S_OK;
        continue;
      }
    }
    const HRESULT result = _OperInactivateVertex->Execute();
    // Changed objects are listed only when the operator really made a joined edge; S_FALSE, or a
    // null result edge, adds nothing.
    if (SUCCEEDED(result) && result != S_FALSE && _OperInactivateVertex->GetResultEdge())
      AppendChanged(created, _OperInactivateVertex);
  }
  return S_OK;
}

// ---- Holes, contours and domains --------------------------------------------------------------------

HRESULT VyrQelTopModifier::ActivateHole(VyrQelTopFaceContour* hole)
{
  // Gives a cleaned hole back: its filling face is emptied, its edges are activated, then the
  // operator runs on the contour. This is the reverse of the order in InactivateHole, which closes
  // the hole first and takes its edges out last. A hole that is not marked as cleaned gives
  // S_FALSE.
  if (!hole)
  {
    VyrSysLogAbend("Invalid HoleContour");
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = hole->GetTopManager();
  if (!manager || !_OperActivateHole)
    return E_UNEXPECTED;
  if (!hole->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned))
  {
    Print()->TraPrint("Try To Activate (already) active Hole Tag: %u \n", hole->GetTag());
    return S_FALSE;
  }
  if (VyrQelTopFace* face = HoleFace(hole))
  {
    // Any value other than 0 is a failure, and it stops the call before an edge or the contour has
    // been touched.
    const int emptied = face->EmptyFace();
    if (emptied != 0)
    {
      Print()->TraPrint("Face %u -> EmptyFace () renvoie %i \n", face->GetTag(), emptied);
      return VYR_FAIL("the hole's face could not be emptied");
    }
  }
  // Before the topology is computed, the edges are not activated here and the operator alone
  // handles the hole.
  if (manager->GetStep() >= VyrQelStepTopologyComputed)
  {
    const HRESULT components = ActivateComponents(hole, 1);
    if (FAILED(components))
      return components;
  }
  _OperActivateHole->SetHole(hole, UndoFlag());
  const HRESULT result = _OperActivateHole->Execute();
  if (FAILED(result))
    Print()->TraPrint("activateHole -> Execute () KO : Hole = %u\n", hole->GetTag());
  return result;
}

// Switches on, or off when activate is 0, the edges of a contour. It stops at the first failure,
// and edges already switched stay so. Edges already in the wanted state are passed over, so
// calling it again after a partial run is possible.
HRESULT VyrQelTopModifier::ActivateComponents(VyrQelTopFaceContour* contour, std::uint8_t activate)
{
  if (!contour)
  {
    VyrSysLogAbend("Invalid Contour");
    return E_INVALIDARG;
  }
  if (!_OperActivateEdge || !_OperInactivateEdge)
    return E_UNEXPECTED;
  const int count = contour->GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* component = use ? use->GetEdge() : nullptr;
    if (!component)
      continue;
    VyrQelListOfTopologicalObject current;
    // A component may by now be represented by other edges, several if it was split or a longer
    // one if it was joined, so the activity is switched on the current edges and not on the
    // component.
    component->GetCurrentEdges(0, current, nullptr);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
    {
      if (!edge || edge->HasStatus(VyrQelTopEdgeStatus::Collapsed))
        continue;
      HRESULT result = S_OK;
      if (activate)
      {
        // Mode 0 keeps the end vertices active: the neighbouring edges of the contour need them as
        // well.
        if (!edge->IsActive())
          result = ActivateEdge(edge, 0);
      }
      else if (edge->IsActive())
      {
        if (!edge->GetTopManager())
          return E_UNEXPECTED;
        // The operator is called directly rather than through InactivateEdge: the end vertices
        // stay in place and the resulting domain is not reported.
        _OperInactivateEdge->SetOperands(edge, InactivationUndoFlag(), 1);
        result = _OperInactivateEdge->Check();
        if (SUCCEEDED(result))
          result = _OperInactivateEdge->Execute();
      }
      if (FAILED(result))
        return result;
    }
  }
  return S_OK;
}

// Any nonzero flag is brought to 1 before it reaches the operator. Unlike the other operators
// here, this one receives no undo flag and no separate Check is made.
HRESULT VyrQelTopModifier::ModifyDomainActivity(VyrQelTopDomain* domain, std::uint8_t active)
{
  if (!domain)
  {
    VyrSysLogAbend("Invalid Domain");
    return E_INVALIDARG;
  }
  if (!domain->GetTopManager() || !_OperModifyDomainActivity)
    return E_UNEXPECTED;
  _OperModifyDomainActivity->SetOperands(domain, active ? 1 : 0);
  return _OperModifyDomainActivity->Execute();
}

// Closes one hole through the operator, then inactivates the edges of its contour. If the edges
// fail, that failure is returned although the hole operator has already run. S_FALSE means that
// the hole was already cleaned.
HRESULT VyrQelTopModifier::InactivateHole(VyrQelTopFaceContour* hole)
{
  if (!hole)
  {
    VyrSysLogAbend("Invalid HoleContour");
    return E_INVALIDARG;
  }
  if (!hole->GetTopManager() || !_OperInactivateHole)
    return E_UNEXPECTED;
  if (hole->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned))
  {
    Print()->TraPrint("Try To inactivate not active Hole Tag: %u \n", hole->GetTag());
    return S_FALSE;
  }
  _OperInactivateHole->SetOperands(hole, UndoFlag());
  const HRESULT result = _OperInactivateHole->Execute();
  if (FAILED(result))
    return result;
  return ActivateComponents(hole, 0);
}

namespace
{
// The counts of one pass of a hole filter.
struct HoleCounts
{
  int cleaned = 0;
  int activated = 0;
  // Failures in both directions are added together; a single one makes the filter answer S_FALSE.
  int failed = 0;
};

// A hole in the range is cleaned, unless it was already or cannot be; one out of it that was cleaned
// is given back, unless only cleaning is asked.
void SwitchHole(VyrQelTopModifier& modifier, VyrQelTopFaceContour* contour, bool inRange, bool cleanOnly,
                HoleCounts& counts)
{
  if (inRange)
  {
    // A hole that may not be inactivated is left as it is and is counted nowhere, not even as
    // failed. Testing the cleaned status here keeps the S_FALSE of InactivateHole from being
    // counted as a cleaning.
    if (VyrQelTopOperInactivateHole::IsInactivable(contour) &&
        !contour->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned))
    {
      if (FAILED(modifier.InactivateHole(contour)))
      {
        ++counts.failed;
        Print()->TraPrint("InactivateHole : %u hole <= Diameter KO\n", contour->GetTag());
      }
      else
        ++counts.cleaned;
    }
  }
  else if (!cleanOnly && contour->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned))
  {
    if (FAILED(modifier.ActivateHole(contour)))
    {
      ++counts.failed;
      Print()->TraPrint("ActivateHole hole : %u > Diameter KO", contour->GetTag());
    }
    else
      ++counts.activated;
  }
}
}  // namespace

// Cleans the holes whose diameter lies in the range and, unless cleanOnly is set, gives back
// cleaned holes that lie outside it. One failing hole does not stop the pass: the result is then
// S_FALSE, and a caller that tests only with FAILED will not notice it.
HRESULT VyrQelTopModifier::InactivateHole(double minimumDiameter, double maximumDiameter, std::uint8_t cleanOnly)
{
  if (!_OperInactivateHole || !_OperActivateHole || !_Algorithms)
    return E_UNEXPECTED;
  if (minimumDiameter > maximumDiameter)
  {
    Print()->TraPrint("DiameterMin=%f, DiameterMax=%f\n", minimumDiameter, maximumDiameter);
    VYR_QEL_LOG_ERROR("\"Invalid hole diameter Range\"", E_FAIL);
    return VYR_FAIL("the minimum hole diameter is above the maximum");
  }
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  const double minimumSize = manager->GetMeshSpecs()->GetSimplificationSize();
  int oblongRules = 0;
  if (cleanOnly)
  {
    // Only a cleaning pass asks for oblong hole rules. When there are some, oblong holes are left
    // out of the diameter filter below.
    VyrQelList<VyrIQelRule> rules;
    oblongRules = _Algorithms->HasOblongHoleRules(rules, VyrUnicodeString("VyrQelTopRuleSuppressOblongHole"));
  }
  HoleCounts counts;
  ForEachHole(manager, [&](VyrQelTopFaceContour* contour, VyrQelTop2DHoleProperties* properties) {
    // The starting value of -1 is below any minimum from 0 up, so a hole without a diameter is not
    // taken as in range by accident.
    double diameter = -1.0;
    bool clean = false;
    if (properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeCircular)
      diameter = properties->GetCachedDiameter();
    else
    {
      double computed = -1.0;
      // A shape not yet settled is tried as a circle. On success the diameter, the shape and the
      // status are stored together, so a later pass takes the circular branch at once and does not
      // compute again.
      if (!properties->HasStatus(VyrQelTop2DHoleProperties::HoleStatusShapeDone) &&
          properties->ComputeCircularShape(computed) && computed > 0.0)
      {
        properties->SetDiameter(computed);
        properties->SetShape(VyrQelTop2DHoleProperties::HoleShapeCircular);
        properties->AddStatus(VyrQelTop2DHoleProperties::HoleStatusShapeDone);
        diameter = computed;
      }
      else
      {
        // This leaves the visitor for this hole only; the pass goes on with the next one.
        if (properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeOblong && cleanOnly && oblongRules > 0)
          return;
        double length = 0.0;
        double width = 0.0;
        double height = 0.0;
        properties->GetDimensions(length, width, height);
        // A hole no wider than the simplification size is cleaned whatever the range: with a size
        // of 2 and a range of 5 to 10, a hole 1.5 wide goes. A wider one is judged by the diameter
        // that its properties give.
        if (width <= minimumSize)
          clean = true;
        else
          diameter = properties->GetDiameter();
      }
    }
    // With a range of 5 to 10 the upper limit is 10 * 0.99999 = 9.9999: a diameter of 5 is in, 10
    // is out. Adjacent ranges such as 5 to 10 and 10 to 20 therefore do not both claim a hole of
    // 10.
    SwitchHole(*this, contour,
               clean || (minimumDiameter <= diameter && diameter <= maximumDiameter * kUpperBoundScale),
               cleanOnly, counts);
  });
  Print()->TraPrint("\n");
  Print()->TraPrint("Number of cleaned   Holes (%f <= diameter < %f) : %d\n", minimumDiameter, maximumDiameter,
                    counts.cleaned);
  Print()->TraPrint("Number of activated Holes (diameter < %f or diameter > %f ) : %d\n\n", minimumDiameter,
                    maximumDiameter, counts.activated);
  if (counts.failed)
    Print()->TraPrint("modifier -> ActivateHole/InactivateHole renvoie %d echecs\n", counts.failed);
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (stats && stats->IsActive())
  {
    stats->AddColumnAttrValue("Holes", 4, "Cleaned Holes", counts.cleaned, "SUM", "", 1, true);
    stats->AddColumnAttrValue("Holes", 5, "Activated Holes", counts.activated, "SUM", "", 1, true);
    stats->AddColumnAttrValue("Holes", 6, "Failed Holes", counts.failed, "SUM", "", 1, true);
  }
  return counts.failed ? S_FALSE : S_OK;
}

// The same filter for oblong holes, on length and width together. Each range is an array of two
// values, minimum first. A reversed range is refused before any hole is touched; the result is
// S_FALSE when at least one hole failed.
HRESULT VyrQelTopModifier::InactivateOblongHole(const double lengthRange[2], const double widthRange[2],
                                                std::uint8_t cleanOnly)
{
  const double lmin = lengthRange[0];
  const double lmax = lengthRange[1];
  const double wmin = widthRange[0];
  const double wmax = widthRange[1];
  if (lmin > lmax)
  {
    Print()->TraPrint("LengthMin=%f, LengthMax=%f\n", lmin, lmax);
    VYR_QEL_LOG_ERROR("\"Invalid oblong hole length Range\"", E_FAIL);
    return VYR_FAIL("the length range of the oblong hole is reversed");
  }
  if (wmin > wmax)
  {
    Print()->TraPrint("WidthMin=%f, WidthMax=%f\n", wmin, wmax);
    VYR_QEL_LOG_ERROR("\"Invalid oblong hole width Range\"", E_FAIL);
    return VYR_FAIL("the width range of the oblong hole is reversed");
  }
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  const double minimumSize = manager->GetMeshSpecs()->GetSimplificationSize();
  const double lmaxScaled = lmax * kUpperBoundScale;
  const double wmaxScaled = wmax * kUpperBoundScale;
  HoleCounts counts;
  ForEachHole(manager, [&](VyrQelTopFaceContour* contour, VyrQelTop2DHoleProperties* properties) {
    // Only a hole whose shape is not settled is measured as oblong. Once either filter has settled
    // a shape, the status keeps this one from computing it again.
    if (properties->GetShape() != VyrQelTop2DHoleProperties::HoleShapeOblong &&
        !properties->HasStatus(VyrQelTop2DHoleProperties::HoleStatusShapeDone))
    {
      double length = 0.0;
      double width = 0.0;
      if (properties->ComputeOblongShape(length, width) && length > 0.0 && width > 0.0)
      {
        properties->SetOblongDimensions(length, width);
        properties->SetShape(VyrQelTop2DHoleProperties::HoleShapeOblong);
        properties->AddStatus(VyrQelTop2DHoleProperties::HoleStatusShapeDone);
      }
    }
    // Holes of other shapes are not this filter's concern: they are neither cleaned nor given
    // back, even if they are cleaned now.
    if (properties->GetShape() != VyrQelTop2DHoleProperties::HoleShapeOblong)
      return;
    double length = 0.0;
    double width = 0.0;
    properties->GetOblongDimensions(length, width);
    // With lengths 10 to 20, widths 4 to 6 and a simplification size of 2, a hole of 15 by 5 is
    // cleaned, and so is one of 15 by 1, by its width alone. One of 15 by 6 is out, as 6 is above
    // 5.99994, and is given back if it was cleaned and cleanOnly is not set.
    SwitchHole(*this, contour,
               width < minimumSize ||
                   (lmin <= length && length <= lmaxScaled && wmin <= width && width <= wmaxScaled),
               cleanOnly, counts);
  });
  Print()->TraPrint("\n");
  Print()->TraPrint("Number of oblong holes cleaned    (%g <= oblongLength  < %g, (%g <= oblongWidth  < %g) : %d\n",
                    lmin, lmaxScaled, wmin, wmaxScaled, counts.cleaned);
  Print()->TraPrint("Number of activated oblong holes (oblongLength < %g or oblongLength > %g ),  (oblongWidth < %g "
                    "or oblongWidth > %g ): %d\n\n",
                    lmin, lmaxScaled, wmin, wmaxScaled, counts.activated);
  if (counts.failed)
    Print()->TraPrint("modifier -> ActivateHole/InactivateHole with %d failures\n", counts.failed);
  return counts.failed ? S_FALSE : S_OK;
}

// Closes the first contour of each face that the mask selects, as a hole. It stops at the first
// failure, leaving the earlier contours closed. The result is that of the last contour handled, so
// S_FALSE only says that this last one was already cleaned; with no contour at all it is S_OK.
HRESULT VyrQelTopModifier::InactivateFeatureContour(int faceStatusMask)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager)
    return E_UNEXPECTED;
  HRESULT result = S_OK;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    // A mask below 1 selects every face. Otherwise one common bit is enough: a mask of 4 takes a
    // face of status 5 and passes over one of status 3.
    if (faceStatusMask >= 1 && !(face->GetStatus() & faceStatusMask))
      continue;
    VyrQelTopFaceContour* contour = face->GetFirstContour();
    if (!contour)
      continue;
    result = InactivateHole(contour);
    if (FAILED(result))
      return result;
  }
  return result;
}

// ---- Inactivations asked by the simplification ------------------------------------------------------

HRESULT VyrQelTopModifier::InactivateInternalEdge(VyrQelTopEdge* edge, VyrQelTopAreaManager* areaManager,
                                                  std::uint8_t extremities, VyrQelTopDomain*& domain,
                                                  double minimumAngle)
{
  if (!areaManager || !edge || edge->HasStatus(VyrQelTopEdgeStatus::Free) || edge->IsConstraint())
    return VYR_FAIL("the edge is free or constrained and may not be inactivated");
  // The angles between the faces sampled along the edge, in degrees; their mean against the
  // smallest angle asked. A failed measure leaves the mean at 0.
  double lowest = 0.0;
  double highest = 0.0;
  double mean = 0.0;
  VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(edge, areaManager, nullptr, nullptr, lowest, highest,
                                                                mean, 1, -1.0, 0);
  // With an asked angle of 10 degrees, a mean of 4 is refused and a mean of 12 goes on. A mean
  // left at 0 by a failed measure is refused by any positive angle, but passes when 0 is asked.
  if (minimumAngle > mean)
    return VYR_FAIL("the faces at the edge meet at less than the angle asked");
  return InactivateEdge(edge, domain, extremities != 0 ? 1 : 0, 1, nullptr);
}

// Only an external edge is accepted. Before the topology is computed, the change of constraint is
// recorded first; then the edge is inactivated like any other. S_FALSE comes back if it was not
// active.
HRESULT VyrQelTopModifier::UnconstrainEdge(VyrQelTopEdge* edge, VyrQelTopDomain*& domain, int extremities)
{
  domain = nullptr;
  if (!edge)
  {
    VyrSysLogAbend("Invalid TopEdge");
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = edge->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  if (!edge->HasStatus(VyrQelTopStatus::External))
    return VYR_FAIL("the edge is not external");
  if (manager->GetStep() < VyrQelStepTopologyComputed)
  {
    // Recording comes before the inactivation, so a failure here leaves the edge as it was.
    const HRESULT recorded = StreamConstraintState(edge, 0);
    if (FAILED(recorded))
    {
      Print()->TraPrint("VyrQelTopModifier::UnconstrainEdge : SetUnconstraint Ed %u KO\n", edge->GetTag());
      return recorded;
    }
  }
  // The end vertices are removed only if the caller asks and the manager allows concatenation.
  const int withExtremities = extremities && manager->Concatenate() ? 1 : 0;
  const HRESULT result = InactivateEdge(edge, domain, withExtremities, 1, nullptr);
  if (FAILED(result))
    Print()->TraPrint("VyrQelTopModifier::InactivateEdge :  InactivateEdge Edge %u KO\n", edge->GetTag());
  return result;
}

// Answers whether an edge could go, without changing it. The tests run from status and topology to
// geometry, and a geometric value other than 1 stops after the topology. The unnamed second
// argument has no effect.
int VyrQelTopModifier::CheckEdgeForInactivation(VyrQelTopEdge* edge, std::uint8_t, std::uint8_t geometric)
{
  if (!edge || !_OperInactivateEdge)
    return NotChecked;
  VyrQelTopManager* manager = edge->GetTopManager();
  const int wanted = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External) | Mask(VyrQelTopEdgeStatus::Double);
  if (!edge->HasStatus(wanted) || edge->IsConstraint() || !manager ||
      !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
    return TopologicallyRefused;
  if (geometric != 1)
    return Inactivable;
  if (!VyrQelTopOperInactivateEdge::IsInactivable(edge))
    return NotChecked;
  // While the topology is being built the faces' angle is not asked. From the post-mesh work on it
  // holds: the constraint optimisation runs at that step, and merging across a crease sharper than
  // the angle between faces leaves the mesh off the CAD.
  if (manager->GetStep() < VyrQelStepPostMeshSimplifRunning)
    return Inactivable;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return NotChecked;
  // A negative angle is refused like one that is too large, so an edge without a usable angle
  // between its faces is kept.
  const double angle = edge->GetAngleBetweenFaces();
  if (angle < 0.0 || angle > specifications->GetMaxEdgeTangencyAngle())
    return GeometricallyRefused;
  return Inactivable;
}

// The vertex counterpart of CheckEdgeForInactivation, also without any change to the topology. The
// angle is in degrees, from 0 to 180; outside that range the answer is NotChecked. Any nonzero
// geometric value asks for the angle test.
int VyrQelTopModifier::CheckVertexForInactivation(VyrQelTopVertex* vertex, std::uint8_t geometric,
                                                  double angleInDegrees)
{
  if (!vertex || !_OperInactivateVertex || angleInDegrees < 0.0 || angleInDegrees > 180.0)
    return NotChecked;
  if (!vertex->HasStatus(kActiveVertex) || !VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 1))
    return TopologicallyRefused;
  if (geometric == 0)
    return Inactivable;
  // The limit is compared as a cosine: 60 degrees become 0.5, and a smaller angle gives a larger
  // cosine.
  const double cosLimit = std::cos(angleInDegrees * std::numbers::pi / 180.0);
  return VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, cosLimit, 0.0) > 0 ? Inactivable
                                                                                             : GeometricallyRefused;
}

// Joins edges by inactivating the vertices between them, in passes over all vertices until one
// pass takes none out. Angles are in radians. A vertex that fails is traced and does not stop the
// work, so S_OK says nothing about how many went; count does.
HRESULT VyrQelTopModifier::ConcateEdge(double maximumAngle, double tangentDistance, int& count, double sizeLimit,
                                       std::int16_t skipGeometricTest, std::uint8_t skipFree, std::uint8_t trace,
                                       VyrQelHashPTab* vertices)
{
  count = 0;
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager)
    return VYR_FAIL("the modifier has no algorithms or no topology manager");
  // An angle of 0 or less gives a limit of 1.01, which is above any cosine.
  const double cosLimit = maximumAngle > 0.0 ? std::cos(maximumAngle) : 1.01;
  if (sizeLimit < 0.0)
  {
    const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
    // A negative size limit asks for the default, a tenth of the maximum mesh size: 20 gives 2.
    // Without specifications the value is -1, which the next test turns into a failure.
    sizeLimit = specifications ? 0.1 * specifications->GetMaxSize() : -1.0;
    if (sizeLimit < 0.0)
      return VYR_FAIL("the topology has no mesh specifications for the size limit");
  }
  double start = 0.0;
  if (trace == 1)
  {
    Print()->TraPrint("\nBegin concate edges:\n--------------------\n");
    Print()->TraPrint("Max. angle for edges concatenation:%f (degrees)\n", maximumAngle * 180.0 / std::numbers::pi);
    Print()->TraPrint("limSize for GeomTests in ConcatEdges = %f \n", sizeLimit);
    start = VyrQelTimer(0);
  }
  // Counts accepted attempts, not distinct vertices. If a first pass takes out 3 vertices and a
  // fourth fails, the second pass tries the fourth again, and the trace shows 3 OK/5 Found.
  int found = 0;
  // A pass that took a vertex out is followed by another, because joining two edges changes what
  // the tests find at the neighbouring vertices.
  for (bool again = true; again;)
  {
    again = false;
    for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex;
         vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
    {
      if (!vertex->HasStatus(kActiveVertex))
        continue;
      if (skipFree == 1 && (vertex->IsOnFreeEdge() || vertex->HasStatus(VyrQelTopVertexStatus::FromSpecExternal)))
        continue;
      // The optional table limits the work to the vertices it holds; without it all vertices are
      // candidates.
      if (vertices && !vertices->IsIn(vertex))
        continue;
      if (!VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 2))
        continue;
      // One positive answer is enough, and the tests stop at the first. The tangency along the
      // contour is a second chance for a vertex that the angle test refused, and it is asked only
      // once the topology is computed.
      const bool accepted =
          skipGeometricTest != 0 || VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, cosLimit, sizeLimit) > 0 ||
          (manager->GetStep() >= VyrQelStepTopologyComputed &&
           VyrQelTopOperInactivateVertex::IsTangentAlongContour(vertex, cosLimit, tangentDistance) > 0);
      if (!accepted)
        continue;
      ++found;
      VyrQelTopEdgeWire* wire = nullptr;
      // The geometric test is skipped because the vertex has just been accepted; otherwise
      // InactivateVertex would judge it again with the angle of the mesh specifications instead of
      // the caller's limit.
      if (FAILED(InactivateVertex(vertex, wire, 1, nullptr)))
        Print()->TraPrint("VyrQelTopModifier::ConcateEdge : Failed to inactivate vertex Vt %u\n", vertex->GetTag());
      else
      {
        ++count;
        // The operator may give the vertex back active (its edges bound nothing): that is no
        // progress, and passing over it again would never end.
        again = again || !vertex->HasStatus(kActiveVertex);
      }
    }
  }
  if (trace == 1)
  {
    Print()->TraPrint(" \nNumber of inactivated vertices : %d OK/%d Found \n", count, found);
    Print()->TraPrint("End concate edges CPU=%f (ms)\n\n", VyrQelTimer(0) - start);
  }
  return S_OK;
}

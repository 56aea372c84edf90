// The edge base: its vertices, uses, history, external links and status. Its connectivity and
// lifecycle are in VyrQelTopEdgeConnectivity.cpp.
#include "VyrQelTopEdge.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

// Ties an edge to the rest of the topology and works out what it has become after cuts, merges and
// wires. The two vertices live in the inherited parents list and are reference counted, the uses
// form a singly linked chain from _FirstUse, and the kind of the child edge tells what happened to
// this one. GetCurrentEdges follows that child recursively, and GetCurrentAbsc builds on it to
// carry a position over to a current edge. SetTopologicalState turns the result of GetDegree into
// the Free or Double flag and then updates the vertices. Component and ancestor queries answer
// here with the edge itself.
VYR_DEFINE_CLASS(VyrQelTopEdge, VyrQelTopologicalObject);

namespace
{
// A mask of 0 lets every non-null object through.
bool Passes(const VyrQelTopologicalObject* object, int mask) { return object && (!mask || object->HasStatus(mask)); }

// Appends object unless a unique list already holds it.
void AppendOnce(VyrQelListOfTopologicalObject& list, const VyrQelTopologicalObject* object)
{
  if (!list.IsUnique() || VyrQelTopLists::Find(&list, object) < 0)
    VyrQelTopLists::Append(list, object);
}

}  // namespace

VyrQelTopEdge::VyrQelTopEdge(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus,
                             VyrQelTopVertex* start, VyrQelTopVertex* end)
  : VyrQelTopologicalObject(manager, next, initialStatus)
{
  // The vertices are stored before AddEdge and SetTopologicalState are called on them, so a vertex
  // that looks back at this edge finds both ends in place.
  SetVertices(start, end);
  SetNotFlag(VyrQelTopEdgeStatus::FromSpecExternal);
  SetFlag(VyrQelTopStatus::External);
  SetModified(1);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
    {
      vertex->AddEdge(this);
      vertex->SetTopologicalState();
    }
}

VyrQelTopEdge::~VyrQelTopEdge()
{
  // An edge released without Remove (a suppressed one, held by the manager's unchained list until
  // the manager goes) still holds its vertices and its curve: the vertices leave it and get their
  // references back, the curve is released.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  if (start || end)
  {
    // DeleteEdge runs while this edge still holds its references, so the vertices are alive during
    // the call. SetVertices then gives the references back.
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex)
        vertex->DeleteEdge(this);
    SetVertices(nullptr, nullptr);
  }
  // The uses are not released here. They only lose their edge pointer, so code that tests GetEdge,
  // such as AddComponent in the wire use, sees null instead of a destroyed edge.
  for (VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
    use->SetEdge(nullptr);
  if (_CurveOnSupport)
    _CurveOnSupport->Release();  // still held when Remove did not run
  _CurveOnSupport = nullptr;
  _FirstUse = nullptr;
  // Remove, or the manager for a suppressed edge, has left the links; what is left still holds a reference.
  for (int i = 0; i < VyrQelTopLists::Count(_ExternalLinks.get()); ++i)
    if (VyrQelTopologicalObject* linked = VyrQelTopLists::At(*_ExternalLinks, i))
      linked->Release();
  _ExternalLinks.reset();
  _ParentEdges.reset();
  _ChildEdges.reset();
}

VyrQelTopologicalDimension VyrQelTopEdge::GetDimension() const { return VyrQelTopologicalDimension::Edge; }

// -- Vertices and uses -----------------------------------------------------------------------------

void VyrQelTopEdge::SetVertices(VyrQelTopVertex* start, VyrQelTopVertex* end)
{
  std::unique_ptr<VyrQelListOfTopologicalObject>& vertices = ParentsList();
  VyrQelTopologicalObject* previous[2] = {nullptr, nullptr};
  if (!vertices)
    vertices = VyrQelTopLists::Make(false);
  else
    for (int i = 0; i < 2 && i < VyrQelTopLists::Count(vertices.get()); ++i)
      previous[i] = VyrQelTopLists::At(*vertices, i);
  VyrQelTopLists::Clear(*vertices);
  for (VyrQelTopVertex* vertex : {start, end})
  {
    // Null is appended too, so that the start keeps slot 0 and the end slot 1, as GetVertices
    // reads them.
    VyrQelTopLists::Append(*vertices, vertex);
    if (vertex)
      vertex->AddRef();
  }
  // Releasing after the new references are taken matters when a vertex is both old and new: its
  // count goes up before it goes down and cannot touch zero in between.
  for (VyrQelTopologicalObject* vertex : previous)
    if (vertex)
      vertex->Release();
}

void VyrQelTopEdge::GetVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const
{
  start = end = nullptr;
  const VyrQelListOfTopologicalObject* vertices = ParentsList();
  // With fewer than two entries both results stay null, so a half-filled list does not yield a
  // lone start.
  if (VyrQelTopLists::Count(vertices) < 2)
    return;
  start = static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(*vertices, 0));
  end = static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(*vertices, 1));
}

// Maps each stored vertex to the one that stands for it now. When both ends are the same vertex,
// the start's answer is reused.
void VyrQelTopEdge::GetCurrentVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const
{
  VyrQelTopVertex* nativeStart = nullptr;
  VyrQelTopVertex* nativeEnd = nullptr;
  GetVertices(nativeStart, nativeEnd);
  start = nativeStart ? nativeStart->GetCurrentVertex() : nullptr;
  end = nativeEnd == nativeStart ? start : (nativeEnd ? nativeEnd->GetCurrentVertex() : nullptr);
}

// Compares current vertices, so an edge stored with two different ends becomes a loop once both
// lead to the same current vertex. Two null ends also compare equal and give 1.
short VyrQelTopEdge::IsLoop() const
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  return start == end ? 1 : 0;
}

// Unlinks the use from the chain and gives back one reference. The release happens whether or not
// the use was found, so pass only a use that belongs to this edge.
void VyrQelTopEdge::RemoveEdgeUse(VyrQelTopEdgeUse* use)
{
  if (!use)
    return;
  if (_FirstUse == use)
    _FirstUse = use->GetNextRadial();
  else
    for (VyrQelTopEdgeUse* previous = _FirstUse; previous; previous = previous->GetNextRadial())
      if (previous->GetNextRadial() == use)
      {
        previous->SetNextRadial(use->GetNextRadial());
        break;
      }
  // The next pointer is cleared only after the neighbour has taken it over; doing it earlier would
  // lose the rest of the chain. The release comes last because it may destroy the use.
  use->SetNextRadial(nullptr);
  use->Release();
}

int VyrQelTopEdge::GetNumberOfEdgeUse() const
{
  int count = 0;
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
    ++count;
  return count;
}

// Counts in one of two ways. If the manager has a domain, or there is no manager, and mode is not
// 1, it counts the uses that lie in a contour. Otherwise it counts the uses whose face at the
// current start vertex is active and not flagged Removed.
short VyrQelTopEdge::GetDegree(short mode) const
{
  const VyrQelTopManager* manager = GetTopManager();
  if ((!manager || manager->GetFirstDomain()) && mode != 1)
  {
    short inContours = 0;
    const VyrQelTopologicalObject* contours[2] = {nullptr, nullptr};
    for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
      if (use->GetContour())
      {
        if (inContours < 2)
          contours[inContours] = use->GetContour();
        ++inContours;
      }
    // Activity matters only for exactly two uses: one active and one inactive contour give 1,
    // while two active or two inactive ones give 2. Three uses in contours give 3 whatever their
    // state.
    if (inContours == 2 && contours[0]->IsActive() != contours[1]->IsActive())
      return 1;
    return inContours;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  const VyrQelTopVertex* current = start ? start->GetCurrentVertex() : nullptr;
  short faces = 0;
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
  {
    const VyrQelTopFace* face = use->GetFace(current);
    if (face && face->IsActive() && !face->HasStatus(VyrQelTopStatus::Removed))
      ++faces;
  }
  return faces;
}

VyrQelTopEdge* VyrQelTopEdge::GetNext() const { return static_cast<VyrQelTopEdge*>(VyrQelTopologicalObject::GetNext()); }

// -- History ------------------------------------------------------------------------------------------

void VyrQelTopEdge::SetParentEdge(VyrQelTopEdge* parent)
{
  if (!_ParentEdges)
    _ParentEdges = VyrQelTopLists::Make(false);
  else
    VyrQelTopLists::Clear(*_ParentEdges);
  VyrQelTopLists::Append(*_ParentEdges, parent);
}

// An edge without parents quietly gives null for whatever index, while a bad index into a filled
// list is logged as an error.
VyrQelTopEdge* VyrQelTopEdge::GetParentEdge(int i) const
{
  const int count = VyrQelTopLists::Count(_ParentEdges.get());
  if (count == 0)
    return nullptr;
  if (i < 0 || i >= count)
  {
    VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
    return nullptr;
  }
  return static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*_ParentEdges, i));
}

// Null clears the history, after which GetChild returns null and the edge counts as current again.
void VyrQelTopEdge::SetChild(VyrQelTopEdge* child)
{
  if (!_ChildEdges)
    _ChildEdges = VyrQelTopLists::Make(true);
  else
    VyrQelTopLists::Clear(*_ChildEdges);
  if (child)
    VyrQelTopLists::Append(*_ChildEdges, child);
}

VyrQelTopEdge* VyrQelTopEdge::GetChild() const
{
  return VyrQelTopLists::Count(_ChildEdges.get()) > 0 ? static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*_ChildEdges, 0))
                                                     : nullptr;
}

int VyrQelTopEdge::IsCutted() const
{
  const VyrQelTopEdge* child = GetChild();
  return child && child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Cut)) ? 1 : 0;
}

int VyrQelTopEdge::IsMerged() const
{
  const VyrQelTopEdge* child = GetChild();
  return child && child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)) ? 1 : 0;
}

int VyrQelTopEdge::IsInWire() const
{
  const VyrQelTopEdge* child = GetChild();
  return child && child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)) ? 1 : 0;
}

// Collects the edges that stand for this one today. A merge continues in the child, a cut in both
// halves, a wire stops at the wire edge, and an edge with none of these children stands for
// itself. For an edge cut into A and B, with A later merged into M, the result is M and B. The
// mask filters only the final edges, not the path to them.
HRESULT VyrQelTopEdge::GetCurrentEdges(int mask, VyrQelListOfTopologicalObject& edges,
                                       VyrQelListOfTopologicalObject* others) const
{
  // Notes the edges met on the way, except external ones. It appends without the check in
  // AppendOnce, so an edge recorded here can be recorded again when the recursion reaches it.
  const auto record = [others](const VyrQelTopEdge* edge) {
    if (others && edge && !edge->IsExternal())
      VyrQelTopLists::Append(*others, edge);
  };
  const VyrQelTopEdge* child = GetChild();
  const VyrQelTopEdge* candidate = this;
  if (child && child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)))
  {
    record(child);
    return child->GetCurrentEdges(mask, edges, others);
  }
  if (child && child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)))
  {
    record(this);
    candidate = child;
  }
  else if (child && child->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Cut)))
  {
    record(child);
    const VyrQelTopEdgeCut* brother = child->GetBrother();
    // Half of a cut cannot stand for the whole edge, so a missing brother fails before this call
    // adds anything to edges.
    if (!brother)
      return E_FAIL;
    record(brother);
    const HRESULT first = child->GetCurrentEdges(mask, edges, others);
    return FAILED(first) ? first : brother->GetCurrentEdges(mask, edges, others);
  }
  else
    record(this);
  if (Passes(candidate, mask))
    AppendOnce(edges, candidate);
  return S_OK;
}

// Takes the point at the abscissa on this edge's curve and projects it on each current edge,
// keeping the nearest. An abscissa outside 0 to the tessellated length leaves null and -1.0.
void VyrQelTopEdge::GetCurrentAbsc(double abscissa, VyrQelTopEdge*& current, double& currentAbscissa) const
{
  current = nullptr;
  currentAbscissa = -1.0;
  const double length = GetLengthOnTess();
  if (abscissa < 0.0 || abscissa > length)
  {
    VyrQelTraceServices::_Print->TraPrint("Absc %f , length %f\n ", abscissa, length);
    return;
  }
  double point[3];
  int segment = 0;
  _CurveOnSupport->GetCoorOnTess(abscissa, segment, point);
  const auto edges = VyrQelTopLists::Make(true);
  // Mask 0 keeps all current edges, whatever their status.
  GetCurrentEdges(0, *edges, nullptr);
  double best = 0.0;
  for (int i = 0; i < VyrQelTopLists::Count(edges.get()); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*edges, i));
    if (!edge || !edge->_CurveOnSupport)
      continue;
    double closest[3];
    double closestAbscissa = 0.0;
    double distance = 0.0;
    edge->_CurveOnSupport->ClosestPoint(point, closest, closestAbscissa, distance);
    // The test on current accepts the first candidate, so the starting value of best has no
    // effect. On equal distances the earlier edge wins.
    if (!current || distance < best)
    {
      current = edge;
      currentAbscissa = closestAbscissa;
      best = distance;
    }
  }
}

// The edge is its own ancestor at the same abscissa. The result is S_OK even when the abscissa is
// out of range, so callers must test ancestor for null.
HRESULT VyrQelTopEdge::GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                                       VyrQelTopEdge*& specEdge, int wantSpecEdge,
                                       VyrQelListOfTopologicalObject* specEdges) const
{
  const bool fromSpec = HasStatus(VyrQelTopEdgeStatus::FromSpecExternal);
  ancestor = abscissa >= 0.0 && abscissa <= GetLengthOnTess() ? const_cast<VyrQelTopEdge*>(this) : nullptr;
  ancestorAbscissa = abscissa;
  // Without the request specEdge is left as it was, so callers must not read it as an answer then.
  if (wantSpecEdge)
    specEdge = fromSpec ? const_cast<VyrQelTopEdge*>(this) : nullptr;
  if (specEdges && fromSpec)
    VyrQelTopLists::Append(*specEdges, this);
  return S_OK;
}

VyrQelTopEdge* VyrQelTopEdge::GetLinkedObject(double abscissa, unsigned char, double& linkedAbscissa,
                                              VyrQelTopEdge*& specEdge) const
{
  // specEdge is read as well as written: the caller must initialise it, and an edge already found
  // is kept.
  if (!specEdge && HasStatus(VyrQelTopEdgeStatus::FromSpecExternal))
    specEdge = const_cast<VyrQelTopEdge*>(this);
  linkedAbscissa = abscissa;
  return const_cast<VyrQelTopEdge*>(this);
}

int VyrQelTopEdge::GetNumberOfComponents() const { return 1; }

// The index is ignored because there is a single component, the edge itself, running in its own
// direction.
HRESULT VyrQelTopEdge::GetComponentAt(int, VyrQelTopEdge*& component, VyrQelTopVertex*& first,
                                      VyrQelTopVertex*& second, int& orientation) const
{
  component = const_cast<VyrQelTopEdge*>(this);
  GetCurrentVertices(first, second);
  orientation = 1;
  return S_OK;
}

// Adds the edge itself and does not read _ParentEdges; that list is reached through GetParentEdge.
HRESULT VyrQelTopEdge::GetParentEdges(VyrQelListOfTopologicalObject& edges) const
{
  VyrQelTopLists::Append(edges, this);
  return S_OK;
}

VyrQelTopEdge* VyrQelTopEdge::GetComponent(double abscissa, double& componentAbscissa, int* index) const
{
  componentAbscissa = abscissa;
  if (index)
    *index = 1;
  return const_cast<VyrQelTopEdge*>(this);
}

void VyrQelTopEdge::SetOwner(void*) {}
VyrQelTessCurve* VyrQelTopEdge::GetGeomTessellation() const { return nullptr; }
VyrQelTopEdgeTopo* VyrQelTopEdge::GetEdgeTopo() const { return nullptr; }
// GetCurrentEdges answers E_FAIL when a Cut child returns null here.
VyrQelTopEdgeCut* VyrQelTopEdge::GetBrother() const { return nullptr; }
int VyrQelTopEdge::IsExplicit() const { return 1; }
short VyrQelTopEdge::VerifyCutEdge(double, double, VyrQelTopVertex*&) { return 0; }

HRESULT VyrQelTopEdge::GetInternalVertices(VyrQelListOfTopologicalObject&, int) const { return S_OK; }

VyrQelTopEdge* VyrQelTopEdge::IsInternalVertex(VyrQelTopVertex*, short, double* ratio) const
{
  // A ratio of -1.0 lies outside the edge and goes with the null result.
  if (ratio)
    *ratio = -1.0;
  return nullptr;
}

HRESULT VyrQelTopEdge::GetSupports(VyrQelListOfPath&, VyrListPtrVyrCell&) const { return S_OK; }

// -- External links ------------------------------------------------------------------------------------

HRESULT VyrQelTopEdge::AddExternalLink(VyrQelTopologicalObject* object)
{
  if (!object)
    return E_FAIL;
  if (!_ExternalLinks)
    _ExternalLinks = VyrQelTopLists::Make(true);
  if (VyrQelTopLists::Find(_ExternalLinks.get(), object) < 0)
    VyrQelTopLists::Append(*_ExternalLinks, object);
  object->AddRef();
  return S_OK;
}

HRESULT VyrQelTopEdge::RemoveExternalLink(VyrQelTopologicalObject* object)
{
  if (!object)
    return E_FAIL;
  if (!_ExternalLinks)
    return S_FALSE;
  const int position = VyrQelTopLists::Find(_ExternalLinks.get(), object);
  if (position >= 0)
    VyrQelTopLists::RemoveAt(*_ExternalLinks, position);
  // The reference is given back even when the object is no longer listed, which matches the count
  // per call in AddExternalLink. Calling this for an object that was never added would take away
  // someone else's reference.
  object->Release();
  return S_OK;
}

// -- Status -----------------------------------------------------------------------------------------------

int VyrQelTopEdge::IsExternal() const { return IsFlagged(VyrQelTopStatus::External); }
int VyrQelTopEdge::IsFree() const { return IsFlagged(VyrQelTopEdgeStatus::Free); }
int VyrQelTopEdge::IsDouble() const { return IsFlagged(VyrQelTopEdgeStatus::Double); }
int VyrQelTopEdge::IsCollapsed() const { return IsFlagged(VyrQelTopEdgeStatus::Collapsed); }

void VyrQelTopEdge::SetExternal()
{
  SetFlag(VyrQelTopStatus::External);
  SetModified(1);
}

void VyrQelTopEdge::SetNotExternal()
{
  SetNotFlag(VyrQelTopStatus::External);
  SetModified(1);
}

// Recomputes the flags from the number of uses, so it has to run again after the uses or their
// contours change. It does nothing without a manager or once the manager has reached the removed
// step.
void VyrQelTopEdge::SetTopologicalState()
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || manager->GetStep() == VyrQelStepRemoved)
    return;
  // Both flags are cleared first, so an edge that goes from degree 2 to 1 ends up Free only, and
  // one of degree 3 or more carries neither.
  SetNotFlag(VyrQelTopEdgeStatus::Free | VyrQelTopEdgeStatus::Double);
  switch (GetDegree(0))
  {
  case 0:
    // An edge without any counted use is deactivated only while the topology is still being
    // computed; later it just stays without flags.
    if (manager->GetStep() < VyrQelStepTopologyComputed)
      SetNotActive();
    break;
  case 1: SetFlag(VyrQelTopEdgeStatus::Free); break;
  case 2: SetFlag(VyrQelTopEdgeStatus::Double); break;
  default: break;
  }
  SetModified(1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (start)
    start->SetTopologicalState();
  // A loop has the same vertex at both ends, and this test keeps it from being updated twice.
  if (end && end != start)
    end->SetTopologicalState();
}

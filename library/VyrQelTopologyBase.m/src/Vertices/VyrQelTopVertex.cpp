// The vertex base: its edges, history, position and neighbourhood.
#include "VyrQelTopVertex.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// Holds what vertices of the topology share: the edges that meet there, a chain of successor
// vertices, a point on a support, and the queries that start from them. The edges sit in the child
// list, and adding or deleting one is repeated down the chain of H children, so that the vertex
// now standing for this one knows the same edges. Queries go outward from those edges through
// their radial uses to contours, faces and domains, then from faces to volumes and from domains to
// regions. Activity is derived from the degree, so it must be recomputed once the edges have
// changed.
VYR_DEFINE_CLASS(VyrQelTopVertex, VyrQelTopologicalObject);

namespace
{
// A null object fails whatever the filter, so callers can pass list entries and empty array slots
// straight in. A filter of 0 accepts any object that exists.
bool Passes(const VyrQelTopologicalObject* object, int filter) { return object && (!filter || object->HasStatus(filter)); }

// The cast is unchecked: the list must hold nothing but edges.
VyrQelTopEdge* EdgeAt(const VyrQelListOfTopologicalObject& edges, int i)
{
  return static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(edges, i));
}

bool IsClosed(const VyrQelTopEdge& edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // Current vertices are compared, not stored ones, so an edge whose two ends have since been
  // replaced by one and the same vertex counts as closed too.
  edge.GetCurrentVertices(start, end);
  return start == end;
}
}  // namespace

VyrQelTopVertex::VyrQelTopVertex(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus)
  : VyrQelTopologicalObject(manager, next, initialStatus)
{
  // The vertex starts outside any wire, whatever initialStatus brings; SetInWire is what raises
  // the flag.
  SetNotFlag(VyrQelTopVertexStatus::InWire);
}

VyrQelTopVertex::~VyrQelTopVertex()
{
  // Remove empties the child list; a suppressed vertex still holds its child, and gives it back here.
  if (VyrQelTopLists::Count(_HChildren.get()) > 0)
    if (VyrQelTopologicalObject* child = VyrQelTopLists::At(*_HChildren, 0))
      child->Release();
  _HChildren.reset();
  _HParents.reset();
  // Remove deletes the list; a suppressed vertex that its topology frees from the unchained list, where
  // Remove no longer runs, still holds it. The entries are borrowed, so deleting it touches none of them.
  _ExternalLinks.reset();
}

VyrQelTopologicalDimension VyrQelTopVertex::GetDimension() const { return VyrQelTopologicalDimension::Vertex; }

VyrBaseUnknown* VyrQelTopVertex::CreateItself() const { return nullptr; }

// -- Structure and history ----------------------------------------------------------------------------

HRESULT VyrQelTopVertex::AddEdge(VyrQelTopEdge* edge)
{
  if (!edge)
    return E_FAIL;
  // The edge is given to this vertex and to each of its successors, because queries may be asked
  // of any vertex in the chain. The list is created on first use, and an edge already present is
  // left alone, so adding twice changes nothing. GetDegree relies on this: a closed edge is listed
  // once and weighted there.
  for (VyrQelTopVertex* vertex = this; vertex; vertex = vertex->GetHChild())
  {
    std::unique_ptr<VyrQelListOfTopologicalObject>& edges = vertex->ChildrenList();
    if (!edges)
      edges = VyrQelTopLists::Make(true);
    if (VyrQelTopLists::Find(edges.get(), edge) < 0)
      VyrQelTopLists::Append(*edges, edge);
    if (vertex->GetHChild() == this)
      break;  // a chain of children that loops back
  }
  return S_OK;
}

HRESULT VyrQelTopVertex::DeleteEdge(VyrQelTopEdge* edge)
{
  if (!edge)
    return E_FAIL;
  // Mirrors AddEdge: the edge has to leave the whole chain, or a successor would go on counting it
  // in its degree and neighbourhood.
  for (VyrQelTopVertex* vertex = this; vertex; vertex = vertex->GetHChild())
  {
    vertex->RemoveChild(edge);
    if (vertex->GetHChild() == this)
      break;
  }
  return S_OK;
}

HRESULT VyrQelTopVertex::AddExternalLink(VyrQelTopologicalObject* object)
{
  if (!object)
    return E_FAIL;
  // The list is made when the first link arrives, so a vertex without links carries none. A link
  // that is already known is not added again, and no reference is taken on the object.
  if (!_ExternalLinks)
    _ExternalLinks = VyrQelTopLists::Make(true);
  if (VyrQelTopLists::Find(_ExternalLinks.get(), object) < 0)
    VyrQelTopLists::Append(*_ExternalLinks, object);
  return S_OK;
}

VyrQelTopEdge* VyrQelTopVertex::GetChildrenAt(int i) const
{
  return static_cast<VyrQelTopEdge*>(VyrQelTopologicalObject::GetChildrenAt(i));
}

VyrQelTopVertex* VyrQelTopVertex::GetNext() const
{
  return static_cast<VyrQelTopVertex*>(VyrQelTopologicalObject::GetNext());
}

// Passing null drops the present child, passing a vertex makes it the successor, and passing the
// vertex itself is ignored because it would form a chain of length one that loops. The reference
// taken on the child here is given back either by the null call or by the destructor.
void VyrQelTopVertex::SetHChild(VyrQelTopVertex* child)
{
  if (child == this)
    return;
  if (!child)
  {
    SetModified(1);
    if (VyrQelTopLists::Count(_HChildren.get()) > 0)
    {
      // The child is read before the list is cleared and released after it, so the list does not
      // refer to a vertex whose last reference may just have gone.
      VyrQelTopologicalObject* former = VyrQelTopLists::At(*_HChildren, 0);
      VyrQelTopLists::Clear(*_HChildren);
      if (former)
        former->Release();
    }
    return;
  }
  if (!_HChildren)
    _HChildren = VyrQelTopLists::Make(false);
  VyrQelTopLists::Append(*_HChildren, child);
  child->AddRef();
  SetNotFlag(VyrQelTopStatus::External);
  SetModified(1);
  // The successor takes over the edges of this vertex. AddEdge hands each one further down the
  // child's own chain, and the state is recomputed after each, so the child becomes active as soon
  // as an edge gives it a degree above 0, provided the manager has reached the topology definition
  // step.
  for (int i = GetNumberOfChildren() - 1; i >= 0; --i)
  {
    child->AddEdge(GetChildrenAt(i));
    child->SetTopologicalState();
  }
}

VyrQelTopVertex* VyrQelTopVertex::GetHChild() const
{
  return VyrQelTopLists::Count(_HChildren.get()) > 0
           ? static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(*_HChildren, 0))
           : nullptr;
}

VyrQelTopVertex* VyrQelTopVertex::GetCurrentVertex() const
{
  // Follows the H children to the last one; a vertex without a child is its own current vertex.
  // The loop test recognises a chain that returns to the starting vertex, and the answer is then
  // the last vertex before the return.
  const VyrQelTopVertex* current = this;
  while (const VyrQelTopVertex* child = current->GetHChild())
  {
    if (child == this)
      break;  // a chain of children that loops back ends where it started
    current = child;
  }
  return const_cast<VyrQelTopVertex*>(current);
}

VyrQelTopologicalObject* VyrQelTopVertex::GetHParentAt(int i) const
{
  // An index out of range, or a vertex without a parent list, gives null, so callers can ask for
  // parent 0 without counting first.
  return i >= 0 && i < VyrQelTopLists::Count(_HParents.get()) ? VyrQelTopLists::At(*_HParents, i) : nullptr;
}

void VyrQelTopVertex::SetTopologicalState()
{
  // Before the topology definition step the edges are still being put together, and a degree of 0
  // would say nothing about the final state, so activity is left as it is.
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || manager->GetStep() < VyrQelStepTopologyDefinition)
    return;
  // Mode 0 counts active external edges, with a closed one counted twice. The answer -1 for a
  // missing manager cannot occur here, since that case has already returned.
  const short degree = GetDegree(0);
  if (degree > 0 && !IsActive())
    SetActive();
  else if (degree == 0 && IsActive())
  {
    // The external record is looked up just for vertices flagged as coming from the external
    // specification; for the others the pointer stays null and userPoint is false.
    const VyrQelTopVertexExternal* external =
      HasStatus(VyrQelTopVertexStatus::FromSpecExternal)
        ? const_cast<VyrQelTopManager*>(manager)->GetVertexExternal(this)
        : nullptr;
    // A user point, or a sharp tip that a domain keeps inside it, stays without edges.
    const bool userPoint = external && external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge);
    // Being isolated is tested before being sharp, so the CAD cell and its incident curves are
    // examined just for a vertex that some domain reports as isolated.
    if (!userPoint && !(IsIsolatedInADomain() && IsSharpTip()))
      SetNotActive();
  }
}

void VyrQelTopVertex::SetInWire()
{
  // A vertex absorbed by a wire is neither external nor active. The flag set here is what sends
  // GetCurrentCoor and GetCurrentEdgeWire to look for that wire. SetNotInWire clears the flag
  // alone and restores neither of the other two states.
  SetNotFlag(VyrQelTopStatus::External);
  SetFlag(VyrQelTopVertexStatus::InWire);
  SetModified(1);
  SetNotActive();
}

void VyrQelTopVertex::SetNotInWire() { SetNotFlag(VyrQelTopVertexStatus::InWire); }
int VyrQelTopVertex::IsInWire() const { return IsFlagged(VyrQelTopVertexStatus::InWire); }

void VyrQelTopVertex::SetExternal()
{
  SetFlag(VyrQelTopStatus::External);
  SetModified(1);
}

void VyrQelTopVertex::SetNotExternal()
{
  SetNotFlag(VyrQelTopStatus::External);
  SetModified(1);
}

int VyrQelTopVertex::IsExternal() const { return IsFlagged(VyrQelTopStatus::External); }
int VyrQelTopVertex::IsNotProjected() const { return IsFlagged(VyrQelTopVertexStatus::NotProjected); }

// -- Position ------------------------------------------------------------------------------------------

void VyrQelTopVertex::GetCoor(double xyz[3]) const { _Point.GetCoordinates(xyz); }

void VyrQelTopVertex::GetCurrentCoor(double xyz[3]) const
{
  // The position is that of the last successor, not of this vertex. Outside a wire it is returned
  // as stored; inside one it may be moved onto the merged curve below.
  const VyrQelTopVertex* current = GetCurrentVertex();
  current->GetCoor(xyz);
  if (!current->IsInWire())
    return;
  // A vertex inside a wire that was merged lies on the merged curve.
  for (int i = 0; i < current->GetNumberOfChildren(); ++i)
  {
    VyrQelTopEdge* edge = current->GetChildrenAt(i);
    // The path followed is edge, then its child the wire, then the wire's child the merge. A link
    // that is absent or of another kind means that this edge says nothing about a merged curve,
    // and the next edge is tried.
    VyrQelTopEdge* wire = edge ? edge->GetChild() : nullptr;
    if (!wire || !wire->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    const VyrQelTopEdge* merge = wire->GetChild();
    // The edge must end at the current vertex; otherwise its wire does not tell where that vertex
    // lies.
    if ((start != current && end != current) || !merge ||
        !merge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)))
      continue;
    const auto currentEdges = VyrQelTopLists::Make(false);
    wire->GetCurrentEdges(0, *currentEdges, nullptr);
    // Projection needs one unambiguous curve. If the wire now corresponds to no edge or to
    // several, the stored coordinates are kept.
    const VyrQelTopEdge* only =
      VyrQelTopLists::Count(currentEdges.get()) == 1 ? EdgeAt(*currentEdges, 0) : nullptr;
    if (only && only->GetCurveOnSupport())
    {
      // The stored position is copied first because xyz is also the output of the projection; one
      // array would otherwise be read and written in the same call.
      const double stored[3] = {xyz[0], xyz[1], xyz[2]};
      double abscissa = 0.0;
      double distance = 0.0;
      only->GetCurveOnSupport()->ClosestPoint(stored, xyz, abscissa, distance);
    }
    // The first edge that leads to a merged wire settles the position, whether or not a projection
    // took place.
    return;
  }
}

HRESULT VyrQelTopVertex::Get3DBoundingBox(VyrMathBox& box, double margin) const
{
  double xyz[3];
  GetCurrentCoor(xyz);
  // The box is a cube centred on the current position. With a coordinate of 10 and a margin of 0.5
  // that axis runs from 9.5 to 10.5; a margin of 0 gives a box reduced to the point.
  box.SetExtremities(xyz[0] - margin, xyz[0] + margin, xyz[1] - margin, xyz[1] + margin, xyz[2] - margin,
                     xyz[2] + margin);
  return S_OK;
}

double VyrQelTopVertex::GetSolidAngle() const { return _Point.GetSolidAngle(); }

// -- Neighbourhood ----------------------------------------------------------------------------------------

short VyrQelTopVertex::GetDegree(short mode) const
{
  if (!GetTopManager())
    return -1;
  const int activeExternal = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External);
  short degree = 0;
  for (int i = 0; i < GetNumberOfChildren(); ++i)
  {
    const VyrQelTopEdge* edge = GetChildrenAt(i);
    if (!edge)
      continue;
    switch (mode)
    {
    case 0:
      // A closed edge leaves and returns to the vertex, so it weighs 2. One closed edge and one
      // open edge give a degree of 3.
      if (edge->HasStatus(activeExternal))
        degree += IsClosed(*edge) ? 2 : 1;
      break;
    case 1:
      if (edge->IsExternal() &&
          (edge->IsFlagged(VyrQelTopEdgeStatus::TangencyCut | VyrQelTopEdgeStatus::CurvatureCut) > 0 ||
           edge->GetDegree(1) == 1))
        ++degree;
      break;
    case 2:
      if (!edge->GetFirstUse())
        ++degree;
      break;
    default: return 0;
    }
  }
  return degree;
}

double VyrQelTopVertex::GetAngle(VyrQelTopEdge* first, VyrQelTopEdge* second, double length,
                                 unsigned char onGeometry, unsigned char closedEdges, unsigned char strict) const
{
  if (!first || !second)
    return -1.0;
  // The sum equals 1.0 when the length is too small to change 1.0 in double precision, around
  // 1e-16. Such an edge has no usable direction, and the answer is then a flat angle of π.
  const auto zeroLength = [](const VyrQelTopEdge* edge) { return edge->GetLengthOnTess() + 1.0 == 1.0; };
  if (zeroLength(first) || zeroLength(second))
    return std::numbers::pi;
  double t1[3];
  double t2[3];
  if (onGeometry == 1)
  {
    // A failure on geometry answers 0.0, whereas a failure on the tessellation answers -1.0.
    // Callers that test for a negative angle detect the second kind alone.
    if (FAILED(first->GetGeomTangent(this, t1)) || FAILED(second->GetGeomTangent(this, t2)))
      return 0.0;
  }
  else
  {
    if (length < 0.0 && strict == 1)
      return -1.0;
    if (FAILED(first->GetTangentOnTess(this, t1, length, strict)) ||
        FAILED(second->GetTangentOnTess(this, t2, length, strict)))
      return -1.0;
  }
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  VyrQelTopVertex* a2 = nullptr;
  VyrQelTopVertex* b2 = nullptr;
  first->GetCurrentVertices(a1, b1);
  second->GetCurrentVertices(a2, b2);
  const auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  // Tangents run from an edge's start to its end: they leave the vertex at a start and come into it
  // at an end. The angle is that of the directions in which both edges leave the vertex, so the sign
  // turns when one tangent comes in. Both ends of a closed edge are the vertex; its tangent is taken
  // at its start and leaves, and only the other edge's start tells whether that one comes in.
  const bool closed = first != second && (a1 == b1 || a2 == b2);
  const bool oneComesIn = a1 != a2 && (b1 != b2 || closed);
  // The cosine is used without dividing by lengths, so both tangents are expected to be unit
  // vectors. Take a first edge that ends here and a second that starts here, both along (1, 0, 0):
  // the dot product is 1, one edge comes in, the sign turns to -1 and the angle is π, a straight
  // passage. Two edges that both start here along perpendicular axes give 0 and π/2.
  double c = dot(t1, t2);
  if (oneComesIn || (first == second && a1 == b1))
    c = -c;
  if (closedEdges && closed)
  {
    if (onGeometry != 1)
    {
      // The tangent of a closed edge is taken again at its end.
      if (a1 == b1 && FAILED(first->GetTangentOnTess(first->GetLengthOnTess(), t1, length, strict)))
        return -1.0;
      if (a2 == b2 && FAILED(second->GetTangentOnTess(second->GetLengthOnTess(), t2, length, strict)))
        return -1.0;
      c = oneComesIn ? -dot(t1, t2) : dot(t1, t2);
    }
    // At its end a closed edge comes into the vertex instead of leaving it, which turns the sign
    // once more. On geometry the tangents are not taken again and this change of sign is all that
    // happens.
    c = -c;
  }
  // Rounding can push the product of two unit vectors slightly beyond 1, for which acos returns
  // NaN, hence the clamp.
  return std::acos(std::clamp(c, -1.0, 1.0));
}

namespace
{
// Of the solid angle from a half space: the tip of a cone whose point angle is 160 degrees, 2π cos 80°.
// A smooth surface is nowhere near it; a drill point of 90 or 118 degrees is far beyond it.
constexpr double kSharpTipDeviation = 2.0 * std::numbers::pi * 0.17364817766693033;
}  // namespace

bool VyrQelTopVertex::IsSharpTip() const
{
  // Just a vertex of the Topo kind, backed by a CAD cell of dimension 0, can qualify. It must also
  // touch exactly two cells of dimension 1; any other number means it is not treated as a tip.
  const VyrCell* cad = IsVertexType(static_cast<int>(VyrQelTopVertexKind::Topo)) ? GetGeometry() : nullptr;
  if (!cad || cad->GetDimension() != 0)
    return false;
  VyrListPtrVyrCell curves;
  cad->GetIncidentCells(1, curves);
  if (curves.Size() != 2)
    return false;
  const double solidAngle = GetSolidAngle();
  // A cone of half angle a fills 2π(1 - cos a), so its distance from a half space is 2π cos a. For
  // a point angle of 118 degrees that is 2π cos 59°, about 3.24, well above the threshold of about
  // 1.09. A solid angle of 0 or less is rejected first. The absolute value accepts hollow tips as
  // well as protruding ones.
  return solidAngle > 0.0 && std::abs(solidAngle - 2.0 * std::numbers::pi) > kSharpTipDeviation;
}

bool VyrQelTopVertex::IsIsolatedInADomain() const
{
  // Through the domains of its edges only: a vertex whose faces are being deleted has no point left to
  // look its domain up by.
  VyrQelListOfTopologicalObject domains(1);
  // Edges without a use belong to no contour and lead to no domain, so they are passed over. The
  // same domain may be collected through several edges; that costs a repeated test and does not
  // change the answer.
  for (int i = 0; i < GetNumberOfChildren(); ++i)
    if (const VyrQelTopEdge* edge = GetChildrenAt(i); edge && edge->GetFirstUse())
      edge->GetConnected(VyrQelTopologicalDimension::Domain, domains, static_cast<int>(VyrQelTopStatus::Active), 0);
  for (const VyrQelTopologicalObject* domain : domains)
    if (domain && static_cast<const VyrQelTopDomain*>(domain)->IsAnIsolatedVertex(this))
      return true;
  return false;
}

// Finds the outermost wire that holds this vertex in its interior. An interior vertex is expected
// to have two edges leading to the same wire; anything else is traced and dumped, yet the wire
// found first is still returned. A caller must therefore be ready for null and cannot take a
// result as proof that the edges agree.
VyrQelTopEdgeWire* VyrQelTopVertex::GetCurrentEdgeWire() const
{
  if (!IsInWire())
    return nullptr;
  const VyrQelTopVertex* current = GetCurrentVertex();
  VyrTrace& print = *VyrQelTraceServices::_Print;
  if (GetNumberOfChildren() == 0)
  {
    print.TraPrint(" Vt %u -> GetCurrentEdgeWire  : nbFound = %i \n", GetTag(), 0);
    Dump();
    return nullptr;
  }
  VyrQelTopEdgeWire* found = nullptr;
  int count = 0;
  // The edges are walked from last to first, so when they disagree it is the wire of the later
  // edge that is returned.
  for (int i = GetNumberOfChildren() - 1; i >= 0; --i)
  {
    const VyrQelTopEdge* edge = GetChildrenAt(i);
    VyrQelTopEdge* wire = edge ? edge->GetChild() : nullptr;
    if (!wire || !wire->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)))
      continue;
    // Wires can be nested, so the walk climbs while the child is itself a wire. It stops below a
    // child of another kind, such as a merge, because the result is cast to a wire.
    while (VyrQelTopEdge* outer = wire->GetChild())
    {
      if (!outer->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)))
        break;
      wire = outer;
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    // A wire that starts or ends at the current vertex does not contain it as an interior point,
    // so it is not counted.
    if (start == current || end == current)
      continue;
    ++count;
    auto* candidate = static_cast<VyrQelTopEdgeWire*>(wire);
    if (!found)
      found = candidate;
    else if (candidate != found)
    {
      print.TraPrint(" Vt %u -> GetCurrentEdgeWire  : 2 edgeW %u %u\n", GetTag(), candidate->GetTag(),
                     found->GetTag());
      Dump();
    }
  }
  if (count != 2)
  {
    print.TraPrint(" Vt %u -> GetCurrentEdgeWire  : nbFound = %i \n", GetTag(), count);
    Dump();
  }
  return found;
}

int VyrQelTopVertex::IsOnFreeEdge() const
{
  // An edge must satisfy the combined mask of active, external and free. The result is a number of
  // edges, so 0 reads as "not on a free edge".
  const int freeEdge = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External) | Mask(VyrQelTopEdgeStatus::Free);
  int count = 0;
  for (int i = 0; i < GetNumberOfChildren(); ++i)
    count += Passes(GetChildrenAt(i), freeEdge) ? 1 : 0;
  return count;
}

int VyrQelTopVertex::IsOnConstrainedEdge() const
{
  if (!GetTopManager())
    return 0;
  const int activeExternal = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External);
  int count = 0;
  bool specMet = false;
  for (int i = 0; i < GetNumberOfChildren(); ++i)
  {
    const VyrQelTopEdge* edge = GetChildrenAt(i);
    if (!Passes(edge, activeExternal))
      continue;
    VyrIQelStSpec* spec = nullptr;
    const VyrQelSpecOfType kind = edge->HasASpec(spec, 0);
    const bool meshingSpec = kind == VyrQelSpecOfType::Distribution || kind == VyrQelSpecOfType::Propagation ||
                             kind == VyrQelSpecOfType::Capture || kind == VyrQelSpecOfType::Hole;
    if (meshingSpec)
      specMet = true;
    if (meshingSpec || edge->IsConstraint())
      ++count;
  }
  // The sign carries a second answer: a negative count says that at least one of the edges has a
  // meshing specification. Two plain constraint edges give 2; with a third edge that carries a
  // hole specification the result is -3. An edge that is both constrained and specified counts
  // once. Test against 0, not for a positive value.
  return specMet ? -count : count;
}

void VyrQelTopVertex::InvalidateLengthOfConnectedContours()
{
  for (int i = 0; i < GetNumberOfChildren(); ++i)
    if (const VyrQelTopEdge* edge = GetChildrenAt(i))
      for (const VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
        if (VyrQelTopContour* contour = use->GetContour())
          contour->InvalidateComputedData();
}

void VyrQelTopVertex::UpdateTessOfConnectedEdges(unsigned char option)
{
  for (int i = 0; i < GetNumberOfChildren(); ++i)
  {
    VyrQelTopEdge* edge = GetChildrenAt(i);
    // Collapsed edges, edges that are not external and edges without a use are skipped; the
    // tessellation of the others is stored again with the given option.
    if (edge && edge->IsExternal() && !edge->IsCollapsed() && edge->GetFirstUse())
      edge->StoreTessellation(option);
  }
}

HRESULT VyrQelTopVertex::GetPointOnSupport(const VyrQelTopFace* face, VyrQel2DPointOnSupport& point, int mode) const
{
  // The work is done on a copy, so locating the point on another face leaves the vertex's own
  // point as it was. Without a face, null is passed as the tessellated face.
  point = _Point;
  if (!point.IsLocatedOnSupport())
    VYR_QEL_LOG_ERROR("\"VyrQelTopVertex::GetPointOnSupport ( !PointOnSupport.IsLocatedOnSupport() ) \"", E_FAIL);
  point.LocateOnSupport(face ? face->GetTessFace() : nullptr, mode, 0, nullptr);
  if (!point.IsLocatedOnSupport())
    return VYR_QEL_LOG_ERROR("\"VyrQelTopVertex::GetPointOnSupport ( !PointOnSupport.IsLocatedOnSupport() ) \"",
                             E_FAIL);
  return S_OK;
}

// Verifies that each listed edge really meets the vertex that currently stands for this one. The
// first problem ends the check: -3 for an empty entry, -5 for an edge with neither end there, and
// 0 when the list is consistent or empty.
short VyrQelTopVertex::Check() const
{
  const VyrQelTopVertex* current = GetCurrentVertex();
  for (int i = 0; i < GetNumberOfChildren(); ++i)
  {
    const VyrQelTopEdge* edge = GetChildrenAt(i);
    if (!edge)
      return -3;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (start != current && end != current)
      return -5;
  }
  return 0;
}

// -- Lifecycle ---------------------------------------------------------------------------------------------

void VyrQelTopVertex::Remove(unsigned char fromMap)
{
  // The edges are told to forget this vertex while the child list can still be read; once
  // RemoveAllChildren has run there would be no way to reach them, and they would keep pointing
  // here. Stored vertices are used because those are the pointers to clear. A closed edge has both
  // ends cleared.
  for (int i = 0; i < GetNumberOfChildren(); ++i)
  {
    VyrQelTopEdge* edge = GetChildrenAt(i);
    if (!edge)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    edge->SetVertices(start == this ? nullptr : start, end == this ? nullptr : end);
  }
  RemoveAllChildren();
  SetModified(1);
  // Releases the reference held on the successor, which is why the destructor finds an empty list
  // after a removal.
  SetHChild(nullptr);
  _ExternalLinks.reset();
  if (VyrQelTopManager* manager = GetTopManager())
    manager->RemoveTopObjectFromGrid(this);
  VyrQelTopologicalObject::Remove(fromMap);
}

HRESULT VyrQelTopVertex::Restore()
{
  VyrQelTopManager* manager = GetTopManager();
  // Restore and Suppress chain and unchain the vertex through its manager. Neither touches the
  // edges or the child, so a suppressed vertex keeps them for a later Restore. Without a manager
  // both fail.
  return manager ? manager->ChainObject(this) : E_FAIL;
}

HRESULT VyrQelTopVertex::Suppress()
{
  VyrQelTopManager* manager = GetTopManager();
  return manager ? manager->UnChainObject(this, 1) : E_FAIL;
}

// -- Defaults of the kinds' operations ------------------------------------------------------------------------

VyrVertex* VyrQelTopVertex::GetVyrVertex() const { return nullptr; }
VyrQelTopVertex* VyrQelTopVertex::GetExplicitationVertex() const
{
  return HasStatus(VyrQelTopVertexStatus::FromSpecExternal) ? const_cast<VyrQelTopVertex*>(this) : nullptr;
}
int VyrQelTopVertex::IsExplicit() const { return 1; }
void VyrQelTopVertex::ComputeTessCoor(double, int) {}
void VyrQelTopVertex::ComputeCoor(double) {}
HRESULT VyrQelTopVertex::GetSupports(VyrQelListOfPath&, VyrListPtrVyrCell&) const { return S_OK; }

VyrQelTopVertex* VyrQelTopVertex::GetLinkedObject(unsigned char, VyrQelTopEdge*& edge, double& abscissa,
                                                  VyrQelTopVertex*& vertex, VyrQelTopEdge*&) const
{
  // A plain vertex is linked to itself and not to an edge, which is reported as a null edge with
  // abscissa -1. The vertex argument is filled in just when it arrives null, so a value set by the
  // caller survives; the last argument is not written.
  edge = nullptr;
  abscissa = -1.0;
  if (!vertex && HasStatus(VyrQelTopVertexStatus::FromSpecExternal))
    vertex = const_cast<VyrQelTopVertex*>(this);
  return const_cast<VyrQelTopVertex*>(this);
}

// -- Connected and common objects ---------------------------------------------------------------------------

HRESULT VyrQelTopVertex::GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects,
                                      int filter, int) const
{
  // Contours of both kinds are answered by the same search, which takes no filter. Results are
  // appended to the caller's list. Volumes and regions are freed of duplicates, while edges,
  // domains, contours and faces are left for the caller to reduce.
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Edge: return GetConnectedEdges(filter, objects);
  case VyrQelTopologicalDimension::Domain: return GetConnectedDomains(objects, filter);
  case VyrQelTopologicalDimension::FaceContour:
  case VyrQelTopologicalDimension::DomainContour: return GetConnectedContours(objects);
  case VyrQelTopologicalDimension::Face: return GetConnectedFaces(objects, filter);
  case VyrQelTopologicalDimension::Volume: return GetConnectedVolumes(objects, filter);
  case VyrQelTopologicalDimension::Region: return GetConnectedRegions(objects, filter);
  default: return E_NOTIMPL;
  }
}

HRESULT VyrQelTopVertex::GetConnectedEdges(int filter, VyrQelListOfTopologicalObject& edges) const
{
  for (int i = GetNumberOfChildren() - 1; i >= 0; --i)
    if (const VyrQelTopEdge* edge = GetChildrenAt(i); Passes(edge, filter))
      VyrQelTopLists::Append(edges, edge);
  return S_OK;
}

HRESULT VyrQelTopVertex::GetConnectedDomains(VyrQelListOfTopologicalObject& domains, int filter) const
{
  for (int i = 0; i < GetNumberOfChildren(); ++i)
  {
    const VyrQelTopEdge* edge = GetChildrenAt(i);
    if (edge && edge->IsExternal() && edge->GetFirstUse())
      edge->GetConnected(VyrQelTopologicalDimension::Domain, domains, filter, 0);
  }
  // The test looks at the caller's list, so the fallback works as meant when that list comes in
  // empty. It also applies when the filter rejected the domains of the edges, and the domain found
  // under the point is not filtered.
  if (VyrQelTopLists::Count(&domains) == 0 && IsExplicit())
  {
    // A vertex inside a domain: the domain under its point.
    // The point answers the owner of its tessellated face: the topological face itself.
    const auto* face = static_cast<const VyrQelTopFace*>(_Point.GetOwner());
    if (VyrQelTopDomain* domain = face ? face->GetDomainNew(&_Point) : nullptr)
      VyrQelTopLists::Append(domains, domain);
  }
  return S_OK;
}

HRESULT VyrQelTopVertex::GetConnectedContours(VyrQelListOfTopologicalObject& contours) const
{
  const auto edges = VyrQelTopLists::Make(false);
  GetConnectedEdges(0, *edges);
  const VyrQelTopManager* manager = GetTopManager();
  // While a simplification runs, the contours may refer to the wire that replaced the edges around
  // this vertex, so that wire is searched along with the edges.
  if (manager && manager->IsSimplificationRunning() && IsInWire() && !IsExternal())
    if (VyrQelTopEdgeWire* wire = GetCurrentEdgeWire())
      VyrQelTopLists::Append(*edges, wire);
  edges->RemoveDuplicate();
  for (int i = 0; i < VyrQelTopLists::Count(edges.get()); ++i)
  {
    const VyrQelTopEdge* edge = EdgeAt(*edges, i);
    if (!edge || !edge->GetFirstUse())
      continue;
    VYR_TRY(edge->GetConnected(VyrQelTopologicalDimension::DomainContour, contours, 0, 0));
  }
  return S_OK;
}

HRESULT VyrQelTopVertex::GetConnectedFaces(VyrQelListOfTopologicalObject& faces, int filter) const
{
  // A vertex without edges has no uses to follow, so the face that owns its point stands in. It is
  // appended without applying the filter.
  if (GetNumberOfChildren() == 0 && _Point.IsLocatedOnSupport())
  {
    if (const auto* face = static_cast<const VyrQelTopFace*>(_Point.GetOwner()))
      VyrQelTopLists::Append(faces, face);
  }
  // A face reached through two edges of this vertex is appended twice; callers that need it once
  // call RemoveDuplicate, as GetConnectedVolumes does.
  for (int i = 0; i < GetNumberOfChildren(); ++i)
    if (const VyrQelTopEdge* edge = GetChildrenAt(i))
      for (const VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
        if (const VyrQelTopFace* face = use->GetFace(this); Passes(face, filter))
          VyrQelTopLists::Append(faces, face);
  return S_OK;
}

HRESULT VyrQelTopVertex::GetConnectedVolumes(VyrQelListOfTopologicalObject& volumes, int filter) const
{
  const auto faces = VyrQelTopLists::Make(false);
  // Faces are gathered unfiltered because the filter describes the volumes wanted, not the faces
  // crossed to reach them.
  GetConnectedFaces(*faces, 0);
  faces->RemoveDuplicate();
  for (int i = 0; i < VyrQelTopLists::Count(faces.get()); ++i)
  {
    auto* face = static_cast<VyrQelTopFace*>(VyrQelTopLists::At(*faces, i));
    // Both slots start as null, and Passes rejects null, so a face with a volume on one side
    // contributes just that one and a face without volumes contributes nothing.
    VyrQelTopVolume* faceVolumes[2] = {nullptr, nullptr};
    if (face)
      face->GetVolumes(faceVolumes);
    for (const VyrQelTopVolume* volume : faceVolumes)
      if (Passes(volume, filter))
        VyrQelTopLists::Append(volumes, volume);
  }
  volumes.RemoveDuplicate();
  return S_OK;
}

HRESULT VyrQelTopVertex::GetConnectedRegions(VyrQelListOfTopologicalObject& regions, int filter) const
{
  const auto domains = VyrQelTopLists::Make(false);
  // As with volumes, the filter applies to the regions alone. RemoveDuplicate below works on the
  // whole output list, entries already put there by the caller included.
  GetConnectedDomains(*domains, 0);
  domains->RemoveDuplicate();
  for (int i = 0; i < VyrQelTopLists::Count(domains.get()); ++i)
  {
    const auto* domain = static_cast<const VyrQelTopDomain*>(VyrQelTopLists::At(*domains, i));
    VyrQelTopRegion* domainRegions[2] = {nullptr, nullptr};
    if (domain)
      domain->GetRegions(domainRegions);
    for (const VyrQelTopRegion* region : domainRegions)
      if (Passes(region, filter))
        VyrQelTopLists::Append(regions, region);
  }
  regions.RemoveDuplicate();
  return S_OK;
}

HRESULT VyrQelTopVertex::GetCommonObjects(const VyrQelTopologicalObject* other, VyrQelTopologicalDimension dimension,
                                          VyrQelListOfTopologicalObject& objects, int filter, VyrQelTopFace* face) const
{
  if (!other)
    return VYR_FAIL("no other object to compare with");
  const bool otherIsVertex = other->GetDimension() == VyrQelTopologicalDimension::Vertex;
  // The cast is made before the kind is known, so this pointer may be used only where
  // otherIsVertex holds.
  const auto* otherVertex = static_cast<const VyrQelTopVertex*>(other);
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Edge:
    return otherIsVertex ? GetCommonEdge(otherVertex, filter, objects) : E_FAIL;
  case VyrQelTopologicalDimension::Domain:
  {
    if (!otherIsVertex)
      return VYR_FAIL("the common domains are sought with an object that is not a vertex");
    // Without a face the common domains are all appended. With one, at most a single domain is
    // chosen. Having no domain in common is not a failure in the first case: the result is S_OK
    // with nothing appended.
    if (!face)
      return GetCommonDomain(otherVertex, objects) < 0 ? E_FAIL : S_OK;
    VyrQelTopDomain* domain = nullptr;
    const short found = GetCommonDomain(otherVertex, face, domain);
    if (domain)
      VyrQelTopLists::Append(objects, domain);
    return found < 0 ? E_FAIL : S_OK;
  }
  default: return E_NOTIMPL;
  }
}

// S_OK means that at least one edge passed the filter, not that a common edge was found; callers
// have to look at the list. Both vertices are compared with the current ends of the edge, so they
// should be current vertices themselves.
HRESULT VyrQelTopVertex::GetCommonEdge(const VyrQelTopVertex* other, int filter,
                                       VyrQelListOfTopologicalObject& edges) const
{
  bool anyPasses = false;
  for (int i = 0; i < GetNumberOfChildren(); ++i)
  {
    const VyrQelTopEdge* edge = GetChildrenAt(i);
    if (!Passes(edge, filter))
      continue;
    anyPasses = true;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if ((start == this && end == other) || (start == other && end == this))
      VyrQelTopLists::Append(edges, edge);
  }
  return anyPasses ? S_OK : E_FAIL;
}

// Negative results say that a vertex is missing or has no domain: -1 for this side or a null
// argument, -2 for the other side. Otherwise 0 means exactly one domain in the output list and 1
// means none or several. The count is taken on the caller's list, so it should arrive empty.
short VyrQelTopVertex::GetCommonDomain(const VyrQelTopVertex* other, VyrQelListOfTopologicalObject& domains) const
{
  if (!other)
    return -1;
  const auto mine = VyrQelTopLists::Make(false);
  GetConnectedDomains(*mine, 0);
  mine->RemoveDuplicate();
  if (VyrQelTopLists::Count(mine.get()) == 0)
    return -1;
  const auto theirs = VyrQelTopLists::Make(false);
  other->GetConnectedDomains(*theirs, 0);
  theirs->RemoveDuplicate();
  if (VyrQelTopLists::Count(theirs.get()) == 0)
    return -2;
  for (int i = 0; i < VyrQelTopLists::Count(mine.get()); ++i)
  {
    VyrQelTopologicalObject* domain = VyrQelTopLists::At(*mine, i);
    if (VyrQelTopLists::Find(theirs.get(), domain) >= 0)
      VyrQelTopLists::Append(domains, domain);
  }
  return VyrQelTopLists::Count(&domains) == 1 ? 0 : 1;
}

short VyrQelTopVertex::GetCommonDomain(const VyrQelTopVertex* other, VyrQelTopFace* face,
                                       VyrQelTopDomain*& domain) const
{
  domain = nullptr;
  if (!other)
    return -1;
  if (!face)
    return -2;
  const auto common = VyrQelTopLists::Make(false);
  // The return value can be ignored: when that search fails it appends nothing, and the empty list
  // leads to -1 below.
  GetCommonDomain(other, *common);
  std::vector<VyrQelTopDomain*> kept;
  for (int i = 0; i < VyrQelTopLists::Count(common.get()); ++i)
  {
    auto* candidate = static_cast<VyrQelTopDomain*>(VyrQelTopLists::At(*common, i));
    if (candidate && face->IsIn(candidate) >= 0)
      kept.push_back(candidate);
  }
  if (kept.empty())
    return -1;
  if (kept.size() == 1)
  {
    domain = kept.front();
    return 0;
  }
  // Several: the domain that holds the point halfway between the two vertices.
  VyrQel2DPointOnSupport halfway(_Point);
  // The two vertices may share several domains of the face, for instance where both lie on a
  // border between them. The midpoint, at parameter 0.5, is used to decide, and the first
  // candidate for which IsOutside answers -1 is taken. If none does, the result is -2 and domain
  // stays null.
  halfway.PositionBetween(&_Point, &other->_Point, 0.5, 0);
  for (VyrQelTopDomain* candidate : kept)
  {
    double distance = 0.0;
    if (candidate->IsOutside(&halfway, distance, 0) == -1)
    {
      domain = candidate;
      return 0;
    }
  }
  return -2;
}

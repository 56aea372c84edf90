// A set of faces taken as one sheet: its internal and boundary edges, its boundary wires oriented like
// the faces' contours, its corners, external contour and the uses on either side of its boundary.
#include "VyrQelTopSkin.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr int kInitialFaces = 10;
constexpr int kExternalEdges = 2;  // the status mask of the current edges taken
constexpr double kCornerSampling = 0.001;
// An edge whose status has this bit is left out by GetAllEdges, so it counts neither as internal
// nor as boundary and stays out of the boundary wires.
constexpr std::uint32_t kCollapsed = 0x10000;

VyrQelTopManager* ManagerOf(const VyrQelTopManagerAlgorithms* algorithms)
{
  return algorithms ? algorithms->GetTopManager() : nullptr;
}
}  // namespace

VyrQelTopSkin::VyrQelTopSkin(VyrQelTopManagerAlgorithms* algorithms, unsigned char unique)
  : _Algorithms(algorithms), _Faces(std::make_unique<VyrQelListOfTopologicalObject>(unique))
{
  _Faces->Reserve(kInitialFaces);
}

VyrQelTopSkin::~VyrQelTopSkin()
{
  ResetBoundaries();
  _Algorithms = nullptr;
}

// Takes over the faces and nothing else. The boundary wires belong to the other skin and would be
// deleted twice if shared, so this skin drops its own and lets Compute build new ones. A repeated
// face from a non-unique list is dropped when this list is unique.
VyrQelTopSkin& VyrQelTopSkin::operator=(const VyrQelTopSkin& other)
{
  if (&other == this)
    return *this;
  _Faces->RemoveAll();
  ResetBoundaries();
  for (VyrQelTopologicalObject* face : *other._Faces)
    if (face && !(_Faces->IsUnique() && _Faces->Contains(face)))
      _Faces->VyrQelArrayOfPtr::Append(face);
  return *this;
}

// -- Faces ---------------------------------------------------------------------------------------------------

void VyrQelTopSkin::AddFace(const VyrQelTopFace* face)
{
  if (!face)
    return;
  auto* object = const_cast<VyrQelTopologicalObject*>(static_cast<const VyrQelTopologicalObject*>(face));
  if (!(_Faces->IsUnique() && _Faces->Contains(object)))
    _Faces->VyrQelArrayOfPtr::Append(object);
  // The old wires stay until the next Compute, which deletes them; pointers to them obtained
  // earlier are dead from then on.
  _Flags &= ~kBoundaryUpToDate;
}

void VyrQelTopSkin::AddFaces(const VyrQelListOfTopologicalObject& faces)
{
  _Flags &= ~kBoundaryUpToDate;
  // The array itself refuses its own entries and a count beyond INT_MAX, and logs why.
  if (FAILED(_Faces->VyrQelArrayOfPtr::Append(faces)))
    return;
  if (_Faces->IsUnique())
    _Faces->RemoveDuplicate();
}

void VyrQelTopSkin::RemoveFace(const VyrQelTopFace* face)
{
  if (!face)
    return;
  _Flags &= ~kBoundaryUpToDate;
  // Positions count from 1 and 0 means absent. One entry is taken out, so a face held twice in a
  // non-unique list remains once.
  const int position = _Faces->Locate(face);
  if (position > 0)
    _Faces->RemovePosition(position);
}

void VyrQelTopSkin::Reset()
{
  _Faces->RemoveAll();
  ResetBoundaries();
}

int VyrQelTopSkin::GetNbFaces() const { return _Faces->Size(); }

VyrQelTopFace* VyrQelTopSkin::GetFace(int index) const
{
  if (index < 0 || index >= _Faces->Size())
    return nullptr;
  return static_cast<VyrQelTopFace*>(_Faces->GetFastAt(index));
}

VyrQelTopFace* const* VyrQelTopSkin::GetListOfFaces(int& count) const
{
  count = _Faces->Size();
  return reinterpret_cast<VyrQelTopFace* const*>(_Faces->begin());
}

// Gives the index from 0, as GetFace takes it: a face at position 3 yields 2, an absent one 0 - 1
// = -1.
int VyrQelTopSkin::IsIn(const VyrQelTopFace* face) const
{
  if (_Faces->Size() == 0)
    return -1;
  return _Faces->Locate(face) - 1;
}

int VyrQelTopSkin::AreIn(const VyrQelTopSkin* other) const
{
  if (!other)
    return -1;
  if (other == this)
    return _Faces->Size();
  int count = 0;
  for (VyrQelTopologicalObject* face : *other->_Faces)
    if (face && _Faces->Contains(face))
      ++count;
  return count;
}

// Compares the faces without regard to their order: equal sizes first, then this skin's faces are
// marked with the reserved key and the other's are tested for the mark, which spares a search per
// face. Without a manager the answer is 0, even for the skin itself.
unsigned char VyrQelTopSkin::IsEqual(const VyrQelTopSkin* other) const
{
  VyrQelTopManager* manager = ManagerOf(_Algorithms);
  if (!other || !manager)
    return 0;
  if (other == this)
    return 1;
  if (other->_Faces->Size() != _Faces->Size())
    return 0;
  manager->SetKeyReserved(VyrQelTopologicalDimension::Face);
  for (VyrQelTopologicalObject* face : *_Faces)
    if (face)
      face->SetCurrentKey();
  unsigned char equal = 1;
  for (VyrQelTopologicalObject* face : *other->_Faces)
    if (!face || !face->HasCurrentKey())
    {
      equal = 0;
      // Leaving the loop instead of returning matters: the marks must still be taken off and the
      // key released below.
      break;
    }
  for (VyrQelTopologicalObject* face : *_Faces)
    if (face)
      face->SetNotCurrentKey();
  manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
  return equal;
}

// -- Measures ------------------------------------------------------------------------------------------------

double VyrQelTopSkin::GetArea() const
{
  double area = 0.0;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*_Faces))
    if (face)
      area += face->GetArea();
  return area;
}

void VyrQelTopSkin::GetVolumes(VyrQelListOfTopologicalObject& volumes) const
{
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*_Faces))
  {
    if (!face)
      continue;
    VyrQelTopVolume* found[2] = {nullptr, nullptr};
    const int count = face->GetVolumes(found);
    for (int i = 0; i < count && i < 2; ++i)
      if (found[i] && !volumes.Contains(found[i]))
        volumes.VyrQelArrayOfPtr::Append(static_cast<VyrQelTopologicalObject*>(found[i]));
  }
}

// -- Edges and boundary --------------------------------------------------------------------------------------

HRESULT VyrQelTopSkin::GetAllEdges(VyrQelListOfTopologicalObject& internalEdges,
                                   VyrQelListOfTopologicalObject& boundaryEdges, int currentEdges) const
{
  internalEdges.RemoveAll();
  boundaryEdges.RemoveAll();
  VyrQelTopManager* manager = ManagerOf(_Algorithms);
  if (!manager)
    return E_FAIL;
  if (_Faces->Size() == 0)
    return S_FALSE;

  // Edges of one face are seen once, edges between two faces (or twice on one) again.
  VyrQelListOfTopologicalObject once(0);
  // Take two triangles with edges a, b, c and c, d, e: the first list becomes a, b, c, d, e and
  // this one c. The second pass then sorts c as internal and the other four as boundary.
  VyrQelListOfTopologicalObject again(0);
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*_Faces))
  {
    if (!face)
      continue;
    VyrQelListOfTopologicalObject border(0);
    face->GetBorderEdges(border, 0);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(border))
    {
      if (!edge || (static_cast<std::uint32_t>(edge->GetStatus()) & kCollapsed))
        continue;
      (edge->HasCurrentKey() ? again : once).VyrQelArrayOfPtr::Append(edge);
      edge->SetCurrentKey();
    }
  }
  // An edge enters this list when it is first marked, so the loop clears the marks of the whole
  // pass. The next pass uses the same key to mean seen again and would take leftover marks for
  // internal edges.
  for (VyrQelTopologicalObject* edge : once)
    edge->SetNotCurrentKey();
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);

  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  for (VyrQelTopologicalObject* edge : again)
    edge->SetCurrentKey();
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(once))
  {
    if (!edge)
      continue;
    VyrQelListOfTopologicalObject& target = edge->HasCurrentKey() ? internalEdges : boundaryEdges;
    if (currentEdges == 0)
      target.VyrQelArrayOfPtr::Append(edge);
    else
    {
      VyrQelListOfTopologicalObject current(0);
      edge->GetCurrentEdges(kExternalEdges, current, nullptr);
      for (VyrQelTopologicalObject* taken : current)
        target.VyrQelArrayOfPtr::Append(taken);
      if (target.IsUnique())
        target.RemoveDuplicate();
    }
  }
  for (VyrQelTopologicalObject* edge : again)
    edge->SetNotCurrentKey();
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  internalEdges.RemoveDuplicate();
  boundaryEdges.RemoveDuplicate();
  return S_OK;
}

void VyrQelTopSkin::ResetBoundaries()
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_BoundaryWires))
    delete wire;
  _BoundaryWires.RemoveAll();
  _Flags &= ~kBoundaryUpToDate;
}

// Builds the boundary on demand, so the queries that call it pay for it once until the faces
// change. The boundary edges are grouped into wires, then each wire is turned to run like the
// contours of the skin's faces. An empty skin ends with no wires and the flag set.
void VyrQelTopSkin::Compute()
{
  if ((_Flags & kBoundaryUpToDate) || !ManagerOf(_Algorithms))
    return;
  ResetBoundaries();
  VyrQelListOfTopologicalObject internal(0);
  VyrQelListOfTopologicalObject boundary(0);
  GetAllEdges(internal, boundary, 0);
  _BoundaryWires.RemoveAll();
  if (boundary.Size() > 0)
    VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(boundary, _BoundaryWires,
                                                         VyrQelTopManagerAlgorithmsServices::ThroughDegreeTwo, 0);
  // The index operator of this array counts from 1, unlike GetFastAt.
  for (int i = 1; i <= _BoundaryWires.Size(); ++i)
  {
    auto* wire = static_cast<VyrQelTopWire*>(_BoundaryWires[i]);
    if (!wire)
      continue;
    CorrectOrientation(wire);
    // The call may have deleted the wire and made another, so the slot must take the new pointer.
    _BoundaryWires[i] = wire;
  }
  _Flags |= kBoundaryUpToDate;
}

// Compares the direction in which the wire runs its first edge with the sign of that edge's use on
// a skin face. One edge is enough, because the edges of a wire are chained and turn together. On a
// mismatch, such as a positive use with orientation -1, the wire is deleted and replaced through
// the reference.
void VyrQelTopSkin::CorrectOrientation(VyrQelTopWire*& wire)
{
  if (!wire || wire->GetNbEdge() == 0)
    return;
  int orientation = 0;
  VyrQelTopEdge* first = wire->GetEdge(0, &orientation);
  if (!first || _Faces->Size() == 0)
    return;
  const VyrQelTopEdgeUse* onSkin = nullptr;
  VyrQelTopEdgeUseIterator uses(first, 0, nullptr);
  while (const VyrQelTopEdgeUse* use = uses.Next())
    if (_Faces->Contains(use->GetFace()))
    {
      onSkin = use;
      break;
    }
  if (!onSkin)
    return;
  const bool positive = onSkin->IsPositive() != 0;
  if (!((positive && orientation == -1) || (!positive && orientation == 1)))
    return;
  const int count = wire->GetNbEdge();
  std::vector<VyrQelTopEdge*> edges;
  for (int i = 0; i < count; ++i)
    edges.push_back(wire->GetEdge(i, nullptr));
  delete wire;
  // The chain is rebuilt from its last edge: e0, e1, e2 is added as e2, e1, e0, and AddEdge works
  // out the new orientations from the shared vertices.
  auto* reversed = new VyrQelTopWire(edges[count - 1], count, 0);
  for (int i = count - 2; i >= 0; --i)
    reversed->AddEdge(edges[i], 0);
  wire = reversed;
}

const VyrQelArrayOfPtr* VyrQelTopSkin::GetBoundaryWires()
{
  Compute();
  return &_BoundaryWires;
}

void VyrQelTopSkin::GetBoundaryWires(VyrQelTopWire**& wires, int& count)
{
  wires = nullptr;
  count = 0;
  Compute();
  count = _BoundaryWires.Size();
  if (count == 0)
    return;
  // The caller must release this array with delete[], but not the wires in it, which stay the
  // skin's. With no wires the pointer stays null.
  wires = new VyrQelTopWire*[static_cast<std::size_t>(count)];
  for (int i = 0; i < count; ++i)
    wires[i] = static_cast<VyrQelTopWire*>(_BoundaryWires[i + 1]);
}

int VyrQelTopSkin::GetNbBoundaryWires()
{
  Compute();
  return _BoundaryWires.Size();
}

int VyrQelTopSkin::GetNbBoundaryEdges()
{
  Compute();
  int count = 0;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_BoundaryWires))
    if (wire)
      count += wire->GetNbEdge();
  return count;
}

VyrQelTopWire* VyrQelTopSkin::GetExternalContour()
{
  Compute();
  if (_BoundaryWires.Size() == 0)
    return nullptr;
  // The longest wire counts as the external contour: lengths 12, 30 and 8 give the second. On a
  // tie the earlier wire is kept, and if no length exceeds 0 the first one is returned.
  double best = 0.0;
  int bestIndex = 1;
  for (int i = 1; i <= _BoundaryWires.Size(); ++i)
    if (const auto* wire = static_cast<VyrQelTopWire*>(_BoundaryWires[i]); wire && wire->GetLength() > best)
    {
      best = wire->GetLength();
      bestIndex = i;
    }
  return static_cast<VyrQelTopWire*>(_BoundaryWires[bestIndex]);
}

// Looks at the wires as they stand and does not run Compute, so the boundary must have been
// computed since the last change of faces for the answer to be up to date.
unsigned char VyrQelTopSkin::IsBoundary(const VyrQelTopEdge* edge) const
{
  if (!edge)
    return 0;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_BoundaryWires))
    if (wire && wire->IsIn(edge) >= 0)
      return 1;
  return 0;
}

int VyrQelTopSkin::ComputeNumberOfCorners(double angle)
{
  Compute();
  int corners = 0;
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_BoundaryWires))
  {
    if (!wire)
      continue;
    const int count = wire->GetNbEdge();
    for (int i = 0; i < count; ++i)
    {
      int orientation = 0;
      VyrQelTopEdge* edge = wire->GetEdge(i, &orientation);
      // The first edge is paired with the last one, so the wire is treated as closed.
      VyrQelTopEdge* previous = wire->GetEdge(i == 0 ? count - 1 : i - 1, nullptr);
      if (!edge)
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      const VyrQelTopVertex* vertex = orientation == 1 ? start : end;
      const double at = vertex ? vertex->GetAngle(edge, previous, kCornerSampling, 1, 0, 0) : 0.0;
      // The deviation from a straight run is compared, in radians. Edges meeting at pi/2 deviate
      // by about 1.571 and count as a corner for a limit of 0.5; edges in line give pi - pi = 0
      // and do not. A missing vertex gives an angle of 0, so it counts for limits below pi.
      if (std::numbers::pi - at > angle)
        ++corners;
    }
  }
  return corners;
}

namespace
{
// The use of edge on the skin's side (inside) or on the other side of a two-sided edge.
VyrQelTopEdgeUse* UseBeside(const VyrQelListOfTopologicalObject& faces, VyrQelTopEdge* edge, int inside,
                            unsigned char activeOnly)
{
  std::vector<VyrQelTopEdgeUse*> uses;
  VyrQelTopEdgeUseIterator iterator(edge, activeOnly, nullptr);
  while (VyrQelTopEdgeUse* use = iterator.Next())
    uses.push_back(use);
  // The other side is defined only for an edge with exactly two uses; an edge used once, or three
  // times, has no single opposite.
  if (!inside && uses.size() != 2)
    return nullptr;
  // With two uses, (i + 1) % 2 turns 0 into 1 and 1 into 0. If both faces belong to the skin, the
  // first use met decides.
  for (std::size_t i = 0; i < uses.size(); ++i)
    if (faces.Contains(uses[i]->GetFace()))
      return inside ? uses[i] : uses[(i + 1) % uses.size()];
  return nullptr;
}
}  // namespace

// Edges without a matching use are passed over, so the result can be shorter than the wire and its
// indices need not match the wire's. Only a null wire is an error.
HRESULT VyrQelTopSkin::GetEdgeUse(VyrQelTopWire* wire, int inside, VyrQelArrayOfPtr& uses)
{
  uses.RemoveAll();
  if (!wire)
    return E_FAIL;
  for (int i = 0; i < wire->GetNbEdge(); ++i)
  {
    VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
    if (!edge)
      continue;
    VyrQelTopEdgeUse* use = _Faces->Size() ? UseBeside(*_Faces, edge, inside, 1) : nullptr;
    if (use && !(uses.IsUnique() && uses.Contains(use)))
      uses.Append(use);
  }
  return S_OK;
}

VyrQelTopEdgeUse* VyrQelTopSkin::GetEdgeUse(VyrQelTopEdge* edge, int inside, unsigned char activeOnly)
{
  if (!edge || _Faces->Size() == 0)
    return nullptr;
  return UseBeside(*_Faces, edge, inside, activeOnly);
}

void VyrQelTopSkin::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin Skin dump ***********\n");
  print.TraPrint("Number of skin faces: %d\n", _Faces->Size());
  for (int i = 0; i < _Faces->Size(); ++i)
    if (const VyrQelTopologicalObject* face = _Faces->GetFastAt(i))
      print.TraPrint("Face[%d]= %u (%c)\n", i, face->GetTag(), (face->GetStatus() & 0x1) ? 'A' : 'I');
  print.TraPrint("Get Skin area: %f\n", GetArea());
  // Compute fills the cached wires, which a const method may not do directly, so the dump can
  // itself rebuild the boundary.
  auto* self = const_cast<VyrQelTopSkin*>(this);
  self->Compute();
  print.TraPrint("Number of boundary wires of skin:%d\n", _BoundaryWires.Size());
  for (int i = 1; i <= _BoundaryWires.Size(); ++i)
    if (const auto* wire = static_cast<const VyrQelTopWire*>(_BoundaryWires[i]))
    {
      print.TraPrint("Dump wire number:%d\n", i - 1);
      wire->Dump();
    }
  print.TraPrint(" ******* End   Skin dump ***********\n");
}

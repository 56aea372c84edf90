// The bounded iterators of vertices, edges, faces and domains, and their creation.
#include "VyrQelTopBoundedIterator.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainBoundedIterator.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeDomainsBoundedIterator.h"
#include "VyrQelTopEdgeFacesBoundedIterator.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceBoundedIterator.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexBoundedIterator.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"

#include <memory>
#include <new>

namespace
{
void Answer(short* out, short value)
{
  if (out)
    *out = value;
}

// Accepts null and answers false, so callers can test object and dimension in one step.
bool HasDimension(const VyrQelTopologicalObject* object, VyrQelTopologicalDimension dimension)
{
  return object && object->GetDimension() == dimension;
}

short OrientationOf(const VyrQelTopEdgeUse& use) { return use.IsPositive() ? 1 : -1; }

// SetTopObject reports nothing back, so a context it rejects still yields a non-null iterator.
// Null comes from a failed allocation only.
template <class Iterator, class Object>
VyrQelTopBoundedIterator* Create(const Object* object, VyrQelTopologicalObject* context)
{
  auto* iterator = new (std::nothrow) Iterator();
  if (iterator)
    iterator->SetTopObject(const_cast<Object*>(object), context);
  return iterator;
}
}  // namespace

VyrQelTopBoundedIterator::~VyrQelTopBoundedIterator() { _Context = nullptr; }

// -- Vertex: its edges -------------------------------------------------------------------------------

VyrQelTopVertexBoundedIterator::VyrQelTopVertexBoundedIterator() = default;
VyrQelTopVertexBoundedIterator::~VyrQelTopVertexBoundedIterator() { _Object = nullptr; }
VyrQelTopologicalObject* VyrQelTopVertexBoundedIterator::GetTopObject() const { return _Object; }

// A null context means no restriction; otherwise it must be a volume or a region. Both checks run
// before any assignment, so a rejected call leaves the object, context and position untouched.
void VyrQelTopVertexBoundedIterator::SetTopObject(VyrQelTopologicalObject* object, VyrQelTopologicalObject* context)
{
  if (!HasDimension(object, VyrQelTopologicalDimension::Vertex))
  {
    VYR_QEL_LOG_ERROR("\"Invalid Vertex for iterator\"", E_FAIL);
    return;
  }
  if (context && !HasDimension(context, VyrQelTopologicalDimension::Volume) &&
      !HasDimension(context, VyrQelTopologicalDimension::Region))
  {
    VYR_QEL_LOG_ERROR("\"invalid TopObject dimension\"", E_FAIL);
    return;
  }
  _Object = static_cast<VyrQelTopVertex*>(object);
  _Context = context;
  Reset();
}

void VyrQelTopVertexBoundedIterator::Reset() { _Position = 0; }

// Gives the edges around the vertex, limited to those that touch the context if there is one.
VyrQelTopologicalObject* VyrQelTopVertexBoundedIterator::Next(short* orientation)
{
  Answer(orientation, 0);
  if (!_Object)
  {
    VYR_QEL_LOG_ERROR("\"invalid null pointer\"", E_FAIL);
    return nullptr;
  }
  // The number of children is fixed at the first call and reused until Reset, so the edges of the
  // vertex should not change during a walk.
  if (_Position == 0)
    _Count = _Object->GetNumberOfChildren();
  while (_Position < _Count)
  {
    // Advanced here, so each continue below moves on to the next edge.
    VyrQelTopEdge* edge = _Object->GetChildrenAt(_Position++);
    if (!edge)
      continue;
    if (_Context)
    {
      // An edge counts when the context holds one of its faces (a volume) or domains (a region).
      const auto dimension = HasDimension(_Context, VyrQelTopologicalDimension::Volume)
                               ? VyrQelTopologicalDimension::Face
                               : VyrQelTopologicalDimension::Domain;
      // The factory hands over ownership, and the unique_ptr frees the helper iterator on every
      // path out of this block.
      const std::unique_ptr<VyrQelTopBoundedIterator> bounded(edge->CreateTopBoundedIterator(dimension, _Context));
      if (!bounded)
      {
        VYR_QEL_LOG_ERROR("\"Bounded iterator null pointer\"", E_FAIL);
        return nullptr;
      }
      // One hit is enough. With a volume as context, an edge with faces only in other volumes
      // gives null here and is skipped.
      if (!bounded->Next(nullptr))
        continue;
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // The orientation is seen from the vertex: 1 if the edge starts here, -1 if it ends here, 0 if
    // neither. On an edge closed at this vertex the start is tested first, so it gives 1.
    Answer(orientation, start == _Object ? 1 : (end == _Object ? -1 : 0));
    return edge;
  }
  return nullptr;
}

// -- Edge: the domains or the faces of its uses ----------------------------------------------------------

VyrQelTopEdgeDomainsBoundedIterator::VyrQelTopEdgeDomainsBoundedIterator()
  : _Domains(VyrQelTopLists::Make(false))
{
}

VyrQelTopEdgeDomainsBoundedIterator::~VyrQelTopEdgeDomainsBoundedIterator() { _Object = nullptr; }
VyrQelTopologicalObject* VyrQelTopEdgeDomainsBoundedIterator::GetTopObject() const { return _Object; }

void VyrQelTopEdgeDomainsBoundedIterator::SetTopObject(VyrQelTopologicalObject* object,
                                                       VyrQelTopologicalObject* context)
{
  if (!HasDimension(object, VyrQelTopologicalDimension::Edge))
  {
    VYR_QEL_LOG_ERROR("\"Invalid Edge for iterator\"", E_FAIL);
    return;
  }
  // Only a region can restrict domains; a volume as context is refused here.
  if (context && !HasDimension(context, VyrQelTopologicalDimension::Region))
  {
    VYR_QEL_LOG_ERROR("\"invalid TopObject dimension\"", E_FAIL);
    return;
  }
  _Object = static_cast<VyrQelTopEdge*>(object);
  _Context = context;
  Reset();
}

// The lists stay filled for now. Next rebuilds them when it finds position 0.
void VyrQelTopEdgeDomainsBoundedIterator::Reset() { _Position = 0; }

// The first call gathers the matching domains and their edge uses into two parallel lists; later
// calls only read from them. Changes to the edge uses during a walk therefore show up after Reset.
VyrQelTopologicalObject* VyrQelTopEdgeDomainsBoundedIterator::Next(short* orientation)
{
  Answer(orientation, 0);
  if (!_Object || !_Object->GetTopManager())
  {
    VYR_QEL_LOG_ERROR("\"invalid null pointer\"", E_FAIL);
    return nullptr;
  }
  // Without any domain in the manager there is nothing to find, so this is a normal end and not an
  // error.
  if (!_Object->GetTopManager()->GetFirstDomain())
    return nullptr;
  if (_Context && !HasDimension(_Context, VyrQelTopologicalDimension::Region))
  {
    VYR_QEL_LOG_ERROR("\"invalid _TopObject dimension\"", E_FAIL);
    return nullptr;
  }
  if (_Position == 0)
  {
    // Both lists must be emptied together, or a second walk after Reset would still hold the
    // entries of the first.
    VyrQelTopLists::Clear(*_Domains);
    _Uses.RemoveAll();
    // Follows the radial chain of uses around the edge until it ends in null.
    for (VyrQelTopEdgeUse* use = _Object->GetFirstUse(); use; use = use->GetNextRadial())
    {
      // The domain is reached as child 0 of the contour that holds the use. Uses without a
      // contour, or whose contour has no such child, are passed over.
      auto* domain = use->GetContour() ? static_cast<VyrQelTopDomain*>(use->GetContour()->GetChildrenAt(0)) : nullptr;
      if (!domain)
        continue;
      if (_Context)
      {
        VyrQelTopRegion* regions[2] = {nullptr, nullptr};
        domain->GetRegions(regions);
        // A domain has at most two regions, and it counts if either one is the context. The array
        // starts as nulls, so an unfilled slot never matches a non-null context.
        if (regions[0] != _Context && regions[1] != _Context)
          continue;
      }
      // Append to both lists or to neither: the orientation of a domain is later found by its
      // index in _Uses.
      VyrQelTopLists::Append(*_Domains, domain);
      _Uses.Append(use);
    }
  }
  if (_Position >= VyrQelTopLists::Count(_Domains.get()))
    return nullptr;
  // _Uses counts from 1 and _Domains from 0. At _Position 0 the domain at index 0 goes with
  // _Uses[1], at _Position 1 the domain at index 1 goes with _Uses[2].
  const auto* use = static_cast<const VyrQelTopEdgeUse*>(_Uses[_Position + 1]);
  Answer(orientation, OrientationOf(*use));
  // The position moves last, because the lookup of the use above needs the old value.
  return VyrQelTopLists::At(*_Domains, _Position++);
}

VyrQelTopEdgeFacesBoundedIterator::VyrQelTopEdgeFacesBoundedIterator() : _Faces(VyrQelTopLists::Make(false)) {}
VyrQelTopEdgeFacesBoundedIterator::~VyrQelTopEdgeFacesBoundedIterator() { _Object = nullptr; }
VyrQelTopologicalObject* VyrQelTopEdgeFacesBoundedIterator::GetTopObject() const { return _Object; }

// The dimension of the context is not tested here; Next tests it and refuses a context that is not
// a volume.
void VyrQelTopEdgeFacesBoundedIterator::SetTopObject(VyrQelTopologicalObject* object,
                                                     VyrQelTopologicalObject* context)
{
  if (!HasDimension(object, VyrQelTopologicalDimension::Edge))
  {
    VYR_QEL_LOG_ERROR("\"Invalid Edge for iterator\"", E_FAIL);
    return;
  }
  _Object = static_cast<VyrQelTopEdge*>(object);
  _Context = context;
  Reset();
}

void VyrQelTopEdgeFacesBoundedIterator::Reset() { _Position = 0; }

// Works like the domain walk, but takes the face straight from the use and compares volumes
// instead of regions.
VyrQelTopologicalObject* VyrQelTopEdgeFacesBoundedIterator::Next(short* orientation)
{
  Answer(orientation, 0);
  // Edges with more than one component are refused. The vertex iterator gets null for such an edge
  // when its context is a volume, and so leaves the edge out.
  if (_Object && _Object->GetNumberOfComponents() > 1)
  {
    VYR_QEL_LOG_ERROR("\"edge not valid for bounded iterator\"", E_FAIL);
    return nullptr;
  }
  if (!_Object || !_Object->GetTopManager())
  {
    VYR_QEL_LOG_ERROR("\"invalid null pointer\"", E_FAIL);
    return nullptr;
  }
  if (!_Object->GetTopManager()->GetFirstFace())
    return nullptr;
  if (_Context && !HasDimension(_Context, VyrQelTopologicalDimension::Volume))
  {
    VYR_QEL_LOG_ERROR("\"invalid _TopObject dimension\"", E_FAIL);
    return nullptr;
  }
  // Position 0 triggers the gathering, so an edge without matching faces is searched again on each
  // call, with the same empty result.
  if (_Position == 0)
  {
    VyrQelTopLists::Clear(*_Faces);
    _Uses.RemoveAll();
    for (VyrQelTopEdgeUse* use = _Object->GetFirstUse(); use; use = use->GetNextRadial())
    {
      VyrQelTopFace* face = use->GetFace();
      // An edge use that belongs to no face is normal here and is passed over without a log entry.
      if (!face)
        continue;
      if (_Context)
      {
        VyrQelTopVolume* volumes[2] = {nullptr, nullptr};
        face->GetVolumes(volumes);
        // A face borders at most two volumes; with a context, one of them must be that volume.
        if (volumes[0] != _Context && volumes[1] != _Context)
          continue;
      }
      VyrQelTopLists::Append(*_Faces, face);
      _Uses.Append(use);
    }
  }
  if (_Position >= VyrQelTopLists::Count(_Faces.get()))
    return nullptr;
  // Same offset as for the domains: the face at index n goes with _Uses[n + 1].
  const auto* use = static_cast<const VyrQelTopEdgeUse*>(_Uses[_Position + 1]);
  Answer(orientation, OrientationOf(*use));
  return VyrQelTopLists::At(*_Faces, _Position++);
}

// -- Face: its volumes; domain: its regions ------------------------------------------------------------

VyrQelTopFaceBoundedIterator::VyrQelTopFaceBoundedIterator() = default;
VyrQelTopFaceBoundedIterator::~VyrQelTopFaceBoundedIterator()
{
  _Object = nullptr;
  _Volumes[0] = _Volumes[1] = nullptr;
}
VyrQelTopologicalObject* VyrQelTopFaceBoundedIterator::GetTopObject() const { return _Object; }

void VyrQelTopFaceBoundedIterator::SetTopObject(VyrQelTopologicalObject* object, VyrQelTopologicalObject* context)
{
  if (!HasDimension(object, VyrQelTopologicalDimension::Face))
  {
    VYR_QEL_LOG_ERROR("\"Invalid Face for iterator\"", E_FAIL);
    return;
  }
  if (context && !HasDimension(context, VyrQelTopologicalDimension::Volume))
  {
    VYR_QEL_LOG_ERROR("\"invalid TopObject dimension\"", E_FAIL);
    return;
  }
  _Object = static_cast<VyrQelTopFace*>(object);
  _Context = context;
  Reset();
}

void VyrQelTopFaceBoundedIterator::Reset() { _Position = 0; }

// The volumes are copied into _Volumes on the first call and given one by one. With two volumes,
// the third call returns null.
VyrQelTopologicalObject* VyrQelTopFaceBoundedIterator::Next(short* orientation)
{
  Answer(orientation, 0);
  if (!_Object)
  {
    VYR_QEL_LOG_ERROR("\"invalid null pointer\"", E_FAIL);
    return nullptr;
  }
  // GetVolumes fills the array and returns how many entries are valid. The array has two places,
  // so the count must not exceed 2.
  if (_Position == 0)
    _Count = _Object->GetVolumes(_Volumes);
  if (_Position >= _Count)
    return nullptr;
  VyrQelTopVolume* volume = _Volumes[_Position++];
  // Asks the face for its orientation relative to this volume, so the value can differ between the
  // two.
  Answer(orientation, _Object->GetOrientation(volume));
  return volume;
}

VyrQelTopDomainBoundedIterator::VyrQelTopDomainBoundedIterator() = default;
VyrQelTopDomainBoundedIterator::~VyrQelTopDomainBoundedIterator()
{
  _Object = nullptr;
  _Regions[0] = _Regions[1] = nullptr;
}
VyrQelTopologicalObject* VyrQelTopDomainBoundedIterator::GetTopObject() const { return _Object; }

void VyrQelTopDomainBoundedIterator::SetTopObject(VyrQelTopologicalObject* object, VyrQelTopologicalObject* context)
{
  if (!HasDimension(object, VyrQelTopologicalDimension::Domain))
  {
    VYR_QEL_LOG_ERROR("\"Invalid Domain for iterator\"", E_FAIL);
    return;
  }
  if (context && !HasDimension(context, VyrQelTopologicalDimension::Region))
  {
    VYR_QEL_LOG_ERROR("\"invalid TopObject dimension\"", E_FAIL);
    return;
  }
  _Object = static_cast<VyrQelTopDomain*>(object);
  _Context = context;
  Reset();
}

void VyrQelTopDomainBoundedIterator::Reset() { _Position = 0; }

// Mirrors the face iterator, with regions in place of volumes.
VyrQelTopologicalObject* VyrQelTopDomainBoundedIterator::Next(short* orientation)
{
  Answer(orientation, 0);
  if (!_Object)
  {
    VYR_QEL_LOG_ERROR("\"invalid TopDomain null pointer\"", E_FAIL);
    return nullptr;
  }
  // A domain without regions gives a count of 0, and the check below then ends the walk at once.
  if (_Position == 0)
    _Count = _Object->GetRegions(_Regions);
  if (_Position >= _Count)
    return nullptr;
  VyrQelTopRegion* region = _Regions[_Position++];
  Answer(orientation, _Object->GetOrientation(region));
  return region;
}

// -- Creation by the object kinds ------------------------------------------------------------------------

VyrQelTopBoundedIterator* VyrQelTopVertex::CreateTopBoundedIterator(VyrQelTopologicalDimension dimension,
                                                                    VyrQelTopologicalObject* context) const
{
  // Edges are the only bounded kind a vertex offers; another dimension gives null without a log
  // entry.
  return dimension == VyrQelTopologicalDimension::Edge ? Create<VyrQelTopVertexBoundedIterator>(this, context)
                                                       : nullptr;
}

// The dimension picks the walk, and each has its own context rule: a region for domains, a volume
// for faces. The vertex iterator relies on this pairing when it tests an edge against its context.
VyrQelTopBoundedIterator* VyrQelTopEdge::CreateTopBoundedIterator(VyrQelTopologicalDimension dimension,
                                                                  VyrQelTopologicalObject* context) const
{
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Domain: return Create<VyrQelTopEdgeDomainsBoundedIterator>(this, context);
  case VyrQelTopologicalDimension::Face: return Create<VyrQelTopEdgeFacesBoundedIterator>(this, context);
  default: return nullptr;
  }
}

VyrQelTopBoundedIterator* VyrQelTopFace::CreateTopBoundedIterator(VyrQelTopologicalDimension dimension,
                                                                  VyrQelTopologicalObject* context) const
{
  // The caller must check for null, which stands both for an unsupported dimension and for a
  // failed allocation.
  return dimension == VyrQelTopologicalDimension::Volume ? Create<VyrQelTopFaceBoundedIterator>(this, context)
                                                         : nullptr;
}

VyrQelTopBoundedIterator* VyrQelTopDomain::CreateTopBoundedIterator(VyrQelTopologicalDimension dimension,
                                                                    VyrQelTopologicalObject* context) const
{
  // A domain answers for regions only, as a face does for volumes.
  return dimension == VyrQelTopologicalDimension::Region ? Create<VyrQelTopDomainBoundedIterator>(this, context)
                                                         : nullptr;
}

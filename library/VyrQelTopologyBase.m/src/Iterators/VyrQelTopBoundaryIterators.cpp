// The boundary iterators of vertices, edges, faces, domains, volumes and regions, and their creation.
#include "VyrQelTopBoundaryIterator.h"

#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainBoundaryIterator.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeBoundaryIterator.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceBoundaryIterator.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopRegionBoundaryIterator.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexBoundaryIterator.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopVolumeBoundaryIterator.h"
#include "VyrQelTraceServices.h"

#include <new>

namespace
{
// Masked out of the filter before contours of faces and domains, or faces of a volume, are tested.
// A filter of 0x3 becomes 0x1 for them, and 0x2 becomes 0, which lets them all through. Edges,
// vertices and domains are still tested against the full filter.
constexpr int kExternalBit = 0x2;

// A zero filter means no filtering, so HasStatus is not asked at all.
bool Passes(const VyrQelTopologicalObject* object, int filter) { return !filter || object->HasStatus(filter); }

// Next calls this first, so the end of a walk and the error exits leave zeros in the outputs
// instead of values from the previous call.
void Clear(short* orientation, short* newLoop)
{
  if (orientation)
    *orientation = 0;
  if (newLoop)
    *newLoop = 0;
}

// Both outputs of Next are optional; a caller that doesn't need one passes null.
void Answer(short* out, short value)
{
  if (out)
    *out = value;
}

short OrientationOf(const VyrQelTopEdgeUse& use) { return use.IsPositive() ? 1 : -1; }

// Stores object in the iterator when it has the walked dimension, logging text otherwise.
template <class Walked>
bool Accept(VyrQelTopologicalObject* object, VyrQelTopologicalDimension dimension, const char* text, Walked*& slot)
{
  // The dimension is the proof that the static_cast below is valid. On a mismatch slot keeps its
  // old value, so an iterator that already had an object goes on with that one.
  if (!object || object->GetDimension() != dimension)
  {
    VYR_QEL_LOG_ERROR(text, E_FAIL);
    return false;
  }
  slot = static_cast<Walked*>(object);
  return true;
}

template <class Iterator, class Object>
VyrQelTopBoundaryIterator* Create(const Object* object, int filter)
{
  // The nothrow form turns an allocation failure into a null result, which the factories below
  // hand on to their callers.
  auto* iterator = new (std::nothrow) Iterator();
  if (iterator)
    iterator->SetTopObject(const_cast<Object*>(object), filter);
  return iterator;
}
}  // namespace

VyrQelTopBoundaryIterator::~VyrQelTopBoundaryIterator() { _Filter = 0; }

// -- Vertex ------------------------------------------------------------------------------------------

VyrQelTopVertexBoundaryIterator::~VyrQelTopVertexBoundaryIterator() { _Object = nullptr; }
VyrQelTopologicalObject* VyrQelTopVertexBoundaryIterator::GetTopObject() const { return _Object; }

void VyrQelTopVertexBoundaryIterator::SetTopObject(VyrQelTopologicalObject* object, int filter)
{
  // The filter and the walk position change only when the object is accepted; a rejected one is
  // logged and the current walk stays as it was. The other iterators here follow the same pattern.
  if (Accept(object, VyrQelTopologicalDimension::Vertex, "\"Invalid Vertex for iterator\"", _Object))
  {
    _Filter = filter;
    Reset();
  }
}

// There is no position to rewind, since Next has nothing to give for a vertex.
void VyrQelTopVertexBoundaryIterator::Reset() {}

VyrQelTopologicalObject* VyrQelTopVertexBoundaryIterator::Next(short* orientation, short* newLoop)
{
  Clear(orientation, newLoop);
  return nullptr;
}

// -- Edge ----------------------------------------------------------------------------------------------

VyrQelTopEdgeBoundaryIterator::~VyrQelTopEdgeBoundaryIterator()
{
  _Object = nullptr;
  _Start = _End = nullptr;
}

VyrQelTopologicalObject* VyrQelTopEdgeBoundaryIterator::GetTopObject() const { return _Object; }

void VyrQelTopEdgeBoundaryIterator::SetTopObject(VyrQelTopologicalObject* object, int filter)
{
  if (Accept(object, VyrQelTopologicalDimension::Edge, "\"Invalid Edge for iterator\"", _Object))
  {
    _Filter = filter;
    Reset();
  }
}

void VyrQelTopEdgeBoundaryIterator::Reset()
{
  // _State is 0 before the start vertex, 1 before the end vertex and 2 when the walk is over.
  // Clearing it makes Next read the vertices from the edge again.
  _Start = _End = nullptr;
  _State = 0;
}

// Gives the start vertex with orientation 1, then the end vertex with -1, both with newLoop 1. If
// the filter rejects the start, the same call goes on to the end. An edge that starts and ends at
// one vertex gives that vertex twice, with opposite orientations.
VyrQelTopologicalObject* VyrQelTopEdgeBoundaryIterator::Next(short* orientation, short* newLoop)
{
  Clear(orientation, newLoop);
  if (!_Object)
  {
    VYR_QEL_LOG_ERROR("\"invalid null pointer\"", E_FAIL);
    return nullptr;
  }
  if (_State == 0)
  {
    _Object->GetCurrentVertices(_Start, _End);
    if (!_Start || !_End)
    {
      VYR_QEL_LOG_ERROR("\"Invalid topological edge\"", E_FAIL);
      // Closes the walk, so later calls return null without logging again until Reset.
      _State = 2;
      return nullptr;
    }
    // Set before the filter test, so that a rejected start vertex falls through into the next
    // block.
    _State = 1;
    if (Passes(_Start, _Filter))
    {
      Answer(orientation, 1);
      Answer(newLoop, 1);
      return _Start;
    }
  }
  if (_State == 1)
  {
    // The state moves on even if the end vertex is rejected; otherwise the following call would
    // test it again.
    _State = 2;
    if (Passes(_End, _Filter))
    {
      Answer(orientation, -1);
      Answer(newLoop, 1);
      return _End;
    }
  }
  return nullptr;
}

// -- Face -----------------------------------------------------------------------------------------------

VyrQelTopFaceBoundaryIterator::~VyrQelTopFaceBoundaryIterator()
{
  _Object = nullptr;
  _Contour = nullptr;
}

VyrQelTopologicalObject* VyrQelTopFaceBoundaryIterator::GetTopObject() const { return _Object; }

void VyrQelTopFaceBoundaryIterator::SetTopObject(VyrQelTopologicalObject* object, int filter)
{
  if (Accept(object, VyrQelTopologicalDimension::Face, "\"Invalid Face for iterator\"", _Object))
  {
    _Filter = filter;
    Reset();
  }
}

void VyrQelTopFaceBoundaryIterator::Reset()
{
  // Position 0 together with a null contour means that the walk has not started. Both must be
  // reset, because Next looks at the pair.
  _Position = 0;
  _Contour = nullptr;
}

// Walks the contours in list order and the edge uses inside each, resuming from _Contour and
// _Position. For contours of 3 and 2 uses with no filter, five calls give edges with newLoop 1, 0,
// 0, 1, 0, and the sixth returns null.
VyrQelTopologicalObject* VyrQelTopFaceBoundaryIterator::Next(short* orientation, short* newLoop)
{
  Clear(orientation, newLoop);
  if (!_Object)
  {
    VYR_QEL_LOG_ERROR("\"invalid null pointer\"", E_FAIL);
    return nullptr;
  }
  // The contour is tested without the external bit, while its edges are tested with the whole
  // filter further down.
  const int contourFilter = _Filter & ~kExternalBit;
  if (!_Contour && _Position == 0)
    _Contour = _Object->GetFirstContour();
  // A skipped contour also runs the step expression, so the next one starts at component 0.
  for (; _Contour; _Contour = static_cast<VyrQelTopFaceContour*>(_Contour->GetNext()), _Position = 0)
  {
    if (contourFilter && !_Contour->HasStatus(contourFilter))
      continue;
    while (_Position < _Contour->GetNumberOfComponents())
    {
      // Advanced before any return, so the next call continues behind this use, even when it was
      // null or its edge was rejected.
      const int position = _Position++;
      const VyrQelTopEdgeUse* use = _Contour->GetComponentAt(position);
      if (!use)
      {
        VYR_QEL_LOG_ERROR("\"Invalid null edgeUse\"", E_FAIL);
        return nullptr;
      }
      VyrQelTopEdge* edge = use->GetEdge();
      if (edge && Passes(edge, _Filter))
      {
        Answer(orientation, OrientationOf(*use));
        // newLoop marks component 0 of the contour, not the first edge that passes. If the filter
        // drops component 0, the edges given from that contour carry 0.
        Answer(newLoop, position == 0 ? 1 : 0);
        return edge;
      }
    }
  }
  // The loop leaves a null contour and position 0, which would look like a fresh walk and start
  // again from the first contour. The value 1 prevents that.
  _Position = 1;  // the walk is over until Reset
  return nullptr;
}

// -- Domain ----------------------------------------------------------------------------------------------

VyrQelTopDomainBoundaryIterator::~VyrQelTopDomainBoundaryIterator() { _Object = nullptr; }

VyrQelTopologicalObject* VyrQelTopDomainBoundaryIterator::GetTopObject() const { return _Object; }

void VyrQelTopDomainBoundaryIterator::SetTopObject(VyrQelTopologicalObject* object, int filter)
{
  if (Accept(object, VyrQelTopologicalDimension::Domain, "\"Invalid Domain for iterator\"", _Object))
  {
    _Filter = filter;
    Reset();
  }
}

void VyrQelTopDomainBoundaryIterator::Reset()
{
  // With both positions at 0 the next call to Next reads the number of parents again.
  _UsePosition = 0;
  _ParentPosition = 0;
  _ParentCount = 0;
}

// The parents of a domain are lone vertices or contours. _ParentPosition selects the parent and
// _UsePosition the place inside it, so a call resumes where the last one returned.
VyrQelTopologicalObject* VyrQelTopDomainBoundaryIterator::Next(short* orientation, short* newLoop)
{
  Clear(orientation, newLoop);
  if (!_Object)
  {
    VYR_QEL_LOG_ERROR("\"invalid TopDomain null pointer\"", E_FAIL);
    return nullptr;
  }
  // The count is taken once at the start and kept for the walk, so parents added later are not
  // visited until Reset.
  if (_ParentPosition == 0 && _UsePosition == 0)
    _ParentCount = _Object->GetNumberOfParents();
  const int contourFilter = _Filter & ~kExternalBit;
  for (; _ParentPosition < _ParentCount; ++_ParentPosition, _UsePosition = 0)
  {
    VyrQelTopologicalObject* entry = _Object->GetParentAt(_ParentPosition);
    // Unlike a null edge use, a null parent is not stepped over; the position stays on it.
    if (!entry)
    {
      VYR_QEL_LOG_ERROR("\"Invalid null topological object\"", E_FAIL);
      return nullptr;
    }
    if (entry->GetDimension() == VyrQelTopologicalDimension::Vertex)
    {
      // For a vertex _UsePosition serves as a flag. It is 0 on arrival and 1 once the vertex was
      // given, so the next call takes the continue and goes on to the next parent. The orientation
      // stays 0 from Clear.
      if (_UsePosition == 0 && Passes(entry, _Filter))
      {
        _UsePosition = 1;  // given; the next call moves on
        Answer(newLoop, 1);
        return entry;
      }
      continue;
    }
    // Nothing checks this cast: a parent that is not a vertex is taken to be a contour.
    auto* contour = static_cast<VyrQelTopDomainContour*>(entry);
    if (contourFilter && !contour->HasStatus(contourFilter))
      continue;
    while (_UsePosition < contour->GetNumberOfComponents())
    {
      const int position = _UsePosition++;
      const VyrQelTopEdgeUse* use = contour->GetComponentAt(position);
      if (!use)
      {
        VYR_QEL_LOG_ERROR("\"Invalid null edgeUse\"", E_FAIL);
        return nullptr;
      }
      VyrQelTopEdge* edge = use->GetEdge();
      if (edge && Passes(edge, _Filter))
      {
        Answer(orientation, OrientationOf(*use));
        Answer(newLoop, position == 0 ? 1 : 0);
        return edge;
      }
    }
  }
  return nullptr;
}

// -- Volume and region ---------------------------------------------------------------------------------

VyrQelTopVolumeBoundaryIterator::~VyrQelTopVolumeBoundaryIterator() { _Object = nullptr; }
VyrQelTopologicalObject* VyrQelTopVolumeBoundaryIterator::GetTopObject() const { return _Object; }

void VyrQelTopVolumeBoundaryIterator::SetTopObject(VyrQelTopologicalObject* object, int filter)
{
  if (Accept(object, VyrQelTopologicalDimension::Volume, "\"Invalid Volume for iterator\"", _Object))
  {
    _Filter = filter;
    Reset();
  }
}

void VyrQelTopVolumeBoundaryIterator::Reset() { _Position = 0; }

VyrQelTopologicalObject* VyrQelTopVolumeBoundaryIterator::Next(short* orientation, short* newLoop)
{
  Clear(orientation, newLoop);
  if (!_Object)
  {
    VYR_QEL_LOG_ERROR("\"invalid Volume null pointer\"", E_FAIL);
    return nullptr;
  }
  // Here the mask applies to the returned faces themselves, so a filter of 0x2 gives the same
  // faces as no filter.
  const int faceFilter = _Filter & ~kExternalBit;
  // The number of faces is read again on each pass, not stored as the domain iterator does with
  // its parents.
  while (_Position < _Object->GetNumberOfFaces())
  {
    const int position = _Position++;
    short faceOrientation = 0;
    VyrQelTopFace* face = _Object->GetFace(position, faceOrientation);
    if (!face)
    {
      VYR_QEL_LOG_ERROR("\"Invalid null face\"", E_FAIL);
      return nullptr;
    }
    if (Passes(face, faceFilter))
    {
      Answer(orientation, faceOrientation);
      // The whole walk counts as one loop: index 0 reports 1 and later faces report 0.
      Answer(newLoop, position == 0 ? 1 : 0);
      return face;
    }
  }
  return nullptr;
}

VyrQelTopRegionBoundaryIterator::~VyrQelTopRegionBoundaryIterator() { _Object = nullptr; }
VyrQelTopologicalObject* VyrQelTopRegionBoundaryIterator::GetTopObject() const { return _Object; }

void VyrQelTopRegionBoundaryIterator::SetTopObject(VyrQelTopologicalObject* object, int filter)
{
  if (Accept(object, VyrQelTopologicalDimension::Region, "\"Invalid Region for iterator\"", _Object))
  {
    _Filter = filter;
    Reset();
  }
}

void VyrQelTopRegionBoundaryIterator::Reset() { _Position = 0; }

VyrQelTopologicalObject* VyrQelTopRegionBoundaryIterator::Next(short* orientation, short* newLoop)
{
  Clear(orientation, newLoop);
  if (!_Object)
  {
    VYR_QEL_LOG_ERROR("\"invalid Region null pointer\"", E_FAIL);
    return nullptr;
  }
  while (_Position < _Object->GetNumberOfDomains())
  {
    const int position = _Position++;
    short domainOrientation = 0;
    VyrQelTopDomain* domain = _Object->GetDomain(position, domainOrientation);
    if (!domain)
    {
      VYR_QEL_LOG_ERROR("\"Invalid null domain\"", E_FAIL);
      return nullptr;
    }
    // Domains are tested against the unmasked filter, so the external bit does select here, unlike
    // for the faces of a volume.
    if (Passes(domain, _Filter))
    {
      Answer(orientation, domainOrientation);
      Answer(newLoop, position == 0 ? 1 : 0);
      return domain;
    }
  }
  return nullptr;
}

// -- Creation by the object kinds ---------------------------------------------------------------------

VyrQelTopBoundaryIterator* VyrQelTopVertex::CreateTopBoundaryIterator(int) const
{
  // The caller's filter is dropped, since the vertex iterator returns nothing that could be
  // filtered.
  return Create<VyrQelTopVertexBoundaryIterator>(this, 0);
}

VyrQelTopBoundaryIterator* VyrQelTopEdge::CreateTopBoundaryIterator(int filter) const
{
  // The iterator comes back with its object and filter set and already rewound, so the caller can
  // go straight to Next.
  return Create<VyrQelTopEdgeBoundaryIterator>(this, filter);
}

VyrQelTopBoundaryIterator* VyrQelTopFace::CreateTopBoundaryIterator(int filter) const
{
  return Create<VyrQelTopFaceBoundaryIterator>(this, filter);
}

VyrQelTopBoundaryIterator* VyrQelTopDomain::CreateTopBoundaryIterator(int filter) const
{
  return Create<VyrQelTopDomainBoundaryIterator>(this, filter);
}

VyrQelTopBoundaryIterator* VyrQelTopVolume::CreateTopBoundaryIterator(int filter) const
{
  return Create<VyrQelTopVolumeBoundaryIterator>(this, filter);
}

VyrQelTopBoundaryIterator* VyrQelTopRegion::CreateTopBoundaryIterator(int filter) const
{
  return Create<VyrQelTopRegionBoundaryIterator>(this, filter);
}

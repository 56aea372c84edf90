// The walk over the objects of one kind of a manager, or over the contours of a face or a domain.
#include "VyrQelTopologicalObjectIter.h"

#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"

namespace
{
// Gives the end of the manager's chain a walk starts from: the GetFirst end when newest is true,
// for NextTopologicaObject, and the GetLast end otherwise, for PrevTopologicaObject. An empty
// chain or another kind ends the walk at once if null comes back.
VyrQelTopologicalObject* Head(const VyrQelTopManager& manager, VyrQelTopologicalDimension mode, bool newest)
{
  switch (mode)
  {
  case VyrQelTopologicalDimension::Vertex:
    return newest ? static_cast<VyrQelTopologicalObject*>(manager.GetFirstVertex()) : manager.GetLastVertex();
  case VyrQelTopologicalDimension::Edge:
    return newest ? static_cast<VyrQelTopologicalObject*>(manager.GetFirstEdge()) : manager.GetLastEdge();
  case VyrQelTopologicalDimension::Domain:
    return newest ? static_cast<VyrQelTopologicalObject*>(manager.GetFirstDomain()) : manager.GetLastDomain();
  case VyrQelTopologicalDimension::Face:
    return newest ? static_cast<VyrQelTopologicalObject*>(manager.GetFirstFace()) : manager.GetLastFace();
  default: return nullptr;
  }
}

// Must list the same kinds as the cases of Head. The constructor and both walks rely on it to
// decide whether _Scanned may be cast to a manager.
bool IsChainOfManager(VyrQelTopologicalDimension mode)
{
  return mode == VyrQelTopologicalDimension::Vertex || mode == VyrQelTopologicalDimension::Edge ||
         mode == VyrQelTopologicalDimension::Domain || mode == VyrQelTopologicalDimension::Face;
}
}  // namespace

// _Mode records what _Scanned points to, and the walks choose their cast by it alone, so the two
// must be set together.
VyrQelTopologicalObjectIter::VyrQelTopologicalObjectIter(VyrQelTopDomain* domain)
  : _Scanned(domain), _Mode(VyrQelTopologicalDimension::DomainContour)
{
}

VyrQelTopologicalObjectIter::VyrQelTopologicalObjectIter(VyrQelTopFace* face)
  : _Scanned(face), _Mode(VyrQelTopologicalDimension::FaceContour)
{
}

VyrQelTopologicalObjectIter::VyrQelTopologicalObjectIter(VyrQelTopManager* manager,
                                                         VyrQelTopologicalDimension dimension)
  : _Scanned(manager), _Mode(dimension)
{
  // A manager keeps chains of vertices, edges, domains and faces only: any other kind walks nothing,
  // and the manager must never be taken for a face or a domain.
  if (!IsChainOfManager(dimension))
    _Scanned = nullptr;
}

VyrQelTopologicalObjectIter::~VyrQelTopologicalObjectIter()
{
  _Scanned = nullptr;
  _Backward = nullptr;
  _Forward = nullptr;
}

// Callers stop at the first null: on a chain or a face the null leaves _Forward empty, so one more
// call would start again from the head. A domain walk instead goes on raising _ContourIndex.
VyrQelTopologicalObject* VyrQelTopologicalObjectIter::NextTopologicaObject()
{
  if (!_Scanned)
    return nullptr;
  if (IsChainOfManager(_Mode))
    _Forward = _Forward ? _Forward->GetNext() : Head(*static_cast<VyrQelTopManager*>(_Scanned), _Mode, true);
  else if (_Mode == VyrQelTopologicalDimension::FaceContour)
    _Forward = _Forward ? _Forward->GetNext() : static_cast<VyrQelTopFace*>(_Scanned)->GetFirstContour();
  else if (_Mode == VyrQelTopologicalDimension::DomainContour)
    _Forward = static_cast<VyrQelTopDomain*>(_Scanned)->GetDomainContour(_ContourIndex++);
  return _Forward;
}

// Chains and faces keep a cursor for each direction, but both directions of a domain walk share
// _ContourIndex, so there a walk is made in one direction at a time.
VyrQelTopologicalObject* VyrQelTopologicalObjectIter::PrevTopologicaObject()
{
  if (!_Scanned)
    return nullptr;
  if (IsChainOfManager(_Mode))
    _Backward = _Backward ? _Backward->GetPrev() : Head(*static_cast<VyrQelTopManager*>(_Scanned), _Mode, false);
  else if (_Mode == VyrQelTopologicalDimension::FaceContour)
    _Backward = _Backward ? _Backward->GetPrev() : static_cast<VyrQelTopFace*>(_Scanned)->GetLastContour();
  else if (_Mode == VyrQelTopologicalDimension::DomainContour)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(_Scanned);
    // An empty _Backward means that no contour has been given yet, so the index is set to the last
    // one. With 3 contours the calls ask for 2, 1, then 0.
    if (!_Backward)
      _ContourIndex = domain->GetNumberOfContour() - 1;
    _Backward = domain->GetDomainContour(_ContourIndex--);
  }
  return _Backward;
}

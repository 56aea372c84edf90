// The connectivity of an edge: the objects connected to it, the vertex, contour and domain it shares
// with another edge, its uses, and its check and lifecycle.
#include "VyrQelTopEdge.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeLinks.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace
{
// A mask of 0 lets any object through; null never passes, whatever the mask.
bool Passes(const VyrQelTopologicalObject* object, int mask) { return object && (!mask || object->HasStatus(mask)); }

// Appends object unless a unique list already holds it.
void AppendOnce(VyrQelListOfTopologicalObject& list, const VyrQelTopologicalObject* object)
{
  // A list that is not unique takes repeats here; callers that must not have them follow up with
  // RemoveDuplicate.
  if (!list.IsUnique() || VyrQelTopLists::Find(&list, object) < 0)
    VyrQelTopLists::Append(list, object);
}

// The domain of the contour that holds a use, or null.
VyrQelTopologicalObject* DomainOf(const VyrQelTopEdgeUse* use)
{
  return use->GetContour() ? use->GetContour()->GetChildrenAt(0) : nullptr;
}

// Takes an edge out of the list of edges that a linked edge keeps of it, with that list's reference.
// An external edge lists the edges that explicit it, each with a reference.
void LeaveLinkedEdge(VyrQelTopEdge* edge, VyrQelTopEdge* linked)
{
  if (!linked->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
  {
    linked->RemoveExternalLink(edge);
    return;
  }
  VyrQelListOfTopologicalObject& explicitation =
    static_cast<VyrQelTopEdgeExternal*>(linked)->ExplicitationEdges();
  const int position = VyrQelTopLists::Find(&explicitation, edge);
  // Without an entry there is no reference to give back, and releasing anyway would take one that
  // belongs to another holder.
  if (position < 0)
    return;
  VyrQelTopLists::RemoveAt(explicitation, position);
  edge->Release();
}
}  // namespace

// Undoes the links from both sides: the linked edge forgets this edge, then this edge's entry
// goes, then the reference that entry held. The emptied list itself is left to the caller.
void VyrQelTopEdgeLinks::LeaveAll(VyrQelTopEdge& edge)
{
  VyrQelListOfTopologicalObject* links = edge.GetExternalLink();
  // Counting down keeps the positions still to be visited valid: removing entry 2 of three leaves
  // 0 and 1 in place.
  for (int i = VyrQelTopLists::Count(links) - 1; i >= 0; --i)
  {
    VyrQelTopologicalObject* linked = VyrQelTopLists::At(*links, i);
    if (linked && linked->GetDimension() == VyrQelTopologicalDimension::Edge)
      LeaveLinkedEdge(&edge, static_cast<VyrQelTopEdge*>(linked));
    // The release comes last because it may destroy the linked object, and the list must not hold
    // it by then.
    VyrQelTopLists::RemoveAt(*links, i);
    if (linked)
      linked->Release();
  }
}

// -- Connectivity -----------------------------------------------------------------------------------------

HRESULT VyrQelTopEdge::GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects,
                                    int filter, int) const
{
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex:
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    GetCurrentVertices(start, end);
    const VyrQelTopologicalObject* front[2] = {start, end};
    // The pair goes to the front in the order start, end, so a caller finds them at 0 and 1
    // whatever the list held before. The filter is not applied to them.
    objects.InsertAt(0, front, 2);
    return S_OK;
  }
  case VyrQelTopologicalDimension::Domain: return GetConnectedDomains(objects, filter);
  case VyrQelTopologicalDimension::FaceContour:
  case VyrQelTopologicalDimension::DomainContour: return GetConnectedContours(objects, filter);
  case VyrQelTopologicalDimension::Face:
    for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
      use->GetConnectedFaces(objects, 0, filter);
    return S_OK;
  case VyrQelTopologicalDimension::Volume: return GetConnectedVolumes(objects, filter);
  case VyrQelTopologicalDimension::Region: return GetConnectedRegions(objects, filter);
  default: return E_NOTIMPL;
  }
}

// A domain is reached from a use through the contour that holds it; a use outside any contour adds
// nothing.
HRESULT VyrQelTopEdge::GetConnectedDomains(VyrQelListOfTopologicalObject& domains, int filter) const
{
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
  {
    const VyrQelTopologicalObject* domain = DomainOf(use);
    if (Passes(domain, filter))
      AppendOnce(domains, domain);
  }
  domains.RemoveDuplicate();
  return S_OK;
}

// Two uses in one contour put that contour twice into a list that is not unique; GetCommonContour
// removes such repeats itself.
HRESULT VyrQelTopEdge::GetConnectedContours(VyrQelListOfTopologicalObject& contours, int filter) const
{
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
    if (Passes(use->GetContour(), filter))
      AppendOnce(contours, use->GetContour());
  return S_OK;
}

// Goes from the uses to their faces and from each face to the volumes on its two sides. The filter
// applies to volumes alone: faces are gathered unfiltered, so a face without the status still
// leads to its volume.
HRESULT VyrQelTopEdge::GetConnectedVolumes(VyrQelListOfTopologicalObject& volumes, int filter) const
{
  const auto faces = VyrQelTopLists::Make(false);
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
    use->GetConnectedFaces(*faces, 0, 0);
  for (int i = 0; i < VyrQelTopLists::Count(faces.get()); ++i)
  {
    auto* face = static_cast<VyrQelTopFace*>(VyrQelTopLists::At(*faces, i));
    VyrQelTopVolume* faceVolumes[2] = {nullptr, nullptr};
    if (face)
      face->GetVolumes(faceVolumes);
    for (VyrQelTopVolume* volume : faceVolumes)
      if (Passes(volume, filter))
        VyrQelTopLists::Append(volumes, volume);
  }
  volumes.RemoveDuplicate();
  return S_OK;
}

// Works as GetConnectedVolumes does, with domains in place of faces. The scratch list is unique,
// so a domain met by several uses is asked once for its regions.
HRESULT VyrQelTopEdge::GetConnectedRegions(VyrQelListOfTopologicalObject& regions, int filter) const
{
  const auto domains = VyrQelTopLists::Make(true);
  GetConnectedDomains(*domains, 0);
  for (int i = 0; i < VyrQelTopLists::Count(domains.get()); ++i)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(VyrQelTopLists::At(*domains, i));
    VyrQelTopRegion* domainRegions[2] = {nullptr, nullptr};
    if (domain)
      domain->GetRegions(domainRegions);
    for (VyrQelTopRegion* region : domainRegions)
      if (Passes(region, filter))
        VyrQelTopLists::Append(regions, region);
  }
  regions.RemoveDuplicate();
  return S_OK;
}

// Compares current vertices. first is this edge's start if the other edge touches it, second its
// end: for A-B against B-C, first is null and second is B. S_OK does not mean that a vertex is
// shared.
HRESULT VyrQelTopEdge::GetCommonVertex(const VyrQelTopEdge* other, VyrQelTopVertex*& first,
                                       VyrQelTopVertex*& second) const
{
  first = second = nullptr;
  if (!other)
    return E_FAIL;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  VyrQelTopVertex* otherStart = nullptr;
  VyrQelTopVertex* otherEnd = nullptr;
  GetCurrentVertices(start, end);
  other->GetCurrentVertices(otherStart, otherEnd);
  if (start == otherStart || start == otherEnd)
    first = start;
  // On a closed edge start and end are one vertex, which first already reports.
  if ((end == otherStart || end == otherEnd) && end != start)
    second = end;
  return S_OK;
}

// Returns 0 for exactly one common contour, 1 for none or several, -1 when this edge has no
// contour or other is null, and -2 when the other edge has none. The list is emptied first, so
// after a 1 its count tells none from several.
short VyrQelTopEdge::GetCommonContour(const VyrQelTopEdge* other, VyrQelListOfTopologicalObject& contours) const
{
  VyrQelTopLists::Clear(contours);
  if (!other)
  {
    VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
    return -1;
  }
  const auto mine = VyrQelTopLists::Make(false);
  GetConnected(VyrQelTopologicalDimension::DomainContour, *mine, 0, 0);
  mine->RemoveDuplicate();
  if (VyrQelTopLists::Count(mine.get()) == 0)
    return -1;
  const auto theirs = VyrQelTopLists::Make(false);
  other->GetConnected(VyrQelTopologicalDimension::DomainContour, *theirs, 0, 0);
  theirs->RemoveDuplicate();
  if (VyrQelTopLists::Count(theirs.get()) == 0)
    return -2;
  int common = 0;
  for (int i = 0; i < VyrQelTopLists::Count(mine.get()); ++i)
  {
    VyrQelTopologicalObject* contour = VyrQelTopLists::At(*mine, i);
    if (VyrQelTopLists::Find(theirs.get(), contour) >= 0 && VyrQelTopLists::Find(&contours, contour) < 0)
    {
      VyrQelTopLists::Append(contours, contour);
      ++common;
    }
  }
  return common == 1 ? 0 : 1;
}

namespace
{
// The domains of this edge's uses that other also sees, appended once; S_OK for exactly one.
HRESULT CommonDomains(const VyrQelTopEdgeUse* firstUse, const VyrQelTopologicalObject* other,
                      VyrQelListOfTopologicalObject& domains, bool skipUsesWithoutDomain)
{
  if (!other)
    return VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
  const auto theirs = VyrQelTopLists::Make(false);
  other->GetConnected(VyrQelTopologicalDimension::Domain, *theirs, 0, 0);
  theirs->RemoveDuplicate();
  if (VyrQelTopLists::Count(theirs.get()) == 0)
    return E_FAIL;
  for (const VyrQelTopEdgeUse* use = firstUse; use; use = use->GetNextRadial())
  {
    const VyrQelTopologicalObject* domain = DomainOf(use);
    if (!domain && skipUsesWithoutDomain)
      continue;
    if (VyrQelTopLists::Find(theirs.get(), domain) >= 0 && VyrQelTopLists::Find(&domains, domain) < 0)
      VyrQelTopLists::Append(domains, domain);
  }
  // The whole list is counted, so it should come in empty: one entry left from an earlier call and
  // one new domain make two, and the result is E_FAIL.
  return VyrQelTopLists::Count(&domains) == 1 ? S_OK : E_FAIL;
}
}  // namespace

HRESULT VyrQelTopEdge::GetCommonDomain(const VyrQelTopEdge* other, VyrQelListOfTopologicalObject& domains) const
{
  return CommonDomains(_FirstUse, other, domains, false);
}

HRESULT VyrQelTopEdge::GetCommonDomain(const VyrQelTopVertex* other, VyrQelListOfTopologicalObject& domains) const
{
  return CommonDomains(_FirstUse, other, domains, true);
}

// Dispatches on the dimension wanted and on the kind of other, which is checked before the cast.
// Vertices and contours need an edge, domains accept an edge or a vertex, and the rest is
// E_NOTIMPL.
HRESULT VyrQelTopEdge::GetCommonObjects(const VyrQelTopologicalObject* other, VyrQelTopologicalDimension dimension,
                                        VyrQelListOfTopologicalObject& objects) const
{
  if (!other)
    return VYR_FAIL("no other object to compare with");
  const bool otherIsEdge = other->GetDimension() == VyrQelTopologicalDimension::Edge;
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex:
  {
    if (!otherIsEdge)
      return E_NOTIMPL;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    GetCommonVertex(static_cast<const VyrQelTopEdge*>(other), first, second);
    for (VyrQelTopVertex* vertex : {first, second})
      if (vertex)
        AppendOnce(objects, vertex);
    return S_OK;
  }
  case VyrQelTopologicalDimension::FaceContour:
  case VyrQelTopologicalDimension::DomainContour:
    if (!otherIsEdge)
      return E_NOTIMPL;
    // A value of 1 counts as success, so S_OK can come with no contour or several, while the
    // domain case succeeds for exactly one.
    return GetCommonContour(static_cast<const VyrQelTopEdge*>(other), objects) < 0 ? E_FAIL : S_OK;
  case VyrQelTopologicalDimension::Domain:
    if (other->GetDimension() == VyrQelTopologicalDimension::Vertex)
      return GetCommonDomain(static_cast<const VyrQelTopVertex*>(other), objects);
    if (otherIsEdge)
      return GetCommonDomain(static_cast<const VyrQelTopEdge*>(other), objects);
    return E_NOTIMPL;
  default: return E_NOTIMPL;
  }
}

// Finds the one or two uses of this edge that border a volume or region, in chain order, with the
// orientation of their face or domain in it. With uses u1, u2 and u3 of which u1 and u3 border the
// volume, first is u1 and second u3. An object of another dimension excludes no use, and a null
// object takes the chain as it stands.
HRESULT VyrQelTopEdge::GetEdgeUse(VyrQelTopologicalObject* object, VyrQelTopEdgeUse*& first,
                                  VyrQelTopEdgeUse*& second, short& firstOrientation, short& secondOrientation) const
{
  if (!object)
  {
    VyrQelTopEdgeUse* uses[2] = {_FirstUse, _FirstUse ? _FirstUse->GetNextRadial() : nullptr};
    // Three or more uses cannot go into two places; the outputs are left as they were.
    if (uses[1] && uses[1]->GetNextRadial())
      return E_NOTIMPL;
    first = uses[0];
    second = uses[1];
    firstOrientation = secondOrientation = 1;
    return S_OK;
  }
  firstOrientation = secondOrientation = 1;
  first = second = nullptr;
  short orientation = 1;
  int counted = 0;
  for (VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
  {
    bool counts = true;
    if (object->GetDimension() == VyrQelTopologicalDimension::Volume)
    {
      auto* volume = static_cast<VyrQelTopVolume*>(object);
      VyrQelTopFace* face = use->GetFace();
      VyrQelTopVolume* volumes[2] = {nullptr, nullptr};
      if (face)
        face->GetVolumes(volumes);
      counts = face && (volumes[0] == volume || volumes[1] == volume);
      if (counts)
        orientation = face->GetOrientation(volume);
    }
    else if (object->GetDimension() == VyrQelTopologicalDimension::Region)
    {
      auto* region = static_cast<VyrQelTopRegion*>(object);
      auto* domain = static_cast<VyrQelTopDomain*>(DomainOf(use));
      VyrQelTopRegion* regions[2] = {nullptr, nullptr};
      if (domain)
        domain->GetRegions(regions);
      counts = domain && (regions[0] == region || regions[1] == region);
      if (counts)
        orientation = domain->GetOrientation(region);
    }
    if (!counts)
      continue;
    if (counted == 0)
    {
      first = use;
      firstOrientation = orientation;
    }
    else if (counted == 1)
    {
      second = use;
      secondOrientation = orientation;
    }
    else
    {
      // A third match makes the pair ambiguous: both uses are withdrawn while the result stays
      // S_OK, so callers test the pointers.
      first = second = nullptr;
      break;
    }
    ++counted;
  }
  return S_OK;
}

// -- Lifecycle ------------------------------------------------------------------------------------------

short VyrQelTopEdge::Check() const
{
  // The code returned names the first broken link: 1 for the parents list or the start vertex, 2
  // for the end vertex, 3 for a use that names another edge, 5 for a contour that does not hold
  // this edge. 0 means that none was found.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  const auto holds = [this](const VyrQelTopVertex* vertex) { return vertex && vertex->IsChild(this) >= 0; };
  if (!ParentsList() || !holds(start))
    return 1;
  if (!holds(end))
    return 2;
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
  {
    if (use->GetEdge() != this)
      return 3;
    if (use->GetContour() && use->GetContour()->IsEdgeIn(this, 0) < 0)
      return 5;
  }
  return 0;
}

// Detaches the edge from its neighbours before the base class removes it: curve, vertices, uses,
// links, then children. The order matters where a step reads what a later one clears.
void VyrQelTopEdge::Remove(unsigned char fromMap)
{
  if (_CurveOnSupport)
    _CurveOnSupport->Release();
  _CurveOnSupport = nullptr;

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  // The vertices are told while the edge still knows them; the SetVertices call below drops the
  // pointers.
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
      vertex->DeleteEdge(this);
  SetVertices(nullptr, nullptr);

  // The uses that a contour still holds are left chained, in their order, as are those that another
  // holder keeps alive; the chain's reference of the others goes.
  VyrQelTopEdgeUse* survivors = nullptr;
  VyrQelTopEdgeUse* lastSurvivor = nullptr;
  VyrQelTopEdgeUse* use = _FirstUse;
  _FirstUse = nullptr;
  while (use)
  {
    // Read before Release, which may destroy the use. The chain is cut at each use and survivors
    // are linked afresh: if the middle one of three goes, the first is joined to the third.
    VyrQelTopEdgeUse* next = use->GetNextRadial();
    use->SetNextRadial(nullptr);
    bool survives = true;
    if (use->GetContour())
      VyrQelTraceServices::_Print->TraPrint("error while deleting EdgeUse ed %u\n", GetTag());
    else
      survives = use->Release() > 0;
    if (survives)
    {
      if (lastSurvivor)
        lastSurvivor->SetNextRadial(use);
      else
        survivors = use;
      lastSurvivor = use;
    }
    use = next;
  }
  _FirstUse = survivors;

  // LeaveAll walks the list that the next line destroys, and gives back the references it holds.
  VyrQelTopEdgeLinks::LeaveAll(*this);
  _ExternalLinks.reset();
  if (_ChildEdges)
    VyrQelTopLists::Clear(*_ChildEdges);
  VyrQelTopologicalObject::Remove(fromMap);
}

// The vertices forget the edge, but the edge keeps its own pointers to them; Restore relies on
// those to add it back. The uses stay chained.
HRESULT VyrQelTopEdge::Suppress()
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
      vertex->DeleteEdge(this);
  VyrQelTopManager* manager = GetTopManager();
  return manager ? manager->UnChainObject(this, 1) : E_FAIL;
}

// Reverses Suppress: the vertices that the edge kept list it again, then the manager chains it
// back.
HRESULT VyrQelTopEdge::Restore()
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
      vertex->AddEdge(this);
  VyrQelTopManager* manager = GetTopManager();
  return manager ? manager->ChainObject(this) : E_FAIL;
}

HRESULT VyrQelTopEdge::RegisterChildren()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return E_FAIL;
  // FindOrAdd is true for a domain not seen before, so two uses in one domain register it once.
  VyrQelHashPTab seen;
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
    if (VyrQelTopologicalObject* domain = DomainOf(use); domain && seen.FindOrAdd(domain))
      manager->RegisterObjectCreation(domain, -1);
  return S_OK;
}

// Copies each domain around the edge once and appends domain and copy in step, so with two lists
// that come in empty, equal positions belong together. Copies made before a failed one stay
// registered and listed.
HRESULT VyrQelTopEdge::CopyChildren(VyrQelListOfTopologicalObject& domains, VyrQelListOfTopologicalObject& copies)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return VYR_FAIL("the edge has no topology manager");
  VyrQelHashPTab seen;
  for (const VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
  {
    auto* domain = static_cast<VyrQelTopDomain*>(DomainOf(use));
    if (!domain || !seen.FindOrAdd(domain))
      continue;
    unsigned char removed = 0;
    VyrQelTopDomain* copy = domain->CreateDomainFrom(removed);
    if (!copy)
      return E_OUTOFMEMORY;
    seen.FindOrAdd(copy);  // a copy is never copied again
    // The copy belongs to the transaction from now on, wherever the edit leaves it: an edit that
    // splits it puts new domains beside the edge, and only those are registered at its end.
    manager->RegisterObjectCreation(copy, -1);
    AppendOnce(domains, domain);
    AppendOnce(copies, copy);
  }
  return S_OK;
}

void VyrQelTopEdge::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopologicalObject::SizeOf(allocated, used);
  // The six fields themselves, without the padding the compiler lays between or after them.
  constexpr unsigned kOwnFields = sizeof(_FirstUse) + sizeof(_ExternalLinks) + sizeof(_ParentEdges) +
                                  sizeof(_ChildEdges) + sizeof(_ConnexComponent) + sizeof(_CurveOnSupport);
  allocated += kOwnFields;
  used += kOwnFields;
  // A null list adds nothing. The curve counts as a pointer, without its points.
  for (const VyrQelListOfTopologicalObject* list : {_ChildEdges.get(), _ParentEdges.get(), _ExternalLinks.get()})
  {
    if (!list)
      continue;
    unsigned listAllocated = 0;
    unsigned listUsed = 0;
    list->SizeOf(listAllocated, listUsed);
    allocated += listAllocated;
    used += listUsed;
  }
}

// The length up to the last node; -1 means no curve or a curve without points. Passed on as an
// abscissa, that negative value finds no cell.
double VyrQelTopEdge::GetLengthOnTess() const
{
  if (!_CurveOnSupport || _CurveOnSupport->GetNumberOfPoints() < 1)
    return -1.0;
  return _CurveOnSupport->GetLength(_CurveOnSupport->GetNumberOfPoints() - 1);
}

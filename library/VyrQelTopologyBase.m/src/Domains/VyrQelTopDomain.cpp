// The domain: its faces, contours, isolated vertices, uses by regions and the lists derived from
// its contours. Its checks, lifecycle and areas are in VyrQelTopDomainLifecycle.cpp.
#include "VyrQelTopDomain.h"

#include "VyrFillDictionary.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopDomainUse.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <climits>
#include <utility>

// Keeps a domain's faces in one list, and its contours and isolated vertices together in the
// parents list, where the dimension of an entry tells them apart. Positions given to the contour
// and vertex getters run over that shared list, so a loop goes up to the number of parents and
// skips the entries of the other kind. Adding a contour keeps the contours ahead of the vertices.
// Up to two uses link the domain to its regions. A vertex or use gets a reference when it is added
// and gives it back when it is removed, so additions and removals have to pair up. The edge, use
// and vertex lists are gathered anew from the contours at each call.
VYR_DEFINE_CLASS(VyrQelTopDomain, VyrQelTopologicalObject);
VYR_DEFINE_POOL(VyrQelTopDomain);

namespace
{

// A null entry is neither a contour nor a vertex, so the loops over the parents need no null test
// of their own.
bool IsDomainContour(const VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::DomainContour;
}

bool IsVertex(const VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::Vertex;
}
}  // namespace

// The face list is made here and kept until destruction, so the other methods use it without a
// test. It is a unique list, unlike the parents list, which is made on first need.
VyrQelTopDomain::VyrQelTopDomain(VyrQelTopDomain* next, VyrQelTopManager* manager, int initialStatus)
  : VyrQelTopologicalObject(manager, next, initialStatus), _Faces(VyrQelTopLists::Make(true))
{
  SetFlag(VyrQelTopDomainStatus::Visualized);
}

VyrQelTopDomain::~VyrQelTopDomain()
{
  if (ParentsList())
    VyrQelTopLists::Clear(*ParentsList());  // the entries are not released here
  _FirstUse = nullptr;
  _SecondUse = nullptr;
  _DbleQuality = -1.0;
  _IntQuality = -1;
  _Faces.reset();
}

VyrQelTopologicalDimension VyrQelTopDomain::GetDimension() const { return VyrQelTopologicalDimension::Domain; }

VyrQelTopDomain* VyrQelTopDomain::GetNext() const
{
  return static_cast<VyrQelTopDomain*>(VyrQelTopologicalObject::GetNext());
}

void VyrQelTopDomain::SetActive()
{
  SetFlag(VyrQelTopStatus::Active);
  SetModified(1);
  SetFlag(VyrQelTopDomainStatus::Visualized);
}

// Puts both quality values back to -1 as well, so that an inactive domain does not carry old ones.
// SetActive does not restore them.
void VyrQelTopDomain::SetNotActive()
{
  SetNotFlag(VyrQelTopStatus::Active);
  SetModified(1);
  SetNotFlag(VyrQelTopDomainStatus::Visualized);
  _DbleQuality = -1.0;
  _IntQuality = -1;
}

VyrQelTopDomainContour* VyrQelTopDomain::CreateContour(int status)
{
  // A status of 0 stands for active, so this method cannot make a contour with no status flag at
  // all.
  return new VyrQelTopDomainContour(GetTopManager(), this, status ? status : Mask(VyrQelTopStatus::Active));
}

// -- Faces -------------------------------------------------------------------------------------------

void VyrQelTopDomain::AddFace(VyrQelTopFace* face)
{
  if (!face)
    return;
  if (VyrQelTopLists::Find(_Faces.get(), face) < 0)
    VyrQelTopLists::Append(*_Faces, face);
  // Called even when the face was already listed, so that the link from the face back to the
  // domain exists too.
  face->AddDomain(this);
}

// The bulk form of AddFace. It writes the link back from each face itself, with one reference
// added to the face per new link. A face that already knows this domain is passed over, which
// keeps a repeated call from adding references.
void VyrQelTopDomain::AddFaces(const VyrQelListOfTopologicalObject& faces)
{
  if (VyrQelTopLists::Count(&faces) == 0)
    return;
  _Faces->Append(faces);
  for (int i = 0; i < VyrQelTopLists::Count(&faces); ++i)
  {
    auto* face = static_cast<VyrQelTopFace*>(VyrQelTopLists::At(faces, i));
    if (face && face->IsIn(this) < 0)
    {
      face->AddRef();
      VyrQelTopLists::Append(face->Domains(), this);
    }
  }
}

// Undoes both directions. The face's link to the domain is dropped even when the list here does
// not hold the face.
void VyrQelTopDomain::RemoveFace(VyrQelTopFace* face)
{
  if (!face)
    return;
  face->RemoveDomain(this);
  const int position = VyrQelTopLists::Find(_Faces.get(), face);
  if (position >= 0)
    VyrQelTopLists::RemoveAt(*_Faces, position);
}

// A nonzero all gives the plain length of the list; zero counts only the faces that have a VyrFace
// behind them.
int VyrQelTopDomain::GetNumberOfFaces(int all) const
{
  if (all)
    return VyrQelTopLists::Count(_Faces.get());
  int count = 0;
  for (int i = 0; i < VyrQelTopLists::Count(_Faces.get()); ++i)
  {
    const auto* face = static_cast<const VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, i));
    count += face && face->GetVyrFace() ? 1 : 0;
  }
  return count;
}

VyrQelTopFace* VyrQelTopDomain::GetIemeFace(int i) const
{
  const int count = VyrQelTopLists::Count(_Faces.get());
  // An empty list answers null without an error, whereas a position outside a filled list is
  // logged.
  if (count == 0)
    return nullptr;
  if (i < 0 || i >= count)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return nullptr;
  }
  return static_cast<VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, i));
}

int VyrQelTopDomain::IsIn(const VyrQelTopFace* face) const { return VyrQelTopLists::Find(_Faces.get(), face); }

int VyrQelTopDomain::IsIn(const VyrQelTessFace* tessFace) const
{
  for (int i = 0; i < VyrQelTopLists::Count(_Faces.get()); ++i)
  {
    const auto* face = static_cast<const VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, i));
    // A null tessFace matches the first face that has no tessellation face.
    if (face && face->GetTessFace() == tessFace)
      return i;
  }
  return -1;
}

// True when each face has exactly one domain under the given mode. One face with none or with
// several makes it false; a domain without faces counts as true.
unsigned char VyrQelTopDomain::IsFacesEquivalent(int mode) const
{
  for (int i = 0; i < VyrQelTopLists::Count(_Faces.get()); ++i)
  {
    const auto* face = static_cast<const VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, i));
    if (face && face->GetNbDomain(mode) != 1)
      return 0;
  }
  return 1;
}

// Adds to the array without clearing it, and leaves out inactive faces and those without a
// tessellation face.
void VyrQelTopDomain::GetTessFaces(VyrQelArrayOfPtr& tessFaces) const
{
  for (int i = 0; i < VyrQelTopLists::Count(_Faces.get()); ++i)
  {
    const auto* face = static_cast<const VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, i));
    if (face && face->IsActive() && face->GetTessFace())
      tessFaces.Append(face->GetTessFace());
  }
}

void VyrQelTopDomain::ActivateTessFaces() const
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return;
  VyrQelArrayOfPtr tessFaces;
  GetTessFaces(tessFaces);
  // An empty array is not passed on, because a count of zero has a use of its own: the face
  // contours call it that way to open the faces before sampling.
  if (!tessFaces.IsEmpty())
    manager->ActivateAllTessFace(tessFaces.Size(), reinterpret_cast<VyrQelTessFace**>(tessFaces.begin()));
}

HRESULT VyrQelTopDomain::GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects,
                                      int, int) const
{
  if (dimension != VyrQelTopologicalDimension::Face)
    return E_NOTIMPL;
  // The test has to come before the clear: if the domain's own list were passed in, the clear
  // would wipe its faces. The list is left as it is, and the call still succeeds.
  if (&objects == _Faces.get())
  {
    VYR_QEL_LOG_ERROR("\"Cannot copy itself\"", E_FAIL);
    return S_OK;
  }
  // The answer replaces what the list held, unlike the edge and vertex queries below, which add to
  // it.
  VyrQelTopLists::Clear(objects);
  objects.Append(*_Faces);
  return S_OK;
}

// -- Contours -------------------------------------------------------------------------------------------

int VyrQelTopDomain::AddContour(VyrQelTopDomainContour* contour)
{
  std::unique_ptr<VyrQelListOfTopologicalObject>& parents = ParentsList();
  if (!parents)
    parents = VyrQelTopLists::Make(false);
  const int count = VyrQelTopLists::Count(parents.get());
  // Looking at the last entry is enough: contours are kept ahead of vertices, so if there is a
  // vertex at all, one stands at the end.
  const bool followsVertex = count > 0 && IsVertex(VyrQelTopLists::At(*parents, count - 1));
  VyrQelTopLists::Append(*parents, contour);
  if (followsVertex)
  {
    // The contours stay ahead of the isolated vertices.
    int firstVertex = 0;
    while (firstVertex < count && !IsVertex(VyrQelTopLists::At(*parents, firstVertex)))
      ++firstVertex;
    // Swap counts positions from 1. With [c1 c2 v1 v2] and a new c3 at the end, firstVertex is 2,
    // and swapping positions 3 and 5 gives [c1 c2 c3 v2 v1]. The first vertex moves to the end, so
    // the order of the vertices is not kept.
    parents->Swap(firstVertex + 1, VyrQelTopLists::Count(parents.get()));
  }
  if (contour)
    contour->SetDomain(this);
  // The length of the shared list, isolated vertices included, and not the number of contours.
  return VyrQelTopLists::Count(parents.get());
}

// Takes the contour out of the parents list and clears its link to the domain. With destroy equal
// to 1 it is also removed and released, and the caller's pointer must not be used afterwards
// without a reference of its own. With another value the caller keeps a contour that has no
// domain.
void VyrQelTopDomain::RemoveContour(VyrQelTopDomainContour* contour, unsigned char destroy, int from)
{
  if (!contour)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return;
  }
  RemoveParent(contour, from);
  contour->SetDomain(nullptr);
  if (destroy == 1)
  {
    contour->Remove(1);
    contour->Release();
  }
}

// Counts contours only, so it can be less than the number of parents that a loop over
// GetDomainContour has to cover.
int VyrQelTopDomain::GetNumberOfContour() const
{
  int count = 0;
  for (int i = 0; i < GetNumberOfParents(); ++i)
    count += IsDomainContour(GetParentAt(i)) ? 1 : 0;
  return count;
}

// Position i counts all parents; null is the answer where an isolated vertex stands.
VyrQelTopDomainContour* VyrQelTopDomain::GetDomainContour(int i) const
{
  VyrQelTopologicalObject* parent = GetParentAt(i);
  return IsDomainContour(parent) ? static_cast<VyrQelTopDomainContour*>(parent) : nullptr;
}

int VyrQelTopDomain::GetNumberOfActiveContour() const
{
  int count = 0;
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopologicalObject* parent = GetParentAt(i); IsDomainContour(parent) && parent->IsActive())
      ++count;
  return count;
}

HRESULT VyrQelTopDomain::GetActiveContours(VyrQelListOfTopologicalObject& contours) const
{
  VyrQelTopLists::Clear(contours);
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopologicalObject* parent = GetParentAt(i); IsDomainContour(parent) && parent->IsActive())
      VyrQelTopLists::Append(contours, parent);
  return S_OK;
}

// Returns the active contour when there is exactly one. Null therefore means either none or at
// least two, and the search stops at the second.
VyrQelTopDomainContour* VyrQelTopDomain::HasMonoContourActive() const
{
  VyrQelTopDomainContour* only = nullptr;
  for (int i = GetNumberOfParents() - 1; i >= 0; --i)
  {
    VyrQelTopDomainContour* contour = GetDomainContour(i);
    if (!contour || !contour->IsActive())
      continue;
    if (only)
      return nullptr;
    only = contour;
  }
  return only;
}

VyrQelTopDomainContour* VyrQelTopDomain::GetExternalActiveContour() const
{
  if (!IsActive() || GetNumberOfParents() == 0)
    return nullptr;
  // With a single parent no diameter needs computing. One contour beside an isolated vertex makes
  // two parents and goes through the comparison below.
  if (GetNumberOfParents() == 1)
  {
    VyrQelTopDomainContour* contour = GetDomainContour(0);
    if (contour && contour->IsActive())
      return contour;
  }
  VyrQelTopDomainContour* largest = nullptr;
  double best = 0.0;
  for (int i = 0; i < GetNumberOfParents(); ++i)
  {
    VyrQelTopDomainContour* contour = GetDomainContour(i);
    if (!contour || !contour->IsActive())
      continue;
    const double diameter = contour->GetDiameterOnTess();
    // The strict comparison gives a tie to the earlier contour, and a contour of diameter 0 is not
    // chosen in this loop.
    if (diameter > best)
    {
      best = diameter;
      largest = contour;
    }
  }
  return largest;
}

// Stops at the first contour that fails, dumps it and returns its code with the sign changed: a
// check code of 3 comes back as -3. Zero means that no contour failed, which includes a domain
// without contours.
short VyrQelTopDomain::CheckContours() const
{
  for (int i = 0; i < GetNumberOfParents(); ++i)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(i);
    if (!contour)
      continue;
    const short code = contour->Check();
    if (code)
    {
      contour->Dump();
      VyrQelTraceServices::_Print->TraPrint("Pb Check with Contour : %u ; ", contour->GetTag());
      return static_cast<short>(-code);
    }
  }
  return 0;
}

// -- Isolated vertices ----------------------------------------------------------------------------------------

void VyrQelTopDomain::AddIsolatedVertex(VyrQelTopVertex* vertex)
{
  if (!vertex)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return;
  }
  // A vertex already present is left alone, so that it holds one reference per domain, matching
  // the single Release on removal. The const form of ParentsList is enough for searching; the
  // other form gives the owning pointer, through which the list can be created.
  if (VyrQelTopLists::Find(std::as_const(*this).ParentsList(), vertex) >= 0)
    return;
  std::unique_ptr<VyrQelListOfTopologicalObject>& parents = ParentsList();
  if (!parents)
    parents = VyrQelTopLists::Make(false);
  VyrQelTopLists::Append(*parents, vertex);
  vertex->AddRef();
}

void VyrQelTopDomain::RemoveIsolatedVertex(VyrQelTopVertex* vertex)
{
  const int position = vertex ? VyrQelTopLists::Find(std::as_const(*this).ParentsList(), vertex) : -1;
  // An unknown vertex returns here without a Release, since no reference was taken for it.
  if (position < 0)
    return;
  // The entry goes before the reference, because the Release may be the last one and would leave
  // the list pointing at a destroyed vertex.
  VyrQelTopLists::RemoveAt(*ParentsList(), position);
  vertex->Release();
}

// Gives the position plus one, so that 0 means no and the result can be used as a condition: a
// vertex at position 2 gives 3.
int VyrQelTopDomain::IsAnIsolatedVertex(const VyrQelTopVertex* vertex) const
{
  return VyrQelTopLists::Find(std::as_const(*this).ParentsList(), vertex) + 1;
}

VyrQelTopVertex* VyrQelTopDomain::GetIsolatedVertex(int i) const
{
  VyrQelTopologicalObject* parent = GetParentAt(i);
  return IsVertex(parent) ? static_cast<VyrQelTopVertex*>(parent) : nullptr;
}

// With count zero the search stops at the first vertex and answers 1 or 0; otherwise it returns
// the full number.
int VyrQelTopDomain::ContainsIsolatedVertices(unsigned char count) const
{
  int vertices = 0;
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (IsVertex(GetParentAt(i)))
    {
      if (!count)
        return 1;
      ++vertices;
    }
  return vertices;
}

// The vertices are shared and not duplicated: both domains then list the same objects, with one
// more reference for each vertex newly added. Vertices already here are skipped, so copying a
// domain onto itself changes nothing.
void VyrQelTopDomain::CopyAllIsolatedVertex(VyrQelTopDomain* from)
{
  if (!from)
    return;
  for (int i = 0; i < from->GetNumberOfParents(); ++i)
    if (VyrQelTopVertex* vertex = from->GetIsolatedVertex(i))
      AddIsolatedVertex(vertex);
}

// -- Uses and regions -----------------------------------------------------------------------------------------

int VyrQelTopDomain::AddSon(VyrQelTopDomainUse* use)
{
  if (!use)
    return -1;
  // The first free slot is taken, so a slot emptied by RemoveSon is filled again. The slot number
  // is returned, or -1 when both are in use, in which case no reference is taken.
  for (int slot = 0; slot < 2; ++slot)
  {
    VyrQelTopDomainUse*& held = slot == 0 ? _FirstUse : _SecondUse;
    if (!held)
    {
      held = use;
      use->AddRef();
      return slot;
    }
  }
  return -1;
}

void VyrQelTopDomain::RemoveSon(VyrQelTopDomainUse* use)
{
  if (!use)
    return;
  // When the use is not the first one, the second slot is assumed and the next test confirms it,
  // so a use that is not held here is neither cleared nor released.
  VyrQelTopDomainUse*& held = _FirstUse == use ? _FirstUse : _SecondUse;
  if (held != use)
    return;
  held = nullptr;
  use->Release();
}

// The regions are packed from the front: with only the second use set, its region is in regions[0]
// and the result is 1. Both entries can name the same region when both uses lie in it.
int VyrQelTopDomain::GetRegions(VyrQelTopRegion* regions[2]) const
{
  regions[0] = regions[1] = nullptr;
  int count = 0;
  for (const VyrQelTopDomainUse* use : {_FirstUse, _SecondUse})
    if (use)
      regions[count++] = use->GetRegion();
  return count;
}

// Zero means that the domain has no use in that region, or that region is null. If both uses lie
// in the same region, the first one answers.
short VyrQelTopDomain::GetOrientation(VyrQelTopRegion* region) const
{
  if (!region)
    return 0;
  for (const VyrQelTopDomainUse* use : {_FirstUse, _SecondUse})
    if (use && use->GetRegion() == region)
      return static_cast<short>(use->GetDomainOrientation());
  return 0;
}

// Shared means two uses in different regions; a domain with the same region on both sides is not
// shared.
unsigned char VyrQelTopDomain::IsShared() const
{
  return _FirstUse && _SecondUse && _FirstUse->GetRegion() != _SecondUse->GetRegion() ? 1 : 0;
}

// -- Lists derived from the contours -------------------------------------------------------------------------

void VyrQelTopDomain::GetEdges(VyrQelListOfTopologicalObject& edges, short activeOnly, int mask) const
{
  for (int i = 0; i < GetNumberOfParents(); ++i)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(i);
    // activeOnly looks at the contour's activity, not at that of each edge.
    if (!contour || (activeOnly && !contour->IsActive()))
      continue;
    for (int k = 0; k < contour->GetNumberOfComponents(); ++k)
    {
      const VyrQelTopEdge* edge = contour->GetEdgeAt(k);
      // A mask of 0 lets each edge through; otherwise the edge must have the status asked for.
      if (!edge || (mask && !edge->HasStatus(mask)))
        continue;
      if (!edges.IsUnique() || VyrQelTopLists::Find(&edges, edge) < 0)
        VyrQelTopLists::Append(edges, edge);
    }
  }
}

// Appends the components of whole contours without looking for duplicates.
void VyrQelTopDomain::GetListOfEdgeUse(VyrQelArrayOfPtr& uses, short activeOnly) const
{
  if (uses.Size() == 0)
    uses.Reserve(4 * GetNumberOfParents());
  for (int i = 0; i < GetNumberOfParents(); ++i)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(i);
    if (contour && (!activeOnly || contour->IsActive()))
      uses.Append(contour->GetComponents());
  }
}

// Gathers external vertices only: the 0 passed to the contours leaves out their internal ones, and
// the isolated vertices go through the same test. Inactive contours take part as well.
void VyrQelTopDomain::GetVertices(VyrQelListOfTopologicalObject& vertices) const
{
  if (!GetTopManager())
    return;
  if (vertices.Size() == 0)
    vertices.Reserve(10 * GetNumberOfParents());
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopDomainContour* contour = GetDomainContour(i))
      contour->GetAllVertices(vertices, 0);
  for (int i = 0; i < GetNumberOfParents(); ++i)
  {
    const VyrQelTopVertex* vertex = GetIsolatedVertex(i);
    if (vertex && vertex->IsExternal() && (!vertices.IsUnique() || VyrQelTopLists::Find(&vertices, vertex) < 0))
      VyrQelTopLists::Append(vertices, vertex);
  }
}

void VyrQelTopDomain::GetListOfEdgesToVisualize(VyrQelListOfTopologicalObject& edges) const
{
  for (int i = 0; i < GetNumberOfParents(); ++i)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(i);
    for (int k = 0; contour && k < contour->GetNumberOfComponents(); ++k)
    {
      VyrQelTopEdgeUse* component = contour->GetComponentAt(k);
      VyrQelTopEdge* edge = component ? component->GetEdge() : nullptr;
      if (!edge)
        continue;
      // An active edge between two faces is left out when it has fewer than two active uses, or
      // when it bounds this contour on both sides and this is not its first use there: such an
      // edge is listed once.
      bool hidden = false;
      // An inactive edge, or one with another degree than 2, skips this test and is listed.
      if (edge->IsActive() && edge->GetDegree(0) == 2)
      {
        VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
        const VyrQelTopEdgeUse* first = uses.Next();
        const VyrQelTopEdgeUse* second = first ? uses.Next() : nullptr;
        // When both active uses lie in this contour, the edge comes up twice in the loop over its
        // components: it is kept at the use the iterator gives first and hidden at the other.
        hidden = !second || (first->GetContour() == contour && second->GetContour() == contour && first != component);
      }
      if (!hidden)
        VyrQelTopLists::Append(edges, edge);
    }
  }
  // An edge between two contours of this domain is reached from each of them, and the repeats are
  // dropped here.
  edges.RemoveDuplicate();
}

// The result comes from two different ranges: a position among the components of some contour, or
// a position in the parents list for an isolated vertex. It tells whether the vertex is present
// but not where, so compare it with -1 and do not use it as an index.
int VyrQelTopDomain::IsIn(const VyrQelTopVertex* vertex) const
{
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopDomainContour* contour = GetDomainContour(i))
      if (const int position = contour->IsVertexIn(vertex); position != -1)
        return position;
  return VyrQelTopLists::Find(std::as_const(*this).ParentsList(), vertex);
}

// Returns the use from the first contour that has the edge. An edge that bounds the domain on both
// sides has another use, which this call does not report.
VyrQelTopEdgeUse* VyrQelTopDomain::IsIn(const VyrQelTopEdge* edge) const
{
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopDomainContour* contour = GetDomainContour(i))
    {
      const int position = contour->IsEdgeIn(edge, 0);
      if (position >= 0 && contour->GetComponentAt(position))
        return contour->GetComponentAt(position);
    }
  return nullptr;
}

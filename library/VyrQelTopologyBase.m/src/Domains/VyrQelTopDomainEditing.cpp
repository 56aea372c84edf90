// The edits that change which faces, contours and isolated vertices make a domain: merging another
// domain into this one, replacing a domain by a copy, filling a new domain by walking from contour
// to connected contour, and the vertices a split must not start from.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

namespace
{
bool IsVertex(const VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::Vertex;
}

bool IsDomainContour(const VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::DomainContour;
}
}  // namespace

// Searches the contours first, then the domain's direct parents, and packs the answer into one
// integer. A positive result is 1000 times the contour's rank plus what that contour returned, so
// 3 from the second contour gives 2003. A negative result means the vertex is itself a parent, so
// index 4 gives -5. Zero means it was not found.
int VyrQelTopDomain::IsInGeneralized(const VyrQelTopVertex* vertex) const
{
  int components = 0;
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopDomainContour* contour = GetDomainContour(i))
      components += contour->GetNumberOfComponents();
  VyrQelListOfTopologicalObject scratch;
  scratch.SetSize(4 * components, -1);
  int k = 0;
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopDomainContour* contour = GetDomainContour(i))
    {
      // Only parents that are contours raise k, so the rank can differ from the parent index. With
      // parents vertex, contour, contour, the last one has rank 2.
      ++k;
      if (const short found = contour->IsInGeneralized(vertex, scratch))
        return 1000 * k + found;
    }
  const int position = VyrQelTopLists::Find(std::as_const(*this).ParentsList(), vertex);
  return position >= 0 ? -(position + 1) : 0;
}

// Moves the contours, isolated vertices and faces of other into this domain, then retires other.
// Contours change owner, while vertices and faces must gain their link to this domain before they
// lose the one to other. Fails with E_FAIL, before anything changes, without a manager, on a null
// other, or when other is this domain.
HRESULT VyrQelTopDomain::Include(VyrQelTopDomain* other, int keepRegions)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !other || other == this)
    return E_FAIL;

  // Isolated vertices both domains hold stay once, with this domain's reference.
  for (int i = other->GetNumberOfParents() - 1; i >= 0; --i)
  {
    // The walk goes from the last index down because the removal below can shorten the list being
    // indexed.
    VyrQelTopologicalObject* parent = other->GetParentAt(i);
    if (IsVertex(parent) && IsAnIsolatedVertex(static_cast<VyrQelTopVertex*>(parent)))
      other->RemoveIsolatedVertex(static_cast<VyrQelTopVertex*>(parent));
  }
  AppendParents(other);
  for (int i = 0; i < other->GetNumberOfParents(); ++i)
  {
    // AppendParents leaves other's list filled, so both domains list the same objects here.
    // Contours are pointed at their new owner. Vertices get a second reference, because other's
    // own is given up further down.
    VyrQelTopologicalObject* parent = other->GetParentAt(i);
    if (IsDomainContour(parent))
      static_cast<VyrQelTopDomainContour*>(parent)->SetDomain(this);
    else if (IsVertex(parent))
      parent->AddRef();
  }

  if (VyrQelTopLists::Count(other->_Faces.get()) > 0)
  {
    // The current key marks the faces already in this domain, so a duplicate is found by a key
    // test instead of a list search. Reserve and release must stay paired, so a return added
    // between them would leave the key reserved.
    manager->SetKeyReserved(VyrQelTopologicalDimension::Face);
    for (VyrQelTopologicalObject* face : *_Faces)
      face->SetCurrentKey();
    // The loop runs over a copy, so it does not depend on other's list staying unchanged while its
    // faces let go of it.
    const std::vector<VyrQelTopologicalObject*> faces(other->_Faces->begin(), other->_Faces->end());
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    {
      if (face->IsIn(other) < 0)
        VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
      // Keep the face alive while it changes hands.
      const bool marked = face->HasCurrentKey() > 0;
      // A face that both domains hold is already marked. It only loses its link to other and is
      // not linked or listed here a second time.
      if (!marked)
        face->AddDomain(this);
      face->RemoveDomain(other);
      if (marked)
        continue;
      VyrQelTopLists::Append(*_Faces, face);
      // Marking the face as soon as it is listed also covers a face that appears twice in other's
      // list.
      face->SetCurrentKey();
    }
    VyrQelTopLists::Clear(*other->_Faces);
    manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
  }

  for (int i = other->GetNumberOfParents() - 1; i >= 0; --i)
  {
    VyrQelTopologicalObject* parent = other->GetParentAt(i);
    if (IsVertex(parent))
      other->RemoveIsolatedVertex(static_cast<VyrQelTopVertex*>(parent));
  }
  other->RemoveAllParents();

  // With keepRegions equal to 1, this domain takes other's place in the regions. With another
  // value both replacement entries are null.
  VyrQelTopDomain* replacements[2] = {keepRegions == 1 ? this : nullptr, nullptr};
  manager->UpdateRegions(other, replacements);
  manager->InvalidatePartitionManager();
  SetFlag(VyrQelTopStatus::Modified);
  other->SetNotActive();
  // A domain the current transaction created leaves its record too: kept there, undo would unchain
  // it a second time and redo would bring it back.
  unsigned char deleted = 0;
  if (other->IsInCurrentTransaction() == TransactionAttribute::Created)
    manager->RegisterObjectDeletion(other, -1, deleted);
  VyrQelTopDomain* removed = other;
  // The domain goes out by one route only. When the registration above reports it deleted, the
  // direct removal is skipped.
  if (!deleted)
    manager->RemoveDomain(removed);
  return S_OK;
}

// Adds the faces of from that this domain lacks and leaves from's list as it is, so the two
// domains then share those faces. Does nothing without a manager or when from is null or has no
// faces.
void VyrQelTopDomain::CopyAllFaces(VyrQelTopDomain* from)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!from || !manager || VyrQelTopLists::Count(from->_Faces.get()) == 0)
    return;
  manager->SetKeyReserved(VyrQelTopologicalDimension::Face);
  for (VyrQelTopologicalObject* face : *_Faces)
    face->SetCurrentKey();
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*from->_Faces))
  {
    if (face->HasCurrentKey() > 0)
      continue;
    face->AddDomain(this);
    VyrQelTopLists::Append(*_Faces, face);
    face->SetCurrentKey();
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
}

VyrQelTopDomainContour* VyrQelTopDomain::CreateContourFrom(VyrQelTopDomainContour* model)
{
  if (!model)
    return nullptr;
  // The new contour gets this domain at construction and takes its parents from the model, which
  // is not detached from its own domain.
  auto* contour = new VyrQelTopDomainContour(GetTopManager(), this, 1);
  contour->SetStatus(model->GetStatus());
  model->CopyAllParents(contour);
  return contour;
}

// Builds a new domain with the same status, contours, faces and isolated vertices, puts it in this
// domain's place in the regions, and retires this one. Returns null, with removed at 0, when no
// copy could be created.
VyrQelTopDomain* VyrQelTopDomain::CreateDomainFrom(unsigned char& removed)
{
  removed = 0;
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTopDomain* copy = manager ? manager->CreateDomain(nullptr, 0) : nullptr;
  if (!copy)
    return nullptr;
  // The status is copied, and saved for the deletion record, before SetNotActive and SetFlag below
  // change this domain. Read later, it would carry the retired state into both.
  copy->SetStatus(GetStatus());
  const int status = GetStatus();
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (VyrQelTopDomainContour* contour = GetDomainContour(i))
      copy->CreateContourFrom(contour);
  copy->CopyAllFaces(this);
  copy->CopyAllIsolatedVertex(this);
  SetNotActive();
  manager->InvalidatePartitionManager();
  SetFlag(VyrQelTopStatus::Modified);
  VyrQelTopDomain* replacements[2] = {copy, nullptr};
  manager->UpdateRegions(this, replacements);
  // Outside any undo context (a replay of edits recorded under undo) nobody would take the replaced
  // domain away: it would stay chained, its contours still listing the uses that the copy's hold.
  if (manager->RegisterObjectDeletion(this, status, removed) == S_FALSE && !removed &&
      SUCCEEDED(manager->DeleteObject(this, 1, 1)))
    removed = 1;
  // This domain may have been deleted just above, so only the local pointer is used from here on.
  // A nonzero removed tells the caller not to touch the old domain again.
  return copy;
}

namespace
{
// The contours connected to contour and the vertices through which they are, from the caller's
// maps when both hold them, else from the contour itself.
HRESULT ConnectedOf(const VyrQelTopDomainContour* contour, VyrQelMapPtrToPtr& connectedContours,
                    VyrQelMapPtrToPtr& connectedVertices, VyrQelListOfTopologicalObject& contours,
                    VyrQelListOfTopologicalObject& vertices)
{
  void* contourList = nullptr;
  void* vertexList = nullptr;
  auto* key = const_cast<VyrQelTopDomainContour*>(contour);
  // Both maps must hold the contour, because the caller reads the two lists in parallel by index.
  if (connectedContours.Lookup(key, contourList) >= 0 && connectedVertices.Lookup(key, vertexList) >= 0 &&
      contourList && vertexList)
  {
    // The lists are appended to and not cleared, which lets the propagation use them as its
    // growing work list.
    for (VyrQelTopologicalObject* object : *static_cast<VyrQelListOfTopologicalObject*>(contourList))
      contours.VyrQelArrayOfPtr::Append(object);
    for (VyrQelTopologicalObject* object : *static_cast<VyrQelListOfTopologicalObject*>(vertexList))
      vertices.VyrQelArrayOfPtr::Append(object);
    return S_OK;
  }
  return contour->GetConnectedContours(contours, vertices);
}
}  // namespace

// Moves into this domain the contours of source that can be reached from start without passing
// through a blocked vertex. Returns 0 on success, -1 for a null start, stopVertices or source, -2
// for a null other, -6 when start is not in this domain, and -7 when the connections of start
// cannot be read.
short VyrQelTopDomain::FillByContourPropagation(VyrQelTopDomain* source, VyrQelTopDomain* other,
                                                const VyrQelTopDomainContour* start,
                                                VyrQelListOfTopologicalObject* stopVertices,
                                                VyrQelMapPtrToPtr& connectedContours,
                                                VyrQelMapPtrToPtr& connectedVertices)
{
  if (!start || !stopVertices)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return -1;
  }
  if (!source)
    return -1;
  if (!other)
    return -2;
  if (start->GetDomain() != this)
    return -6;
  start->GetConnected(VyrQelTopologicalDimension::Face, *_Faces, 0, 1);

  // Contour i of the walk was reached through vertex i.
  VyrQelListOfTopologicalObject contours;
  VyrQelListOfTopologicalObject vertices;
  if (FAILED(ConnectedOf(start, connectedContours, connectedVertices, contours, vertices)))
    return -7;
  int remaining = source->GetNumberOfContour();
  for (int i = 0; i < contours.Size(); ++i)
  {
    auto* contour = static_cast<VyrQelTopDomainContour*>(contours.GetFastAt(i));
    auto* vertex = i < vertices.Size() ? static_cast<VyrQelTopVertex*>(vertices.GetFastAt(i)) : nullptr;
    // A contour that was already moved no longer belongs to source, so meeting it again does
    // nothing and the walk ends even on closed loops. A vertex found in other or in stopVertices
    // blocks only this passage, and the same contour may still be reached through another vertex.
    if (!contour || contour->GetDomain() != source || other->IsInGeneralized(vertex) != 0 ||
        stopVertices->Contains(vertex))
      continue;
    // The contour leaves source's list and loses its owner before AddContour takes it, so it is
    // not listed by two domains at once.
    source->RemoveParent(contour, 0);
    contour->SetDomain(nullptr);
    AddContour(contour);
    if (--remaining == 0)
      break;
    contour->GetConnected(VyrQelTopologicalDimension::Face, *_Faces, 0, 1);
    ConnectedOf(contour, connectedContours, connectedVertices, contours, vertices);
  }
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*_Faces))
    face->AddDomain(this);
  return 0;
}

// Entry i of domains is the owner of entry i of contours, and pairs with a null or missing side
// are skipped. Vertices are appended to forbidden, which is not cleared first, so a vertex shared
// by several contours can appear more than once.
HRESULT VyrQelTopDomain::BuildForbiddenVerticesList(VyrQelTopDomain* domain,
                                                    VyrQelListOfTopologicalObject& domains,
                                                    VyrQelListOfTopologicalObject& contours,
                                                    VyrQelListOfTopologicalObject* forbidden)
{
  if (!domain || !forbidden)
    return E_INVALIDARG;
  for (int i = 0; i < contours.Size(); ++i)
  {
    auto* contour = static_cast<VyrQelTopDomainContour*>(contours.GetFastAt(i));
    auto* owner = i < domains.Size() ? static_cast<VyrQelTopDomain*>(domains.GetFastAt(i)) : nullptr;
    if (!contour || !owner)
      continue;
    VyrQelListOfTopologicalObject vertices;
    if (contour->GetAllVertices(vertices, 1))
      return VYR_FAIL("the vertices of a contour could not be listed");
    vertices.RemoveDuplicate();
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      VyrQelListOfTopologicalObject edges(1);
      const bool external = vertex->IsFlagged(VyrQelTopStatus::External) > 0;
      // An external vertex, or one outside a wire, is judged by its connected edges. Any other is
      // judged by its wire edge alone, and when that lacks the active and external status the edge
      // list stays empty and the vertex is not forbidden.
      if (!external && vertex->IsInWire() > 0)
      {
        // Inside a wire only the wire edge counts, when it stands in the topology.
        const int activeExternal = Mask(VyrQelTopStatus::Active) | Mask(VyrQelTopStatus::External);
        VyrQelTopEdgeWire* wire = vertex->GetCurrentEdgeWire();
        if (wire && wire->HasStatus(activeExternal))
          VyrQelTopLists::Append(edges, wire);
      }
      else
        vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);

      bool isForbidden = false;
      for (VyrQelTopEdge* edgeObject : VyrTyped<VyrQelTopEdge>(edges))
      {
        VyrQelTopEdgeUseIterator uses(edgeObject, 0, nullptr);
        const VyrQelTopDomainContour* firstOfDomain = nullptr;
        while (VyrQelTopEdgeUse* use = uses.Next())
        {
          const VyrQelTopDomainContour* useContour = use->GetContour();
          const VyrQelTopDomain* useDomain = useContour ? useContour->GetDomain() : nullptr;
          // For a contour of domain itself, the vertex is forbidden when one edge is used by two
          // different contours of domain. Uses in contours A, A, B forbid it at B. A use in
          // another domain ends the look at this edge, and a use without a domain is passed over.
          if (owner == domain)
          {
            if (!useDomain)
              continue;
            if (useDomain != domain)
              break;
            if (firstOfDomain && useContour != firstOfDomain)
            {
              isForbidden = true;
              break;
            }
            firstOfDomain = useContour;
          }
          else if (useContour && useContour != contour && (useDomain == owner || useDomain == domain))
          {
            // For a contour of another owner, one use by a different contour of that owner or of
            // domain is enough.
            isForbidden = true;
            break;
          }
        }
        if (isForbidden)
          break;
      }
      if (isForbidden)
        VyrQelTopLists::Append(*forbidden, vertex);
    }
  }
  return S_OK;
}

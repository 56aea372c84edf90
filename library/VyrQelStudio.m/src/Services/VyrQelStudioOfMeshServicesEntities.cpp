// Studios of existing meshes and the conversions between host entities and studio objects.
#include "VyrIQelConnectivity.h"
#include "VyrIQelGroup.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStRegion.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"

#include <memory>
#include <new>
#include <vector>

namespace
{
// The studio of mesh behind the interface (borrowed), or null for a studio of another kind.
VyrQelStudioOfMesh* MeshStudioOf(VyrIQelStudio* studio)
{
  VyrQelStudioBase* implementation = studio ? studio->GetImplementation() : nullptr;
  if (!implementation)
    return nullptr;
  implementation->Release();  // the reference the query added; the caller's studio holds its own
  return dynamic_cast<VyrQelStudioOfMesh*>(implementation);
}

// An object outside any partition gives null, as does one whose studio is not a studio of mesh.
VyrQelStudioOfMesh* MeshStudioOf(const VyrQelStObject* object)
{
  VyrIQelStPartition* partition = object ? object->GetPartition() : nullptr;
  return partition ? MeshStudioOf(partition->GetStudio()) : nullptr;
}

// The studio goes with the reference its builder held.
void Discard(VyrQelStudioOfMesh*& studio)
{
  if (!studio)
    return;
  // Remove needs a live studio, so it comes before the release, which may drop the last reference.
  studio->Remove();
  studio->Release();
  studio = nullptr;
}

// The first son of the object, of the dimension, or null.
VyrQelStObject* FirstSon(const VyrQelStObject* object, int dimension)
{
  short n = 0;
  VyrQelStObject** sons = object->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == dimension)
      return sons[i];
  return nullptr;
}

// The cast is unchecked: the exported pointer must be an element, so this is for faces and regions
// only. Nodes export a VyrQelNode instead. A null object gives null, which lets callers pass the
// result of FirstSon directly.
VyrQelElement* ElementOf(const VyrQelStObject* object)
{
  return object ? static_cast<VyrQelElement*>(object->GetExported()) : nullptr;
}

// The local number of the studio edge in the element's connectivity, searched as the studio edge
// of each (element, number); -1 when none.
int NumberOfEdgeIn(VyrQelStudioOfMesh* studio, VyrQelElement* element, const VyrQelStEdge* edge)
{
  // The element and its connectivity must not be null; FindEdge checks both before calling.
  const int count = element->GetConnectivity()->GetNumberOfEdges();
  for (int number = 0; number < count; ++number)
    if (studio->FindStEdge(element, number) == edge)
      return number;
  return -1;
}

// The element edge of a studio edge from the faces its two nodes share: the place of the edge in
// the one common face, or the common edge of the two. False when neither holds.
bool EdgeRecordOf(const VyrQelStObject* edge, VyrQelEdge& record)
{
  VyrQelStListOfObjects nodes(2);
  if (FAILED(edge->GetComposition(nodes)) || nodes.GetNumberOf() != 2 || !nodes[0] || !nodes[1])
    return false;
  VyrQelStListOfObjects common(4);
  VyrQelStListOfObjects second(4);
  static_cast<VyrQelStNode*>(nodes[0])->GetLinkedFaces(common, nullptr);
  static_cast<VyrQelStNode*>(nodes[1])->GetLinkedFaces(second, nullptr);
  // Only faces carrying both nodes remain. If the first node has faces F1 and F2 and the second F2
  // and F3, F2 alone is left, and the edge is looked up among its edges. With no common face, or
  // more than two, the number stays -1 and the result is false.
  common &= second;
  int number = -1;
  if (common.GetNumberOf() == 1)
  {
    VyrQelStListOfObjects edges(4);
    common[0]->GetEdges(edges);
    for (int i = 0; i < edges.GetNumberOf() && number < 0; ++i)
    {
      VyrQelStListOfObjects ends(2);
      // Both end nodes must match, in either order. The index in the face's edge list serves as
      // the local edge number, so an edge found third gives number 2.
      if (edges[i] && SUCCEEDED(edges[i]->GetComposition(ends)) && ends.IsIn(nodes[0]) && ends.IsIn(nodes[1]))
        number = i;
    }
  }
  else if (common.GetNumberOf() == 2)
  {
    int places[2] = {-1, -1};
    if (static_cast<VyrQelStFace*>(common[0])->GetCommonEdge(static_cast<VyrQelStFace*>(common[1]), places))
      number = places[0];
  }
  if (number < 0)
    return false;
  record = VyrQelEdge(ElementOf(common[0]), number);
  return true;
}

// The element face of a face of a solid studio: the element of the face, else of its first
// region, and the first local number whose studio face is this one; the empty record when none.
VyrQelFace SolidFaceRecordOf(VyrQelStudioOfMesh* studio, VyrQelStObject* face)
{
  VyrQelElement* element = ElementOf(face);
  if (!element)
    element = ElementOf(FirstSon(face, 3));
  // The element is still null when the face exports none and has no region, or its region exports
  // none.
  if (!element || !element->GetConnectivity())
    return {};
  const int count = element->GetConnectivity()->GetNumberOfFaces();
  for (int number = 0; number < count; ++number)
    if (studio->FindStFace(element, number) == face)
      return {element, number};
  return {};
}

// A new set of the kind on the path with the whole array, appended to the list.
template <class Item>
HRESULT AppendSet(VyrQelListOfFEEntities& entities, VyrQelPath* path, VyrQelFEEntityType type,
                  const std::vector<Item>& items, HRESULT (VyrQelFEEntities::*add)(int, const Item*, int))
{
  // An empty array makes no set, so the list receives only sets that hold something.
  if (items.empty())
    return S_OK;
  auto* set = new (std::nothrow) VyrQelFEEntities(path, type);
  if (!set)
    return E_OUTOFMEMORY;
  // The member pointer picks the adding method that fits the item type, so one template serves
  // nodes, edges, faces and elements.
  const HRESULT added = (set->*add)(static_cast<int>(items.size()), items.data(), 0);
  if (SUCCEEDED(added))
    entities.Append(set);
  // The reference from the creation is dropped whether or not the set was appended: a refused set
  // goes here, an appended one lives on through the list.
  set->Release();
  return added;
}
}  // namespace

// Studios on host meshes ------------------------------------------------------------------------

HRESULT VyrQelStudioOfMeshServices::GetStudioFromMP(VyrIQelMeshPart* part, VyrQelStudioOfMesh*& studio)
{
  // Cleared first, so that each failure below leaves the caller with null and nothing to release.
  studio = nullptr;
  if (!part || part->IsATypeOf("Connection"))
    return E_INVALIDARG;
  auto* made = new (std::nothrow) VyrQelStudioOfMesh();
  if (!made)
    return VYR_FAIL("the studio of the mesh part cannot be allocated");
  // A part without private interface still imports its mesh, which then fails on its own terms.
  made->Initialize(part, nullptr);
  VyrQelListOfMeshPart parts;
  parts.Append(part);
  const HRESULT imported = VyrQelStudioOfMesh::ImportMeshParts(made, parts, nullptr, 1, -1, nullptr);
  if (FAILED(imported))
  {
    Discard(made);
    return imported;
  }
  // The reference from the creation passes to the caller, who has to release it.
  studio = made;
  return imported;
}

HRESULT VyrQelStudioOfMeshServices::GetStudioFromFEEntities(VyrQelListOfFEEntities* entities,
                                                            VyrQelStudioOfMesh*& studio)
{
  studio = nullptr;
  if (!entities || entities->Size() == 0)
    return E_INVALIDARG;
  // This list counts from 1, so index 1 is the first set.
  VyrQelFEEntities* first = (*entities)[1];
  if (!first || !first->GetPath())
    return VYR_FAIL("the first entity set is missing or has no path");
  // The manager comes from the path of the first set alone; the other sets are taken to lie on the
  // same mesh, and their paths are not read.
  VyrIQelMeshManager* manager = VyrQelMeshManagerServices::GetManagerFrom(first->GetPath()->GetLastObject());
  if (!manager)
    return VYR_FAIL("the entities' path leads to no mesh manager");
  auto* made = new (std::nothrow) VyrQelStudioOfMesh(manager);
  if (!made)
    return E_OUTOFMEMORY;
  VyrIQelStPartition* partition = nullptr;
  const HRESULT created = made->CreateWorkPartition(3, partition);
  if (FAILED(created))
  {
    // The half-built studio is dropped here, since the caller's pointer is still null and could
    // not release it.
    Discard(made);
    return created;
  }

  HRESULT last = S_OK;
  for (VyrQelFEEntities* set : *entities)
  {
    if (!set)
      continue;
    // Only sets of faces and elements build anything. Sets of nodes or edges are passed over, so a
    // list holding nothing else gives a studio with an empty work partition and S_OK.
    if (set->GetType() == VyrQelFEEntityType::Faces)
    {
      const VyrQelFace* faces = set->GetFaces();
      for (int i = 0; i < set->GetNumberOfEntities(); ++i)
      {
        VyrQelStFace* face = nullptr;
        last = made->CreateStFace(partition, faces[i].GetElement(), faces[i].GetLocalNumber(), face);
        if (FAILED(last))
          break;
      }
    }
    else if (set->GetType() == VyrQelFEEntityType::Elements)
    {
      VyrQelElement* const* elements = set->GetElements();
      for (int i = 0; i < set->GetNumberOfEntities(); ++i)
      {
        VyrQelStObject* object = nullptr;
        last = made->CreateElement(partition, elements[i], object, 1, 1, -1);
        if (FAILED(last))
          break;
      }
    }
  }
  if (FAILED(last))
  {
    Discard(made);
    return last;
  }
  studio = made;
  return last;
}

HRESULT VyrQelStudioOfMeshServices::GetStudioFromGroup(VyrIQelGroup* group, VyrQelStudioOfMesh*& studio)
{
  studio = nullptr;
  if (!group)
    return E_INVALIDARG;
  VyrQelListOfFEEntities* entities = nullptr;
  group->GetFEEntities(entities);
  // The list handed out by the group is deleted here on return, once the studio has been built. A
  // null list is harmless to the pointer and is refused by the call below with E_INVALIDARG.
  std::unique_ptr<VyrQelListOfFEEntities> owned(entities);
  return GetStudioFromFEEntities(entities, studio);
}

// Conversions -----------------------------------------------------------------------------------

HRESULT VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(VyrIQelStudio* studio,
                                                                 const VyrQelListOfFEEntities& entities,
                                                                 VyrQelStListOfObjects& objects, unsigned char reset,
                                                                 unsigned char keepDuplicates)
{
  if (!studio)
    return E_INVALIDARG;
  if (reset)
    objects.Reset();
  // Null for a studio of another kind. Nodes are still found then, through the interface, but
  // edges, faces and elements are skipped without an error.
  VyrQelStudioOfMesh* mesh = MeshStudioOf(studio);
  // Entities with no counterpart in the studio are left out silently, so the result may be shorter
  // than the input.
  const auto add = [&objects](VyrQelStObject* object) {
    if (object)
      objects.Add(object);
  };
  for (VyrQelFEEntities* set : entities)
  {
    if (!set)
      continue;
    const int count = set->GetNumberOfEntities();
    switch (set->GetType())
    {
    case VyrQelFEEntityType::Nodes:
      for (int i = 0; i < count; ++i)
      {
        VyrQelStNode* node = studio->FindStNode(static_cast<void*>(set->GetNodes()[i]));
        // Nodes for which IsInter holds are left out, even though the studio knows them.
        if (node && !node->IsInter())
          objects.Add(node);
      }
      break;
    case VyrQelFEEntityType::Edges:
      for (int i = 0; mesh && i < count; ++i)
        add(mesh->FindStEdge(set->GetEdges()[i].GetElement(), set->GetEdges()[i].GetLocalNumber()));
      break;
    case VyrQelFEEntityType::Faces:
      for (int i = 0; mesh && i < count; ++i)
        add(mesh->FindStFace(set->GetFaces()[i].GetElement(), set->GetFaces()[i].GetLocalNumber()));
      break;
    case VyrQelFEEntityType::Elements:
      // A surface element is its own face 0.
      for (int i = 0; mesh && i < count; ++i)
        add(mesh->FindStFace(set->GetElements()[i], 0));
      break;
    }
  }
  // This works on the whole list: without a reset, duplicates among the objects the caller already
  // had go too.
  if (!keepDuplicates)
    objects.RemoveDuplicates();
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(VyrIQelStudio* studio,
                                                                 const VyrQelStListOfObjects& objects,
                                                                 VyrQelListOfFEEntities& entities, unsigned char reset)
{
  if (!studio)
    return E_INVALIDARG;
  // The list is emptied before the checks below, so a later failure leaves it empty when a reset
  // was asked.
  if (reset)
    entities.RemoveAll();
  VyrQelStudioOfMesh* mesh = MeshStudioOf(studio);
  VyrIQelMeshManager* manager = mesh ? VyrQelMeshManagerServices::GetManagerFrom(mesh->GetMesh()) : nullptr;
  if (!manager)
    return VYR_FAIL("the studio has no mesh manager");
  // The sets name the manager's mesh: from its feature when that leads back to the manager, else
  // from the manager itself, so that a studio can be built again on what the sets hold.
  VyrBaseUnknown* owner = manager->GetFeature();
  if (!owner || VyrQelMeshManagerServices::GetManagerFrom(owner) != manager)
    owner = manager;
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(owner, path)) || !path)
    return VYR_FAIL("no path is built to the mesh manager's owner");
  // The path is released on each return from here on, after the sets have been made with it.
  const auto releasePath = std::unique_ptr<VyrQelPath, void (*)(VyrQelPath*)>(path, [](VyrQelPath* p) {
    p->Release();
  });
  // Tested after the manager and the path, so even an empty list fails on a studio that has
  // neither.
  if (objects.GetNumberOf() == 0)
    return S_OK;
  // This decides how faces are converted: in a solid mesh a face is a numbered side of an element,
  // otherwise it stands for the element itself. A studio without a mesh part counts as not solid.
  const bool solid = mesh->GetMeshPart() && mesh->GetMeshPart()->IsATypeOf("3D");

  std::vector<VyrQelNode*> nodes;
  std::vector<VyrQelEdge> edges;
  std::vector<VyrQelFace> faces;
  std::vector<VyrQelElement*> elements;
  try
  {
    // Each object adds at most one entry to one array, so room for all of them in each array means
    // the additions below never reallocate. That is why only the reservation is guarded against
    // bad_alloc; an object adding two entries would break this.
    const auto size = static_cast<std::size_t>(objects.GetNumberOf());
    nodes.reserve(size);
    edges.reserve(size);
    faces.reserve(size);
    elements.reserve(size);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }

  for (VyrQelStObject* object : objects)
  {
    if (!object)
      continue;
    switch (object->GetDimension())
    {
    case 0:
      // A node without a host node is skipped, whereas an edge without a record stops the whole
      // conversion.
      if (object->GetExported())
        nodes.push_back(static_cast<VyrQelNode*>(object->GetExported()));
      break;
    case 1:
    {
      VyrQelEdge record;
      // The return comes before any set is appended, so the list receives no partial result from
      // this call.
      if (!EdgeRecordOf(object, record))
        return VYR_FAIL("an edge of the studio has no record in the mesh");
      edges.push_back(record);
      break;
    }
    case 2:
      if (solid)
        faces.push_back(SolidFaceRecordOf(mesh, object));
      else
        elements.push_back(ElementOf(object));
      break;
    // Regions and objects of other dimensions are ignored without an error.
    default:
      break;
    }
  }

  // The objects are regrouped by kind, so their order survives only within a kind. A list of face,
  // node, face on a solid mesh gives a set of one node, then a set of two faces.
  VYR_TRY(AppendSet(entities, path, VyrQelFEEntityType::Nodes, nodes, &VyrQelFEEntities::AddNodes));
  VYR_TRY(AppendSet(entities, path, VyrQelFEEntityType::Edges, edges, &VyrQelFEEntities::AddEdges));
  VYR_TRY(AppendSet(entities, path, VyrQelFEEntityType::Faces, faces, &VyrQelFEEntities::AddFaces));
  VYR_TRY(AppendSet(entities, path, VyrQelFEEntityType::Elements, elements, &VyrQelFEEntities::AddElements));
  return S_OK;
}

// Element edges and faces of studio objects -----------------------------------------------------

HRESULT VyrQelStudioOfMeshServices::FindEdge(VyrQelStEdge* edge, VyrQelEdge& found)
{
  // Emptied before the checks, so that an old record never survives a failure or S_FALSE.
  found = VyrQelEdge();
  if (!edge)
    return E_INVALIDARG;
  VyrQelStudioOfMesh* studio = MeshStudioOf(edge);
  // An edge between two faces is described through the first one only; the same edge seen from the
  // other face would have another element and perhaps another number.
  VyrQelStObject* face = studio ? FirstSon(edge, 2) : nullptr;
  if (!face)
    return VYR_FAIL("the edge has no face in a studio of the mesh");
  VyrQelElement* element = ElementOf(face);
  if (!element || !element->GetConnectivity())
    return VYR_FAIL("the edge's face has no element or connectivity");
  const int number = NumberOfEdgeIn(studio, element, edge);
  // S_FALSE counts as a success for SUCCEEDED, so a caller must compare with S_OK before using the
  // record.
  if (number < 0)
    return S_FALSE;
  found = VyrQelEdge(element, number);
  return S_OK;
}

HRESULT VyrQelStudioOfMeshServices::FindFace(VyrQelStFace* face, VyrQelElement* element, VyrQelFace& found)
{
  found = VyrQelFace();
  if (!face || !element)
    return E_INVALIDARG;
  VyrQelStudioOfMesh* studio = MeshStudioOf(face);
  if (!studio || !element->GetConnectivity())
    return VYR_FAIL("the face is in no studio of the mesh or the element has no connectivity");
  const int count = element->GetConnectivity()->GetNumberOfFaces();
  // The local number is found by asking the studio for the face at each number and comparing
  // pointers. If number 2 of the element gives this face, the record is (element, 2).
  for (int number = 0; number < count; ++number)
    if (studio->FindStFace(element, number) == face)
    {
      found = VyrQelFace(element, number);
      return S_OK;
    }
  return S_FALSE;
}

HRESULT VyrQelStudioOfMeshServices::FindFace(VyrQelStFace* face, VyrQelFace& found)
{
  found = VyrQelFace();
  if (!face)
    return E_INVALIDARG;
  VyrQelElement* element = ElementOf(face);
  // A face that exports no element of its own is described through its first region. For a face
  // between two regions, the overload taking a region lets the caller choose the side.
  if (!element)
  {
    VyrQelStObject* region = FirstSon(face, 3);
    element = ElementOf(region);
  }
  if (!element)
    return E_INVALIDARG;
  return FindFace(face, element, found);
}

HRESULT VyrQelStudioOfMeshServices::FindFace(VyrQelStFace* face, VyrQelStRegion* region, VyrQelFace& found)
{
  found = VyrQelFace();
  if (!face || !region)
    return E_INVALIDARG;
  // A region without an element is refused by the called overload, which tests for null.
  return FindFace(face, ElementOf(region), found);
}

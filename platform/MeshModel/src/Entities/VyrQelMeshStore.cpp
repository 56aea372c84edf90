/*
 * Owns the nodes, elements and domains of a mesh and keeps the links between them. Nodes and
 * domains are found by tag, which is their position in a vector, while elements live in their
 * domain's vector and remember their index there. The elements using a node form a chain from its
 * first use to its last, threaded through the elements themselves, and creating or deleting an
 * element must keep chain, index and counts in step. Listeners hear of changes through
 * TellListeners. Flags, companions and image nodes sit in side maps that are cleaned when their
 * node or element is freed.
 */
#include "VyrQelMeshStore.h"

#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshListener.h"
#include "VyrMemoryPool.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelNode.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

VYR_DEFINE_CLASS(VyrQelMeshStore, VyrIQelMesh);
VYR_REGISTER_BOA(VyrIQelMesh, VyrQelMeshStore);

namespace
{
// The first position of `node` in the element's node array.
int FirstPosition(const VyrQelElement* element, const VyrQelNode* node)
{
  return element->GetLocalIndex(node);
}

// The nodes of edges of each image node, with the mesh that keeps each one's image: the image may
// lie in another mesh, and a node of edges keeps no image that has gone. Never destroyed, like the
// meshes that may outlive the statics.
struct NodeOfEdges
{
  VyrQelMeshStore* mesh;
  const VyrQelNode* node;
};
using NodesOfEdgesByImage = std::unordered_map<const VyrQelNode*, std::vector<NodeOfEdges>>;
NodesOfEdgesByImage& ImageTies()
{
  static auto& byImage = *new NodesOfEdgesByImage();
  return byImage;
}
}  // namespace

VyrQelMeshStore::VyrQelMeshStore()
    : _nodePool(&VyrMemoryPool::Named("VyrQelNode", sizeof(VyrQelNode))),
      _elementPool(&VyrMemoryPool::Named("VyrQelElement", sizeof(VyrQelElement)))
{
  // There is one pool for each node count, starting at 1 because an element without nodes is
  // refused.
  for (std::size_t count = 1; count < _blockPools.size(); ++count)
  {
    const std::string name = "VyrQelElementNodes" + std::to_string(count);
    // A block holds two pointers per node, the node and the next element in its chain; 4 nodes
    // take 8 pointers.
    _blockPools[count] = &VyrMemoryPool::Named(name.c_str(), 2 * count * sizeof(void*));
  }
}

VyrQelMeshStore::~VyrQelMeshStore()
{
  for (VyrQelMeshDomain* domain = _firstDomain; domain;)
  {
    // Read before RemoveDomain, which clears the link and may delete the domain.
    VyrQelMeshDomain* next = domain->_next;
    for (VyrQelElement* element : domain->_elements)
      FreeElement(element);
    // Someone else may still hold the domain, and must not find freed elements in it.
    domain->_elements.clear();
    RemoveDomain(domain);
    domain = next;
  }
  for (VyrQelNode* node : _nodesByTag)
    if (node)
      FreeNode(node);
}

VyrQelMeshDomain* VyrQelMeshStore::FindDomain(int tag)
{
  if (tag <= 0 || tag >= static_cast<int>(_domainsByTag.size()))
    return nullptr;
  VyrQelMeshDomain* domain = _domainsByTag[static_cast<std::size_t>(tag)];
  // The caller gets a reference of its own and has to release it, unlike with FindNode, which
  // hands out a plain pointer.
  if (domain)
    domain->AddRef();
  return domain;
}

HRESULT VyrQelMeshStore::CreateDomain(VyrIQelMeshPart* part, VyrQelMeshDomain*& domain)
{
  domain = nullptr;
  if (!part)
    return E_INVALIDARG;
  // The tag is the slot the domain is about to take. Removal empties a slot without closing it, so
  // tags are not used again.
  auto* made = new VyrQelMeshDomain(this, part, static_cast<int>(_domainsByTag.size()));
  _domainsByTag.push_back(made);
  if (_lastDomain)
    _lastDomain->_next = made;
  else
    _firstDomain = made;
  _lastDomain = made;
  made->AddRef();  // the caller's; the mesh keeps the creation reference
  domain = made;
  return S_OK;
}

void VyrQelMeshStore::RemoveDomain(VyrQelMeshDomain* domain)
{
  // The domains are linked one way only, so the one before has to be searched for; it stays null
  // when the domain is first.
  VyrQelMeshDomain* previous = nullptr;
  for (VyrQelMeshDomain* d = _firstDomain; d && d != domain; d = d->_next)
    previous = d;
  if (previous)
    previous->_next = domain->_next;
  else if (_firstDomain == domain)
    _firstDomain = domain->_next;
  if (_lastDomain == domain)
    _lastDomain = previous;
  domain->_next = nullptr;
  // Whoever still holds the domain can see that it is gone, and CreateElement refuses it from now
  // on.
  domain->_removed = true;
  domain->_meshPart = nullptr;
  _domainsByTag[static_cast<std::size_t>(domain->_tag)] = nullptr;
  // This comes last, since it may delete the domain.
  domain->Release();  // the mesh's own reference
}

VyrQelNode* VyrQelMeshStore::FindNode(int tag) const
{
  if (tag <= 0 || tag >= static_cast<int>(_nodesByTag.size()))
    return nullptr;
  return _nodesByTag[static_cast<std::size_t>(tag)];
}

bool VyrQelMeshStore::Contains(const VyrQelNode* node) const
{
  // Another mesh may use the same tag, so the pointer is compared as well. The node's tag is read
  // here, so the node must still exist.
  return node && FindNode(node->GetTag()) == node;
}

HRESULT VyrQelMeshStore::CreateNode(VyrIQelMeshPart* part, const double xyz[3], VyrQelNode*& node)
{
  node = nullptr;
  if (!part || !xyz)
    return E_INVALIDARG;
  // The node is built in pool memory, which is why FreeNode calls the destructor itself and then
  // returns the block.
  auto* made = new (_nodePool->Allocate(sizeof(VyrQelNode))) VyrQelNode();
  std::copy(xyz, xyz + 3, made->_coordinates);
  made->_meshPart = part;
  made->_tag = static_cast<std::int32_t>(_nodesByTag.size());
  _nodesByTag.push_back(made);
  ++_nodeCount;
  node = made;
  return S_OK;
}

template <class Hear>
void VyrQelMeshStore::TellListeners(Hear hear)
{
  if (_listeners.empty())
    return;
  // Walk a copy, and skip a listener that an earlier one removed: it may be gone.
  const std::vector<VyrIQelMeshListener*> listeners = _listeners;
  // A listener added during the round is not in the copy and hears only later events.
  for (VyrIQelMeshListener* listener : listeners)
    if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
      hear(listener);
}

HRESULT VyrQelMeshStore::SetCoordinates(VyrQelNode* node, const double xyz[3])
{
  if (!Contains(node) || !xyz)
    return E_INVALIDARG;
  std::copy(xyz, xyz + 3, node->_coordinates);
  TellListeners(
      [node](VyrIQelMeshListener* listener) { listener->ReceiveDoEvent(node, VyrQelMeshEventChanged); });
  return S_OK;
}

HRESULT VyrQelMeshStore::DeleteNode(VyrQelNode* node)
{
  if (!Contains(node))
    return E_INVALIDARG;
  // A node that an element still uses is refused, since that element would keep a dangling
  // pointer.
  if (node->_firstUse)
    return E_FAIL;
  _nodesByTag[static_cast<std::size_t>(node->_tag)] = nullptr;
  FreeNode(node);
  --_nodeCount;
  return S_OK;
}

void VyrQelMeshStore::FreeNode(VyrQelNode* node)
{
  // Removes this node's own tie to an image first, so the shared map never names a freed node.
  ForgetImage(node);
  // The nodes of edges of this one become ordinary nodes, as they would if told so one by one.
  NodesOfEdgesByImage& byImage = ImageTies();
  if (const auto found = byImage.find(node); found != byImage.end())
  {
    // The list is moved out and its entry erased before the loop, so the image's ties are gone
    // when the other nodes are changed.
    const std::vector<NodeOfEdges> nodesOfEdges = std::move(found->second);
    byImage.erase(found);
    constexpr auto kOfEdges = static_cast<std::uint16_t>(VyrQelNodeFlag::OfEdges);
    for (const auto& [mesh, ofEdges] : nodesOfEdges)
    {
      // The node of edges may belong to another mesh, so its image and flags are cleared in that
      // mesh, not in this one.
      mesh->_imageNodes.erase(ofEdges);
      mesh->SetNodeFlags(ofEdges, static_cast<std::uint16_t>(mesh->GetNodeFlags(ofEdges) & ~kOfEdges));
    }
  }
  _nodeFlags.erase(node);
  node->~VyrQelNode();
  _nodePool->Free(node, sizeof(VyrQelNode));
}

HRESULT VyrQelMeshStore::CreateElement(VyrQelMeshDomain* domain, VyrIQelConnectivity* connectivity, int count,
                                       VyrQelNode* const* nodes, VyrQelElement*& element)
{
  element = nullptr;
  if (!domain || domain->_mesh != this || domain->_removed || !connectivity || !nodes)
    return E_INVALIDARG;
  // The count selects the block pool and is stored in 8 bits, so it is checked before either use.
  if (count != connectivity->GetNumberOfNodes() || count <= 0 || count > VyrQelElement::kMaxNodes)
    return E_INVALIDARG;
  // Nodes are checked before anything is allocated, so a refusal leaves nothing to undo.
  for (int i = 0; i < count; ++i)
    if (!Contains(nodes[i]))
      return E_INVALIDARG;

  const auto size = static_cast<std::size_t>(count);
  auto* made = new (_elementPool->Allocate(sizeof(VyrQelElement))) VyrQelElement();
  made->_connectivity = connectivity;
  made->_domain = domain;
  made->_nodeCount = static_cast<std::uint8_t>(count);
  made->_nodes = static_cast<VyrQelNode**>(_blockPools[size]->Allocate(2 * size * sizeof(void*)));
  std::copy(nodes, nodes + count, made->_nodes);
  std::fill(made->_nextUses(), made->_nextUses() + count, nullptr);
  made->_tag = ++_lastElementTag;

  // Append to the chain of each distinct node, keeping the order of creation.
  for (int i = 0; i < count; ++i)
  {
    VyrQelNode* node = nodes[i];
    // A node may occur twice in an element but enters its chain once, at its first position. With
    // nodes A, B, C, B the link for B is in slot 1 and slot 3 stays null.
    if (FirstPosition(made, node) != i)
      continue;
    // The link goes into the slot the node has in the last element, not in the new one: a node at
    // position 2 there and 0 here sets slot 2 of the last.
    if (VyrQelElement* last = node->_lastUse)
      last->_nextUses()[FirstPosition(last, node)] = made;
    else
      node->_firstUse = made;
    node->_lastUse = made;
  }

  made->_domainIndex = static_cast<std::uint32_t>(domain->_elements.size());
  domain->_elements.push_back(made);
  // The stamp moves when elements join or leave the domain.
  ++domain->_stamp;
  ++_elementCount;
  element = made;
  // Told last, so that listeners find the element already in its domain and in the chains of its
  // nodes.
  Tell(made, VyrQelMeshEventAppeared);
  return S_OK;
}

void VyrQelMeshStore::Tell(VyrQelElement* element, VyrQelMeshEvent event)
{
  TellListeners(
      [element, event](VyrIQelMeshListener* listener) { listener->ReceiveDoEvent(element, event); });
}

HRESULT VyrQelMeshStore::AddListener(VyrIQelMeshListener* listener)
{
  if (!listener)
    return E_INVALIDARG;
  if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
    return S_FALSE;
  _listeners.push_back(listener);
  return S_OK;
}

HRESULT VyrQelMeshStore::RemoveListener(VyrIQelMeshListener* listener)
{
  if (!listener)
    return E_INVALIDARG;
  const auto found = std::find(_listeners.begin(), _listeners.end(), listener);
  if (found == _listeners.end())
    return S_FALSE;
  _listeners.erase(found);
  return S_OK;
}

// Takes the element out of the chain of each of its distinct nodes. The element's own links are
// left as they are, so it must be freed afterwards and not used again.
void VyrQelMeshStore::Unlink(VyrQelElement* element)
{
  for (int i = 0; i < element->_nodeCount; ++i)
  {
    VyrQelNode* node = element->_nodes[i];
    if (FirstPosition(element, node) != i)
      continue;
    VyrQelElement* previous = nullptr;
    // The chain runs forward only, so the previous use is found by walking from the first. Each
    // step looks up the node's position in that element, as it differs from one to the next.
    for (VyrQelElement* use = node->_firstUse; use; use = use->GetNextUse(FirstPosition(use, node)))
    {
      if (use == element)
        break;
      previous = use;
    }
    VyrQelElement* following = element->GetNextUse(i);
    if (previous)
      previous->_nextUses()[FirstPosition(previous, node)] = following;
    else
      node->_firstUse = following;
    // Nothing following means the element was the last use. If nothing precedes it either, both
    // ends become null and the node is free.
    if (!following)
      node->_lastUse = previous;
  }
}

void VyrQelMeshStore::FreeElement(VyrQelElement* element)
{
  _companions.erase(element);
  // The node count picks the pool the block came from, so it is read before the destructor runs.
  const auto size = static_cast<std::size_t>(element->_nodeCount);
  _blockPools[size]->Free(element->_nodes, 2 * size * sizeof(void*));
  element->~VyrQelElement();
  _elementPool->Free(element, sizeof(VyrQelElement));
}

HRESULT VyrQelMeshStore::DeleteElement(VyrQelElement* element)
{
  if (!element || !element->_domain || element->_domain->_mesh != this)
    return E_INVALIDARG;
  // Told first, while listeners can still read the element, its nodes and its domain.
  Tell(element, VyrQelMeshEventDisappeared);
  Unlink(element);
  VyrQelMeshDomain* domain = element->_domain;
  auto& elements = domain->_elements;
  const std::size_t index = element->_domainIndex;
  // The last element fills the gap, so nothing else shifts but the order changes: removing B from
  // A, B, C, D leaves A, D, C, and D takes index 1. If the element is itself the last, it is
  // copied onto itself and then dropped.
  elements[index] = elements.back();
  elements[index]->_domainIndex = static_cast<std::uint32_t>(index);
  elements.pop_back();
  ++domain->_stamp;
  FreeElement(element);
  --_elementCount;
  return S_OK;
}

HRESULT VyrQelMeshStore::NodesMoved(VyrQelElement* element)
{
  if (!element)
    return E_INVALIDARG;
  ++_changeStamp;
  Tell(element, VyrQelMeshEventChanged);
  return S_OK;
}

HRESULT VyrQelMeshStore::ElementChanged(VyrQelElement* element)
{
  if (!element)
    return E_INVALIDARG;
  ++_changeStamp;
  Tell(element, VyrQelMeshEventChanged);
  return S_OK;
}

// Moves only the stamp; listeners are not called here, while EndBatch calls their Update.
HRESULT VyrQelMeshStore::NotifyChanges()
{
  ++_changeStamp;
  return S_OK;
}

HRESULT VyrQelMeshStore::EndBatch()
{
  ++_batchStamp;
  TellListeners([](VyrIQelMeshListener* listener) { listener->Update(); });
  return S_OK;
}

HRESULT VyrQelMeshStore::ClearMeshPart(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  bool changed = false;
  for (VyrQelMeshDomain* domain = _firstDomain; domain;)
  {
    VyrQelMeshDomain* next = domain->_next;
    if (domain->_meshPart == part)
    {
      // Listeners hear of all the domain's elements before the first one is freed, so they see the
      // domain whole.
      if (!_listeners.empty())
      {
        const std::vector<VyrQelElement*> leaving = domain->_elements;
        for (VyrQelElement* element : leaving)
          Tell(element, VyrQelMeshEventDisappeared);
      }
      // No gap is filled here as in DeleteElement, because the whole vector is emptied after the
      // loop.
      for (VyrQelElement* element : domain->_elements)
      {
        Unlink(element);
        FreeElement(element);
        --_elementCount;
      }
      domain->_elements.clear();
      ++domain->_stamp;
      RemoveDomain(domain);
      changed = true;
    }
    domain = next;
  }
  // Runs after the elements are gone, since only then are their nodes unused; a node still used by
  // another part stays. The call stands before the || so that it runs even when changed is already
  // true.
  changed = DeleteFreeNodes(part) > 0 || changed;
  if (changed)
    ++_changeStamp;
  return changed ? S_OK : S_FALSE;
}

// An empty domain does not count as mesh, but a single node of the part does, even if no element
// uses it.
bool VyrQelMeshStore::HasMesh(const VyrIQelMeshPart* part) const
{
  for (VyrQelMeshDomain* domain = _firstDomain; domain; domain = domain->_next)
    if (domain->_meshPart == part && !domain->_elements.empty())
      return true;
  for (VyrQelNode* node : _nodesByTag)
    if (node && node->_meshPart == part)
      return true;
  return false;
}

int VyrQelMeshStore::DeleteFreeNodes(VyrIQelMeshPart* part)
{
  int deleted = 0;
  for (VyrQelNode*& node : _nodesByTag)
    if (node && node->_meshPart == part && !node->_firstUse)
    {
      FreeNode(node);
      // The slot is emptied, not removed, because the tags of later nodes are their positions.
      node = nullptr;
      --_nodeCount;
      ++deleted;
    }
  return deleted;
}

int VyrQelMeshStore::DeleteEmptyDomains(VyrIQelMeshPart* part)
{
  int deleted = 0;
  for (VyrQelMeshDomain* domain = _firstDomain; domain;)
  {
    VyrQelMeshDomain* next = domain->_next;
    if (domain->_meshPart == part && domain->_elements.empty())
    {
      RemoveDomain(domain);
      ++deleted;
    }
    domain = next;
  }
  return deleted;
}

std::uint16_t VyrQelMeshStore::GetNodeFlags(const VyrQelNode* node) const
{
  const auto found = _nodeFlags.find(node);
  return found == _nodeFlags.end() ? 0 : found->second;
}

// Zero is stored as no entry, so the map holds only nodes with flags, and GetNodeFlags answers 0
// for the others.
void VyrQelMeshStore::SetNodeFlags(const VyrQelNode* node, std::uint16_t flags)
{
  if (flags)
    _nodeFlags[node] = flags;
  else
    _nodeFlags.erase(node);
}

VyrQelElement* VyrQelMeshStore::GetCompanion(const VyrQelElement* element) const
{
  const auto found = _companions.find(element);
  return found == _companions.end() ? nullptr : found->second;
}

void VyrQelMeshStore::SetCompanion(const VyrQelElement* element, VyrQelElement* companion)
{
  if (companion)
    _companions[element] = companion;
  else
    _companions.erase(element);
}

VyrQelNode* VyrQelMeshStore::GetImageNode(const VyrQelNode* node) const
{
  const auto found = _imageNodes.find(node);
  return found == _imageNodes.end() ? nullptr : found->second;
}

void VyrQelMeshStore::SetImageNode(const VyrQelNode* node, VyrQelNode* image)
{
  // The old tie goes first; otherwise freeing the old image would also wipe the new one. A null
  // image therefore just clears.
  ForgetImage(node);
  if (!image)
    return;
  _imageNodes[node] = image;
  // The reverse entry is what lets FreeNode find the nodes tied to an image, in whichever mesh
  // they are.
  ImageTies()[image].push_back({this, node});
}

void VyrQelMeshStore::ForgetImage(const VyrQelNode* node)
{
  const auto found = _imageNodes.find(node);
  if (found == _imageNodes.end())
    return;
  NodesOfEdgesByImage& byImage = ImageTies();
  if (const auto entry = byImage.find(found->second); entry != byImage.end())
  {
    std::erase_if(entry->second, [node](const NodeOfEdges& ofEdges) { return ofEdges.node == node; });
    if (entry->second.empty())
      byImage.erase(entry);
  }
  // Erased last, because the image it names was needed above to find the reverse entry.
  _imageNodes.erase(found);
}

/*
 * Holds an ordered collection of nodes, edges, faces or elements, where the type given at
 * construction decides which vector is filled and counted. The methods that add entities refuse a
 * mismatched type and pass the rest to one template, which can skip duplicates by key. The object
 * is reference counted and holds a reference on its path until it is destroyed, while node and
 * element pointers are stored without one.
 */
#include "VyrQelFEEntities.h"

#include "VyrQelPath.h"

#include <unordered_set>
#include <utility>

namespace
{
// What names an entity: a node or element by itself, an element edge or face by its element and number.
using Key = std::pair<const void*, int>;
Key KeyOf(const VyrQelNode* node) { return {node, 0}; }
Key KeyOf(const VyrQelElement* element) { return {element, 0}; }
// An edge shared by two elements has a different key from each of them, so unique adding keeps
// both.
Key KeyOf(const VyrQelEdge& edge) { return {edge.GetElement(), edge.GetLocalNumber()}; }
Key KeyOf(const VyrQelFace& face) { return {face.GetElement(), face.GetLocalNumber()}; }

struct KeyHash
{
  std::size_t operator()(const Key& key) const
  {
    // Edges of one element share the pointer part; the multiplied local number makes their hashes
    // differ.
    return std::hash<const void*>()(key.first) ^
           (static_cast<std::size_t>(key.second) * 0x9E3779B97F4A7C15ull);
  }
};

template <class T>
HRESULT Add(std::vector<T>& into, int count, const T* items, int unique)
{
  // A null array is accepted only with a count of 0.
  if (count < 0 || (count > 0 && !items))
    return E_INVALIDARG;
  if (!unique)
  {
    into.insert(into.end(), items, items + count);
    return S_OK;
  }
  // Only membership is asked of the set; the order stays that of the additions.
  std::unordered_set<Key, KeyHash> present;
  // The set is rebuilt from the current content on each call. With A present, adding A, B, B
  // appends a single B, whereas without unique all three are appended.
  for (const T& item : into)
    present.insert(KeyOf(item));
  for (int i = 0; i < count; ++i)
    if (present.insert(KeyOf(items[i])).second)
      into.push_back(items[i]);
  return S_OK;
}
}  // namespace

VyrQelFEEntities::VyrQelFEEntities(VyrQelPath* path, VyrQelFEEntityType type) : _path(path), _type(type)
{
  if (_path)
    _path->AddRef();
}

VyrQelFEEntities::~VyrQelFEEntities()
{
  if (_path)
    _path->Release();
}

std::uint32_t VyrQelFEEntities::Release()
{
  // Kept in a local because no member may be read after the object has deleted itself.
  const std::uint32_t left = --_references;
  if (left == 0)
    delete this;
  return left;
}

int VyrQelFEEntities::GetNumberOfEntities() const
{
  switch (_type)
  {
  case VyrQelFEEntityType::Nodes:
    return static_cast<int>(_nodes.size());
  case VyrQelFEEntityType::Edges:
    return static_cast<int>(_edges.size());
  case VyrQelFEEntityType::Faces:
    return static_cast<int>(_faces.size());
  case VyrQelFEEntityType::Elements:
    return static_cast<int>(_elements.size());
  }
  return 0;
}

HRESULT VyrQelFEEntities::AddNodes(int count, VyrQelNode* const* nodes, int unique)
{
  if (_type != VyrQelFEEntityType::Nodes)
    return E_INVALIDARG;
  return Add(_nodes, count, nodes, unique);
}

HRESULT VyrQelFEEntities::AddEdges(int count, const VyrQelEdge* edges, int unique)
{
  if (_type != VyrQelFEEntityType::Edges)
    return E_INVALIDARG;
  return Add(_edges, count, edges, unique);
}

HRESULT VyrQelFEEntities::AddFaces(int count, const VyrQelFace* faces, int unique)
{
  if (_type != VyrQelFEEntityType::Faces)
    return E_INVALIDARG;
  return Add(_faces, count, faces, unique);
}

HRESULT VyrQelFEEntities::AddElements(int count, VyrQelElement* const* elements, int unique)
{
  if (_type != VyrQelFEEntityType::Elements)
    return E_INVALIDARG;
  return Add(_elements, count, elements, unique);
}

void VyrQelFEEntities::RemoveAll()
{
  _nodes.clear();
  _edges.clear();
  _faces.clear();
  _elements.clear();
}

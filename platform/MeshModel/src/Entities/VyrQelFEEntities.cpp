#include "VyrQelFEEntities.h"

#include <algorithm>

#include "VyrQelPath.h"

namespace
{
template <class T>
HRESULT Add(std::vector<T>& into, int count, const T* items, int unique)
{
  if (count < 0 || (count > 0 && !items))
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    if (!unique || std::find(into.begin(), into.end(), items[i]) == into.end())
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

#include "VyrQelPathOfNodes.h"

#include "VyrQelFEEntities.h"
#include "VyrQelPath.h"

VyrQelPathOfNodes::~VyrQelPathOfNodes()
{
  if (_path)
    _path->Release();
}

void VyrQelPathOfNodes::SetPath(VyrQelPath* path)
{
  if (path)
    path->AddRef();
  if (_path)
    _path->Release();
  _path = path;
}

HRESULT VyrQelPathOfNodes::AddEdge(VyrQelNode* from, VyrQelNode* mid, VyrQelNode* to)
{
  if (!from || !to)
    return VYR_FAIL("a mesh edge of the chain lacks an end node");
  if (_nodes.empty())
  {
    _nodes.push_back(from);
    _mid.push_back(false);
  }
  else if (_nodes.back() != from)
    return VYR_FAIL("a mesh edge does not start where the chain ends");
  if (mid)
  {
    _nodes.push_back(mid);
    _mid.push_back(true);
  }
  _nodes.push_back(to);
  _mid.push_back(false);
  return S_OK;
}

void VyrQelPathOfNodes::RemoveMidNodes()
{
  std::vector<VyrQelNode*> ends;
  for (std::size_t k = 0; k < _nodes.size(); ++k)
    if (!_mid[k])
      ends.push_back(_nodes[k]);
  _nodes = std::move(ends);
  _mid.assign(_nodes.size(), false);
}

VyrQelFEEntities* VyrQelPathOfNodes::GetNodeSet() const
{
  auto* set = new VyrQelFEEntities(_path, VyrQelFEEntityType::Nodes);
  set->AddNodes(static_cast<int>(_nodes.size()), _nodes.data());
  return set;
}

// The element and node iterators of meshes and mesh parts.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshNodeIter.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"

namespace
{
// The first live element from (domain, index) on, moving over empty domains and, with a part, over
// domains of other parts.
VyrQelElement* Settle(VyrQelMeshDomain*& domain, std::size_t& index, const VyrIQelMeshPart* part)
{
  while (domain)
  {
    if ((!part || domain->GetMeshPart() == part) && index < domain->GetElements().size())
      return domain->GetElements()[index];
    domain = domain->GetNext();
    index = 0;
  }
  return nullptr;
}
}  // namespace

VyrQelMeshPartElementIter::VyrQelMeshPartElementIter(VyrIQelMeshPart* part) : _part(part) {}

VyrQelElement* VyrQelMeshPartElementIter::First()
{
  VyrIQelMesh* mesh = _part ? _part->GetMesh() : nullptr;
  _domain = mesh ? mesh->GetFirstDomain() : nullptr;
  _index = 0;
  return Settle(_domain, _index, _part);
}

VyrQelElement* VyrQelMeshPartElementIter::Next()
{
  if (!_domain)
    return nullptr;
  ++_index;
  return Settle(_domain, _index, _part);
}

VyrQelMeshPartElementIter::Iterator VyrQelMeshPartElementIter::begin()
{
  Iterator it;
  it._owner = this;
  it._current = First();
  return it;
}

VyrQelMeshElementIter::VyrQelMeshElementIter(VyrIQelMesh* mesh) : _mesh(mesh) {}

VyrQelElement* VyrQelMeshElementIter::First()
{
  _domain = _mesh ? _mesh->GetFirstDomain() : nullptr;
  _index = 0;
  return Settle(_domain, _index, nullptr);
}

VyrQelElement* VyrQelMeshElementIter::Next()
{
  if (!_domain)
    return nullptr;
  ++_index;
  return Settle(_domain, _index, nullptr);
}

VyrQelMeshElementIter::Iterator VyrQelMeshElementIter::begin()
{
  Iterator it;
  it._owner = this;
  it._current = First();
  return it;
}

VyrQelMeshPartNodeIter::VyrQelMeshPartNodeIter(VyrIQelMeshPart* part) : _part(part) {}

VyrQelNode* VyrQelMeshPartNodeIter::First()
{
  _mesh = _part ? _part->GetMesh() : nullptr;
  _tag = 0;
  return Next();
}

VyrQelNode* VyrQelMeshPartNodeIter::Next()
{
  if (!_mesh)
    return nullptr;
  const int last = _mesh->GetLastNodeTag();
  while (_tag < last)
  {
    VyrQelNode* node = _mesh->FindNode(++_tag);
    if (node && node->GetMeshPart() == _part)
      return node;
  }
  return nullptr;
}

VyrQelMeshPartNodeIter::Iterator VyrQelMeshPartNodeIter::begin()
{
  Iterator it;
  it._owner = this;
  it._current = First();
  return it;
}

VyrQelNode* VyrQelMeshNodeIter::NextNode()
{
  if (!_mesh)
    return nullptr;
  while (_tag < _mesh->GetLastNodeTag())
    if (VyrQelNode* node = _mesh->FindNode(++_tag))
      return node;
  return nullptr;
}

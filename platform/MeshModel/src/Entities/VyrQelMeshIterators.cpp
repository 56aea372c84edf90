// The element and node iterators of meshes and mesh parts.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshNodeIter.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"

#include <vector>

// The first live element from (domain, index) on, moving over empty domains and, with a part, over
// domains of other parts.
VyrQelElement* VyrQelMeshElementWalk::Settle()
{
  while (_domain)
  {
    // A null _only accepts the domains of all parts. The size test also catches an index that Next
    // has just moved past the end.
    if ((!_only || _domain->GetMeshPart() == _only) && _index < _domain->GetElements().size())
      return _domain->GetElements()[_index];
    _domain = _domain->GetNext();
    _index = 0;
  }
  return nullptr;
}

VyrQelElement* VyrQelMeshElementWalk::Start(VyrQelMeshDomain* domain)
{
  _domain = domain;
  _index = 0;
  return Settle();
}

VyrQelElement* VyrQelMeshElementWalk::Next()
{
  if (!_domain)
    return nullptr;
  // The walk keeps an index, not an element. If the current element A of A, B, C is deleted
  // through the mesh, C takes its slot and Next goes on to B, so C is missed; collect the elements
  // first when deleting.
  ++_index;
  return Settle();
}

VyrQelMeshElementWalk::Iterator VyrQelMeshElementWalk::At(VyrQelElement* first)
{
  Iterator it;
  it._owner = this;
  it._current = first;
  return it;
}

VyrQelMeshPartElementIter::VyrQelMeshPartElementIter(VyrIQelMeshPart* part)
    : VyrQelMeshElementWalk(part),
      _part(part)
{}

// A missing part or mesh gives a null domain, so the walk ends at once.
VyrQelElement* VyrQelMeshPartElementIter::First()
{
  VyrIQelMesh* mesh = _part ? _part->GetMesh() : nullptr;
  return Start(mesh ? mesh->GetFirstDomain() : nullptr);
}

// The null given to the walk means no part filter, so the domains of all parts are visited.
VyrQelMeshElementIter::VyrQelMeshElementIter(VyrIQelMesh* mesh) : VyrQelMeshElementWalk(nullptr), _mesh(mesh)
{}

VyrQelElement* VyrQelMeshElementIter::First() { return Start(_mesh ? _mesh->GetFirstDomain() : nullptr); }

VyrQelMeshPartNodeIter::VyrQelMeshPartNodeIter(VyrIQelMeshPart* part, Scope scope) : _part(part), _scope(scope) {}

// A node meets the part if it belongs to it or, with Scope::Used, if a linked element lies in the
// part. A node on the border made by one part is thus also found from the neighbour that uses it.
bool VyrQelMeshPartNodeIter::Meets(const VyrQelNode* node) const
{
  if (node->GetMeshPart() == _part)
    return true;
  if (_scope != Scope::Used)
    return false;
  std::vector<VyrQelElement*> elements(static_cast<std::size_t>(node->GetNumberOfLinkedElements()));
  node->GetLinkedElements(elements.data());
  for (const VyrQelElement* element : elements)
    if (element && element->GetMeshPart() == _part)
      return true;
  return false;
}

VyrQelNode* VyrQelMeshPartNodeIter::First()
{
  _mesh = _part ? _part->GetMesh() : nullptr;
  // _tag is the last tag tried, so 0 makes Next begin with tag 1.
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
    // Deleted nodes leave gaps in the tags: with 1 and 3 in use and 2 deleted, the walk gives 1,
    // finds null at 2 and gives 3.
    VyrQelNode* node = _mesh->FindNode(++_tag);
    if (node && Meets(node))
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
  // The last tag is read again at each step, so nodes created during the walk are visited too.
  while (_tag < _mesh->GetLastNodeTag())
    if (VyrQelNode* node = _mesh->FindNode(++_tag))
      return node;
  return nullptr;
}

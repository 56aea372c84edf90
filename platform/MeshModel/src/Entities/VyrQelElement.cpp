#include "VyrQelElement.h"

#include "VyrQelMeshDomain.h"

int VyrQelElement::GetLocalIndex(const VyrQelNode* node) const
{
  for (int i = 0; i < _nodeCount; ++i)
    if (_nodes[i] == node)
      return i;
  return -1;
}

VyrIQelMeshPart* VyrQelElement::GetMeshPart() const { return _domain ? _domain->GetMeshPart() : nullptr; }

VyrIQelMesh* VyrQelElement::GetMesh() const { return _domain ? _domain->GetMesh() : nullptr; }

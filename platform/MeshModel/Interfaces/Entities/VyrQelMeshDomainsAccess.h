// The elements of the domains of a host mesh by domain tag, gathered once.
#pragma once

#include "VyrResult.h"

#include <map>
#include <vector>

class VyrIQelMesh;
class VyrQelElement;

class VyrQelMeshDomainsAccess
{
public:
  // Gathers the elements of every domain of the mesh. E_INVALIDARG for a null mesh.
  HRESULT Compute(VyrIQelMesh* mesh);
  // The elements of the domain of that tag as gathered (count 0 and null for another tag); S_FALSE
  // when the tag names no domain.
  HRESULT GetElements(int domainTag, int& count, VyrQelElement* const*& elements) const;

private:
  std::map<int, std::vector<VyrQelElement*>> _elements;
};

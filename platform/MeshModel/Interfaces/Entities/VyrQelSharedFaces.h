// Finds, among a set of elements, the faces that two elements of the set have in common (the same
// nodes, in any order). `Initialize` reads the set; `Compute` gives the mask of an element's shared
// faces, bit f for local face f.
#pragma once

#include "VyrIQelConnectivity.h"
#include "VyrQelElement.h"
#include "VyrResult.h"

#include <algorithm>
#include <map>
#include <vector>

class VyrQelNode;

class VyrQelSharedFaces
{
public:
  VyrQelSharedFaces(int count, VyrQelElement* const* elements) : _count(count), _elements(elements) {}

  // Counts the faces of the first `count` elements of the set. E_INVALIDARG for a bad count.
  HRESULT Initialize(int count)
  {
    _faces.clear();
    if (count < 0 || count > _count || (count > 0 && !_elements))
      return E_INVALIDARG;
    for (int e = 0; e < count; ++e)
    {
      VyrQelElement* element = _elements[e];
      VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
      if (!connectivity)
        continue;
      for (int f = 0; f < connectivity->GetNumberOfFaces(); ++f)
        ++_faces[Key(element, f)];
    }
    return S_OK;
  }

  // The mask of the element's faces met more than once in the set.
  HRESULT Compute(VyrQelElement* element, unsigned& mask) const
  {
    mask = 0;
    VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (!connectivity)
      return E_INVALIDARG;
    for (int f = 0; f < connectivity->GetNumberOfFaces() && f < 32; ++f)
    {
      const auto found = _faces.find(Key(element, f));
      if (found != _faces.end() && found->second > 1)
        mask |= 1u << f;
    }
    return S_OK;
  }

private:
  static std::vector<VyrQelNode*> Key(VyrQelElement* element, int face)
  {
    int count = 0;
    const int* local = nullptr;
    std::vector<VyrQelNode*> nodes;
    if (FAILED(element->GetConnectivity()->GetFaceNodes(face, count, local)))
      return nodes;
    for (int i = 0; i < count; ++i)
      nodes.push_back(element->GetNode(local[i]));
    std::sort(nodes.begin(), nodes.end());
    return nodes;
  }

  int _count;
  VyrQelElement* const* _elements;
  std::map<std::vector<VyrQelNode*>, int> _faces;
};

/*
 * Marks in each solid's face mask the faces that another gathered solid also has, so that the bits
 * left clear are the free faces. KeyOf turns a face into a key that does not depend on node order;
 * a first pass counts the keys over all parts and a second sets the bits. The passes can't be
 * merged, because the neighbour of a face may come later or in another part.
 */
#include "VyrQelFreeFaces.h"

#include "VyrIQelConnectivity.h"
#include "VyrQelElement.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace
{
// A face by its corner node tags, sorted, padded with 0; the mesh of the first node tells meshes apart.
using FaceKey = std::array<long long, 9>;

bool KeyOf(const VyrQelElement* element, int face, FaceKey& key)
{
  const VyrIQelConnectivity* connectivity = element->GetConnectivity();
  int count = 0;
  const int* local = nullptr;
  if (FAILED(connectivity->GetFaceNodes(face, count, local)))
    return false;
  const int* kinds = connectivity->GetNodeKinds();
  std::vector<long long> corners;
  for (int i = 0; i < count; ++i)
    if (kinds[local[i]] == 0)
      corners.push_back(element->GetNode(local[i])->GetTag());
  // The key has 8 places for corners after the mesh. A face that gets no key is neither counted
  // nor hidden.
  if (corners.empty() || corners.size() > 8)
    return false;
  // Two neighbours list a shared face in different orders; corners 7, 3, 9, 4 and 4, 9, 3, 7 both
  // become 3, 4, 7, 9.
  std::sort(corners.begin(), corners.end());
  key.fill(0);
  key[0] = reinterpret_cast<long long>(element->GetMesh());
  std::copy(corners.begin(), corners.end(), key.begin() + 1);
  return true;
}
}  // namespace

HRESULT VyrQelFreeFaces::ComputeGlobal(const VyrQelListOfMeshPart& parts, int keepHidden)
{
  if (parts.IsEmpty())
    return E_INVALIDARG;
  std::vector<VyrQelElement*> solids;
  for (VyrIQelMeshPart* part : parts)
    if (part)
      for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
        if (element->GetConnectivity() && element->GetConnectivity()->GetDimension() == 3)
          solids.push_back(element);
  // Only looked up, never walked: the order of the map does not reach the result.
  std::map<FaceKey, int> uses;
  FaceKey key;
  for (const VyrQelElement* element : solids)
    for (int f = 0; f < element->GetConnectivity()->GetNumberOfFaces(); ++f)
      if (KeyOf(element, f, key))
        ++uses[key];
  for (VyrQelElement* element : solids)
  {
    // With keepHidden the bits already set stay and new ones are added; otherwise a face that has
    // lost its neighbour shows again.
    unsigned mask = keepHidden ? element->GetFaceMask() : 0u;
    // The mask is stored in 8 bits, one for each of faces 0 to 7; shared faces 1 and 4 give 2 + 16
    // = 18.
    for (int f = 0; f < element->GetConnectivity()->GetNumberOfFaces() && f < 8; ++f)
      if (KeyOf(element, f, key) && uses[key] > 1)
        mask |= 1u << f;
    element->SetFaceMask(static_cast<std::uint8_t>(mask));
  }
  return S_OK;
}

#include "VyrQelNodeProtected.h"

#include "VyrQelElement.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelNode.h"

#include <vector>

std::unique_ptr<VyrQelListOfMeshPart> VyrQelNodeProtected::GetMeshPartsOfNode(const VyrQelNode* node)
{
  if (!node)
    return nullptr;
  auto parts = std::make_unique<VyrQelListOfMeshPart>();
  if (VyrIQelMeshPart* own = node->GetMeshPart())
    parts->Append(own);
  std::vector<VyrQelElement*> elements(static_cast<std::size_t>(node->GetNumberOfLinkedElements()));
  node->GetLinkedElements(elements.data());
  for (const VyrQelElement* element : elements)
    if (VyrIQelMeshPart* part = element ? element->GetMeshPart() : nullptr)
      parts->AppendUnique(part);
  return parts;
}

#include "VyrQelMeshPartServicesPrivate.h"

#include "VyrEQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshManager.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelMeshStore.h"
#include "VyrQelNode.h"

#include <algorithm>
#include <limits>

namespace
{
VyrEQelMeshPart* PartOf(VyrIQelMeshPart* part) { return dynamic_cast<VyrEQelMeshPart*>(part); }
}  // namespace

HRESULT VyrQelMeshPartServicesPrivate::ComputeMeshBox(VyrIQelMeshPart* part, double box[6])
{
  if (!part || !box)
    return E_INVALIDARG;
  for (int k = 0; k < 3; ++k)
  {
    box[k] = std::numeric_limits<double>::max();
    box[3 + k] = std::numeric_limits<double>::lowest();
  }
  bool any = false;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
  {
    any = true;
    for (int k = 0; k < 3; ++k)
    {
      box[k] = std::min(box[k], node->GetCoordinates()[k]);
      box[3 + k] = std::max(box[3 + k], node->GetCoordinates()[k]);
    }
  }
  // Elements may use nodes that another part created.
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
    {
      any = true;
      for (int k = 0; k < 3; ++k)
      {
        box[k] = std::min(box[k], element->GetNode(i)->GetCoordinates()[k]);
        box[3 + k] = std::max(box[3 + k], element->GetNode(i)->GetCoordinates()[k]);
      }
    }
  return any ? S_OK : S_FALSE;
}

HRESULT VyrQelMeshPartServicesPrivate::ComputeMeshBox(VyrIQelMeshPart* part, VyrMathBox& box)
{
  double corners[6];
  const HRESULT hr = ComputeMeshBox(part, corners);
  if (hr == S_OK)
    box.SetExtremities(corners[0], corners[3], corners[1], corners[4], corners[2], corners[5]);
  else
    box.SetToEmpty();
  return hr;
}

int VyrQelMeshPartServicesPrivate::GetNumberOfGeometryParents(VyrIQelMeshPart* part)
{
  VyrEQelMeshPart* kept = PartOf(part);
  return kept ? static_cast<int>(kept->GetParentGeometry().size()) : 0;
}

HRESULT VyrQelMeshPartServicesPrivate::SetParentGeometry(VyrIQelMeshPart* part, const VyrQelListOfPath& paths)
{
  VyrEQelMeshPart* kept = PartOf(part);
  if (!kept)
    return E_INVALIDARG;
  kept->SetParentGeometry(std::vector<VyrQelPath*>(paths.begin(), paths.end()));
  return S_OK;
}

HRESULT VyrQelMeshPartServicesPrivate::GetParentGeometry(VyrIQelMeshPart* part, VyrQelListOfPath*& paths)
{
  paths = nullptr;
  VyrEQelMeshPart* kept = PartOf(part);
  if (!kept)
    return E_INVALIDARG;
  if (kept->GetParentGeometry().empty())
    return S_FALSE;
  paths = new VyrQelListOfPath();
  for (VyrQelPath* path : kept->GetParentGeometry())
    paths->Append(path);
  return S_OK;
}

HRESULT VyrQelMeshPartServicesPrivate::GetElements(const std::vector<VyrIQelMeshPart*>& parts,
                                                   std::vector<VyrQelElement*>& elements)
{
  elements.clear();
  for (VyrIQelMeshPart* part : parts)
  {
    if (!part)
      return E_INVALIDARG;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
      elements.push_back(element);
  }
  return elements.empty() ? S_FALSE : S_OK;
}

HRESULT VyrQelMeshPartServicesPrivate::GetAllSupportMeshParts(VyrIQelMeshPart* part,
                                                              VyrQelListOfMeshPart*& supports)
{
  supports = nullptr;
  VyrEQelMeshPart* kept = PartOf(part);
  if (!kept)
    return E_INVALIDARG;
  supports = new VyrQelListOfMeshPart();
  for (VyrIQelMeshPart* father : kept->GetFathers())
    supports->Append(father);
  return S_OK;
}

VyrIQelMeshPart* VyrQelMeshPartServicesPrivate::GetSupport(VyrIQelMeshPart* part, int)
{
  VyrEQelMeshPart* kept = PartOf(part);
  return kept && !kept->GetFathers().empty() ? kept->GetFathers().front() : nullptr;
}

HRESULT VyrQelMeshPartServicesPrivate::ComputeLinkedMeshParts(VyrIQelMeshPart* part,
                                                              VyrQelListOfMeshPart*& first,
                                                              VyrQelListOfMeshPart*& second)
{
  first = nullptr;
  second = nullptr;
  VyrEQelMeshPart* kept = PartOf(part);
  if (!kept || !kept->GetManager())
    return E_INVALIDARG;
  VYR_TRY(GetAllSupportMeshParts(part, first));
  second = new VyrQelListOfMeshPart();
  // Every element that uses a node of the part's elements, and the parts they belong to.
  std::vector<VyrIQelMeshPart*> linked;
  std::vector<VyrQelElement*> around;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
    {
      VyrQelNode* node = element->GetNode(i);
      around.resize(static_cast<std::size_t>(node->GetNumberOfLinkedElements()));
      node->GetLinkedElements(around.data());
      for (VyrQelElement* other : around)
        if (other->GetMeshPart() != part &&
            std::find(linked.begin(), linked.end(), other->GetMeshPart()) == linked.end())
          linked.push_back(other->GetMeshPart());
    }
  VyrQelMeshManager* manager = kept->GetManager();
  for (int i = 1; i <= manager->GetNumberOfMeshParts(); ++i)
    if (std::find(linked.begin(), linked.end(), manager->GetMeshPart(i)) != linked.end())
      second->Append(manager->GetMeshPart(i));
  return S_OK;
}

HRESULT VyrQelMeshPartServicesPrivate::CleanMesh(VyrIQelMeshPart* part, int mode)
{
  VyrEQelMeshPart* kept = PartOf(part);
  if (!kept || !kept->GetManager() || mode < 1 || mode > 2)
    return E_INVALIDARG;
  VyrQelMeshStore* store = kept->GetManager()->GetStore();
  int cleaned = store->DeleteFreeNodes(part);
  if (mode == 2)
    cleaned += store->DeleteEmptyDomains(part);
  return cleaned > 0 ? S_OK : S_FALSE;
}

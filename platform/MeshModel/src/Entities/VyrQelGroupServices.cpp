/*
 * Picks the entity sets of one type out of a group and appends them to the caller's list.
 */
#include "VyrQelGroupServices.h"

#include "VyrIQelGroup.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"

#include <memory>

namespace
{

// Nothing clears sets, so what it held before stays in front; S_FALSE means that no set matched.
HRESULT SetsOfKind(VyrIQelGroup* group, VyrQelFEEntityType type, VyrQelListOfFEEntities& sets)
{
  if (!group)
    return E_INVALIDARG;
  VyrQelListOfFEEntities* held = nullptr;
  if (FAILED(group->GetFEEntities(held)) || !held)
    return E_FAIL;
  // The list handed out by the group is owned here and deleted on return, so matches must be
  // appended before that.
  const std::unique_ptr<VyrQelListOfFEEntities> all(held);
  bool any = false;
  for (VyrQelFEEntities* set : *all)
    if (set && set->GetType() == type)
    {
      sets.Append(set);
      any = true;
    }
  return any ? S_OK : S_FALSE;
}

}  // namespace

HRESULT VyrQelGroupServices::GetEdges(VyrIQelGroup* group, VyrQelListOfFEEntities& sets)
{
  return SetsOfKind(group, VyrQelFEEntityType::Edges, sets);
}

HRESULT VyrQelGroupServices::GetFaces(VyrIQelGroup* group, VyrQelListOfFEEntities& sets)
{
  return SetsOfKind(group, VyrQelFEEntityType::Faces, sets);
}

/*
 * Collects entity sets, ignoring null, and hands out a newly allocated list on each request, to
 * which the group keeps no pointer.
 */
#include "VyrQelEntityGroup.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_CLASS(VyrQelEntityGroup, VyrIQelGroup);
VYR_REGISTER_BOA(VyrIQelGroup, VyrQelEntityGroup);

void VyrQelEntityGroup::Add(VyrQelFEEntities* entities)
{
  if (entities)
    _entities.Append(entities);
}

HRESULT VyrQelEntityGroup::GetFEEntities(VyrQelListOfFEEntities*& entities)
{
  entities = new VyrQelListOfFEEntities(_entities);
  return S_OK;
}

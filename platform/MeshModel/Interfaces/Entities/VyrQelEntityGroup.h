// The host's group of entities: the sets added to it, in order, each referenced by the group.
#pragma once

#include "VyrIQelGroup.h"
#include "VyrQelListOfFEEntities.h"

class VyrQelFEEntities;

class VyrQelEntityGroup final : public VyrIQelGroup
{
  VYR_DECLARE_CLASS(VyrQelEntityGroup)

public:
  VyrQelEntityGroup() = default;

  // Adds a reference to the set; a null set is ignored.
  void Add(VyrQelFEEntities* entities);
  HRESULT GetFEEntities(VyrQelListOfFEEntities*& entities) override;

private:
  ~VyrQelEntityGroup() override = default;

  VyrQelListOfFEEntities _entities;
};

// A tie of a mesh part, as `VyrQelTieServices` makes it.
#pragma once

#include "VyrIQelTie.h"
#include "VyrQelListOfFEEntities.h"

// The tie owns its two lists, and the getters return references into them that end with the tie.
class VyrQelTie final : public VyrIQelTie
{
  VYR_DECLARE_CLASS(VyrQelTie)

public:
  VyrQelTie() = default;
  VyrQelTie(VyrIQelMeshPart* part, const VyrQelListOfFEEntities& master, const VyrQelListOfFEEntities& slave)
      : _part(part),
        _master(master),
        _slave(slave)
  {}
  VyrIQelMeshPart* GetMeshPart() const override { return _part; }
  const VyrQelListOfFEEntities& GetMaster() const override { return _master; }
  const VyrQelListOfFEEntities& GetSlave() const override { return _slave; }

private:
  // Not referenced: the part references its ties, so a reference back would make a cycle.
  VyrIQelMeshPart* _part = nullptr;
  VyrQelListOfFEEntities _master;
  VyrQelListOfFEEntities _slave;
};

// A map-meshable source domain of a sweep in the interval model: the domain, its 2, 3 or 4 side wires
// and, for 4 sides with given corners, the partitions of the corner vertices.
#pragma once

#include <memory>
#include <vector>

#include "VyrQelStListOfPartitions.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopDomain;
class VyrQelTopEdgeUse;
class VyrQelTopWire;

class VyrQelPHMIntproSourceDomain
{
public:
  // `edgeCounts[s]` edge uses of `edgeUses` make side s, in order; `corners` may be null.
  VyrQelPHMIntproSourceDomain(VyrQelTopDomain* domain, int sideCount, const int* edgeCounts,
                              VyrQelTopEdgeUse* const* edgeUses, VyrQelListOfTopologicalObject* corners);
  virtual ~VyrQelPHMIntproSourceDomain();

  VyrQelPHMIntproSourceDomain(const VyrQelPHMIntproSourceDomain&) = delete;
  VyrQelPHMIntproSourceDomain& operator=(const VyrQelPHMIntproSourceDomain&) = delete;

  bool IsValid() const { return _Valid != 0; }
  VyrQelTopDomain* GetDomain() const { return _Domain; }
  int GetNumberOfSides() const { return _SideCount; }
  VyrQelTopWire* GetSide(int side) const;
  VyrQelStListOfPartitions& GetCorners() { return _Corners; }

private:
  unsigned char _Valid = 0;
  VyrQelTopDomain* _Domain = nullptr;
  int _SideCount = 0;
  std::vector<std::unique_ptr<VyrQelTopWire>> _Sides;
  VyrQelStListOfPartitions _Corners{4};
};

// A complete topology for a body and a support path, with its own tessellated support, built and
// owned outside any mesh part.
//
// Init makes the topology component, SetSupport the tessellated support, Build loads and builds
// the topology. The topology is released and the support deleted with the object.
#pragma once

#include "VyrResult.h"

#include <memory>

class VyrBody;
class VyrIQelTopology;
class VyrQelPath;
class VyrQelTessSupport;
template <class T>
class VyrRawColl;
class VyrCell;

class VyrQelTopologyMemory
{
public:
  VyrQelTopologyMemory();
  virtual ~VyrQelTopologyMemory();
  VyrQelTopologyMemory(const VyrQelTopologyMemory&) = delete;
  VyrQelTopologyMemory& operator=(const VyrQelTopologyMemory&) = delete;

  HRESULT Init();
  // The integer and the cell list are not read.
  HRESULT SetSupport(VyrBody* body, VyrQelPath* path, int unused, VyrRawColl<VyrCell*>* const& cells);
  HRESULT Build();
  // Not referenced for the caller.
  VyrIQelTopology* GetTopology() const { return _Topology; }

private:
  std::unique_ptr<VyrQelTessSupport> _Support;
  VyrIQelTopology* _Topology = nullptr;  // one reference
};

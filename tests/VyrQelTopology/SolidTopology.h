// The topology of a solid loaded as a volume: the body's faces, edges and vertices, and one volume
// whose face uses tie each face to it, as the topology of a volume mesher holds them.
#pragma once

#include "TopologyFixture.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopVolume.h"

struct VyrTestSolidTopology
{
  explicit VyrTestSolidTopology(VyrBody_var body, double sag = 0.05, double step = 5.0)
      : base(body, sag, step)
  {
    if (FAILED(base.initialized))
      return;
    base.manager->SetTopologyDimension(3);
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&base.topology);
    loaded = load->Execute();
  }

  VyrQelTopManager& Manager() { return *base.manager; }
  VyrQelTopVolume* Volume() const { return base.manager ? base.manager->GetFirstVolume() : nullptr; }

  VyrTestTopologyOf base;
  HRESULT loaded = E_FAIL;
};

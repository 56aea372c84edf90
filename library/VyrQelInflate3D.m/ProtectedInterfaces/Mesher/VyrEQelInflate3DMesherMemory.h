// The inflation mesher on the host's mesher features of late type "VyrQelInflationMesher_Memory":
// reached as a mesher, as the factory of its mesh parts (as the clone mesher is) and as the map of
// inflated elements.
#pragma once

#include "VyrQelInflate3DMesherADP.h"

class VyrEQelInflate3DMesherMemory : public VyrQelInflate3DMesherADP
{
  VYR_DECLARE_CLASS(VyrEQelInflate3DMesherMemory)

public:
  VyrEQelInflate3DMesherMemory();
  ~VyrEQelInflate3DMesherMemory() override;

  // The operations every host mesher has, as the host's mesher base answers them.
  HRESULT CloseEdition() override;
  HRESULT Remove() override;
  HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) override;
  HRESULT GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies) override;

  // The mesh-part factory: S_OK, and the mesher itself as the part's "Mesh" component.
  HRESULT InitializeMeshPart(VyrIQelMeshPart* part);
  VyrBaseUnknown* CreateMeshPartComponent(const VyrString& name);
};

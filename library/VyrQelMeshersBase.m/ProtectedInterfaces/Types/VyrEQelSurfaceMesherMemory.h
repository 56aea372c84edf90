// The rules mesher object of the generic surface rules mesher, the one the host creates on a mesher
// feature and reaches through its mesher, advanced mesher, stream listener and mesh-part factory
// interfaces. The quadrangle and triangle surface meshers are the same object on their own late
// types; their adapters make the difference.
#pragma once

#include "VyrQelExtIRulesMesher.h"
#include "VyrString.h"

class VyrEQelSurfaceMesherMemory : public VyrQelExtIRulesMesher
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceMesherMemory)

public:
  VyrEQelSurfaceMesherMemory();
  ~VyrEQelSurfaceMesherMemory() override;

  // Releases the topology component, then the rules mesher's release.
  HRESULT Remove() override;

  // Mesh-part factory: nothing to do on a new part.
  HRESULT InitializeMeshPart(VyrIQelMeshPart* part);
  // "Mesh": the mesher itself; "Topology": the topology component, made on first request; else null.
  VyrBaseUnknown* CreateMeshPartComponent(const VyrString& name);

private:
  VyrBaseUnknown* _topologyComponent = nullptr;
};

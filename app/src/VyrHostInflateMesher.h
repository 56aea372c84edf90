// The host's mesher feature for inflations of several layers: the library's inflation mesher meshes
// one layer, and a host that wants more derives its own feature from the mesher, as a CAD/CAE host
// does. The feature is a host object of late type "VyrHostInflateLayersMesher_Memory", a mesher held
// in memory.
//
// Its thickness step sets the number of layers after the library's own, and its group step keeps the
// manager's layer and junction element groups for the output.
#pragma once

#include "VyrQelInflate3DMesherADP.h"
#include "VyrString.h"

#include <unordered_map>

class VyrQelElement;
class VyrQelListOfFEEntities;

class VyrHostInflateMesher : public VyrQelInflate3DMesherADP
{
  VYR_DECLARE_CLASS(VyrHostInflateMesher)

public:
  static constexpr const char* kLateType = "VyrHostInflateLayersMesher_Memory";
  // The group of an element of the layers, and of one that fills a junction or a corner.
  static constexpr int kLayerGroup = 0;
  static constexpr int kJunctionGroup = 1;

  // Declares the late type of the feature with its parents; call it before making a feature.
  static void DeclareLateTypes();
  // The number of layers of the next requests of every feature of this type.
  static void SetLayers(int layers);

  VyrHostInflateMesher() = default;
  ~VyrHostInflateMesher() override;

  HRESULT CloseEdition() override { return S_OK; }
  HRESULT Remove() override { return S_OK; }
  HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) override;
  HRESULT GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies) override;
  // The feature itself, so that the host reads its groups through the mesher interface.
  VyrBaseUnknown* GetImplementation() override { return this; }

  // Mesh-part factory: nothing to do on a new part; "Mesh" is the mesher.
  HRESULT InitializeMeshPart(VyrIQelMeshPart* part);
  VyrBaseUnknown* CreateMeshPartComponent(const VyrString& name);

  // The group of every element of the last request's solids.
  const std::unordered_map<const VyrQelElement*, int>& GetGroups() const { return _groups; }

protected:
  HRESULT BuildThicknessData(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports,
                             VyrQelInflate3DManager* manager, VyrQelHashITab* filter) override;
  HRESULT BuildElemGroups(VyrIQelMeshPart* part, VyrQelInflate3DManager* manager) override;

private:
  void Keep(const VyrQelListOfFEEntities& sets, int group);

  std::unordered_map<const VyrQelElement*, int> _groups;
};

// The host's mesher feature for laminates: the library's composite hex mesher leaves the thickness
// and the laminate to the host, as a CAD/CAE host holds them. The feature is a host object of late
// type "VyrHostCompositeHexMesher_Memory", a mesher held in memory.
//
// Its thickness step gives every shell element the thickness and offset of the command line and,
// with plies, a stack of the plies that cover it along the shell normal; its group step keeps the
// ply of every solid for the output.
#pragma once

#include "VyrQelCompositeHexMesherADP.h"
#include "VyrString.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

class VyrQelElement;

class VyrHostCompositeHexMesher : public VyrQelCompositeHexMesherADP
{
  VYR_DECLARE_CLASS(VyrHostCompositeHexMesher)

public:
  static constexpr const char* kLateType = "VyrHostCompositeHexMesher_Memory";

  // One ply: its thickness and the shell elements it lies on (every element when `everywhere`).
  struct Ply
  {
    double thickness = 0.0;
    bool everywhere = true;
    std::unordered_set<const VyrQelElement*> elements;
  };

  // Declares the late type of the feature with its parents; call it before making a feature.
  static void DeclareLateTypes();

  VyrHostCompositeHexMesher() = default;
  ~VyrHostCompositeHexMesher() override;

  // The thickness and offset ratio of every shell element, and the plies from the shell outward.
  void SetLaminate(double thickness, double offsetRatio, std::vector<Ply> plies);

  HRESULT CloseEdition() override { return S_OK; }
  HRESULT Remove() override { return S_OK; }
  HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) override;
  HRESULT GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies) override;
  // The feature itself, so that the host reads its groups through the mesher interface.
  VyrBaseUnknown* GetImplementation() override { return this; }

  // Mesh-part factory: nothing to do on a new part; "Mesh" is the mesher.
  HRESULT InitializeMeshPart(VyrIQelMeshPart* part);
  VyrBaseUnknown* CreateMeshPartComponent(const VyrString& name);

  // The ply, from 0, of every solid of the last request that belongs to one.
  const std::unordered_map<const VyrQelElement*, int>& GetPlies() const { return _plyOf; }

protected:
  HRESULT BuildThicknessData(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports, VyrQelCHMManager* manager,
                             VyrQelHashITab* filter) override;
  HRESULT BuildElemGroups(VyrIQelMeshPart* part, VyrQelCHMManager* manager) override;

private:
  double _thickness = 0.0;
  double _offsetRatio = 0.0;
  std::vector<Ply> _plies;
  std::unordered_map<const VyrQelElement*, int> _plyOf;
};

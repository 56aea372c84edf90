// The mesh manager: one mesh, its mesh parts in creation order, and the associativity of the mesh.
#pragma once

#include "VyrIQelMeshManager.h"

#include <vector>

class VyrEQelMeshPart;
class VyrQelAssociativityStore;
class VyrQelMeshStore;

class VyrQelMeshManager final : public VyrIQelMeshManager
{
  VYR_DECLARE_CLASS(VyrQelMeshManager)

public:
  VyrQelMeshManager();
  ~VyrQelMeshManager() override;

  VyrIQelMesh* GetMesh() override;
  VyrQelMeshStore* GetStore() const { return _mesh; }
  HRESULT CreateMeshPart(std::string_view name, std::string_view kind, VyrBaseUnknown* mesher,
                         VyrIQelMeshPart*& part) override;
  HRESULT RemoveMeshPart(VyrIQelMeshPart* part) override;
  int GetNumberOfMeshParts() const override { return static_cast<int>(_parts.size()); }
  VyrIQelMeshPart* GetMeshPart(int index) const override;
  HRESULT GetMeshParts(VyrQelListOfMeshPart& parts) const override;
  VyrIQelMeshPart* FindMeshPart(std::string_view name) const override;
  VyrBaseUnknown* GetFeature() const override { return _feature; }
  void SetFeature(VyrBaseUnknown* feature) override { _feature = feature; }
  VyrIQelAssociativity* GetAssociativity() override;
  VyrQelAssociativityStore* GetAssociativityStore() const { return _associativity; }

private:
  VyrQelMeshStore* _mesh;
  VyrQelAssociativityStore* _associativity;
  std::vector<VyrEQelMeshPart*> _parts;  // one reference each
  VyrBaseUnknown* _feature = nullptr;    // not referenced: the feature owns the manager
};

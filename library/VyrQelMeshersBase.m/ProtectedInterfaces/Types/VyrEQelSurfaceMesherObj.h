// A surface mesher driven directly by its caller, without rules: given a support path and a mesh
// size, it meshes the surface with the frame's surface defaults.
//
// `Mesh` needs a support (E_FAIL without one); the size is written to the topology as
// "GeometrySizeValue".
#pragma once

#include "VyrQelGenericMesher.h"

class VyrQelStListOfObjects;

class VyrEQelSurfaceMesherObj : public VyrQelGenericMesher
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceMesherObj)

public:
  VyrEQelSurfaceMesherObj();
  ~VyrEQelSurfaceMesherObj() override;

  HRESULT InternalCheck(VyrIQelMeshPart* part, unsigned char full) override;
  HRESULT Mesh(VyrIQelMeshPart* part) override;
  VyrIQelTopology* GetTopology() override;
  HRESULT UpdateDefaultMesh() override;
  HRESULT GlobalMesh() override;
  HRESULT GlobalUnMesh() override;
  VyrString GetWorkshopString() override;  // "VyrQelSurfaceWorkshop"
  int GetDimension() override;             // 2
  VyrQelPath* GetSupport() override;
  VyrQelSupportDefinition* GetSupportDefinition() override;
  VyrBaseUnknown* GetImplementation() override;

  // Keeps `path` with a reference (null allowed).
  HRESULT SetSupport(VyrQelPath* path);
  // The kept path, without reference.
  HRESULT GetSupport(VyrQelPath*& path);
  // A length.
  HRESULT SetMeshSize(double size);
  // Only "Topology".
  HRESULT GetFeature(const VyrString& name, VyrBaseUnknown*& out);
  HRESULT BuildSupport(unsigned char replay);
  using VyrQelGenericMesher::BuildSupport;
  HRESULT Close(int save);
  HRESULT GetAllElements(VyrQelStListOfObjects& elements);

  // The parameter access: "ElementOrder" 1 and "MeshSize"; other names 0 and E_FAIL.
  HRESULT GetParameter(const char* name, int& value);
  HRESULT GetParameter(const char* name, double& value);
  HRESULT GetParameter(const char* name, VyrQelListOfPath& paths);
  HRESULT GetParameter(const char* name, unsigned char& value);
  HRESULT GetParameter(const char* name, VyrUnicodeString& value);
  HRESULT GetParameterStamp(const char* name, unsigned int& stamp);
  HRESULT GetBagStamp(unsigned int& stamp);
  HRESULT RemoveParameters();
  HRESULT UpdateBag();
  unsigned char IsBagUpToDate();
  HRESULT GetBagUpdateStamp(unsigned int& stamp);

private:
  double _meshSize = -1.0;
  VyrQelPath* _support = nullptr;
  VyrIQelTopology* _topologyObject = nullptr;
};

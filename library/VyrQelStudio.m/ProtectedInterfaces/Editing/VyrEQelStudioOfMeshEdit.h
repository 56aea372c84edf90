// The studio that edits an existing finite-element mesh, with no topology behind it: the host's
// object of late type "VyrQelStudioMeshEdit" asked for `VyrIQelStudio`. Its partitions are built
// from the mesh by its partition manager; its geometric support may be built from mesh parts or
// studios (`BuildGeomSupport`). The objects it exports during an edition are recorded, so that
// `UpdateAssociativity` can associate them again with the CAD faces, edges and vertices they lie
// on; that closes the edition's record.
#pragma once

#include "VyrQelStudioOfMesh.h"

#include <memory>

class VyrQelHashPTab;
class VyrQelTessMPSupportManager;
class VyrQelTessSupport;

class VyrEQelStudioOfMeshEdit : public VyrQelStudioOfMesh
{
  VYR_DECLARE_CLASS(VyrEQelStudioOfMeshEdit)

public:
  VyrEQelStudioOfMeshEdit();
  ~VyrEQelStudioOfMeshEdit() override;

  VyrBaseUnknown* CreateItself() const override;

  // S_FALSE when initialised already. Gives the studio a specs manager with a boundary mesh and a
  // partition manager that builds partitions from the mesh.
  HRESULT Initialize(VyrBaseUnknown* base, VyrQelPath* path) override;
  HRESULT Remove() override;
  HRESULT Register(VyrQelStObject* object) override;
  HRESULT UnRegister(VyrQelStObject* object) override;
  void* Export(VyrQelStObject* object) override;
  using VyrQelStudioOfMesh::Export;
  // S_FALSE when nothing was exported since the last call, or the part has no geometry.
  HRESULT UpdateAssociativity() override;
  // Builds the support from a mesh part, or from a studio; S_FALSE when built already.
  HRESULT BuildGeomSupport(VyrBaseUnknown* owner) override;
  HRESULT OpenEdition() override;

private:
  HRESULT BuildAssociativitySupport();

  std::unique_ptr<VyrQelTessMPSupportManager> _SupportBuilder;
  std::unique_ptr<VyrQelHashPTab> _Registered;  // objects exported during the edition
  std::unique_ptr<VyrQelTessSupport> _AssociativitySupport;
};

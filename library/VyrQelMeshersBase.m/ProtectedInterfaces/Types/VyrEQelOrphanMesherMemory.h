// The mesher of an orphan mesh: a mesh part whose support is a polyhedral surface without CAD
// topology. It imports the surface's triangles and quadrangles into the part, cuts that mesh into
// studio partitions (one face partition per connected domain, bounded by edge partitions along its
// boundary contours; or, with "VyrQelMeshTopoImpprovement" set, along the feature lines of the
// mesh) and remeshes them by the rules of its rule set. It builds no topology and no tessellated
// support of its own: the studio stands on the imported mesh, which gives way to the new mesh once
// that is exported.
#pragma once

#include "VyrQelExtIRulesMesher.h"

#include <vector>

class VyrIPolySurface;
class VyrQelMeshDomain;

class VyrEQelOrphanMesherMemory : public VyrQelExtIRulesMesher
{
  VYR_DECLARE_CLASS(VyrEQelOrphanMesherMemory)

public:
  VyrEQelOrphanMesherMemory();
  ~VyrEQelOrphanMesherMemory() override;

  HRESULT Remove() override;
  // E_INVALIDARG without part; E_FAIL without a polyhedral surface behind its support, or with an
  // empty one.
  HRESULT Check(VyrIQelMeshPart* part) override;
  // E_FAIL without part; otherwise Init, Initialize and GlobalMesh, then Remove in every case.
  HRESULT Mesh(VyrIQelMeshPart* part) override;
  HRESULT GlobalMesh() override;
  HRESULT Initialize() override;
  HRESULT InitializeStudio() override;

  // The polyhedral surface behind the part's support (kept, with one reference, until Remove), or
  // null.
  VyrIPolySurface* GetPolySurface(VyrIQelMeshPart* part);
  HRESULT BuildPartitions();
  HRESULT BuildPartitionsByDomains();

private:
  // The domains of the part's mesh before the studio exports its own, and their removal once the
  // new mesh is in the part: a remeshed part keeps the new mesh only.
  void KeepImportedDomains();
  void RemoveImportedMesh();
  void ReleaseImportedDomains();

  VyrIPolySurface* _polySurface = nullptr;
  std::vector<VyrQelMeshDomain*> _importedDomains;  // referenced
};

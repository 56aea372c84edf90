// The mesher of a mesh part that copies another mesh part: it meshes nothing itself and answers
// type questions for the copied part's mesher. Its mesh part finds the mesher itself as its "Mesh"
// component.
#pragma once

#include "VyrQelExtIMesher.h"
#include "VyrString.h"

class VyrEQelCloneMesherMemory : public VyrQelExtIMesher
{
  VYR_DECLARE_CLASS(VyrEQelCloneMesherMemory)

public:
  VyrEQelCloneMesherMemory();
  ~VyrEQelCloneMesherMemory() override;

  // The answer of the copied part's mesher; 0 without a copied part or mesher.
  int IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type);
  // S_OK: there is nothing to check or to mesh.
  HRESULT Check(VyrIQelMeshPart* part);
  HRESULT Mesh(VyrIQelMeshPart* part);
  HRESULT CloseEdition() override;
  // Removes the local specifications that the mesher holds, then what the base removes.
  HRESULT Remove() override;
  HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) override;
  HRESULT GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies) override;

  // The mesh-part factory.
  HRESULT InitializeMeshPart(VyrIQelMeshPart* part);
  VyrBaseUnknown* CreateMeshPartComponent(const VyrString& name);

  // The copied part (behind the support of `part`) asked through its own mesher.
  static int CloneIsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type);
};

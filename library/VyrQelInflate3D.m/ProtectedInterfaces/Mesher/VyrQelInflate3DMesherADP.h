// The inflation mesher: meshes a "3D" part whose support is one shell part into a layer of solids at
// the shell's thickness, through one `VyrQelInflate3DManager` a request.
//
// The thickness of every shell element comes from the support part's representation manager
// (`VyrIQelThicknessAndOffsetAccess`, in metres, scaled by 1000 and by the part's "ThicknessRatioValue");
// an element without one takes the part's "ThicknessValue". A host feature derived from it may
// change the layer count in `BuildThicknessData` and keep the manager's element groups in
// `BuildElemGroups`.
#pragma once

#include "VyrQelExtIMesher.h"
#include "VyrString.h"

class VyrIQelMeshPart;
class VyrQelHashITab;
class VyrQelInflate3DManager;
class VyrQelListOfFEEntities;
class VyrQelListOfMeshPart;

class VyrQelInflate3DMesherADP : public VyrQelExtIMesher
{
  VYR_DECLARE_CLASS(VyrQelInflate3DMesherADP)

public:
  ~VyrQelInflate3DMesherADP() override;

  // Meshes with the checks of the shell and the trace on the mesh-reference channel.
  HRESULT Mesh(VyrIQelMeshPart* part);
  // Meshes without checks or trace and appends the element map to `list` (none when it is null).
  HRESULT BuildMapping(VyrIQelMeshPart* part, VyrQelListOfFEEntities* list, VyrQelHashITab* filter);
  // S_OK when the part has support parts and every one of them is a "2D" part.
  HRESULT Check(VyrIQelMeshPart* part);
  // 1 for "3D", else 0.
  int IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type);

protected:
  VyrQelInflate3DMesherADP();

  // Run after a successful inflation; its result is not looked at. Does nothing here.
  virtual HRESULT BuildElemGroups(VyrIQelMeshPart* part, VyrQelInflate3DManager* manager);
  // Gives the manager the thickness and offset of every support element that takes part.
  virtual HRESULT BuildThicknessData(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports,
                                     VyrQelInflate3DManager* manager, VyrQelHashITab* filter);

private:
  HRESULT GlobalMesh(VyrIQelMeshPart* part, int check, int trace, VyrQelListOfFEEntities* mapping,
                     VyrQelHashITab* filter);
};

// The composite hex mesher: meshes a "3D" part whose supports are shell parts into hexahedra and
// wedges, one solid layer, "NumberOfLayers" equal layers or one layer per ply ("LayerMode" 1, 2, 3),
// through one `VyrQelCHMManager` a request.
//
// The mesher never sets the thickness itself: a host feature derived from it hands the manager the
// thickness of every shell element (and, for plies, the laminate) in `BuildThicknessData`, and reads
// the plies' elements back in `BuildElemGroups`.
#pragma once

#include "VyrQelExtIMesher.h"
#include "VyrString.h"

class VyrIQelMeshPart;
class VyrQelCHMManager;
class VyrQelHashITab;
class VyrQelListOfMeshPart;

class VyrQelCompositeHexMesherADP : public VyrQelExtIMesher
{
  VYR_DECLARE_CLASS(VyrQelCompositeHexMesherADP)

public:
  ~VyrQelCompositeHexMesherADP() override;

  // The request with the checks of the shell and the trace on the mesh-reference channel.
  HRESULT Mesh(VyrIQelMeshPart* part);
  // S_OK when every support part is a "2D" part and all carry the same "OffsetValue".
  HRESULT Check(VyrIQelMeshPart* part);
  // 1 for "3D", else 0; the part is not looked at.
  int IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type);

protected:
  VyrQelCompositeHexMesherADP();

  // Run after a one-layer-per-ply generation; its result is not looked at. Does nothing here.
  virtual HRESULT BuildElemGroups(VyrIQelMeshPart* part, VyrQelCHMManager* manager);
  // Run before the generation: where a derived feature gives the manager its thickness and laminate.
  // Does nothing here.
  virtual HRESULT BuildThicknessData(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports,
                                     VyrQelCHMManager* manager, VyrQelHashITab* filter);

private:
  HRESULT GlobalMesh(VyrIQelMeshPart* part, int check, int trace);
};

// The beam mesher: meshes the curves of a body whose cells are all edges into 1D elements, one
// distribution spec meshing every edge partition (isometric by mesh size, or driven by sag).
//
// `Check` refuses a part whose support is not a set of curves; `GlobalMesh` reports
// "BeamMeshERR_0003" when a partition stays unmeshed.
#pragma once

#include "VyrQelGenericMesher.h"

class VyrBody;

class VyrQelBeamMesherADP : public VyrQelGenericMesher
{
  VYR_DECLARE_CLASS(VyrQelBeamMesherADP)

public:
  VyrQelBeamMesherADP();
  ~VyrQelBeamMesherADP() override;

  HRESULT BeforeUpdating(VyrIQelMeshPart* part) override;
  VyrBaseUnknown* GetImplementation() override;
  int IsATypeOf(VyrIQelMeshPart* part, const VyrUnicodeString& type) override;  // "1D"
  HRESULT Check(VyrIQelMeshPart* part) override;
  HRESULT UpdateDefaultMesh() override;
  HRESULT GlobalMesh() override;
  HRESULT GlobalUnMesh() override;
  int GetContextDimension() override;  // 2

private:
  // The support check of `Check`, giving the body and the support path (the caller releases it).
  HRESULT GetBodyAndSupport(VyrIQelMeshPart* part, VyrBody*& body, VyrQelPath*& support);
};

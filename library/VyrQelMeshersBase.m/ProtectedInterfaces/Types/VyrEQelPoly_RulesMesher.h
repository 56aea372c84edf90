// The mesher of mesh parts supported by a polyhedral surface (a tessellated body the host gives):
// instead of a topology and a studio it hands the surface to the host's other surface mesher and
// writes the mesh that comes back into the part. Mesh size, element shape and order come from the
// first surface-mesher rule of the part's rule set.
//
// A failed mesh call, a missing result and a failed element creation fail the request.
#pragma once

#include "VyrQelExtIRulesMesher.h"

class VyrIMshMesh;
class VyrIPolySurface;

class VyrEQelPoly_RulesMesher : public VyrQelExtIRulesMesher
{
  VYR_DECLARE_CLASS(VyrEQelPoly_RulesMesher)

public:
  VyrEQelPoly_RulesMesher();
  ~VyrEQelPoly_RulesMesher() override;

  HRESULT Remove() override;
  // E_INVALIDARG for a null part; E_FAIL without a polyhedral surface of at least one vertex.
  HRESULT Check(VyrIQelMeshPart* part) override;
  // Init, Initialize and GlobalMesh, then Remove; no support or topology is built.
  HRESULT Mesh(VyrIQelMeshPart* part) override;
  HRESULT GlobalMesh() override;
  // Reads the rule set and the sizes of its first surface-mesher rule.
  HRESULT Initialize() override;

  // The surface at the end of the part's support path when that object is a "VyrQelPolySurface";
  // looked up once and kept until Remove.
  VyrIPolySurface* GetPolySurface(VyrIQelMeshPart* part);
  // Creates the mesh's vertices as nodes and its elements in a new domain of the part.
  HRESULT ImportResultMesh(const VyrIMshMesh* mesh);

  double GetMeshSize() const { return _meshSize; }
  const char* GetElementType() const { return _elementType; }
  int GetElementOrder() const { return _elementOrder; }

private:
  VyrIPolySurface* _polySurface = nullptr;  // one reference while kept
  double _meshSize = 10.0;
  const char* _elementType = "Triangle";
  int _elementOrder = 1;
};

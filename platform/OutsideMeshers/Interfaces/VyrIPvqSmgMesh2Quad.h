// The modeller's triangle-to-quadrangle operator: it turns a triangle mesh lying on a body into a
// quadrangle-dominant mesh (a subdivision mesh) or, made for simplices only, into a triangle mesh
// (a polygon mesh), aligning the elements with a cross field smoothed over the surface.
//
// Without a remeshing request the operator keeps the input's vertices: it flips edges towards regular
// valences, relaxes (with reconstruction level 2) and pairs triangles along the field. With one, it
// first remeshes the surface at the target size. The object is reference counted: the creator holds
// the first reference and Release deletes it with the last.
#pragma once

#include "VyrIPolyMesh.h"
#include "VyrResult.h"
#include "VyrSobMeshBase.h"

#include <cstdint>
#include <memory>

class VyrGeoFactory;
class VyrSoftwareConfiguration;
class VyrTolerance;

class VyrIPvqSmgMesh2Quad
{
public:
  virtual ~VyrIPvqSmgMesh2Quad() = default;

  std::uint32_t AddRef() { return ++_references; }
  std::uint32_t Release()
  {
    const std::uint32_t left = --_references;
    if (left == 0)
      delete this;
    return left;
  }

  // Target, minimum and maximum edge lengths; `relative`: as fractions of the input's diagonal.
  virtual void SetSizes(double target, double minimum, double maximum, bool relative) = 0;
  // Field comparison in space (extrinsic), quadrangle-dominant pairing (else every pairing that can be
  // made), the field held along borders, and relaxation passes after the remeshing.
  virtual void SetParameters(bool extrinsic, bool dominant, bool alignToBoundaries, int smoothIterations) = 0;
  // Degrees above which a dihedral angle is a crease that stays.
  virtual void SetCreaseAngle(double degrees) = 0;
  // 1: the vertices as the remeshing leaves them; 2: relaxed once more before the pairing.
  virtual void SetLevelOfReconstruction(int level) = 0;
  // Asks for a remeshing: `passes` rounds at the target size, the borders kept as they are when
  // `keepBorders`; `mode` 0 (isotropic) is the only one.
  virtual void SetRemeshing(int passes, bool keepBorders, int mode) = 0;

  // S_OK; E_INVALIDARG for an input that is no sound triangle mesh or sizes that are not above 0.
  virtual HRESULT Run() = 0;
  // The results of the last run, null before one: the subdivision mesh (a new one a call, released by
  // the caller), resp. the triangle mesh of an operator made for simplices only.
  virtual VyrSobMeshBase* GetSubdivisionMesh() const = 0;
  virtual std::shared_ptr<VyrIPolyMesh> GetPolyMesh() const = 0;

private:
  std::uint32_t _references = 1;
};

// The operator for a quadrangle result, on the body's factory; null without a factory or a mesh.
VyrIPvqSmgMesh2Quad* VyrPvqSmgCreateMesh2TriQuad(VyrGeoFactory* factory, VyrSoftwareConfiguration* configuration,
                                                 const VyrTolerance& tolerance, VyrIPolyMesh* mesh);
// The operator for a triangle result; `option` -1 is the only value; null without a mesh.
VyrIPvqSmgMesh2Quad* VyrPvqSmgCreateMesh2TriQuad(VyrSoftwareConfiguration* configuration, const VyrTolerance& tolerance,
                                                 VyrIPolyMesh* mesh, int option);

// Remeshes a triangle polygon mesh lying on a body into a quadrangle-dominant mesh (configuration 1)
// or a triangle mesh (configuration 0) with the modeller's triangle-to-quadrangle operator, and
// hands the operator back to the caller, or copies its result into a tri/quad polygon mesh.
//
// The body and the polygon mesh are borrowed: no reference is taken or given back.
#pragma once

#include "VyrIPolyMesh.h"
#include "VyrIPolyTriQuadMesh.h"
#include "VyrIPvqSmgMesh2Quad.h"
#include "VyrResult.h"

class VyrBody;

class VyrQelIMMesherPure
{
public:
  VyrQelIMMesherPure() = default;
  virtual ~VyrQelIMMesherPure();

  // Each stores 0 or 1 and returns 0; any other value is refused with 1.
  int SetExtrinsic(int value);
  int SetDominant(int value);
  int SetAlignToBoundaries(int value);
  int SetSmoothIter(int value);
  int SetConfiguration(int value);
  int SetRemesh(int value);
  // Stores 1 or 2 and returns 0; any other value is refused with 1.
  int SetLevelOfReconstruction(int value);
  void SetMeshSize(double size) { _meshSize = size; }
  void SetCreaseAngle(double degrees) { _creaseAngle = degrees; }
  HRESULT SetSupport(VyrBody* body);
  HRESULT SetSupport(VyrIPolyMesh* mesh);

  // Runs the operator and hands it over (the caller releases it); E_FAIL with no operator.
  HRESULT Execute(VyrIPvqSmgMesh2Quad*& mesher);
  // Runs the operator and adds its result to `mesh`, which should start empty.
  HRESULT Execute(VyrIPolyTriQuadMesh* mesh);
  // Copies the operator's result into `mesh`: 0, or 1 on failure.
  int CreatePolyMeshFromSmgMesh2Quad(VyrIPvqSmgMesh2Quad* mesher, VyrIPolyTriQuadMesh* mesh);

private:
  int SetParameters(VyrIPvqSmgMesh2Quad* mesher);
  // The operator of the configuration, or null.
  VyrIPvqSmgMesh2Quad* CreateOperator();
  // Runs it; on failure its result is dropped, it is released and false is returned.
  bool Run(VyrIPvqSmgMesh2Quad* mesher);

  VyrBody* _body = nullptr;
  VyrIPolyMesh* _mesh = nullptr;
  double _meshSize = -1.0;
  int _extrinsic = 1;
  int _dominant = 1;
  int _alignToBoundaries = 1;
  int _smoothIter = 0;
  double _creaseAngle = 30.0;
  int _levelOfReconstruction = 1;
  int _configuration = 1;
  int _remesh = 0;
};

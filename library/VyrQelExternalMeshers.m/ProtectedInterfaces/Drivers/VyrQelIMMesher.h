// The driver of the field-aligned quad remesher on flat arrays: a triangle mesh in, a quadrangle-
// dominant mesh out. On the way back the remesher's fans (degenerate quadrangles around an added
// centre vertex, its way of writing a face that is not a quadrangle) become a triangle (a fan of
// three) or a triangle and a quadrangle (a fan of five); any other fan fails the run.
//
// Arrays: vertices 3 floats each; input triangles 3 ints each, vertices counted from 0; output faces
// 4 ints each, the fourth -1 for a triangle. Output arrays are allocated with new[] by Execute and
// freed by the caller with delete[].
#pragma once

#include "VyrInstantMeshes.h"
#include "VyrQelIMConfiguration.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

class VyrQelIMMesher
{
public:
  VyrQelIMMesher() = default;
  VyrQelIMMesher(const VyrQelIMMesher& other);
  VyrQelIMMesher& operator=(const VyrQelIMMesher& other);
  virtual ~VyrQelIMMesher() = default;

  void SetIMConfiguration(VyrQelIMConfiguration configuration) { _configuration = configuration; }
  void SetMeshSize(double size) { _meshSize = size; }
  // Kept; the run always gives the remesher 30 degrees.
  void SetCreaseAngle(double degrees) { _creaseAngle = degrees; }
  void SetNbSmoothPasses(int passes) { _smoothPasses = passes; }
  // 0 or 1 is stored and 1 returned; any other value is refused with -1.
  int SetExtrinsic(int extrinsic);
  int SetAlignToBoundaries(int align);

  // S_OK with the out counts and arrays set, or E_FAIL: bad counts or arrays, the third array missing
  // while extrinsic, no mesh size, a failed run or a result that the fans do not explain.
  HRESULT Execute(int nbVertices, int nbTriangles, const float* vertices, const int* triangles, const float* third,
                  int& outNbVertices, int& outNbFaces, float*& outVertices, int*& outFaces);

private:
  int ConvertInputMatricesIntoIMMatrices(int nbVertices, int nbTriangles, const float* vertices, const int* triangles,
                                         const float* third, VyrIMFaceMatrix& faces, VyrIMVertexMatrix& points,
                                         VyrIMVertexMatrix& thirdMatrix) const;
  int CreateIMMatrices(int nbVertices, int nbTriangles, const float* vertices, const int* triangles, const float* third,
                       VyrIMFaceMatrix& faces, VyrIMVertexMatrix& points, VyrIMVertexMatrix& thirdMatrix) const;
  int ExecuteInternal(VyrIMFaceMatrix faces, VyrIMVertexMatrix points, VyrIMVertexMatrix thirdMatrix,
                      VyrIMFaceMatrix& outFaces, VyrIMVertexMatrix& outPoints, VyrIMVertexMatrix& outThird) const;
  int ConvertIMMatricesIntoOutputMatrices(VyrIMFaceMatrix faces, VyrIMVertexMatrix points, VyrIMVertexMatrix thirdMatrix,
                                          int& outNbVertices, int& outNbFaces, float*& outVertices,
                                          int*& outFaces) const;

  // The fan collapse is checked on made-up results too.
  friend class VyrQelIMMesherFans;

  VyrQelCensusEntry _census{this, "VyrQelIMMesher"};
  VyrQelIMConfiguration _configuration = VyrQelIMFast;
  double _meshSize = -1.0;
  double _creaseAngle = 30.0;
  int _smoothPasses = 0;
  int _extrinsic = 0;
  int _alignToBoundaries = 1;
};

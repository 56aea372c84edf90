// The box mesher: meshes a box that the host gives by an origin and three edge vectors as six
// quadrangles, with one studio partition per corner, edge and face.
#pragma once

#include "VyrQelExtIRulesMesher.h"

class VyrEQelBoxMesher : public VyrQelExtIRulesMesher
{
  VYR_DECLARE_CLASS(VyrEQelBoxMesher)

public:
  VyrEQelBoxMesher();
  ~VyrEQelBoxMesher() override;

  HRESULT BeforeUpdating(VyrIQelMeshPart* part) override;
  HRESULT IsMeshingShapes(VyrIQelMeshPart* part, unsigned char& meshingShapes) override;
  HRESULT IsMeshingBodies(VyrIQelMeshPart* part, unsigned char& meshingBodies) override;
  HRESULT GetMeshedBodies(VyrIQelMeshPart* part, VyrQelListOfPath*& bodies) override;
  HRESULT Check(VyrIQelMeshPart* part) override;
  HRESULT Mesh(VyrIQelMeshPart* part) override;
  HRESULT GlobalMesh() override;
  HRESULT Initialize() override;
  HRESULT InitializeStudio() override;

  HRESULT ComputeBoxCorners();
  HRESULT BuildPartitions();

  // Corner numbers of each face, corners of each edge, edges of each face and their orientations.
  static const int FaceCorners[6][4];
  static const int EdgeCorners[12][2];
  static const int FaceEdges[6][4];
  static const int FaceEdgeOrientations[6][4];

private:
  double _corners[8][3] = {};
};

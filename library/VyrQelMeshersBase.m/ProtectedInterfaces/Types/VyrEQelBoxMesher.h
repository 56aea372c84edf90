// The box mesher: meshes a box that the host gives by an origin and three edge vectors as six
// quadrangles, with one studio partition per corner, edge and face.
#pragma once

#include "VyrQelExtIRulesMesher.h"

class VyrIQelStudio;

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

  // The global mesh of the meshers without topology (this one and the orphan mesher): the rules of
  // the first phase, the specifications, the mesh update, the optimisation and the export into the
  // part. The optimisation's result; `exported`, when given, receives the export's.
  static HRESULT ShortGlobalMesh(VyrIQelMeshPart* part, VyrIQelStudio* studio, HRESULT* exported = nullptr);

  // Corner numbers of each face, corners of each edge, edges of each face and their orientations.
  static const int FaceCorners[6][4];
  static const int EdgeCorners[12][2];
  static const int FaceEdges[6][4];
  static const int FaceEdgeOrientations[6][4];

private:
  double _corners[8][3] = {};
};

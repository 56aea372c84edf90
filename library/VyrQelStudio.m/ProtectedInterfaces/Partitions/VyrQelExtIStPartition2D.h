// The partition of a face (a domain of the topology): its mesh lies on the part of the
// tessellated support that its geometry names, which it activates before locating points. It
// gives its boundary as loops of bounding partitions, nodes or edges, the corners, angles and
// sides that structured meshers need, and quick answers about the shape of its mesh. Loops are
// one flat list with an array of loop starts closed by the list size; the caller frees the array.
#pragma once

#include "VyrQelExtIStPartition.h"
#include "VyrQelStFaceSeeds.h"

class VyrQelElement;
class VyrQelFace;
class VyrQelHashPTab;
class VyrQelMapPtrToPtr;

class VyrQelExtIStPartition2D : public VyrQelExtIStPartition
{
  VYR_DECLARE_CLASS(VyrQelExtIStPartition2D)

public:
  VyrQelExtIStPartition2D();
  ~VyrQelExtIStPartition2D() override;

  int GetDimension() const override { return 2; }
  HRESULT ComputeBox(VyrMathBox& box) override;
  HRESULT ComputeMeshArea(double& area) override;
  VyrQelPointOnSupport* CreatePoint() const override;
  bool IsADisc(int mode) const override;
  HRESULT LocateOnSupport(int mode) override;

  // Objects of one type of the bounding partitions, loop by loop.
  virtual HRESULT ComputeBoundaryComposition(VyrQelStTypeOfObject type, VyrQelStListOfObjects& list, int& nbLoops,
                                             int*& loopStart) const;
  // A studio face for a host face, made of existing studio nodes; null on failure.
  virtual VyrQelStFace* CreateFace(VyrQelFace* face);
  virtual VyrQelStObject* CreateElement(VyrQelElement* element);
  using VyrQelExtIStPartition::CreateElement;
  using VyrQelExtIStPartition::CreateFace;

  HRESULT ComputeSurface(double& area);
  HRESULT ComputeContours(VyrQelStListOfObjects& nodes, int& nbLoops, int*& loopStart);
  static HRESULT ComputeContours(VyrIQelStPartition* partition, const VyrQelStListOfObjects& faces,
                                 VyrQelStListOfObjects& nodes, int& nbLoops, int*& loopStart);
  static HRESULT ComputeEdgesContour(VyrIQelStPartition* partition, const VyrQelStStack& faces, int& nbLoops,
                                     VyrQelStListOfObjects& edges, int*& loopStart);
  static HRESULT ComputeHoleContours(VyrIQelStPartition* partition, VyrQelStListOfObjects& nodes, int& nbContours,
                                     int*& contourStart, unsigned char includeAll);
  HRESULT ComputeLayerNodes(VyrQelHashPTab*& table, int*& layerStart, int& nbLayers, unsigned char outerOnly);
  // Always E_FAIL: nothing is computed.
  HRESULT ComputeImageNodes(VyrIQelStPartition* partition, int mode, const VyrQelStListOfPartitions& partitions,
                            VyrQelHashPTab*& table, VyrQelStListOfObjects& objects);
  // The faces of the partition turned to agree with the support normal, from the first face that
  // has a normal; with `reverse` all of them turned over afterwards.
  static HRESULT OrientMeshFromSupport(VyrIQelStPartition* partition);
  static HRESULT OrientMeshFromSupport(VyrIQelStPartition* partition, unsigned char reverse);

  // Corners, angles and sides; angles in degrees.
  static HRESULT ComputeAngles(VyrIQelStPartition* partition, double step, int& nbLoops, int& nbAngles,
                               VyrQelStListOfPartitions& vertices, double*& angles);
  static HRESULT ComputeCracksAndBridges(VyrIQelStPartition* partition, int& nbBridges,
                                         VyrQelStListOfPartitions& cracks, VyrQelStListOfPartitions& bridges,
                                         VyrQelStListOfPartitions& touching);
  static HRESULT OrderByAngle(VyrIQelStPartition* partition, double step, int nbCorners,
                              VyrQelStListOfPartitions& corners, int reportErrors);
  static HRESULT OrderLoop(VyrIQelStPartition* partition, VyrQelStListOfPartitions& corners,
                           VyrQelStListOfPartitions& orderedEdges, int& nbSides, int*& sideStart, int*& orientation);
  static HRESULT ComputeCorners(VyrIQelStPartition* partition, int nbCorners, double step,
                                VyrQelStListOfPartitions& corners, int reportErrors);
  static HRESULT RecognizeRectangle(VyrIQelStPartition* partition, double step, double tolerance,
                                    unsigned char& isRectangle, VyrQelStListOfPartitions& corners);

  // Shape recognition and ordering.
  static int IsMappedMesh(VyrIQelStPartition* partition);
  static bool IsMappedMesh(VyrIQelStPartition* partition, const VyrQelStListOfPartitions& edges, int nbSides,
                           const int* sideStart, int& nbAlong, int& nbAcross);
  static bool IsMappedMeshTwoLoops(VyrIQelStPartition* partition, int& nbAlong, int& nbAcross);
  static bool IsMidPtMesh(VyrIQelStPartition* partition, int nbSides);
  // 4 pi area / perimeter^2: 1 for a disc; 0 for a face without perimeter.
  static HRESULT ComputeShapeFactor(VyrIQelStPartition* partition, double& factor);
  static HRESULT ComputeMinWidth(VyrIQelStPartition* partition, double size, double& width1, double& width2,
                                 VyrQelPointOnSupport* points[2]);
  static HRESULT SortPartitions(VyrQelStListOfPartitions& faces, const VyrRawCollint& cornerStart,
                                const VyrQelStListOfPartitions& corners, double* scores);

  double GetFaceSeedsInitialNumLayersFloat() const { return _FaceSeeds.InitialNumLayers; }
  void SetFaceSeedsInitialNumLayersFloat(double value) { _FaceSeeds.InitialNumLayers = value; }
  int GetFaceSeedsFinalNumLayers() const { return _FaceSeeds.FinalNumLayers; }
  void SetFaceSeedsFinalNumLayers(int value) { _FaceSeeds.FinalNumLayers = value; }
  int GetFaceSeedsIntproInitialVar() const { return _FaceSeeds.IntproInitialVar; }
  void SetFaceSeedsIntproInitialVar(int value) { _FaceSeeds.IntproInitialVar = value; }
  void ResetSeeds() { _FaceSeeds.Reset(); }

protected:
  void ActivateSupport() override;

private:
  VyrQelStFaceSeeds _FaceSeeds;
};

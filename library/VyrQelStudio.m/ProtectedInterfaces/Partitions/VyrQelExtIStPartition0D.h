// The partition of a vertex: it stands either on a modeller vertex or on a plain point (never
// both), with the support path of either. Its points on support are made on that vertex or
// point. `LocateOnSupport` has nothing to do and answers S_FALSE.
#pragma once

#include "VyrQelExtIStPartition.h"

class VyrMathPoint;
class VyrQelPath;
class VyrVertex;

class VyrQelExtIStPartition0D : public VyrQelExtIStPartition
{
  VYR_DECLARE_CLASS(VyrQelExtIStPartition0D)

public:
  VyrQelExtIStPartition0D();
  ~VyrQelExtIStPartition0D() override;

  int GetDimension() const override { return 0; }
  HRESULT SetGeometry(VyrQelTessGeometry* geometry) override;
  HRESULT LocateOnSupport(int mode) override;
  VyrQelPointOnSupport* CreatePoint() const override;
  HRESULT ComputeBox(VyrMathBox& box) override;
  HRESULT EstimateCenter(double center[3]) override;

  // A vertex partition holding a copy of `node`, initialised in `studio` without fathers; the
  // studio keeps it. `tag`, when given, is incremented and becomes the partition's tag.
  static HRESULT BuildPartition(VyrIQelStudio* studio, VyrQelStNode* node, VyrQelExtIStPartition0D*& partition,
                                unsigned int* tag);
  void SetGeometry(const double* point, VyrQelPath* path);
  void SetGeometry(VyrVertex* vertex, VyrQelPath* path);
  VyrVertex* GetVertex() const { return _Vertex; }
  VyrQelPath* GetPath() const { return _Path; }
  const VyrMathPoint* GetPoint() const { return _Point; }

private:
  VyrVertex* _Vertex = nullptr;
  VyrQelPath* _Path = nullptr;
  VyrMathPoint* _Point = nullptr;  // owned; the points made on it borrow it
};

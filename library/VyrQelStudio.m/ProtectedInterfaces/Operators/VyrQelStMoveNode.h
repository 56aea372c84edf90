// The move-node operator: moves one node by a displacement in safe steps, each no longer than the
// shortest edge ahead, keeping its elements oriented, and repairs the mesh around it after each
// step as its update mode asks (smoothing, swaps and merges in layers around the node).
//
// UpdateMesh is also the local repair that edits and specs run after they moved nodes themselves.
#pragma once

#include "VyrQelStOpStatus.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrIQelStudio;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStObject;

class VyrQelStMoveNode
{
public:
  using OpStatus = VyrQelStOpStatus;

  // The update mode of a move and of the local repair after an edit; all zero: no repair.
  struct Mode
  {
    std::int32_t _Passes = 0;           // repair passes per object
    std::int32_t _Freeze = 0;           // non-zero: the given objects stay frozen during the repair
    std::int32_t _SmoothingLayers = 0;  // node layers 0 .. s-1 are smoothed
    std::int32_t _SwapLayers = 0;       // edges at node layers 0 .. w are swapped when better
    std::int32_t _MergeLayers = 0;      // edges at node layers 0 .. m are merged when better
  };

  explicit VyrQelStMoveNode(VyrIQelStudio* studio);
  virtual ~VyrQelStMoveNode();
  VyrQelStMoveNode(const VyrQelStMoveNode&) = delete;
  VyrQelStMoveNode& operator=(const VyrQelStMoveNode&) = delete;

  void SetObject(VyrQelStNode* node);
  void SetMode(Mode mode) { _UpdateMode = mode; }
  // The displacement is a vector in millimetres.
  void SetDisplacement(const double displacement[3]);
  OpStatus TopologicalStatus();
  OpStatus GeometricalStatus();
  int Execute();
  HRESULT GetBestDirection(double direction[3], double& value, double& caracteristicLength,
                           VyrQelStQualityEvaluator::SmoothMode mode);
  const double* GetAchievedDisplacement() const { return _Achieved; }

  static int UpdateMesh(VyrIQelStudio* studio, VyrQelStListOfObjects& objects, Mode mode);
  static int UpdateMesh(VyrIQelStudio* studio, VyrQelStObject* object, Mode mode);
  static unsigned char IsRotateMeshAroundHole(VyrQelStNode* node);
  // Slides every node of the hole's contour along it by the displacement's share along the contour
  // at `node`. This operator moves each of them, so its update mode repairs the mesh after each step.
  HRESULT RotateMeshAroundHole(VyrQelStNode* node, const double displacement[3],
                               VyrQelStListOfObjects& movedNodes);

protected:
  void ComputeMargin();

private:
  double _Direction[3] = {0.0, 0.0, 0.0};
  double _Achieved[3] = {0.0, 0.0, 0.0};
  OpStatus _Status = VyrQelStOpNotComputed;
  std::unique_ptr<VyrQelStQualityEvaluator> _Evaluator;
  VyrQelStNode* _Node = nullptr;
  Mode _UpdateMode;
  std::unique_ptr<VyrQelStListOfObjects> _Elements;
  double _Margin = 0.0;
  std::int32_t _MarginKnown = 0;
  double _Length = 0.0;
  double _Moved = 0.0;
  double _OrientationTolerance = 1.01;
  VyrIQelStudio* _Studio = nullptr;
};

// Repairs inverted faces of a face partition before sweeping: the nodes of a face whose signed
// shape is bad are smoothed on their support until the face turns the right way.
#pragma once

#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelGeometricalEngine;
class VyrQelPointOnSupport;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStQualityEvaluator;
class VyrQelStSmooth;

class VyrQelStOrientationRepair
{
public:
  // A null studio is a fault of the caller (fatal error).
  explicit VyrQelStOrientationRepair(VyrIQelStudio* studio);
  virtual ~VyrQelStOrientationRepair();
  VyrQelStOrientationRepair(const VyrQelStOrientationRepair&) = delete;
  VyrQelStOrientationRepair& operator=(const VyrQelStOrientationRepair&) = delete;

  HRESULT Init();
  HRESULT SetFace(VyrQelStFace* face);
  HRESULT LoadGE();
  // 0 when a node moved, 1 when none did.
  HRESULT Execute();

  static HRESULT BuildQualityEvaluator(VyrIQelStudio* studio, VyrQelStQualityEvaluator*& evaluator);
  static HRESULT RepairOrientation(VyrIQelStPartition* partition);

private:
  std::unique_ptr<VyrQelStListOfObjects> _Nodes;
  VyrQelGeometricalEngine* _Engine = nullptr;
  std::unique_ptr<VyrQelGeometricalEngine> _TriangleEngine;
  std::unique_ptr<VyrQelGeometricalEngine> _QuadrangleEngine;
  VyrIQelStudio* _Studio = nullptr;
  std::unique_ptr<VyrQelStSmooth> _Smooth;
  std::unique_ptr<VyrQelStQualityEvaluator> _Evaluator;
  VyrQelStFace* _Face = nullptr;
  std::vector<VyrQelPointOnSupport*> _Points;  // the loaded face's node points, owned while loaded
  void ReleasePoints();
  // The corner values of the loaded face: positive where a corner turns with its support.
  bool IsInverted();
};

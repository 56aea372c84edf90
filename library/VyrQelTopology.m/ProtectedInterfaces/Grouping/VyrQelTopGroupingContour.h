// The work record of one contour of a simulated domain: the edge uses in contour order, cut into
// curves at corners, with the sampling and quality terms of the grouping's quality model.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelListOfTopologicalObject;
class VyrQelMapOfTopologicalObject;
class VyrQelTopDomainContour;
class VyrQelTopGroupingDomain;

class VyrQelTopGroupingContour
{
public:
  explicit VyrQelTopGroupingContour(VyrQelTopGroupingDomain* owner);
  VyrQelTopGroupingContour(const VyrQelTopGroupingContour&) = delete;
  VyrQelTopGroupingContour& operator=(const VyrQelTopGroupingContour&) = delete;
  ~VyrQelTopGroupingContour();

  // Appends all edge uses of the contour; null leaves the record empty (a chained contour).
  void SetDomainContour(VyrQelTopDomainContour* contour);
  HRESULT BuildCurves(int key);
  std::int16_t CheckContour(const VyrQelListOfTopologicalObject& removedEdges);
  HRESULT ComputeSampling(double meshSize, int& capacity, int& nbPoints, double*& points, double*& normals,
                          VyrQelMapOfTopologicalObject& cornerAngles, double angleTolerance);
  HRESULT ComputeQuality(double meshSize, int& nbPoints, int& nbCorners, double& termA, double& termB);
  void Dump(bool framed) const;

  VyrQelTopGroupingDomain* GetOwner() const { return _Owner; }
  VyrQelTopDomainContour* GetDomainContour() const { return _DomainContour; }
  VyrQelArrayOfPtr& GetEdgeUses() { return _EdgeUses; }
  std::int32_t GetNumberOfCurves() const { return _NumberOfCurves; }
  const std::int32_t* GetCurveStarts() const { return _CurveStarts; }

private:
  VyrQelTopGroupingDomain* _Owner = nullptr;
  VyrQelTopDomainContour* _DomainContour = nullptr;
  VyrQelArrayOfPtr _EdgeUses;
  std::int32_t _NumberOfCurves = 0;
  std::int32_t* _CurveStarts = nullptr;  // number of edge uses + 1 entries
};

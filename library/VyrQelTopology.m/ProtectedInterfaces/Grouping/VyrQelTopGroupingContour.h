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
  // Cuts the contour into curves at the vertices that do not carry the vertex key (the smooth
  // vertices carry it) and rotates it so that index 0 starts a curve. E_FAIL when the edge uses do
  // not chain into a closed contour.
  HRESULT BuildCurves(unsigned key);
  // The contour check's code, else 20 when an edge of the contour is among the removed ones, else 0.
  std::int16_t CheckContour(const VyrQelListOfTopologicalObject& removedEdges);
  // Appends samples (three doubles each) curve by curve; a capacity below 1 allocates 100 points.
  // The arrays come from malloc and belong to the caller.
  HRESULT ComputeSampling(double meshSize, double maxMeshSize, int& capacity, int& nbPoints, double*& points,
                          double*& normals, VyrQelMapOfTopologicalObject& cornerAngles, double angleTolerance,
                          unsigned char flag);
  // The two quality terms; a contour copied from a domain contour answers that contour's cache
  // unless recompute is asked.
  HRESULT ComputeQuality(unsigned key, int& nbPoints, int& nbCorners, double& termA, double& termB,
                         bool recompute, bool countByAngle);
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

// The work record of a simulated domain of the grouping: its contours (owned), the edges whose
// inactivation it simulates and the vertices the edit smooths away, and the sizes its quality uses.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelMapOfTopologicalObject;
class VyrQelTopGroupingContour;
class VyrQelTopGroupingSampleCache;
class VyrQelTopManager;

class VyrQelTopGroupingDomain
{
public:
  enum Type : std::int32_t {
    UnionOfDomains = 1,       // domains whose common edges are removed
    VerticesInactivated = 2,  // an existing domain after some of its vertices are inactivated
  };

  explicit VyrQelTopGroupingDomain(VyrQelTopManager* manager);
  VyrQelTopGroupingDomain(const VyrQelTopGroupingDomain&) = delete;
  VyrQelTopGroupingDomain& operator=(const VyrQelTopGroupingDomain&) = delete;
  ~VyrQelTopGroupingDomain();

  // The index of the contour, -1 for null or a duplicate.
  int AddContour(VyrQelTopGroupingContour* contour);
  HRESULT Set(Type type, double meshSize, double maxMeshSize, double cornerAngle,
              const VyrQelListOfTopologicalObject& removedEdges,
              const VyrQelListOfTopologicalObject& smoothVertices);
  HRESULT ComputeQuality(bool recompute, bool countCornersByAngle, int& nbCorners, double& quality);
  // The samples of the simulated contours and the angles at their vertices; the arrays come from
  // malloc and the caller frees them.
  HRESULT Sampling(int& nbPoints, double*& points, double*& normals, int& nbContours, int*& contourStarts,
                   VyrQelMapOfTopologicalObject& cornerAngles);
  void VisualizeQuality(std::uint32_t flags, void* object);

  double GetMeshSize() const { return _MeshSize; }
  double GetMaxMeshSize() const { return _MaxMeshSize; }
  double GetCornerAngle() const { return _CornerAngle; }
  VyrQelTopManager* GetManager() const { return _Manager; }
  const VyrQelArrayOfPtr& GetContours() const { return _Contours; }
  const VyrQelListOfTopologicalObject& GetRemovedEdges() const { return _RemovedEdges; }
  const VyrQelListOfTopologicalObject& GetSmoothVertices() const { return _SmoothVertices; }
  Type GetType() const { return _Type; }
  // The cache through which the contours are sampled; none by default.
  VyrQelTopGroupingSampleCache* GetSampleCache() const { return _SampleCache; }
  void SetSampleCache(VyrQelTopGroupingSampleCache* cache) { _SampleCache = cache; }

private:
  double _MeshSize = -1.0;
  double _MaxMeshSize = -1.0;
  double _CornerAngle = 30.0;  // degrees
  VyrQelTopManager* _Manager = nullptr;
  VyrQelArrayOfPtr _Contours;
  VyrQelListOfTopologicalObject _RemovedEdges;
  VyrQelListOfTopologicalObject _SmoothVertices;
  Type _Type = UnionOfDomains;
  VyrQelTopGroupingSampleCache* _SampleCache = nullptr;  // borrowed
};

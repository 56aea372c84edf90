// The projection of an outside CAD curve on the topology, and the edges made from it.
//
// The manager keeps its projections in one chain, newest first, holds the creation reference of
// each and releases them with the topology. A projection is valid while it has a CAD edge and a path
// and is not dead (destroyed, or its external edge suppressed); the capture operators reuse a valid projection of the same curve
// (IsSameProjection) rather than project again.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrEdge;
class VyrQelArrayOfPtr;
class VyrQelListOfTopologicalObject;
class VyrQelPath;
class VyrQelTessCurve;
class VyrQelTessSupport;
class VyrQelTopManager;

class VyrQelTopProjectCurve : public VyrBaseUnknown
{
public:
  // Takes one reference on the CAD edge and on the path when given.
  VyrQelTopProjectCurve(VyrQelTopProjectCurve* next, VyrQelTopManager* manager, int mode, VyrEdge* cadEdge,
                        VyrQelPath* path, double tolerance);
  ~VyrQelTopProjectCurve() override;

  VyrQelTopProjectCurve(const VyrQelTopProjectCurve&) = delete;
  VyrQelTopProjectCurve& operator=(const VyrQelTopProjectCurve&) = delete;

  VyrQelTopProjectCurve* GetNext() const { return _Next; }
  VyrQelTopManager* GetTopManager() const { return _Manager; }
  VyrEdge* GetVyrEdge() const { return _CadEdge; }
  VyrQelPath* GetPath() const { return _Path; }
  int GetMode() const { return _Mode; }
  double GetTolerance() const { return _Tolerance; }
  // Set by the destructor, and by the suppression of the external edge made from the projection;
  // a dead projection answers no CAD cell, no path and no edges.
  std::int32_t IsDead() const { return _Dead; }
  void SetDead(std::int32_t dead) { _Dead = dead; }

  // The same CAD edge on a path that matches this projection's path.
  bool IsSameProjection(VyrEdge* cadEdge, VyrQelPath* path) const;
  // Replaces the content of edges with the projection's edges; nothing for a dead projection.
  void GetEdges(VyrQelListOfTopologicalObject& edges);
  // The list that the projecting operator fills.
  VyrQelListOfTopologicalObject& Edges() { return *_Edges; }

  // Projects a CAD edge (through its path) or a tessellated curve on the support; solutions receives
  // at most maxSolutions arrays of projected curves.
  static HRESULT Project(VyrQelTessSupport* support, VyrEdge* cadEdge, VyrQelPath* path, VyrQelTessCurve* curve,
                         double tolerance, int projectionMode, VyrQelArrayOfPtr& solutions, int maxSolutions,
                         int option);

private:
  std::unique_ptr<VyrQelListOfTopologicalObject> _Edges;  // admits duplicates
  double _Tolerance = 0.0;
  VyrQelTopProjectCurve* _Next = nullptr;
  VyrQelTopManager* _Manager = nullptr;
  VyrEdge* _CadEdge = nullptr;  // referenced
  VyrQelPath* _Path = nullptr;  // referenced
  int _Mode = 0;
  std::int32_t _Dead = 0;
};

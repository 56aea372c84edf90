// The explicitation of the external edges of a topology (projected and captured curves): each one
// not yet explicit is made a chain of topological edges, then the leftovers are cleaned up.
// The tolerances derive from the topology size (0.005 of it, the intersection tolerance clamped
// into a range chosen by the size).
#pragma once

#include "VyrQelTopCurveExplicitation.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopEdgeExternal;
class VyrQelTopManager;

class VyrQelTopExternalCurveExplicitation : public VyrQelTopCurveExplicitation
{
public:
  VyrQelTopExternalCurveExplicitation(VyrQelTopManager* manager, unsigned char wideConfusion);
  ~VyrQelTopExternalCurveExplicitation() override;

  // Null leaves the list as it is; otherwise a clone replaces it. Returns 0.
  int SetExternalEdges(VyrQelListOfTopologicalObject* edges);
  // E_FAIL without manager or mesh specifications, E_INVALIDARG for null; S_OK with no path when
  // the edge is already explicit.
  HRESULT SetExternalEdge(VyrQelTopEdgeExternal* edge);
  HRESULT ExplicitExternalEdges(VyrQelListOfTopologicalObject* edges);
  // lengthTolerance is a length.
  static HRESULT CleanExternalCurveExplicitation(VyrQelTopManager* manager, double lengthTolerance);

  // The intersection tolerance range for a topology size.
  static void GetIntersectionToleranceRange(double topologySize, double& low, double& high);

private:
  VyrQelListOfTopologicalObject* _ExternalEdges = nullptr;  // owned; null: every external edge
};

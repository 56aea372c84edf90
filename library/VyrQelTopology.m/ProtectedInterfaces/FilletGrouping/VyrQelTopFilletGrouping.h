// The grouping of the fillets of a set of faces into their own domains. Only what the topology
// building calls is declared here.
#pragma once

#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopManagerAlgorithms;

class VyrQelTopFilletGrouping
{
public:
  VyrQelTopFilletGrouping() = default;
  VyrQelTopFilletGrouping(const VyrQelTopFilletGrouping&) = delete;
  VyrQelTopFilletGrouping& operator=(const VyrQelTopFilletGrouping&) = delete;
  virtual ~VyrQelTopFilletGrouping() = default;

  HRESULT Initialize(VyrQelTopManagerAlgorithms* algorithms);
  // The faces of one connected set, its activated boundary edges, its internal edges and the
  // inactivated edges on faces.
  HRESULT SetObjects(const VyrQelListOfTopologicalObject& faces,
                     const VyrQelListOfTopologicalObject& boundaryEdges,
                     const VyrQelListOfTopologicalObject& internalEdges,
                     const VyrQelListOfTopologicalObject& onFaceEdges);
  HRESULT Execute();
  // The domains of one fillet (or of a fillet rib and its neighbours) and their sizes, kept for the
  // 1D sub-geometries.
  HRESULT SetDomains(const VyrQelListOfTopologicalObject& domains);
  HRESULT ComputeDomainsData(int mode);
  // The 1D sub-geometries of the domains given, from the sizes computed for them.
  HRESULT Create1DSubGeometries();
  // Marks the fillets whose widths and radii fall in the ranges of the fillet rules, for the domains
  // given or for the whole topology, and prints those ranges. Reads no field of the object.
  HRESULT SearchFilletsInRules(VyrQelTopManagerAlgorithms* algorithms, const VyrQelListOfTopologicalObject* domains);

private:
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
};

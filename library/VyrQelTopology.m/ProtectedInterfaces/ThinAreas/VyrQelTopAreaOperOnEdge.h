// The base of the area operators whose candidates are edges (object kind 0). Beside the operator
// protocol it offers what the edge operators share: the sort metric of an edge from the thin areas
// on its two sides, the edges facing an edge across its thin areas, the edge that continues an edge
// through a vertex, and the growth of an edge to inactivate into the chain that must go with it.
// It makes no edit itself; while no manager is bound every service does nothing or answers no.
#pragma once

#include "VyrQelTopAreaOperator.h"

#include <cstdint>

class VyrQelListOfTopologicalObject;
class VyrQelTopAreaManager;
class VyrQelTopEdge;
class VyrQelTopVertex;

class VyrQelTopAreaOperOnEdge : public VyrQelTopAreaOperator
{
public:
  VyrQelTopAreaOperOnEdge(int operatorType, int objectKind);
  ~VyrQelTopAreaOperOnEdge() override;

  // The metric of the edge for the sort list of a step (configuration: the step's first
  // parameter), or -1.0 when the edge is not a candidate.
  double GetEdgeMetric(VyrQelTopEdge* edge, std::uint32_t configuration);
  // Empties both lists, then fills one per edge use of the edge with the edges that face it across
  // its thin areas.
  static void GetAreasAlongEdge(VyrQelTopEdge* edge, VyrQelTopAreaManager* manager,
                                VyrQelListOfTopologicalObject& firstFacing,
                                VyrQelListOfTopologicalObject& secondFacing);

  // Grows the edge to inactivate into the chain to inactivate with it, appended to edges; found
  // tells whether the chain could be grown; trustFreeOrInactive goes on to SearchProlongingEdge.
  virtual void ProlongInactivation(VyrQelTopEdge* edge, std::uint32_t configuration,
                                   VyrQelListOfTopologicalObject& edges, unsigned char& found,
                                   unsigned char trustFreeOrInactive);
  // Appends to edges at most two edges that continue the edge through the vertex. Uses the work
  // list as scratch and leaves it filled.
  virtual void SearchProlongingEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, std::uint32_t configuration,
                                    VyrQelListOfTopologicalObject& edges, unsigned char trustFreeOrInactive,
                                    unsigned char allowAligned, unsigned char requireCoverage);

  VyrQelTopEdge* GetCurrentEdge() const { return _CurrentEdge; }

protected:
  VyrQelTopEdge* _CurrentEdge = nullptr;  // the edge being treated, set by the operator's Reset
};

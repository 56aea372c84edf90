// A flat sheet built as far as its domains with a simplification manager ready on it, and the two
// sheets of the thin-area operator tests: a 40 x 0.4 sliver between two wide faces, and two 0.4 wide
// strips on either side of one 20 long edge.
#pragma once

#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

// The areas of a manager that are not deleted, in the manager's order.
inline std::vector<VyrQelTopArea*> LiveAreas(const VyrQelTopAreaManager& manager)
{
  std::vector<VyrQelTopArea*> live;
  for (VyrQelTopArea* area = manager.GetFirstArea(); area; area = area->GetNextArea())
    if (!area->IsDeleted())
      live.push_back(area);
  return live;
}

struct SimplificationSheet
{
  using Point = std::array<double, 3>;

  // With operatorsReachManager, the modifier's operators reach the manager through its own topology.
  SimplificationSheet(VyrBody_var body, double meshSize, double minSize, bool operatorsReachManager)
      : built(body, meshSize)
  {
    if (FAILED(built.built))
      return;
    if (operatorsReachManager)
      built.base.topology.SetAlgorithms(&built.algorithms);
    built.Manager().GetMeshSpecs()->SetSimplificationSize(minSize);
    manager = std::make_unique<VyrQelTopAreaManagerSimplification>(&built.algorithms);
    ready = SUCCEEDED(manager->Initialize());
  }

  // The thin areas as a run computes them.
  int Compute()
  {
    VyrQelListOfTopologicalObject excluded(1);
    int active = 0;
    manager->ComputeThinAreas(&excluded, active);
    return active;
  }
  std::vector<VyrQelTopArea*> LiveAreas() const { return ::LiveAreas(*manager); }

  // The straight active edge between two points, or null.
  VyrQelTopEdge* EdgeBetween(const Point& a, const Point& b)
  {
    const auto near = [](const VyrQelTopVertex* v, const Point& p) {
      double xyz[3] = {0.0, 0.0, 0.0};
      v->GetCoor(xyz);
      return std::hypot(xyz[0] - p[0], xyz[1] - p[1], xyz[2] - p[2]) < 1e-6;
    };
    for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (edge->IsActive() && start && end &&
          ((near(start, a) && near(end, b)) || (near(start, b) && near(end, a))))
        return edge;
    }
    return nullptr;
  }
  int Active(VyrQelTopologicalDimension dimension) { return built.Active(dimension); }
  VyrQelTopManager& Manager() { return built.Manager(); }

  VyrTestBuiltTopology built;
  std::unique_ptr<VyrQelTopAreaManagerSimplification> manager;
  bool ready = false;
};

// A 40 x 0.4 sliver face between two 10 wide faces.
inline VyrBody_var Sliver()
{
  return VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                        {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                        {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}});
}

// Two 0.4 wide strips on either side of the 20 long edge at y = 0, between two wide faces.
inline VyrBody_var TwinStrips()
{
  return VyrBodyBuilder::PolygonSheets({{{0, -10.4, 0}, {20, -10.4, 0}, {20, -0.4, 0}, {0, -0.4, 0}},
                                        {{0, -0.4, 0}, {20, -0.4, 0}, {20, 0, 0}, {0, 0, 0}},
                                        {{0, 0, 0}, {20, 0, 0}, {20, 0.4, 0}, {0, 0.4, 0}},
                                        {{0, 0.4, 0}, {20, 0.4, 0}, {20, 10.4, 0}, {0, 10.4, 0}}});
}

// The propagations alive now.
inline int Propagations() { return VyrQelTraceServices::GetCensusCount("VyrQelTopAreaPropagation"); }

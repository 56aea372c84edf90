// The activation of an inactive edge by the contours alone, the road an activation takes once the
// edge-activation algorithms have given up on a topology: the contour of the edge is merged with the
// contours it touches, cut in two where it joins one contour twice, and a loop edge separates what
// it encloses. Each result is compared with the algorithms' own on the same topology.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Segment = std::array<double, 4>;  // the ends of an edge: x, y of the first and of the second

// The closed edge of the topology that two faces share (its two ends one vertex), or the active edge
// between two points.
VyrQelTopEdge* EdgeOf(VyrQelTopManager& manager, const Segment& ends)
{
  if (ends[0] == ends[2] && ends[1] == ends[3])
  {
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      edge->GetCurrentVertices(first, second);
      if (edge->GetTag() != 0 && first && first == second && edge->GetNumberOfEdgeUse() == 2)
        return edge;
    }
    return nullptr;
  }
  return ActiveEdgeBetween(manager, ends[0], ends[1], ends[2], ends[3]);
}

// What a topology's active domains hold: for each, its faces and its active contours, sorted.
std::vector<std::pair<int, int>> Domains(VyrQelTopManager& manager)
{
  std::vector<std::pair<int, int>> domains;
  for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
    if (object->IsActive())
    {
      auto* domain = static_cast<VyrQelTopDomain*>(object);
      domains.emplace_back(domain->GetNumberOfFaces(1), domain->GetNumberOfActiveContour());
    }
  std::sort(domains.begin(), domains.end());
  return domains;
}

struct Case
{
  std::string name;
  std::function<VyrBody_var()> body;
  std::vector<std::array<double, 2>> joined;  // vertices inactivated first, each joining its two edges
  std::vector<Segment> inactivated;  // in turn, before the activation
  Segment activated;
  std::vector<std::pair<int, int>> domains;  // faces and active contours of each domain after it
};

// Two faces of a strip of three made one domain: the edge joins two points of one contour.
Case EdgeAcrossADomain()
{
  return {"edge across a domain",
          [] { return VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1); },
          {},
          {{30.0, 0.0, 30.0, 30.0}},
          {30.0, 0.0, 30.0, 30.0},
          {{1, 1}, {1, 1}, {1, 1}}};
}

// An edge across two squares, the right one holed: the hole stays with its face.
Case EdgeBesideAHole()
{
  return {"edge beside a hole",
          [] { return VyrBodyBuilder::RectangleGridWithHole(60.0, 30.0, 2, 1, 5.0); },
          {},
          {{30.0, 0.0, 30.0, 30.0}},
          {30.0, 0.0, 30.0, 30.0},
          {{1, 1}, {1, 2}}};
}

// A holed plate in two halves whose two cuts from the hole to the sides are switched off: one
// cut switched on again bridges the outer contour and the hole into one contour.
Case BridgeToAHole()
{
  return {"bridge to a hole",
          [] { return VyrBodyBuilder::HalvedRectangleWithHole(60.0, 30.0, 5.0); },
          {},
          {{0.0, 15.0, 25.0, 15.0}, {35.0, 15.0, 60.0, 15.0}},
          {0.0, 15.0, 25.0, 15.0},
          {{2, 1}}};
}

// The edges switched off, then `activated` switched on again with the algorithms enabled or not.
// With a step, the activation runs at that step (the inactivations at the topology's own).
std::vector<std::pair<int, int>> Activate(const Case& c, bool algorithms, bool& edgeActive, int step = -1)
{
  edgeActive = false;
  VyrTestBuiltTopology built(c.body(), 5.0);
  EXPECT_EQ(built.built, S_OK);
  if (FAILED(built.built))
    return {};
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopEdge* edge = nullptr;
  for (const auto& at : c.joined)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    EXPECT_EQ(built.modifier->InactivateVertex(VertexAt(manager, at[0], at[1]), wire, 1, nullptr), S_OK);
  }
  for (const Segment& ends : c.inactivated)
  {
    VyrQelTopEdge* inner = EdgeOf(manager, ends);
    EXPECT_NE(inner, nullptr) << ends[0] << " " << ends[1] << " " << ends[2] << " " << ends[3];
    if (!inner)
      return {};
    VyrQelTopDomain* merged = nullptr;
    EXPECT_EQ(built.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
    if (ends == c.activated)
      edge = inner;
  }
  EXPECT_NE(edge, nullptr);
  if (!edge)
    return {};
  built.algorithms.GetActivateEdgeAlgorithms()->SetEnabled(algorithms ? 1 : 0);
  if (step >= 0)
    manager.SetStep(static_cast<VyrQelSurfaceMeshStep>(step));
  VyrHandle<VyrQelTopOperActivateEdge> activate;
  activate.Attach(new VyrQelTopOperActivateEdge());
  activate->SetTopology(&built.topology);
  activate->SetEdge(edge, 0);
  EXPECT_EQ(activate->Execute(), S_OK);
  ExpectTopologySound(manager);
  edgeActive = edge->IsActive() != 0;
  return Domains(manager);
}
}  // namespace

TEST(ContourRoadActivation, TheContoursAloneCutMergeAndSeparateAsTheAlgorithmsDo)
{
  const std::vector<Case> cases = {
      EdgeAcrossADomain(),
      EdgeBesideAHole(),
      // Four squares made one domain through the four edges of their cross; one arm switched on
      // again hangs from the outer contour into the domain: the contours are merged, the domain stays.
      {"slit from the border",
       [] { return VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 2); },
       {},
       {{30.0, 0.0, 30.0, 15.0}, {30.0, 15.0, 30.0, 30.0}, {0.0, 15.0, 30.0, 15.0}, {30.0, 15.0, 60.0, 15.0}},
       {30.0, 0.0, 30.0, 15.0},
       {{4, 1}}},
      BridgeToAHole(),
      // A plate and the ring that fills its hole made one domain: the circle between them, one
      // loop edge once one of its two vertices is inactivated, switched on again separates the ring
      // from the holed plate.
      {"loop edge around a ring",
       [] { return VyrBodyBuilder::RectangleWithRing(60.0, 30.0, 10.0, 5.0); },
       {{40.0, 15.0}},
       {{0.0, 0.0, 0.0, 0.0}},
       {0.0, 0.0, 0.0, 0.0},
       {{1, 2}, {1, 2}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    bool byContours = false;
    bool byAlgorithms = false;
    const std::vector<std::pair<int, int>> contours = Activate(c, false, byContours);
    const std::vector<std::pair<int, int>> algorithms = Activate(c, true, byAlgorithms);
    EXPECT_TRUE(byContours);
    EXPECT_TRUE(byAlgorithms);
    EXPECT_EQ(contours, c.domains);
    EXPECT_EQ(algorithms, c.domains);
  }
}

// While the simplification runs, the contours are shared out as before: the cut keeps the ends of
// the activated edge, and a hole goes with the face that holds it.
TEST(ContourRoadActivation, WhileSimplifyingTheContoursAreSharedOutAsBefore)
{
  const std::vector<Case> cases = {
      EdgeAcrossADomain(),
      EdgeBesideAHole(),
      BridgeToAHole(),
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    bool active = false;
    EXPECT_EQ(Activate(c, false, active, VyrQelStepSimplificationRunning), c.domains);
    EXPECT_TRUE(active);
  }
}

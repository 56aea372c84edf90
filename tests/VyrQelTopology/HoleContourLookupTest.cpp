// The table of hole contours answers GetHoleContourContaining as the walk over the faces does, and
// the hole edges of the rules come the same, listed or handed out one by one.

#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelTopology.h"
#include "VyrQelExtITopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopHoleContourLookup.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
using Answers = std::vector<VyrQelTopFaceContour*>;

// The answers of every edge of the manager, in both modes, in the order of the edge list.
Answers AnswersOf(VyrQelTopManager& manager)
{
  Answers answers;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    for (int mode : {0, 1})
      answers.push_back(manager.GetHoleContourContaining(edge, mode));
  return answers;
}

// The vertices that split the circles in two go, so that each hole is one closed edge.
int JoinHoleHalves(BuiltPart& part)
{
  std::vector<VyrQelTopVertex*> joints;
  {
    VyrQelTopHoleContourLookup lookup(*part.Manager());
    for (VyrQelTopVertex* vertex = part.Manager()->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      VyrQelListOfTopologicalObject edges;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0x1, 0);
      if (vertex->IsActive() && vertex->GetDegree(0) == 2 && edges.Size() == 2 &&
          static_cast<VyrQelTopEdge*>(edges.GetFastAt(0))->GetHoleContourContaining())
        joints.push_back(vertex);
    }
  }
  int inactivated = 0;
  for (VyrQelTopVertex* vertex : joints)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    inactivated += SUCCEEDED(part.Algorithms()->GetModifier()->InactivateVertex(vertex, wire, 1, nullptr)) ? 1 : 0;
  }
  return inactivated;
}
}  // namespace

TEST(HoleContourLookup, AnswersAsTheWalkBeforeAndAfterTheHolesAreJoined)
{
  // Nine round holes, each circle in two edges until its two vertices go.
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithHoleGrid(3, 20.0, 6.0), 2.5);
  ASSERT_TRUE(SUCCEEDED(part.built) && part.Manager());
  VyrQelTopManager& manager = *part.Manager();
  ASSERT_GE(manager.GetStep(), VyrQelStepTopologyComputed);

  const Answers walked = AnswersOf(manager);
  std::set<VyrQelTopFaceContour*> holes(walked.begin(), walked.end());
  holes.erase(nullptr);
  EXPECT_EQ(holes.size(), 9u);
  std::vector<VyrQelTopVertex*> joints;
  {
    VyrQelTopHoleContourLookup lookup(manager);
    EXPECT_EQ(VyrQelTopHoleContourLookup::Of(&manager), &lookup);
    EXPECT_EQ(AnswersOf(manager), walked);
    {
      // An inner lookup on the same manager answers alike and hands back to the outer one.
      VyrQelTopHoleContourLookup inner(manager);
      EXPECT_EQ(VyrQelTopHoleContourLookup::Of(&manager), &inner);
      EXPECT_EQ(AnswersOf(manager), walked);
    }
    EXPECT_EQ(VyrQelTopHoleContourLookup::Of(&manager), &lookup);
    EXPECT_EQ(manager.GetHoleContourContaining(nullptr, 1), nullptr);
    for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      VyrQelListOfTopologicalObject edges;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0x1, 0);
      if (vertex->IsActive() && vertex->GetDegree(0) == 2 && edges.Size() == 2 &&
          static_cast<VyrQelTopEdge*>(edges.GetFastAt(0))->GetHoleContourContaining())
        joints.push_back(vertex);
    }
  }
  EXPECT_EQ(VyrQelTopHoleContourLookup::Of(&manager), nullptr);

  // The joints go, and the edges with them: a new lookup answers as the walk does on what is left.
  // Two a circle; once one has gone, the other holds the closed edge together and stays.
  ASSERT_EQ(joints.size(), 18u);
  int inactivated = 0;
  for (VyrQelTopVertex* vertex : joints)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    inactivated += SUCCEEDED(part.Algorithms()->GetModifier()->InactivateVertex(vertex, wire, 1, nullptr)) ? 1 : 0;
  }
  EXPECT_EQ(inactivated, 9);
  const Answers joined = AnswersOf(manager);
  EXPECT_NE(joined, walked);
  VyrQelTopHoleContourLookup lookup(manager);
  EXPECT_EQ(AnswersOf(manager), joined);
}

TEST(HoleContourLookup, TheRulesHoleEdgesAreHandedOutAsTheyAreListed)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithHoleGrid(3, 20.0, 6.0), 2.5);
  ASSERT_TRUE(SUCCEEDED(part.built) && part.Manager() && part.topology);
  auto* topology = dynamic_cast<VyrQelExtITopology*>(part.topology->GetImpl());
  if (!topology)
    topology = dynamic_cast<VyrQelExtITopology*>(part.topology);
  ASSERT_NE(topology, nullptr);
  const auto listed = [topology] {
    VyrQelListOfTopologicalObject edges;
    EXPECT_EQ(topology->GetRulesHoleEdges(edges), S_OK);
    return std::vector<VyrQelTopologicalObject*>(edges.begin(), edges.end());
  };
  const auto visited = [topology] {
    std::vector<VyrQelTopologicalObject*> edges;
    EXPECT_EQ(topology->VisitRulesHoleEdges([&edges](VyrQelTopEdge* edge) { edges.push_back(edge); }), S_OK);
    return edges;
  };
  // Each of the nine holes, joined into one closed edge, gives it under a simplification size.
  ASSERT_EQ(JoinHoleHalves(part), 9);
  part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(2.5);
  const std::vector<VyrQelTopologicalObject*> edges = listed();
  EXPECT_EQ(edges.size(), 9u);
  EXPECT_EQ(visited(), edges);
}

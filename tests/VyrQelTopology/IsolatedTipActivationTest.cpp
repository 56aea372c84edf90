// An isolated vertex of a domain that an activated edge cuts in two: the tip of a drill point, left
// alone in its domain once the cone's seams are gone, goes with the half that holds it.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double kWallBottom = 12.0 - 6.0;

// A 30 x 20 x 12 block with one blind Ø6 hole, 6 deep, ending in a 118° drill point.
VyrBody_var BlindBlock()
{
  VyrBodyBuilder::Hole hole;
  hole.x = 15.0;
  hole.y = 10.0;
  hole.diameter = 6.0;
  hole.depth = 6.0;
  hole.pointAngle = 118.0;
  return VyrBodyBuilder::DrilledBlock(30.0, 20.0, 12.0, {hole});
}

std::vector<VyrQelTopEdge*> EdgesAt(VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
  std::vector<VyrQelTopEdge*> result;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    result.push_back(edge);
  return result;
}

// The domains the vertex lies in, and whether every face of the one it lies in is below the hole's
// wall, a face of the drill point.
std::vector<VyrQelTopDomain*> DomainsOf(VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject domains;
  vertex->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
  domains.RemoveDuplicate();
  std::vector<VyrQelTopDomain*> result;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    result.push_back(domain);
  return result;
}

bool OnlyDrillPoint(VyrQelTopDomain* domain)
{
  int faces = 0;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(domain->GetFaces()))
  {
    ++faces;
    const VyrQelTessFace* tess = face->GetTessFace();
    for (int k = 0; tess && k < tess->GetNumberOfNodes(); ++k)
      if (tess->GetNodes()[k].Position()[2] > kWallBottom + 1e-6)
        return false;
  }
  return faces > 0;
}

VyrQelTopVertex* OtherEnd(VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex ? end : start;
}
}  // namespace

// With both seams of the drill point inactive its tip is an isolated vertex of the domain; with the
// rim between the point and the hole's wall inactive too, that domain holds the wall as well. The rim
// made active again cuts the domain between the wall and the point, and the tip, tested inside or
// outside of each new domain, stays isolated in the one that holds the point's faces alone.
TEST(IsolatedTipActivation, TheTipGoesWithTheHalfThatHoldsIt)
{
  BuiltPart part = BuiltPart::FromBody(BlindBlock(), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopVertex* tip = nullptr;
  for (VyrQelTopVertex* vertex = part.Manager()->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    if (vertex->IsSharpTip())
      tip = vertex;
  ASSERT_NE(tip, nullptr);
  VyrQelTopModifier* modifier = part.Algorithms()->GetModifier();
  const std::vector<VyrQelTopEdge*> seams = EdgesAt(tip);
  ASSERT_EQ(seams.size(), 2u);
  std::vector<VyrQelTopVertex*> feet;
  for (VyrQelTopEdge* seam : seams)
  {
    feet.push_back(OtherEnd(seam, tip));
    VyrQelTopDomain* domain = nullptr;
    ASSERT_TRUE(SUCCEEDED(modifier->InactivateEdge(seam, domain, 0, 1, nullptr)));
  }
  ASSERT_TRUE(tip->IsIsolatedInADomain());
  std::vector<VyrQelTopEdge*> rim;
  for (VyrQelTopEdge* edge : EdgesAt(feet[0]))
    if (OtherEnd(edge, feet[0]) == feet[1])
      rim.push_back(edge);
  ASSERT_EQ(rim.size(), 2u);
  for (VyrQelTopEdge* edge : rim)
  {
    VyrQelTopDomain* domain = nullptr;
    ASSERT_TRUE(SUCCEEDED(modifier->InactivateEdge(edge, domain, 0, 1, nullptr)));
  }
  ExpectTopologySound(*part.Manager());
  std::vector<VyrQelTopDomain*> domains = DomainsOf(tip);
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_FALSE(OnlyDrillPoint(domains[0]));

  for (VyrQelTopEdge* edge : rim)
    EXPECT_EQ(modifier->ActivateEdge(edge, 0), S_OK);
  ExpectTopologySound(*part.Manager());
  EXPECT_TRUE(tip->IsActive());
  EXPECT_TRUE(tip->IsIsolatedInADomain());
  domains = DomainsOf(tip);
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_TRUE(domains[0]->IsActive());
  EXPECT_TRUE(OnlyDrillPoint(domains[0]));
}

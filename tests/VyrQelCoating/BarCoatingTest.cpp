#include "CoatingFixture.h"
#include "VyrQelCoating1DMeshMethods.h"

#include "VyrBody.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrMathBox.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

// The end nodes of each bar, smallest tag first, as a set of distinct edges.
std::set<std::pair<int, int>> BarEdges(const std::vector<VyrQelElement*>& bars)
{
  std::set<std::pair<int, int>> edges;
  for (const VyrQelElement* bar : bars)
  {
    const int a = bar->GetNode(0)->GetTag();
    const int b = bar->GetNode(1)->GetTag();
    edges.emplace(std::min(a, b), std::max(a, b));
  }
  return edges;
}

HRESULT Coat(CoatingFixture& fixture, int type)
{
  VyrQelCoating1DMeshMethods bars(fixture.coat, &fixture.supports, type);
  return bars.RunMeshMethod();
}

// Associates an element edge of the support with the geometry of a cell of a body.
int Associate(CoatingFixture& fixture, VyrQelPath* path, VyrCell* cell, int element, int localEdge)
{
  VyrIQelAssociativity* associativity = fixture.support.manager->GetAssociativity();
  int identifier = 0;
  associativity->GetGeometryIdentifier(path, cell, identifier);
  const VyrQelEdge edge(fixture.support.elements[static_cast<std::size_t>(element)], localEdge);
  associativity->AssociateEdges(identifier, 1, &edge);
  return identifier;
}

// Whether the geometry of (path, cell) holds the element.
bool Holds(CoatingFixture& fixture, VyrQelPath* path, VyrCell* cell, const VyrQelElement* element)
{
  VyrQelListOfFEEntities entities;
  fixture.support.manager->GetAssociativity()->GetAssociatedEntities(path, cell, entities);
  for (const VyrQelFEEntities* set : entities)
    if (set->GetType() == VyrQelFEEntityType::Elements)
      for (int i = 0; i < set->GetNumberOfEntities(); ++i)
        if (set->GetElements()[i] == element)
          return true;
  return false;
}

// The wire's straight edge, the segment from the origin along x (its arc rises by 20).
VyrCell* StraightEdge(VyrBody* wire)
{
  VyrCell* segment = nullptr;
  for (int i = 1; i <= wire->GetNumberOfCells(1); ++i)
  {
    VyrMathBox box;
    wire->GetCell(1, i)->GetBoundingBox(box);
    if (box.GetHigh()[1] - box.GetLow()[1] < 1.0)
      segment = wire->GetCell(1, i);
  }
  return segment;
}

}  // namespace

TEST(BarCoating, GlobalTypesCoatTheEdgesTheyName)
{
  // Two quadrangles sharing one edge: 7 distinct edges, 6 of them free.
  const struct
  {
    int type;
    std::size_t bars;
    int touched;  // work value of both quadrangles
  } cases[] = {{1, 7, 1}, {2, 6, 1}, {3, 1, 1}, {6, 0, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.type);
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    EXPECT_EQ(Coat(fixture, c.type), S_OK);
    const std::vector<VyrQelElement*> bars = fixture.Coating();
    EXPECT_EQ(bars.size(), c.bars);
    EXPECT_EQ(BarEdges(bars).size(), c.bars);  // each edge once
    for (const VyrQelElement* bar : bars)
      EXPECT_EQ(bar->GetConnectivity()->GetName(), "BAR");
    if (c.type == 3)
    {
      ASSERT_EQ(bars.size(), 1u);  // the shared edge x = 1
      EXPECT_EQ(bars[0]->GetNode(0)->GetCoordinates()[0], 1.0);
      EXPECT_EQ(bars[0]->GetNode(1)->GetCoordinates()[0], 1.0);
    }
    for (const VyrQelElement* quad : fixture.support.elements)
      EXPECT_EQ(quad->GetWork(), c.touched);
  }
}

TEST(BarCoating, ConstrainedTypesFollowTheAssociativity)
{
  const VyrBody_var box = VyrTestBodies::Box();
  for (const int type : {4, 5})
  {
    SCOPED_TRACE(type);
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    VyrQelPath* path = fixture.BodyPath(box.Get());
    Associate(fixture, path, box->GetCell(1, 1), 0, 0);  // the bottom edge of the first quadrangle
    EXPECT_EQ(Coat(fixture, type), S_OK);
    const std::vector<VyrQelElement*> bars = fixture.Coating();
    EXPECT_EQ(bars.size(), type == 4 ? 1u : 6u);
    if (type == 4)
    {
      ASSERT_EQ(bars.size(), 1u);
      EXPECT_TRUE(Holds(fixture, path, box->GetCell(1, 1), bars[0]));  // linked to its CAD edge
    }
  }
}

TEST(BarCoating, QuadraticEdgesGiveBarsWithTheirMidSideNode)
{
  CoatingFixture fixture;
  fixture.TwoQuadrangles(/*quadratic=*/true);
  EXPECT_EQ(Coat(fixture, 1), S_OK);
  const std::vector<VyrQelElement*> bars = fixture.Coating();
  ASSERT_EQ(bars.size(), 7u);
  for (const VyrQelElement* bar : bars)
  {
    ASSERT_EQ(bar->GetConnectivity()->GetName(), "BAR3");
    const double* a = bar->GetNode(0)->GetCoordinates();
    const double* b = bar->GetNode(1)->GetCoordinates();
    const double* mid = bar->GetNode(2)->GetCoordinates();
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_DOUBLE_EQ(mid[axis], 0.5 * (a[axis] + b[axis]));
  }
}

TEST(BarCoating, RefusesAnUnknownTypeAndAnEmptySupport)
{
  {
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    EXPECT_EQ(Coat(fixture, 7), E_FAIL);
    EXPECT_TRUE(fixture.Coating().empty());
    EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0005"});
  }
  {
    CoatingFixture fixture;
    EXPECT_EQ(Coat(fixture, 1), E_FAIL);
    EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0002"});
  }
  {
    // Without a coating part or without supports there is nothing to coat.
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    VyrQelCoating1DMeshMethods noPart(nullptr, &fixture.supports, 1);
    EXPECT_EQ(noPart.RunMeshMethod(), E_FAIL);
    VyrQelCoating1DMeshMethods noSupports(fixture.coat, nullptr, 1);
    EXPECT_EQ(noSupports.RunMeshMethod(), E_FAIL);
    EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0002"});
    EXPECT_TRUE(fixture.Coating().empty());
  }
}

TEST(BarCoating, LocalSpecificationsIncludeAndExcludeGroupEdges)
{
  {
    // Included, with no global coating: the bottom edge of the first quadrangle only.
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    fixture.Specification(1, {fixture.EdgeGroup({{0, 0}})});
    EXPECT_EQ(Coat(fixture, 6), S_OK);
    EXPECT_EQ(BarEdges(fixture.Coating()), (std::set<std::pair<int, int>>{{1, 2}}));
  }
  {
    // Excluded from every edge: the other six.
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    fixture.Specification(2, {fixture.EdgeGroup({{0, 0}})});
    EXPECT_EQ(Coat(fixture, 1), S_OK);
    const auto edges = BarEdges(fixture.Coating());
    EXPECT_EQ(edges.size(), 6u);
    EXPECT_FALSE(edges.count({1, 2}));
  }
  {
    // The same group named twice: the last listed specification decides.
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    VyrQelPath* group = fixture.EdgeGroup({{0, 0}});
    fixture.Specification(2, {group});
    fixture.Specification(1, {group});
    EXPECT_EQ(Coat(fixture, 6), S_OK);
    EXPECT_EQ(fixture.Coating().size(), 1u);
  }
  {
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    fixture.Specification(3, {fixture.EdgeGroup({{0, 0}})});
    EXPECT_EQ(Coat(fixture, 1), E_FAIL);
    EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0001"});
    EXPECT_EQ(fixture.Coating().size(), 7u);  // the run goes on after the error
  }
}

TEST(BarCoating, ABarKeepsEveryGeometryOfItsEdge)
{
  // One edge on the twelve edges of a box: the bar is linked to all of them, past any fixed room.
  CoatingFixture fixture;
  fixture.TwoQuadrangles();
  const VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* path = fixture.BodyPath(box.Get());
  const int edges = box->GetNumberOfCells(1);
  ASSERT_EQ(edges, 12);
  for (int i = 1; i <= edges; ++i)
    Associate(fixture, path, box->GetCell(1, i), 0, 0);
  EXPECT_EQ(Coat(fixture, 4), S_OK);
  const std::vector<VyrQelElement*> bars = fixture.Coating();
  ASSERT_EQ(bars.size(), 1u);
  for (int i = 1; i <= edges; ++i)
    EXPECT_TRUE(Holds(fixture, path, box->GetCell(1, i), bars[0])) << "edge " << i;
}

TEST(BarCoating, IncludedChainsRunAlongTheirWire)
{
  // Two 25 x 10 quadrangles whose corners turn clockwise, so that their bottom edges run against x,
  // on the wire's first edge, the segment from the origin along x.
  const VyrBody_var wire = VyrTestBodies::Wire();
  VyrCell* segment = StraightEdge(wire.Get());
  ASSERT_NE(segment, nullptr);

  CoatingFixture fixture;
  fixture.support.Nodes({{0, 0, 0}, {25, 0, 0}, {50, 0, 0}, {0, 10, 0}, {25, 10, 0}, {50, 10, 0}});
  fixture.support.Element("QD4", {3, 4, 1, 0});
  fixture.support.Element("QD4", {4, 5, 2, 1});
  VyrQelPath* body = fixture.BodyPath(wire.Get());
  Associate(fixture, body, segment, 0, 2);
  Associate(fixture, body, segment, 1, 2);
  fixture.Specification(1, {fixture.CellPath(body, segment)});

  EXPECT_EQ(Coat(fixture, 6), S_OK);
  const std::vector<VyrQelElement*> bars = fixture.Coating();
  ASSERT_EQ(bars.size(), 2u);
  for (const VyrQelElement* bar : bars)
    EXPECT_LT(bar->GetNode(0)->GetCoordinates()[0], bar->GetNode(1)->GetCoordinates()[0]);
  // Head to tail: the first bar ends where the second starts.
  EXPECT_TRUE(bars[0]->GetNode(1) == bars[1]->GetNode(0) || bars[1]->GetNode(1) == bars[0]->GetNode(0));
}

TEST(BarCoating, ASingleIncludedEdgeRunsAlongItsWire)
{
  // One 25 x 10 quadrangle whose corners turn clockwise: its bottom edge, alone on the wire's
  // straight edge, runs against x; its bar runs the way the wire does.
  const VyrBody_var wire = VyrTestBodies::Wire();
  VyrCell* segment = StraightEdge(wire.Get());
  ASSERT_NE(segment, nullptr);

  CoatingFixture fixture;
  fixture.support.Nodes({{0, 0, 0}, {25, 0, 0}, {0, 10, 0}, {25, 10, 0}});
  fixture.support.Element("QD4", {2, 3, 1, 0});
  VyrQelPath* body = fixture.BodyPath(wire.Get());
  Associate(fixture, body, segment, 0, 2);
  fixture.Specification(1, {fixture.CellPath(body, segment)});

  EXPECT_EQ(Coat(fixture, 6), S_OK);
  const std::vector<VyrQelElement*> bars = fixture.Coating();
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_LT(bars[0]->GetNode(0)->GetCoordinates()[0], bars[0]->GetNode(1)->GetCoordinates()[0]);
}

TEST(BarCoating, ABranchingChainIsSplitAtItsThreeEdgeNode)
{
  // Three mesh edges on the wire's straight edge meet at (25, 0): two along x and a branch leaning
  // back to (10, 10). The node is not crossed, so each edge is a chain of its own, oriented by its
  // own projection: every bar runs the way x grows. Crossed, the branch would follow its neighbour
  // head to tail and run back against x.
  const VyrBody_var wire = VyrTestBodies::Wire();
  VyrCell* segment = StraightEdge(wire.Get());
  ASSERT_NE(segment, nullptr);

  CoatingFixture fixture;
  fixture.support.Nodes({{0, 0, 0}, {25, 0, 0}, {50, 0, 0}, {10, 10, 0}, {50, 10, 0}});
  fixture.support.Element("TR3", {0, 1, 3});
  fixture.support.Element("TR3", {1, 2, 4});
  VyrQelPath* body = fixture.BodyPath(wire.Get());
  Associate(fixture, body, segment, 0, 0);  // (0, 0) to (25, 0)
  Associate(fixture, body, segment, 0, 1);  // (25, 0) to (10, 10), the branch
  Associate(fixture, body, segment, 1, 0);  // (25, 0) to (50, 0)
  fixture.Specification(1, {fixture.CellPath(body, segment)});

  EXPECT_EQ(Coat(fixture, 6), S_OK);
  const std::vector<VyrQelElement*> bars = fixture.Coating();
  ASSERT_EQ(bars.size(), 3u);
  for (const VyrQelElement* bar : bars)
    EXPECT_LT(bar->GetNode(0)->GetCoordinates()[0], bar->GetNode(1)->GetCoordinates()[0])
        << "bar from node " << bar->GetNode(0)->GetTag() << " to " << bar->GetNode(1)->GetTag();
}

TEST(BarCoating, ConstrainedTypesWithoutAssociatedEdgesFailButStillCoat)
{
  // Nothing of the support is associated with a geometric edge: the constrained edge set cannot be
  // built, which is reported, and the extraction still runs with an empty constrained set.
  for (const auto& [type, bars] : std::vector<std::pair<int, std::size_t>>{{4, 0u}, {5, 7u}})
  {
    SCOPED_TRACE(type);
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    EXPECT_EQ(Coat(fixture, type), E_FAIL);
    EXPECT_EQ(fixture.ErrorKeys(), std::vector<std::string>{"CoatingERR_0003"});
    EXPECT_EQ(fixture.Coating().size(), bars);
  }
}

TEST(BarCoating, SupportElementsThatAreNoShellsAreSkipped)
{
  // A bar among the support elements: only the edges of the two quadrangles are coated, and the bar
  // lying on the outer edge x = 0 neither fails the run nor turns that edge into an inner one.
  for (const auto& [type, bars] : std::vector<std::pair<int, std::size_t>>{{1, 7u}, {2, 6u}, {3, 1u}})
  {
    SCOPED_TRACE(type);
    CoatingFixture fixture;
    fixture.TwoQuadrangles();
    fixture.support.Element("BAR", {0, 3});
    EXPECT_EQ(Coat(fixture, type), S_OK);
    EXPECT_TRUE(fixture.ErrorKeys().empty());
    EXPECT_EQ(fixture.Coating().size(), bars);
  }
}

TEST(BarCoating, AChainMeetingHeadToHeadStillRunsAlongItsWire)
{
  // Two mesh edges on the wire's straight edge that both start at (25, 0): the left quadrangle turns
  // clockwise, the right one counter-clockwise. The second edge met joins the chain reversed, so both
  // bars run the way x grows.
  const VyrBody_var wire = VyrTestBodies::Wire();
  VyrCell* segment = StraightEdge(wire.Get());
  ASSERT_NE(segment, nullptr);

  CoatingFixture fixture;
  fixture.support.Nodes({{0, 0, 0}, {25, 0, 0}, {50, 0, 0}, {0, 10, 0}, {25, 10, 0}, {50, 10, 0}});
  fixture.support.Element("QD4", {3, 4, 1, 0});  // bottom edge (25, 0) to (0, 0)
  fixture.support.Element("QD4", {1, 2, 5, 4});  // bottom edge (25, 0) to (50, 0)
  VyrQelPath* body = fixture.BodyPath(wire.Get());
  Associate(fixture, body, segment, 0, 2);
  Associate(fixture, body, segment, 1, 0);
  fixture.Specification(1, {fixture.CellPath(body, segment)});

  EXPECT_EQ(Coat(fixture, 6), S_OK);
  const std::vector<VyrQelElement*> bars = fixture.Coating();
  ASSERT_EQ(bars.size(), 2u);
  for (const VyrQelElement* bar : bars)
    EXPECT_LT(bar->GetNode(0)->GetCoordinates()[0], bar->GetNode(1)->GetCoordinates()[0])
        << "bar from node " << bar->GetNode(0)->GetTag() << " to " << bar->GetNode(1)->GetTag();
}

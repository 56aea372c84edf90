// Seam welds put on a mesh part as a host puts them, through a whole request of the surface mesher:
// the weld lines get the nodes their seed asks, the faces on both sides of a weld share them, two
// welds that cross share the node where they cross, and a weld that cannot be applied leaves the
// rest of the part meshed.
#include "VyrSurfaceMeshCheck.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMetaClass.h"
#include "VyrQelElement.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrObject.h"
#include "VyrIQelTopologyConnectionServices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using Point = std::vector<double>;
constexpr const char* kWeld = "VyrQelExternalCurveWeldLocalSpec";
constexpr const char* kWeldObject = "VyrQelExternalCurveWeldLocalSpec_Memory";
constexpr double kOnLine = 1e-3;

// A host's seam weld is a saved local specification, not one of memory: its late type is declared
// below the local specification itself, before the part's mesher makes one.
void DeclareWeldType()
{
  VyrMetaClass::LateType(kWeld, "VyrQelLocalSpecification");
  VyrMetaClass::LateType(kWeldObject, kWeld);
}
}  // namespace

// The weld's link to its geometry, as the host answers it: the cells of its "ConnectorList".
class VyrEQelTestWeldLink : public VyrIQelGeometryLink
{
  VYR_DECLARE_CLASS(VyrEQelTestWeldLink)

public:
  HRESULT GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths) override
  {
    count = 0;
    cells = nullptr;
    paths = nullptr;
    const VyrIQelLocalSpecification_var local(static_cast<VyrBaseUnknown*>(this));
    VyrQelListOfPath connectors;
    if (!local || FAILED(local->GetSupports("ConnectorList", connectors)))
      return E_FAIL;
    VyrIQelMeshPart* part = nullptr;
    if (FAILED(local->GetMeshPart(part)) || !part)
      return E_FAIL;
    VyrQelPath* support = part->GetSupport(1);
    part->Release();
    if (!support)
      return E_FAIL;
    // Cells of the part lie under the part's own support, as the topology knows it; cells of another
    // body under the connector's path.
    std::vector<std::pair<VyrCell*, VyrQelPath*>> pairs;
    for (int i = 1; i <= connectors.Size(); ++i)
      if (VyrQelPath* connector = connectors[i])
        for (VyrCell* cell : connector->GetCells())
        {
          VyrQelPath* path = cell->GetBody() == support->GetBody() ? support : nullptr;
          if (path)
            path->AddRef();
          else if (!(path = VyrQelPathServices::BuildSubPath(connector, cell)))
            continue;
          pairs.emplace_back(cell, path);
        }
    support->Release();
    if (pairs.empty())
      return E_FAIL;
    count = static_cast<int>(pairs.size());
    cells = new VyrCell*[pairs.size()];
    paths = new VyrQelPath*[pairs.size()];
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
      cells[i] = pairs[i].first;
      cells[i]->AddRef();
      paths[i] = pairs[i].second;  // the reference BuildSubPath gave
    }
    return S_OK;
  }
  HRESULT GetTopologicalObjects(VyrIQelLocalSpecification*, int& count, VyrQelTopologicalObject**& objects) override
  {
    count = 0;
    objects = nullptr;
    return E_FAIL;
  }
  HRESULT GetPartitions(VyrIQelLocalSpecification*, int& count, VyrIQelStPartition**& partitions) override
  {
    count = 0;
    partitions = nullptr;
    return E_FAIL;
  }
};

VYR_DEFINE_EXTENSION(VyrEQelTestWeldLink, VyrIQelGeometryLink, "VyrQelExternalCurveWeldLocalSpec_Memory");
VYR_REGISTER_BOA(VyrIQelGeometryLink, VyrEQelTestWeldLink);

namespace
{

// A part meshed by the host's surface mesher, with the specifications the test puts on its mesher.
class WeldedPart : public VyrTestHostPart
{
public:
  explicit WeldedPart(VyrBody_var body, double size = 5.0) : VyrTestHostPart(body, "welded", size) {}

  // The edges of the body whose middles lie on the segment from a to b.
  std::vector<VyrCell*> EdgesOn(const Point& a, const Point& b) const
  {
    std::vector<VyrCell*> edges;
    for (int i = 1; i <= Body()->GetNumberOfCells(1); ++i)
    {
      VyrCell* cell = Body()->GetCell(1, i);
      VyrMathBox box;
      cell->GetBoundingBox(box);
      const VyrMathPoint low = box.GetLow(), high = box.GetHigh();
      const Point middle = {0.5 * (low[0] + high[0]), 0.5 * (low[1] + high[1]), 0.5 * (low[2] + high[2])};
      if (OnSegment(middle, a, b))
        edges.push_back(cell);
    }
    return edges;
  }

  // The edges of the body whose boxes lie within the distance of a point.
  std::vector<VyrCell*> EdgesWithin(const Point& centre, double radius) const
  {
    std::vector<VyrCell*> edges;
    for (int i = 1; i <= Body()->GetNumberOfCells(1); ++i)
    {
      VyrCell* cell = Body()->GetCell(1, i);
      VyrMathBox box;
      cell->GetBoundingBox(box);
      const VyrMathPoint low = box.GetLow(), high = box.GetHigh();
      bool inside = true;
      for (const VyrMathPoint& corner : {low, high})
        inside = inside && std::hypot(corner[0] - centre[0], corner[1] - centre[1]) < radius * 1.5;
      if (inside)
        edges.push_back(cell);
    }
    return edges;
  }
  // The nodes on the circle of the radius about the centre (in z = 0).
  std::vector<Point> NodesAt(const Point& centre, double radius) const
  {
    std::vector<Point> at;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(Part()))
    {
      const double* p = node->GetCoordinates();
      if (std::fabs(std::hypot(p[0] - centre[0], p[1] - centre[1]) - radius) < kOnLine)
        at.push_back({p[0], p[1], p[2]});
    }
    return at;
  }
  // A specification of the late type on the part's mesher, on the given cells (none: no support).
  VyrIQelLocalSpecification* Add(const char* lateType, const std::vector<VyrCell*>& cells,
                                 const char* component = "Mesh")
  {
    if (std::string(lateType) == kWeld)
      DeclareWeldType();
    else
      VyrTestDeclareSpecificationType(lateType);
    VyrIQelLocalSpecification* spec = Create(lateType, component);
    if (spec && !cells.empty())
      AddSupport(spec, "ConnectorList", cells, /*throughConnector=*/false);
    return spec;
  }

  // A weld of the given element size on the edges of the segment, kept through the grouping.
  VyrIQelLocalSpecification* Weld(const Point& a, const Point& b, double size, int rows = 1,
                                  const char* component = "Mesh")
  {
    return Weld(EdgesOn(a, b), size, rows, component);
  }
  VyrIQelLocalSpecification* Weld(const std::vector<VyrCell*>& edges, double size, int rows = 1,
                                  const char* component = "Mesh")
  {
    EXPECT_FALSE(edges.empty());
    Add("VyrQelConstrainEdgeLocalSpec", edges);
    VyrIQelLocalSpecification* weld = Add(kWeld, edges, component);
    if (weld)
    {
      weld->SetAttribute("Type", 3);
      weld->SetAttribute("SizeValue", size);
      weld->SetAttribute("NbRows", rows);
    }
    return weld;
  }

  // A weld line laid on the part along the edges of another body.
  VyrIQelLocalSpecification* WeldLine(VyrBody_var line, double size, const std::vector<double>& heights)
  {
    std::vector<VyrCell*> cells;
    for (int i = 1; i <= line->GetNumberOfCells(1); ++i)
      cells.push_back(line->GetCell(1, i));
    VyrIQelLocalSpecification* weld = Add(kWeld, {});
    if (weld)
    {
      AddSupport(weld, "ConnectorList", line.Get(), cells);
      weld->SetAttribute("ToleranceValue", 0.5);
      weld->SetAttribute("SelfWelding", 1);
      weld->SetAttribute("BeforeSimplification", 1);
      weld->SetAttribute("Type", 3);
      weld->SetAttribute("SizeValue", size);
      weld->SetAttribute("NbRows", static_cast<int>(heights.size()) + 1);
      static const char* const names[] = {"Height1", "Height2", "Height3", "Height4"};
      for (std::size_t i = 0; i < heights.size() && i < 4; ++i)
        weld->SetAttribute(names[i], heights[i]);
    }
    return weld;
  }

  // The nodes beside the segment at the given distance from it (within its span).
  int NodesBeside(const Point& a, const Point& b, double distance) const
  {
    int count = 0;
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(Part()))
    {
      const double* p = node->GetCoordinates();
      const double t = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / length2;
      if (t <= 0.0 || t >= 1.0)
        continue;
      const double gap = std::hypot(a[0] + t * d[0] - p[0], a[1] + t * d[1] - p[1], a[2] + t * d[2] - p[2]);
      count += std::fabs(gap - distance) < 0.05 * distance ? 1 : 0;
    }
    return count;
  }
  // For every node strictly inside the segment, whether elements on both sides of it use the node.
  bool BothSidesShare(const Point& a, const Point& b) const
  {
    std::map<VyrQelNode*, int> sides;  // bit 1: left of a->b, bit 2: right
    for (VyrQelElement* element : VyrQelMeshPartElementIter(Part()))
    {
      double centre[3] = {0, 0, 0};
      const int n = element->GetNumberOfNodes();
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
          centre[k] += element->GetNode(i)->GetCoordinates()[k] / n;
      const double cross = (b[0] - a[0]) * (centre[1] - a[1]) - (b[1] - a[1]) * (centre[0] - a[0]);
      for (int i = 0; i < n; ++i)
      {
        const double* xyz = element->GetNode(i)->GetCoordinates();
        if (OnSegment({xyz[0], xyz[1], xyz[2]}, a, b))
          sides[element->GetNode(i)] |= cross > 0.0 ? 1 : 2;
      }
    }
    for (const auto& [node, side] : sides)
      if (side != 3)
        return false;
    return !sides.empty();
  }
};

// The values expected along a weld of length `length` with elements of `size`: the interior nodes.
std::vector<double> EvenNodes(double length, double size)
{
  std::vector<double> at;
  const int edges = static_cast<int>(std::lround(length / size));
  for (int i = 1; i < edges; ++i)
    at.push_back(i * length / edges);
  return at;
}

void ExpectNodesAt(const std::vector<double>& found, const std::vector<double>& expected)
{
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_NEAR(found[i], expected[i], kOnLine) << i;
}
}  // namespace

TEST(SeamWeldRequest, BothSidesOfTheWeldAndTwoCrossingWeldsShareItsNodes)
{
  // A 40 by 20 plate in four faces, its inner lines crossing at (20, 10), meshed at 5; the welds ask
  // for 2.5 along the vertical line and 2 along the horizontal one.
  WeldedPart part(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2));
  ASSERT_NE(part.Weld({20, 0, 0}, {20, 20, 0}, 2.5, 1, "Topology"), nullptr);
  ASSERT_NE(part.Weld({0, 10, 0}, {40, 10, 0}, 2.0, 1, "Topology"), nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  EXPECT_GT(part.Elements(), 0);

  ExpectNodesAt(part.NodesAlong({20, 0, 0}, {20, 20, 0}), EvenNodes(20.0, 2.5));
  ExpectNodesAt(part.NodesAlong({0, 10, 0}, {40, 10, 0}), EvenNodes(40.0, 2.0));
  EXPECT_TRUE(part.BothSidesShare({20, 0, 0}, {20, 20, 0}));
  EXPECT_TRUE(part.BothSidesShare({0, 10, 0}, {40, 10, 0}));

  // The next requests start from the topology and the mesh that the one before stored: each weld
  // keeps the element size it asks for, both sides still share its nodes, also where they cross. The
  // host's mesher object drops its specifications at the end of each request, so the host lays its
  // saved welds there again each time.
  for (int request = 2; request <= 3; ++request)
  {
    SCOPED_TRACE(request);
    ASSERT_NE(part.Weld({20, 0, 0}, {20, 20, 0}, 2.5, 1, "Topology"), nullptr);
    ASSERT_NE(part.Weld({0, 10, 0}, {40, 10, 0}, 2.0, 1, "Topology"), nullptr);
    bool replayed = false;
    ASSERT_TRUE(SUCCEEDED(part.Mesh(replayed))) << part.ReportedKeys();
    EXPECT_TRUE(replayed);
    ExpectNodesAt(part.NodesAlong({20, 0, 0}, {20, 20, 0}), EvenNodes(20.0, 2.5));
    ExpectNodesAt(part.NodesAlong({0, 10, 0}, {40, 10, 0}), EvenNodes(40.0, 2.0));
    EXPECT_TRUE(part.BothSidesShare({20, 0, 0}, {20, 20, 0}));
    EXPECT_TRUE(part.BothSidesShare({0, 10, 0}, {40, 10, 0}));
    EXPECT_EQ(part.NodesAt({20, 10, 0}, 0.0).size(), 1u);  // the crossing
  }
}

TEST(SeamWeldRequest, AWeldThroughTheVertexOfAnotherPutsItsNearestNodeThere)
{
  // On the 40 by 20 plate in four faces the weld along x = 20 asks for 3: 7 edges of 20/7. The
  // weld along y = 10 meets it at (20, 10), 10 along it, between its nodes at 60/7 and 80/7: the
  // nearer one, the lower on this tie, moves onto the vertex they share; the others stay.
  WeldedPart part(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2));
  ASSERT_NE(part.Weld({20, 0, 0}, {20, 20, 0}, 3.0, 1, "Topology"), nullptr);
  ASSERT_NE(part.Weld({0, 10, 0}, {40, 10, 0}, 2.0, 1, "Topology"), nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  std::vector<double> expected = EvenNodes(20.0, 3.0);
  expected[2] = 10.0;
  ExpectNodesAt(part.NodesAlong({20, 0, 0}, {20, 20, 0}), expected);
  ExpectNodesAt(part.NodesAlong({0, 10, 0}, {40, 10, 0}), EvenNodes(40.0, 2.0));
  EXPECT_TRUE(part.BothSidesShare({20, 0, 0}, {20, 20, 0}));
  EXPECT_TRUE(part.BothSidesShare({0, 10, 0}, {40, 10, 0}));
}

TEST(SeamWeldRequest, AWeldThatCannotBeAppliedLeavesThePartMeshed)
{
  // The same part with its vertical line kept, without weld.
  WeldedPart plain(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2));
  plain.Add("VyrQelConstrainEdgeLocalSpec", plain.EdgesOn({20, 0, 0}, {20, 20, 0}));
  ASSERT_TRUE(SUCCEEDED(plain.Mesh()));
  const int elements = plain.Elements();
  ASSERT_GT(elements, 0);

  struct Case
  {
    const char* name;
    bool support;
    int rows;
    double size;
  };
  for (const Case& c : {Case{"no support", false, 1, 2.5}, Case{"no row for the weld line", true, 0, 2.5},
                        Case{"more rows than heights", true, 9, 2.5}, Case{"a negative size", true, 1, -2.0}})
  {
    SCOPED_TRACE(c.name);
    WeldedPart part(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2));
    VyrIQelLocalSpecification* weld = nullptr;
    if (c.support)
      weld = part.Weld({20, 0, 0}, {20, 20, 0}, c.size, c.rows);
    else
    {
      part.Add("VyrQelConstrainEdgeLocalSpec", part.EdgesOn({20, 0, 0}, {20, 20, 0}));
      weld = part.Add(kWeld, {});
    }
    ASSERT_NE(weld, nullptr);
    if (!c.support)
    {
      weld->SetAttribute("Type", 3);
      weld->SetAttribute("SizeValue", c.size);
      weld->SetAttribute("NbRows", c.rows);
    }
    part.Mesh();
    EXPECT_EQ(part.Elements(), elements) << part.ReportedKeys();
  }
}

TEST(SeamWeldRequest, AWeldLineAcrossAFaceGetsItsNodesAndKeepsItsEnds)
{
  // A weld from (5, 7) to (35, 13) across a 40 by 20 plate meshed at 5, asking for 2.5 along it and
  // one row of height 1: 12 edges on its 30.59 of length, with a node at each end, and a row of
  // quadrangles along it on both sides.
  WeldedPart part(VyrBodyBuilder::Rectangle(40.0, 20.0));
  ASSERT_NE(part.WeldLine(VyrBodyBuilder::Polyline({{5.0, 7.0, 0.0}, {35.0, 13.0, 0.0}}), 2.5, {1.0}), nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  const Point start = {5.0, 7.0, 0.0}, end = {35.0, 13.0, 0.0};
  ExpectNodesAt(part.NodesAlong({4.9, 6.98, 0.0}, {35.1, 13.02, 0.0}),
                [] {
                  std::vector<double> at{std::hypot(0.1, 0.02)};
                  for (double x : EvenNodes(std::hypot(30.0, 6.0), 2.5))
                    at.push_back(x + std::hypot(0.1, 0.02));
                  at.push_back(std::hypot(30.0, 6.0) + std::hypot(0.1, 0.02));
                  return at;
                }());
  EXPECT_TRUE(part.BothSidesShare(start, end));
  // The row of height 1 on each side: a node beside each of the 11 inner weld nodes, on both sides.
  EXPECT_GE(part.NodesBeside(start, end, 1.0), 22);
}

// A weld line whose second curve lies 10 above the plate, beyond the tolerance, and that asks for no
// row: without its row count the specification stops before it reports the curve it could not
// project, while the curve on the plate keeps the nodes of its projection. With its row count the
// curve above is reported.
TEST(SeamWeldRequest, AWeldLineWithoutItsRowCountKeepsItsProjectionAndReportsNoCurve)
{
  for (const bool rowCount : {true, false})
  {
    SCOPED_TRACE(rowCount ? "a row count of no row" : "no row count");
    WeldedPart part(VyrBodyBuilder::Rectangle(40.0, 20.0));
    VyrBody_var above = VyrBodyBuilder::Polyline({{5.0, 15.0, 10.0}, {35.0, 15.0, 10.0}});
    VyrIQelLocalSpecification* weld = part.WeldLine(VyrBodyBuilder::Polyline({{5.0, 7.0, 0.0}, {35.0, 7.0, 0.0}}), 2.5, {});
    ASSERT_NE(weld, nullptr);
    part.AddSupport(weld, "ConnectorList", above.Get(), {above->GetCell(1, 1)});
    if (!rowCount)
      weld->SetAttribute("NbRows", 1.0);  // a count of another type is no count
    part.Mesh();
    EXPECT_GT(part.Elements(), 0);
    EXPECT_GE(part.NodesAlong({5.0, 7.0, 0.0}, {35.0, 7.0, 0.0}).size(), 5u);  // 30 long, meshed at 5 or finer
    EXPECT_EQ(part.ReportedKeys().find("TopologyERR_0011") != std::string::npos, rowCount) << part.ReportedKeys();
  }
}

TEST(SeamWeldRequest, APartitionThatTwoWeldsRunOverTakesOneNumberOfEdges)
{
  // On the 40 by 20 plate in four faces: one weld up the whole line x = 20 at 2.5 (4 edges on each
  // half), another along y = 10 from x = 0 and down the lower half of x = 20 at 2 (5 edges there).
  // The welds are the topology's, as a host lays them; the lower half takes the rounded mean, 5.
  WeldedPart part(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2));
  ASSERT_NE(part.Weld({20, 0, 0}, {20, 20, 0}, 2.5, 1, "Topology"), nullptr);
  std::vector<VyrCell*> bent = part.EdgesOn({0, 10, 0}, {20, 10, 0});
  for (VyrCell* edge : part.EdgesOn({20, 0, 0}, {20, 10, 0}))
    bent.push_back(edge);
  ASSERT_NE(part.Weld(bent, 2.0, 1, "Topology"), nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  ExpectNodesAt(part.NodesAlong({20, 0, 0}, {20, 10, 0}), EvenNodes(10.0, 2.0));
  ExpectNodesAt(part.NodesAlong({0, 10, 0}, {20, 10, 0}), EvenNodes(20.0, 2.0));
  EXPECT_EQ(part.NodesAlong({20, 10, 0}, {20, 20, 0}).size(), 2u);
  EXPECT_TRUE(part.BothSidesShare({20, 0, 0}, {20, 20, 0}));
}

TEST(SeamWeldRequest, ASharedPartitionGivesItsSurplusEdgesToANeighbourWithFewerOfItsOwn)
{
  // On the 20 by 60 plate in four faces: one weld up the whole line x = 10 at 15 (2 edges on each
  // half), another along y = 30 from x = 0 (5 edges) and down the lower half of x = 10 at 2 (15
  // edges there). The lower half takes (2 + 15) / 2 rounded, 9 edges: the second weld passes its 6
  // surplus edges to its neighbour across their common vertex, though the neighbour has only 5.
  WeldedPart part(VyrBodyBuilder::RectangleGrid(20.0, 60.0, 2, 2));
  ASSERT_NE(part.Weld({10, 0, 0}, {10, 60, 0}, 15.0, 1, "Topology"), nullptr);
  std::vector<VyrCell*> bent = part.EdgesOn({0, 30, 0}, {10, 30, 0});
  for (VyrCell* edge : part.EdgesOn({10, 0, 0}, {10, 30, 0}))
    bent.push_back(edge);
  ASSERT_NE(part.Weld(bent, 2.0, 1, "Topology"), nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  EXPECT_EQ(part.NodesAlong({10, 0, 0}, {10, 30, 0}).size(), 8u);
  EXPECT_EQ(part.NodesAlong({0, 30, 0}, {10, 30, 0}).size(), 10u);
  EXPECT_EQ(part.NodesAlong({10, 30, 0}, {10, 60, 0}).size(), 1u);
  EXPECT_TRUE(part.BothSidesShare({10, 0, 0}, {10, 60, 0}));
}

TEST(SeamWeldRequest, AWeldRoundAHoleClosesOnItsStartNode)
{
  // The hole of radius 10 at (50, 30) in a 100 by 60 plate, its circle in two edges, welded at 2: the
  // closed wire gets nodes every 2π·10/31 along the circle, and both its vertices stay on it.
  WeldedPart part(VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0));
  std::vector<VyrCell*> circle;
  for (VyrCell* edge : part.EdgesWithin({50, 30, 0}, 10.5))
    circle.push_back(edge);
  ASSERT_EQ(circle.size(), 2u);
  ASSERT_NE(part.Weld(circle, 2.0, 1, "Topology"), nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  const std::vector<Point> ring = part.NodesAt({50, 30, 0}, 10.0);
  const int edges = static_cast<int>(std::lround(2.0 * std::numbers::pi * 10.0 / 2.0));
  EXPECT_EQ(static_cast<int>(ring.size()), edges);
}

namespace
{
// A 100 x 60 sheet creased across at x = 20, 50 and 80 and along at y = 34, each crease turning by
// 14 degrees or more so that it stays an edge: the height is f(x) + g(y), f rising by a quarter of
// x from 20 to 50 and falling back to 80, g rising by a quarter of y beyond 34. A weld line at
// y = 30 with one row of 5, meshed at 5: the row's band reaches R = 5 + 0.7 · 0.9 · 5 = 8.15 from the
// line, so the crease along it, 4 away, lies inside the band and the creases across it cross it.
struct CreasedSheet
{
  static constexpr double kWeldY = 30.0;
  static constexpr double kAlongY = 34.0;
  static constexpr double kSlope = 0.25;
  static constexpr double kBand = 5.0 + 0.7 * 0.9 * 5.0;
  static constexpr double kXs[] = {0.0, 20.0, 50.0, 80.0, 100.0};

  static double Z(double x, double y)
  {
    const double f = x <= 20.0 ? 0.0 : x <= 50.0 ? kSlope * (x - 20.0) : x <= 80.0 ? kSlope * (80.0 - x) : 0.0;
    return f + (y > kAlongY ? kSlope * (y - kAlongY) : 0.0);
  }
  static Point At(double x, double y) { return {x, y, Z(x, y)}; }
  static VyrBody_var Body()
  {
    const double ys[] = {0.0, kAlongY, 60.0};
    std::vector<std::vector<std::array<double, 3>>> faces;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 2; ++j)
        faces.push_back({{kXs[i], ys[j], Z(kXs[i], ys[j])},
                         {kXs[i + 1], ys[j], Z(kXs[i + 1], ys[j])},
                         {kXs[i + 1], ys[j + 1], Z(kXs[i + 1], ys[j + 1])},
                         {kXs[i], ys[j + 1], Z(kXs[i], ys[j + 1])}});
    return VyrBodyBuilder::PolygonSheets(faces);
  }
  static VyrBody_var WeldLine()
  {
    std::vector<std::array<double, 3>> points;
    for (double x : kXs)
      points.push_back({x, kWeldY, Z(x, kWeldY)});
    return VyrBodyBuilder::Polyline(points);
  }
  // The distance from the weld line along the sheet, for a point beyond it.
  static double FromWeld(const Point& p)
  {
    return p[1] <= kAlongY ? p[1] - kWeldY
                           : kAlongY - kWeldY + (p[1] - kAlongY) * std::sqrt(1.0 + kSlope * kSlope);
  }
};
}  // namespace

// The interaction of the row with the creases, through a whole request: the crease along the weld
// leaves the band (no node stands on it between the creases across but where they cross it), those
// across are cut at the band's border and joined along it by a line of nodes at R within 0.05 of the
// mesh size; and the mesh is sound against the sheet: no broken element, no side of three elements,
// neighbours turned alike, its border on the sheet's and as long, every node on the sheet, the
// sheet's area covered.
TEST(SeamWeldRequest, AWeldRowClearsItsBandOfTheCreaseAlongItAndTheMeshIsSound)
{
  WeldedPart part(CreasedSheet::Body());
  ASSERT_NE(part.WeldLine(CreasedSheet::WeldLine(), 5.0, {5.0}), nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();

  int onCrease = 0;
  int onBorder = 0;
  for (const Point& p : part.Nodes())
  {
    if (p[0] < 20.5 || p[0] > 79.5)
      continue;
    if (std::fabs(p[1] - CreasedSheet::kAlongY) < kOnLine && std::fabs(p[0] - 50.0) > kOnLine)
      ++onCrease;
    if (p[1] > CreasedSheet::kWeldY && std::fabs(CreasedSheet::FromWeld(p) - CreasedSheet::kBand) < 0.05 * 5.0)
      ++onBorder;
  }
  EXPECT_EQ(onCrease, 0);
  EXPECT_GE(onBorder, 11);  // 60 long at 5 or finer, both ends included

  const VyrSurfaceReport report = VyrCheckSurfaceMesh(part.Part(), part.Body(), 0.1 * 5.0, 0.5 * 5.0);
  EXPECT_GT(report.elements, 0);
  EXPECT_EQ(report.broken, 0);
  EXPECT_EQ(report.overusedSides, 0);
  EXPECT_EQ(report.flippedSides, 0);
  EXPECT_EQ(report.nodesOffTheBody, 0);
  EXPECT_EQ(report.borderSidesOffTheBody, 0);
  // The sheet's faces lean by a quarter across x between 20 and 80, along y beyond 34, or both.
  const double lean = std::sqrt(1.0 + CreasedSheet::kSlope * CreasedSheet::kSlope);
  const double both = std::sqrt(1.0 + 2.0 * CreasedSheet::kSlope * CreasedSheet::kSlope);
  const double area = 40.0 * 34.0 + 60.0 * 34.0 * lean + 40.0 * 26.0 * lean + 60.0 * 26.0 * both;
  const double border = 2.0 * (40.0 + 60.0 * lean) + 2.0 * (34.0 + 26.0 * lean);
  EXPECT_NEAR(report.area, area, 0.01 * area);
  EXPECT_NEAR(report.borderLength, border, 0.01 * border);
}

// Rows whose heights are not all given are not laid: two rows asked with a second height of 0 leave
// the crease along the weld where it is, with its nodes, and the sheet is still meshed.
TEST(SeamWeldRequest, RowsWithAHeightMissingLeaveTheCreaseAlongTheWeld)
{
  WeldedPart part(CreasedSheet::Body());
  ASSERT_NE(part.WeldLine(CreasedSheet::WeldLine(), 5.0, {5.0, 0.0}), nullptr);
  part.Mesh();
  EXPECT_GT(part.Elements(), 0);
  int onCrease = 0;
  for (const Point& p : part.Nodes())
    onCrease += p[0] > 20.5 && p[0] < 79.5 && std::fabs(p[1] - CreasedSheet::kAlongY) < kOnLine &&
                        std::fabs(p[0] - 50.0) > kOnLine
                    ? 1
                    : 0;
  EXPECT_GE(onCrease, 8);  // the crease is 60 long between the creases across, meshed at 5
}

namespace
{
// A plate [0, 80] x [0, 60] folded by `angle` about a ridge through (crossX, kWeldY) that leans by
// `lean` from the y axis: the flat face at the left of the ridge, the folded one at its right.
struct FoldedPlate
{
  static constexpr double kWeldY = 14.0;
  static constexpr double kHeight = 60.0;
  double crossX, lean, angle;

  // The point (x, y) of the flat plate, folded when it lies at the right of the ridge.
  std::array<double, 3> Fold(double x, double y) const
  {
    const double d[3] = {std::sin(lean), std::cos(lean), 0.0};
    const double v[3] = {x - crossX, y - kWeldY, 0.0};
    const double along = v[0] * d[0] + v[1] * d[1];
    const double c = std::cos(angle), s = std::sin(angle);
    // The rotation about the ridge: v c + (d x v) s + d (d . v)(1 - c).
    const double dxv[3] = {d[1] * v[2] - d[2] * v[1], d[2] * v[0] - d[0] * v[2], d[0] * v[1] - d[1] * v[0]};
    std::array<double, 3> r{};
    for (int k = 0; k < 3; ++k)
      r[k] = v[k] * c + dxv[k] * s + d[k] * along * (1.0 - c);
    return {crossX + r[0], kWeldY + r[1], r[2]};
  }
  double RidgeX(double y) const { return crossX + (y - kWeldY) * std::tan(lean); }
  VyrBody_var Body() const
  {
    const double low = RidgeX(0.0), high = RidgeX(kHeight);
    return VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {low, 0, 0}, {high, kHeight, 0}, {0, kHeight, 0}},
                                          {{low, 0, 0}, Fold(80, 0), Fold(80, kHeight), {high, kHeight, 0}}});
  }
};

// A weld line with one row of height 1 across the fold of a plate meshed at 5, with the interaction
// solver switched off and the reconnection on. Rows that thin put every edge leaving the weld in
// their way: the fold's edge is cut at the rows' reach on both sides of the weld and its pieces
// inside are removed. Each piece left dangling already heads across the weld from its cut, so it
// keeps all of itself and its end is joined to the weld. 0 when the part meshed, the fold above the
// rows still holds its nodes, and both pieces were joined.
int WeldAcrossAFoldWithoutTheSolver()
{
  setenv("VyrQelNoFeatureInteraction", "1", 1);
  setenv("VyrQelSeamWeldReconnect", "1", 1);
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->SetActive(true);
  print->StartCapture();
  bool sound = false;
  {
    const FoldedPlate plate{41.0, 5.0 * std::numbers::pi / 180.0, std::numbers::pi / 4.0};
    WeldedPart part(plate.Body());
    part.WeldLine(VyrBodyBuilder::Polyline({{10.0, FoldedPlate::kWeldY, 0.0},
                                            {plate.crossX, FoldedPlate::kWeldY, 0.0},
                                            plate.Fold(70.0, FoldedPlate::kWeldY)}),
                  2.5, {1.0});
    const HRESULT meshed = part.Mesh();
    // The fold from y = 25 to 55 is 30.1 long: about six nodes at 5 while its edge is kept.
    int onFold = 0;
    for (const Point& node : part.Nodes())
      onFold += node[1] > 25.0 && node[1] < 55.0 && std::fabs(node[0] - plate.RidgeX(node[1])) < kOnLine &&
                        std::fabs(node[2]) < kOnLine
                    ? 1
                    : 0;
    sound = SUCCEEDED(meshed) && part.Elements() > 0 && onFold >= 5;
  }
  constexpr std::string_view kJoined = "VyrEQelTopologySpecProjectCurve::ReconnectedVertices: edge = ";
  int joined = 0;
  const std::string& capture = print->GetCapture();
  for (std::size_t at = capture.find(kJoined); at != std::string::npos; at = capture.find(kJoined, at + 1))
    ++joined;
  print->SetActive(false);
  return sound && joined == 2 ? 0 : 1;
}
}  // namespace

// The switches are read once per process, so the case runs in a process of its own.
TEST(SeamWeldRequestDeathTest, WithoutTheSolverAnEdgeCutAtTheRowsReachIsReconnectedToTheWeld)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(WeldAcrossAFoldWithoutTheSolver()), ::testing::ExitedWithCode(0), "");
}

namespace
{
// A sheet bent twice across a weld line, up a 35 degree strip 0.6 wide along the weld, meshed at 5
// with one row of height 3, the interaction solver off and the reconnection on. The weld runs along
// y = 14; its node at 30 along it lies inside the strip, 0.31 from the strip's first crossing and
// 0.29 from its second, so within a tenth of the mesh size of both. The rows' band, 7.5 on each
// side, takes its pieces off the second crossing, and each piece left hanging is tried from that
// node first: a join from the nearer end, the second crossing's foot, heads along the piece, so
// both pieces are joined there and the crossing runs through the band again with nodes on both
// sides of the weld. From the farther end the lower piece would find no join and hang.
int JoinsStartFromTheNearerEndOfAShortWeldEdge()
{
  setenv("VyrQelNoFeatureInteraction", "1", 1);
  setenv("VyrQelSeamWeldReconnect", "1", 1);
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->SetActive(true);
  print->StartCapture();
  constexpr double kWeldY = 14.0;
  constexpr double kSlope = 35.0 * std::numbers::pi / 180.0;
  constexpr double kFirst = 39.69, kAlong = 0.6;  // the strip's first crossing, its width along the weld
  const double second = kFirst + kAlong * std::cos(kSlope), rise = kAlong * std::sin(kSlope);
  const double end = second + 60.0 - (kFirst - 10.0) - kAlong;  // 60 along the weld
  int above = 0, below = 0;
  bool meshed = false;
  {
    WeldedPart part(VyrBodyBuilder::PolygonSheets(
        {{{0, 0, 0}, {kFirst, 0, 0}, {kFirst, 60, 0}, {0, 60, 0}},
         {{kFirst, 0, 0}, {second, 0, rise}, {second, 60, rise}, {kFirst, 60, 0}},
         {{second, 0, rise}, {80, 0, rise}, {80, 60, rise}, {second, 60, rise}}}));
    part.WeldLine(VyrBodyBuilder::Polyline({{10.0, kWeldY, 0.0}, {end, kWeldY, rise}}), 2.5, {3.0});
    meshed = SUCCEEDED(part.Mesh()) && part.Elements() > 0;
    // Nodes on the second crossing inside the band, clear of the weld and of the band's border.
    for (const Point& node : part.Nodes())
      if (std::fabs(node[0] - second) < kOnLine && std::fabs(node[2] - rise) < kOnLine)
      {
        above += node[1] > kWeldY + 1.0 && node[1] < kWeldY + 7.0 ? 1 : 0;
        below += node[1] < kWeldY - 1.0 && node[1] > kWeldY - 7.0 ? 1 : 0;
      }
  }
  constexpr std::string_view kJoined = "VyrEQelTopologySpecProjectCurve::ReconnectedVertices: edge = ";
  int joined = 0;
  const std::string& capture = print->GetCapture();
  for (std::size_t at = capture.find(kJoined); at != std::string::npos; at = capture.find(kJoined, at + 1))
    ++joined;
  print->SetActive(false);
  return meshed && joined == 2 && above > 0 && below > 0 ? 0 : 1;
}
}  // namespace

// The switches are read once per process, so the case runs in a process of its own.
TEST(SeamWeldRequestDeathTest, WithoutTheSolverAJoinStartsFromTheNearerEndOfAShortWeldEdge)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(JoinsStartFromTheNearerEndOfAShortWeldEdge()), ::testing::ExitedWithCode(0), "");
}

TEST(SeamWeldRequest, AWeldBesideAnotherTakesTheStretchAlongsideItAsARange)
{
  // Welds on the bottom side of a 60 by 20 plate, asking for 5, and on the lower side of a hole 3
  // above it, from x = 10 to 44.5, asking for 4. The stretch of the bottom weld alongside the
  // other runs between the points beside its ends, though the curves come within the search
  // distance of each other farther out: the nodes at 10 and 45 nearest those points move onto them
  // and the six between move a third of the way towards even spacing. The hole's weld is covered
  // whole and keeps its own spacing. A third weld on the upper side of the hole, from x = 18 to 34,
  // lies beside shorter stretches inside those: they give way, and nothing changes.
  std::vector<double> bottom = EvenNodes(60.0, 5.0);  // bottom[k] is node k + 1
  const double step = (44.5 - 10.0) / 7.0;
  for (int i = 1; i < 7; ++i)
    bottom[static_cast<std::size_t>(1 + i)] =
        (2.0 * bottom[static_cast<std::size_t>(1 + i)] + 10.0 + i * step) * 0.33333333;
  bottom[8] = 44.5;
  for (const bool third : {false, true})
  {
    SCOPED_TRACE(third);
    WeldedPart part(VyrBodyBuilder::RectangleWithPolygonHole(
        60.0, 20.0, {{10.0, 3.0}, {44.5, 3.0}, {34.0, 6.0}, {18.0, 6.0}}));
    ASSERT_NE(part.Weld({0, 0, 0}, {60, 0, 0}, 5.0, 1, "Topology"), nullptr);
    // Made before the weld below it, so that its stretch on the bottom weld comes first and is
    // replaced, while on the hole's lower side it comes after the whole one and is dropped.
    if (third)
    {
      ASSERT_NE(part.Weld({18, 6, 0}, {34, 6, 0}, 3.0, 1, "Topology"), nullptr);
    }
    ASSERT_NE(part.Weld({10, 3, 0}, {44.5, 3, 0}, 4.0, 1, "Topology"), nullptr);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    ExpectNodesAt(part.NodesAlong({0, 0, 0}, {60, 0, 0}), bottom);
    ExpectNodesAt(part.NodesAlong({10, 3, 0}, {44.5, 3, 0}), EvenNodes(34.5, 4.0));
  }
}

TEST(SeamWeldRequest, TwoWiresOfOneWeldSideBySideCoverRangesOfOneParity)
{
  // One weld, asking for 5, on the bottom side of a 60 by 20 plate and on the lower side of a hole 3
  // above it, from x = 12.4 to 44.5: the bottom's nodes at 10 and 45 nearest the points beside the
  // hole side's ends would cover 7 intervals where the hole side has 6. The bottom's start lies
  // farthest from its node: it moves past the middle of its interval, towards 15, so that the bottom
  // covers 6 too. The node at 15 moves onto it and the five after it move a third of the way towards
  // even spacing up to 44.5; the hole side keeps its own spacing.
  WeldedPart part(VyrBodyBuilder::RectangleWithPolygonHole(
      60.0, 20.0, {{12.4, 3.0}, {44.5, 3.0}, {34.0, 6.0}, {18.0, 6.0}}));
  std::vector<VyrCell*> edges = part.EdgesOn({0, 0, 0}, {60, 0, 0});
  for (VyrCell* edge : part.EdgesOn({12.4, 3, 0}, {44.5, 3, 0}))
    edges.push_back(edge);
  ASSERT_EQ(edges.size(), 2u);
  ASSERT_NE(part.Weld(edges, 5.0, 1, "Topology"), nullptr);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();

  std::vector<double> bottom = EvenNodes(60.0, 5.0);  // bottom[k] is node k + 1
  const double start = 12.5 + 0.001 * 5.0;
  const double step = (44.5 - start) / 6.0;
  bottom[2] = start;
  for (int i = 1; i < 6; ++i)
    bottom[static_cast<std::size_t>(2 + i)] =
        (2.0 * bottom[static_cast<std::size_t>(2 + i)] + start + i * step) / 3.0;
  bottom[8] = 44.5;
  ExpectNodesAt(part.NodesAlong({0, 0, 0}, {60, 0, 0}), bottom);
  ExpectNodesAt(part.NodesAlong({12.4, 3, 0}, {44.5, 3, 0}), EvenNodes(32.1, 5.0));
}

TEST(SeamWeldRequest, TwoWeldsWhollyOverOneEdgeTakeTheCountOfTheFirst)
{
  // On the 40 by 20 plate in two faces, two welds over the whole line x = 20 and nothing else: one at
  // 2.5 (8 edges), the other at 5 (4 edges). A weld made only of shared partitions imposes its own
  // count on them, with no mean: the first weld's count stands, and the other weld inserts or
  // removes nodes to match it, spaced evenly.
  for (const bool finerFirst : {true, false})
  {
    SCOPED_TRACE(finerFirst);
    WeldedPart part(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 1));
    const std::vector<double> sizes =
        finerFirst ? std::vector<double>{2.5, 5.0} : std::vector<double>{5.0, 2.5};
    for (const double size : sizes)
    {
      ASSERT_NE(part.Weld({20, 0, 0}, {20, 20, 0}, size, 1, "Topology"), nullptr);
    }
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    ExpectNodesAt(part.NodesAlong({20, 0, 0}, {20, 20, 0}), EvenNodes(20.0, sizes.front()));
    EXPECT_TRUE(part.BothSidesShare({20, 0, 0}, {20, 20, 0}));
  }
}

namespace
{
// A connection between the sides that the test names: the weld line on the first, another line on the
// second. With one side it is laid along guides, with the geometry value, kind and flag the test sets.
class TwoSidedConnection final : public VyrIQelTopologyConnectionServices
{
public:
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelTopologyConnectionServices || iid == IID_VyrBaseUnknown)
    {
      AddRef();
      *out = static_cast<VyrIQelTopologyConnectionServices*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The sides hold the connector's paths, which hold this connection: the test forgets them at its end.
  void SetSides(VyrQelPath* first, VyrQelPath* second)
  {
    for (VyrQelListOfPath& side : _sides)
      side.RemoveAll();
    if (first)
      _sides[0].Append(first);
    if (second)
      _sides[1].Append(second);
  }
  void SetFirstSide(const VyrQelListOfPath& first) { _sides[0] = first; }
  unsigned char IsSelfWelded() override { return 0; }
  int IsConnectionValid() override { return 1; }
  HRESULT GetConnectorSupports(VyrBaseUnknown*, VyrQelListOfPath&, VyrQelPath*, int&) override { return E_NOTIMPL; }
  void SetGuided(double value, int kind, int flag)
  {
    _value = value;
    _kind = kind;
    _flag = flag;
  }
  HRESULT GetConnectorSupports(VyrQelPath*, int& count, VyrQelListOfPath supports[2]) override
  {
    count = _sides[1].IsEmpty() ? 1 : 2;
    for (int s = 0; s < 2; ++s)
      supports[s] = _sides[s];
    return S_OK;
  }
  HRESULT GetConnectorSides(VyrQelPath*, int&, VyrQelListOfPath[2]) override { return E_NOTIMPL; }
  HRESULT ComputeConnectorSupports(VyrBaseUnknown*, VyrQelListOfPath supports[2], VyrQelPath* connector,
                                   int& count) override
  {
    return GetConnectorSupports(connector, count, supports);
  }
  HRESULT GetConnectorGeometry(VyrQelPath*, VyrQelListOfPath& guides, VyrQelListOfPath[2], double& value) override
  {
    guides.RemoveAll();
    value = _value;
    return S_OK;
  }
  HRESULT SimulateSeeding(VyrBaseUnknown*, VyrIQelMeshPart*, VyrQelListOfFEEntities**&, VyrQelGeomWire**&, int*&,
                          int&) override
  {
    return E_NOTIMPL;
  }
  HRESULT GetConnectorParameters(int&, int& kind, int& flag, double&, double&) override
  {
    kind = _kind;
    flag = _flag;
    return S_OK;
  }
  HRESULT GetMeshPartContext(VyrIQelMeshPart*, VyrBaseUnknown*&) override { return E_NOTIMPL; }
  HRESULT GetParentMeshParts(VyrIQelMeshPart*, VyrQelListOfMeshPart&) override { return E_NOTIMPL; }
  HRESULT ClassifyConnector(VyrQelPath*, VyrQelListOfPath&, int&) override { return E_NOTIMPL; }
  HRESULT GetRowDescription(int&, int&, int&, double&, double&) override { return E_NOTIMPL; }

private:
  VyrQelListOfPath _sides[2];
  double _value = 0.0;
  int _kind = 0, _flag = 0;
};
}  // namespace

TEST(SeamWeldRequest, AWeldLineBetweenTwoSidesTakesItsNodeCountFromTheirMeanLength)
{
  // A weld line 30 long across a 40 by 20 plate, laid by a connection whose other side is a line 50
  // long off the plate: at 2.5 the line takes the number of the sides' mean length, 40, so 16 edges in
  // place of the 12 of its own length.
  WeldedPart part(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrBody_var line = VyrBodyBuilder::Polyline({{5.0, 10.0, 0.0}, {35.0, 10.0, 0.0}});
  VyrBody_var other = VyrBodyBuilder::Polyline({{0.0, 30.0, 0.0}, {50.0, 30.0, 0.0}});
  auto* connection = new TwoSidedConnection();
  auto* lineBody = new VyrQelPath();
  lineBody->SetBody(line.Get());
  VyrQelPath* connector = lineBody->Clone();
  connector->AddObject(connection);
  connector->SetCells({line->GetCell(1, 1)});
  // The weld's own side is the path its link gives for the line's edge.
  VyrQelPath* own = VyrQelPathServices::BuildSubPath(connector, line->GetCell(1, 1));
  auto* otherSide = new VyrQelPath();
  otherSide->SetBody(other.Get());
  otherSide->SetCells({other->GetCell(1, 1)});
  connection->SetSides(own, otherSide);

  VyrIQelLocalSpecification* weld = part.Add(kWeld, {});
  ASSERT_NE(weld, nullptr);
  VyrQelListOfPath connectors;
  connectors.Append(connector);
  ASSERT_EQ(weld->AddSupports("ConnectorList", connectors), S_OK);
  weld->SetAttribute("ToleranceValue", 0.5);
  weld->SetAttribute("SelfWelding", 1);
  weld->SetAttribute("BeforeSimplification", 1);
  weld->SetAttribute("Type", 3);
  weld->SetAttribute("SizeValue", 2.5);
  weld->SetAttribute("NbRows", 1);
  const HRESULT meshed = part.Mesh();
  EXPECT_TRUE(SUCCEEDED(meshed)) << part.ReportedKeys();
  if (SUCCEEDED(meshed))
    ExpectNodesAt(part.NodesAlong({5.0, 10.0, 0.0}, {35.0, 10.0, 0.0}), EvenNodes(30.0, 30.0 / 16.0));

  connection->SetSides(nullptr, nullptr);
  otherSide->Release();
  own->Release();
  connector->Release();
  connection->Release();
  lineBody->Release();
}

namespace
{
// A regular polygon of 36 sides about (20, 10), closed on its first point.
VyrBody_var Ring(double radius)
{
  std::vector<std::array<double, 3>> points;
  for (int i = 0; i <= 36; ++i)
  {
    const double a = 2.0 * std::numbers::pi * (i % 36) / 36.0;
    points.push_back({20.0 + radius * std::cos(a), 10.0 + radius * std::sin(a), 0.0});
  }
  return VyrBodyBuilder::Polyline(points);
}

// A connector path on the cells of the body, its leaf the connection.
VyrQelPath* ConnectorOn(VyrBody* body, VyrBaseUnknown* connection)
{
  auto* bodyPath = new VyrQelPath();
  bodyPath->SetBody(body);
  VyrQelPath* connector = bodyPath->Clone();
  bodyPath->Release();
  connector->AddObject(connection);
  std::vector<VyrCell*> cells;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
    cells.push_back(body->GetCell(1, i));
  connector->SetCells(cells);
  return connector;
}
}  // namespace

// The topology's weld built from a specification whose connections name their sides: a two-sided
// connection gives the cells of one side a node count from both sides, and for two closed sides the
// curve half-way between them; a connection laid along guides gives its cells a multiplicity.
TEST(SeamWeldRequest, TheTopologyWeldOfAConnectionKnowsItsSidesAndTheirMiddle)
{
  WeldedPart part(VyrBodyBuilder::Rectangle(40.0, 20.0));
  // The part's topology, built by its mesher as a request does before it meshes.
  void* found = nullptr;
  ASSERT_TRUE(SUCCEEDED(part.Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) && found);
  auto* mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  struct MesherRelease
  {
    VyrIQelAdvancedMesher* mesher;
    ~MesherRelease()
    {
      mesher->Remove();
      mesher->Release();
    }
  } releaseMesher{mesher};
  ASSERT_EQ(mesher->Init(part.Part()), S_OK);
  ASSERT_EQ(mesher->BuildSupport(0, 0), S_OK);
  VyrBody_var inner = Ring(5.0);
  VyrBody_var outer = Ring(7.0);
  ASSERT_NE(inner.Get(), nullptr);
  ASSERT_NE(outer.Get(), nullptr);
  auto* connection = new TwoSidedConnection();
  VyrQelPath* connector = ConnectorOn(inner.Get(), connection);
  // The weld's own side: the path its link gives for each of the inner ring's edges.
  std::vector<VyrQelPath*> own;
  for (int i = 1; i <= inner->GetNumberOfCells(1); ++i)
    own.push_back(VyrQelPathServices::BuildSubPath(connector, inner->GetCell(1, i)));
  auto* otherSide = new VyrQelPath();
  otherSide->SetBody(outer.Get());
  {
    std::vector<VyrCell*> cells;
    for (int i = 1; i <= outer->GetNumberOfCells(1); ++i)
      cells.push_back(outer->GetCell(1, i));
    otherSide->SetCells(cells);
  }
  VyrQelListOfPath first;
  for (VyrQelPath* path : own)
    first.Append(path);
  const auto setSides = [&](bool twoSided) {
    connection->SetSides(nullptr, twoSided ? otherSide : nullptr);
    connection->SetFirstSide(first);
  };

  VyrIQelLocalSpecification* spec = part.Add(kWeld, {});
  ASSERT_NE(spec, nullptr);
  VyrQelListOfPath connectors;
  connectors.Append(connector);
  ASSERT_EQ(spec->AddSupports("ConnectorList", connectors), S_OK);
  VyrIQelLocalSpecification_var local(spec);

  {
    setSides(true);
    VyrQelTopSeamWeld weld;
    ASSERT_EQ(weld.Initialize(local, 1), S_OK);
    VyrListPtrVyrCell cells;
    ASSERT_EQ(weld.GetAllCells(cells), S_OK);
    ASSERT_EQ(cells.Size(), 36);  // the outer ring's cells are not the weld's
    VyrQelStSeedData seed;
    seed.SeedMode = VyrQelStSeedData::ImposedSize;
    seed.Size = 2.5;
    // The mean of the two lengths, 36 sides of each ring: 15 elements of 2.5, 16 nodes.
    const double mean = 36.0 * (2.0 * 5.0 + 2.0 * 7.0) * std::sin(std::numbers::pi / 36.0) / 2.0;
    const int expected = static_cast<int>(std::lround(mean / 2.5)) + 1;
    int count = 0;
    VyrQelTessCurve* middle = nullptr;
    EXPECT_EQ(weld.ComputeSpecificNumberOfPoints(cells, seed, 0, count, middle), S_OK);
    EXPECT_EQ(count, expected);
    EXPECT_EQ(middle, nullptr);
    ASSERT_EQ(weld.ComputeSpecificNumberOfPoints(cells, seed, 1, count, middle), S_OK);
    EXPECT_EQ(count, expected);
    ASSERT_NE(middle, nullptr);
    EXPECT_TRUE(middle->IsClose());
    ASSERT_GE(middle->GetNumberOfPoints(), 36);
    for (int i = 0; i < middle->GetNumberOfPoints(); ++i)
    {
      double p[3];
      middle->GetCoordinatesAt(i, p);
      // Half-way between a point of the inner ring and the nearest point of the outer one, which lies on
      // a side a little inside its radius.
      EXPECT_NEAR(std::hypot(p[0] - 20.0, p[1] - 10.0), 6.0, 0.05) << i;
    }
    middle->Release();
    // Part of one side is not a side: no count.
    VyrListPtrVyrCell some;
    for (int i = 1; i <= 10; ++i)
      some.Append(cells[i]);
    EXPECT_EQ(weld.ComputeSpecificNumberOfPoints(some, seed, 1, count, middle), S_FALSE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(middle, nullptr);
    EXPECT_EQ(weld.HasMultipleProjection(0), 0);
  }

  // Laid along guides: the kind and the flag give the multiplicity, which a positive geometry value
  // alone asks for.
  const struct
  {
    double value;
    int kind, flag;
    unsigned char multiple;
  } guided[] = {{1.0, 2, 1, 1}, {1.0, 1, 0, 1}, {1.0, 0, 1, 1}, {1.0, 0, 0, 0}, {0.0, 2, 1, 0}};
  for (const auto& g : guided)
  {
    SCOPED_TRACE(testing::Message() << g.value << " " << g.kind << " " << g.flag);
    setSides(false);
    connection->SetGuided(g.value, g.kind, g.flag);
    VyrQelTopSeamWeld weld;
    ASSERT_EQ(weld.Initialize(local, 1), S_OK);
    EXPECT_EQ(weld.HasMultipleProjection(0), g.multiple);
  }

  connection->SetSides(nullptr, nullptr);
  connection->SetFirstSide(VyrQelListOfPath());
  otherSide->Release();
  for (VyrQelPath* path : own)
    path->Release();
  connector->Release();
  connection->Release();
}

TEST(SeamWeldRequest, AWeldWhollyOverASharedEdgeSetsItsCountBeforeOrAfterALongerWeld)
{
  // On the 40 by 20 plate in two faces: a weld along the bottom from x = 0 and up the line x = 20 at
  // 2 (10 edges up the line), and a weld over the whole line x = 20 at 5 (4 edges). The weld made only
  // of the shared edge imposes its count whichever weld comes first: no mean with the longer one.
  for (const bool longerFirst : {true, false})
  {
    SCOPED_TRACE(longerFirst);
    WeldedPart part(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 1));
    std::vector<VyrCell*> bent = part.EdgesOn({0, 0, 0}, {20, 0, 0});
    for (VyrCell* edge : part.EdgesOn({20, 0, 0}, {20, 20, 0}))
      bent.push_back(edge);
    ASSERT_EQ(bent.size(), 2u);
    if (longerFirst)
    {
      ASSERT_NE(part.Weld(bent, 2.0, 1, "Topology"), nullptr);
    }
    ASSERT_NE(part.Weld({20, 0, 0}, {20, 20, 0}, 5.0, 1, "Topology"), nullptr);
    if (!longerFirst)
    {
      ASSERT_NE(part.Weld(bent, 2.0, 1, "Topology"), nullptr);
    }
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    ExpectNodesAt(part.NodesAlong({20, 0, 0}, {20, 20, 0}), EvenNodes(20.0, 5.0));
    EXPECT_TRUE(part.BothSidesShare({20, 0, 0}, {20, 20, 0}));
  }
}

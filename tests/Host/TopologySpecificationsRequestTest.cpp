// Local topology specifications put on a mesh part as a host puts them, each through a whole mesh
// request: what they ask shows in the mesh, and a specification that cannot be applied gives its error
// while the rest of the part is meshed.
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"
#include "VyrTestPrinted.h"
#include "VyrTestReplay.h"

#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrObject.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGenericMesher.h"
#include "VyrQelGeomError.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrIQelConnectivity.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelPath.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyConnectionServices.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexMerge.h"
#include "VyrQelTopologyServices.h"
#include "VyrTyped.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A plate meshed by the host's surface mesher, with the specifications the test adds to its mesher.
class SpecifiedPlate : public VyrTestHostPart
{
public:
  explicit SpecifiedPlate(VyrBody_var body, double size = 5.0) : VyrTestHostPart(body, "plate", size) {}
  // A second part of the same manager on the same body, meshed by a mesher of its own.
  explicit SpecifiedPlate(SpecifiedPlate& sibling, double size = 5.0)
      : VyrTestHostPart(sibling, "capturing", size)
  {}

  VyrCell* Cell(int dimension, int index) const { return Body()->GetCell(dimension, index); }
  // The cell of a dimension whose points all lie nearest to the given point (a vertex, or an edge's middle).
  VyrCell* CellNear(int dimension, const std::vector<double>& point) const
  {
    VyrCell* best = nullptr;
    double bestDistance = 1e300;
    for (int i = 1; i <= Body()->GetNumberOfCells(dimension); ++i)
    {
      VyrCell* cell = Body()->GetCell(dimension, i);
      double box[6];
      if (!CellBox(cell, box))
        continue;
      double distance = 0.0;
      for (int k = 0; k < 3; ++k)
        distance += std::pow(0.5 * (box[k] + box[k + 3]) - point[k], 2);
      if (distance < bestDistance)
      {
        bestDistance = distance;
        best = cell;
      }
    }
    return best;
  }

  // A specification of the late type on the part's mesher (or another component of the part);
  // connectors name topological objects through their own link, cells through the specification's link.
  VyrIQelLocalSpecification* Add(const char* lateType, const std::vector<VyrCell*>& connectorCells,
                                 bool throughConnector = true, const char* component = "Mesh")
  {
    VyrTestDeclareSpecificationType(lateType);
    VyrIQelLocalSpecification* spec = Create(lateType, component);
    if (spec && !connectorCells.empty())
      AddSupport(spec, "ConnectorList", connectorCells, throughConnector);
    return spec;
  }

  // The area of the surface elements, in the plane z = 0.
  double Area() const
  {
    double area = 0.0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(Part()))
    {
      const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
      const int corners = connectivity ? connectivity->GetNumberOfCornerNodes() : 0;
      if (!connectivity || connectivity->GetDimension() != 2)
        continue;
      for (int k = 0; k < corners; ++k)
      {
        const double* p = element->GetNode(k)->GetCoordinates();
        const double* q = element->GetNode((k + 1) % corners)->GetCoordinates();
        area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
      }
    }
    return std::fabs(area);
  }
  bool HasNodeAt(const std::vector<double>& point, double tolerance = 1e-3) const
  {
    for (const auto& node : Nodes())
      if (std::hypot(node[0] - point[0], node[1] - point[1], node[2] - point[2]) < tolerance)
        return true;
    return false;
  }

  // Runs check on the part's topology as the next request builds it without a studio: replayed from
  // the stream the last request stored, all of it, when replay is set.
  template <class Check>
  void WithTopology(unsigned char replay, Check check)
  {
    void* found = nullptr;
    if (FAILED(Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) || !found)
      return;
    auto* mesher = static_cast<VyrIQelAdvancedMesher*>(found);
    EXPECT_EQ(mesher->Init(Part()), S_OK);
    bool replayed = false;
    EXPECT_EQ(VyrTestRunRequest([&] { return mesher->BuildSupport(replay, 0); }, replayed), S_OK);
    EXPECT_EQ(replayed, replay != 0);
    VyrIQelTopology* topology = mesher->GetTopology();  // the mesher's own
    VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
    EXPECT_NE(manager, nullptr);
    if (manager)
      check(manager);
    mesher->Remove();
    mesher->Release();
  }
  // The active vertices of the replayed topology, by their coordinates.
  std::vector<std::vector<double>> ReplayedVertices()
  {
    std::vector<std::vector<double>> vertices;
    WithTopology(1, [&vertices](VyrQelTopManager* manager) {
      for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
        if (vertex->HasStatus(VyrQelTopStatus::Active))
        {
          double xyz[3];
          vertex->GetCurrentCoor(xyz);
          vertices.push_back({xyz[0], xyz[1], xyz[2]});
        }
    });
    return vertices;
  }
  // The active edges of the replayed topology, by the coordinates of their current ends.
  std::vector<std::array<std::vector<double>, 2>> ReplayedEdges()
  {
    std::vector<std::array<std::vector<double>, 2>> edges;
    WithTopology(1, [&edges](VyrQelTopManager* manager) {
      for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        if (!edge->HasStatus(VyrQelTopStatus::Active) || !start || !end)
          continue;
        double a[3];
        double b[3];
        start->GetCurrentCoor(a);
        end->GetCurrentCoor(b);
        edges.push_back({std::vector<double>{a[0], a[1], a[2]}, std::vector<double>{b[0], b[1], b[2]}});
      }
    });
    return edges;
  }
  // Forgets the specifications, so that only the stored topology can still carry their edits.
  void RemoveSpecifications()
  {
    VyrBaseUnknown* mesher = Part()->GetComponent("Mesh");
    void* found = nullptr;
    if (!mesher || FAILED(mesher->QueryInterface(IID_VyrIQelLocalSpecificationAccess, &found)) || !found)
      return;
    auto* access = static_cast<VyrIQelLocalSpecificationAccess*>(found);
    for (VyrIQelLocalSpecification* spec : Specifications())
      access->RemoveSpecification(spec);
    access->Release();
  }
  // The nodes on the segment from a to b, ends excluded.
  int NodesOn(const std::vector<double>& a, const std::vector<double>& b) const
  {
    return static_cast<int>(NodesAlong(a, b).size());
  }
  // The nodes within the distance of a point.
  int NodesWithin(const std::vector<double>& centre, double radius) const
  {
    int count = 0;
    for (const auto& node : Nodes())
      count += std::hypot(node[0] - centre[0], node[1] - centre[1], node[2] - centre[2]) < radius ? 1 : 0;
    return count;
  }

private:
  static bool CellBox(VyrCell* cell, double box[6]);
};
}  // namespace

#include "VyrMathBox.h"
#include "VyrMathPoint.h"

bool SpecifiedPlate::CellBox(VyrCell* cell, double box[6])
{
  if (!cell)
    return false;
  VyrMathBox bounds;
  cell->GetBoundingBox(bounds);
  const VyrMathPoint low = bounds.GetLow();
  const VyrMathPoint high = bounds.GetHigh();
  for (int k = 0; k < 3; ++k)
  {
    box[k] = low[k];
    box[k + 3] = high[k];
  }
  return true;
}


namespace
{
bool HasPoint(const std::vector<std::vector<double>>& points, const std::vector<double>& point)
{
  for (const auto& p : points)
    if (std::hypot(p[0] - point[0], p[1] - point[1], p[2] - point[2]) < 1e-3)
      return true;
  return false;
}

// Whether an edge joins the two points, in either direction.
bool HasEdge(const std::vector<std::array<std::vector<double>, 2>>& edges, const std::vector<double>& a,
             const std::vector<double>& b)
{
  for (const auto& edge : edges)
    if ((HasPoint({edge[0]}, a) && HasPoint({edge[1]}, b)) || (HasPoint({edge[0]}, b) && HasPoint({edge[1]}, a)))
      return true;
  return false;
}

// A plate whose bottom side bends at (13, 2.5): the vertex there is kept by the part's own
// concatenation, whose angle limit is 10 degrees.
VyrBody_var KinkedPlate()
{
  return VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {13, 2.5, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}});
}

// Two faces sharing the side x = 17, which the grouping of domains removes.
VyrBody_var SplitPlate()
{
  return VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {17, 0, 0}, {17, 20, 0}, {0, 20, 0}},
                                        {{17, 0, 0}, {40, 0, 0}, {40, 20, 0}, {17, 20, 0}}});
}

// On the 40 x 20 rectangle, a split of its domain from the corner (0, 0) to the corner (40, 20),
// before the simplification, with the given orthogonality; null where the mesher takes none.
VyrIQelLocalSpecification* AddDiagonalSplit(SpecifiedPlate& plate, int orthogonal)
{
  VyrIQelLocalSpecification* split = plate.Add("VyrQelSplitDomainLocalSpec", {plate.CellNear(0, {0, 0, 0})});
  if (!split)
    return nullptr;
  plate.AddSupport(split, "SecondSupport", {plate.CellNear(0, {40, 20, 0})});
  EXPECT_EQ(split->SetAttribute("IsOrthogonal", orthogonal), S_OK);
  EXPECT_EQ(split->SetAttribute("BeforeSimplification", 1), S_OK);
  return split;
}

// On the kinked plate, the bend's vertex moved before the simplification onto the top side at 0.3
// of its length; null where the mesher takes no move.
VyrIQelLocalSpecification* AddBendMovedToTheTop(SpecifiedPlate& plate)
{
  VyrIQelLocalSpecification* move = plate.Add("VyrQelMoveVertexLocalSpec", {plate.CellNear(0, {13, 2.5, 0})});
  if (!move)
    return nullptr;
  plate.AddSupport(move, "SecondSupport", {plate.CellNear(1, {20, 20, 0})});
  EXPECT_EQ(move->SetAttribute("x", 0.3), S_OK);
  EXPECT_EQ(move->SetAttribute("BeforeSimplification", 1), S_OK);
  return move;
}
}  // namespace

TEST(TopologySpecificationsRequest, ACutEdgePutsANodeWhereItCuts)
{
  // A 40 by 20 plate meshed at 5: the bottom edge has nodes every 5 along it, and none at 12 or 28.
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrCell* bottom = plate.CellNear(1, {20.0, 0.0, 0.0});
  ASSERT_NE(bottom, nullptr);
  VyrIQelLocalSpecification* cut = plate.Add("VyrQelCutEdgeLocalSpec", {bottom});
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->SetAttribute("x", 0.3), S_OK);
  ASSERT_EQ(cut->SetAttribute("BeforeSimplification", 1), S_OK);  // replayed after the simplification
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_GT(plate.Elements(), 0);
  const bool atTwelve = plate.HasNodeAt({12.0, 0.0, 0.0});
  EXPECT_TRUE(atTwelve || plate.HasNodeAt({28.0, 0.0, 0.0}));

  // The stored topology keeps the cut without the specification.
  plate.RemoveSpecifications();
  EXPECT_TRUE(HasPoint(plate.ReplayedVertices(), {atTwelve ? 12.0 : 28.0, 0.0, 0.0}));
}

// Asking whether a phase has topology specifications leaves their error marks alone: only their
// replay clears them.
TEST(TopologySpecificationsRequest, AskingForTheSpecificationsOfAPhaseKeepsTheirErrorMarks)
{
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* cut = plate.Add("VyrQelCutEdgeLocalSpec", {plate.CellNear(1, {20.0, 0.0, 0.0})});
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->SetAttribute("x", 0.3), S_OK);
  ASSERT_EQ(cut->SetAttribute("BeforeSimplification", 1), S_OK);  // after the simplification
  VyrIQelLocalSpecificationPrivate_var marks(cut);
  ASSERT_TRUE(marks);

  void* found = nullptr;
  ASSERT_TRUE(SUCCEEDED(plate.Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) && found);
  auto* mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  auto* frame = dynamic_cast<VyrQelGenericMesher*>(mesher->GetImpl());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(mesher->Init(plate.Part()), S_OK);
  EXPECT_EQ(mesher->BuildSupport(0, 0), S_OK);
  marks->SetFailureFlag(1);
  EXPECT_TRUE(frame->HasTopoSpecs(0));
  EXPECT_FALSE(frame->HasTopoSpecs(1));
  EXPECT_EQ(marks->GetFailureFlag(), 1);
  EXPECT_TRUE(SUCCEEDED(frame->ReplayTopoSpecs(0)));
  EXPECT_EQ(marks->GetFailureFlag(), 0);
  mesher->Remove();
  mesher->Release();
}

// Two cuts of the bottom side, at 0.3 and at 0.7 of it: once the first has cut it, the side's CAD edge
// stands for two pieces, and the second cut still finds the whole edge and cuts the piece that holds
// its position.
TEST(TopologySpecificationsRequest, TwoCutsOfOneEdgeBothPutTheirNodes)
{
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  for (const double x : {0.3, 0.7})
  {
    VyrIQelLocalSpecification* cut = plate.Add("VyrQelCutEdgeLocalSpec", {plate.CellNear(1, {20.0, 0.0, 0.0})});
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->SetAttribute("x", x), S_OK);
    ASSERT_EQ(cut->SetAttribute("BeforeSimplification", 1), S_OK);
  }
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_TRUE(plate.HasNodeAt({12, 0, 0}));
  EXPECT_TRUE(plate.HasNodeAt({28, 0, 0}));
}

TEST(TopologySpecificationsRequest, ASpecificationThatCannotApplyGivesItsErrorAndThePartIsStillMeshed)
{
  SpecifiedPlate reference(VyrBodyBuilder::Rectangle(40.0, 20.0));
  ASSERT_TRUE(SUCCEEDED(reference.Mesh()));

  // A point 50 above the plate, projected within 0.5.
  VyrBody_var wire = VyrBodyBuilder::Polyline({{12.0, 7.0, 50.0}, {30.0, 13.0, 50.0}});
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* point = plate.Add("VyrQelExternalPointLocalSpec", {});
  ASSERT_NE(point, nullptr);
  plate.AddSupport(point, "ConnectorList", wire.Get(), {wire->GetCell(0, 1)});
  ASSERT_EQ(point->SetAttribute("ToleranceValue", 0.5), S_OK);
  ASSERT_EQ(point->SetAttribute("ProjectOnGeometry", 0), S_OK);
  ASSERT_EQ(point->SetAttribute("BeforeSimplification", 1), S_OK);
  plate.Mesh();
  EXPECT_NE(plate.ReportedKeys().find("TopologyERR_0009"), std::string::npos) << plate.ReportedKeys();
  EXPECT_EQ(plate.Elements(), reference.Elements());
  EXPECT_EQ(plate.Nodes().size(), reference.Nodes().size());
}

// A side of the plate's border cannot be freed: the unconstraint fails on it, reports the user error
// with the side's own error at its middle, and the plate is meshed as without it.
TEST(TopologySpecificationsRequest, FreeingASideOfTheBorderFailsWithItsErrorAndThePlateIsMeshedAsBefore)
{
  SpecifiedPlate reference(VyrBodyBuilder::Rectangle(40.0, 20.0));
  ASSERT_TRUE(SUCCEEDED(reference.Mesh()));
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* unconstrain =
      plate.Add("VyrQelUnconstrainEdgeLocalSpec", {plate.CellNear(1, {20.0, 0.0, 0.0})});
  ASSERT_NE(unconstrain, nullptr);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_NE(plate.ReportedKeys().find("TopologyERR_0006"), std::string::npos) << plate.ReportedKeys();
  EXPECT_NE(plate.ReportedKeys().find("TopologyERR_0008"), std::string::npos) << plate.ReportedKeys();
  EXPECT_EQ(plate.Elements(), reference.Elements());
  EXPECT_EQ(plate.Nodes().size(), reference.Nodes().size());
}

TEST(TopologySpecificationsRequest, AConstrainedEdgeSurvivesTheGroupingAndAFreedOneDoesNot)
{
  // Grouping joins the two faces of the split plate into one domain: its mesh leaves the shared
  // side. Constrained, the side is a line of element edges: the nodes every 5 along it.
  SpecifiedPlate grouped(SplitPlate());
  ASSERT_TRUE(SUCCEEDED(grouped.Mesh()));
  const int free = grouped.NodesOn({17, 0, 0}, {17, 20, 0});

  SpecifiedPlate plate(SplitPlate());
  VyrCell* shared = plate.CellNear(1, {17.0, 10.0, 0.0});
  VyrIQelLocalSpecification* constrain = plate.Add("VyrQelConstrainEdgeLocalSpec", {shared});
  ASSERT_NE(constrain, nullptr);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_GE(plate.NodesOn({17, 0, 0}, {17, 20, 0}), 3);
  EXPECT_LT(free, 3);
  plate.RemoveSpecifications();
  EXPECT_TRUE(HasPoint(plate.ReplayedVertices(), {17, 0, 0}));
}

TEST(TopologySpecificationsRequest, AConstrainedVertexStaysANode)
{
  // The bend of the kinked plate is a node; freed, it goes and the bottom side is meshed over it.
  SpecifiedPlate kept(KinkedPlate());
  ASSERT_TRUE(SUCCEEDED(kept.Mesh()));
  EXPECT_TRUE(kept.HasNodeAt({13, 2.5, 0}));

  SpecifiedPlate freed(KinkedPlate());
  VyrIQelLocalSpecification* unconstrain =
      freed.Add("VyrQelUnconstrainVertexLocalSpec", {freed.CellNear(0, {13, 2.5, 0})});
  ASSERT_NE(unconstrain, nullptr);
  ASSERT_TRUE(SUCCEEDED(freed.Mesh())) << freed.ReportedKeys();
  EXPECT_FALSE(freed.HasNodeAt({13, 2.5, 0}));
}

TEST(TopologySpecificationsRequest, AConstrainedVertexSurvivesTheConcatenation)
{
  // A vertex in the middle of the straight bottom side goes with the part's concatenation; constrained,
  // it is a node, and the stored topology keeps it without the specification.
  auto plateWithMiddleVertex = [] {
    return VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {13, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}});
  };
  SpecifiedPlate free(plateWithMiddleVertex());
  ASSERT_TRUE(SUCCEEDED(free.Mesh()));
  EXPECT_FALSE(free.HasNodeAt({13, 0, 0}));

  SpecifiedPlate plate(plateWithMiddleVertex());
  VyrIQelLocalSpecification* constrain =
      plate.Add("VyrQelConstrainVertexLocalSpec", {plate.CellNear(0, {13, 0, 0})});
  ASSERT_NE(constrain, nullptr);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_TRUE(plate.HasNodeAt({13, 0, 0})) << plate.ReportedKeys();
  plate.RemoveSpecifications();
  EXPECT_TRUE(HasPoint(plate.ReplayedVertices(), {13, 0, 0}));
}

// A vertex named through the specification's own link, by its CAD vertex, is constrained as one named
// through a connector: the middle vertex of the straight bottom stays a node.
TEST(TopologySpecificationsRequest, AVertexNamedByItsCellIsConstrained)
{
  SpecifiedPlate plate(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {13, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}}));
  VyrIQelLocalSpecification* constrain =
      plate.Add("VyrQelConstrainVertexLocalSpec", {plate.CellNear(0, {13, 0, 0})}, /*throughConnector=*/false);
  ASSERT_NE(constrain, nullptr);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_TRUE(plate.HasNodeAt({13, 0, 0})) << plate.ReportedKeys();
  EXPECT_EQ(plate.ReportedKeys(), "");
}

TEST(TopologySpecificationsRequest, AMergeAfterTheSimplificationFindsTheSliversGuideGone)
{
  // A sliver under the plate's bottom, between (10, 0) and (30, 0): the part's concatenation joins
  // its two lower sides into one edge, so that two edges join those vertices. The grouping keeps the
  // side the sliver shares with the plate only as a guide of the mesh, and that guide is a side of
  // the sliver's thin strip: the simplification's first step takes it out. The merge is replayed
  // after the simplification, so it finds one of its two edges gone and fails with its error, while
  // the part is meshed all the same: the shared side has no nodes, as on the part without the merge,
  // and the sliver's free sides, the part's boundary, carry the nodes under the plate.
  const std::vector<std::vector<std::array<double, 3>>> faces = {
      {{0, 0, 0}, {10, 0, 0}, {30, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}},
      {{10, 0, 0}, {20, -0.8, 0}, {30, 0, 0}}};
  SpecifiedPlate kept(VyrBodyBuilder::PolygonSheets(faces));
  ASSERT_TRUE(SUCCEEDED(kept.Mesh()));
  SpecifiedPlate plate(VyrBodyBuilder::PolygonSheets(faces));
  VyrIQelLocalSpecification* merge = plate.Add(
      "VyrQelMergeEdgeLocalSpec",
      {plate.CellNear(1, {20, 0, 0}), plate.CellNear(1, {15, -0.4, 0}), plate.CellNear(1, {25, -0.4, 0})});
  ASSERT_NE(merge, nullptr);
  ASSERT_EQ(merge->SetAttribute("BeforeSimplification", 1), S_OK);  // replayed after the simplification
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_NE(plate.ReportedKeys().find("TopologyERR_0059"), std::string::npos) << plate.ReportedKeys();
  EXPECT_EQ(kept.NodesOn({10, 0, 0}, {30, 0, 0}), 0);
  EXPECT_EQ(plate.NodesOn({10, 0, 0}, {30, 0, 0}), 0);
  // Every node under the plate lies on the sliver's free sides.
  int below = 0;
  for (const auto& node : plate.Nodes())
    below += node[1] < -1e-3 ? 1 : 0;
  EXPECT_GT(below, 0);
  EXPECT_EQ(below, plate.NodesOn({10, 0, 0}, {20, -0.8, 0}) + plate.NodesOn({20, -0.8, 0}, {30, 0, 0}) +
                       (plate.HasNodeAt({20, -0.8, 0}) ? 1 : 0));
  EXPECT_GT(plate.Elements(), 0);
  plate.RemoveSpecifications();
  // The stored topology keeps no guide: the shared side is out, and so are the sliver's ends, which
  // were vertices of the part's boundary only while the guide met it there.
  const auto vertices = plate.ReplayedVertices();
  EXPECT_FALSE(HasPoint(vertices, {10, 0, 0}));
  EXPECT_FALSE(HasPoint(vertices, {30, 0, 0}));
  int guides = -1;
  plate.WithTopology(1, [&guides](VyrQelTopManager* manager) {
    guides = 0;
    for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
      guides += edge->HasStatus(VyrQelTopStatus::Active) && edge->IsGuiding() ? 1 : 0;
  });
  EXPECT_EQ(guides, 0);
  // Meshed again from the stored topology alone, the shared side stays without nodes.
  bool storedReplayed = false;
  ASSERT_TRUE(SUCCEEDED(plate.Mesh(storedReplayed))) << plate.ReportedKeys();
  EXPECT_TRUE(storedReplayed);
  EXPECT_EQ(plate.NodesOn({10, 0, 0}, {30, 0, 0}), 0);
  EXPECT_GT(plate.Elements(), 0);
}

TEST(TopologySpecificationsRequest, ACollapsedEdgeLeavesOneNodeForItsTwoEnds)
{
  // A notch of 2 in the top side: collapsed, its two corners become one node.
  SpecifiedPlate plate(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {21, 20, 0}, {19, 20, 0}, {0, 20, 0}}));
  SpecifiedPlate reference(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {21, 20, 0}, {19, 20, 0}, {0, 20, 0}}));
  ASSERT_TRUE(SUCCEEDED(reference.Mesh()));
  VyrIQelLocalSpecification* collapse = plate.Add("VyrQelCollapseEdgeLocalSpec", {plate.CellNear(1, {20, 20, 0})});
  ASSERT_NE(collapse, nullptr);
  ASSERT_EQ(collapse->SetAttribute("BeforeSimplification", 1), S_OK);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_FALSE(plate.HasNodeAt({19, 20, 0}) && plate.HasNodeAt({21, 20, 0}));
  EXPECT_GT(plate.Elements(), 0);

  plate.RemoveSpecifications();
  const auto replayed = plate.ReplayedVertices();
  EXPECT_FALSE(HasPoint(replayed, {19, 20, 0}) && HasPoint(replayed, {21, 20, 0}));
  bool storedReplayed = false;
  ASSERT_TRUE(SUCCEEDED(plate.Mesh(storedReplayed))) << plate.ReportedKeys();
  EXPECT_TRUE(storedReplayed);
  EXPECT_FALSE(plate.HasNodeAt({19, 20, 0}) && plate.HasNodeAt({21, 20, 0}));
}

TEST(TopologySpecificationsRequest, AMovedVertexGoesOntoItsNewEdge)
{
  SpecifiedPlate plate(KinkedPlate());
  VyrIQelLocalSpecification* move = AddBendMovedToTheTop(plate);
  ASSERT_NE(move, nullptr);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_FALSE(plate.HasNodeAt({13, 2.5, 0}));
  EXPECT_TRUE(plate.HasNodeAt({12, 20, 0}) || plate.HasNodeAt({28, 20, 0}));

  plate.RemoveSpecifications();
  const auto replayed = plate.ReplayedVertices();
  EXPECT_FALSE(HasPoint(replayed, {13, 2.5, 0}));
  EXPECT_TRUE(HasPoint(replayed, {12, 20, 0}) || HasPoint(replayed, {28, 20, 0}));
  bool storedReplayed = false;
  ASSERT_TRUE(SUCCEEDED(plate.Mesh(storedReplayed))) << plate.ReportedKeys();
  EXPECT_TRUE(storedReplayed);
  EXPECT_FALSE(plate.HasNodeAt({13, 2.5, 0}));
  EXPECT_TRUE(plate.HasNodeAt({12, 20, 0}) || plate.HasNodeAt({28, 20, 0}));
}

TEST(TopologySpecificationsRequest, ASplitDomainIsALineOfElementEdges)
{
  // From the corner (0, 0) to the corner (40, 20): nodes all along the diagonal.
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* split = AddDiagonalSplit(plate, 1);
  ASSERT_NE(split, nullptr);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_GE(plate.NodesOn({0, 0, 0}, {40, 20, 0}), 5);

  plate.RemoveSpecifications();
  EXPECT_TRUE(HasEdge(plate.ReplayedEdges(), {0, 0, 0}, {40, 20, 0}));
  bool storedReplayed = false;
  ASSERT_TRUE(SUCCEEDED(plate.Mesh(storedReplayed))) << plate.ReportedKeys();
  EXPECT_TRUE(storedReplayed);
  EXPECT_GE(plate.NodesOn({0, 0, 0}, {40, 20, 0}), 5);
}

// Asked for the objects it made, a split between two corners answers the current edges of its new
// edge, which run along the diagonal and make up its length.
TEST(TopologySpecificationsRequest, ASplitDomainNamesTheEdgeItCreated)
{
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* split = AddDiagonalSplit(plate, 1);
  ASSERT_NE(split, nullptr);
  const VyrIQelTopologySpecification_var topological(split);
  ASSERT_TRUE(topological);
  bool asked = false;
  plate.WithTopology(0, [&](VyrQelTopManager*) {
    VyrQelListOfTopologicalObject objects;
    ASSERT_EQ(topological->GetTopologicalObjects(objects), S_OK);
    asked = true;
    ASSERT_GT(objects.Size(), 0);
    double length = 0.0;
    for (int i = 0; i < objects.Size(); ++i)
    {
      auto* edge = dynamic_cast<VyrQelTopEdge*>(objects.GetAt(i));
      ASSERT_NE(edge, nullptr);
      EXPECT_TRUE(edge->IsActive());
      length += edge->GetLengthOnTess();
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      for (VyrQelTopVertex* vertex : {start, end})
      {
        double xyz[3];
        vertex->GetCurrentCoor(xyz);
        // On the diagonal: y = x / 2.
        EXPECT_NEAR(xyz[1], 0.5 * xyz[0], 1e-6);
      }
    }
    EXPECT_NEAR(length, std::hypot(40.0, 20.0), 1e-6);
  });
  EXPECT_TRUE(asked);
}

// A host lays its saved specifications again for each request. Laid again, an edit of the plate's own
// topology gets a new number as well, but the records it left in the stored topology name only the
// plate's own objects: the next request replays them, and the edit still shows.
TEST(TopologySpecificationsRequest, AnEditLaidAgainLetsTheNextRequestReplayTheStoredTopology)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    std::function<VyrIQelLocalSpecification*(SpecifiedPlate&)> lay;
    std::function<void(const SpecifiedPlate&)> check;
  };
  const Case cases[] = {
      {"a split domain", [] { return VyrBodyBuilder::Rectangle(40.0, 20.0); },
       [](SpecifiedPlate& plate) { return AddDiagonalSplit(plate, 1); },
       [](const SpecifiedPlate& plate) { EXPECT_GE(plate.NodesOn({0, 0, 0}, {40, 20, 0}), 5); }},
      {"a constrained edge", SplitPlate,
       [](SpecifiedPlate& plate) {
         return plate.Add("VyrQelConstrainEdgeLocalSpec", {plate.CellNear(1, {17.0, 10.0, 0.0})});
       },
       [](const SpecifiedPlate& plate) { EXPECT_GE(plate.NodesOn({17, 0, 0}, {17, 20, 0}), 3); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpecifiedPlate plate(c.body());
    for (const bool next : {false, true})
    {
      SCOPED_TRACE(next ? "next request" : "first request");
      ASSERT_NE(c.lay(plate), nullptr);
      bool replayed = false;
      ASSERT_TRUE(SUCCEEDED(plate.Mesh(replayed))) << plate.ReportedKeys();
      EXPECT_EQ(replayed, next);
      c.check(plate);
    }
  }
}

// The flange's face, named by the specification's own link, gets a domain of its own: the side
// x = 17, which the grouping removes otherwise, stays a line of element edges.
TEST(TopologySpecificationsRequest, AFlangeKeepsItsFacesApart)
{
  SpecifiedPlate plate(SplitPlate());
  VyrIQelLocalSpecification* flange =
      plate.Add("VyrQelFlangeLocalSpec", {plate.CellNear(2, {8.5, 10, 0})}, /*throughConnector=*/false);
  ASSERT_NE(flange, nullptr);
  ASSERT_EQ(flange->SetAttribute("BeforeSimplification", 1), S_OK);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_GE(plate.NodesOn({17, 0, 0}, {17, 20, 0}), 3);

  plate.RemoveSpecifications();
  EXPECT_TRUE(HasEdge(plate.ReplayedEdges(), {17, 0, 0}, {17, 20, 0}));
  bool storedReplayed = false;
  ASSERT_TRUE(SUCCEEDED(plate.Mesh(storedReplayed))) << plate.ReportedKeys();
  EXPECT_TRUE(storedReplayed);
  EXPECT_GE(plate.NodesOn({17, 0, 0}, {17, 20, 0}), 3);
}

// An unconstrained hole is filled: its face joins the plate's domain and the mesh covers it. One edge
// names the hole, through a connector of its own or through the specification's own link.
TEST(TopologySpecificationsRequest, ASuppressedHoleIsMeshedOver)
{
  SpecifiedPlate kept(VyrBodyBuilder::RectangleWithHole(40.0, 20.0, 4.0));
  ASSERT_TRUE(SUCCEEDED(kept.Mesh()));
  EXPECT_LT(kept.Area(), 800.0 - 40.0);  // the hole, of radius 4, stays open

  for (const bool throughConnector : {true, false})
  {
    SCOPED_TRACE(throughConnector ? "through a connector" : "through the specification's own link");
    SpecifiedPlate plate(VyrBodyBuilder::RectangleWithHole(40.0, 20.0, 4.0));
    std::vector<VyrCell*> hole;
    for (int i = 1; i <= 8; ++i)
      if (VyrCell* edge = plate.Cell(1, i))
      {
        VyrMathBox bounds;
        edge->GetBoundingBox(bounds);
        if (bounds.GetLow()[0] > 10.0 && bounds.GetHigh()[0] < 30.0)
          hole.push_back(edge);
      }
    ASSERT_FALSE(hole.empty());
    VyrIQelLocalSpecification* suppress = plate.Add("VyrQelUnconstrainHoleLocalSpec", {hole[0]}, throughConnector);
    ASSERT_NE(suppress, nullptr);
    ASSERT_EQ(suppress->SetAttribute("BeforeSimplification", 1), S_OK);
    ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
    EXPECT_NEAR(plate.Area(), 800.0, 1e-6) << plate.ReportedKeys();

    // Meshed again from the stored topology alone, the hole stays covered.
    plate.RemoveSpecifications();
    bool storedReplayed = false;
    ASSERT_TRUE(SUCCEEDED(plate.Mesh(storedReplayed))) << plate.ReportedKeys();
    EXPECT_TRUE(storedReplayed);
    EXPECT_NEAR(plate.Area(), 800.0, 1e-6);
  }
}

// A hole specification that names a side of the plate's outer border besides the rim of its hole: the
// side lies on no hole, so that edge fails with its error and the specification reports it under its
// warning, while the hole it does name is still suppressed (or kept) and the plate meshed.
TEST(TopologySpecificationsRequest, AHoleSpecificationOnAnOuterSideReportsItAndStillTreatsItsHole)
{
  struct Case
  {
    const char* lateType;
    const char* key;
    bool covered;  // the hole meshed over
  };
  for (const Case& c : {Case{"VyrQelUnconstrainHoleLocalSpec", "TopologyERR_0014", true},
                        Case{"VyrQelConstrainHoleLocalSpec", "TopologyERR_0013", false}})
  {
    SCOPED_TRACE(c.lateType);
    SpecifiedPlate plate(VyrBodyBuilder::RectangleWithHole(40.0, 20.0, 4.0));
    VyrCell* rim = plate.CellNear(1, {20.0, 14.0, 0.0});
    VyrCell* side = plate.CellNear(1, {20.0, 0.0, 0.0});
    ASSERT_TRUE(rim && side);
    VyrIQelLocalSpecification* hole = plate.Add(c.lateType, {side, rim});
    ASSERT_NE(hole, nullptr);
    ASSERT_EQ(hole->SetAttribute("BeforeSimplification", 1), S_OK);
    plate.Mesh();
    EXPECT_NE(plate.ReportedKeys().find(c.key), std::string::npos) << plate.ReportedKeys();
    EXPECT_GT(plate.Elements(), 0);
    if (c.covered)
      EXPECT_NEAR(plate.Area(), 800.0, 1e-6);
    else
      EXPECT_LT(plate.Area(), 800.0 - 40.0);
  }
}

// A constraint laid after an unconstraint of the same hole, in the same pass, opens the hole again:
// the mesh leaves it out, and nothing is reported.
TEST(TopologySpecificationsRequest, AConstrainedHoleIsOpenedAgain)
{
  SpecifiedPlate plate(VyrBodyBuilder::RectangleWithHole(40.0, 20.0, 4.0));
  VyrCell* rim = plate.CellNear(1, {20.0, 14.0, 0.0});
  ASSERT_NE(rim, nullptr);
  VyrIQelLocalSpecification* suppress = plate.Add("VyrQelUnconstrainHoleLocalSpec", {rim});
  VyrIQelLocalSpecification* keep = plate.Add("VyrQelConstrainHoleLocalSpec", {rim});
  ASSERT_TRUE(suppress && keep);
  ASSERT_EQ(suppress->SetAttribute("BeforeSimplification", 1), S_OK);
  ASSERT_EQ(keep->SetAttribute("BeforeSimplification", 1), S_OK);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_LT(plate.Area(), 800.0 - 40.0) << plate.ReportedKeys();
  EXPECT_EQ(plate.ReportedKeys().find("TopologyERR_0013"), std::string::npos) << plate.ReportedKeys();
}

namespace
{
// The records that a projected point or curve leaves in the stored topology name the geometry they
// project by the number of their specification. The host's mesher drops its specifications at the end
// of each request, so the host lays the point again for the next one. Laid again on the mesher, it gets
// the mesher's next number, which names nothing in the stored records: the next request builds its
// topology anew. Given the number it had back, the point lets the next request replay the stored
// topology; so does laying it again on the part's topology component, which each request makes anew
// and which numbers its specifications from 1 again.
struct LaidAgain
{
  const char* name;
  const char* component;
  bool numberGivenBack;
  bool replays;
};
constexpr LaidAgain kLaidAgain[] = {{"laid again on the mesher", "Mesh", false, false},
                                    {"laid again on the mesher with its number", "Mesh", true, true},
                                    {"laid again on the topology", "Topology", false, true}};

// One request of the plate with the specification that `lay` puts on its component, laid again for a
// second request as the case says: `check` holds after each, and the second replays as the case says.
template <class Lay, class Check>
void MeshTwice(VyrBody_var body, Lay lay, Check check)
{
  for (const LaidAgain& c : kLaidAgain)
  {
    SCOPED_TRACE(c.name);
    SpecifiedPlate plate(body);
    unsigned number = 0;
    for (const char* request : {"first request", "next request"})
    {
      SCOPED_TRACE(request);
      VyrIQelLocalSpecification* spec = lay(plate, c.component);
      ASSERT_NE(spec, nullptr);
      const VyrIQelTopologySpecification_var numbered(spec);
      ASSERT_TRUE(numbered);
      const bool next = number != 0;
      if (!next)
        ASSERT_EQ(numbered->GetCreationNumber(number), S_OK);
      else if (c.numberGivenBack)
        numbered->SetCreationNumber(number);
      bool replayed = false;
      ASSERT_TRUE(SUCCEEDED(plate.Mesh(replayed))) << plate.ReportedKeys();
      EXPECT_EQ(replayed, next && c.replays);
      check(plate);
    }
  }
}
}  // namespace

TEST(TopologySpecificationsRequest, AProjectedPointBecomesANode)
{
  // The first vertex of a wire lying on the plate, away from where the mesh puts its nodes.
  VyrBody_var wire = VyrBodyBuilder::Polyline({{12.0, 7.0, 0.0}, {30.0, 13.0, 0.0}});
  VyrCell* vertex = nullptr;
  for (int i = 1; i <= wire->GetNumberOfCells(0); ++i)
  {
    VyrMathBox bounds;
    wire->GetCell(0, i)->GetBoundingBox(bounds);
    if (std::fabs(bounds.GetLow()[0] - 12.0) < 1e-6)
      vertex = wire->GetCell(0, i);
  }
  ASSERT_NE(vertex, nullptr);
  MeshTwice(
      VyrBodyBuilder::Rectangle(40.0, 20.0),
      [&](SpecifiedPlate& plate, const char* component) {
        VyrIQelLocalSpecification* point = plate.Add("VyrQelExternalPointLocalSpec", {}, true, component);
        if (!point)
          return point;
        plate.AddSupport(point, "ConnectorList", wire.Get(), {vertex});
        EXPECT_EQ(point->SetAttribute("ToleranceValue", 0.5), S_OK);
        EXPECT_EQ(point->SetAttribute("ProjectOnGeometry", 0), S_OK);
        EXPECT_EQ(point->SetAttribute("BeforeSimplification", 1), S_OK);
        return point;
      },
      [](const SpecifiedPlate& plate) { EXPECT_TRUE(plate.HasNodeAt({12.0, 7.0, 0.0})) << plate.ReportedKeys(); });
}

// A projected point that names an edge projects the edge's two ends, and no other vertex of its body.
TEST(TopologySpecificationsRequest, AProjectedPointOnAnEdgeProjectsItsEnds)
{
  VyrBody_var wire = VyrBodyBuilder::Polyline({{12.0, 7.0, 0.0}, {28.0, 13.0, 0.0}, {21.5, 16.5, 0.0}});
  VyrCell* edge = nullptr;
  for (int i = 1; i <= wire->GetNumberOfCells(1); ++i)
  {
    VyrMathBox bounds;
    wire->GetCell(1, i)->GetBoundingBox(bounds);
    if (std::fabs(bounds.GetLow()[0] - 12.0) < 1e-6 && std::fabs(bounds.GetHigh()[0] - 28.0) < 1e-6)
      edge = wire->GetCell(1, i);
  }
  ASSERT_NE(edge, nullptr);
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* point = plate.Add("VyrQelExternalPointLocalSpec", {});
  ASSERT_NE(point, nullptr);
  plate.AddSupport(point, "ConnectorList", wire.Get(), {edge});
  EXPECT_EQ(point->SetAttribute("ToleranceValue", 0.5), S_OK);
  EXPECT_EQ(point->SetAttribute("ProjectOnGeometry", 0), S_OK);
  EXPECT_EQ(point->SetAttribute("BeforeSimplification", 1), S_OK);
  // The trace of each projection names the CAD vertex that it projected.
  HRESULT meshed = E_FAIL;
  const std::string traced = VyrTestPrinted([&] { meshed = plate.Mesh(); });
  ASSERT_TRUE(SUCCEEDED(meshed)) << plate.ReportedKeys();
  EXPECT_TRUE(plate.HasNodeAt({12.0, 7.0, 0.0})) << plate.ReportedKeys();
  EXPECT_TRUE(plate.HasNodeAt({28.0, 13.0, 0.0})) << plate.ReportedKeys();
  EXPECT_FALSE(plate.HasNodeAt({21.5, 16.5, 0.0}));
  for (int i = 1; i <= wire->GetNumberOfCells(0); ++i)
  {
    VyrCell* end = wire->GetCell(0, i);
    VyrMathBox bounds;
    end->GetBoundingBox(bounds);
    const bool projected = std::fabs(bounds.GetLow()[0] - 21.5) > 1e-6;
    const std::string line = "VyrEQelTopologySpecProjectPoint: Projected VyrVertex : Tag " +
                             std::to_string(end->GetTag()) + " in TopVertex ";
    EXPECT_EQ(traced.find(line) != std::string::npos, projected) << line << "\n" << traced.substr(0, 2000);
  }
}

TEST(TopologySpecificationsRequest, AProjectedCurveBecomesALineOfElementEdges)
{
  VyrBody_var wire = VyrBodyBuilder::Polyline({{5.0, 7.0, 0.0}, {35.0, 13.0, 0.0}});
  MeshTwice(
      VyrBodyBuilder::Rectangle(40.0, 20.0),
      [&](SpecifiedPlate& plate, const char* component) {
        VyrIQelLocalSpecification* curve = plate.Add("VyrQelExternalCurveLocalSpec", {}, true, component);
        if (!curve)
          return curve;
        plate.AddSupport(curve, "ConnectorList", wire.Get(), {wire->GetCell(1, 1)});
        EXPECT_EQ(curve->SetAttribute("ToleranceValue", 0.5), S_OK);
        EXPECT_EQ(curve->SetAttribute("BeforeSimplification", 1), S_OK);
        return curve;
      },
      [](const SpecifiedPlate& plate) {
        EXPECT_TRUE(plate.HasNodeAt({5.0, 7.0, 0.0}));
        EXPECT_TRUE(plate.HasNodeAt({35.0, 13.0, 0.0}));
        EXPECT_GE(plate.NodesOn({5.0, 7.0, 0.0}, {35.0, 13.0, 0.0}), 4);
      });
}

// A curve 10 above the plate lies beyond the projection's tolerance: it is reported as a curve that
// could not be projected, and the plate is meshed without it.
TEST(TopologySpecificationsRequest, ACurveBeyondTheToleranceIsReportedAndThePlateMeshedWithoutIt)
{
  VyrBody_var wire = VyrBodyBuilder::Polyline({{5.0, 7.0, 10.0}, {35.0, 13.0, 10.0}});
  SpecifiedPlate reference(VyrBodyBuilder::Rectangle(40.0, 20.0));
  ASSERT_TRUE(SUCCEEDED(reference.Mesh()));
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* curve = plate.Add("VyrQelExternalCurveLocalSpec", {});
  ASSERT_NE(curve, nullptr);
  plate.AddSupport(curve, "ConnectorList", wire.Get(), {wire->GetCell(1, 1)});
  ASSERT_EQ(curve->SetAttribute("ToleranceValue", 0.5), S_OK);
  ASSERT_EQ(curve->SetAttribute("BeforeSimplification", 1), S_OK);
  plate.Mesh();
  EXPECT_NE(plate.ReportedKeys().find("TopologyERR_0011"), std::string::npos) << plate.ReportedKeys();
  EXPECT_EQ(plate.Elements(), reference.Elements());
  EXPECT_EQ(plate.NodesOn({5.0, 7.0, 0.0}, {35.0, 13.0, 0.0}), reference.NodesOn({5.0, 7.0, 0.0}, {35.0, 13.0, 0.0}));
}

namespace
{
// A connection laid along guides, with a width, that names none of its guides: the projection of its
// curves as one wire stops before it makes any of them.
class GuidelessConnection final : public VyrIQelTopologyConnectionServices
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
  unsigned char IsSelfWelded() override { return 0; }
  int IsConnectionValid() override { return 1; }
  HRESULT GetConnectorSupports(VyrBaseUnknown*, VyrQelListOfPath&, VyrQelPath*, int&) override
  {
    return E_NOTIMPL;
  }
  HRESULT GetConnectorSupports(VyrQelPath*, int&, VyrQelListOfPath[2]) override { return E_NOTIMPL; }
  HRESULT GetConnectorSides(VyrQelPath*, int&, VyrQelListOfPath[2]) override { return E_NOTIMPL; }
  HRESULT ComputeConnectorSupports(VyrBaseUnknown*, VyrQelListOfPath[2], VyrQelPath*, int&) override
  {
    return E_NOTIMPL;
  }
  HRESULT GetConnectorGeometry(VyrQelPath*, VyrQelListOfPath& guides, VyrQelListOfPath[2],
                               double& width) override
  {
    guides.RemoveAll();
    width = 2.0;
    return S_OK;
  }
  HRESULT SimulateSeeding(VyrBaseUnknown*, VyrIQelMeshPart*, VyrQelListOfFEEntities**&, VyrQelGeomWire**&,
                          int*&, int&) override
  {
    return E_NOTIMPL;
  }
  HRESULT GetConnectorParameters(int&, int&, int&, double&, double&) override { return E_NOTIMPL; }
  HRESULT GetMeshPartContext(VyrIQelMeshPart*, VyrBaseUnknown*&) override { return E_NOTIMPL; }
  HRESULT GetParentMeshParts(VyrIQelMeshPart*, VyrQelListOfMeshPart&) override { return E_NOTIMPL; }
  HRESULT ClassifyConnector(VyrQelPath*, VyrQelListOfPath&, int& kind) override
  {
    kind = 1;  // laid along guides
    return S_OK;
  }
  HRESULT GetRowDescription(int& rows, int& sides, int& offsets, double& first, double& second) override
  {
    rows = 0;
    sides = 0;
    offsets = 0;
    first = second = 0.0;
    return S_OK;
  }
};
}  // namespace

// A guided connector projected as one wire whose creation fails before it hands back an edge list:
// each of its curves is still a curve that could not be projected, and the failure is reported.
TEST(TopologySpecificationsRequest, AGuidedCurveWhoseWholeProjectionStopsEarlyIsReported)
{
  VyrBody_var wire = VyrBodyBuilder::Polyline({{5.0, 7.0, 0.0}, {35.0, 13.0, 0.0}});
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* curve = plate.Add("VyrQelExternalCurveLocalSpec", {});
  ASSERT_NE(curve, nullptr);
  auto* wireBody = new VyrQelPath();
  wireBody->SetBody(wire.Get());
  auto* connection = new GuidelessConnection();
  VyrQelPath* connector = wireBody->Clone();
  connector->AddObject(connection);
  connector->SetCells({wire->GetCell(1, 1)});
  VyrQelListOfPath connectors;
  connectors.Append(connector);
  ASSERT_EQ(curve->AddSupports("ConnectorList", connectors), S_OK);
  ASSERT_EQ(curve->SetAttribute("ToleranceValue", 0.5), S_OK);
  plate.Mesh();
  EXPECT_NE(plate.ReportedKeys().find("TopologyERR_0011"), std::string::npos) << plate.ReportedKeys();
  connector->Release();
  connection->Release();
  wireBody->Release();
}

namespace
{
// Asks the plate to capture the faces of its support given, from the meshes of the source parts,
// within 0.1 and before the simplification.
void AskFaceCapture(SpecifiedPlate& plate, std::vector<VyrCell*> cells, const std::vector<VyrIQelMeshPart*>& parts)
{
  VyrIQelLocalSpecification* capture = plate.Add("VyrQelStudioFaceCaptureSpec", {});
  ASSERT_NE(capture, nullptr);
  VyrQelPath* face = plate.Support()->Clone();
  face->SetCells(std::move(cells));
  VyrQelListOfPath faces;
  faces.Append(face);
  face->Release();
  ASSERT_EQ(capture->AddSupports("ConnectorList", faces), S_OK);
  VyrQelListOfPath sources;
  for (VyrIQelMeshPart* part : parts)
  {
    VyrQelPath* path = new VyrQelPath();
    path->AddObject(part);
    sources.Append(path);
    path->Release();
  }
  ASSERT_EQ(capture->AddSupports("MeshSources", sources), S_OK);
  ASSERT_EQ(capture->SetAttribute("Tolerance", 0.1), S_OK);
  ASSERT_EQ(capture->SetAttribute("BeforeSimplification", 1), S_OK);
}
}  // namespace

TEST(TopologySpecificationsRequest, ACapturedFaceKeepsItsBoundaryFromTheSourceMesh)
{
  // The source meshes the split plate; the capturing part, grouped on its own, would lose the side
  // x = 17. Capturing the first face of the source keeps that face a domain of its own, bounded
  // where the source mesh has its nodes.
  SpecifiedPlate source(SplitPlate());
  ASSERT_TRUE(SUCCEEDED(source.Mesh()));
  SpecifiedPlate plate(source);
  // The face, named as the source's geometry names it.
  ASSERT_NO_FATAL_FAILURE(AskFaceCapture(plate, {plate.CellNear(2, {8.5, 10, 0})}, {source.Part()}));
  EXPECT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_GE(plate.NodesOn({17, 0, 0}, {17, 20, 0}), 3) << plate.ReportedKeys();
}

// Two adjacent faces of three make one captured group: the search from a point of the first face
// floods across the side they share into the second, so that the group's whole boundary is reached,
// and the side x = 25 that bounds the group keeps the source's nodes.
TEST(TopologySpecificationsRequest, AFaceGroupIsFloodedAcrossTheSideItsFacesShare)
{
  SpecifiedPlate source(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}},
                                                       {{10, 0, 0}, {25, 0, 0}, {25, 20, 0}, {10, 20, 0}},
                                                       {{25, 0, 0}, {40, 0, 0}, {40, 20, 0}, {25, 20, 0}}}));
  ASSERT_TRUE(SUCCEEDED(source.Mesh()));
  SpecifiedPlate plate(source);
  ASSERT_NO_FATAL_FAILURE(
      AskFaceCapture(plate, {plate.CellNear(2, {5, 10, 0}), plate.CellNear(2, {17.5, 10, 0})}, {source.Part()}));

  HRESULT meshed = E_FAIL;
  const std::string traced = VyrTestPrinted([&] { meshed = plate.Mesh(); });
  EXPECT_TRUE(SUCCEEDED(meshed)) << plate.ReportedKeys();
  EXPECT_EQ(traced.find("Nombre d'edges explicites non atteintes"), std::string::npos) << traced;
  EXPECT_GE(plate.NodesOn({25, 0, 0}, {25, 20, 0}), 3) << plate.ReportedKeys();
}

TEST(TopologySpecificationsRequest, AnOrthogonalSplitBetweenTwoVerticesIsRefusedWithItsError)
{
  SpecifiedPlate reference(VyrBodyBuilder::Rectangle(40.0, 20.0));
  ASSERT_TRUE(SUCCEEDED(reference.Mesh()));
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* split = AddDiagonalSplit(plate, 2);
  ASSERT_NE(split, nullptr);
  plate.Mesh();
  EXPECT_NE(plate.ReportedKeys().find("TopologyERR_0066"), std::string::npos) << plate.ReportedKeys();
  EXPECT_EQ(plate.Elements(), reference.Elements());
  EXPECT_EQ(plate.NodesOn({0, 0, 0}, {40, 20, 0}), reference.NodesOn({0, 0, 0}, {40, 20, 0}));
}

TEST(TopologySpecificationsRequest, AFaceCaptureNeedsOneSourceThatMeshesItsFaces)
{
  SpecifiedPlate source(SplitPlate());
  ASSERT_TRUE(SUCCEEDED(source.Mesh()));
  SpecifiedPlate other(SplitPlate());  // meshes nothing yet
  for (const char* name : {"two sources", "a source without mesh"})
  {
    SCOPED_TRACE(name);
    SpecifiedPlate plate(source);
    ASSERT_NO_FATAL_FAILURE(AskFaceCapture(plate, {plate.CellNear(2, {8.5, 10, 0})},
                                           name[0] == 't' ? std::vector<VyrIQelMeshPart*>{source.Part(), other.Part()}
                                                          : std::vector<VyrIQelMeshPart*>{other.Part()}));
    EXPECT_TRUE(SUCCEEDED(plate.Mesh()));
    // Nothing is captured: the grouping joins the two faces as it does without the capture.
    EXPECT_LT(plate.NodesOn({17, 0, 0}, {17, 20, 0}), 3);
    EXPECT_GT(plate.Elements(), 0);
  }
}

#include "VyrFace.h"
#include "VyrIQelAssociativity.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopExternalFacesCapture.h"
#include "VyrQelWdnServices.h"
#include "VyrSurLimits.h"

TEST(ExternalFacesCapture, GroupsTheFacesOfABodyAndFindsCandidatesOnThemAndUnderTheSourceMesh)
{
  SpecifiedPlate source(SplitPlate());
  ASSERT_TRUE(SUCCEEDED(source.Mesh()));
  VyrQelPath* both = source.Support()->Clone();
  both->SetCells({source.CellNear(2, {8.5, 10, 0}), source.CellNear(2, {28.5, 10, 0})});
  VyrQelListOfPath paths;
  paths.Append(both);
  both->Release();

  VyrQelMapPtrToPtr bodyFaces(32, 100);
  VyrQelMapPtrToPtr facePaths(32, 100);
  VyrQelMapPtrToPtr boundaryPaths(32, 100);
  EXPECT_EQ(VyrQelTopExternalFacesCapture::ComputeGroupOfFaces(nullptr, bodyFaces, facePaths, boundaryPaths),
            E_UNEXPECTED);
  ASSERT_EQ(VyrQelTopExternalFacesCapture::ComputeGroupOfFaces(&paths, bodyFaces, facePaths, boundaryPaths), S_OK);
  ASSERT_EQ(bodyFaces.Count(), 1);
  EXPECT_EQ(facePaths.Count(), 2);
  EXPECT_EQ(boundaryPaths.Count(), 7 + 6);  // the seven edges and six vertices of the two faces
  void* body = nullptr;
  void* held = nullptr;
  ASSERT_TRUE(bodyFaces.GetElement(0, body, held));
  auto* faces = static_cast<VyrListPtrVyrCell*>(held);
  VyrListPtrVyrCell grouped;
  std::vector<int> sizes;
  ASSERT_EQ(VyrQelWdnServices::GetFaceGroups(*faces, grouped, sizes), S_OK);
  EXPECT_EQ(sizes, std::vector<int>{2});
  VyrListPtrVyrCell boundary;
  ASSERT_EQ(VyrQelWdnServices::GetGroupBoundary(*faces, boundary), S_OK);
  EXPECT_EQ(boundary.Size(), 6 + 6);  // the shared side is inside the group

  // A grid of 8 by 8 parameters inside the face's box, then the centroids of at most ten elements
  // of the source mesh on it.
  auto* face = static_cast<VyrFace*>(source.CellNear(2, {8.5, 10, 0}));
  void* facePath = nullptr;
  ASSERT_GE(facePaths.Lookup(face, facePath), 0);
  VyrIQelAssociativity* associativity = nullptr;
  ASSERT_EQ(source.Part()->GetAssociativity()->QueryInterface(IID_VyrIQelAssociativity,
                                                              reinterpret_cast<void**>(&associativity)),
            S_OK);
  int count = 0;
  VyrRawColldouble params;
  EXPECT_EQ(VyrQelTopExternalFacesCapture::ComputeCandidatePoints(nullptr, face, associativity, 0.1, count, params),
            E_INVALIDARG);
  ASSERT_EQ(VyrQelTopExternalFacesCapture::ComputeCandidatePoints(static_cast<VyrQelPath*>(facePath), face,
                                                                  associativity, 0.1, count, params),
            S_OK);
  EXPECT_EQ(count, 64 + 10);
  EXPECT_EQ(params.Size(), 2 * count);
  VyrSurLimits limits;
  face->GetLimits(limits);
  for (int i = 1; i <= count; ++i)
    EXPECT_TRUE(limits.Contains(params[2 * i - 1], params[2 * i])) << i;
  associativity->Release();
  for (VyrQelMapPtrToPtr* map : {&facePaths, &boundaryPaths})
    for (int i = 0; i < map->Size(); ++i)
    {
      void* key = nullptr;
      void* path = nullptr;
      if (map->GetElement(i, key, path))
        static_cast<VyrQelPath*>(path)->Release();
    }
  delete faces;
}

#include "VyrIQelTopologySpecification.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopOperatorManager.h"

TEST(TopologySpecificationsRequest, AReplayFindsTheBodiesThatTheExternalSpecificationsName)
{
  VyrBody_var wire = VyrBodyBuilder::Polyline({{5.0, 7.0, 0.0}, {35.0, 13.0, 0.0}});
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* curve = plate.Add("VyrQelExternalCurveLocalSpec", {});
  ASSERT_NE(curve, nullptr);
  VyrCell* edge = wire->GetCell(1, 1);
  plate.AddSupport(curve, "ConnectorList", wire.Get(), {edge});
  const VyrIQelTopologySpecification_var topological(curve);
  unsigned number = 0;
  ASSERT_TRUE(topological);
  ASSERT_EQ(topological->GetCreationNumber(number), S_OK);

  // The table names the wire's body under the specification's negated number; the edge is found by
  // its tag, and by no other number. The replay hands the topology component, which does not carry the
  // mesher's specifications; handed the mesher itself, the table is the same.
  plate.WithTopology(0, [&](VyrQelTopManager* manager) {
    VyrQelTopOperatorManager* store = manager->GetOperatorManager();
    ASSERT_NE(store, nullptr);
    for (const char* holder : {"Topology", "Mesh"})
    {
      SCOPED_TRACE(holder);
      ASSERT_EQ(store->CollectExternalSpecGeometries(plate.Part(), plate.Part()->GetComponent(holder)), S_OK);
      VyrQelTopBodyTable* table = store->GetBodyTable();
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->GetCount(), 1);
      VyrCell* found = nullptr;
      VyrQelPath* path = nullptr;
      ASSERT_EQ(table->FindCell(-static_cast<int>(number), wire->GetPersistentTag(), edge->GetTag(), found, path),
                S_OK);
      EXPECT_EQ(found, edge);
      found->Release();
      path->Release();
      EXPECT_EQ(table->FindCell(-static_cast<int>(number) - 1, 0, edge->GetTag(), found, path), E_FAIL);
    }
  });
}

#include "VyrEQelTopologyStream.h"
#include "VyrEdge.h"
#include "VyrMarshal.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>

namespace
{
// What an operator that lays external edges made: its record and the number of its edges.
struct Laid
{
  std::vector<unsigned char> record;
  int edges = 0;
};

template <class Operator>
Laid LaidBy(VyrQelTopManager* manager, Operator& oper)
{
  Laid laid;
  if (const VyrQelTopOperStream* record = manager->GetOperatorManager()->GetLastRecord())
    laid.record.assign(record->GetBytes(), record->GetBytes() + record->GetLength());
  laid.edges = oper.GetCreatedEdges().Size();
  return laid;
}

// A plate 60 x 30 with an external curve specification whose connectors name a wire and a sheet,
// both 10 above the plate and so beyond the specification's own tolerance: the wire along the
// plate's lower and right sides, the sheet with its lower side 5 from the wire's first edge and its
// right side 5 from the second.
struct WireBesideASheet
{
  VyrBody_var wire = VyrBodyBuilder::Polyline({{0.0, 0.0, 10.0}, {60.0, 0.0, 10.0}, {60.0, 30.0, 10.0}});
  VyrBody_var sheet = VyrBodyBuilder::PolygonSheet(
      {{0.0, 5.0, 10.0}, {55.0, 5.0, 10.0}, {55.0, 25.0, 10.0}, {0.0, 25.0, 10.0}});
  SpecifiedPlate plate{VyrBodyBuilder::Rectangle(60.0, 30.0)};
  int card = 0;

  WireBesideASheet()
  {
    VyrIQelLocalSpecification* curve = plate.Add("VyrQelExternalCurveLocalSpec", {});
    if (!curve)
      return;
    plate.AddSupport(curve, "ConnectorList", wire.Get(), {wire->GetCell(1, 1), wire->GetCell(1, 2)});
    plate.AddSupport(curve, "ConnectorList", sheet.Get(), {sheet->GetCell(1, 1)});
    EXPECT_EQ(curve->SetAttribute("ToleranceValue", 0.5), S_OK);
    const VyrIQelTopologySpecification_var topological(curve);
    unsigned number = 0;
    if (topological && SUCCEEDED(topological->GetCreationNumber(number)))
      card = -static_cast<int>(number);
  }

  // Lays the edges of an operator filled by `fill` on the part's topology, then replays its record
  // there with the bodies that the specification names: the replay lays them again.
  template <class Operator, class Fill>
  void ExpectReplayedAsMade(Fill fill)
  {
    ASSERT_NE(card, 0);
    Laid made;
    plate.WithTopology(0, [&](VyrQelTopManager* manager) {
      VyrHandle<Operator> oper;
      oper.Attach(new Operator());
      oper->SetTopology(manager->GetTopology());
      VyrQelPath* sheetPath = nullptr;
      ASSERT_EQ(VyrQelPathFactory::BuildFromObject(sheet.Get(), sheetPath), S_OK);
      VyrQelTopConstructData construct;
      construct.firstReal = 10.0;
      construct.options[1] = 1;  // the projections are only cut to each edge's range
      construct.supportCount = 1;
      construct.supportPaths[0] = sheetPath;
      construct.supportShapeTags[0] = static_cast<int>(sheet->GetTag());
      VyrQelPath* wirePath = nullptr;
      ASSERT_EQ(VyrQelPathFactory::BuildFromObject(wire.Get(), wirePath), S_OK);
      fill(*oper, wirePath, construct);
      EXPECT_EQ(oper->Execute(), S_OK);
      made = LaidBy(manager, *oper);
      sheetPath->Release();
      wirePath->Release();
      ASSERT_GT(made.edges, 0);

      VyrQelTopOperatorManager* store = manager->GetOperatorManager();
      ASSERT_EQ(store->CollectExternalSpecGeometries(plate.Part(), plate.Part()->GetComponent("Topology")),
                S_OK);
      const std::uint32_t records = store->GetRecordCount();
      const int edges = manager->GetNumberOfEdge();
      VyrMarshal archive(VyrMarshalMode::Read);
      ASSERT_EQ(archive.OpenMemoryBuffer(made.record.data(), static_cast<std::int64_t>(made.record.size())),
                S_OK);
      VyrTrace* print = VyrQelTraceServices::_Print;
      const bool wasActive = print->IsActive();
      print->SetActive(true);
      print->StartCapture();
      VyrHandle<VyrEQelTopologyStream> stream;
      stream.Attach(new VyrEQelTopologyStream());
      const HRESULT replayed = stream->ReplayRecords(
          manager->GetTopology(), archive, static_cast<std::int32_t>(VyrQelTopologyStreamVersion::Current),
          store->GetMaxStreamNumber(), 1);
      const std::string text = print->GetCapture();
      print->ClearCapture();
      print->SetActive(wasActive);
      EXPECT_EQ(replayed, S_OK) << text;
      EXPECT_EQ(text.find("Impossible de retrouver"), std::string::npos) << text;
      // Laid again, as many edges, and recorded again byte for byte.
      EXPECT_EQ(manager->GetNumberOfEdge(), edges + made.edges);
      ASSERT_EQ(store->GetRecordCount(), records + 1);
      const VyrQelTopOperStream* again = store->GetLastRecord();
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(std::vector<unsigned char>(again->GetBytes(), again->GetBytes() + again->GetLength()),
                made.record);
    });
  }
};
}  // namespace

// The records of the guide and boundaries operators name their supports by the tags of the support
// bodies, each found again as a cell of its own body: replayed with the bodies that the external
// specification names, they lay the edges they laid when they were made.
TEST(TopologySpecificationsRequest, TheGuideAndBoundariesRecordsFindTheirSupportBodiesAgain)
{
  {
    SCOPED_TRACE("guide");
    WireBesideASheet setup;
    const unsigned wireTag = setup.wire->GetTag();
    auto* guide = static_cast<VyrEdge*>(setup.wire->GetCell(1, 1));
    setup.ExpectReplayedAsMade<VyrQelTopOperCreateExtEdgesFromGuide>(
        [&](VyrQelTopOperCreateExtEdgesFromGuide& oper, VyrQelPath* wirePath,
            VyrQelTopConstructData& construct) {
          oper.SetInputs(guide, wirePath, 1e20, setup.card, wireTag, 1, construct, VyrQelTopWireData());
        });
  }
  {
    SCOPED_TRACE("boundaries");
    WireBesideASheet setup;
    const int wireTag = static_cast<int>(setup.wire->GetTag());
    setup.ExpectReplayedAsMade<VyrQelTopOperCreateExtEdgesFromBoundaries>(
        [&](VyrQelTopOperCreateExtEdgesFromBoundaries& oper, VyrQelPath* wirePath,
            VyrQelTopConstructData& construct) {
          VyrQelTopWireData wire;
          wire.wireCount = 1;
          wire.wireOffsets.Append(0);
          wire.wireOffsets.Append(2);
          for (int k = 1; k <= 2; ++k)
          {
            wire.cells.Append(setup.wire->GetCell(1, k));
            wire.cellPaths.Append(wirePath);
            wire.cellShapeTags.Append(wireTag);
            wire.cellIntegers.Append(1);
          }
          wire.cellCount = 2;
          oper.SetOperands(1e20, setup.card, 1, construct, wire);
        });
  }
}

// A cut of the side that the grouping has already removed cannot be made: the edit refuses it, and the
// specification hands over its own error under its warning, while the part is still meshed.
TEST(TopologySpecificationsRequest, ACutOfTheInactiveSharedSideSucceedsAndThePartIsMeshed)
{
  // The side the two plates share is inactive once they are grouped, alone in a contour of its own:
  // the cut splits it there, each half in its own contour, and reports nothing; the side is a guide
  // of the mesh, taken out once the part is meshed, so it carries no nodes.
  SpecifiedPlate plate(SplitPlate());
  VyrIQelLocalSpecification* cut = plate.Add("VyrQelCutEdgeLocalSpec", {plate.CellNear(1, {17.0, 10.0, 0.0})});
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->SetAttribute("x", 0.3), S_OK);  // applied after the simplification
  EXPECT_TRUE(SUCCEEDED(plate.Mesh()));
  EXPECT_GT(plate.Elements(), 0);
  const std::string keys = plate.ReportedKeys();
  EXPECT_EQ(keys.find("TopologyERR_0057"), std::string::npos) << keys;
  EXPECT_EQ(plate.NodesOn({17, 0, 0}, {17, 20, 0}), 0);
}

namespace
{
// The current coordinates of a topological vertex.
std::vector<double> CoordinatesOf(VyrQelTopologicalObject* object)
{
  auto* vertex = dynamic_cast<VyrQelTopVertex*>(object);
  if (!vertex)
    return {};
  double xyz[3];
  vertex->GetCurrentCoor(xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

// The total length of a list of edges, or -1 when one of them is not an edge.
double LengthOf(const VyrQelListOfTopologicalObject& objects)
{
  double length = 0.0;
  for (int i = 0; i < objects.Size(); ++i)
  {
    auto* edge = dynamic_cast<VyrQelTopEdge*>(objects.GetAt(i));
    if (!edge)
      return -1.0;
    length += edge->GetLengthOnTess();
  }
  return length;
}
}  // namespace

// A cut that the edit refuses: an edge marked collapsed that still has two ends cannot be cut. The edit
// reports the refusal itself; the specification adds only the place of the failed cut, the middle of
// the edge, leaves the edge whole and still counts as applied.
TEST(TopologySpecificationsRequest, ARefusedCutIsReportedOnceWithItsPlaceAndTheApplicationGoesOn)
{
  SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
  VyrIQelLocalSpecification* cut = plate.Add("VyrQelCutEdgeLocalSpec", {plate.CellNear(1, {20.0, 0.0, 0.0})});
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->SetAttribute("x", 0.3), S_OK);
  const VyrIQelTopologySpecification_var topological(cut);
  ASSERT_TRUE(topological);
  bool applied = false;
  plate.WithTopology(0, [&](VyrQelTopManager* manager) {
    for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
      edge->SetFlag(VyrQelTopEdgeStatus::Collapsed);
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(topological->Apply(), S_OK);
    applied = true;
    for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
      edge->SetNotFlag(VyrQelTopEdgeStatus::Collapsed);

    int refusals = 0;
    std::vector<std::vector<double>> places;
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    {
      if (error->GetKey() != "TopologyERR_0057")
        continue;
      if (const auto* place = dynamic_cast<const VyrQelGeomError*>(error))
      {
        for (const VyrMathPoint& at : place->GetPositions())
          places.push_back({at.GetX(), at.GetY(), at.GetZ()});
      }
      else
        ++refusals;
    }
    EXPECT_EQ(refusals, 1) << plate.ReportedKeys();
    ASSERT_EQ(places.size(), 1u) << plate.ReportedKeys();
    EXPECT_TRUE(HasPoint(places, {20.0, 0.0, 0.0}));
    bool atCut = false;
    for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
      atCut = atCut || (vertex->IsActive() && HasPoint({CoordinatesOf(vertex)}, {12.0, 0.0, 0.0}));
    EXPECT_FALSE(atCut);
  });
  EXPECT_TRUE(applied);
}

// Which edge may carry a hole specification. On a plate with its hole open, the edge round the hole
// takes an unconstraint, not a constraint; an edge of the outer boundary takes neither, nor does an
// empty selection. Once an unconstraint that names the hole has covered it, the hole's edge takes a
// constraint, and no unconstraint, least of all from the specification that names it already.
TEST(TopologySpecificationsRequest, AHoleSpecificationTakesOnlyAnEdgeOfAHoleOfItsKindThatItDoesNotNameYet)
{
  for (const bool covered : {false, true})
  {
    SCOPED_TRACE(covered ? "covered by an unconstraint" : "open");
    SpecifiedPlate plate(VyrBodyBuilder::RectangleWithHole(40.0, 20.0, 4.0));
    VyrIQelLocalSpecification* unconstrain = plate.Add("VyrQelUnconstrainHoleLocalSpec", {});
    VyrIQelLocalSpecification* constrain = plate.Add("VyrQelConstrainHoleLocalSpec", {});
    VyrIQelLocalSpecification* naming =
        covered ? plate.Add("VyrQelUnconstrainHoleLocalSpec", {plate.CellNear(1, {20.0, 14.0, 0.0})}) : nullptr;
    ASSERT_TRUE(unconstrain && constrain && (naming || !covered));
    const VyrIQelTopologySpecification_var unconstrainSpec(unconstrain);
    const VyrIQelTopologySpecification_var constrainSpec(constrain);
    const VyrIQelTopologySpecification_var namingSpec(naming);
    ASSERT_TRUE(unconstrainSpec && constrainSpec);
    bool asked = false;
    plate.WithTopology(0, [&](VyrQelTopManager* manager) {
      // The external edges round the hole (within 5 of its centre) and of the outer boundary.
      VyrQelTopEdge* hole = nullptr;
      VyrQelTopEdge* outer = nullptr;
      for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        if (!edge->HasStatus(VyrQelTopStatus::External) || !start)
          continue;
        const auto at = CoordinatesOf(start);
        (std::hypot(at[0] - 20.0, at[1] - 10.0) < 5.0 ? hole : outer) = edge;
      }
      ASSERT_TRUE(hole && outer);
      EXPECT_EQ(hole->IsActive() != 0, !covered);
      VyrBaseUnknown* onHole[1] = {hole};
      VyrBaseUnknown* onOuter[1] = {outer};
      EXPECT_EQ(unconstrainSpec->IsValidSelection(1, onHole), !covered);
      EXPECT_EQ(constrainSpec->IsValidSelection(1, onHole), covered);
      EXPECT_FALSE(unconstrainSpec->IsValidSelection(1, onOuter));
      EXPECT_FALSE(constrainSpec->IsValidSelection(1, onOuter));
      EXPECT_FALSE(unconstrainSpec->IsValidSelection(0, onHole));
      EXPECT_FALSE(unconstrainSpec->IsValidSelection(1, nullptr));
      if (covered)
      {
        EXPECT_FALSE(namingSpec->IsValidSelection(1, onHole));
      }
      asked = true;
    });
    EXPECT_TRUE(asked);
  }
}

// Ends given as positions on edges: the split cuts each edge there first. A straight split crosses
// the plate from the middle of its bottom to the middle of its top; an orthogonal one goes from the
// bottom's middle straight up, whatever position the top is given; a split that cannot be made takes
// its cuts back, so the part is meshed as if it had none.
TEST(TopologySpecificationsRequest, ASplitBetweenPositionsOnEdgesCutsThemFirstAndTakesTheCutsBackWhenItFails)
{
  SpecifiedPlate reference(VyrBodyBuilder::Rectangle(40.0, 20.0));
  ASSERT_TRUE(SUCCEEDED(reference.Mesh()));
  struct Case
  {
    const char* name;
    int orthogonal;
    double x1, x2;
    bool secondOnVertex;  // the second end the corner (40, 20) rather than the top
    const char* key;  // the error the split reports when it fails, or null when it is made
  };
  const Case cases[] = {
      {"straight, middle to middle", 1, 0.5, 0.5, false, nullptr},
      {"orthogonal onto the top, given at 0.3 of it", 2, 0.5, 0.3, false, nullptr},
      {"orthogonal onto a corner", 2, 0.3, -1.0, true, "TopologyERR_0067"},
      {"no position on the bottom", 1, -1.0, 0.5, false, ""},
  };
  // The split of the case on the plate; null where the mesher takes none.
  const auto lay = [](SpecifiedPlate& plate, const Case& c) -> VyrIQelLocalSpecification* {
    VyrIQelLocalSpecification* split = plate.Add("VyrQelSplitDomainLocalSpec", {plate.CellNear(1, {20, 0, 0})});
    if (!split)
      return nullptr;
    plate.AddSupport(split, "SecondSupport",
                     {c.secondOnVertex ? plate.CellNear(0, {40, 20, 0}) : plate.CellNear(1, {20, 20, 0})});
    EXPECT_EQ(split->SetAttribute("IsOrthogonal", c.orthogonal), S_OK);
    EXPECT_EQ(split->SetAttribute("x1", c.x1), S_OK);
    EXPECT_EQ(split->SetAttribute("x2", c.x2), S_OK);
    EXPECT_EQ(split->SetAttribute("BeforeSimplification", 1), S_OK);
    return split;
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpecifiedPlate plate(VyrBodyBuilder::Rectangle(40.0, 20.0));
    ASSERT_NE(lay(plate, c), nullptr);
    if (!c.key)
    {
      ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
      EXPECT_GE(plate.NodesOn({20, 0, 0}, {20, 20, 0}), 3) << plate.ReportedKeys();
      EXPECT_NEAR(plate.Area(), 800.0, 1e-6);
      // Asked in a topology of its own, the split names the current edges of its new edge, which run
      // up the line x = 20.
      SpecifiedPlate asking(VyrBodyBuilder::Rectangle(40.0, 20.0));
      const VyrIQelTopologySpecification_var topological(lay(asking, c));
      ASSERT_TRUE(topological);
      bool asked = false;
      asking.WithTopology(0, [&](VyrQelTopManager*) {
        VyrQelListOfTopologicalObject objects;
        ASSERT_EQ(topological->GetTopologicalObjects(objects), S_OK);
        asked = true;
        ASSERT_GT(objects.Size(), 0);
        EXPECT_NEAR(LengthOf(objects), 20.0, 1e-6);
        for (int i = 0; i < objects.Size(); ++i)
        {
          VyrQelTopVertex* start = nullptr;
          VyrQelTopVertex* end = nullptr;
          static_cast<VyrQelTopEdge*>(objects.GetAt(i))->GetCurrentVertices(start, end);
          EXPECT_NEAR(CoordinatesOf(start)[0], 20.0, 1e-6);
          EXPECT_NEAR(CoordinatesOf(end)[0], 20.0, 1e-6);
        }
      });
      EXPECT_TRUE(asked);
      continue;
    }
    plate.Mesh();
    EXPECT_NE(plate.ReportedKeys().find(c.key), std::string::npos) << plate.ReportedKeys();
    EXPECT_EQ(plate.Elements(), reference.Elements());
    EXPECT_EQ(plate.Nodes().size(), reference.Nodes().size());
    EXPECT_FALSE(plate.HasNodeAt({12, 0, 0}) || plate.HasNodeAt({28, 0, 0}));
  }
}

// Both ends of a split on the outer circle of a ring, at a tenth and at four tenths of it: the part
// joins the circle's two halves into one edge, which the first cut replaces by its pieces; the second
// end lands on the piece that holds it, and the chord between 36 and 144 degrees splits the domain.
TEST(TopologySpecificationsRequest, ASplitWithBothEndsOnOneEdgeCutsThePieceThatHoldsTheSecond)
{
  const double radius = 20.0;
  const double pi = std::acos(-1.0);
  const double x = radius * std::cos(0.2 * pi);
  const double y = radius * std::sin(0.2 * pi);
  SpecifiedPlate reference(VyrBodyBuilder::Annulus(radius, 5.0));
  ASSERT_TRUE(SUCCEEDED(reference.Mesh()));
  SpecifiedPlate ring(VyrBodyBuilder::Annulus(radius, 5.0));
  VyrCell* upper = ring.CellNear(1, {0, 0.5 * radius, 0});
  ASSERT_NE(upper, nullptr);
  VyrIQelLocalSpecification* split = ring.Add("VyrQelSplitDomainLocalSpec", {upper});
  ASSERT_NE(split, nullptr);
  ring.AddSupport(split, "SecondSupport", {upper});
  ASSERT_EQ(split->SetAttribute("IsOrthogonal", 1), S_OK);
  ASSERT_EQ(split->SetAttribute("x1", 0.1), S_OK);
  ASSERT_EQ(split->SetAttribute("x2", 0.4), S_OK);
  ASSERT_EQ(split->SetAttribute("BeforeSimplification", 1), S_OK);
  ASSERT_TRUE(SUCCEEDED(ring.Mesh())) << ring.ReportedKeys();
  EXPECT_EQ(ring.ReportedKeys(), "");
  // The circle runs either way from its seam at (20, 0): the chord lies above or below the centre.
  const double side = ring.HasNodeAt({x, y, 0}) ? 1.0 : -1.0;
  EXPECT_TRUE(ring.HasNodeAt({x, side * y, 0}));
  EXPECT_TRUE(ring.HasNodeAt({-x, side * y, 0}));
  // The nodes inside the chord, within the tessellation's reach of its line.
  const auto onChord = [&](const SpecifiedPlate& plate) {
    int count = 0;
    for (const auto& node : plate.Nodes())
      count += std::abs(node[1] - side * y) < 0.05 && std::abs(node[0]) < x - 1.0 ? 1 : 0;
    return count;
  };
  EXPECT_EQ(onChord(reference), 0);
  EXPECT_GE(onChord(ring), 3);
  EXPECT_NEAR(ring.Area(), reference.Area(), 0.01 * reference.Area());
}

// A fillet specification names the bend of a bent sheet through its own link: asked for its features,
// it makes the fillet feature of the bend's domain. Named through a connector's link instead, the bend
// is not this part's selection: nothing is recognised.
TEST(TopologySpecificationsRequest, AFilletSpecificationRecognisesTheFilletOfTheFacesItNames)
{
  for (const bool throughConnector : {false, true})
  {
    SCOPED_TRACE(throughConnector ? "through a connector" : "through its own link");
    SpecifiedPlate sheet(VyrBodyBuilder::BentSheet(30.0, 30.0, 20.0, 5.0));
    VyrIQelLocalSpecification* fillet =
        sheet.Add("VyrQelStudioFilletSpec", {sheet.CellNear(2, {32.5, 10.0, 2.5})}, throughConnector);
    ASSERT_NE(fillet, nullptr);
    ASSERT_EQ(fillet->SetAttribute("BeforeSimplification", 1), S_OK);
    const VyrIQelTopologySpecification_var topological(fillet);
    ASSERT_TRUE(topological);
    bool asked = false;
    sheet.WithTopology(0, [&](VyrQelTopManager*) {
      VyrQelList<VyrQelGeometricFeature> features;
      const HRESULT recognised = topological->RecognizeFeatures(features);
      asked = true;
      const int count = features.Size();
      const int shape = count > 0 && features[0] ? features[0]->GetShape() : -1;
      for (int i = 0; i < count; ++i)
        if (features[i])
          features[i]->Release();
      if (throughConnector)
      {
        EXPECT_EQ(recognised, E_FAIL);
        EXPECT_EQ(count, 0);
        return;
      }
      EXPECT_EQ(recognised, S_OK);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(shape, 6);
    });
    EXPECT_TRUE(asked);
  }
}

// An edge bounds a fillet specification when some of the faces beside it lie under it, not all: on
// a box with its bottom and its front under one specification, the edges round the two faces bound
// it and the edge they share does not.
TEST(TopologySpecificationsRequest, AnEdgeBoundsAFilletSpecificationWhenOnlySomeOfItsFacesAreUnderIt)
{
  SpecifiedPlate box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_NE(box.Add("VyrQelStudioFilletSpec",
                    {box.CellNear(2, {5.0, 10.0, 0.0}), box.CellNear(2, {5.0, 0.0, 15.0})}, false),
            nullptr);
  int edges = 0;
  box.WithTopology(0, [&](VyrQelTopManager* manager) {
    for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!edge->HasStatus(VyrQelTopStatus::Active) || !start || !end)
        continue;
      const auto p = CoordinatesOf(start);
      const auto q = CoordinatesOf(end);
      const bool onBottom = std::fabs(p[2]) < 1e-6 && std::fabs(q[2]) < 1e-6;
      const bool onFront = std::fabs(p[1]) < 1e-6 && std::fabs(q[1]) < 1e-6;
      SCOPED_TRACE(::testing::Message() << "edge (" << p[0] << ", " << p[1] << ", " << p[2] << ") to ("
                                        << q[0] << ", " << q[1] << ", " << q[2] << ")");
      // Only a constrained edge can bound a specification.
      const int status = edge->GetStatus();
      edge->SetFlag(VyrQelTopStatus::Constraint);
      EXPECT_EQ(VyrQelTopologyServices::IsBoundaryOfFilletSpec(edge), onBottom != onFront);
      edge->SetNotFlag(VyrQelTopStatus::Constraint);
      EXPECT_FALSE(VyrQelTopologyServices::IsBoundaryOfFilletSpec(edge));
      edge->SetStatus(status);
      ++edges;
    }
  });
  EXPECT_EQ(edges, 12);
  EXPECT_FALSE(VyrQelTopologyServices::IsBoundaryOfFilletSpec(nullptr));
}

// The vertex of a ring's outer circle is the only vertex of its closed edge and cannot go: freeing
// it, once or twice, is no failure, and the ring is meshed whole.
TEST(TopologySpecificationsRequest, FreeingTheOnlyVertexOfAClosedEdgeIsNoFailure)
{
  for (const int times : {1, 2})
  {
    SCOPED_TRACE(times);
    SpecifiedPlate ring(VyrBodyBuilder::Annulus(20.0, 5.0));
    for (int i = 0; i < times; ++i)
    {
      VyrIQelLocalSpecification* unconstrain =
          ring.Add("VyrQelUnconstrainVertexLocalSpec", {ring.CellNear(0, {20.0, 0.0, 0.0})});
      ASSERT_NE(unconstrain, nullptr);
      ASSERT_EQ(unconstrain->SetAttribute("BeforeSimplification", 1), S_OK);
    }
    ASSERT_TRUE(SUCCEEDED(ring.Mesh())) << ring.ReportedKeys();
    EXPECT_EQ(ring.ReportedKeys().find("TopologyERR_0002"), std::string::npos) << ring.ReportedKeys();
    EXPECT_TRUE(ring.HasNodeAt({20.0, 0.0, 0.0}));
    EXPECT_GT(ring.Elements(), 0);
  }
}

// The two short sides of a peak in the top of a plate, collapsed one after the other: the second
// collapse merges the vertex the first one left, so the first collapse names the vertex it made,
// which now lies under the current one, and the second names the current one.
TEST(TopologySpecificationsRequest, ACollapseNamesItsOwnVertexAlsoUnderALaterCollapse)
{
  const auto notched = [] {
    return VyrBodyBuilder::PolygonSheet(
        {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {22, 20, 0}, {20, 21, 0}, {18, 20, 0}, {0, 20, 0}});
  };
  const auto mergeVertexOf = [](const VyrQelListOfTopologicalObject& objects) -> VyrQelTopVertex* {
    auto* vertex = objects.Size() == 1 ? dynamic_cast<VyrQelTopVertex*>(objects.GetAt(0)) : nullptr;
    return vertex && vertex->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Merge)) ? vertex : nullptr;
  };
  SpecifiedPlate plate(notched());
  VyrIQelLocalSpecification* first = plate.Add("VyrQelCollapseEdgeLocalSpec", {plate.CellNear(1, {21, 20.5, 0})});
  VyrIQelLocalSpecification* second = plate.Add("VyrQelCollapseEdgeLocalSpec", {plate.CellNear(1, {19, 20.5, 0})});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->SetAttribute("BeforeSimplification", 1);
  second->SetAttribute("BeforeSimplification", 1);
  const VyrIQelTopologySpecification_var firstTopological(first);
  const VyrIQelTopologySpecification_var secondTopological(second);
  ASSERT_TRUE(firstTopological && secondTopological);
  bool asked = false;
  plate.WithTopology(0, [&](VyrQelTopManager*) {
    VyrQelListOfTopologicalObject firstObjects;
    VyrQelListOfTopologicalObject secondObjects;
    ASSERT_EQ(firstTopological->GetTopologicalObjects(firstObjects), S_OK);
    ASSERT_EQ(secondTopological->GetTopologicalObjects(secondObjects), S_OK);
    asked = true;
    VyrQelTopVertex* made = mergeVertexOf(firstObjects);
    VyrQelTopVertex* current = mergeVertexOf(secondObjects);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_NE(made, current);
    // The current vertex merges the one the first collapse made with the far end of the second side.
    auto* merge = static_cast<VyrQelTopVertexMerge*>(current);
    EXPECT_TRUE(merge->GetMother() == made || merge->GetFather() == made);
    const auto at = CoordinatesOf(current);
    EXPECT_GE(at[0], 18.0 - 1e-6);
    EXPECT_LE(at[0], 22.0 + 1e-6);
    EXPECT_GE(at[1], 20.0 - 1e-6);
    EXPECT_LE(at[1], 21.0 + 1e-6);
  });
  EXPECT_TRUE(asked);
}

// Asked for the objects it made, each edit answers them in the topology it was applied to: the vertex
// a cut or a move made on its edge, the vertex a collapse left, the pieces of a constrained edge, the
// constrained vertex.
TEST(TopologySpecificationsRequest, EachEditNamesTheObjectsItMade)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    std::function<VyrIQelLocalSpecification*(SpecifiedPlate&)> lay;
    std::function<void(const VyrQelListOfTopologicalObject&)> check;
  };
  const auto notched = [] {
    return VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {21, 20, 0}, {19, 20, 0}, {0, 20, 0}});
  };
  const Case cases[] = {
      {"a cut at 0.3 of the bottom", [] { return VyrBodyBuilder::Rectangle(40.0, 20.0); },
       [](SpecifiedPlate& plate) {
         VyrIQelLocalSpecification* cut = plate.Add("VyrQelCutEdgeLocalSpec", {plate.CellNear(1, {20, 0, 0})});
         if (cut)
         {
           cut->SetAttribute("x", 0.3);
           cut->SetAttribute("BeforeSimplification", 1);
         }
         return cut;
       },
       [](const VyrQelListOfTopologicalObject& objects) {
         ASSERT_EQ(objects.Size(), 1);
         EXPECT_TRUE(HasPoint({CoordinatesOf(objects.GetAt(0))}, {12, 0, 0}));
       }},
      {"the bend moved to 0.3 of the top", KinkedPlate,
       [](SpecifiedPlate& plate) { return AddBendMovedToTheTop(plate); },
       [](const VyrQelListOfTopologicalObject& objects) {
         ASSERT_EQ(objects.Size(), 1);
         const auto at = CoordinatesOf(objects.GetAt(0));
         EXPECT_TRUE(HasPoint({at}, {12, 20, 0}) || HasPoint({at}, {28, 20, 0}));
       }},
      {"a collapsed notch", notched,
       [](SpecifiedPlate& plate) {
         VyrIQelLocalSpecification* collapse =
             plate.Add("VyrQelCollapseEdgeLocalSpec", {plate.CellNear(1, {20, 20, 0})});
         if (collapse)
           collapse->SetAttribute("BeforeSimplification", 1);
         return collapse;
       },
       [](const VyrQelListOfTopologicalObject& objects) {
         ASSERT_EQ(objects.Size(), 1);
         auto* vertex = dynamic_cast<VyrQelTopVertex*>(objects.GetAt(0));
         ASSERT_NE(vertex, nullptr);
         EXPECT_TRUE(vertex->IsVertexType(static_cast<int>(VyrQelTopVertexKind::Merge)));
         const auto at = CoordinatesOf(vertex);
         EXPECT_NEAR(at[1], 20.0, 1e-6);
         EXPECT_GE(at[0], 19.0 - 1e-6);
         EXPECT_LE(at[0], 21.0 + 1e-6);
       }},
      {"a constrained shared side", SplitPlate,
       [](SpecifiedPlate& plate) {
         return plate.Add("VyrQelConstrainEdgeLocalSpec", {plate.CellNear(1, {17.0, 10.0, 0.0})});
       },
       [](const VyrQelListOfTopologicalObject& objects) {
         ASSERT_GT(objects.Size(), 0);
         EXPECT_NEAR(LengthOf(objects), 20.0, 1e-6);
       }},
      {"a constrained bend", KinkedPlate,
       [](SpecifiedPlate& plate) {
         return plate.Add("VyrQelConstrainVertexLocalSpec", {plate.CellNear(0, {13, 2.5, 0})});
       },
       [](const VyrQelListOfTopologicalObject& objects) {
         ASSERT_EQ(objects.Size(), 1);
         EXPECT_TRUE(HasPoint({CoordinatesOf(objects.GetAt(0))}, {13, 2.5, 0}));
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpecifiedPlate plate(c.body());
    VyrIQelLocalSpecification* spec = c.lay(plate);
    ASSERT_NE(spec, nullptr);
    const VyrIQelTopologySpecification_var topological(spec);
    ASSERT_TRUE(topological);
    bool asked = false;
    plate.WithTopology(0, [&](VyrQelTopManager*) {
      VyrQelListOfTopologicalObject objects;
      ASSERT_EQ(topological->GetTopologicalObjects(objects), S_OK);
      asked = true;
      c.check(objects);
    });
    EXPECT_TRUE(asked);
  }
}

// The merge of the sliver's lower sides with the side it shares with the plate, applied after the
// simplification: in the topology stored with the merge, the part has joined the edges it made to the
// plate's bottom, and the link of the connectors no longer names two edges. The merge still names what
// it made: the bottom edge, whose pieces under the plate are merge edges along the sliver.
TEST(TopologySpecificationsRequest, AMergeStillNamesWhatItMadeOnceThePartHasJoinedItsEdges)
{
  const std::vector<std::vector<std::array<double, 3>>> faces = {
      {{0, 0, 0}, {10, 0, 0}, {30, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}},
      {{10, 0, 0}, {20, -0.8, 0}, {30, 0, 0}}};
  SpecifiedPlate plate(VyrBodyBuilder::PolygonSheets(faces));
  VyrIQelLocalSpecification* merge = plate.Add(
      "VyrQelMergeEdgeLocalSpec",
      {plate.CellNear(1, {20, 0, 0}), plate.CellNear(1, {15, -0.4, 0}), plate.CellNear(1, {25, -0.4, 0})});
  ASSERT_NE(merge, nullptr);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_EQ(plate.ReportedKeys(), "");
  const VyrIQelTopologySpecification_var topological(merge);
  ASSERT_TRUE(topological);
  bool asked = false;
  plate.WithTopology(1, [&](VyrQelTopManager*) {
    VyrQelListOfTopologicalObject objects;
    ASSERT_EQ(topological->GetTopologicalObjects(objects), S_OK);
    asked = true;
    ASSERT_GT(objects.Size(), 0);
    EXPECT_NEAR(LengthOf(objects), 20.0 + 2.0 * std::hypot(10.0, 0.8), 1e-4);
    int merged = 0;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(objects))
      for (int i = 0; i < edge->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdge* component = nullptr;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        int orientation = 1;
        edge->GetComponentAt(i, component, start, end, orientation);
        merged += component && component->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)) ? 1 : 0;
      }
    EXPECT_EQ(merged, 2);
  });
  EXPECT_TRUE(asked);
}

// A merge whose connector names a vertex beside an edge, first or second, merges nothing and reports
// nothing (the edit refuses the missing edges): the plate with its sliver is meshed as without it, its
// topology holds no merge edge, and the merge names no edge.
TEST(TopologySpecificationsRequest, AMergeOfAVertexAndAnEdgeMergesNothing)
{
  const std::vector<std::vector<std::array<double, 3>>> faces = {
      {{0, 0, 0}, {10, 0, 0}, {30, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}},
      {{10, 0, 0}, {20, -0.8, 0}, {30, 0, 0}}};
  SpecifiedPlate reference(VyrBodyBuilder::PolygonSheets(faces));
  ASSERT_TRUE(SUCCEEDED(reference.Mesh()));
  struct Case
  {
    const char* name;
    int firstDimension;  // the vertex (10, 0) or the side the sliver shares
    int secondDimension;  // the vertex (30, 0) or that side
  };
  const Case cases[] = {{"a vertex, then an edge", 0, 1}, {"an edge, then a vertex", 1, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpecifiedPlate plate(VyrBodyBuilder::PolygonSheets(faces));
    const auto cellOf = [&plate](int dimension, double vertexX) {
      return dimension == 0 ? plate.CellNear(0, {vertexX, 0, 0}) : plate.CellNear(1, {20, 0, 0});
    };
    VyrIQelLocalSpecification* merge =
        plate.Add("VyrQelMergeEdgeLocalSpec", {cellOf(c.firstDimension, 10), cellOf(c.secondDimension, 30)});
    ASSERT_NE(merge, nullptr);
    ASSERT_EQ(merge->SetAttribute("BeforeSimplification", 1), S_OK);
    ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
    EXPECT_EQ(plate.ReportedKeys(), "");
    EXPECT_EQ(plate.Elements(), reference.Elements());
    EXPECT_EQ(plate.Nodes().size(), reference.Nodes().size());
    const VyrIQelTopologySpecification_var topological(merge);
    ASSERT_TRUE(topological);
    bool asked = false;
    plate.WithTopology(0, [&](VyrQelTopManager* manager) {
      VyrQelListOfTopologicalObject objects;
      EXPECT_TRUE(FAILED(topological->GetTopologicalObjects(objects)));
      asked = true;
      for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
        EXPECT_FALSE(edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)));
    });
    EXPECT_TRUE(asked);
  }
}

// A constrained edge must lie between two faces and a constrained vertex must be a vertex: the side
// the two faces of the split plate share is a fit selection, their free sides and their corners are
// not, nor is an edge given to the vertex's kind.
TEST(TopologySpecificationsRequest, AConstraintTakesOnlyASharedSideOrAVertex)
{
  SpecifiedPlate plate(SplitPlate());
  VyrIQelLocalSpecification* edgeSpec = plate.Add("VyrQelConstrainEdgeLocalSpec", {plate.CellNear(1, {17, 10, 0})});
  VyrIQelLocalSpecification* vertexSpec = plate.Add("VyrQelConstrainVertexLocalSpec", {plate.CellNear(0, {17, 0, 0})});
  ASSERT_NE(edgeSpec, nullptr);
  ASSERT_NE(vertexSpec, nullptr);
  const VyrIQelTopologySpecification_var onEdge(edgeSpec);
  const VyrIQelTopologySpecification_var onVertex(vertexSpec);
  ASSERT_TRUE(onEdge);
  ASSERT_TRUE(onVertex);
  bool asked = false;
  plate.WithTopology(0, [&](VyrQelTopManager* manager) {
    // The active edge whose current ends are the two points, in either order.
    const auto edgeBetween = [manager](const std::vector<double>& a, const std::vector<double>& b) {
      for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        if (!edge->HasStatus(VyrQelTopStatus::Active) || !start || !end)
          continue;
        const auto p = CoordinatesOf(start);
        const auto q = CoordinatesOf(end);
        if ((HasPoint({p}, a) && HasPoint({q}, b)) || (HasPoint({p}, b) && HasPoint({q}, a)))
          return edge;
      }
      return static_cast<VyrQelTopEdge*>(nullptr);
    };
    VyrQelTopEdge* shared = edgeBetween({17, 0, 0}, {17, 20, 0});
    VyrQelTopEdge* free = edgeBetween({0, 0, 0}, {17, 0, 0});
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(free, nullptr);
    VyrQelTopVertex* corner = nullptr;
    VyrQelTopVertex* other = nullptr;
    free->GetCurrentVertices(corner, other);
    ASSERT_NE(corner, nullptr);
    asked = true;

    struct Selection
    {
      const char* name;
      VyrIQelTopologySpecification* spec;
      VyrBaseUnknown* object;
      int count;
      bool valid;
    };
    const Selection selections[] = {
        {"the shared side", onEdge, shared, 1, true},
        {"a free side", onEdge, free, 1, false},
        {"a corner for the edge's kind", onEdge, corner, 1, false},
        {"nothing for the edge's kind", onEdge, shared, 0, false},
        {"a corner", onVertex, corner, 1, true},
        {"the shared side for the vertex's kind", onVertex, shared, 1, false},
        {"nothing for the vertex's kind", onVertex, corner, 0, false},
    };
    for (const Selection& s : selections)
    {
      SCOPED_TRACE(s.name);
      VyrBaseUnknown* objects[] = {s.object};
      EXPECT_EQ(s.spec->IsValidSelection(s.count, objects), s.valid);
    }
    EXPECT_FALSE(onEdge->IsValidSelection(1, nullptr));
  });
  EXPECT_TRUE(asked);
}

namespace
{
// Two faces that meet at x = 17, the second bent up by 27 degrees there.
VyrBody_var BentPlate()
{
  return VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {17, 0, 0}, {17, 20, 0}, {0, 20, 0}},
                                        {{17, 0, 0}, {37, 0, 10}, {37, 20, 10}, {17, 20, 0}}});
}
}  // namespace

// Grouped through its own link, the two sides of the kinked plate's bottom become one chain: the
// bend's vertex no longer stands in the topology on its own, and the chain is meshed over the bend as a
// freed vertex is. The plate as it is keeps it, and a node there.
TEST(TopologySpecificationsRequest, AGroupingOfEdgesChainsThemThroughTheirVertex)
{
  const auto group = [](SpecifiedPlate& plate) {
    VyrIQelLocalSpecification* grouping = plate.Add(
        "VyrQelGroupingLocalSpec", {plate.CellNear(1, {6.5, 1.25, 0}), plate.CellNear(1, {26.5, 1.25, 0})}, false);
    ASSERT_NE(grouping, nullptr);
    ASSERT_EQ(grouping->SetAttribute("BeforeSimplification", 1), S_OK);
  };
  for (const bool grouped : {false, true})
  {
    SCOPED_TRACE(grouped ? "the bottom's sides grouped" : "the plate as it is");
    SpecifiedPlate plate(KinkedPlate());
    if (grouped)
      group(plate);
    bool bend = false;
    plate.WithTopology(0, [&](VyrQelTopManager* manager) {
      for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
        bend = bend || (vertex->HasStatus(VyrQelTopStatus::Active) && !vertex->IsInWire() &&
                        HasPoint({CoordinatesOf(vertex)}, {13, 2.5, 0}));
    });
    EXPECT_EQ(bend, !grouped);

    // Meshed on a plate of its own: the request above took the mesher's specifications away with it.
    SpecifiedPlate meshed(KinkedPlate());
    if (grouped)
      group(meshed);
    ASSERT_TRUE(SUCCEEDED(meshed.Mesh())) << meshed.ReportedKeys();
    EXPECT_EQ(meshed.HasNodeAt({13, 2.5, 0}), !grouped);
  }
}

// A grouping of the faces its own link names makes one domain of them, unless it keeps its
// constraints, which leaves the side between them as it was; named through connectors, which carry
// links of their own, it does nothing. Preserving faces gives each its own domain again.
TEST(TopologySpecificationsRequest, AGroupingJoinsItsFacesUnlessItKeepsItsConstraintsAndPreservingSplitsThem)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    const char* lateType;
    int keepConstraints;  // -1: not set
    bool throughConnector;
    int domains;
  };
  const Case cases[] = {
      {"the bent plate as it is", BentPlate, nullptr, -1, false, 2},
      {"grouped", BentPlate, "VyrQelGroupingLocalSpec", -1, false, 1},
      {"grouped, constraints not kept", BentPlate, "VyrQelGroupingLocalSpec", 1, false, 1},
      {"grouped, constraints kept", BentPlate, "VyrQelGroupingLocalSpec", 2, false, 2},
      {"grouped through connectors", BentPlate, "VyrQelGroupingLocalSpec", -1, true, 2},
      {"the flat plate as it is", SplitPlate, nullptr, -1, false, 1},
      {"the flat plate's faces preserved", SplitPlate, "VyrQelPreserveGeometries", -1, false, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpecifiedPlate plate(c.body());
    if (c.lateType)
    {
      VyrIQelLocalSpecification* spec = plate.Add(
          c.lateType, {plate.CellNear(2, {8.5, 10, 0}), plate.CellNear(2, {27, 10, 5})}, c.throughConnector);
      ASSERT_NE(spec, nullptr);
      if (c.keepConstraints >= 0)
      {
        ASSERT_EQ(spec->SetAttribute("KeepConstraints", c.keepConstraints), S_OK);
      }
    }
    int domains = 0;
    int shared = 0;
    plate.WithTopology(0, [&](VyrQelTopManager* manager) {
      for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
        domains += domain->HasStatus(VyrQelTopStatus::Active) ? 1 : 0;
      for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        if (edge->HasStatus(VyrQelTopStatus::Active) && start && end &&
            HasPoint({CoordinatesOf(start), CoordinatesOf(end)}, {17, 0, 0}) &&
            HasPoint({CoordinatesOf(start), CoordinatesOf(end)}, {17, 20, 0}))
          ++shared;
      }
    });
    EXPECT_EQ(domains, c.domains);
    // Two domains are apart exactly where the side they share is an active edge.
    EXPECT_EQ(shared, c.domains == 2 ? 1 : 0);
    ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
    EXPECT_GT(plate.Elements(), 0);
  }
}


// The sweep topology built on a part that names its source and target: the faces are read, the
// domains regrouped around them and the guides, and the source is kept from the simplification.
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEQelLocalSpecificationAccessMemory.h"
#include "VyrEQelTopologySweep3D.h"
#include "VyrError.h"
#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrObject.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"
#include "VyrTopologyValidator.h"
#include "WasherRule.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

// The host gives its sweep topology a local-specification access, as it does its other topologies.
class VyrTestSweepTopologyAccess : public VyrEQelLocalSpecificationAccessMemory
{
  VYR_DECLARE_CLASS(VyrTestSweepTopologyAccess)
};
VYR_DEFINE_EXTENSION(VyrTestSweepTopologyAccess, VyrEQelLocalSpecificationAccessMemory, "VyrTestSweepPartTopologyObj");
VYR_REGISTER_BOA(VyrIQelLocalSpecificationAccess, VyrTestSweepTopologyAccess);

namespace
{
constexpr double kHeight = 30.0;

// A host part on a box 10 x 20 x 30 whose source and target are named, and its sweep topology.
struct SweepPart
{
  // With `build` false the test builds when it has added what it needs.
  explicit SweepPart(bool nameTarget = true, bool build = true,
                     VyrBody_var body = VyrBodyBuilder::Box(10.0, 20.0, kHeight))
      : host(body, "swept")
  {
    VyrQelErrorServices::ClearReportedErrors();
    Name("Source", Face(0.0));
    if (nameTarget)
      Name("Target", Face(kHeight));
    support = std::make_unique<VyrQelTessSupport>();
    auto* definition = new VyrQelSupportDefinition(host.Support(), 0, nullptr);
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.05, 0.5, 0, 5.0, std::numbers::pi / 4.0)))
      return;
    object = new VyrObject("VyrTestSweepPartTopologyObj", "VyrQelSweep3DTopology");
    if (FAILED(object->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology ||
        FAILED(topology->Initialize(host.Part(), support.get())))
      return;
    if (build)
      built = topology->Build();
  }
  ~SweepPart()
  {
    if (topology)
    {
      topology->Remove();
      topology->Release();
    }
    if (object)
      object->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }
  SweepPart(const SweepPart&) = delete;
  SweepPart& operator=(const SweepPart&) = delete;

  // The CAD face flat in z at `z`.
  VyrCell* Face(double z) const
  {
    VyrListPtrVyrCell faces;
    host.Body()->GetAllCells(faces, 2);
    for (VyrCell* face : faces)
    {
      VyrMathBox box;
      face->GetBoundingBox(box);
      if (std::abs(box.GetLow()[2] - z) < 1e-6 && std::abs(box.GetHigh()[2] - z) < 1e-6)
        return face;
    }
    return nullptr;
  }
  void Name(const char* name, VyrCell* face) const
  {
    const VyrIQelMeshPartPrivate_var privatePart(host.Part());
    ASSERT_TRUE(privatePart);
    ASSERT_NE(face, nullptr);
    VyrQelPath* path = VyrTestCellsPath(host.Support(), {face});
    EXPECT_EQ(privatePart->AddLink("Topology", name, path), S_OK);
    path->Release();
  }

  // The CAD edges that run along z.
  std::vector<VyrCell*> Verticals() const
  {
    VyrListPtrVyrCell edges;
    host.Body()->GetAllCells(edges, 1);
    std::vector<VyrCell*> along;
    for (VyrCell* edge : edges)
    {
      VyrMathBox box;
      edge->GetBoundingBox(box);
      if (box.GetHigh()[2] - box.GetLow()[2] > 1.0)
        along.push_back(edge);
    }
    return along;
  }

  VyrQelTopManager* Manager() const { return topology ? topology->GetTopologyManager() : nullptr; }
  VyrEQelTopologySweep3D* Sweep() const { return dynamic_cast<VyrEQelTopologySweep3D*>(topology); }

  VyrTestHostPart host;
  std::unique_ptr<VyrQelTessSupport> support;
  VyrObject* object = nullptr;
  VyrIQelTopology* topology = nullptr;
  HRESULT built = E_FAIL;
};
}  // namespace

TEST(SweepTopologyBuild, ABoxIsRegroupedAroundItsSourceTargetAndGuides)
{
  SweepPart box;
  ASSERT_NE(box.Manager(), nullptr);
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopManager& manager = *box.Manager();
  ExpectTopologySound(manager);
  // Clustering done, and the four vertical guides with the two sides keep every edge and face.
  EXPECT_EQ(static_cast<int>(manager.GetStep()), 20);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge), 12);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 6);

  // The named faces are the skins; the source's domain is kept from the simplification.
  VyrQelTopManagerAlgorithms* algorithms = box.topology->GetTopologyManagerAlgorithms();
  VyrQelTopSkin source(algorithms, 1);
  VyrQelTopSkin target(algorithms, 1);
  ASSERT_EQ(VyrQelTopSweep3D::ReadSourceAndTargetFaces(algorithms, source, target), S_OK);
  ASSERT_EQ(source.GetNbFaces(), 1);
  ASSERT_EQ(target.GetNbFaces(), 1);
  EXPECT_EQ(static_cast<VyrCell*>(source.GetFace(0)->GetVyrFace()), box.Face(0.0));
  EXPECT_EQ(static_cast<VyrCell*>(target.GetFace(0)->GetVyrFace()), box.Face(kHeight));
  EXPECT_FALSE(manager.IsTopObjectWorkLocked(VyrQelTopologicalDimension::Face));

  VyrQelListOfTopologicalObject simplified(1);
  ASSERT_EQ(box.Sweep()->PreProcessSimplification(simplified), S_OK);
  EXPECT_EQ(simplified.Size(), 5);
  for (VyrQelTopologicalObject* object : source.GetFace(0)->Domains())
    EXPECT_FALSE(simplified.Contains(object));

  // A box has no hole on its source; its rules run and never fail the topology.
  VyrQelListOfTopologicalObject holes;
  EXPECT_EQ(box.Sweep()->GetRulesHoleEdges(holes), S_OK);
  EXPECT_EQ(holes.Size(), 0);
  EXPECT_EQ(box.Sweep()->ExecuteRules(VyrQelRulePhaseAfterMeshUpdate), S_OK);
}

TEST(SweepTopologyBuild, WithoutTargetTheBuildFailsAndSaysSo)
{
  SweepPart box(/*nameTarget=*/false);
  ASSERT_NE(box.Manager(), nullptr);
  EXPECT_TRUE(FAILED(box.built));
  bool reported = false;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    reported = reported || error->GetKey() == "Sweep3DERR_0004";
  EXPECT_TRUE(reported);
  VyrQelTopManagerAlgorithms* algorithms = box.topology->GetTopologyManagerAlgorithms();
  VyrQelTopSkin source(algorithms, 1);
  VyrQelTopSkin target(algorithms, 1);
  EXPECT_EQ(VyrQelTopSweep3D::ReadSourceAndTargetFaces(algorithms, source, target), E_FAIL);
  EXPECT_EQ(VyrQelTopSweep3D::ReadSourceAndTargetFaces(nullptr, source, target), E_UNEXPECTED);
}

TEST(SweepTopologyBuild, TheUsersGuidesAreReadAndAnExcludedEdgeIsNoGuide)
{
  SweepPart box(/*nameTarget=*/true, /*build=*/false);
  ASSERT_NE(box.Manager(), nullptr);
  for (const char* type : {"VyrQelSweep3DGeometryImposedGuide", "VyrQelSweep3DGeometryExcludedGuide"})
    VyrTestDeclareSpecificationType(type);
  const std::vector<VyrCell*> verticals = box.Verticals();
  ASSERT_EQ(verticals.size(), 4u);
  // The same edge imposed by two specifications, another one excluded.
  for (int i = 0; i < 2; ++i)
    box.host.AddSupport(box.host.Create("VyrQelSweep3DGeometryImposedGuide", "Topology"), "ConnectorList",
                        {verticals[0]}, false);
  box.host.AddSupport(box.host.Create("VyrQelSweep3DGeometryExcludedGuide", "Topology"), "ConnectorList",
                      {verticals[1]}, false);

  ASSERT_EQ(box.topology->Build(), S_OK);

  // Read on the built topology: a list without duplicates holds the imposed edge once.
  VyrQelTopManagerAlgorithms* algorithms = box.topology->GetTopologyManagerAlgorithms();
  VyrQelListOfTopologicalObject unique(1);
  VyrQelListOfTopologicalObject other(1);
  ASSERT_EQ(VyrQelTopSweep3D::ReadGuideSpecifications(algorithms, unique, other), S_OK);
  EXPECT_EQ(unique.Size(), 1);
  ASSERT_EQ(other.Size(), 1);
  VyrQelListOfTopologicalObject twice;
  VyrQelListOfTopologicalObject excluded;
  ASSERT_EQ(VyrQelTopSweep3D::ReadGuideSpecifications(algorithms, twice, excluded), S_OK);
  EXPECT_EQ(twice.Size(), 2);
  EXPECT_EQ(twice.GetAt(0), unique.GetAt(0));

  // The excluded edge is no guide, so the regrouping let it go and joined its two faces.
  EXPECT_FALSE(other.GetAt(0)->IsActive());
  EXPECT_TRUE(unique.GetAt(0)->IsActive());
  EXPECT_EQ(box.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 5);
  ExpectTopologySound(*box.Manager());
}

TEST(SweepTopologyBuild, TheAutomaticSidesOfAPrismAreItsEndsAndOfABoxAnOppositePair)
{
  // The sweep region picks the sides by itself (the names do not steer it): the two ends of a
  // prism, its triangles or its hexagons, read back as faces and as one path a face.
  std::vector<std::array<double, 3>> hexagon;
  for (int i = 0; i < 6; ++i)
    hexagon.push_back({10.0 * std::cos(i * std::numbers::pi / 3.0), 10.0 * std::sin(i * std::numbers::pi / 3.0), 0.0});
  struct Case
  {
    const char* name;
    VyrBody_var body;
  };
  const std::vector<Case> cases = {
      {"triangle", VyrBodyBuilder::Prism({{0, 0, 0}, {20, 0, 0}, {0, 15, 0}}, kHeight)},
      {"hexagon", VyrBodyBuilder::Prism(hexagon, kHeight)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SweepPart prism(/*nameTarget=*/true, /*build=*/true, c.body);
    ASSERT_NE(prism.Manager(), nullptr);
    ASSERT_EQ(prism.built, S_OK);
    VyrQelTopManagerAlgorithms* algorithms = prism.topology->GetTopologyManagerAlgorithms();
    const std::vector<VyrCell*> ends = {prism.Face(0.0), prism.Face(kHeight)};

    VyrQelListOfTopologicalObject source;
    VyrQelListOfTopologicalObject target;
    ASSERT_EQ(VyrQelTopSweep3D::BuildSourceTargetSides(algorithms, source, target), S_OK);
    ASSERT_EQ(source.Size(), 1);
    ASSERT_EQ(target.Size(), 1);
    const auto cadFace = [](VyrQelTopologicalObject* object) {
      return static_cast<VyrCell*>(static_cast<VyrQelTopFace*>(object)->GetVyrFace());
    };
    const VyrCell* chosenSource = cadFace(source.GetAt(0));
    const VyrCell* chosenTarget = cadFace(target.GetAt(0));
    EXPECT_NE(chosenSource, chosenTarget);
    EXPECT_TRUE(chosenSource == ends[0] || chosenSource == ends[1]);
    EXPECT_TRUE(chosenTarget == ends[0] || chosenTarget == ends[1]);
    ExpectTopologySound(*prism.Manager());

    // As paths: one path a side, designating that side's face alone.
    VyrQelListOfPath sourcePaths;
    VyrQelListOfPath targetPaths;
    ASSERT_EQ(VyrQelTopSweep3D::BuildSourceTargetSides(algorithms, sourcePaths, targetPaths), S_OK);
    ASSERT_EQ(sourcePaths.Size(), 1);
    ASSERT_EQ(targetPaths.Size(), 1);
    EXPECT_EQ(sourcePaths[1]->GetCells(), std::vector<VyrCell*>{const_cast<VyrCell*>(chosenSource)});
    EXPECT_EQ(targetPaths[1]->GetCells(), std::vector<VyrCell*>{const_cast<VyrCell*>(chosenTarget)});
    EXPECT_FALSE(sourcePaths[1]->IsEqual(targetPaths[1]));
  }

  // A box: some opposite pair, two faces flat across the same axis at its two ends.
  SweepPart box;
  ASSERT_EQ(box.built, S_OK);
  VyrQelListOfTopologicalObject source;
  VyrQelListOfTopologicalObject target;
  ASSERT_EQ(VyrQelTopSweep3D::BuildSourceTargetSides(box.topology->GetTopologyManagerAlgorithms(), source, target),
            S_OK);
  ASSERT_EQ(source.Size(), 1);
  ASSERT_EQ(target.Size(), 1);
  VyrMathBox sourceBox;
  VyrMathBox targetBox;
  ASSERT_EQ(static_cast<VyrQelTopFace*>(source.GetAt(0))->Get3DBoundingBox(sourceBox, 0.0), S_OK);
  ASSERT_EQ(static_cast<VyrQelTopFace*>(target.GetAt(0))->Get3DBoundingBox(targetBox, 0.0), S_OK);
  const double sides[3] = {10.0, 20.0, kHeight};
  int across = 0;
  for (int axis = 0; axis < 3; ++axis)
    if (sourceBox.GetHigh()[axis] - sourceBox.GetLow()[axis] < 1e-6)
      across = axis;
  EXPECT_NEAR(targetBox.GetHigh()[across] - targetBox.GetLow()[across], 0.0, 1e-6);
  EXPECT_NEAR(std::fabs(targetBox.GetLow()[across] - sourceBox.GetLow()[across]), sides[across], 1e-6);

  VyrQelListOfTopologicalObject none;
  EXPECT_EQ(VyrQelTopSweep3D::BuildSourceTargetSides(nullptr, none, none), E_FAIL);
}

TEST(SweepTopologyBuild, AFaceThatAlreadyCarriesMeshIsReadAsMeshed)
{
  // A quadrangle of the part lies on one end face through the part's support: the automatic sides
  // read the elements associated with every face, and the end that already carries mesh is the source.
  for (const double z : {0.0, kHeight})
  {
    SCOPED_TRACE(z);
    SweepPart box;
    ASSERT_EQ(box.built, S_OK);
    VyrIQelMeshPart* part = box.host.Part();
    VyrIQelMesh* mesh = part->GetMesh();
    ASSERT_NE(mesh, nullptr);
    VyrQelMeshDomain* domain = nullptr;
    ASSERT_EQ(mesh->CreateDomain(part, domain), S_OK);
    VyrQelNode* nodes[4] = {};
    const double xyz[4][3] = {{0, 0, z}, {10, 0, z}, {10, 20, z}, {0, 20, z}};
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(mesh->CreateNode(part, xyz[i], nodes[i]), S_OK);
    VyrQelElement* quad = nullptr;
    ASSERT_EQ(mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, nodes, quad),
              S_OK);
    VyrIQelAssociativity* associativity = part->GetMeshManager()->GetAssociativity();
    VyrQelPath* support = part->GetSupport(1);
    ASSERT_NE(support, nullptr);
    int meshed = 0;
    ASSERT_EQ(associativity->GetGeometryIdentifier(support, box.Face(z), meshed), S_OK);
    ASSERT_EQ(associativity->AssociateElements(meshed, 1, &quad), S_OK);
    support->Release();

    VyrQelListOfTopologicalObject source;
    VyrQelListOfTopologicalObject target;
    ASSERT_EQ(VyrQelTopSweep3D::BuildSourceTargetSides(box.topology->GetTopologyManagerAlgorithms(), source,
                                                       target),
              S_OK);
    ASSERT_EQ(source.Size(), 1);
    EXPECT_EQ(target.Size(), 1);
    EXPECT_EQ(static_cast<VyrCell*>(static_cast<VyrQelTopFace*>(source[1])->GetVyrFace()), box.Face(z));
    domain->Release();
  }
}

TEST(SweepTopologyBuild, ASourceHoleLeftOnOneClosedEdgeIsAHoleForTheRules)
{
  // A block bored through from source to target. With the bore's seams excluded as guides, the
  // regrouping joins the bore's wall and closes the hole on one edge: that edge is the source's hole
  // for the rules. With the seams kept as guides the hole keeps two edges and is no such hole.
  for (const bool excludeSeams : {true, false})
  {
    SCOPED_TRACE(excludeSeams ? "seams excluded" : "seams as guides");
    VyrBodyBuilder::Hole bore;
    bore.x = 20.0;
    bore.y = 15.0;
    bore.diameter = 8.0;
    SweepPart block(/*nameTarget=*/true, /*build=*/false, VyrBodyBuilder::DrilledBlock(40.0, 30.0, kHeight, {bore}));
    ASSERT_NE(block.Manager(), nullptr);
    std::vector<VyrCell*> seams;
    for (VyrCell* edge : block.Verticals())
    {
      VyrMathBox box;
      edge->GetBoundingBox(box);
      if (std::hypot(box.GetLow()[0] - bore.x, box.GetLow()[1] - bore.y) < bore.diameter)
        seams.push_back(edge);
    }
    ASSERT_EQ(seams.size(), 2u);
    if (excludeSeams)
    {
      VyrTestDeclareSpecificationType("VyrQelSweep3DGeometryExcludedGuide");
      block.host.AddSupport(block.host.Create("VyrQelSweep3DGeometryExcludedGuide", "Topology"), "ConnectorList",
                            seams, false);
    }
    ASSERT_EQ(block.topology->Build(), S_OK);
    ExpectTopologySound(*block.Manager());

    VyrQelListOfTopologicalObject holes;
    ASSERT_EQ(block.Sweep()->GetRulesHoleEdges(holes), S_OK);
    ASSERT_EQ(holes.Size(), excludeSeams ? 1 : 0);
    // Handed out one by one, the holes are the same.
    std::vector<VyrQelTopEdge*> visited;
    ASSERT_EQ(block.Sweep()->VisitRulesHoleEdges([&visited](VyrQelTopEdge* edge) { visited.push_back(edge); }), S_OK);
    ASSERT_EQ(static_cast<int>(visited.size()), holes.Size());
    for (int i = 0; i < holes.Size(); ++i)
      EXPECT_EQ(visited[i], holes.GetAt(i));
    if (excludeSeams)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      static_cast<VyrQelTopEdge*>(holes.GetAt(0))->GetCurrentVertices(start, end);
      EXPECT_NE(start, nullptr);
      EXPECT_EQ(start, end);
      // The whole circle of the bore, on its tessellation now that it spans two CAD edges.
      const double circumference = std::numbers::pi * bore.diameter;
      EXPECT_NEAR(static_cast<VyrQelTopEdge*>(holes.GetAt(0))->GetLength(1), circumference, 1e-2 * circumference);
    }
  }
}

TEST(SweepTopologyBuild, AHoleThatAMeshAroundHoleRuleSelectsIsLeftOnOneEdge)
{
  // The same bored block with its seams as guides, under a rules set: when a mesh-around-hole rule
  // takes holes of the bore's diameter, the regrouping lets the bore's circles go down to one edge
  // each and drops the seam it takes with them; a rule for other diameters leaves both edges and both
  // seams.
  struct Case
  {
    const char* name;
    double low, high;  // the diameters the rule takes
    bool reduced;
  };
  for (const Case& c : {Case{"the bore's diameter taken", 6.0, 10.0, true}, Case{"smaller holes only", 1.0, 3.0, false}})
  {
    SCOPED_TRACE(c.name);
    VyrBodyBuilder::Hole bore;
    bore.x = 20.0;
    bore.y = 15.0;
    bore.diameter = 8.0;
    SweepPart block(/*nameTarget=*/true, /*build=*/false, VyrBodyBuilder::DrilledBlock(40.0, 30.0, kHeight, {bore}));
    ASSERT_NE(block.Manager(), nullptr);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    const unsigned char both[2] = {1, 1};
    const double diameters[2] = {c.low, c.high};
    AddWasherRule(*rules.Get(), both, diameters, 1, 1.0, 1.0);
    ASSERT_EQ(block.topology->SetRulesSet(rules.Get()), S_OK);
    ASSERT_EQ(block.topology->Build(), S_OK);
    VyrQelTopManager& manager = *block.Manager();
    ExpectTopologySound(manager);

    // The active edges of the bore that no wire has taken in: on its circles at either end, and along
    // its wall.
    int onSource = 0;
    int onTarget = 0;
    int seams = 0;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    {
      if (!edge->IsActive() || edge->IsInWire())
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      double a[3];
      double b[3];
      start->GetCurrentCoor(a);
      end->GetCurrentCoor(b);
      if (std::hypot(a[0] - bore.x, a[1] - bore.y) > bore.diameter)
        continue;
      if (std::abs(a[2] - b[2]) > 1.0)
        ++seams;
      else if (std::abs(a[2]) < 1e-6)
        ++onSource;
      else if (std::abs(a[2] - kHeight) < 1e-6)
        ++onTarget;
    }
    EXPECT_EQ(onSource, c.reduced ? 1 : 2);
    EXPECT_EQ(onTarget, c.reduced ? 1 : 2);
    EXPECT_EQ(seams, c.reduced ? 1 : 2);
    // The source's circle left on one edge is the hole the rules see.
    VyrQelListOfTopologicalObject holes;
    ASSERT_EQ(block.Sweep()->GetRulesHoleEdges(holes), S_OK);
    ASSERT_EQ(holes.Size(), c.reduced ? 1 : 0);
    if (c.reduced)
    {
      EXPECT_NEAR(static_cast<VyrQelTopEdge*>(holes.GetAt(0))->GetLength(1), std::numbers::pi * bore.diameter,
                  1e-2 * bore.diameter);
    }
  }
}

TEST(SweepTopologyBuild, TheSecondRegroupingTreatsTheHolesThatAMeshAroundHoleRuleSelects)
{
  // The bored block, built without rules, is regrouped again by the second method under a rules set.
  // A mesh-around-hole rule taking the bore's diameter sends the bore's source circle to the hole
  // treatment: its first flat vertex and the far end of the seam it ends are released from their
  // constraint (the seam itself, constrained by this method, stays). A rule for other diameters
  // leaves every guide end constrained.
  struct Case
  {
    const char* name;
    double low, high;  // the diameters the rule takes
    int released;
  };
  for (const Case& c : {Case{"the bore's diameter taken", 6.0, 10.0, 2}, Case{"smaller holes only", 1.0, 3.0, 0}})
  {
    SCOPED_TRACE(c.name);
    VyrBodyBuilder::Hole bore;
    bore.x = 20.0;
    bore.y = 15.0;
    bore.diameter = 8.0;
    SweepPart block(/*nameTarget=*/true, /*build=*/true, VyrBodyBuilder::DrilledBlock(40.0, 30.0, kHeight, {bore}));
    ASSERT_NE(block.Manager(), nullptr);
    ASSERT_EQ(block.built, S_OK);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    const unsigned char both[2] = {1, 1};
    const double diameters[2] = {c.low, c.high};
    AddWasherRule(*rules.Get(), both, diameters, 1, 1.0, 1.0);
    ASSERT_EQ(block.topology->SetRulesSet(rules.Get()), S_OK);
    VyrQelTopManagerAlgorithms* algorithms = block.topology->GetTopologyManagerAlgorithms();
    VyrQelTopSkin source(algorithms, 1);
    VyrQelTopSkin target(algorithms, 1);
    ASSERT_EQ(VyrQelTopSweep3D::ReadSourceAndTargetFaces(algorithms, source, target), S_OK);
    VyrQelListOfTopologicalObject none;
    VyrQelList<VyrQelTopWire> guides;
    ASSERT_EQ(VyrQelTopSweep3D::ComputeGuides(algorithms, source, target, none, none, guides), S_OK);
    const HRESULT regrouped = block.Sweep()->GroupForSweepWithNewGrouping(source, target, guides);
    int released = 0;
    for (VyrQelTopWire* guide : guides)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      guide->GetCurrentVertices(start, end);
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex && !vertex->HasStatus(VyrQelTopStatus::Constraint))
          ++released;
      delete guide;
    }
    ASSERT_EQ(regrouped, S_OK);
    ExpectTopologySound(*block.Manager());
    EXPECT_EQ(released, c.released);
  }
}

// The topology's work after a mesh, on a plate of two faces: the internal edge that the studio names
// goes and the two domains merge; a guide edge is removed; the manager's step tells how far the work
// went, and the remesh request is left as it was found. An edge on the side of a fillet in a rule's
// range, or at a crease sharper than the angle between faces, stays until a step that no longer
// tests it.
#include "MadePart.h"
#include "StudioOnTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelStSpec.h"
#include "VyrMarshal.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopDomain.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrTestStudio.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrScopeExit.h"
#include "VyrTestMeshPart.h"
#include "VyrTestNoParameters.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Dimension = VyrQelTopologicalDimension;

// The steps that the topology's stream records (operator 99: number, version, step), in order.
std::vector<int> StreamedSteps(VyrQelTopManager& manager)
{
  std::vector<int> steps;
  const VyrQelTopOperatorManager* store = manager.GetOperatorManager();
  for (const VyrQelTopOperStream* record = store ? store->GetFirstRecord() : nullptr; record; record = record->GetNext())
  {
    VyrMarshal reader(VyrMarshalMode::Read);
    std::int32_t number = 0;
    std::int32_t version = 0;
    std::int32_t step = 0;
    if (reader.OpenMemoryBuffer(record->GetBytes(), record->GetLength()) == S_OK && reader.ReadInt32(number) &&
        number == 99 && reader.ReadInt32(version) && reader.ReadInt32(step))
      steps.push_back(step);
  }
  return steps;
}

// A 60 × 30 plate of two faces, each its own domain, with the algorithm layer on its topology.
struct SplitPlate
{
  SplitPlate() : SplitPlate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1)) {}
  // Two faces of one sheet that share one edge.
  explicit SplitPlate(VyrBody_var body, VyrIQelMeshPart* meshPart = nullptr) : fixture(body, nullptr, meshPart)
  {
    if (!fixture.ready)
      return;
    static_cast<VyrTestTopology*>(fixture.topology)->SetAlgorithms(&fixture.built.algorithms);
    void* found = nullptr;
    if (SUCCEEDED(fixture.host->QueryInterface(IID_VyrIQelOptimizeConstraints, &found)) && found)
      constraints.Attach(static_cast<VyrIQelOptimizeConstraints*>(found));
    for (VyrQelTopEdge* edge = Manager().GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      if (edge->IsActive() && edge->GetDegree(0) == 2)
        internal = edge;
  }
  VyrQelTopManager& Manager() { return fixture.built.Manager(); }
  int Domains() { return fixture.built.Active(Dimension::Domain); }
  VyrRawCollint Internal() const
  {
    VyrRawCollint tags;
    tags.Append(static_cast<int>(internal->GetTag()));
    return tags;
  }

  StudioOnTopology fixture;
  VyrIQelOptimizeConstraints_var constraints;
  VyrQelTopEdge* internal = nullptr;
};
}  // namespace

TEST(ConstraintOptimization, TheNamedEdgeGoesAndTheRemeshRequestStaysAsItWas)
{
  for (const bool requested : {true, false})
  {
    SCOPED_TRACE(requested);
    SplitPlate plate;
    ASSERT_TRUE(plate.fixture.ready);
    ASSERT_TRUE(plate.constraints);
    ASSERT_NE(plate.internal, nullptr);
    ASSERT_EQ(plate.Domains(), 2);
    if (requested)
      plate.Manager().SetRemeshRequested();
    else
      plate.Manager().SetRemeshNotRequested();

    int count = -1;
    VyrRawCollint none;
    EXPECT_EQ(plate.constraints->OptimizeConstraints(0, none, count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(plate.Manager().GetStep(), VyrQelStepTopologyComputed);  // nothing recorded

    VyrRawCollint tags = plate.Internal();
    // A failure after the request was cleared: a negative step refuses the inactivation.
    EXPECT_EQ(plate.constraints->OptimizeConstraints(-1, tags, count), E_FAIL);
    EXPECT_EQ(plate.Manager().IsRemeshRequested() != 0, requested);
    EXPECT_EQ(plate.Domains(), 2);

    // The run streams its running step before anything changes, and its done step at the end.
    const std::vector<int> before = StreamedSteps(plate.Manager());
    EXPECT_EQ(plate.constraints->OptimizeConstraints(0, tags, count), S_OK);
    const std::vector<int> after = StreamedSteps(plate.Manager());
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(std::vector<int>(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()),
              (std::vector<int>{VyrQelStepPostMeshSimplifRunning, VyrQelStepPostMeshSimplifDone}));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(plate.Domains(), 1);
    EXPECT_FALSE(plate.internal->IsActive());
    EXPECT_EQ(plate.Manager().GetStep(), VyrQelStepPostMeshSimplifDone);
    EXPECT_EQ(plate.Manager().IsRemeshRequested() != 0, requested);
    ExpectTopologySound(plate.Manager());
  }
}

// Two 30 × 30 faces sharing the edge x = 0: flat, or the second folded up square. Step 0 checks each
// edge's faces' angle in all its passes, so the crease stays and the domains with it; step 1 checks
// no geometry and merges across it.
TEST(ConstraintOptimization, AnEdgeAtASquareCreaseStaysWhileTheStepChecksTheGeometry)
{
  struct Case
  {
    const char* name;
    double foldHeight;  // z of the second face's far side: 0 flat, 30 square
    int step;
    bool goes;
  };
  for (const Case& c : {Case{"flat, step 0", 0.0, 0, true}, Case{"square, step 0", 30.0, 0, false},
                        Case{"square, step 1", 30.0, 1, true}})
  {
    SCOPED_TRACE(c.name);
    const double far = c.foldHeight > 0.0 ? 0.0 : 30.0;
    SplitPlate plate(VyrBodyBuilder::PolygonSheets({{{-30, 0, 0}, {0, 0, 0}, {0, 30, 0}, {-30, 30, 0}},
                                                    {{0, 0, 0}, {far, 0, c.foldHeight}, {far, 30, c.foldHeight},
                                                     {0, 30, 0}}}));
    ASSERT_TRUE(plate.fixture.ready);
    ASSERT_TRUE(plate.constraints);
    ASSERT_NE(plate.internal, nullptr);
    ASSERT_EQ(plate.Domains(), 2);

    int count = -1;
    VyrRawCollint tags = plate.Internal();
    EXPECT_EQ(plate.constraints->OptimizeConstraints(c.step, tags, count), S_OK);
    EXPECT_EQ(count, c.goes ? 1 : 0);
    EXPECT_EQ(plate.internal->IsActive(), !c.goes);
    EXPECT_EQ(plate.Domains(), c.goes ? 1 : 2);
    ExpectTopologySound(plate.Manager());
  }
}

// A vertex that the studio names goes as an edge does: a vertex between two straight edges in a line
// at once, the two edges joining into one; a square corner of the plate stays while the step checks
// the vertex's angle, and goes at a step that checks nothing.
TEST(ConstraintOptimization, ANamedVertexGoesUnlessTheStepKeepsItsCorner)
{
  struct Case
  {
    const char* name;
    double x, y;  // the vertex named
    int step;
    bool goes;
  };
  for (const Case& c : {Case{"in a straight side, step 0", 30.0, 0.0, 0, true},
                        Case{"square corner, step 0", 60.0, 0.0, 0, false},
                        Case{"square corner, step 2", 60.0, 0.0, 2, true}})
  {
    SCOPED_TRACE(c.name);
    SplitPlate plate(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {60, 30, 0}, {0, 30, 0}}));
    ASSERT_TRUE(plate.fixture.ready);
    ASSERT_TRUE(plate.constraints);
    VyrQelTopVertex* named = nullptr;
    for (VyrQelTopVertex* vertex = plate.Manager().GetFirstVertex(); vertex;
         vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
    {
      double xyz[3];
      vertex->GetCoor(xyz);
      if (vertex->IsActive() && std::hypot(xyz[0] - c.x, xyz[1] - c.y) < 1e-6)
        named = vertex;
    }
    ASSERT_NE(named, nullptr);
    const int edges = plate.fixture.built.Active(Dimension::Edge);
    int count = -1;
    VyrRawCollint tags;
    tags.Append(static_cast<int>(named->GetTag()));
    EXPECT_EQ(plate.constraints->OptimizeConstraints(c.step, tags, count), S_OK);
    EXPECT_EQ(count, c.goes ? 1 : 0);
    EXPECT_EQ(named->IsActive(), !c.goes);
    EXPECT_EQ(plate.fixture.built.Active(Dimension::Edge), c.goes ? edges - 1 : edges);
    ExpectTopologySound(plate.Manager());
  }
}

// A constrained edge cannot go whatever the criteria: it is found topologically invalid in the first
// pass, which ends the passes, and its status table says so.
TEST(ConstraintOptimization, AConstrainedEdgeIsRefusedOnceAndThePassesStop)
{
  SplitPlate plate;
  ASSERT_TRUE(plate.fixture.ready);
  ASSERT_TRUE(plate.constraints);
  ASSERT_NE(plate.internal, nullptr);
  plate.internal->SetFlag(VyrQelTopStatus::Constraint);
  ASSERT_TRUE(plate.internal->IsConstraint());
  VyrRawCollint tags = plate.Internal();
  int count = -1;
  const std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(plate.constraints->OptimizeConstraints(0, tags, count), S_OK); });
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(plate.internal->IsActive());
  EXPECT_EQ(plate.Domains(), 2);
  char line[64];
  std::snprintf(line, sizeof line, "| %9u     |     %-20s|\n", plate.internal->GetTag(), "InvalidTopo");
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  EXPECT_EQ(printed.find("try internal iteration"), std::string::npos) << printed;
  ExpectTopologySound(plate.Manager());
}

// Two faces whose shared side is two edges, joined at a vertex of degree 2: either edge ends on that
// vertex, so the steps that check free vertices keep it through all their passes, and the step that
// checks nothing takes it out.
TEST(ConstraintOptimization, AnEdgeEndingOnAVertexOfDegreeTwoGoesOnlyAtAStepWithoutCriteria)
{
  struct Case
  {
    int step;
    bool goes;
    int passes;
  };
  for (const Case& c : {Case{0, false, 3}, Case{1, false, 2}, Case{2, true, 1}})
  {
    SCOPED_TRACE(c.step);
    SplitPlate plate(VyrBodyBuilder::PolygonSheets({{{-30, 0, 0}, {0, 0, 0}, {0, 15, 0}, {0, 30, 0}, {-30, 30, 0}},
                                                    {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}, {0, 15, 0}}}));
    ASSERT_TRUE(plate.fixture.ready);
    ASSERT_TRUE(plate.constraints);
    VyrQelTopEdge* lower = nullptr;
    for (VyrQelTopEdge* edge = plate.Manager().GetFirstEdge(); edge && !lower;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!edge->IsActive() || edge->IsFree() || !start || !end)
        continue;
      double a[3];
      double b[3];
      start->GetCoor(a);
      end->GetCoor(b);
      if (std::fabs(a[0]) < 1e-6 && std::fabs(b[0]) < 1e-6 && std::min(a[1], b[1]) < 1e-6)
        lower = edge;
    }
    ASSERT_NE(lower, nullptr);
    ASSERT_EQ(plate.Domains(), 2);
    VyrRawCollint tags;
    tags.Append(static_cast<int>(lower->GetTag()));
    int count = -1;
    const std::string printed =
        VyrTestPrinted([&] { EXPECT_EQ(plate.constraints->OptimizeConstraints(c.step, tags, count), S_OK); });
    EXPECT_EQ(count, c.goes ? 1 : 0);
    EXPECT_EQ(lower->IsActive(), !c.goes);
    char line[64];
    std::snprintf(line, sizeof line, "| %9u     |     %-20s|\n", lower->GetTag(),
                  c.goes ? "Inactivated" : "InvalidFreeVertex");
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
    int retries = 0;
    for (std::size_t at = printed.find("try internal iteration"); at != std::string::npos;
         at = printed.find("try internal iteration", at + 1))
      ++retries;
    EXPECT_EQ(retries, c.passes - 1);
    ExpectTopologySound(plate.Manager());
  }
}

// The verdict on the square crease by the manager's step: the faces' angle is not asked while the
// topology is built, and refuses the edge from the post-mesh work on, the removal of guides included.
TEST(ConstraintOptimization, TheFacesAngleAtACreaseIsAskedFromThePostMeshStepOn)
{
  SplitPlate plate(VyrBodyBuilder::PolygonSheets(
      {{{-30, 0, 0}, {0, 0, 0}, {0, 30, 0}, {-30, 30, 0}}, {{0, 0, 0}, {0, 0, 30}, {0, 30, 30}, {0, 30, 0}}}));
  ASSERT_TRUE(plate.fixture.ready);
  ASSERT_NE(plate.internal, nullptr);
  VyrQelTopModifier* modifier = plate.fixture.built.modifier;
  ASSERT_NE(modifier, nullptr);
  struct Case
  {
    VyrQelSurfaceMeshStep step;
    int verdict;
  };
  for (const Case& c : {Case{VyrQelStepTopologyComputed, VyrQelTopModifier::Inactivable},
                        Case{VyrQelStepPostMeshSimplifRunning, VyrQelTopModifier::GeometricallyRefused},
                        Case{VyrQelStepRemoveGuidesRunning, VyrQelTopModifier::GeometricallyRefused},
                        Case{VyrQelStepRemoved, VyrQelTopModifier::GeometricallyRefused}})
  {
    SCOPED_TRACE(static_cast<int>(c.step));
    plate.Manager().SetStep(c.step);
    EXPECT_EQ(modifier->CheckEdgeForInactivation(plate.internal, 1, 1), c.verdict);
    EXPECT_EQ(modifier->CheckEdgeForInactivation(plate.internal, 1, 0), VyrQelTopModifier::Inactivable);
  }
  plate.Manager().SetStep(VyrQelStepTopologyComputed);
  EXPECT_TRUE(plate.internal->IsActive());
}

TEST(ConstraintOptimization, RemoveGuidesInactivatesTheGuideEdgesAndCountsThem)
{
  SplitPlate plate;
  ASSERT_TRUE(plate.fixture.ready);
  ASSERT_TRUE(plate.constraints);
  ASSERT_NE(plate.internal, nullptr);
  EXPECT_EQ(plate.constraints->RemoveGuides(), 0);  // no guide yet
  EXPECT_EQ(plate.Manager().GetStep(), VyrQelStepRemoveGuidesRunning);
  EXPECT_EQ(plate.Domains(), 2);

  plate.internal->SetFlag(VyrQelTopStatus::Guiding);
  EXPECT_EQ(plate.constraints->RemoveGuides(), 1);
  EXPECT_FALSE(plate.internal->IsActive());
  EXPECT_EQ(plate.Domains(), 1);
  ExpectTopologySound(plate.Manager());
}

// A guide stays when a specification lies on one of its ends or on an edge at one of them.
TEST(ConstraintOptimization, RemoveGuidesKeepsAGuideWithASpecificationAtAnEnd)
{
  for (const bool onVertex : {true, false})
  {
    SCOPED_TRACE(onVertex ? "spec on an end vertex" : "spec on an edge at an end");
    SplitPlate plate;
    ASSERT_TRUE(plate.fixture.ready);
    ASSERT_TRUE(plate.constraints);
    ASSERT_NE(plate.internal, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    plate.internal->GetCurrentVertices(start, end);
    ASSERT_TRUE(start && end);
    VyrQelTopologicalObject* carrier = end;
    if (!onVertex)
    {
      VyrQelListOfTopologicalObject connected;
      end->GetConnected(Dimension::Edge, connected, 3, 0);
      for (VyrQelTopologicalObject* edge : connected)
        if (edge && edge != plate.internal)
          carrier = edge;
      ASSERT_NE(carrier, end);
    }
    ASSERT_EQ(plate.fixture.partitions->UpdatePartitions(nullptr), S_OK);
    auto* partition = dynamic_cast<VyrQelExtIStPartition*>(plate.fixture.PartitionOf(carrier));
    ASSERT_NE(partition, nullptr);
    VyrIQelStSpec* spec = VyrTestActiveSpecOn(plate.fixture.studio.studio, partition, "VyrQelStudioHoleSpecObj");
    ASSERT_NE(spec, nullptr);

    plate.internal->SetFlag(VyrQelTopStatus::Guiding);
    EXPECT_EQ(plate.constraints->RemoveGuides(), 0);
    EXPECT_TRUE(plate.internal->IsActive());
    EXPECT_EQ(plate.Domains(), 2);
    spec->Release();
    ExpectTopologySound(plate.Manager());
  }
}

// The l-bracket's bend in a rule's range: an edge where it meets a leg is refused in every pass of
// step 0, which tests the fillet sides, and goes at step 2, which tests nothing.
TEST(ConstraintOptimization, AnEdgeOnAFilletSideGoesOnlyAtALaterStep)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  ASSERT_EQ(fillets.size(), 1u);
  fillets.front()->SetInRulesRange();
  // The work needs the partition manager that a studio on the topology sets.
  VyrTestStudio studio;
  studio.studio->SetDimension(2);
  studio.studio->SetGeomSupport(part.support.get());
  void* found = nullptr;
  ASSERT_EQ(part.host->QueryInterface(IID_VyrIQelStPartitionManager, &found), S_OK);
  ASSERT_EQ(studio.studio->SetPartitionManager(static_cast<VyrIQelStPartitionManager*>(found)), S_OK);
  static_cast<VyrIQelStPartitionManager*>(found)->Release();
  const VyrScopeExit detach([&studio] { studio.studio->SetPartitionManager(nullptr); });
  VyrIQelOptimizeConstraints_var constraints;
  found = nullptr;
  ASSERT_EQ(part.host->QueryInterface(IID_VyrIQelOptimizeConstraints, &found), S_OK);
  constraints.Attach(static_cast<VyrIQelOptimizeConstraints*>(found));

  VyrQelTopWire* sides[2] = {nullptr, nullptr};
  int orientations[2] = {0, 0};
  ASSERT_EQ(fillets.front()->GetMainSides(sides, orientations), S_OK);
  ASSERT_NE(sides[0], nullptr);
  VyrQelListOfTopologicalObject current;
  sides[0]->GetCurrentEdges(2, &current);
  delete sides[0];
  delete sides[1];
  ASSERT_GT(current.Size(), 0);
  auto* edge = static_cast<VyrQelTopEdge*>(current[1]);
  // The face clustering leaves the sides as curvature cuts, which no step inactivates.
  edge->SetNotFlag(VyrQelTopEdgeStatus::CurvatureCut);
  VyrRawCollint tags;
  tags.Append(static_cast<int>(edge->GetTag()));

  int count = -1;
  EXPECT_EQ(constraints->OptimizeConstraints(0, tags, count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(edge->IsActive());
  EXPECT_EQ(constraints->OptimizeConstraints(2, tags, count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(edge->IsActive());
  ExpectTopologySound(*part.Manager());
}

// The concatenation after the inactivation measures short edges by the topology size, whatever the
// studio's mesh size. A vertex at (50, 0) turns 60 degrees, more than the 30 the host allows
// between curves, onto an edge of 0.05 whose far end turns 90 degrees: it may go only where that
// edge counts as short, below 0.005 topology sizes.
TEST(ConstraintOptimization, TheConcatenationMeasuresShortEdgesByTheTopologySize)
{
  struct Case
  {
    double topologySize;
    double meshSize;  // of the studio
    bool goes;
  };
  const double shortEdge = 0.05;
  const double turnX = 50.0 + shortEdge * 0.5;
  const double turnY = shortEdge * std::sqrt(3.0) / 2.0;
  for (const Case& c : {Case{20.0, 1.0, true}, Case{5.0, 100.0, false}})
  {
    SCOPED_TRACE(c.topologySize);
    VyrTestMeshPart part("plate");
    SplitPlate plate(VyrBodyBuilder::PolygonSheets(
                         {{{-30, 0, 0}, {0, 0, 0}, {0, 30, 0}, {-30, 30, 0}},
                          {{0, 0, 0}, {50, 0, 0}, {turnX, turnY, 0}, {turnX - 5.0 * std::sqrt(3.0), turnY + 5.0, 0},
                           {turnX - 5.0 * std::sqrt(3.0), 30, 0}, {0, 30, 0}}}),
                     part.part);
    ASSERT_TRUE(plate.fixture.ready);
    ASSERT_TRUE(plate.constraints);
    ASSERT_NE(plate.internal, nullptr);
    VyrHandle<VyrTestCurveAngle> angle;
    angle.Attach(new VyrTestCurveAngle(30.0 * std::numbers::pi / 180.0));
    plate.fixture.built.base.topology.parameters = angle.Get();
    const VyrScopeExit detach([&plate] { plate.fixture.built.base.topology.parameters = nullptr; });
    VyrQelTopGlobalSpecifications* specifications = plate.Manager().GetMeshSpecs();
    ASSERT_NE(specifications, nullptr);
    specifications->LoadParameters();
    specifications->SetDebugTopologySize(c.topologySize);
    specifications->SetMeshSizes(c.meshSize, 0.1 * c.meshSize, 1.5 * c.meshSize);
    ASSERT_NE(VertexAt(plate.Manager(), 50.0, 0.0), nullptr);

    int count = -1;
    VyrRawCollint tags = plate.Internal();
    EXPECT_EQ(plate.constraints->OptimizeConstraints(2, tags, count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(VertexAt(plate.Manager(), 50.0, 0.0) == nullptr, c.goes);
    EXPECT_NE(VertexAt(plate.Manager(), turnX, turnY), nullptr);
    ExpectTopologySound(plate.Manager());
  }
}

// The update after a mesh failure gives back the inactive edges of the failed domains, on a closed
// skin only, and only until the post-mesh work is done, or while guides are being removed.
TEST(ConstraintOptimization, TheTopologyUpdateActsOnAClosedSkinBeforeThePostMeshWorkIsDone)
{
  // The failed domain of a plate or a box: the one that inactivating an edge made.
  const auto failedDomain = [](SplitPlate& solid, VyrQelTopEdge* edge, VyrTestStudio& studio,
                               VyrQelMapPtrToPtr& zones) {
    VyrHandle<VyrQelTopOperInactivateEdge> inactivation;
    inactivation.Attach(new VyrQelTopOperInactivateEdge());
    inactivation->SetTopology(solid.fixture.topology);
    inactivation->SetOperands(edge, 0, 1);
    ASSERT_EQ(inactivation->Execute(), S_OK);
    ASSERT_NE(inactivation->GetDomain(), nullptr);
    ASSERT_FALSE(edge->IsActive());
    zones.Reset();
    zones.Add(studio.AddFacePartition(inactivation->GetDomain()->GetTag()), nullptr);
  };

  {
    SplitPlate plate;
    ASSERT_TRUE(plate.fixture.ready);
    ASSERT_TRUE(plate.constraints);
    ASSERT_NE(plate.internal, nullptr);
    VyrTestStudio studio;
    VyrQelMapPtrToPtr zones;
    int changes = -1;
    EXPECT_EQ(plate.constraints->UpdateTopology(zones, changes), S_OK);  // no failure
    EXPECT_EQ(changes, 0);
    failedDomain(plate, plate.internal, studio, zones);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    plate.Manager().SetNumberOfExternalContours(1);  // counted: an open sheet
    ASSERT_FALSE(plate.Manager().IsClosedSurfaceTopology());
    EXPECT_EQ(plate.constraints->UpdateTopology(zones, changes), S_OK);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(plate.internal->IsActive());
  }

  SplitPlate box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_TRUE(box.fixture.ready);
  ASSERT_TRUE(box.constraints);
  ASSERT_TRUE(box.Manager().IsClosedSurfaceTopology());
  VyrQelTopEdge* edge = box.Manager().GetFirstEdge();
  ASSERT_NE(edge, nullptr);
  VyrTestStudio studio;
  VyrQelMapPtrToPtr zones;
  int changes = -1;
  failedDomain(box, edge, studio, zones);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  EXPECT_EQ(box.constraints->UpdateTopology(zones, changes), S_OK);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(edge->IsActive());
  EXPECT_EQ(box.Manager().GetStep(), VyrQelStepPostMeshSimplifDone);
  ExpectTopologySound(box.Manager());

  // The post-mesh work is done: a later failure leaves the topology as it is ...
  failedDomain(box, edge, studio, zones);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  EXPECT_EQ(box.constraints->UpdateTopology(zones, changes), S_OK);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(edge->IsActive());
  // ... unless it comes while the guides are removed.
  EXPECT_EQ(box.constraints->RemoveGuides(), 0);
  ASSERT_EQ(box.Manager().GetStep(), VyrQelStepRemoveGuidesRunning);
  EXPECT_EQ(box.constraints->UpdateTopology(zones, changes), S_OK);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(edge->IsActive());
  ExpectTopologySound(box.Manager());
}

// The topology of the partition hex mesher on a box made in memory (no mesh part), with a stand-in
// for the meshability analysis that records what the topology asks of it; and, on built sheets, the
// end of a failed simplification, for it and for the surface topology it derives, and the merging of
// the short edges of a hole's rim.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelTopologyPartitionHex.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTessSupport.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopMeshability.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrTestBodies.h"
#include "VyrTestMeshPart.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace
{
class RecordingAnalysis : public VyrQelTopMeshability
{
public:
  mutable int sweepSourceQueries = 0;
  mutable int nonHexQueries = 0;
  int hexMeshable = 1;

  unsigned char ColorActiveSource() const override { return 0; }
  unsigned char BoundsIncompatibleInterface(const VyrQelTopEdge*) const override { return 0; }
  unsigned char IsActiveSourceEdge(const VyrQelTopEdge*, unsigned char) const override { return 0; }
  unsigned char Apply3DHoleFeature(VyrQelTopSkin&) const override { return 1; }
  void GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject&) const override {}
  HRESULT UpdateMeshability(VyrQelListOfTopologicalObject&, unsigned char) override { return S_OK; }
  HRESULT UpdateMeshabilityFromTags(const VyrRawCollint&) override { return S_OK; }
  HRESULT SetInterfacesFromTags(const VyrRawCollint&) override { return S_OK; }
  void PrintData() const override {}
  VyrQelTopMeshability* CreateAnalysis(VyrQelTopManager*, unsigned char, double) const override
  {
    return new RecordingAnalysis;
  }
  void SetMeshPart(VyrIQelMeshPart*) override {}
  double GetTargetMeshSize() const override { return 5.0; }
  unsigned char MeshabilityTagsUpToDate() const override { return 0; }
  HRESULT ComputeMeshability(unsigned char, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&,
                             unsigned char) override
  {
    return S_OK;
  }
  HRESULT ComputeMeshability(unsigned char, unsigned char) override { return S_OK; }
  HRESULT SetTopEntFromVyrEnt(VyrQelPath*) override { return S_OK; }
  int NumActiveHexMeshable() const override { return hexMeshable; }
  void GetRegionByActiveTech(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const override {}
  HRESULT GetSwpSrcDomainsForMesh2D(VyrQelListOfTopologicalObject&) const override
  {
    ++sweepSourceQueries;
    return S_OK;
  }
  HRESULT GetNonHexDomains(VyrQelListOfTopologicalObject&) const override
  {
    ++nonHexQueries;
    return S_OK;
  }
  HRESULT GetTopEntToControl(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&,
                             VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const override
  {
    return S_OK;
  }
  void GetCollapsableShortEdges(VyrQelListOfTopologicalObject&) const override {}
  void GetHexVolsShortMergableEdges(VyrQelHashPTab&) const override {}
};

struct BoxTopology
{
  BoxTopology()
  {
    VyrBody_var box = VyrTestBodies::Box();
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(box.operator->(), path)))
      return;
    topology = VyrQelTopologyServices::CreateMemoryTopology(path, 5.0, support);
    path->Release();
  }
  ~BoxTopology()
  {
    if (VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr)
      manager->SetMeshabilityMgr(nullptr);
    if (topology)
    {
      topology->Remove();
      topology->Release();
    }
    if (support)
      support->Release();
  }
  VyrEQelTopologyPartitionHex* Implementation() const
  {
    return dynamic_cast<VyrEQelTopologyPartitionHex*>(topology);
  }

  VyrIQelTessSupport* support = nullptr;
  VyrIQelTopology* topology = nullptr;
};
}  // namespace

// Topologies whose simplification fails before it simplifies anything, and whose meshability
// reset succeeds and is counted: what a meshability-based topology answers after such a failure.
static int refusingResets = 0;  // reset by each case

template <class Topology>
class RefusingSimplification : public Topology
{
public:
  HRESULT PreProcessSimplification(VyrQelListOfTopologicalObject&) override { return E_FAIL; }
  HRESULT ResetMeshabilityFromVyrEntities() override
  {
    ++refusingResets;
    return S_OK;
  }
};

class VyrEQelTestRefusingTopology : public RefusingSimplification<VyrEQelTopology>
{
  VYR_DECLARE_CLASS(VyrEQelTestRefusingTopology)
};

class VyrEQelTestRefusingHexTopology : public RefusingSimplification<VyrEQelTopologyPartitionHex>
{
  VYR_DECLARE_CLASS(VyrEQelTestRefusingHexTopology)
};

VYR_DEFINE_EXTENSION(VyrEQelTestRefusingTopology, VyrEQelTopology, "VyrTestRefusingTopologyObj");
VYR_REGISTER_BOA(VyrIQelTopology, VyrEQelTestRefusingTopology);
VYR_DEFINE_EXTENSION(VyrEQelTestRefusingHexTopology, VyrEQelTopologyPartitionHex,
                     "VyrTestRefusingHexTopologyObj");
VYR_REGISTER_BOA(VyrIQelTopology, VyrEQelTestRefusingHexTopology);

TEST(PartitionHexTopology, AFailedSimplificationStaysFailedAfterTheMeshabilityReset)
{
  // The surface topology and the partition hex one (in both of its passes, since the sheet has no
  // volume) end a failed simplification the same way: the reset runs, the step is done, and the
  // failure comes back.
  for (const char* host : {"VyrTestRefusingTopologyObj", "VyrTestRefusingHexTopologyObj"})
  {
    SCOPED_TRACE(host);
    BuiltPart part =
        BuiltPart::FromBody(VyrBodyBuilder::PolygonSheet(
                                {{0.0, 0.0, 0.0}, {30.0, 0.0, 0.0}, {30.0, 30.0, 0.0}, {0.0, 30.0, 0.0}}),
                            5.0, nullptr, host);
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopManager* manager = part.Manager();
    manager->GetMeshSpecs()->SetDebugSimplificationSize(1.0);
    RecordingAnalysis analysis;
    manager->SetMeshabilityMgr(&analysis);
    part.topology->SetBuildMeshabilityBasedTop(true);
    refusingResets = 0;

    const HRESULT simplified = part.topology->Simplify();
    manager->SetMeshabilityMgr(nullptr);
    EXPECT_EQ(simplified, E_FAIL);
    EXPECT_EQ(refusingResets, 1);
    EXPECT_GE(static_cast<int>(manager->GetStep()), static_cast<int>(VyrQelStepAutoSimplifDone));
  }
}

// A stand-in whose short mergeable edges are the edges of a hole's rim (both ends on the circle of
// `radius` about `centre`), with a mesh size so large that the whole rim is short: a chain round
// the rim never reaches half of it.
class RimAnalysis : public RecordingAnalysis
{
public:
  VyrQelTopManager* manager = nullptr;
  std::array<double, 2> centre = {0.0, 0.0};
  double radius = 0.0;

  bool OnRim(const VyrQelTopVertex* vertex) const
  {
    const double* p = vertex->GetPointOnSupport()->GetCoordinates();
    return std::fabs(std::hypot(p[0] - centre[0], p[1] - centre[1]) - radius) < 1e-3;
  }
  void GetHexVolsShortMergableEdges(VyrQelHashPTab& edges) const override
  {
    for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (edge->IsActive() && start && end && OnRim(start) && OnRim(end))
        edges.Insert(edge);
    }
  }
  double GetTargetMeshSize() const override { return 1e15; }
};

// The partition hex topology under a late type of the tests' own, so that the dictionary keeps the
// real late types as they are.
class VyrEQelTestPlainHexTopology : public VyrEQelTopologyPartitionHex
{
  VYR_DECLARE_CLASS(VyrEQelTestPlainHexTopology)
};

VYR_DEFINE_EXTENSION(VyrEQelTestPlainHexTopology, VyrEQelTopologyPartitionHex, "VyrTestPlainHexTopologyObj");
VYR_REGISTER_BOA(VyrIQelTopology, VyrEQelTestPlainHexTopology);

namespace
{
// The active vertices of the rim of a plate's polygonal hole before and after a simplification
// that merges the rim's short edges; the hole's corners lie on a circle, `gaps` degrees apart.
void SimplifyRim(std::initializer_list<double> gaps, int& before, int& after)
{
  before = after = -1;
  const std::array<double, 2> centre = {100.0, 60.0};
  const double radius = 20.0;
  std::vector<std::array<double, 2>> corners;
  double angle = 0.0;
  for (double gap : gaps)
  {
    corners.push_back({centre[0] + radius * std::cos(angle * std::numbers::pi / 180.0),
                       centre[1] + radius * std::sin(angle * std::numbers::pi / 180.0)});
    angle += gap;
  }
  VyrTestMeshPart meshPart("2D");
  VyrBody_var plate = VyrBodyBuilder::RectangleWithPolygonHole(200.0, 120.0, corners);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate.operator->(), path), S_OK);
  meshPart.part->SetSupport(path);
  path->Release();
  BuiltPart part = BuiltPart::FromBody(plate, 5.0, meshPart.part, "VyrTestPlainHexTopologyObj");
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopManager* manager = part.Manager();
  manager->GetMeshSpecs()->SetDebugSimplificationSize(1.0);
  RimAnalysis analysis;
  analysis.manager = manager;
  analysis.centre = centre;
  analysis.radius = radius;
  manager->SetMeshabilityMgr(&analysis);
  part.topology->SetBuildMeshabilityBasedTop(true);
  const auto rimVertices = [&] {
    int count = 0;
    for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
      if (vertex->IsActive() && analysis.OnRim(vertex))
        ++count;
    return count;
  };
  before = rimVertices();

  const HRESULT simplified = part.topology->Simplify();
  manager->SetMeshabilityMgr(nullptr);
  EXPECT_TRUE(SUCCEEDED(simplified));
  after = rimVertices();
}
}  // namespace

TEST(PartitionHexTopology, AChainOfShortEdgesThatClosesOnItselfStopsGrowing)
{
  // The rim's four sides grow longer around the hole, so the chain from the shortest side grows at
  // its end all the way round and closes. It stops there, however far its length is from half the
  // mesh size, and the rim keeps only the vertex where it closed.
  int before = 0;
  int after = 0;
  SimplifyRim({60.0, 70.0, 100.0, 130.0}, before, after);
  ASSERT_EQ(before, 4);
  EXPECT_EQ(after, 1);
}

TEST(PartitionHexTopology, AChainOfShortEdgesStopsGrowingAtAnEdgeItsWireRefuses)
{
  // Sides of 60, 70, 130 and 100 degrees: the chain from the shortest side takes the 70 one, then
  // chooses the 100 one at its start, which a wire of two edges cannot take. The chain stops there
  // with the 100 side counted and spent; the chain from the 130 side, left over, goes round the rim
  // and closes, so the rim again keeps one vertex.
  int before = 0;
  int after = 0;
  SimplifyRim({60.0, 70.0, 130.0, 100.0}, before, after);
  ASSERT_EQ(before, 4);
  EXPECT_EQ(after, 1);
}

namespace
{
// A stand-in that offers one edge to collapse.
class ShortEdgeAnalysis : public RecordingAnalysis
{
public:
  VyrQelTopEdge* edge = nullptr;
  void GetCollapsableShortEdges(VyrQelListOfTopologicalObject& edges) const override { edges.Append(edge); }
};
}  // namespace

// The simplification of the hex-meshable volumes collapses the short edges that the analysis offers,
// constrained or not: their constraints, and those of their vertices, are lifted first. The notch
// of 1 stays a micro edge under a simplification size of 0.5, so that only the collapse can take it.
TEST(PartitionHexTopology, TheShortEdgesTheAnalysisOffersAreCollapsedConstrainedOrNot)
{
  for (const bool constrained : {false, true})
  {
    SCOPED_TRACE(constrained);
    VyrTestMeshPart meshPart("2D");
    VyrBody_var square = NotchedSquare();
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(square.operator->(), path), S_OK);
    meshPart.part->SetSupport(path);
    path->Release();
    BuiltPart part = BuiltPart::FromBody(square, 5.0, meshPart.part, "VyrTestPlainHexTopologyObj");
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopManager* manager = part.Manager();
    manager->GetMeshSpecs()->SetDebugSimplificationSize(0.5);
    VyrQelTopEdge* notch = ActiveEdgeBetween(*manager, 30, 0, 30, 1);
    ASSERT_NE(notch, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    notch->GetCurrentVertices(start, end);
    ASSERT_TRUE(start && end);
    if (constrained)
      for (VyrQelTopologicalObject* object : {static_cast<VyrQelTopologicalObject*>(notch),
                                              static_cast<VyrQelTopologicalObject*>(start),
                                              static_cast<VyrQelTopologicalObject*>(end)})
        object->SetConstraint();
    ShortEdgeAnalysis analysis;
    analysis.edge = notch;
    manager->SetMeshabilityMgr(&analysis);

    const HRESULT simplified = part.topology->Simplify();
    manager->SetMeshabilityMgr(nullptr);
    EXPECT_TRUE(SUCCEEDED(simplified));
    EXPECT_EQ(static_cast<int>(manager->GetStep()), static_cast<int>(VyrQelStepAutoSimplifDone));
    EXPECT_EQ(ActiveEdgeBetween(*manager, 30, 0, 30, 1), nullptr);
    EXPECT_FALSE(VertexAt(*manager, 30.0, 0.0) && VertexAt(*manager, 30.0, 1.0));
    ExpectTopologySound(*manager);
  }
}

TEST(PartitionHexTopology, TheMeshabilityResetNeedsAnAnalysisAndAPart)
{
  BoxTopology box;
  ASSERT_NE(box.Implementation(), nullptr);
  VyrQelTopManager* manager = box.topology->GetTopologyManager();
  EXPECT_EQ(box.topology->ResetMeshabilityFromVyrEntities(), E_UNEXPECTED);
  RecordingAnalysis analysis;
  manager->SetMeshabilityMgr(&analysis);
  EXPECT_EQ(box.topology->ResetMeshabilityFromVyrEntities(), E_FAIL);  // no mesh part to bind to
  EXPECT_EQ(manager->GetMeshabilityMgr(), &analysis);
}

TEST(PartitionHexTopology, RulesKeepBothAnalysisListsAsideOutsideSimplify)
{
  BoxTopology box;
  VyrEQelTopologyPartitionHex* topology = box.Implementation();
  ASSERT_NE(topology, nullptr);
  EXPECT_EQ(topology->ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2)),
            S_OK);  // nothing asked without analysis
  RecordingAnalysis analysis;
  box.topology->GetTopologyManager()->SetMeshabilityMgr(&analysis);
  EXPECT_EQ(topology->GetSimplificationPass(), VyrEQelTopologyPartitionHex::OutsideSimplify);
  EXPECT_EQ(topology->ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2)), S_OK);
  EXPECT_EQ(analysis.sweepSourceQueries, 1);
  EXPECT_EQ(analysis.nonHexQueries, 1);
}

TEST(PartitionHexTopology, LoadInitTopologyWorksInThreeDimensions)
{
  BoxTopology box;
  ASSERT_NE(box.topology, nullptr);
  VyrQelTopManager* manager = box.topology->GetTopologyManager();
  manager->SetTopologyDimension(0);
  box.topology->LoadInitTopology();
  EXPECT_EQ(manager->GetTopologyDimension(), 3);
}

TEST(PartitionHexTopology, ASimplifyThatIsNotAskedForChangesNothing)
{
  BoxTopology box;
  ASSERT_NE(box.topology, nullptr);
  VyrQelTopManager* manager = box.topology->GetTopologyManager();
  const VyrQelSurfaceMeshStep step = manager->GetStep();
  EXPECT_EQ(box.topology->Simplify(), S_OK);
  EXPECT_EQ(manager->GetStep(), step);
}

TEST(PartitionHexTopology, TheSecondPassRunsWhenSomeVolumeIsNotHexMeshableAndReducesTheSimplificationSize)
{
  // The memory box has one volume: an analysis that counts no hex-meshable volume leaves it to the
  // second pass, one that counts it as hex-meshable leaves nothing to a second pass.
  struct Case
  {
    int hexMeshable;
    double size;  // after the first simplification
  };
  for (const Case& c : {Case{0, 0.4}, Case{1, 2.0}})
  {
    SCOPED_TRACE(c.hexMeshable);
    BoxTopology box;
    VyrEQelTopologyPartitionHex* topology = box.Implementation();
    ASSERT_NE(topology, nullptr);
    VyrQelTopManager* manager = box.topology->GetTopologyManager();
    VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
    ASSERT_NE(specifications, nullptr);
    specifications->SetDebugSimplificationSize(2.0);
    RecordingAnalysis analysis;
    analysis.hexMeshable = c.hexMeshable;
    manager->SetMeshabilityMgr(&analysis);

    box.topology->Simplify();
    ASSERT_EQ(manager->GetNumberOfVolume(), 1);
    EXPECT_NEAR(specifications->GetSimplificationSize(), c.size, 1e-12);
    EXPECT_EQ(topology->GetSimplificationPass(), VyrEQelTopologyPartitionHex::OutsideSimplify);
    EXPECT_GE(static_cast<int>(manager->GetStep()), static_cast<int>(VyrQelStepAutoSimplifDone));
    // Once simplified, a second request does nothing.
    EXPECT_EQ(box.topology->Simplify(), S_OK);
    EXPECT_NEAR(specifications->GetSimplificationSize(), c.size, 1e-12);
  }
}

TEST(PartitionHexTopology, TheTopologyOffersItsEditInterface)
{
  // The memory box holds no edge yet: the edit interface refuses what it is not given.
  BoxTopology box;
  ASSERT_NE(box.topology, nullptr);
  VyrIQelTopologyEdit* edit = nullptr;
  ASSERT_EQ(box.topology->QueryInterface(IID_VyrIQelTopologyEdit, reinterpret_cast<void**>(&edit)), S_OK);
  ASSERT_NE(edit, nullptr);
  const double point[3] = {0.0, 0.0, 0.0};
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int status = 0;
  EXPECT_EQ(edit->CutEdge(nullptr, point, 0.0, vertex, first, second, status), E_INVALIDARG);
  EXPECT_FALSE(edit->IsVertexInSameDomain(nullptr, nullptr));
  edit->Release();
}

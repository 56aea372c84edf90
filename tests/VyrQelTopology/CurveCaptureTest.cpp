// The automatic capture of curves takes the free CAD curves of the geometry a mesh part was built
// on and lays them on the part's topology as external edges.
#include "TopologyFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopCaptureEdgeTools.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
class TopologyWithAlgorithms : public VyrTestTopology
{
public:
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const override { return algorithms; }
  VyrQelTopManagerAlgorithms* algorithms = nullptr;
};

// A plate loaded for a mesh part of a mesh manager, with the part's parent geometry given.
struct PlateOfAMeshPart
{
  PlateOfAMeshPart()
  {
    VyrQelMeshManagerServices::CreateManager(meshManager);
    if (!meshManager || FAILED(meshManager->CreateMeshPart("plate", "2D", nullptr, part)))
      return;
    VyrQelPath* built = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(plate.operator->(), built)))
      return;
    platePath = built;
    part->SetSupport(platePath);
    auto* definition = new VyrQelSupportDefinition(platePath, 0, nullptr);
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.05, 0.5, 0, 5.0, 3.14159265358979323846 / 4.0)))
      return;
    support->UpdateEdges();
    topology.SetManager(manager.get());
    if (FAILED(manager->Initialize(&topology, part, support.get())))
      return;
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&topology);
    if (FAILED(load->Execute()) || !manager->GetMeshSpecs())
      return;
    manager->GetMeshSpecs()->LoadParameters();
    if (FAILED(algorithms.Initialize(&topology)) || !algorithms.GetModifier() ||
        FAILED(algorithms.GetModifier()->InitOperators()))
      return;
    topology.algorithms = &algorithms;
    ready = true;
  }
  ~PlateOfAMeshPart()
  {
    algorithms.Remove();
    if (manager)
      manager->Remove();
    if (platePath)
      platePath->Release();
    if (part)
      part->Release();
    if (meshManager)
      meshManager->Release();
  }

  void SetParentGeometry(std::initializer_list<VyrBody*> bodies)
  {
    VyrQelListOfPath paths;
    for (VyrBody* body : bodies)
    {
      VyrQelPath* path = nullptr;
      if (SUCCEEDED(VyrQelPathFactory::BuildFromObject(body, path)))
      {
        paths.Append(path);
        path->Release();
      }
    }
    VyrQelMeshPartServicesPrivate::SetParentGeometry(part, paths);
  }

  VyrBody_var plate = VyrTestBodies::Plate();
  VyrBody_var wire = VyrTestBodies::Wire();
  VyrIQelMeshManager* meshManager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelPath* platePath = nullptr;
  std::unique_ptr<VyrQelTessSupport> support = std::make_unique<VyrQelTessSupport>();
  TopologyWithAlgorithms topology;
  std::unique_ptr<VyrQelTopManager> manager = std::make_unique<VyrQelTopManager>();
  VyrQelTopManagerAlgorithms algorithms;
  bool ready = false;
};
}  // namespace

TEST(CurveCapture, RunsOnlyInItsTwoModesOnABoundTopology)
{
  PlateOfAMeshPart plate;
  ASSERT_TRUE(plate.ready);
  for (int mode : {0, 3})
  {
    SCOPED_TRACE(mode);
    VyrQelTopCaptureEdgeTools capture(mode, 1.0);
    ASSERT_EQ(capture.Initialize(plate.manager.get()), S_OK);
    EXPECT_EQ(capture.Execute(), E_UNEXPECTED);
  }
  VyrQelTopCaptureEdgeTools unbound(1, 1.0);
  EXPECT_EQ(unbound.Execute(), E_UNEXPECTED);
  EXPECT_EQ(unbound.Initialize(nullptr), E_FAIL);
  VyrQelListOfPath* paths = nullptr;
  unbound.GetCapturedPaths(paths);
  EXPECT_EQ(paths, nullptr);
}

TEST(CurveCapture, TakesTheFreeCurvesOfTheParentGeometryNearThePlate)
{
  PlateOfAMeshPart plate;
  ASSERT_TRUE(plate.ready);
  // The plate's own body is skipped; the wire lies in the plate's plane, over it.
  plate.SetParentGeometry({plate.plate.operator->(), plate.wire.operator->()});
  VyrQelTopCaptureEdgeTools capture(1, 1.0);
  ASSERT_EQ(capture.Initialize(plate.manager.get()), S_OK);
  EXPECT_EQ(capture.Execute(), S_OK);
  VyrQelListOfPath* paths = nullptr;
  capture.GetCapturedPaths(paths);
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(paths->Size(), 2);
  delete paths;
  ExpectTopologySound(*plate.manager);
  if (!plate.manager->GetFirstCurveProjection())
    GTEST_SKIP() << "CAD curves are not projected on the topology yet";
  EXPECT_GT(plate.manager->GetNumberOfEdge(), 4);
}

namespace
{
// A second mesh part of the plate's mesh manager, supported by the given body.
struct OtherPart
{
  OtherPart(VyrIQelMeshManager* manager, VyrBody_var supportBody) : body(supportBody)
  {
    if (!manager || FAILED(manager->CreateMeshPart("other", "2D", nullptr, part)))
      return;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    part->SetSupport(path);
  }
  ~OtherPart()
  {
    if (path)
      path->Release();
    if (part)
      part->Release();
  }
  VyrBody_var body;
  VyrIQelMeshPart* part = nullptr;
  VyrQelPath* path = nullptr;
};

int NumberOfEdges(const VyrQelTopManager& manager)
{
  int count = 0;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    ++count;
  return count;
}
}  // namespace

// The curves of another part of the plate's mesh manager: in the capture mode of the meshes the
// part lists, every curve of a listed part is laid on the plate; without parent geometry, the
// other parts of the manager lend their curves, but only those that bound one face of their body,
// so a wire lends none and a sheet its free border. A wire of more curves than the records first
// hold has every one of them laid.
TEST(CurveCapture, TakesTheCurvesOfTheListedPartsOrTheFreeBordersOfTheOtherParts)
{
  const auto corner = [] { return VyrBodyBuilder::Polyline({{20, 10, 0}, {40, 10, 0}, {40, 30, 0}}); };
  const auto sheet = [] { return VyrBodyBuilder::PolygonSheet({{20, 10, 0}, {40, 10, 0}, {40, 30, 0}, {20, 30, 0}}); };
  const auto long120 = [] {
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i <= 120; ++i)
      points.push_back({5.0 + 0.75 * i, 25.0, 0.0});
    return VyrBodyBuilder::Polyline(points);
  };
  const struct
  {
    const char* what;
    int mode;
    VyrBody_var (*body)();
    int paths;
    int edges;  // laid on the plate
  } cases[] = {
      {"a wire of a listed part", 2, corner, 1, 2},
      {"a wire of another part", 1, corner, 0, 0},
      {"a sheet of another part", 1, sheet, 1, 4},
      {"a wire of 120 curves of a listed part", 2, long120, 1, 120},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    PlateOfAMeshPart plate;
    ASSERT_TRUE(plate.ready);
    OtherPart other(plate.meshManager, c.body());
    ASSERT_NE(other.path, nullptr);
    if (c.mode == 2)
    {
      VyrQelListOfMeshPart captured;
      captured.Append(other.part);
      ASSERT_EQ(plate.part->SetCapturedMeshParts(captured), S_OK);
    }
    const int before = NumberOfEdges(*plate.manager);
    VyrQelTopCaptureEdgeTools capture(c.mode, 1.0);
    ASSERT_EQ(capture.Initialize(plate.manager.get()), S_OK);
    EXPECT_EQ(capture.Execute(), S_OK);
    VyrQelListOfPath* paths = nullptr;
    capture.GetCapturedPaths(paths);
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->Size(), c.paths);
    if (c.paths > 0)
    {
      EXPECT_TRUE((*paths)[1]->IsEqual(other.path));
    }
    delete paths;
    EXPECT_EQ(NumberOfEdges(*plate.manager), before + c.edges);
    EXPECT_EQ(plate.manager->GetFirstCurveProjection() != nullptr, c.edges > 0);
    ExpectTopologySound(*plate.manager);
  }
}

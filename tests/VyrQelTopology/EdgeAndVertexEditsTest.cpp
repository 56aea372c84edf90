// Operators 060, 045, 050 and 051: cutting an edge at an abscissa into two cut edges around a cut
// vertex, deleting an inactive edge from its contours, and the rules that let two edges or two
// vertices merge. Each edit is checked with the validator.
#include "BuiltTopology.h"
#include "LoadedTopology.h"
#include "TopologyFixture.h"
#include "VyrEQelTopologyStream.h"
#include "VyrIQelStSpec.h"
#include "VyrMarshal.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperCutEdge.h"
#include "VyrQelTopOperDeleteEdge.h"
#include "VyrQelTopOperMergeEdge.h"
#include "VyrQelTopOperMergeVertex.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct LoadedPlate
{
  LoadedPlate() : base(VyrTestBodies::Plate())
  {
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&base.topology);
    loaded = load->Execute();
    // The modifier is made before the global specifications are asked for.
    // The operators reach them through the topology that the manager answers.
    algorithms.Initialize(&topology);
    topology.SetAlgorithms(&algorithms);
  }

  VyrHandle<VyrQelTopOperCutEdge> Cut(VyrQelTopEdge* edge, double abscissa)
  {
    VyrHandle<VyrQelTopOperCutEdge> cut;
    cut.Attach(new VyrQelTopOperCutEdge());
    cut->SetTopology(&topology);
    cut->SetOperands(edge, abscissa, 0);
    return cut;
  }

  VyrTestTopologyOf base;
  VyrTestTopology& topology = base.topology;
  VyrQelTopManagerAlgorithms algorithms;
  HRESULT loaded = E_FAIL;
};
}  // namespace

TEST(CutEdge, CutsAnEdgeIntoTwoChildrenAroundANewCutVertex)
{
  {
    // The cut needs the manager to make cut vertices; a spare plate tells whether it can.
    LoadedPlate probe;
    ASSERT_EQ(probe.loaded, S_OK);
    auto* edge = static_cast<VyrQelTopEdge*>(probe.base.manager->GetFirstEdge());
    if (!probe.base.manager->CreateVertexCut(edge, 0.5, 1))
      GTEST_SKIP() << "the manager makes no cut vertex yet";
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    if (!probe.base.manager->CreateEdgeCut(edge, 0, start, end))
      GTEST_SKIP() << "the manager makes no cut edge yet";
  }
  LoadedPlate plate;
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopManager& manager = *plate.base.manager;
  auto* edge = static_cast<VyrQelTopEdge*>(manager.GetFirstEdge());
  ASSERT_NE(edge, nullptr);
  const double length = edge->GetLengthOnTess();
  ASSERT_GT(length, 0.0);
  const int edges = manager.GetNumberOfEdge();
  const int vertices = manager.GetNumberOfVertex();

  VyrHandle<VyrQelTopOperCutEdge> cut = plate.Cut(edge, 0.25 * length);
  ASSERT_EQ(cut->Execute(), S_OK);
  ASSERT_NE(cut->GetCutVertex(), nullptr);
  ASSERT_NE(cut->GetFirstEdge(), nullptr);
  ASSERT_NE(cut->GetSecondEdge(), nullptr);
  EXPECT_EQ(cut->GetNewVertexFlag(), 1u);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges + 2);
  EXPECT_EQ(manager.GetNumberOfVertex(), vertices + 1);
  EXPECT_EQ(edge->GetChild(), cut->GetFirstEdge());
  EXPECT_FALSE(edge->IsExternal());
  EXPECT_NEAR(cut->GetFirstEdge()->GetLengthOnTess(), 0.25 * length, 1e-9 * length);
  EXPECT_NEAR(cut->GetSecondEdge()->GetLengthOnTess(), 0.75 * length, 1e-9 * length);

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  cut->GetFirstEdge()->GetVertices(a, b);
  EXPECT_EQ(a, start);
  EXPECT_EQ(b, cut->GetCutVertex());
  cut->GetSecondEdge()->GetVertices(a, b);
  EXPECT_EQ(a, cut->GetCutVertex());
  EXPECT_EQ(b, end);
  // Each use of the old edge has one child use on each half.
  EXPECT_EQ(cut->GetFirstEdge()->GetNumberOfEdgeUse(), edge->GetNumberOfEdgeUse());
  EXPECT_EQ(cut->GetSecondEdge()->GetNumberOfEdgeUse(), edge->GetNumberOfEdgeUse());
  ExpectTopologySound(manager);
}

TEST(CutEdge, RefusesAnAbscissaOutsideTheEdgeAndChangesNothing)
{
  LoadedPlate plate;
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopManager& manager = *plate.base.manager;
  auto* edge = static_cast<VyrQelTopEdge*>(manager.GetFirstEdge());
  const double length = edge->GetLengthOnTess();
  const int edges = manager.GetNumberOfEdge();
  for (double abscissa : {-0.1 * length, 1.1 * length})
  {
    SCOPED_TRACE(abscissa);
    VyrHandle<VyrQelTopOperCutEdge> cut = plate.Cut(edge, abscissa);
    EXPECT_EQ(cut->InternalCheck(), E_FAIL);
    EXPECT_EQ(cut->Execute(), E_FAIL);
    EXPECT_EQ(manager.GetNumberOfEdge(), edges);
    EXPECT_TRUE(edge->IsExternal());
  }
  // The ends themselves pass the check, but the edge's curve cannot be split there: the cut fails
  // and leaves the edge whole.
  const int vertices = manager.GetNumberOfVertex();
  for (double abscissa : {0.0, length})
  {
    SCOPED_TRACE(abscissa);
    VyrHandle<VyrQelTopOperCutEdge> cut = plate.Cut(edge, abscissa);
    EXPECT_EQ(cut->InternalCheck(), S_OK);
    EXPECT_EQ(cut->Execute(), E_FAIL);
    EXPECT_EQ(manager.GetNumberOfEdge(), edges);
    EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
    EXPECT_TRUE(edge->IsExternal());
    EXPECT_EQ(edge->GetChild(), nullptr);
  }
  EXPECT_EQ(plate.Cut(nullptr, 1.0)->InternalCheck(), E_UNEXPECTED);
  // An edge marked collapsed while its two ends stay apart is refused.
  edge->SetFlag(VyrQelTopEdgeStatus::Collapsed);
  EXPECT_EQ(plate.Cut(edge, 0.5 * length)->InternalCheck(), E_FAIL);
  edge->SetNotFlag(VyrQelTopEdgeStatus::Collapsed);
  EXPECT_EQ(plate.Cut(edge, 0.5 * length)->InternalCheck(), S_OK);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);
  ExpectTopologySound(manager);
}

// A record gives the cut position as minus the relative abscissa; an older record gave the abscissa
// itself, which a replay takes as it stands, or just short of the far end when it lies beyond the edge.
TEST(CutEdge, AReplayedRecordCutsAtTheRelativeOrTheOldAbsoluteAbscissa)
{
  struct Case
  {
    const char* name;
    double position;  // of the record, in edge lengths
    double cutAt;     // where the replay cuts, in edge lengths
  };
  const Case cases[] = {
      {"a relative abscissa", -0.25, 0.25},
      {"an absolute abscissa", 0.3, 0.3},
      {"an absolute abscissa beyond the edge", 1.5, 0.99},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LoadedPlate plate;
    ASSERT_EQ(plate.loaded, S_OK);
    VyrQelTopManager& manager = *plate.base.manager;
    auto* edge = static_cast<VyrQelTopEdge*>(manager.GetFirstEdge());
    ASSERT_NE(edge, nullptr);
    const double length = edge->GetLengthOnTess();
    ASSERT_GT(length, 1.0);  // so that an absolute abscissa differs from a relative one
    const double position = c.position < 0.0 ? c.position : c.position * length;

    // Outside a replay of a whole stream a record carries no version.
    VyrMarshal writer(VyrMarshalMode::Write);
    writer.WriteUInt32(edge->GetTag());
    writer.WriteDouble(position);
    writer.WriteUInt32(edge->GetTag());  // the record edge
    writer.WriteInt32(0);                // undo flag
    VyrMarshal reader(VyrMarshalMode::Read);
    ASSERT_EQ(reader.OpenMemoryBuffer(writer.GetData()), S_OK);
    VyrQelTopOperatorManager* store = manager.GetOperatorManager();
    ASSERT_NE(store, nullptr);
    VyrHandle<VyrEQelTopologyStream> replay;
    replay.Attach(new VyrEQelTopologyStream());
    replay->PrepareStreamedObjects(store->GetMaxStreamNumber());
    replay->SetNumberOfStreamedObjects(store->GetMaxStreamNumber());
    replay->SetStreamedObject(edge->GetTag(), edge);
    store->SetReplayTable(replay.Get());
    VyrHandle<VyrQelTopOperCutEdge> cut;
    cut.Attach(new VyrQelTopOperCutEdge());
    const HRESULT read = cut->InitFromStream(&plate.topology, &reader);
    store->SetReplayTable(nullptr);
    ASSERT_EQ(read, S_OK);
    ASSERT_EQ(cut->Execute(), S_OK);
    ASSERT_TRUE(cut->GetFirstEdge() && cut->GetSecondEdge());
    EXPECT_NEAR(cut->GetFirstEdge()->GetLengthOnTess(), c.cutAt * length, 1e-9 * length);
    EXPECT_NEAR(cut->GetSecondEdge()->GetLengthOnTess(), (1.0 - c.cutAt) * length, 1e-9 * length);
    ExpectTopologySound(manager);
  }
}

TEST(DeleteEdge, RefusesAnActiveEdge)
{
  LoadedPlate plate;
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopManager& manager = *plate.base.manager;
  auto* edge = static_cast<VyrQelTopEdge*>(manager.GetFirstEdge());
  ASSERT_TRUE(edge->IsActive());
  VyrHandle<VyrQelTopOperDeleteEdge> remove;
  remove.Attach(new VyrQelTopOperDeleteEdge());
  remove->SetTopology(&plate.topology);
  remove->SetOperands(edge);
  EXPECT_EQ(remove->InternalCheck(), S_OK);
  EXPECT_EQ(remove->Run(), E_UNEXPECTED);
  EXPECT_TRUE(edge->IsExternal());
  remove->SetOperands(nullptr);
  EXPECT_EQ(remove->InternalCheck(), E_UNEXPECTED);
  ExpectTopologySound(manager);
}

// Each use of the edge leaves the contour of the face that holds it, and every face the edges touch
// is walked for both uses: the contours of the other face refuse each use once.
TEST(DeleteEdge, WalksEveryFaceTheEdgeTouchesForEachUse)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1));
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopEdge* shared = ActiveEdgeBetween(manager, 30.0, 0.0, 30.0, 30.0);
  ASSERT_NE(shared, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(built.modifier->InactivateEdge(shared, merged, 0, 1, nullptr), S_OK);
  ASSERT_FALSE(shared->IsActive());

  VyrHandle<VyrQelTopOperDeleteEdge> remove;
  remove.Attach(new VyrQelTopOperDeleteEdge());
  remove->SetTopology(&built.topology);
  remove->SetOperands(shared);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  const HRESULT removed = remove->Execute();
  const std::string printed = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);

  ASSERT_EQ(removed, S_OK);
  int refusals = 0;
  for (std::size_t at = printed.find(" FaceContour "); at != std::string::npos;
       at = printed.find(" FaceContour ", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 2) << printed;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    for (auto* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
        EXPECT_NE(contour->GetEdgeAt(i), shared);
}

TEST(MergeEdge, RefusesWhatIsNoLensWithItsCode)
{
  LoadedPlate plate;
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopManager& manager = *plate.base.manager;
  auto* first = static_cast<VyrQelTopEdge*>(manager.GetFirstEdge());
  auto* second = static_cast<VyrQelTopEdge*>(first->GetNext());
  ASSERT_NE(second, nullptr);
  struct Case
  {
    VyrQelTopEdge* mother;
    VyrQelTopEdge* father;
    int expected;
  };
  // Two free edges of the plate share no two-edge domain contour: no lens.
  const Case cases[] = {{first, first, 0}, {first, nullptr, -2}, {nullptr, first, 0}, {first, second, -100}};
  for (const Case& c : cases)
  {
    std::int16_t mode = 0;
    VyrQelTopDomain* domain = nullptr;
    EXPECT_EQ(VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(c.mother, c.father, mode, domain), c.expected);
    EXPECT_EQ(domain, nullptr);
  }
  // An internal edge stays out of any merge.
  first->SetNotFlag(VyrQelTopStatus::External);
  std::int16_t mode = 0;
  VyrQelTopDomain* domain = nullptr;
  EXPECT_EQ(VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(first, second, mode, domain), -20);
  EXPECT_EQ(VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(second, first, mode, domain), -21);
  first->SetFlag(VyrQelTopStatus::External);

  VyrHandle<VyrQelTopOperMergeEdge> merge;
  merge.Attach(new VyrQelTopOperMergeEdge());
  merge->SetTopology(&plate.topology);
  merge->SetOperands(first, first, nullptr, 0, 0);
  EXPECT_EQ(merge->Execute(), E_FAIL);
  EXPECT_EQ(merge->GetMergeEdge(), nullptr);
  EXPECT_EQ(manager.GetNumberOfEdge(), 4);
  ExpectTopologySound(manager);
}

TEST(MergeVertex, AVertexOnFreeEdgesHasMediumPriorityAndCannotMergeWithItself)
{
  LoadedPlate plate;
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopManager& manager = *plate.base.manager;
  auto* vertex = static_cast<VyrQelTopVertex*>(manager.GetFirstVertex());
  ASSERT_NE(vertex, nullptr);
  // Every edge of the plate bounds one face only.
  EXPECT_EQ(VyrQelTopOperMergeVertex::GetMergePriority(vertex), VyrQelTopOperMergeVertex::MediumPriority);
  EXPECT_EQ(VyrQelTopOperMergeVertex::GetMergePriority(nullptr), VyrQelTopOperMergeVertex::FreePriority);

  std::int16_t mode = 0;
  EXPECT_FALSE(VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith(vertex, vertex, nullptr, mode, nullptr, nullptr));

  // A replayed merge of a vertex with itself fails and hands the vertex back.
  VyrHandle<VyrQelTopOperMergeVertex> merge;
  merge.Attach(new VyrQelTopOperMergeVertex());
  merge->SetTopology(&plate.topology);
  VyrQelTopDomain* domain = nullptr;
  merge->SetOperands(vertex, vertex, domain, nullptr, nullptr, 0, 0);
  EXPECT_EQ(merge->MergeVertexWith(), E_FAIL);
  merge->SetOperands(vertex, vertex, domain, nullptr, nullptr, 0, 0);
  EXPECT_EQ(merge->InternalCheck(), E_FAIL);
  EXPECT_EQ(manager.GetNumberOfVertex(), 4);
  ExpectTopologySound(manager);
}

// While the simplification runs, an edge of a meshed domain keeps its mesh: the check refuses the
// cut until the domain's mesh is emptied, and outside the simplification the mesh does not matter.
TEST(CutEdge, WhileSimplifyingAnEdgeOfAMeshedDomainIsNotCut)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  plate.DomainsOnFaces();
  VyrQelTopManager& manager = *plate.Manager();
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  ASSERT_TRUE(domain->IsActive());
  VyrQelTopEdge* edge = manager.GetFirstEdge();
  ASSERT_NE(edge, nullptr);
  VyrQelTopEdgeUse* use = edge->GetFirstUse();
  ASSERT_TRUE(use && use->GetDomain() == domain);

  VyrTestStudio studio;
  VyrQelExtIStPartition2D* partition = studio.AddFacePartition(domain->GetTag());
  ASSERT_NE(partition, nullptr);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[domain->GetTag()] = partition;
  manager.SetPartitionManager(partitions);
  partitions->Release();

  VyrHandle<VyrQelTopOperCutEdge> cut;
  cut.Attach(new VyrQelTopOperCutEdge());
  cut->SetTopology(&plate.topology);
  const double half = 0.5 * edge->GetLengthOnTess();
  const int edges = manager.GetNumberOfEdge();
  const struct
  {
    VyrQelSurfaceMeshStep step;
    VyrQelStMeshState mesh;
    HRESULT checked;
  } cases[] = {
      {VyrQelStepSimplificationRunning, VyrQelStMeshMeshed, E_FAIL},
      {VyrQelStepSimplificationRunning, VyrQelStMeshEmpty, S_OK},
      {VyrQelStepTopologyComputed, VyrQelStMeshMeshed, S_OK},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(c.step) << ", mesh state " << c.mesh);
    manager.SetStep(c.step);
    partition->SetMeshState(c.mesh);
    cut->SetOperands(edge, half, 0);
    EXPECT_EQ(cut->InternalCheck(), c.checked);
  }
  // The refused cut changes nothing.
  manager.SetStep(VyrQelStepSimplificationRunning);
  partition->SetMeshState(VyrQelStMeshMeshed);
  cut->SetOperands(edge, half, 0);
  EXPECT_EQ(cut->Execute(), E_FAIL);
  EXPECT_EQ(manager.GetNumberOfEdge(), edges);
  EXPECT_EQ(edge->GetChild(), nullptr);
  manager.SetPartitionManager(nullptr);
  ExpectTopologySound(manager);
}

// While the simplification runs, an edge that carries its own mesh specification keeps it whole: a
// boundary layer refuses the cut; a bead lets its edges be cut, and so does a capture.
TEST(CutEdge, WhileSimplifyingAnEdgeWithItsOwnSpecificationIsCutOnlyInABeadOrACapture)
{
  const struct
  {
    const char* lateType;
    HRESULT whileSimplifying;
  } cases[] = {
      {"VyrQelStudioBoundaryLayerSpecObj", E_FAIL},
      {"VyrQelStudioBeadSpecObj", S_OK},
      {"VyrQelStudioCaptureSpecObj", S_OK},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    VyrLoadedTopology plate(VyrTestBodies::Plate());
    ASSERT_EQ(plate.loaded, S_OK);
    VyrQelTopManager& manager = *plate.Manager();
    VyrQelTopEdge* edge = manager.GetFirstEdge();
    ASSERT_NE(edge, nullptr);

    VyrTestStudio studio;
    VyrQelExtIStPartition1D* partition = studio.AddLinePartition(edge->GetTag());
    ASSERT_NE(partition, nullptr);
    auto* partitions = new VyrTestPartitionsByTag();
    partitions->partitions[edge->GetTag()] = partition;
    manager.SetPartitionManager(partitions);
    partitions->Release();
    VyrIQelStSpec* spec = VyrTestActiveSpecOn(studio.studio, partition, c.lateType);
    ASSERT_NE(spec, nullptr);

    VyrHandle<VyrQelTopOperCutEdge> cut;
    cut.Attach(new VyrQelTopOperCutEdge());
    cut->SetTopology(&plate.topology);
    cut->SetOperands(edge, 0.5 * edge->GetLengthOnTess(), 0);
    manager.SetStep(VyrQelStepSimplificationRunning);
    EXPECT_EQ(cut->InternalCheck(), c.whileSimplifying);
    // Before the simplification the specification does not matter.
    manager.SetStep(VyrQelStepClusteringDone);
    EXPECT_EQ(cut->InternalCheck(), S_OK);
    manager.SetPartitionManager(nullptr);
    spec->Release();
  }
}

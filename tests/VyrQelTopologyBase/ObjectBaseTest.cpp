// What every topological object shares and what its manager keeps for it: stream numbers and
// chains, suppression and restoration, status bits, marking keys and work values, the alias that the
// host shows, the grid of vertices and the edges kept by a curve projection.

#include "LoadedBox.h"
#include "VyrIAlias.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrMsgCatalog.h"
#include "VyrObject.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelGrid.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVolume.h"
#include "VyrTestDevLog.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(ObjectBase, ObjectsAreNumberedInCreationOrderAndChainedNewestFirst)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  // The box's vertices came first: the first of them holds number 1 and is the chain's tail.
  EXPECT_EQ(manager.GetLastVertex()->GetTag(), 1u);
  EXPECT_EQ(manager.GetLastVertex()->GetNext(), nullptr);
  EXPECT_EQ(manager.GetObjectFromStreamNumber(1), manager.GetLastVertex());

  VyrQelTopVolume* first = manager.CreateVolume(nullptr, 1);
  VyrQelTopVolume* second = manager.CreateVolume(nullptr, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTag(), first->GetTag() + 1);
  EXPECT_EQ(manager.GetFirstVolume(), second);
  EXPECT_EQ(manager.GetLastVolume(), first);
  EXPECT_EQ(second->GetNext(), first);
  EXPECT_EQ(first->GetPrev(), second);
  EXPECT_EQ(manager.GetNumberOfVolume(), 2);
  ExpectTopologySound(manager);

  // A face alone in its chain is not known to be in the database; a chained vertex is.
  EXPECT_TRUE(manager.IsInDatabase(VyrQelTopologicalDimension::Vertex, manager.GetFirstVertex()));
  EXPECT_EQ(manager.ChainObject(nullptr), E_UNEXPECTED);
  EXPECT_EQ(manager.GetNumberOfFreeOrNonManifoldEdges(0), 0);  // each edge of the box bounds two faces
}

TEST(ObjectBase, ASuppressedObjectIsKeptOnceAndComesBackAtTheHead)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopVolume* older = manager.CreateVolume(nullptr, 1);
  VyrQelTopVolume* newer = manager.CreateVolume(nullptr, 1);
  ASSERT_NE(newer, nullptr);

  older->AddRef();  // the test's own reference, so that the object outlives every step
  EXPECT_EQ(older->Suppress(), S_OK);
  EXPECT_EQ(older->Suppress(), S_OK);
  VyrQelListOfTopologicalObject unchained;
  ASSERT_EQ(manager.GetListOfUnChained(VyrQelTopologicalDimension::Volume, unchained), S_OK);
  EXPECT_EQ(unchained.Size(), 1);
  EXPECT_EQ(manager.GetNumberOfVolume(), 1);
  EXPECT_EQ(manager.GetFirstVolume(), newer);
  EXPECT_EQ(manager.GetLastVolume(), newer);
  ExpectTopologySound(manager);

  EXPECT_EQ(older->Restore(), S_OK);
  EXPECT_EQ(older->Restore(), S_FALSE);  // chained already: the chain stays as it is
  EXPECT_EQ(manager.GetFirstVolume(), older);
  EXPECT_EQ(older->GetNext(), newer);
  EXPECT_EQ(manager.GetNumberOfVolume(), 2);
  unchained.RemoveAll();
  manager.GetListOfUnChained(VyrQelTopologicalDimension::Volume, unchained);
  EXPECT_EQ(unchained.Size(), 0);
  ExpectTopologySound(manager);
  older->Release();

  // Deleting a suppressed object for good takes it out of the unchained list; the chain stays.
  ASSERT_EQ(newer->Suppress(), S_OK);
  ASSERT_EQ(manager.DeleteObject(newer, 1, 0), S_OK);
  unchained.RemoveAll();
  manager.GetListOfUnChained(VyrQelTopologicalDimension::Volume, unchained);
  EXPECT_EQ(unchained.Size(), 0);
  EXPECT_EQ(manager.GetNumberOfVolume(), 1);
  EXPECT_EQ(manager.GetFirstVolume(), older);
  ExpectTopologySound(manager);

  // A region leaves its chain and comes back at its head the same way.
  VyrQelTopRegion* first = manager.CreateRegion(older, 1);
  VyrQelTopRegion* second = manager.CreateRegion(older, 1);
  ASSERT_NE(second, nullptr);
  first->AddRef();
  ASSERT_EQ(manager.UnChainObject(first, 1), S_OK);
  EXPECT_EQ(manager.GetNumberOfRegion(), 1);
  EXPECT_EQ(manager.GetFirstRegion(), second);
  EXPECT_EQ(manager.GetLastRegion(), second);
  EXPECT_EQ(manager.ChainObject(first), S_OK);
  EXPECT_EQ(manager.GetNumberOfRegion(), 2);
  EXPECT_EQ(manager.GetFirstRegion(), first);
  EXPECT_EQ(first->GetNext(), second);
  first->Release();
  ExpectTopologySound(manager);

  // Contours have no chain.
  const VyrTestDevLogCapture log;
  VyrQelTopFaceContour* contour = box.faces.begin()->second->GetFirstContour();
  ASSERT_NE(contour, nullptr);
  EXPECT_EQ(manager.ChainObject(contour), E_FAIL);
  EXPECT_EQ(log.Count(" ChainObject : Invalid object type"), 1);
  // Nor does a contour that its face links to another one.
  VyrQelTopFaceContour* inner = VyrQelTopFaceContour::CreateContour(&manager, box.faces.begin()->second, 1);
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->GetNext(), contour);
  EXPECT_EQ(manager.ChainObject(inner), E_FAIL);
  EXPECT_EQ(manager.ChainObject(contour), E_FAIL);
  EXPECT_EQ(log.Count(" ChainObject : Invalid object type"), 3);
  // Unchaining one fails the same way and drops no reference of the face's. (Deleting one would run
  // its removal before the same refusal, leaving it to nobody, so it is not tried on the box's.)
  const unsigned references = contour->AddRef();
  EXPECT_EQ(manager.UnChainObject(contour, 0), E_FAIL);
  EXPECT_EQ(log.Count(" UnchainObject : Invalid object type"), 1);
  EXPECT_EQ(contour->Release(), references - 1);

  // A manager needs a topology and a support.
  auto* bare = new VyrQelTopManager();
  EXPECT_EQ(bare->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(log.Count("Invalid arguments"), 1);
  bare->Remove();
  bare->Release();
}

TEST(ObjectBase, StatusSettersMarkTheObjectModifiedByTheirOwnRules)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopologicalObject* edge = manager.GetFirstEdge();
  VyrQelTopologicalObject* face = manager.GetFirstFace();
  const int modified = Mask(VyrQelTopStatus::Modified);

  // Activation marks vertices, edges and domains only.
  face->SetStatus(0);
  face->SetActive();
  EXPECT_EQ(face->GetStatus(), Mask(VyrQelTopStatus::Active));
  edge->SetStatus(0);
  edge->SetActive();
  EXPECT_EQ(edge->GetStatus(), Mask(VyrQelTopStatus::Active) | modified);

  edge->SetStatus(0);
  edge->SetConstraint();
  edge->SetUnconstraint();
  EXPECT_FALSE(edge->IsConstraint());
  EXPECT_TRUE(edge->IsUnconstraint());
  EXPECT_TRUE(edge->HasStatus(modified));
  // Clearing one of the two leaves every other bit as it was.
  edge->SetStatus(0x40);
  edge->SetUnconstraint();
  edge->SetNotUnconstraint();
  EXPECT_EQ(edge->GetStatus(), 0x40 | modified);
  edge->SetStatus(0x40);
  edge->SetConstraint();
  edge->SetNotConstraint();
  EXPECT_EQ(edge->GetStatus(), 0x40 | modified);
  VyrQelTopVertex* vertex = manager.GetFirstVertex();
  vertex->SetStatus(0x40);
  vertex->SetExternal();
  EXPECT_EQ(vertex->GetStatus(), 0x40 | modified | Mask(VyrQelTopStatus::External));
  vertex->SetStatus(0x40 | Mask(VyrQelTopStatus::External));
  vertex->SetNotExternal();
  EXPECT_EQ(vertex->GetStatus(), 0x40 | modified);

  // The flag operations touch nothing but the bits they are given.
  edge->SetStatus(0);
  edge->SetFlag(0);
  edge->SetFlag(-4);
  EXPECT_EQ(edge->GetStatus(), 0);
  EXPECT_EQ(edge->IsFlagged(0), -1);
  EXPECT_EQ(edge->IsFlagged(-4), -1);
  edge->SetFlag(0x40);
  EXPECT_EQ(edge->GetStatus(), 0x40);
  edge->SetNotFlag(0x40);
  EXPECT_EQ(edge->GetStatus(), 0);

  // One transaction list at a time.
  const VyrTestDevLogCapture log;
  edge->SetInCurrentTransaction(VyrQelTopologicalObject::Created, 3);
  edge->SetInCurrentTransaction(VyrQelTopologicalObject::Modified, -1);
  EXPECT_EQ(log.Count("Invalid previous transaction list"), 1);
  EXPECT_EQ(edge->IsInCurrentTransaction(), VyrQelTopologicalObject::Created);
  EXPECT_EQ(edge->GetPositionInCurrentTransaction(), 3);
  edge->SetInCurrentTransaction(VyrQelTopologicalObject::NotInTransaction, -1);
  EXPECT_EQ(edge->IsInCurrentTransaction(), VyrQelTopologicalObject::NotInTransaction);
  // Out of every list but still holding a position: a new position is refused as well.
  edge->SetInCurrentTransaction(VyrQelTopologicalObject::NotInTransaction, 5);
  edge->SetInCurrentTransaction(VyrQelTopologicalObject::Deleted, 6);
  EXPECT_EQ(log.Count("Invalid previous position"), 1);
  EXPECT_EQ(edge->IsInCurrentTransaction(), VyrQelTopologicalObject::NotInTransaction);
  EXPECT_EQ(edge->GetPositionInCurrentTransaction(), 5);
  edge->SetInCurrentTransaction(VyrQelTopologicalObject::Deleted, -1);
  EXPECT_EQ(edge->IsInCurrentTransaction(), VyrQelTopologicalObject::Deleted);
  EXPECT_EQ(edge->GetPositionInCurrentTransaction(), -1);
}

TEST(ObjectBase, KeysNestInTwoPoolsAndWorkValuesAreLockedPerDimension)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  const auto edges = VyrQelTopologicalDimension::Edge;
  VyrQelTopologicalObject* marked = manager.GetFirstEdge();
  VyrQelTopologicalObject* other = marked->GetNext();
  const VyrTestDevLogCapture log;
  // Before any reservation the current key is 0, the key of a fresh object: it cannot be stepped below.
  marked->SetNotCurrentKey();
  EXPECT_EQ(log.Count("Invalid negative key"), 1);
  EXPECT_TRUE(marked->HasCurrentKey(0u));  // not wrapped round to the largest key

  const unsigned outer = manager.SetKeyReserved(edges);
  EXPECT_EQ(outer, 1u);
  EXPECT_EQ(manager.GetCurrentKeyPool(edges), 0);
  EXPECT_FALSE(marked->HasCurrentKey());  // a fresh object carries no valid key
  marked->SetCurrentKey();
  EXPECT_TRUE(marked->HasCurrentKey());

  // A nested reservation runs in the second pool and leaves the outer marks alone.
  const unsigned inner = manager.SetKeyReserved(edges);
  EXPECT_EQ(inner, 1u);
  EXPECT_EQ(manager.GetCurrentKeyPool(edges), 1);
  EXPECT_FALSE(marked->HasCurrentKey());
  other->SetCurrentKey();
  manager.SetKeyReserved(edges);
  EXPECT_EQ(log.Count("Key already reserved"), 1);
  EXPECT_EQ(manager.GetCurrentKeyPool(edges), 1);
  manager.SetKeyReleased(edges);
  EXPECT_EQ(manager.GetCurrentKeyPool(edges), 0);
  EXPECT_TRUE(marked->HasCurrentKey());
  EXPECT_FALSE(other->HasCurrentKey());

  marked->SetNotCurrentKey();
  EXPECT_FALSE(marked->HasCurrentKey());
  other->SetNotCurrentKey();  // unmarked: nothing changes
  EXPECT_FALSE(other->HasCurrentKey());
  manager.SetKeyReleased(edges);
  manager.SetKeyReleased(edges);
  EXPECT_EQ(log.Count("Freeing not reserved key"), 1);
  // A dimension outside the eight is refused by every key operation and touches no pool.
  const auto beyond = static_cast<VyrQelTopologicalDimension>(8);
  EXPECT_EQ(manager.SetKeyReserved(edges), outer + 1);  // the first pool again, its next key
  EXPECT_EQ(manager.SetKeyReserved(beyond), 0u);
  manager.SetKeyReleased(beyond);
  int pool = 7;
  EXPECT_EQ(manager.GetCurrentKey(beyond, pool), 0u);
  EXPECT_EQ(pool, 7);
  EXPECT_EQ(manager.GetCurrentKeyPool(beyond), 0);
  EXPECT_EQ(manager.IsKeyReserved(beyond), 0);
  EXPECT_EQ(log.Count("Invalid dimension Key"), 5);
  EXPECT_EQ(manager.GetCurrentKey(edges, pool), outer + 1);
  EXPECT_EQ(pool, 0);
  EXPECT_TRUE(manager.IsKeyReserved(edges));
  manager.SetKeyReleased(edges);
  EXPECT_FALSE(manager.IsKeyReserved(edges));

  EXPECT_EQ(manager.InitTopObjectWorkAsInt(edges, 7), S_OK);
  EXPECT_EQ(marked->GetWorkAsInt(), 7);
  EXPECT_EQ(other->GetWorkAsInt(), 7);
  EXPECT_EQ(manager.InitTopObjectWorkAsInt(edges, 8), E_FAIL);
  EXPECT_EQ(log.Count("Topological Object Work already Locked"), 1);
  EXPECT_EQ(marked->GetWorkAsInt(), 7);
  manager.UnlockTopObjectWork(edges);
  EXPECT_EQ(manager.InitTopObjectWorkAsInt(edges, 8), S_OK);
  EXPECT_EQ(manager.InitTopObjectWorkAsPtr(edges, &manager), E_FAIL);  // still locked by the int pass
  EXPECT_EQ(log.Count("Topological Object Work already Locked"), 2);
  EXPECT_EQ(marked->GetWorkAsInt(), 8);
  manager.UnlockTopObjectWork(edges);
  EXPECT_EQ(manager.InitTopObjectWorkAsPtr(edges, &manager), S_OK);
  EXPECT_EQ(other->GetWorkAsPtr(), &manager);
  manager.UnlockTopObjectWork(edges);
  EXPECT_EQ(manager.InitTopObjectWorkAsInt(VyrQelTopologicalDimension::FaceContour, 1), E_FAIL);
  EXPECT_FALSE(manager.IsTopObjectWorkLocked(VyrQelTopologicalDimension::FaceContour));
}

TEST(ObjectBase, TheHostSeesTheNameOfTheObjectsKind)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopVolume* volume = manager.CreateVolume(nullptr, 1);
  ASSERT_NE(volume, nullptr);
  struct Case
  {
    VyrQelTopologicalObject* object;
    const char* key;
  } cases[] = {
      {manager.GetFirstVertex(), "TopVertex"}, {manager.GetFirstEdge(), "TopEdge"}, {volume, nullptr}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.object->IsA());
    VyrIAlias* alias = nullptr;
    ASSERT_EQ(test.object->QueryInterface(IID_VyrIAlias, reinterpret_cast<void**>(&alias)), S_OK);
    ASSERT_NE(alias, nullptr);
    const VyrUnicodeString expected =
        test.key ? VyrMsgCatalog::BuildMessage("VyrQelTopologyName", test.key) : VyrUnicodeString();
    EXPECT_TRUE(alias->GetAlias() == expected);
    EXPECT_TRUE(alias->GetAlias() == test.object->GetAlias());
    alias->SetAlias(VyrUnicodeString("renamed"));  // refused: the kind's name stays
    EXPECT_TRUE(alias->GetAlias() == expected);
    alias->Release();
  }
}

// The kind of the spec that meshes an edge, by the late type of the spec: a capture laid by a user
// (persistent) or held by the studio (memory) is a capture, only the object form is the capture of an
// existing mesh object; mode 1 drops the specs that the edge's own meshing replaces, in their persistent
// form only: an object or memory form (a hole spec with its layers, say) stays in force.
TEST(ObjectBase, TheSpecOfAnObjectIsOfTheKindOfItsLateType)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdge* edge = box.manager->GetFirstEdge();
  ASSERT_NE(edge, nullptr);
  struct Case
  {
    const char* lateType;
    VyrQelSpecOfType kind;
    VyrQelSpecOfType inMode1;  // None: dropped
    bool inBead;
  } cases[] = {
      {"VyrQelStudioCaptureSpec", VyrQelSpecOfType::Capture, VyrQelSpecOfType::Capture, false},
      {"VyrQelStudioCaptureSpecObj", VyrQelSpecOfType::CaptureObject, VyrQelSpecOfType::CaptureObject, false},
      {"VyrQelStudioCaptureSpec_Memory", VyrQelSpecOfType::Capture, VyrQelSpecOfType::Capture, false},
      {"VyrQelStudioDistributionSpec", VyrQelSpecOfType::Distribution, VyrQelSpecOfType::None, false},
      {"VyrQelStudioDistributionSpecObj", VyrQelSpecOfType::Distribution, VyrQelSpecOfType::Distribution, false},
      {"VyrQelStudioBoundaryLayerSpec", VyrQelSpecOfType::BoundaryLayer, VyrQelSpecOfType::BoundaryLayer,
       false},
      {"VyrQelStudioFrontTriaSpec", VyrQelSpecOfType::Surface, VyrQelSpecOfType::None, false},
      {"VyrQelStudioFrontTriaSpecObj", VyrQelSpecOfType::Surface, VyrQelSpecOfType::Surface, false},
      {"VyrQelStudioHoleSpec", VyrQelSpecOfType::Hole, VyrQelSpecOfType::None, false},
      {"VyrQelStudioHoleSpecObj", VyrQelSpecOfType::Hole, VyrQelSpecOfType::Hole, false},
      {"VyrQelStudioHoleSpec_Memory", VyrQelSpecOfType::Hole, VyrQelSpecOfType::Hole, false},
      {"VyrQelStudioHalfBeadSpec", VyrQelSpecOfType::Surface, VyrQelSpecOfType::None, true},
      {"VyrQelStudioHalfBeadSpec_Memory", VyrQelSpecOfType::Surface, VyrQelSpecOfType::Surface, true},
      {"VyrQelStudioBeadSpecObj", VyrQelSpecOfType::Surface, VyrQelSpecOfType::Surface, true},
      {"VyrQelStudioFilletSpec", VyrQelSpecOfType::Surface, VyrQelSpecOfType::Surface, false},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.lateType);
    VyrTestStudio studio;
    VyrQelExtIStPartition1D* partition = studio.AddLinePartition(edge->GetTag());
    auto* partitions = new VyrTestPartitionsByTag();
    partitions->partitions[edge->GetTag()] = partition;
    box.manager->SetPartitionManager(partitions);
    partitions->Release();
    VyrIQelStSpec* spec = VyrTestActiveSpecOn(studio.studio, partition, test.lateType);
    ASSERT_NE(spec, nullptr);

    VyrIQelStSpec* meshing = nullptr;
    EXPECT_EQ(edge->HasASpec(meshing, 0), test.kind);
    EXPECT_EQ(meshing, spec);
    EXPECT_EQ(edge->HasASpec(meshing, 1), test.inMode1);
    EXPECT_EQ(meshing, test.inMode1 == VyrQelSpecOfType::None ? nullptr : spec);
    EXPECT_EQ(edge->IsInBead() != 0, test.inBead);
    // A volatile spec meshes nothing for good: no kind, no spec, not a bead.
    spec->SetVolatile(1);
    meshing = spec;
    EXPECT_EQ(edge->HasASpec(meshing, 0), VyrQelSpecOfType::None);
    EXPECT_EQ(meshing, nullptr);
    EXPECT_EQ(edge->IsInBead(), 0);
    box.manager->SetPartitionManager(nullptr);
    spec->Release();
  }
}

TEST(ObjectBase, TheGridOfVerticesHasCellsOfTheAskedSizeUpToItsBound)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  const VyrTestDevLogCapture log;

  // The box is 10 x 20 x 30, inflated by a cell on each side: cells of 1.1 make 11 x 20 x 29.
  VyrQelGrid* grid = manager.CreateGrid(1.0);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetNbCells(), 11 * 20 * 29);
  EXPECT_EQ(manager.CreateGrid(1.0), nullptr);
  EXPECT_EQ(log.Count("Grid already lock: grid must be deleted before create a new one"), 1);

  // Every vertex is found in its cell once inserted.
  manager.InsertOrRemoveTopObjectsInGrid(VyrQelTopologicalDimension::Vertex, 1);
  double xyz[3];
  manager.GetFirstVertex()->GetCurrentCoor(xyz);
  double around[6] = {xyz[0] - 0.1, xyz[1] - 0.1, xyz[2] - 0.1, xyz[0] + 0.1, xyz[1] + 0.1, xyz[2] + 0.1};
  int count = 0;
  void** found = nullptr;
  grid->GetNeighborObjects(around, count, found);
  EXPECT_EQ(count, 1);
  std::free(found);
  manager.InsertOrRemoveTopObjectsInGrid(VyrQelTopologicalDimension::Vertex, 0);

  // A tiny size would ask for more cells than the bound allows.
  manager.ReleaseGrid();
  grid = manager.CreateGrid(0.01);
  ASSERT_NE(grid, nullptr);
  EXPECT_LE(grid->GetNbCells(), 125000);
  EXPECT_GT(grid->GetNbCells(), manager.GetNumberOfVertex());
  manager.ReleaseGrid();
  EXPECT_EQ(manager.CreateGrid(0.0), nullptr);
}

TEST(ObjectBase, AProjectionKeepsItsEdgesWhenAskedToCopyThemOntoThemselves)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  auto* cadEdge = const_cast<VyrEdge*>(box.edges.begin()->first);
  VyrQelTopProjectCurve* projection = manager.CreateCurveProjection(cadEdge, box.path, 0, 0.1);
  ASSERT_NE(projection, nullptr);
  projection->Edges().Append(box.edges.begin()->second);
  projection->Edges().Append(box.edges.begin()->second);

  const VyrTestDevLogCapture log;
  projection->GetEdges(projection->Edges());
  EXPECT_EQ(projection->Edges().Size(), 2);
  EXPECT_EQ(log.Count("Cannot copy itself"), 1);

  VyrQelListOfTopologicalObject unique(1);
  projection->GetEdges(unique);
  EXPECT_EQ(unique.Size(), 1);
}

// A sub-geometry's box holds the points its indices name, and only those: an index outside the
// points is passed over, and a point that no index names stays out.
TEST(SubGeometry, ItsBoxHoldsThePointsItsIndicesName)
{
  VyrQelStSubGeometry geometry;
  VyrMathBox box;
  EXPECT_EQ(geometry.ComputeBox(box), S_OK);
  EXPECT_TRUE(box.IsEmpty());

  const double corners[3][3] = {{0, 0, 0}, {10, 10, 10}, {1, 2, 3}};
  VyrQelList<VyrQelPointOnSupport> points;
  for (const auto& xyz : corners)
    points.Append(new VyrQel2DPointOnSupport(nullptr, xyz));  // owned by the sub-geometry
  VyrRawCollint indices;
  for (int index : {0, 2, 5, -1})
    indices.Append(index);
  const VyrQelStListOfPartitions partitions;
  EXPECT_EQ(geometry.SetGeometries(VyrQelStSubGeometry::Unset, indices, points, partitions), E_FAIL);
  ASSERT_EQ(geometry.SetGeometries(1, indices, points, partitions), S_OK);
  EXPECT_EQ(geometry.ComputeBox(box), S_OK);
  ASSERT_FALSE(box.IsEmpty());
  EXPECT_EQ(box.GetLow().GetX(), 0.0);
  EXPECT_EQ(box.GetLow().GetZ(), 0.0);
  EXPECT_EQ(box.GetHigh().GetX(), 1.0);
  EXPECT_EQ(box.GetHigh().GetY(), 2.0);
  EXPECT_EQ(box.GetHigh().GetZ(), 3.0);
}

// Each step of the topology's processing answers its own predicates: the running ones at their step
// only, the computed ones from their step on; a removed manager is marked deleted.
TEST(ObjectBase, EachProcessingStepAnswersItsPredicates)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  struct Case
  {
    VyrQelSurfaceMeshStep step;
    const char* holding;  // D definition, C computed, R simplification running, S simplified,
                          // P post-mesh running, Q post-mesh done, G guides going
  };
  const Case cases[] = {
      {VyrQelStepInitialized, ""},       {VyrQelStepTopologyDefinition, "D"}, {VyrQelStepClusteringDone, "C"},
      {VyrQelStepAutoSimplifRunning, "CR"}, {VyrQelStepAutoSimplifDone, "CS"}, {VyrQelStepPostMeshSimplifRunning, "CSP"},
      {VyrQelStepPostMeshSimplifDone, "CSQ"}, {VyrQelStepRemoveGuidesRunning, "CSQG"}, {VyrQelStepRemoved, "CSQ"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.step));
    manager.SetStep(c.step);
    std::string holding;
    const std::pair<char, unsigned char> predicates[] = {
        {'D', manager.IsOnTopologyDefinition()},          {'C', manager.IsTopologyComputed()},
        {'R', manager.IsSimplificationRunning()},         {'S', manager.IsSimplificationComputed()},
        {'P', manager.IsPostMeshSimplificationRunning()}, {'Q', manager.IsPostMeshSimplificationComputed()},
        {'G', manager.IsStepRemoveGuidesRunning()},
    };
    for (const auto& [letter, answer] : predicates)
      if (answer)
        holding += letter;
    EXPECT_EQ(holding, c.holding);
  }
  EXPECT_FALSE(manager.IsDeleted());
}

// A vertex taken into a wire leaves the outside geometry and the active ones, and leaves the wire on
// its own word; a face use counts its references.
TEST(ObjectBase, AVertexGoesIntoAWireAndOutAgainAndAFaceUseCountsItsHolders)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopVertex* vertex = box.vertices.begin()->second;
  EXPECT_FALSE(vertex->IsNotProjected());
  vertex->SetExternal();
  ASSERT_TRUE(vertex->IsExternal());
  vertex->SetInWire();
  EXPECT_TRUE(vertex->IsInWire());
  EXPECT_FALSE(vertex->IsExternal());
  EXPECT_FALSE(vertex->IsActive() > 0);
  vertex->SetNotInWire();
  EXPECT_FALSE(vertex->IsInWire());

  VyrQelTopVolume* volume = box.manager->CreateVolume(nullptr, 1);
  VyrQelTopFaceUse* use = VyrQelTopFaceUse::CreateFaceUse(box.faces.begin()->second, volume, 1);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->AddRef(), 2u);
  EXPECT_EQ(use->Release(), 1u);
  use->Remove();  // out of the volume before it goes
  EXPECT_EQ(use->Release(), 0u);
}

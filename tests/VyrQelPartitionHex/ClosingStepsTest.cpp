// The closing steps of a partition hex request on hand-made studios: which faces keep their
// exportable bit, the copies of exported faces, and the statistics switch; and what the clean-up of a
// failed volume keeps.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelErrorServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrTestBodies.h"
#include "VyrTestHostPart.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The mesher on a test studio, with the closing steps in reach.
struct ClosingSteps : VyrQelPartitionHexMesherADP
{
  // The studio is only borrowed: it belongs to the test and is handed straight to the base's
  // field.
  explicit ClosingSteps(VyrIQelStudio* studio) { _studio = studio; }
  // Both pointers are cleared here because the base destructor runs after this body and would
  // otherwise still see a studio and a part that the mesher does not own.
  ~ClosingSteps() override
  {
    _studio = nullptr;
    _meshPart = nullptr;
  }
  // Needed only by steps that work on a mesh part; until it is called the mesher has none.
  void Borrow(VyrIQelMeshPart* part) { _meshPart = part; }

  using VyrQelPartitionHexMesherADP::BuildTieConstraints;
  using VyrQelPartitionHexMesherADP::CopyStFaces;
  using VyrQelPartitionHexMesherADP::RecomputeAllTies;
  using VyrQelPartitionHexMesherADP::DumpStatistics;
  using VyrQelPartitionHexMesherADP::ReplaceExportedFaces;
  using VyrQelPartitionHexMesherADP::SetExportedFlagOn2DElements;
  using VyrQelPartitionHexMesherADP::SkipExport2DMesh;
};

// Takes a snapshot in the partition's own order. A test can hold it while a step adds or removes
// faces, and compare it with a later one to see both content and order.
std::vector<VyrQelStObject*> Faces(VyrIQelStPartition* partition)
{
  std::vector<VyrQelStObject*> faces;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    faces.push_back(face);
  return faces;
}

// A stand-in for the host element of an exported face; never dereferenced.
int hostElement = 0;

}  // namespace

TEST(PartitionHexClosingSteps, SkippingTheSurfaceExportKeepsOnlyExportedFacePartitionsExportable)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* exported = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* plain = test.AddFacePartition(2);
  test.MakeQuadGrid(exported, 2, 1);
  test.MakeQuadGrid(plain, 2, 1);
  // Every face starts with the bit set, so a cleared bit afterwards can only come from the step
  // under test.
  for (VyrIQelStPartition* partition : {static_cast<VyrIQelStPartition*>(exported),
                                        static_cast<VyrIQelStPartition*>(plain)})
    for (VyrQelStObject* face : Faces(partition))
      face->Exportable(1);
  // Only one of the two faces gets a host element. Both must stay exportable below, which shows
  // that the choice is made for the whole partition and not face by face.
  Faces(exported).front()->SetExported(&hostElement);

  ClosingSteps mesher(test.studio);
  VyrQelArrayOfPtr none;
  EXPECT_EQ(mesher.SkipExport2DMesh(none), S_OK);
  // IsExported reads the bit that Exportable sets, not the host pointer that SetExported stores:
  // the second face has no host element and still must answer true.
  for (VyrQelStObject* face : Faces(exported))
    EXPECT_TRUE(face->IsExported());
  for (VyrQelStObject* face : Faces(plain))
    EXPECT_FALSE(face->IsExported());
  Faces(exported).front()->SetExported(nullptr);
}

TEST(PartitionHexClosingSteps, AnExportedFaceAndTheExportedNodesOfItsEdgesBecomeExportable)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* partition = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(partition, 1, 1);
  VyrQelStObject* face = Faces(partition).front();
  // Bits are cleared on the face and all its nodes first, so the ones found set later were set by
  // the step.
  face->Exportable(0);
  for (VyrQelStNode* node : nodes)
    node->Exportable(0);
  face->SetExported(&hostElement);
  nodes[0]->SetExported(&hostElement);

  ClosingSteps mesher(test.studio);
  mesher.SetExportedFlagOn2DElements();
  EXPECT_TRUE(face->IsExported());
  EXPECT_TRUE(nodes[0]->IsExported());
  EXPECT_FALSE(nodes[1]->IsExported()) << "a node without host node stays as it was";
  face->SetExported(nullptr);
  nodes[0]->SetExported(nullptr);
}

TEST(PartitionHexClosingSteps, CopiedFacesStandOnTheSameEdgesWithTheGivenBit)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* partition = test.AddFacePartition(1);
  test.MakeQuadGrid(partition, 2, 1);
  std::vector<VyrQelStObject*> originals = Faces(partition);

  ClosingSteps mesher(test.studio);
  // The refused calls come before the real one, so the count of faces further down also shows that
  // they added nothing.
  EXPECT_EQ(mesher.CopyStFaces(nullptr, originals.data(), 2, 0), E_UNEXPECTED);
  EXPECT_EQ(mesher.CopyStFaces(partition, nullptr, 2, 0), E_UNEXPECTED);
  ASSERT_EQ(mesher.CopyStFaces(partition, originals.data(), static_cast<int>(originals.size()), 1), S_OK);

  std::vector<VyrQelStObject*> all = Faces(partition);
  // Two originals and one copy of each make four faces.
  ASSERT_EQ(all.size(), 2 * originals.size());
  for (VyrQelStObject* original : originals)
  {
    short n = 0;
    // The fathers of a face are its edges, so comparing them tells whether two faces stand on the
    // same ones.
    VyrQelStObject** edges = original->GetFathers(n);
    int copies = 0;
    for (VyrQelStObject* face : all)
    {
      if (face == original)
        continue;
      short m = 0;
      VyrQelStObject** others = face->GetFathers(m);
      // A copy must have as many edges as the original and own each of them. The two neighbouring
      // quadrangles share just one edge, so the other original is not mistaken for a copy.
      bool same = m == n;
      for (int k = 0; same && k < n; ++k)
        same = face->IsAFather(edges[k]) != 0;
      if (same)
      {
        ++copies;
        EXPECT_TRUE(face->IsExported());
        (void)others;
      }
    }
    EXPECT_EQ(copies, 1);
  }
}

// Two unit quadrangles, then a pentagon, which no face copy accepts.
std::vector<VyrQelStObject*> QuadsThenPentagon(VyrTestStudio& test, VyrQelExtIStPartition2D* partition)
{
  // The grid is made first so that the pentagon comes last in the list: a copy running through the
  // faces has then already made two when it is stopped.
  test.MakeQuadGrid(partition, 2, 1);
  std::vector<VyrQelStNode*> ring;
  for (auto [x, y] : {std::pair{0.0, 3.0}, {1.0, 3.0}, {1.5, 4.0}, {0.5, 4.5}, {-0.5, 4.0}})
    ring.push_back(test.AddNode(partition, x, y));
  test.AddFace(partition, ring);
  return Faces(partition);
}

TEST(PartitionHexClosingSteps, AFaceCopyThatStopsPartWayLeavesTheFacesAsTheyWere)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* partition = test.AddFacePartition(1);
  const std::vector<VyrQelStObject*> originals = QuadsThenPentagon(test, partition);
  ASSERT_EQ(originals.size(), 3u);

  ClosingSteps mesher(test.studio);
  // The copy itself keeps what it made before the pentagon.
  std::vector<VyrQelStObject*> faces = originals;
  // Three originals plus the copies of the two quadrangles give the five faces counted next.
  EXPECT_EQ(mesher.CopyStFaces(partition, faces.data(), 3, 0), E_FAIL);
  EXPECT_EQ(Faces(partition).size(), 5u);

  // A fresh studio, since the first one now holds the two left-over copies.
  VyrTestStudio second;
  VyrQelExtIStPartition2D* exported = second.AddFacePartition(1);
  const std::vector<VyrQelStObject*> kept = QuadsThenPentagon(second, exported);
  exported->SetMeshState(VyrQelStMeshMeshed);
  kept.front()->SetExported(&hostElement);
  ClosingSteps replacing(second.studio);
  EXPECT_EQ(replacing.ReplaceExportedFaces(exported), E_FAIL);
  // The lists are compared pointer by pointer, so the original faces themselves must remain, in
  // their order, with the two copies made before the failure gone again.
  EXPECT_EQ(Faces(exported), kept) << "no copy stays beside the exported faces";
  kept.front()->SetExported(nullptr);
}

TEST(PartitionHexClosingSteps, StatisticsAreSkippedWhileTheirChannelIsOff)
{
  VyrTestStudio test;
  ClosingSteps mesher(test.studio);
  // S_FALSE counts as success for SUCCEEDED, so the exact value is compared to tell a skipped dump
  // from a written one.
  EXPECT_EQ(mesher.DumpStatistics(0), S_FALSE);
}

TEST(PartitionHexClosingSteps, TiesAreRebuiltOnlyOverVolumeElements)
{
  VyrTestStudio test;
  ClosingSteps mesher(test.studio);
  // No part has been lent to the mesher yet, and both steps refuse to work without one.
  EXPECT_EQ(mesher.RecomputeAllTies(), E_UNEXPECTED);
  EXPECT_EQ(mesher.BuildTieConstraints(), E_UNEXPECTED);

  // A studio without volume elements: the ties are removed and nothing is built nor posted.
  VyrTestHostPart host(VyrTestBodies::Plate(), "Plate");
  mesher.Borrow(host.Part());
  // Reported errors are kept outside the mesher and the part, so earlier ones are dropped to make
  // the empty list below speak for this call alone.
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(mesher.RecomputeAllTies(), S_OK);
  EXPECT_TRUE(VyrQelErrorServices::GetReportedErrors().empty());
  int ties = -1;
  // Either the part has no such parameter or it holds 0. The starting value of -1 makes a read
  // that succeeds without writing a count fail the test.
  EXPECT_TRUE(FAILED(host.Part()->GetParameter("Mesh", "NbTies", ties)) || ties == 0);
}

namespace
{
// The clean-up after a failed volume meshing, on the mesher of an edition.
struct CleanSteps : VyrQelPartitionHexMesherADP
{
  // The cast picks the overload that takes a single region. Naming the member through CleanSteps
  // gives access to it, while the resulting pointer belongs to the base class and so works on an
  // edition's mesher, which is no CleanSteps.
  static HRESULT Clean(VyrQelPartitionHexMesherADP& mesher, const VyrQelTopRegion* region)
  {
    using One = HRESULT (VyrQelPartitionHexMesherADP::*)(const VyrQelTopRegion*);
    return (mesher.*static_cast<One>(&CleanSteps::CleanMesh3D))(region);
  }
  // Reached the same way as the clean-up. It returns a reference, so an insertion lands in the
  // mesher's own table.
  static VyrQelHashPTab& SurfaceMeshed(VyrQelPartitionHexMesherADP& mesher)
  {
    return mesher.*(&CleanSteps::_SurfaceMeshedPartitions);
  }
};

// A partition without fathers may give a null array, which becomes an empty list.
std::vector<VyrIQelStPartition*> Fathers(VyrIQelStPartition* partition)
{
  unsigned int count = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(count);
  return fathers ? std::vector<VyrIQelStPartition*>(fathers, fathers + count) : std::vector<VyrIQelStPartition*>();
}
}  // namespace

// Two meshed blocks, the volume mesh of the first gone as a failed meshing leaves it. Its clean-up
// empties the faces no volume element stands on, with the edges no face uses any more, but keeps the
// face it shares with the second block, and a face that held its surface mesh before the volumes
// were meshed, each with its edges.
TEST(PartitionHexClosingSteps, TheCleanUpOfAFailedVolumeKeepsTheSurfaceMeshesItFoundAndTheSharedFace)
{
  // The 20 × 10 × 10 body is split into two cubes of side 10. At size 5 each gets 2 × 2 × 2 = 8
  // hexahedra, and each of its faces 2 × 2 = 4 quadrangles.
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  VyrIQelStPartition* volume = regions[0]->GetStudioPartition();
  ASSERT_NE(volume, nullptr);
  const std::vector<VyrIQelStPartition*> faces = Fathers(volume);
  ASSERT_EQ(faces.size(), 6u);
  VyrIQelStPartition* shared = nullptr;
  VyrIQelStPartition* kept = nullptr;
  for (VyrIQelStPartition* face : faces)
  {
    ASSERT_EQ(face->GetNumberOf(VyrQelStTypeFace), 4);
    // The sons of a face are the volumes it bounds: two for the face between the blocks, one for
    // an outer face. The first outer face met becomes the one to keep.
    if (face->GetNumberOfSons() == 2)
      shared = face;
    else if (!kept)
      kept = face;
  }
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(kept, nullptr);
  // Entered by hand, so that the clean-up takes this face for one whose surface mesh was there
  // before the volumes.
  ASSERT_GE(CleanSteps::SurfaceMeshed(edition.Mesher()).Insert(kept), 0);
  // Only the first block loses its hexahedra; its faces and edges stay meshed, which is the state
  // the clean-up has to start from.
  volume->Empty(0);
  ASSERT_EQ(volume->GetNumberOf(VyrQelStTypeRegion), 0);

  EXPECT_EQ(CleanSteps::Clean(edition.Mesher(), regions[0]), S_OK);
  for (VyrIQelStPartition* face : faces)
  {
    const bool stays = face == shared || face == kept;
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), stays ? 4 : 0);
    if (!stays)
      continue;
    // Each edge of a kept face also borders another face of the block, which may just have been
    // emptied. It must stay meshed all the same, because the kept face still uses it.
    for (VyrIQelStPartition* edge : Fathers(face))
      EXPECT_EQ(edge->GetMeshState(), VyrQelStMeshMeshed);
  }
  // The second block, on the far side of the shared face, still has all its hexahedra.
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[1]), 8);
}

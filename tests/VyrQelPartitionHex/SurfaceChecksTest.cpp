// The surface mesh checks before volume meshing, on a cylinder that the analysis sweeps from one
// end to the other: triangles on an end face fail an all-hexahedral request.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStMeshState.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestHostPart.h"
#include "VyrTestMeshPart.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"

#include <array>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace
{
constexpr int kAllHexShape = 2;

// The mesher on the test's topology, part and meshability manager, all borrowed.
class CheckingMesher : public VyrQelPartitionHexMesherADP
{
public:
  using VyrQelPartitionHexMesherADP::Check2DMesh;
  using VyrQelPartitionHexMesherADP::GetUnmeshedBoundary2DPartitions;
  using VyrQelPartitionHexMesherADP::RemoveInconsistentSurfaceMesh;
  int RemovedSurfaceMeshes() const { return _Counters[SurfaceMeshesRemoved]; }
  bool Flagged(Check2DFlag flag) const { return _Check2DFlags[flag] != 0; }

  CheckingMesher(VyrTestRegionTopology& solid, VyrIQelMeshPart* part, VyrQelMsbMeshabilityMgr* manager)
  {
    _topology = &solid.topology;
    _meshPart = part;
    _MeshabilityMgr = manager;
  }
  ~CheckingMesher() override
  {
    _topology = nullptr;
    _meshPart = nullptr;
    _MeshabilityMgr = nullptr;
  }
};
}  // namespace

TEST(PartitionHexSurfaceChecks, TrianglesOnASweepEndFailAnAllHexRequestEvenWithoutAPatternError)
{
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(5.0, 20.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelMsbMeshabilityMgr manager(&cylinder.Manager(), 0, 2.0);
  ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
  auto* sweep = dynamic_cast<VyrQelMsbSweepVol*>(manager.GetActiveMeshTech(cylinder.Region()));
  ASSERT_NE(sweep, nullptr);
  ASSERT_TRUE(sweep->GetSourceSideFaces());
  ASSERT_EQ(sweep->GetSourceSideFaces()->Size(), 1);
  auto* source = static_cast<VyrQelTopDomain*>(sweep->GetSourceSideFaces()->GetAt(0));
  ASSERT_NE(source, nullptr);

  // The source face carries one closed triangle; no other face has a mesh to check.
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(source->GetTag());
  studio.AddFace(face, {studio.AddNode(face, 0, 0), studio.AddNode(face, 1, 0), studio.AddNode(face, 0, 1)});
  face->SetMeshState(VyrQelStMeshMeshed);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[source->GetTag()] = face;
  cylinder.Manager().SetPartitionManager(partitions);
  partitions->Release();

  VyrTestMeshPart host("cylinder");
  ASSERT_EQ(host.part->SetParameter("Mesh", "HexShape", kAllHexShape), S_OK);
  CheckingMesher mesher(cylinder, host.part, &manager);
  VyrQelListOfTopologicalObject regions;
  regions.Append(cylinder.Region());
  // The face is closed: only the triangles on the sweep end are wrong, and they have no error of
  // their own; the request fails all the same.
  EXPECT_EQ(mesher.Check2DMesh(), E_FAIL);
  EXPECT_TRUE(mesher.IsAllHex());
  EXPECT_EQ(mesher.Check2DMesh(regions), E_FAIL);

  // Not all hexahedra: triangles on a sweep end are fine.
  ASSERT_EQ(host.part->SetParameter("Mesh", "HexShape", 1), S_OK);
  EXPECT_EQ(mesher.Check2DMesh(), S_OK);
  EXPECT_EQ(mesher.Check2DMesh(regions), S_OK);
  cylinder.Manager().SetPartitionManager(nullptr);
}

// A surface mesh that is not closed cannot bound a volume: the check fails in both forms, and says
// so on the part when there is one.
TEST(PartitionHexSurfaceChecks, AnOpenSurfaceMeshFailsTheCheckWithItsError)
{
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(5.0, 20.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelMsbMeshabilityMgr manager(&cylinder.Manager(), 0, 2.0);
  ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
  VyrQelTopDomain* domain = cylinder.Domains().front();

  // One quadrangle on the face, its mesh left open.
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(domain->GetTag());
  studio.AddFace(face, {studio.AddNode(face, 0, 0), studio.AddNode(face, 1, 0), studio.AddNode(face, 1, 1),
                        studio.AddNode(face, 0, 1)});
  face->SetMeshState(VyrQelStMeshIncomplete);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[domain->GetTag()] = face;
  cylinder.Manager().SetPartitionManager(partitions);
  partitions->Release();

  VyrQelListOfTopologicalObject regions;
  regions.Append(cylinder.Region());
  for (const bool withPart : {true, false})
  {
    SCOPED_TRACE(withPart ? "with a part" : "without a part");
    VyrQelErrorServices::ClearReportedErrors();
    VyrTestMeshPart host("cylinder");
    CheckingMesher mesher(cylinder, withPart ? host.part : nullptr, &manager);
    EXPECT_EQ(mesher.Check2DMesh(), E_FAIL);
    EXPECT_EQ(mesher.Check2DMesh(regions), E_FAIL);
    EXPECT_EQ(VyrTestHostPart::ReportedKeys(), withPart ? "PHMERR_016 PHMERR_016 " : "");
  }
  VyrQelErrorServices::ClearReportedErrors();
  cylinder.Manager().SetPartitionManager(nullptr);
}

TEST(PartitionHexSurfaceChecks, AMeshThatIsNotMappedOnALoneLateralFaceOfASweepIsRemoved)
{
  const std::vector<std::array<double, 3>> ell = {{0, 0, 0},   {20, 0, 0},  {20, 10, 0},
                                                  {10, 10, 0}, {10, 20, 0}, {0, 20, 0}};
  VyrTestRegionTopology prism{VyrBodyBuilder::Prism(ell, 15.0)};
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMeshabilityMgr manager(&prism.Manager(), 0, 2.0);
  ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
  auto* sweep = dynamic_cast<VyrQelMsbSweepVol*>(manager.GetActiveMeshTech(prism.Region()));
  ASSERT_NE(sweep, nullptr);
  // A side face that is a lateral side of its own, between four corners.
  VyrQelTopDomain* lateral = nullptr;
  VyrQelMsbMappedDomain* side = nullptr;
  for (VyrQelTopDomain* domain : prism.Domains())
  {
    VyrQelMsbMappedDomain* found = sweep->IsSourceFace(domain) || sweep->IsTargetFace(domain)
                                       ? nullptr
                                       : sweep->GetLateralDomainOfFace(domain);
    if (found && found->GetFaces().Size() == 1 && found->GetFaces().GetAt(0) == domain &&
        found->GetCorners().Size() == 4)
    {
      lateral = domain;
      side = found;
      break;
    }
  }
  ASSERT_NE(lateral, nullptr);

  // Its partition: four edges from corner to corner and a lone triangle inside, meshed but not mapped.
  VyrTestEdgeStudio studio;
  auto* partitions = new VyrTestPartitionsByTag();
  const VyrTestEdgeStudio::Point at[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  VyrIQelStPartition* vertices[4] = {};
  for (int k = 0; k < 4; ++k)
  {
    const unsigned tag = side->GetCorners().GetAt(k)->GetTag();
    vertices[k] = studio.Vertex(tag, at[k]);
    partitions->partitions[tag] = vertices[k];
  }
  VyrIQelStPartition* edges[4] = {};
  for (int k = 0; k < 4; ++k)
    edges[k] = studio.Edge(static_cast<unsigned>(1000 + k), {at[k], at[(k + 1) % 4]},
                           {vertices[k], vertices[(k + 1) % 4]});
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(lateral->GetTag());
  int orientations[4] = {1, 1, 1, 1};
  face->Initialize(studio.test.studio, 4, edges, orientations);
  face->Release();
  studio.test.AddFace(face, {studio.test.AddNode(face, 0.2, 0.2), studio.test.AddNode(face, 0.8, 0.2),
                             studio.test.AddNode(face, 0.2, 0.8)});
  face->SetMeshState(VyrQelStMeshMeshed);
  partitions->partitions[lateral->GetTag()] = face;
  prism.Manager().SetPartitionManager(partitions);
  partitions->Release();

  CheckingMesher mesher(prism, nullptr, &manager);
  VyrQelArrayOfPtr none;
  EXPECT_EQ(mesher.RemoveInconsistentSurfaceMesh(none), S_FALSE);
  VyrQelArrayOfPtr volumes;
  volumes.Append(sweep);
  EXPECT_EQ(mesher.RemoveInconsistentSurfaceMesh(volumes), S_OK);
  EXPECT_EQ(mesher.RemovedSurfaceMeshes(), 1);
  EXPECT_EQ(face->GetFirst(2), nullptr);
  prism.Manager().SetPartitionManager(nullptr);
}

// The faces that still need a mesh are those whose state is below invalid; a region listed twice
// gives each face once, and a face without a partition fails the listing.
TEST(PartitionHexSurfaceChecks, UnmeshedBoundaryFacesAreListedOnceInBothForms)
{
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(5.0, 20.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  const std::vector<VyrQelTopDomain*> domains = cylinder.Domains();
  ASSERT_GE(domains.size(), 3u);
  VyrTestStudio studio;
  auto* partitions = new VyrTestPartitionsByTag();
  cylinder.Manager().SetPartitionManager(partitions);
  partitions->Release();
  VyrTestMeshPart host("cylinder");
  CheckingMesher mesher(cylinder, host.part, nullptr);
  VyrQelArrayOfPtr regions;
  regions.Append(cylinder.Region());
  regions.Append(cylinder.Region());

  // Only the first face has a partition yet.
  partitions->partitions[domains[0]->GetTag()] = studio.AddFacePartition(domains[0]->GetTag());
  VyrQelStListOfPartitions listed;
  EXPECT_EQ(mesher.GetUnmeshedBoundary2DPartitions(cylinder.Region(), listed), E_FAIL);
  EXPECT_EQ(mesher.GetUnmeshedBoundary2DPartitions(regions, listed), E_FAIL);
  EXPECT_EQ(mesher.GetUnmeshedBoundary2DPartitions(nullptr, listed), E_FAIL);

  const VyrQelStMeshState states[] = {VyrQelStMeshIncomplete, VyrQelStMeshInvalid, VyrQelStMeshToCompute,
                                      VyrQelStMeshMeshed};
  std::vector<VyrIQelStPartition*> unmeshed;
  for (size_t d = 0; d < domains.size(); ++d)
  {
    VyrQelExtIStPartition2D* face =
        d == 0 ? static_cast<VyrQelExtIStPartition2D*>(partitions->partitions[domains[0]->GetTag()])
               : studio.AddFacePartition(domains[d]->GetTag());
    face->SetMeshState(states[d % 4]);
    partitions->partitions[domains[d]->GetTag()] = face;
    if (states[d % 4] < VyrQelStMeshInvalid)
      unmeshed.push_back(face);
  }
  const auto listOf = [](VyrQelStListOfPartitions& list) {
    std::vector<VyrIQelStPartition*> out;
    for (int i = 0; i < list.GetNumberOf(); ++i)
      out.push_back(list[i]);
    return out;
  };
  ASSERT_EQ(unmeshed.size(), domains.size() - 2);
  VyrQelStListOfPartitions one;
  EXPECT_EQ(mesher.GetUnmeshedBoundary2DPartitions(cylinder.Region(), one), S_OK);
  EXPECT_EQ(listOf(one), unmeshed);
  VyrQelStListOfPartitions both;
  EXPECT_EQ(mesher.GetUnmeshedBoundary2DPartitions(regions, both), S_OK);
  EXPECT_EQ(listOf(both), unmeshed);
  cylinder.Manager().SetPartitionManager(nullptr);
}

// A side of a mapped box that already carries a closed mesh must carry the mapped pattern. Triangles
// there are only flagged for the report; quadrangles off the pattern fail the check with their error.
TEST(PartitionHexSurfaceChecks, AMeshOffTheMappedPatternOnABlockSideIsFlaggedOrFailsTheCheck)
{
  for (const bool triangle : {true, false})
  {
    SCOPED_TRACE(triangle ? "a triangle" : "a quadrangle");
    VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
    ASSERT_EQ(box.built, S_OK);
    VyrQelMsbMeshabilityMgr manager(&box.Manager(), 0, 2.0);
    ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
    const VyrQelMsbMeshableVol* technique = manager.GetActiveMeshTech(box.Region());
    ASSERT_TRUE(technique && technique->IsMapped());
    VyrQelTopDomain* side = box.Domains().front();

    VyrTestStudio studio;
    VyrQelExtIStPartition2D* face = studio.AddFacePartition(side->GetTag());
    std::vector<VyrQelStNode*> nodes = {studio.AddNode(face, 0, 0), studio.AddNode(face, 1, 0),
                                        studio.AddNode(face, 1, 1)};
    if (!triangle)
      nodes.push_back(studio.AddNode(face, 0, 1));
    studio.AddFace(face, nodes);
    face->SetMeshState(VyrQelStMeshMeshed);
    auto* partitions = new VyrTestPartitionsByTag();
    partitions->partitions[side->GetTag()] = face;
    box.Manager().SetPartitionManager(partitions);
    partitions->Release();

    VyrQelErrorServices::ClearReportedErrors();
    VyrTestMeshPart host("box");
    ASSERT_EQ(host.part->SetParameter("Mesh", "HexShape", 1), S_OK);
    CheckingMesher mesher(box, host.part, &manager);
    EXPECT_EQ(mesher.Check2DMesh(), triangle ? S_OK : E_FAIL);
    EXPECT_EQ(mesher.Flagged(VyrQelPartitionHexMesherADP::StructuredDomainWithTriangles), triangle);
    EXPECT_EQ(mesher.Flagged(VyrQelPartitionHexMesherADP::StructuredDomainPattern), !triangle);
    EXPECT_EQ(VyrTestHostPart::ReportedKeys(), triangle ? "" : "PHMERR_018 ");
    VyrQelErrorServices::ClearReportedErrors();
    box.Manager().SetPartitionManager(nullptr);
  }
}

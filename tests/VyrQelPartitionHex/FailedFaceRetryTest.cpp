// A face of a free volume that its first generator leaves unmeshed is tried again with the other
// generators of the surface mesher's remeshing, on that face alone, before the volume is filled; and
// a volume whose face stays unmeshed is counted once, as a failed free volume.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
struct FreeVolumes : VyrQelPartitionHexMesherADP
{
  using VyrQelPartitionHexMesherADP::_Counters;
  static HRESULT Mesh(VyrQelPartitionHexMesherADP& mesher, VyrQelArrayOfPtr& regions)
  {
    return (mesher.*(&FreeVolumes::MeshWithFreeTech))(regions);
  }
  static int Count(VyrQelPartitionHexMesherADP& mesher, Counter counter)
  {
    return (mesher.*(&FreeVolumes::_Counters))[counter];
  }
};

// A generator that fails on every partition it is given, as a front that cannot close does.
class FailingFaceSpec : public VyrQelExtIStSpec
{
public:
  explicit FailingFaceSpec(int& attempts) : _attempts(attempts) {}
  HRESULT UpdateMesh(VyrIQelStPartition*) override
  {
    ++_attempts;
    return E_FAIL;
  }
  // It alone meshes its face, as a generator does.
  int IsExclusivePartition(VyrIQelStPartition*) override { return 1; }

private:
  int& _attempts;  // the specs manager may drop the spec once it failed
};

// The face partitions of the region's active domains.
std::vector<VyrIQelStPartition*> FacesOf(const VyrQelTopRegion* region)
{
  std::vector<VyrIQelStPartition*> faces;
  for (int d = 0; d < region->GetNumberOfDomains(); ++d)
  {
    short orientation = 0;
    const VyrQelTopDomain* domain = region->GetDomain(d, orientation);
    if (domain && domain->IsActive())
      if (VyrIQelStPartition* face = domain->GetStudioPartition())
        faces.push_back(face);
  }
  return faces;
}

// A box meshed by a request, then unmeshed, whose first face carries a generator that fails: the
// free technique meshes the box again in tetrahedra.
struct UnmeshedBoxWithAFailingFace
{
  VyrTestHostPart host{VyrBodyBuilder::Box(20.0, 10.0, 10.0), "box", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra};
  VyrTestHostEdition edition{host};
  VyrQelTopRegion* region = nullptr;
  VyrIQelStPartition* failingFace = nullptr;
  FailingFaceSpec* spec = nullptr;
  int attempts = 0;

  HRESULT Prepare()
  {
    VYR_TRY(edition.Open());
    VYR_TRY(edition.Mesher().GlobalUnMesh());
    const std::vector<VyrQelTopRegion*> regions = edition.Regions();
    if (regions.size() != 1)
      return E_UNEXPECTED;
    region = regions[0];
    const std::vector<VyrIQelStPartition*> faces = FacesOf(region);
    if (faces.size() != 6)
      return E_UNEXPECTED;
    failingFace = faces[0];
    VyrQelStSpecsManager* specs = edition.Mesher().GetStudio()->GetSpecManager();
    spec = new FailingFaceSpec(attempts);
    spec->SetStudio(edition.Mesher().GetStudio());
    VyrQelStListOfPartitions support(1);
    support.Add(failingFace);
    VYR_TRY(spec->SetPartitions(support));
    const VyrQelStSpecCompatibility alone[] = {VyrQelStSpecAlone};
    VYR_TRY(spec->SetCompatibility(alone));
    const HRESULT registered = specs->RegisterSpec(spec);
    spec->Release();  // the specs manager keeps it
    return registered;
  }
};
}  // namespace

// The failing face's first edge carries a distribution made by the mesher, not by the user: the
// second try releases the specs the mesher made on the failed face, but this edge also bounds a face
// meshed the first time, whose nodes on it must stay where they are.
TEST(PartitionHexFailedFace, TheSecondTryKeepsTheEdgeMeshOfAMeshedNeighbour)
{
  UnmeshedBoxWithAFailingFace box;
  ASSERT_EQ(box.Prepare(), S_OK) << box.host.ReportedKeys();
  VyrQelStListOfPartitions fathers;
  (void)box.failingFace->GetFathers(fathers);
  VyrIQelStPartition* edge = nullptr;
  for (VyrIQelStPartition* father : fathers)
    if (!edge && father && father->GetDimension() == 1)
      edge = father;
  ASSERT_NE(edge, nullptr);
  VyrIQelStPartition* neighbour = nullptr;
  unsigned int n = 0;
  VyrIQelStPartition** sons = edge->GetSons(n);
  for (unsigned int s = 0; s < n; ++s)
    if (sons[s] && sons[s] != box.failingFace && sons[s]->GetDimension() == 2)
      neighbour = sons[s];
  ASSERT_NE(neighbour, nullptr);

  VyrQelStSpecsManager* specs = box.edition.Mesher().GetStudio()->GetSpecManager();
  VyrIQelStSpec* distribution = nullptr;
  ASSERT_EQ(specs->CreateSpec("VyrQelStudioDistributionSpecObj", distribution), S_OK);
  VyrQelStListOfPartitions on(1);
  on.Add(edge);
  ASSERT_EQ(distribution->SetPartitions(on), S_OK);
  const VyrUnicodeString isometric("Isometric");
  const int count = 3;
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric), S_OK);
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &count), S_OK);
  const VyrQelStSpecCompatibility alone[] = {VyrQelStSpecAlone};
  ASSERT_EQ(distribution->SetCompatibility(alone), S_OK);
  ASSERT_EQ(specs->RegisterSpec(distribution), S_OK);
  distribution->Release();  // the specs manager keeps it
  ASSERT_EQ(edge->GetActiveSpec(), distribution);

  VyrQelArrayOfPtr regions;
  regions.Append(box.region);
  using M = VyrQelPartitionHexMesherADP;
  M& mesher = box.edition.Mesher();
  EXPECT_EQ(FreeVolumes::Mesh(mesher, regions), S_OK);
  EXPECT_GE(box.attempts, 1);
  EXPECT_EQ(box.failingFace->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(neighbour->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), count);
  for (VyrIQelStPartition* face : FacesOf(box.region))
    EXPECT_NE(face->GetFirst(VyrQelStTypeFace), nullptr);
  EXPECT_GT(VyrTestHostEdition::Volumes(box.region), 0);
  EXPECT_EQ(FreeVolumes::Count(mesher, M::TetFreeSurfaceFailures), 0);
}

TEST(PartitionHexFailedFace, AFaceItsGeneratorCannotMeshIsTriedAgainBeforeTheVolumeIsFilled)
{
  UnmeshedBoxWithAFailingFace box;
  ASSERT_EQ(box.Prepare(), S_OK) << box.host.ReportedKeys();
  ASSERT_EQ(box.failingFace->GetActiveSpec(), box.spec);

  VyrQelArrayOfPtr regions;
  regions.Append(box.region);
  using M = VyrQelPartitionHexMesherADP;
  M& mesher = box.edition.Mesher();
  const int meshedBefore = FreeVolumes::Count(mesher, M::VolumesMeshed);
  EXPECT_EQ(FreeVolumes::Mesh(mesher, regions), S_OK);
  EXPECT_GE(box.attempts, 1);
  EXPECT_EQ(box.failingFace->GetMeshState(), VyrQelStMeshMeshed);
  for (VyrIQelStPartition* face : FacesOf(box.region))
    EXPECT_NE(face->GetFirst(VyrQelStTypeFace), nullptr);
  EXPECT_GT(VyrTestHostEdition::Volumes(box.region), 0);
  EXPECT_EQ(FreeVolumes::Count(mesher, M::VolumesMeshed), meshedBefore + 1);
  EXPECT_EQ(FreeVolumes::Count(mesher, M::TetFreeSurfaceFailures), 0);
  EXPECT_EQ(FreeVolumes::Count(mesher, M::TetFreeVolumesFailed), 0);
}

namespace
{
// Without the second try the face stays unmeshed: the free technique fails, and counts the volume
// once, among the free volumes that failed, not among the surface failures. Exits 0 when it does so.
int AFaceLeftUnmeshedFailsTheSurface()
{
  setenv("VyrQelNoRemeshOnError", "1", 1);
  UnmeshedBoxWithAFailingFace box;
  if (FAILED(box.Prepare()))
  {
    std::fprintf(stderr, "the box could not be prepared: %s\n", box.host.ReportedKeys().c_str());
    return 2;
  }
  VyrQelArrayOfPtr regions;
  regions.Append(box.region);
  using M = VyrQelPartitionHexMesherADP;
  M& mesher = box.edition.Mesher();
  const int surfaces = FreeVolumes::Count(mesher, M::TetFreeSurfaceFailures);
  const int volumes = FreeVolumes::Count(mesher, M::TetFreeVolumesFailed);
  int faults = 0;
  if (SUCCEEDED(FreeVolumes::Mesh(mesher, regions)))
  {
    std::fprintf(stderr, "the free technique succeeded on a face left unmeshed\n");
    ++faults;
  }
  if (box.failingFace->GetMeshState() == VyrQelStMeshMeshed || VyrTestHostEdition::Volumes(box.region) != 0)
  {
    std::fprintf(stderr, "the face or the volume holds a mesh\n");
    ++faults;
  }
  if (FreeVolumes::Count(mesher, M::TetFreeSurfaceFailures) != surfaces ||
      FreeVolumes::Count(mesher, M::TetFreeVolumesFailed) != volumes + 1)
  {
    std::fprintf(stderr, "surface failures %d -> %d, volume failures %d -> %d\n", surfaces,
                 FreeVolumes::Count(mesher, M::TetFreeSurfaceFailures), volumes,
                 FreeVolumes::Count(mesher, M::TetFreeVolumesFailed));
    ++faults;
  }
  return faults == 0 ? 0 : 5;
}
}  // namespace

TEST(PartitionHexFailedFaceDeathTest, AVolumeWithAFaceLeftUnmeshedIsAFailedFreeVolume)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(AFaceLeftUnmeshedFailsTheSurface()), testing::ExitedWithCode(0), "");
}

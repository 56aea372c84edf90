// The mapped meshing of a face lateral to a sweep from four corners given by a neighbouring volume:
// the face gets a grid of quadrangles between its corners, nothing is done without four corners or
// on a meshed face, and the sweep then meshes its volume from the faces so mapped.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStObject.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHostPart.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double kSize = 5.0;

// The studio faces of a face partition and how many of them are quadrangles.
struct Faces
{
  int all = 0;
  int quadrangles = 0;
};

Faces FacesOf(const VyrIQelStPartition* partition)
{
  Faces faces;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    short n = 0;
    (void)face->GetFathers(n);
    ++faces.all;
    faces.quadrangles += n == 4 ? 1 : 0;
  }
  return faces;
}

bool AnyFatherFrozen(VyrIQelStPartition* partition)
{
  VyrQelStListOfPartitions fathers;
  (void)partition->GetFathers(fathers);
  for (VyrIQelStPartition* father : fathers)
    if (father && father->IsFrozen())
      return true;
  return false;
}
}  // namespace

// An L-shaped prism 15 mm high at 5 mm sweeps from one L to the other; its six side faces are
// laterals between four corners, 10 or 20 mm wide. Unmeshed, each is mapped from its corners into
// squares of the mesh size, as many as its area holds; and the sweep meshes the prism from them
// with as many hexahedra as before.
TEST(PartitionHexMappedLateral, AFaceLateralToASweepIsMappedFromItsFourCorners)
{
  const std::vector<std::array<double, 3>> ell = {{0, 0, 0},   {20, 0, 0},  {20, 10, 0},
                                                  {10, 10, 0}, {10, 20, 0}, {0, 20, 0}};
  VyrTestHostPart host(VyrBodyBuilder::Prism(ell, 15.0), "ell", VyrHostCommand::Hex, kSize,
                       VyrHostShape::HexDominant);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 1u);
  VyrQelTopRegion* prism = regions[0];
  const int hexahedra = VyrTestHostEdition::Volumes(prism);
  // 300 mm² of the L by three layers, in cubes of the mesh size.
  ASSERT_EQ(hexahedra, 36);
  VyrQelMsbMeshabilityMgr* meshability = VyrTestMesherSteps::Meshability(edition.Mesher());
  ASSERT_NE(meshability, nullptr);
  auto* sweep = dynamic_cast<VyrQelMsbSweepVol*>(meshability->GetActiveMeshTech(prism));
  ASSERT_NE(sweep, nullptr);

  VyrQelListOfTopologicalObject selection;
  selection.Append(prism);
  ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, 0), S_OK);

  int mapped = 0;
  for (int d = 0; d < prism->GetNumberOfDomains(); ++d)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = prism->GetDomain(d, orientation);
    ASSERT_NE(domain, nullptr);
    if (sweep->IsSourceFace(domain) || sweep->IsTargetFace(domain))
      continue;
    const VyrQelMsbMappedDomain* lateral = sweep->GetLateralDomainOfFace(domain);
    ASSERT_NE(lateral, nullptr);
    ASSERT_EQ(lateral->GetCorners().Size(), 4);
    VyrIQelStPartition* face = domain->GetStudioPartition();
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(FacesOf(face).all, 0) << "domain " << d;
    SCOPED_TRACE("domain " + std::to_string(d));

    // Three corners are no ground for a mapping: nothing is done.
    VyrQelListOfTopologicalObject corners;
    for (int c = 0; c < 3; ++c)
      corners.Append(lateral->GetCorners().GetAt(c));
    EXPECT_EQ(VyrTestMesherSteps::MapLateral(edition.Mesher(), face, domain, sweep, corners), S_OK);
    EXPECT_EQ(FacesOf(face).all, 0);
    EXPECT_NE(face->GetMeshState(), VyrQelStMeshMeshed);

    corners.Append(lateral->GetCorners().GetAt(3));
    ASSERT_EQ(VyrTestMesherSteps::MapLateral(edition.Mesher(), face, domain, sweep, corners), S_OK);
    EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
    const int squares = static_cast<int>(domain->GetArea() / (kSize * kSize) + 0.5);
    const Faces grid = FacesOf(face);
    EXPECT_EQ(grid.all, squares);
    EXPECT_EQ(grid.quadrangles, squares);
    // The boundary was held only while the face was mapped.
    EXPECT_FALSE(AnyFatherFrozen(face));

    // A meshed face is left as it is.
    EXPECT_EQ(VyrTestMesherSteps::MapLateral(edition.Mesher(), face, domain, sweep, corners), S_OK);
    EXPECT_EQ(FacesOf(face).all, squares);
    ++mapped;
  }
  EXPECT_EQ(mapped, 6);

  ASSERT_EQ(edition.Mesher().LocalMesh(selection), S_OK) << host.ReportedKeys();
  EXPECT_EQ(VyrTestHostEdition::Volumes(prism), hexahedra);
}

// The manager algorithms' fillet treatments, degenerated domains and medial axis on sheets without
// recognised features: nothing to change, and the skeleton of a plate along its middle.
#include "BuiltTopology.h"
#include "GroupingFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMedialSkeleton.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FilletTreatments, LeaveASheetWithoutFilletsAsItIs)
{
  VyrTestDomainsOf plate(VyrBodyBuilder::RectangleGrid(60.0, 20.0, 3, 1), 5.0);
  ASSERT_TRUE(plate.built);
  VyrQelTopManagerAlgorithms& algorithms = plate.algorithms;
  const int edges = plate.manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge);
  EXPECT_EQ(algorithms.TriTangentDomainTreatment(), S_OK);
  EXPECT_EQ(algorithms.ActivateUShapeBoundaryEdges(), S_OK);
  EXPECT_EQ(algorithms.RemoveDegeneratedDomains(), S_OK);
  EXPECT_EQ(plate.manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(plate.ActiveDomains().size(), 3u);
  ExpectTopologySound(*plate.manager());

  VyrQelHashPTab domains;
  VyrQelHashPTab faces;
  EXPECT_EQ(algorithms.GetAllBiTgtDomains(domains), S_OK);
  EXPECT_EQ(algorithms.GetAllTriTgtDomains(domains, faces), S_OK);
  EXPECT_EQ(domains.Size(), 0);
  EXPECT_EQ(faces.Size(), 0);

  // Which fillets have the edge on a side: none; a side other than 1, 2 or 3 is refused.
  VyrQelMapOfObject fillets;
  for (int side : {1, 2, 3, 4})
  {
    algorithms.IsInFilletSide(plate.InnerEdges().front(), side, fillets, 0, 0, 0);
    EXPECT_EQ(fillets.GetCount(), 0);
  }
}

TEST(FilletTreatments, MedialAxisOfAPlateRunsAlongItsMiddle)
{
  VyrTestDomainsOf plate(VyrBodyBuilder::Rectangle(100.0, 20.0), 5.0);
  ASSERT_TRUE(plate.built);
  VyrQelMedialSkeleton* skeleton = nullptr;
  EXPECT_EQ(plate.algorithms.GetMedialAxis(nullptr, skeleton), E_FAIL);
  EXPECT_EQ(skeleton, nullptr);
  ASSERT_EQ(plate.algorithms.GetMedialAxis(plate.ActiveDomains().front(), skeleton), S_OK);
  ASSERT_NE(skeleton, nullptr);
  ASSERT_GT(skeleton->GetNumberOfEdges(), 0);
  // Away from the ends, every point of the skeleton lies halfway across the plate.
  int inner = 0;
  for (int e = 0; e < skeleton->GetNumberOfEdges(); ++e)
  {
    const double* xyz = nullptr;
    const int n = skeleton->GetEdgeCoordinates(e, xyz) / 3;
    for (int i = 0; i < n; ++i)
      if (xyz[3 * i] > 15.0 && xyz[3 * i] < 85.0)
      {
        EXPECT_NEAR(xyz[3 * i + 1], 10.0, 1.0);
        ++inner;
      }
  }
  EXPECT_GT(inner, 0);
  skeleton->Release();
}

// A sphere whose two halves make one domain once a meridian between them goes: the domain's one
// contour runs the other meridian out and back, yet the sphere has no free edge, so the domain is
// a closed shell and no degenerated one.
TEST(FilletTreatments, AClosedShellWhoseContourRunsItsEdgeTwiceIsNoDegeneratedDomain)
{
  VyrTestBuiltTopology sphere(VyrBodyBuilder::Sphere(20.0));
  ASSERT_EQ(sphere.built, S_OK);
  VyrQelTopManager& manager = sphere.Manager();
  ASSERT_EQ(sphere.Active(VyrQelTopologicalDimension::Domain), 2);
  ASSERT_EQ(sphere.Active(VyrQelTopologicalDimension::Edge), 2);
  VyrQelTopEdge* meridian = manager.GetFirstEdge();
  while (meridian && !meridian->IsActive())
    meridian = meridian->GetNext();
  ASSERT_NE(meridian, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(sphere.modifier->InactivateEdge(meridian, merged, 0, 1, nullptr), S_OK);
  ASSERT_NE(merged, nullptr);
  ASSERT_EQ(sphere.Active(VyrQelTopologicalDimension::Domain), 1);
  ASSERT_EQ(merged->GetNumberOfActiveContour(), 1);

  EXPECT_EQ(sphere.algorithms.RemoveDegeneratedDomains(), S_OK);
  EXPECT_TRUE(merged->IsActive());
  EXPECT_EQ(sphere.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);
}

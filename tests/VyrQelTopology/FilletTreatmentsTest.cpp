// The manager algorithms' fillet treatments, degenerated domains and medial axis on sheets without
// recognised features: nothing to change, and the skeleton of a plate along its middle.
#include "BuiltTopology.h"
#include "GroupingFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMedialSkeleton.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopSkin.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// A sheet of three by two squares: the lower middle one a tri-tangent rib fillet, the lower right
// one a bi-tangent one; they share the side x = 40 from (40, 0) to (40, 20). Above that corner the
// side x = 40 is made inactive and cut in two: the side it was still ends at (40, 20), inactive and
// no longer external, beside its lower half. At the corner, the U-shaped end looks at the external
// edges only: the inactive half comes back, and the side it replaces is neither activated nor said
// to be.
TEST(FilletTreatments, AUShapedEndLooksAtTheExternalEdgesOfItsCornerOnly)
{
  VyrTestBuiltTopology sheet(VyrBodyBuilder::RectangleGrid(60.0, 40.0, 3, 2), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  sheet.base.topology.SetAlgorithms(&sheet.algorithms);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopEdge* middleBottom = ActiveEdgeBetween(manager, 20.0, 0.0, 40.0, 0.0);
  VyrQelTopEdge* rightBottom = ActiveEdgeBetween(manager, 40.0, 0.0, 60.0, 0.0);
  VyrQelTopEdge* upper = ActiveEdgeBetween(manager, 40.0, 20.0, 40.0, 40.0);
  ASSERT_TRUE(middleBottom && rightBottom && upper && middleBottom->GetFirstUse() && rightBottom->GetFirstUse());
  VyrQelTopFace* middle = middleBottom->GetFirstUse()->GetFace();
  VyrQelTopFace* right = rightBottom->GetFirstUse()->GetFace();
  ASSERT_TRUE(middle && right && middle != right);

  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(sheet.modifier->InactivateEdge(upper, merged, 0, 1, nullptr), S_OK);
  VyrQelTopVertex* cut = nullptr;
  VyrQelTopEdge* halves[2] = {nullptr, nullptr};
  int kind = 0;
  ASSERT_EQ(sheet.modifier->CutEdgeNew(upper, 0.5 * upper->GetLengthOnTess(), cut, halves[0], halves[1], kind), S_OK);
  ASSERT_TRUE(halves[0] && halves[1]);
  ASSERT_FALSE(upper->IsActive() || upper->IsExternal());
  VyrQelTopEdge* lowerHalf = nullptr;
  for (VyrQelTopEdge* half : halves)
  {
    ASSERT_FALSE(half->IsActive());
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    half->GetCurrentVertices(start, end);
    if (start == VertexAt(manager, 40.0, 20.0) || end == VertexAt(manager, 40.0, 20.0))
      lowerHalf = half;
  }
  ASSERT_NE(lowerHalf, nullptr);

  VyrQelTopFeatureManager* features = sheet.algorithms.GetFeatureManager();
  ASSERT_NE(features, nullptr);
  features->DeleteAllFeatures();
  VyrQelTopSkin triSkin(&sheet.algorithms, 1);
  triSkin.AddFace(middle);
  VyrQelTopSkin biSkin(&sheet.algorithms, 1);
  biSkin.AddFace(right);
  VyrQelTopFeature* tri = features->CreateFeature(VyrQelTopFeatureTypeFilletTriTgt);
  VyrQelTopFeature* bi = features->CreateFeature(VyrQelTopFeatureTypeFilletBiTgt);
  ASSERT_TRUE(tri && bi);
  tri->SetBaseSkin(&triSkin);
  bi->SetBaseSkin(&biSkin);

  const std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(sheet.algorithms.ActivateUShapeBoundaryEdges(), S_OK); });
  const auto activated = [&](const VyrQelTopEdge* edge) {
    return printed.find("Activation of edge = " + std::to_string(edge->GetTag()) + "\n") != std::string::npos;
  };
  EXPECT_TRUE(activated(lowerHalf)) << printed;
  EXPECT_FALSE(activated(upper)) << printed;
  EXPECT_TRUE(lowerHalf->IsActive());
  EXPECT_FALSE(upper->IsActive());
  EXPECT_FALSE(upper->IsExternal());
  ExpectTopologySound(manager);
  features->DeleteAllFeatures();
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

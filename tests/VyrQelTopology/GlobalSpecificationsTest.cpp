// The global specifications of a topology before any parameter is loaded, and the rule queries of
// the algorithm layer over a rule set.

#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrFillDictionary.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelStudioPartitionManager.h"
#include "VyrTestStudio.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathConstants.h"
#include "VyrQelExtIRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"

#include <gtest/gtest.h>

TEST(GlobalSpecifications, FallBackOnTheTopologySizesUntilTheStudioGivesItsOwn)
{
  VyrQelTopGlobalSpecifications specifications(nullptr);
  EXPECT_EQ(specifications.LoadParameters(), E_UNEXPECTED);
  EXPECT_DOUBLE_EQ(specifications.GetScaleFactor(), 1.0);
  EXPECT_DOUBLE_EQ(specifications.GetMaxAngleDeviation(), VyrPI / 6.0);
  EXPECT_DOUBLE_EQ(specifications.GetCurvatureRatio(), 0.1);
  double size = -1.0;
  double minimum = -1.0;
  double maximum = -1.0;
  specifications.GetMeshSizes(size, minimum, maximum);
  EXPECT_EQ(size, 0.0);  // the topology size, not loaded
  EXPECT_EQ(minimum, 1e-6);
  EXPECT_EQ(maximum, 0.0);
  specifications.SetMeshSizes(4.0, 0.0, 9.0);
  specifications.GetMeshSizes(size, minimum, maximum);
  EXPECT_EQ(size, 4.0);
  EXPECT_EQ(minimum, 1e-6);  // not positive: the simplification size
  EXPECT_EQ(maximum, 9.0);

  specifications.SetDebugSimplificationSize(0.0);
  EXPECT_FALSE(specifications.IsSimplificationRequested());
  specifications.SetDebugSimplificationSize(2.5);
  EXPECT_TRUE(specifications.IsSimplificationRequested());
  EXPECT_EQ(specifications.GetSimplificationSize(), 2.5);
  specifications.SetDebugAngleBetweenFaces(30.0);
  EXPECT_NEAR(specifications.GetMaxEdgeTangencyAngle(), VyrPI / 6.0, 1e-15);

  const VyrQelTopGlobalSpecifications copy(specifications);
  EXPECT_EQ(copy.GetSimplificationSize(), 2.5);
  EXPECT_TRUE(copy.IsSimplificationRequested());
  double angle = 0.0;
  EXPECT_EQ(specifications.LoadMinAngleParameter(angle), E_UNEXPECTED);
  EXPECT_EQ(angle, 20.0);
}

TEST(ManagerAlgorithmsRules, AnswerWithoutATopologyAsTheyDocument)
{
  VyrQelTopManagerAlgorithms algorithms;
  VyrQelList<VyrIQelRule> found;
  EXPECT_EQ(algorithms.HasUserFilletRules(found), static_cast<int>(E_FAIL));
  EXPECT_EQ(algorithms.HasUserFilletRibRules(found), static_cast<int>(E_FAIL));
  EXPECT_EQ(algorithms.HasDefaultFilletRules(found), -1);
  EXPECT_EQ(algorithms.HasVolatileFilletRules(found), -1);
  EXPECT_EQ(algorithms.HasAutomapRules(found), -1);
  EXPECT_EQ(algorithms.HasWasherRules(found), 0);
  int nb = 7;
  double* widths = nullptr;
  double* radii = nullptr;
  EXPECT_EQ(algorithms.GetAutoMapRules(nb, widths, radii), S_OK);
  EXPECT_EQ(nb, -1);
  int* layers = nullptr;
  EXPECT_EQ(algorithms.GetFilletRibRules(nb, widths, radii, layers), S_OK);
  EXPECT_EQ(nb, 0);
  double* heights = nullptr;
  EXPECT_EQ(algorithms.GetHoleWasherRules(nb, widths, radii, heights), E_FAIL);
  EXPECT_EQ(algorithms.GetTopManager(), nullptr);
  EXPECT_EQ(algorithms.IsThinAreaModeRequested(), 0);
}

TEST(GlobalSpecifications, TheMinimumAngleIsTheStudiosTriangleLimit)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(40.0, 20.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopGlobalSpecifications* specifications = plate.Manager().GetMeshSpecs();
  ASSERT_NE(specifications, nullptr);
  double angle = 0.0;
  EXPECT_EQ(specifications->LoadMinAngleParameter(angle), E_FAIL);  // no studio behind the topology
  EXPECT_EQ(angle, 20.0);

  VyrTestStudio studio;
  VyrHandle<VyrQelStudioPartitionManager> partitions;
  partitions.Attach(new VyrQelStudioPartitionManager());
  ASSERT_EQ(partitions->SetStudio(studio.studio), S_OK);
  ASSERT_EQ(plate.Manager().SetPartitionManager(partitions), S_OK);
  EXPECT_EQ(specifications->LoadMinAngleParameter(angle), E_FAIL);  // a studio without criteria
  VyrIQelCriteriaSet* criteria = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::CreateSet(criteria), S_OK);
  ASSERT_EQ(studio.studio->SetCriteriaSet(criteria), S_OK);
  criteria->Release();
  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  VyrQelCriterionRecord triangles;
  triangles.Connectivity = VyrQelConnectivityServices::GetConnectivity("TR3");
  triangles.FirstLimit = 17.0;
  triangles.SecondLimit = 25.0;
  ASSERT_EQ(criteria->AddRecord(minAngle, triangles), S_OK);
  EXPECT_EQ(specifications->LoadMinAngleParameter(angle), S_OK);
  EXPECT_EQ(angle, 17.0);

  // Without a record of its own, the criterion's usual error limit for triangles.
  ASSERT_EQ(criteria->RemoveCriterion(minAngle), S_OK);
  double first = 0.0;
  double second = 0.0;
  ASSERT_EQ(minAngle->GetDefaultLimits(triangles.Connectivity, first, second), S_OK);
  EXPECT_EQ(specifications->LoadMinAngleParameter(angle), S_OK);
  EXPECT_EQ(angle, first);
  plate.Manager().SetPartitionManager(nullptr);
}

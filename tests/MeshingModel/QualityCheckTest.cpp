// The quality check of a mesh part rates each element and counts the verdicts.

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelEQCManager.h"
#include "VyrQelEQCManagerServices.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshServices.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// Both tests build one of these, so each gets a fresh manager, mesh and part. The raw pointers
// serve the calls, while the handles own the manager and the part. heldPart is declared after
// heldManager and is therefore destroyed first, so the part's reference goes before the manager's.
struct TwoQuadrangles
{
  // A unit square and an arrowhead, side by side in one mesh part.
  TwoQuadrangles()
  {
    // Failures here are reported with EXPECT because the ASSERT macros of GoogleTest return from
    // the function, which a constructor does not allow.
    EXPECT_EQ(VyrQelMeshManagerServices::CreateManager(manager), S_OK);
    heldManager.Attach(manager);
    EXPECT_EQ(manager->CreateMeshPart("Plate", "2D", nullptr, part), S_OK);
    heldPart.Attach(part);
    VyrIQelMesh* mesh = manager->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    EXPECT_EQ(mesh->CreateDomain(part, domain), S_OK);
    VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
    // The second shape is concave at (6, 1). Its corners at (8, 0) and (5, 3) each open by
    // atan(1/2), about 26.6 degrees, while the square has 90 degrees at each corner. All z are 0,
    // so neither shape is warped.
    const std::vector<std::array<double, 3>> shapes[] = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
      {{5, 0, 0}, {8, 0, 0}, {6, 1, 0}, {5, 3, 0}},
    };
    for (const auto& corners : shapes)
    {
      std::vector<VyrQelNode*> nodes;
      for (const auto& corner : corners)
      {
        VyrQelNode* node = nullptr;
        EXPECT_EQ(mesh->CreateNode(part, corner.data(), node), S_OK);
        nodes.push_back(node);
      }
      VyrQelElement* element = nullptr;
      EXPECT_EQ(mesh->CreateElement(domain, quadrangle, 4, nodes.data(), element), S_OK);
      // The order of the shapes fixes the indices the tests rely on: elements[0] is the square and
      // elements[1] the arrowhead.
      elements.push_back(element);
    }
    // The domain is needed only while elements are created, so the reference that CreateDomain
    // handed out is given back here and no handle is kept.
    domain->Release();
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrHandle<VyrIQelMeshManager> heldManager;
  VyrIQelMeshPart* part = nullptr;
  VyrHandle<VyrIQelMeshPart> heldPart;
  std::vector<VyrQelElement*> elements;
};

TEST(QualityCheck, CountsTheGoodAndTheBadElementsOfAPart)
{
  TwoQuadrangles plate;
  VyrIQelCriteriaSet* read = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::ReadSet(R"(<CriteriaSet name="Angles">
      <Criterion name="MinAngle"><Limits element="QD4" error="30" warning="45" ideal="90"/></Criterion>
      <Criterion name="WarpAngle"><Limits element="QD4" error="15" warning="10"/></Criterion>
    </CriteriaSet>)",
                                               "test", read),
            S_OK);
  VyrIQelCriteriaSet_var set;
  set.Attach(read);

  VyrQelEQCManager check(plate.part, set);
  ASSERT_EQ(check.Compute(true), S_OK);
  EXPECT_EQ(check.GetNumberOfElements(), 2);
  EXPECT_EQ(check.GetNumberRated(), 2);
  // The smallest angle of 26.6 degrees is below the error limit of 30. An element in error is not
  // counted in warning as well, although 26.6 is also below 45.
  EXPECT_EQ(check.GetNumberInError(), 1);  // the arrowhead's narrow corners
  EXPECT_EQ(check.GetNumberInWarning(), 0);
  EXPECT_GT(check.GetWorstQuality(), 2.0);
  EXPECT_EQ(plate.elements[0]->GetQuality(), 0);
  EXPECT_EQ(plate.elements[1]->GetQuality(), 2);
  ASSERT_EQ(check.GetCriterionCounts().size(), 2u);
  EXPECT_EQ(check.GetCriterionCounts()[0].Name, "MinAngle");
  EXPECT_EQ(check.GetCriterionCounts()[0].InError, 1);
  EXPECT_EQ(check.GetCriterionCounts()[1].InError, 0);  // both lie flat
  EXPECT_EQ(VyrQelEQCManagerServices::Dump(check), S_OK);

  // The distributions count rated, good, in warning and in error, overall and per criterion.
  EXPECT_EQ(check.GetNumberOfElementsChecked(), 2);
  int counts[4] = {};
  ASSERT_EQ(check.GetQualityDistribution(counts), S_OK);
  // The first number is the total of the other three: 2 rated = 1 good + 0 in warning + 1 in
  // error.
  EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{2, 1, 0, 1}));
  ASSERT_EQ(check.GetQualityDistribution("MinAngle", counts), S_OK);
  EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{2, 1, 0, 1}));
  ASSERT_EQ(check.GetQualityDistribution("WarpAngle", counts), S_OK);
  EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{2, 2, 0, 0}));
  // A criterion the set does not hold has no distribution, even though its name is a known one.
  EXPECT_EQ(check.GetQualityDistribution("Distorsion", counts), E_FAIL);
  // This temporary check was never computed, so it has no counts to give and answers with a
  // different code than for an unknown criterion.
  EXPECT_EQ(VyrQelEQCManager(plate.part, set).GetQualityDistribution(counts), E_UNEXPECTED);
}

TEST(QualityCheck, AMeshIsJudgedByItsOwnSetOrTheDefaultOne)
{
  TwoQuadrangles plate;
  VyrIQelMesh* mesh = plate.manager->GetMesh();
  VyrIQelCriteriaSet* analysis = VyrQelMeshServices::GetCriteriaSet(mesh);
  ASSERT_NE(analysis, nullptr);
  // No set has been given to this mesh yet, so the lookup falls back on the shared default, the
  // very same object and not a copy.
  EXPECT_EQ(analysis, VyrQelMeshServices::GetDefaultCriteriaSet());
  EXPECT_TRUE(analysis->HasCriterion("Distorsion"));
  EXPECT_FALSE(analysis->HasCriterion("VyrQelFaceDeviationCriterion"));

  // With no set passed, the check takes the one of the part's mesh, here the default. The same
  // null argument leads to the mesh's own set further down.
  VyrQelEQCManager byDefault(plate.part, nullptr);
  ASSERT_EQ(byDefault.Compute(), S_OK);
  EXPECT_EQ(byDefault.GetNumberInError(), 1);

  VyrIQelCriteriaSet* own = nullptr;
  // The new set is left without criteria, so a count of 0 rated elements can only come from this
  // set and not from the default, which put one element in error above.
  ASSERT_EQ(VyrQelCriteriaSetServices::CreateSet(own), S_OK);
  VyrIQelCriteriaSet_var held;
  held.Attach(own);
  ASSERT_EQ(VyrQelMeshServices::SetCriteriaSet(mesh, own), S_OK);
  EXPECT_EQ(VyrQelMeshServices::GetCriteriaSet(mesh), own);
  VyrQelEQCManager byOwn(plate.part, nullptr);
  ASSERT_EQ(byOwn.Compute(), S_OK);
  EXPECT_EQ(byOwn.GetNumberRated(), 0);  // an empty set rates nothing
  // A null set takes the mesh's own one away, and the lookup returns to the default.
  ASSERT_EQ(VyrQelMeshServices::SetCriteriaSet(mesh, nullptr), S_OK);
  EXPECT_EQ(VyrQelMeshServices::GetCriteriaSet(mesh), analysis);
}
}  // namespace

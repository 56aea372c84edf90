// The disc specification on a face of four straight edges: the boundary counts it chooses so that
// their total suits the disc pattern, the counts it keeps, and what it refuses.
#include "PatternSpecFace.h"

#include "VyrIQelStSpec.h"
#include "VyrQelErrorServices.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecState.h"
#include "VyrQelStSpecsManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A 35 × 10 rectangle at mesh size 5 unless told otherwise: its sides take 7, 2, 7 and 2
// elements, 18 in all.
struct DiscOnRectangle
{
  explicit DiscOnRectangle(double width = 35.0, double height = 10.0) : face(Layout(width, height))
  {
    manager = new VyrQelStSpecsManager();
    manager->Initialize(face.test.studio);
    manager->Release();
    EXPECT_EQ(manager->CreateSpec("VyrQelStudioDiscSpecObj", spec), S_OK);
    if (!spec)
      return;
    spec->SetStudio(face.test.studio);
    VyrQelStListOfPartitions on;
    on.Add(face.face);
    EXPECT_EQ(spec->SetPartitions(on), S_OK);
    Real("MeshSize", PatternSpecFace::kMeshSize);
    Real("MinSize", 0.0);
    Real("MaxSize", 0.0);
  }
  ~DiscOnRectangle()
  {
    if (spec)
      spec->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }
  DiscOnRectangle(const DiscOnRectangle&) = delete;
  DiscOnRectangle& operator=(const DiscOnRectangle&) = delete;

  static PatternSpecLayout Layout(double width, double height)
  {
    PatternSpecLayout layout;
    layout.width = width;
    layout.height = height;
    return layout;
  }
  void Real(const char* name, double value)
  {
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value), S_OK);
  }
  // The number of mesh edges of each boundary edge, in loop order.
  std::vector<int> Counts() const
  {
    std::vector<int> counts;
    for (VyrQelExtIStPartition1D* edge : face.edges)
      counts.push_back(edge->GetNumberOf(1));
    return counts;
  }

  PatternSpecFace face;
  VyrQelStSpecsManager* manager = nullptr;
  VyrIQelStSpec* spec = nullptr;
};
}  // namespace

TEST(DiscSpec, RaisesTheBoundaryTotalToAMultipleOfFourOnTheEdgesNearestTheSize)
{
  // 18 needs two more elements: the first goes to the first long side (4.375 against 3.33 on a
  // short one), the second to the other long side, whose elements then stay nearer 5 than a third
  // on the first would (4.375 against 3.89).
  DiscOnRectangle disc;
  ASSERT_NE(disc.spec, nullptr);
  disc.spec->UpdateMesh(nullptr);
  EXPECT_EQ(disc.Counts(), (std::vector<int>{8, 2, 8, 2}));
}

TEST(DiscSpec, KeepsTheCountOfAMeshedEdgeAndCorrectsTheOthers)
{
  // Side 0 meshed with 7 keeps them: both elements go to the other long side, 7 + 2 + 9 + 2 = 20.
  DiscOnRectangle disc;
  ASSERT_NE(disc.spec, nullptr);
  ASSERT_EQ(VyrQelStServices::Mesh1D(disc.face.edges[0], 7), S_OK);
  disc.spec->UpdateMesh(nullptr);
  EXPECT_EQ(disc.Counts(), (std::vector<int>{7, 2, 9, 2}));

  // The same when side 0 is not meshed yet but held by a distribution of 7: its count is fixed by
  // that specification's condition, and the boundary meshing executes it.
  DiscOnRectangle held;
  ASSERT_NE(held.spec, nullptr);
  VyrIQelStSpec* distribution = nullptr;
  ASSERT_EQ(held.manager->CreateSpec("VyrQelStudioDistributionSpecObj", distribution), S_OK);
  VyrQelStListOfPartitions side0(1);
  side0.Add(held.face.edges[0]);
  ASSERT_EQ(distribution->SetPartitions(side0), S_OK);
  const VyrUnicodeString isometric("Isometric");
  const int seven = 7;
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric), S_OK);
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &seven), S_OK);
  const VyrQelStSpecCompatibility alone[] = {VyrQelStSpecAlone};
  ASSERT_EQ(distribution->SetCompatibility(alone), S_OK);
  ASSERT_EQ(held.manager->RegisterSpec(distribution), S_OK);
  distribution->Release();  // the specs manager keeps it
  ASSERT_EQ(held.face.edges[0]->GetActiveSpec(), distribution);
  ASSERT_EQ(held.face.edges[0]->GetNumberOf(1), 0);
  held.spec->UpdateMesh(nullptr);
  EXPECT_EQ(held.Counts(), (std::vector<int>{7, 2, 9, 2}));

  // When every edge is meshed already, nothing can change and the odd total stands.
  DiscOnRectangle fixed;
  ASSERT_NE(fixed.spec, nullptr);
  const std::vector<int> given = {7, 2, 7, 1};
  for (std::size_t e = 0; e < given.size(); ++e)
    ASSERT_EQ(VyrQelStServices::Mesh1D(fixed.face.edges[e], given[e]), S_OK);
  fixed.spec->UpdateMesh(nullptr);
  EXPECT_EQ(fixed.Counts(), given);

  // A small total goes to the even count nearest the size instead: on a 15 × 5 rectangle whose
  // side 0 is meshed with 2, the total 2 + 1 + 3 + 1 = 7 becomes 8 (5 long against 6.67 for 6),
  // the element going to the other long side, whose 3.75 is nearest 5.
  DiscOnRectangle small(15.0, 5.0);
  ASSERT_NE(small.spec, nullptr);
  ASSERT_EQ(VyrQelStServices::Mesh1D(small.face.edges[0], 2), S_OK);
  small.spec->UpdateMesh(nullptr);
  EXPECT_EQ(small.Counts(), (std::vector<int>{2, 1, 4, 1}));
}

TEST(DiscSpec, MeshesOnlyItsOwnFaceAndSetsConditionsOnFacesOnly)
{
  DiscOnRectangle disc;
  ASSERT_NE(disc.spec, nullptr);
  EXPECT_EQ(disc.spec->UpdateMesh(disc.face.face), E_FAIL);
  EXPECT_EQ(disc.Counts(), (std::vector<int>{0, 0, 0, 0}));

  VyrQelStSpecCondition condition;
  condition.NbElements = 3;
  ASSERT_EQ(disc.spec->ComputeMeshCondition(disc.face.face, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionExclusive);
  EXPECT_EQ(condition.NbElements, 0);
  EXPECT_EQ(disc.spec->ComputeMeshCondition(disc.face.edges[0], condition), E_FAIL);
  EXPECT_EQ(disc.spec->ComputeMeshCondition(nullptr, condition), E_INVALIDARG);

  // A rectangle is no disc: the specification cannot mesh it.
  VyrQelStSpecState state = VyrQelStSpecMeshed;
  ASSERT_EQ(disc.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
}

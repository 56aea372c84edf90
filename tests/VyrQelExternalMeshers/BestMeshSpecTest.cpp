// The best-mesh specification leaves the conditions it puts on a partition to the front
// specification of its variant, made at its own size.
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrTestStudio.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A specification made by the object model on a host object of that late type; the caller
// releases it.
VyrIQelStSpec* MakeSpec(const char* lateType)
{
  auto* host = new VyrObject(lateType);
  void* found = nullptr;
  host->QueryInterface(IID_VyrIQelStSpec, &found);
  host->Release();
  return static_cast<VyrIQelStSpec*>(found);
}
}  // namespace

TEST(BestMeshSpec, APartitionsConditionIsThatOfTheFrontSpecOfItsVariant)
{
  VyrTestStudio test;
  VyrQelStSpecsManager* specs = test.AddSpecsManager();
  ASSERT_NE(specs, nullptr);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const double size = 4.0;

  const struct
  {
    const char* best;
    const char* front;
  } variants[] = {{"VyrQelStBestMeshSpecObj", "VyrQelStudioFrontQuadSpecObj"},
                  {"VyrQelStBestMeshSpecTriaObj", "VyrQelStudioFrontTriaSpecObj"}};
  for (const auto& v : variants)
  {
    SCOPED_TRACE(v.best);
    VyrIQelStSpec* best = MakeSpec(v.best);
    ASSERT_NE(best, nullptr);
    best->SetStudio(test.studio);
    VyrQelStSpecCondition condition;
    EXPECT_EQ(best->ComputeMeshCondition(nullptr, condition), E_INVALIDARG);
    EXPECT_TRUE(FAILED(best->ComputeMeshCondition(face, condition)));  // no size yet

    best->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
    VyrIQelStSpec* front = nullptr;
    ASSERT_EQ(test.studio->GetSpecManager()->CreateSpec(v.front, front), S_OK);
    front->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
    VyrQelStSpecCondition expected;
    const HRESULT frontResult = front->ComputeMeshCondition(face, expected);
    front->Release();
    ASSERT_EQ(expected.Kind, VyrQelStConditionExclusive);  // a front spec takes its face whole
    EXPECT_EQ(best->ComputeMeshCondition(face, condition), frontResult);
    EXPECT_EQ(condition.Kind, expected.Kind);
    EXPECT_EQ(condition.Size, expected.Size);
    EXPECT_EQ(condition.Count, expected.Count);
    EXPECT_EQ(condition.NbElements, expected.NbElements);

    // A partition outside any studio has nothing to ask.
    auto* loose = new VyrQelExtIStPartition2D();
    EXPECT_EQ(best->ComputeMeshCondition(loose, condition), S_FALSE);
    loose->Release();
    best->Release();
  }
}

TEST(BestMeshSpec, OutsideAnEmptyFaceItsFrontSpecsFailureIsItsOwn)
{
  // The studio has no geometry: a front spec meshes nothing on it, which the best mesh must not
  // report as meshed, for a line, for a face meshed in part and for no partition at all.
  VyrTestStudio test;
  ASSERT_NE(test.AddSpecsManager(), nullptr);
  VyrQelExtIStPartition1D* line = test.AddLinePartition(2);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(3);
  test.MakeQuadGrid(face, 2, 2);
  ASSERT_EQ(face->GetMeshState(), VyrQelStMeshIncomplete);
  for (const char* type : {"VyrQelStBestMeshSpecObj", "VyrQelStBestMeshSpecTriaObj"})
  {
    SCOPED_TRACE(type);
    VyrIQelStSpec* best = MakeSpec(type);
    ASSERT_NE(best, nullptr);
    best->SetStudio(test.studio);
    EXPECT_EQ(best->OptimizeHoles(nullptr), E_INVALIDARG);
    EXPECT_EQ(best->OptimizeHoles(line), E_INVALIDARG);
    for (bool sized : {false, true})
    {
      SCOPED_TRACE(sized ? "with a size" : "without a size");
      if (sized)
      {
        const double size = 1.0;
        best->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
      }
      EXPECT_EQ(best->UpdateMesh(line), E_FAIL);
      // The triangle variant asks the partition for triangles only before it hands it on.
      if (!sized)
      {
        EXPECT_EQ(line->IsSimplexOnly() != 0, std::string(type).find("Tria") != std::string::npos);
      }
      EXPECT_EQ(best->UpdateMesh(face), E_FAIL);
      EXPECT_EQ(best->UpdateMesh(nullptr), E_FAIL);
    }
    best->Release();
  }
}

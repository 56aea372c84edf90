// The best-mesh specification leaves the conditions it puts on a partition, and the partitions
// other than empty faces, to the front specification of its variant, made at its own size; the
// outside generators' specifications mesh vertices and edges with the studio's own meshers.
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestStudio.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

TEST(OutsideSpecs, TheirVerticesAndEdgesAreMeshedByTheStudiosOwnMeshers)
{
  // The quad remesher's spec leaves a complete edge with S_FALSE; the kit's spec hands it to the
  // edge meshing, which leaves it as it is.
  for (const auto& [type, again] : {std::pair{"VyrQelStInstantMeshSpecObj", S_FALSE}, std::pair{"VyrQelStPlanyxSpecObj", S_OK}})
  {
    SCOPED_TRACE(type);
    VyrTestEdgeStudio edges;
    VyrQelExtIStPartition1D* segment = edges.Segment(1, {0, 0, 0}, {10, 0, 0});
    VyrQelExtIStPartition0D* vertex = edges.Vertex(5, {20, 0, 0});
    VyrIQelStSpec* spec = MakeSpec(type);
    ASSERT_NE(spec, nullptr);
    spec->SetStudio(edges.test.studio);
    EXPECT_EQ(spec->UpdateMesh(segment), E_FAIL);  // no size
    EXPECT_EQ(segment->GetNumberOf(1), 0);
    const double size = 2.5;
    spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
    ASSERT_EQ(spec->UpdateMesh(segment), S_OK);
    EXPECT_EQ(segment->GetNumberOf(1), 4);
    EXPECT_EQ(segment->GetMeshState(), VyrQelStMeshMeshed);
    VyrQelStObject* first = segment->GetFirst(1);
    EXPECT_EQ(spec->UpdateMesh(segment), again);
    EXPECT_EQ(segment->GetNumberOf(1), 4);
    EXPECT_EQ(segment->GetFirst(1), first);

    vertex->Empty(0);
    ASSERT_EQ(vertex->GetNumberOf(0), 0);
    ASSERT_EQ(spec->UpdateMesh(vertex), S_OK);
    EXPECT_EQ(vertex->GetNumberOf(0), 1);
    EXPECT_EQ(vertex->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_EQ(VyrValidateStudio(*edges.test.studio), std::vector<std::string>());
    spec->Release();
  }
}

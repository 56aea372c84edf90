// The tessellation spec as the specs manager sees it: the late types it answers for, its sizes, the
// partitions it takes and the faces it reports not ready.
#include "VyrEQelStTessSpec.h"
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelSpecSizes.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecCondition.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A tessellation spec made by the object model on a host object of that late type; the caller
// releases the handle.
VyrEQelStTessSpec* MakeSpec(const char* lateType, VyrIQelStSpec*& handle)
{
  auto* host = new VyrObject(lateType);
  void* found = nullptr;
  host->QueryInterface(IID_VyrIQelStSpec, &found);
  host->Release();
  handle = static_cast<VyrIQelStSpec*>(found);
  return handle ? dynamic_cast<VyrEQelStTessSpec*>(handle->GetImpl()) : nullptr;
}
}  // namespace

TEST(TessSpec, EachLateTypeMakesTheSpecWithItsMethodAndSizes)
{
  for (const char* lateType : {"VyrQelStudioTessSpec", "VyrQelStudioTessSpecObj", "VyrQelStudioTessSpec_Memory"})
  {
    SCOPED_TRACE(lateType);
    VyrIQelStSpec* handle = nullptr;
    VyrEQelStTessSpec* spec = MakeSpec(lateType, handle);
    ASSERT_NE(spec, nullptr);
    VyrString method;
    spec->GetMeshMethod(method);
    EXPECT_EQ(method, VyrString("Tess"));
    EXPECT_EQ(spec->GetSagMode(), 3);
    VyrQelSpecSizes sizes;
    // The mesh size is required; the minimum size is the mesh size, or a tenth of it when 0.
    EXPECT_TRUE(FAILED(ReadSpecSizes(spec, spec->GetSagMode(), sizes)));
    EXPECT_EQ(spec->UpdateMesh(nullptr), E_FAIL);
    const double size = 8.0;
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size), S_OK);
    ASSERT_EQ(ReadSpecSizes(spec, spec->GetSagMode(), sizes), S_OK);
    EXPECT_DOUBLE_EQ(sizes.MinSize, 8.0);
    EXPECT_DOUBLE_EQ(sizes.AbsoluteSag, 0.0);
    EXPECT_DOUBLE_EQ(sizes.ProportionalSag, 0.0);
    EXPECT_EQ(sizes.SagMode, 3);
    const double zero = 0.0;
    ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("MinSize"), 1, &zero), S_OK);
    ASSERT_EQ(ReadSpecSizes(spec, spec->GetSagMode(), sizes), S_OK);
    EXPECT_DOUBLE_EQ(sizes.MinSize, 0.8);
    handle->Release();
  }
  VyrQelSpecSizes unused;
  EXPECT_EQ(ReadSpecSizes(nullptr, 3, unused), E_INVALIDARG);
}

TEST(TessSpec, OnlyFacesAreTakenAndAFaceWithoutEdgesIsNotReady)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(2);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  VyrIQelStSpec* handle = nullptr;
  VyrEQelStTessSpec* spec = MakeSpec("VyrQelStudioTessSpec", handle);
  ASSERT_NE(spec, nullptr);
  spec->SetStudio(test.studio);
  const double size = 4.0;
  spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);

  VyrQelStSpecCondition condition;
  EXPECT_EQ(spec->ComputeMeshCondition(nullptr, condition), E_INVALIDARG);
  ASSERT_EQ(spec->ComputeMeshCondition(face, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionExclusive);
  EXPECT_EQ(spec->ComputeMeshCondition(vertex, condition), E_FAIL);
  EXPECT_EQ(condition.Kind, VyrQelStConditionNone);

  // No partition, two partitions, or one face without any edge: not ready.
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  VyrQelStListOfPartitions both(10);
  both.Add(face);
  both.Add(vertex);
  ASSERT_EQ(spec->SetPartitions(both), S_OK);
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  VyrQelStListOfPartitions one(10);
  one.Add(face);
  ASSERT_EQ(spec->SetPartitions(one), S_OK);
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);

  // A partition already meshed and valid is left as it is.
  face->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_EQ(spec->UpdateMesh(face), S_FALSE);
  handle->Release();
}

// The edges around a face are meshed at the specification's size; a closed edge gets at least
// four elements, and an edge that is meshed already is left alone.
TEST(TessSpec, EdgesAreMeshedAtItsSizeAndAClosedOneInFourAtLeastAndAVertexInItsNode)
{
  VyrTestEdgeStudio edges;
  VyrQelExtIStPartition1D* segment = edges.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* loop = edges.Edge(2, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}, {});
  VyrIQelStSpec* handle = nullptr;
  VyrEQelStTessSpec* spec = MakeSpec("VyrQelStudioTessSpec", handle);
  ASSERT_NE(spec, nullptr);
  spec->SetStudio(edges.test.studio);
  const double size = 2.5;
  spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);

  const struct
  {
    VyrQelExtIStPartition1D* edge;
    int elements;
  } cases[] = {{segment, 4}, {loop, 4}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.edge->GetTag());
    ASSERT_EQ(spec->UpdateMesh(c.edge), S_OK);
    EXPECT_EQ(c.edge->GetNumberOf(1), c.elements);
    for (VyrQelStObject* element = c.edge->GetFirst(1); element; element = element->GetNext())
      EXPECT_EQ(element->IsFrozen(), 0);
  }
  EXPECT_EQ(VyrValidateStudio(*edges.test.studio), std::vector<std::string>());

  segment->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_EQ(spec->UpdateMesh(segment), S_FALSE);
  EXPECT_EQ(segment->GetNumberOf(1), 4);

  // A vertex gets its one node.
  VyrQelExtIStPartition0D* vertex = edges.Vertex(5, {20, 0, 0});
  vertex->Empty(0);
  ASSERT_EQ(vertex->GetNumberOf(0), 0);
  ASSERT_EQ(spec->UpdateMesh(vertex), S_OK);
  EXPECT_EQ(vertex->GetNumberOf(0), 1);
  EXPECT_EQ(vertex->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(VyrValidateStudio(*edges.test.studio), std::vector<std::string>());
  handle->Release();
}

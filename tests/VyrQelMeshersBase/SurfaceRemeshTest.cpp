// The surface mesher's cleaning of failed meshes: the unmeshed face partitions are emptied and
// counted, the meshed ones are left alone, and the remeshing steps stop where nothing can be done;
// the boxes around interfering elements go to their partitions.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelElement.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStObject.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class RemeshMesher : public VyrQelSurfaceMesherADP
{
public:
  void Attach(VyrIQelStudio* studio) { _studio = studio; }
};

// A default spec of no kind the remeshing knows.
class OtherSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
};

int FaceCount(VyrIQelStPartition* partition)
{
  int count = 0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    ++count;
  return count;
}
}  // namespace

TEST(SurfaceRemesh, UnmeshedFacePartitionsAreEmptiedAndCountedAndTheRemeshStopsWithoutAKnownDefault)
{
  VyrTestStudio test;
  auto* specs = new VyrQelStSpecsManager();
  ASSERT_EQ(specs->Initialize(test.studio), S_OK);
  specs->Release();  // the studio keeps it
  VyrQelExtIStPartition2D* good = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* failedFace = test.AddFacePartition(2);
  test.MakeQuadGrid(good, 2, 2);
  test.MakeQuadGrid(failedFace, 2, 1);
  good->SetMeshState(VyrQelStMeshMeshed);

  auto* mesher = new RemeshMesher();
  VyrQelStListOfPartitions failed(10);
  int count = -1;
  EXPECT_EQ(mesher->CleanInvalidMeshes(failed, count, 1), E_FAIL);  // no studio
  EXPECT_EQ(mesher->ReMeshFailedDomains(0), E_UNEXPECTED);
  mesher->Attach(test.studio);

  // The default spec in place is of no remeshing kind: nothing is tried, nothing is checked.
  auto* other = new OtherSpec();
  ASSERT_EQ(specs->SetDefaultSpec(other), S_OK);
  other->Release();
  EXPECT_EQ(mesher->ReMeshFailedDomains(0), S_FALSE);
  EXPECT_EQ(mesher->CheckMesh(), S_FALSE);
  EXPECT_EQ(mesher->UnconstrainInvalidMeshes(failed, count), S_OK);
  EXPECT_EQ(count, 0);

  ASSERT_EQ(mesher->CleanInvalidMeshes(failed, count, 1), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(failed.GetNumberOf(), 1);
  EXPECT_EQ(failed[0], static_cast<VyrIQelStPartition*>(failedFace));
  EXPECT_EQ(FaceCount(failedFace), 0);
  EXPECT_EQ(FaceCount(good), 4);
  ExpectStudioSound(*test.studio);

  // A quadrangles-only cleaning below parity mode 2 is the plain cleaning.
  VyrQelStListOfPartitions before(10);
  EXPECT_EQ(mesher->CleanInvalidQuadOnlyMeshes(before, failed, count, 0), S_OK);
  EXPECT_EQ(count, 1);
  mesher->Attach(nullptr);
  mesher->Release();
  test.studio->Remove();
}

TEST(SurfaceInterferences, BoxesGoToThePartitionOfEachElementAndTheRemeshNeedsElementsAndATriangleDefault)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("plate", "2D", nullptr, part);
  part->AddRef();
  {
    VyrTestStudio test(new VyrQelStudioOfMesh(manager), part);
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    test.MakeQuadGrid(face, 3, 2);
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
    ASSERT_EQ(test.studio->Export(0), S_OK);
    std::vector<VyrQelElement*> elements;
    for (VyrQelMeshDomain* domain = manager->GetMesh()->GetFirstDomain(); domain; domain = domain->GetNext())
      for (VyrQelElement* element : domain->GetElements())
        elements.push_back(element);
    ASSERT_EQ(elements.size(), 6u);
    elements.push_back(nullptr);  // skipped

    auto* mesher = new RemeshMesher();
    VyrQelMapPtrToPtr boxes;
    EXPECT_EQ(mesher->GetListOfPartitionsBoundingBox(0, nullptr, boxes), S_OK);
    EXPECT_EQ(mesher->GetListOfPartitionsBoundingBox(1, elements.data(), boxes), E_FAIL);  // no studio
    mesher->Attach(test.studio);
    ASSERT_EQ(mesher->GetListOfPartitionsBoundingBox(int(elements.size()), elements.data(), boxes), S_OK);
    ASSERT_EQ(boxes.Count(), 1);
    void* held = nullptr;
    ASSERT_GE(boxes.Lookup(static_cast<VyrIQelStPartition*>(face), held), 0);
    // One box pointer an element, in the array the topology's domain update reads.
    auto* list = static_cast<VyrQelArrayOfPtr*>(held);
    EXPECT_EQ(list->Size(), 6);
    for (void* box : *list)
      delete static_cast<VyrMathBox*>(box);
    delete list;

    // Nothing to remesh without elements; without a specs manager nothing can be remeshed.
    VyrQelElement** none = nullptr;
    int remeshed = -1;
    EXPECT_EQ(mesher->RemeshDomainsOfIntersectingElements(0.0, 0, none, remeshed), E_INVALIDARG);
    EXPECT_EQ(remeshed, 0);
    // Without a feature the cleaning has no parameters to read.
    int count = -1;
    VyrQelElement** left = nullptr;
    EXPECT_EQ(mesher->CleanInterferences(0.0, count, left, 1, 10), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(left, nullptr);
    mesher->Attach(nullptr);
    mesher->Release();
    test.studio->Remove();
  }
  part->Release();
  manager->Release();
}

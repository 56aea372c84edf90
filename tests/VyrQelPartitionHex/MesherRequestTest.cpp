// The partition hex mesher's request refuses what it cannot work on: a null part, and the steps that
// run before the part, topology, studio or meshability manager they need exist.
#include "VyrIQelMeshPart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStudioBase.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"
#include "VyrUnicodeString.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
// Opens the steps of the request to the test.
class OpenMesher : public VyrQelPartitionHexMesherADP
{
public:
  using VyrQelPartitionHexMesherADP::GetIncompatibleInterfaces;
  using VyrQelPartitionHexMesherADP::RemoveInconsistentSurfaceMesh;
  using VyrQelPartitionHexMesherADP::ReplayMeshSpecs;
  using VyrQelPartitionHexMesherADP::ResetIdlePartitions;
  using VyrQelPartitionHexMesherADP::SetIdlePartitions;
  using VyrQelPartitionHexMesherADP::SetMeshabilityMgr;
  using VyrQelPartitionHexMesherADP::UpdateMeshabilityOfFreeVolumes;
  using VyrQelPartitionHexMesherADP::UpdateMeshabilityPartiallyMeshed;

  // Works on a studio that the test owns.
  void Borrow(VyrIQelStudio* studio) { _studio = studio; }
  ~OpenMesher() override { _studio = nullptr; }
};
}  // namespace

TEST(PartitionHexRequest, ANullPartIsRefusedAndAPartWithoutMeshFailsTheCheck)
{
  OpenMesher mesher;
  EXPECT_EQ(mesher.Mesh(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesher.Check(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesher.UpdateMeshabilityFromVyr(nullptr), E_INVALIDARG);
  const VyrTestMeshPart empty("Empty");
  EXPECT_EQ(mesher.Check(empty.part), E_FAIL);
  // No meshability manager yet.
  EXPECT_EQ(mesher.UpdateMeshabilityFromVyr(empty.part), E_UNEXPECTED);
}

TEST(PartitionHexRequest, EachStepRefusesToRunWithoutWhatItWorksOn)
{
  OpenMesher mesher;
  VyrQelArrayOfPtr none;
  VyrQelListOfTopologicalObject objects;
  VyrQelStListOfPartitions partitions;
  unsigned char consistent = 7;
  VyrUnicodeString message;
  struct Case
  {
    const char* step;
    std::function<HRESULT()> run;
    HRESULT expected;
  };
  const Case cases[] = {
      {"Initialize", [&] { return mesher.Initialize(); }, E_UNEXPECTED},
      {"InitializeStudio", [&] { return mesher.InitializeStudio(); }, E_UNEXPECTED},
      {"LoadInitTopology", [&] { return mesher.LoadInitTopology(); }, E_UNEXPECTED},
      {"LoadStreamedTopology", [&] { return mesher.LoadStreamedTopology(); }, E_FAIL},
      {"BuildSupport", [&] { return mesher.BuildSupport(1, 0); }, E_FAIL},
      {"GlobalMesh", [&] { return mesher.GlobalMesh(); }, E_UNEXPECTED},
      {"RewireMeshSpecsStudio", [&] { return mesher.RewireMeshSpecsStudio(); }, E_UNEXPECTED},
      {"ReplayMeshSpecs", [&] { return mesher.ReplayMeshSpecs(); }, E_UNEXPECTED},
      {"SetMeshabilityMgr", [&] { return mesher.SetMeshabilityMgr(); }, E_UNEXPECTED},
      {"UpdateMeshability", [&] { return mesher.UpdateMeshability(1); }, E_UNEXPECTED},
      {"UpdateMeshabilityOfFreeVolumes", [&] { return mesher.UpdateMeshabilityOfFreeVolumes(); }, E_UNEXPECTED},
      {"UpdateMeshabilityPartiallyMeshed", [&] { return mesher.UpdateMeshabilityPartiallyMeshed(); },
       E_UNEXPECTED},
      {"GetIncompatibleInterfaces", [&] { return mesher.GetIncompatibleInterfaces(objects); }, E_UNEXPECTED},
      {"RemoveInconsistentSurfaceMesh", [&] { return mesher.RemoveInconsistentSurfaceMesh(none); },
       E_UNEXPECTED},
      {"ResetIdlePartitions", [&] { return mesher.ResetIdlePartitions(); }, E_UNEXPECTED},
      {"SetIdlePartitions", [&] { return mesher.SetIdlePartitions(none, partitions); }, E_UNEXPECTED},
      {"VerifySurfMeshConsistency",
       [&] { return mesher.VerifySurfMeshConsistency(partitions, 1, consistent, message); }, E_UNEXPECTED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.run(), c.expected) << c.step;
  // The host's check leaves its answer alone when it cannot run.
  EXPECT_EQ(consistent, 7);
  EXPECT_TRUE(message.IsEmpty());
}

TEST(PartitionHexRequest, IdlePartitionsAreClearedAndAnEmptyRegionArrayIdlesNothing)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* first = test.AddFacePartition(1);
  VyrQelExtIStPartition2D* second = test.AddFacePartition(2);
  OpenMesher mesher;
  mesher.Borrow(test.studio);

  VyrQelStListOfPartitions listed;
  listed.Add(first);
  EXPECT_EQ(mesher.ResetIdlePartitions(listed), S_OK);
  EXPECT_EQ(first->IsIdle(), 1);
  EXPECT_EQ(second->IsIdle(), 0);

  VyrQelArrayOfPtr none;
  VyrQelStListOfPartitions idled;
  EXPECT_EQ(mesher.SetIdlePartitions(none, idled), S_FALSE);
  EXPECT_EQ(idled.GetNumberOf(), 0);

  second->SetIdle(1);
  EXPECT_EQ(mesher.ResetIdlePartitions(), S_OK);
  EXPECT_EQ(first->IsIdle(), 0);
  EXPECT_EQ(second->IsIdle(), 0);
}

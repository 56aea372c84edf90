// The partition hex mesher's request refuses what it cannot work on: a null part, and the steps that
// run before the part, topology, studio or meshability manager they need exist. The order settings
// it reads from the part.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrIQelStSpec.h"
#include "VyrQelList.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStudioBase.h"
#include "VyrTestHostPart.h"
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
  using VyrQelPartitionHexMesherADP::RemoveRulesAndSpecsBeforeMeshing;
  using VyrQelPartitionHexMesherADP::ReplayMeshSpecs;
  using VyrQelPartitionHexMesherADP::ResetIdlePartitions;
  using VyrQelPartitionHexMesherADP::SetAdvFrontTriLocalSpecs;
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

// The front triangle spec of a free region takes the sizes of the global spec, with the minimum kept
// to 0.6 of the mesh size (0.1 of it when none is given) and the maximum twice the mesh size when none
// is given; the studio is given the same three sizes.
TEST(PartitionHexRequest, TheFrontSpecOfAFreeRegionGetsBoundedSizes)
{
  struct Case
  {
    double minSize;
    double maxSize;
    double frontMin;
    double frontMax;
  };
  constexpr double kSize = 4.0;
  const Case cases[] = {
      {1.0, 6.0, 1.0, 6.0},
      {0.8 * kSize, 6.0, 0.6 * kSize, 6.0},
      {0.0, 0.0, 0.1 * kSize, 2.0 * kSize},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.minSize);
    VyrTestStudio test;
    VyrQelStSpecsManager* specs = test.AddSpecsManager();
    ASSERT_NE(specs, nullptr);
    VyrIQelStSpec* global = nullptr;
    VyrIQelStSpec* front = nullptr;
    ASSERT_EQ(specs->CreateSpec("VyrQelStudioFrontTriaSpecObj", global), S_OK);
    ASSERT_EQ(specs->CreateSpec("VyrQelStudioFrontTriaSpecObj", front), S_OK);
    const double sag = 0.05;
    ASSERT_EQ(global->SetLocalSpecification("MeshSize", 1, &kSize), S_OK);
    ASSERT_EQ(global->SetLocalSpecification("MinSize", 1, &c.minSize), S_OK);
    ASSERT_EQ(global->SetLocalSpecification("MaxSize", 1, &c.maxSize), S_OK);
    ASSERT_EQ(global->SetLocalSpecification("ProSag", 1, &sag), S_OK);

    OpenMesher mesher;
    mesher.Borrow(test.studio);
    EXPECT_EQ(mesher.SetAdvFrontTriLocalSpecs(global, front), S_OK);
    double size = 0.0;
    double minSize = 0.0;
    double maxSize = 0.0;
    double frontSag = 0.0;
    EXPECT_EQ(front->GetLocalSpecification("MeshSize", 1, &size), S_OK);
    EXPECT_EQ(front->GetLocalSpecification("MinSize", 1, &minSize), S_OK);
    EXPECT_EQ(front->GetLocalSpecification("MaxSize", 1, &maxSize), S_OK);
    EXPECT_EQ(front->GetLocalSpecification("ProSag", 1, &frontSag), S_OK);
    EXPECT_DOUBLE_EQ(size, kSize);
    EXPECT_DOUBLE_EQ(minSize, c.frontMin);
    EXPECT_DOUBLE_EQ(maxSize, c.frontMax);
    EXPECT_DOUBLE_EQ(frontSag, sag);
    EXPECT_DOUBLE_EQ(test.studio->GetMeshSize(), kSize);
    EXPECT_DOUBLE_EQ(test.studio->GetMinMeshSize(1), c.frontMin);
    EXPECT_DOUBLE_EQ(test.studio->GetMaxMeshSize(1), c.frontMax);
    global->Release();
    front->Release();
  }
}

// Before a mesh the mapped specs that a previous request left on faces go; other specs stay.
TEST(PartitionHexRequest, TheMappedSpecsOfAPreviousRequestAreRemovedBeforeMeshing)
{
  VyrTestStudio test;
  VyrQelStSpecsManager* specs = test.AddSpecsManager();
  ASSERT_NE(specs, nullptr);
  const auto count = [specs](const char* type) {
    VyrQelList<VyrIQelStSpec> found;
    specs->GetSpecs(found, type);
    return found.Size();
  };
  unsigned int tag = 0;
  for (const char* type : {"VyrQelStudioMappedSpecObj", "VyrQelStudioMappedSpecObj", "VyrQelStudioFrontTriaSpecObj"})
  {
    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(specs->CreateSpec(type, spec), S_OK) << type;
    VyrQelStListOfPartitions faces;
    faces.Add(test.AddFacePartition(++tag));
    ASSERT_EQ(spec->SetPartitions(faces), S_OK) << type;
    const VyrQelStSpecCompatibility alone[] = {VyrQelStSpecAlone};
    ASSERT_EQ(spec->SetCompatibility(alone), S_OK) << type;
    ASSERT_EQ(specs->RegisterSpec(spec), S_OK) << type;
    spec->Release();  // the specs manager keeps it
  }
  ASSERT_EQ(count("VyrQelStudioMappedSpecObj"), 2);

  OpenMesher mesher;
  mesher.Borrow(test.studio);
  EXPECT_EQ(mesher.RemoveRulesAndSpecsBeforeMeshing(), S_OK);
  EXPECT_EQ(count("VyrQelStudioMappedSpecObj"), 0);
  EXPECT_EQ(count("VyrQelStudioFrontTriaSpecObj"), 1);
}

namespace
{
// The order settings of the mesher, and the step that reads them from the part.
struct OrderSettings : VyrQelPartitionHexMesherADP
{
  static HRESULT Read(VyrQelPartitionHexMesherADP& mesher, bool resetCounters)
  {
    return (mesher.*(&OrderSettings::SetBasicSpecs))(resetCounters);
  }
  static int ElementOrder(VyrQelPartitionHexMesherADP& mesher) { return mesher.*(&OrderSettings::_ElementOrder); }
  static int NonHex(VyrQelPartitionHexMesherADP& mesher) { return mesher.*(&OrderSettings::_NonHexShapeAndOrder); }
};
}  // namespace

// The part's element order and its code for the elements that are not hexahedra give the mesher's
// order settings. In linear parts: 1 quadratic tetrahedra, 2 linear ones, 3 and above linear
// tetrahedra and pyramids, and a code below 1 keeps what the pass before read; quadratic parts are
// quadratic throughout. A code that is not a number is refused. Only a pass that asks for it zeroes
// the part's failure counters.
TEST(PartitionHexRequest, ThePartsOrderSettingsGiveTheMeshersElementOrders)
{
  const struct
  {
    int order;
    int code;
    int nonHex;  // the mesher's mode after reading the code
  } cases[] = {{1, 2, 1}, {1, 1, 2}, {1, 3, 3}, {1, 0, 3}, {1, 7, 3}, {1, 2, 1},
               {1, -1, 1}, {2, 2, 2}, {2, 3, 2}, {2, 0, 2}};
  for (const int order : {1, 2})
  {
    SCOPED_TRACE(order);
    VyrTestHostPart host(VyrBodyBuilder::Box(20.0, 10.0, 10.0), "box", VyrHostCommand::Hex, 5.0,
                         VyrHostShape::HexDominant, order);
    VyrTestHostEdition edition(host);
    VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
    ASSERT_EQ(mesher.Init(host.Part()), S_OK);
    for (const auto& c : cases)
    {
      if (c.order != order)
        continue;
      SCOPED_TRACE(c.code);
      ASSERT_EQ(host.Part()->SetParameter("Mesh", "NonHexShapeAndOrder", c.code), S_OK);
      EXPECT_EQ(OrderSettings::Read(mesher, false), S_OK);
      EXPECT_EQ(OrderSettings::ElementOrder(mesher), order);
      EXPECT_EQ(OrderSettings::NonHex(mesher), c.nonHex);
    }

    ASSERT_EQ(host.Part()->SetParameter("Mesh", "NbSweepFailures", 5), S_OK);
    int failures = -1;
    EXPECT_EQ(OrderSettings::Read(mesher, false), S_OK);
    EXPECT_EQ(host.Part()->GetParameter("Mesh", "NbSweepFailures", failures), S_OK);
    EXPECT_EQ(failures, 5);
    EXPECT_EQ(OrderSettings::Read(mesher, true), S_OK);
    EXPECT_EQ(host.Part()->GetParameter("Mesh", "NbSweepFailures", failures), S_OK);
    EXPECT_EQ(failures, 0);

    ASSERT_EQ(host.Part()->SetParameter("Mesh", "NonHexShapeAndOrder", VyrUnicodeString("LinearTet")), S_OK);
    EXPECT_EQ(OrderSettings::Read(mesher, false), E_FAIL);
    mesher.CloseEdition();
    mesher.Remove();
  }
}

// Requests of the inflation mesher that are refused before anything is made: the shell's own faults
// name themselves on the part, a part without one shell fails, and no element reaches the mesh.
#include "VyrError.h"
#include "VyrHandle.h"
#include "VyrIQelInflate3DElementMap.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelErrorServices.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelShellThicknessTable.h"
#include "VyrTestHandPart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// An inflated part of the shell's manager, meshed by the inflation mesher; the shell parts are its
// supports.
struct InflatedPart
{
  explicit InflatedPart(VyrIQelMeshManager* manager)
  {
    VyrMetaClass::LateType("VyrQelInflationMesher_Memory", "VyrQelMesher_Memory");
    feature = new VyrObject("VyrQelInflationMesher_Memory");
    manager->CreateMeshPart("solid", "3D", feature, part);
    part->SetParameter("Mesh", "ElementOrder", 1);
    part->SetParameter("Mesh", "ThicknessValue", 2.0);
    part->SetParameter("Mesh", "ThicknessRatioValue", 1.0);
    mesher = VyrHandle<VyrIQelMesher>(feature);
    map = VyrHandle<VyrIQelInflate3DElementMap>(feature);
  }
  ~InflatedPart()
  {
    mesher = nullptr;
    map = nullptr;
    part->Release();
    feature->Release();
  }
  InflatedPart(const InflatedPart&) = delete;
  InflatedPart& operator=(const InflatedPart&) = delete;

  // The keys of the errors registered on the part.
  std::vector<std::string> ErrorKeys() const
  {
    std::vector<std::string> keys;
    for (int i = 0; i < part->GetNumberOfErrors(); ++i)
      if (VyrError* error = part->GetError(i))
        keys.push_back(error->GetKey());
    return keys;
  }

  VyrObject* feature = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrHandle<VyrIQelMesher> mesher;
  VyrHandle<VyrIQelInflate3DElementMap> map;
};

// Two unit squares side by side in z = 0, the second one's corners in the given order.
void TwoSquares(VyrTestHandPart& shell, const std::vector<int>& second)
{
  shell.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  shell.Element("QD4", {0, 1, 4, 3});
  shell.Element("QD4", second);
}
}  // namespace

TEST(InflationRequest, ShellFaultsAreRefusedWithTheirErrorAndNothingIsMade)
{
  struct Case
  {
    const char* name;
    void (*build)(VyrTestHandPart&);
    const char* key;
  };
  const Case cases[] = {
      {"linear and quadratic elements",
       [](VyrTestHandPart& shell) {
         shell.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0},
                      {3.5, 0, 0}, {4, 0.5, 0}, {3.5, 1, 0}, {3, 0.5, 0}});
         shell.Element("QD4", {0, 1, 2, 3});
         shell.Element("QD8", {4, 5, 6, 7, 8, 9, 10, 11});
       },
       "InflateERR_0001"},
      {"a solid among the shells",
       [](VyrTestHandPart& shell) {
         shell.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
         shell.Element("QD4", {0, 1, 2, 3});
         shell.Element("HE8", {0, 1, 2, 3, 4, 5, 6, 7});
       },
       "InflateERR_0002"},
      {"neighbours of opposite normals", [](VyrTestHandPart& shell) { TwoSquares(shell, {1, 4, 5, 2}); },
       "InflateERR_0003"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHandPart shell("2D");
    c.build(shell);
    InflatedPart solid(shell.manager);
    ASSERT_EQ(solid.part->AddFatherMeshPart(shell.part), S_OK);
    const int nodes = shell.mesh->GetNumberOfNodes();
    const int elements = shell.mesh->GetNumberOfElements();

    EXPECT_EQ(solid.mesher->Mesh(solid.part), E_FAIL);
    EXPECT_EQ(solid.ErrorKeys(), std::vector<std::string>{c.key});
    EXPECT_EQ(shell.mesh->GetNumberOfNodes(), nodes);
    EXPECT_EQ(shell.mesh->GetNumberOfElements(), elements);
    VyrQelErrorServices::ClearReportedErrors();
  }
}

TEST(InflationRequest, APartNeedsExactlyOneShellPart)
{
  VyrTestHandPart shell("2D");
  TwoSquares(shell, {1, 2, 5, 4});
  VyrIQelMeshPart* other = nullptr;
  ASSERT_EQ(shell.manager->CreateMeshPart("other", "2D", nullptr, other), S_OK);

  InflatedPart alone(shell.manager);
  EXPECT_EQ(alone.mesher->Mesh(alone.part), E_FAIL);
  VyrQelListOfFEEntities mapping;
  EXPECT_EQ(alone.map->BuildMapping(alone.part, &mapping, nullptr), E_FAIL);
  EXPECT_EQ(mapping.Size(), 0);
  EXPECT_EQ(alone.mesher->Check(alone.part), E_FAIL);

  InflatedPart twice(shell.manager);
  twice.part->AddFatherMeshPart(shell.part);
  twice.part->AddFatherMeshPart(other);
  EXPECT_EQ(twice.mesher->Check(twice.part), S_OK);
  EXPECT_EQ(twice.mesher->Mesh(twice.part), E_UNEXPECTED);
  EXPECT_TRUE(twice.ErrorKeys().empty());

  EXPECT_EQ(alone.mesher->Mesh(nullptr), E_INVALIDARG);
  EXPECT_EQ(alone.mesher->Check(nullptr), E_INVALIDARG);
  EXPECT_EQ(alone.map->BuildMapping(nullptr, &mapping, nullptr), E_INVALIDARG);
  other->Release();
}

TEST(InflationRequest, OnlyShellPartsCanBeInflated)
{
  VyrTestHandPart shell("2D");
  TwoSquares(shell, {1, 2, 5, 4});
  VyrIQelMeshPart* solidSupport = nullptr;
  ASSERT_EQ(shell.manager->CreateMeshPart("block", "3D", nullptr, solidSupport), S_OK);

  InflatedPart onShell(shell.manager);
  onShell.part->AddFatherMeshPart(shell.part);
  EXPECT_EQ(onShell.mesher->Check(onShell.part), S_OK);

  InflatedPart onSolid(shell.manager);
  onSolid.part->AddFatherMeshPart(solidSupport);
  EXPECT_EQ(onSolid.mesher->Check(onSolid.part), E_FAIL);
  solidSupport->Release();
}

// Stopped after the topology, a request exports the shell as it was imported into the inflated
// part, and answers the export's result. The stop point is read once a process: the request runs in
// a child of its own.
TEST(InflationRequest, AStopPointExportsTheShellAsImported)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto request = [] {
    setenv("VyrQelInflate3D", "1", 1);
    VyrTestHandPart shell("2D");
    TwoSquares(shell, {1, 2, 5, 4});
    // No element has values of its own: "ThicknessValue" applies.
    auto* table = new VyrQelShellThicknessTable();
    shell.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
    table->Release();
    InflatedPart solid(shell.manager);
    solid.part->AddFatherMeshPart(shell.part);
    const HRESULT meshed = solid.mesher->Mesh(solid.part);
    const int nodes = shell.mesh->GetNumberOfNodes();
    const int elements = shell.mesh->GetNumberOfElements();
    // The shell's 6 nodes and 2 quadrangles once more, in the inflated part.
    std::exit(meshed == S_OK && nodes == 12 && elements == 4 ? 0 : 1);
  };
  EXPECT_EXIT(request(), testing::ExitedWithCode(0), "");
}

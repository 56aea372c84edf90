// The thickness of shell elements reaches the inflation from the part's representation manager.
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrIQelThicknessAndOffsetAccess.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelRepManagerServices.h"
#include "VyrQelShellThicknessTable.h"

#include <gtest/gtest.h>

TEST(ShellThickness, ElementsWithoutValuesAnswerNoneAndThePartsManagerIsFound)
{
  VyrIQelMeshManager* manager = nullptr;
  ASSERT_EQ(VyrQelMeshManagerServices::CreateManager(manager), S_OK);
  VyrIQelMeshPart* shell = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("shell", "2D", nullptr, shell), S_OK);

  // No representation manager: nothing is found, so the part's default thickness applies.
  EXPECT_EQ(VyrQelRepManagerServices::GetRepManagerFromFeature(shell, IID_VyrBaseUnknown), nullptr);
  EXPECT_EQ(VyrQelRepManagerServices::GetRepManagerFromFeature(nullptr, IID_VyrBaseUnknown), nullptr);

  auto* table = new VyrQelShellThicknessTable();
  table->SetElement(7, 0.002, 0.25);
  ASSERT_EQ(shell->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table), S_OK);

  VyrBaseUnknown* found = VyrQelRepManagerServices::GetRepManagerFromFeature(shell, IID_VyrBaseUnknown);
  ASSERT_NE(found, nullptr);
  const VyrIQelThicknessAndOffsetAccess_var access(found);
  found->Release();
  ASSERT_TRUE(access);
  double thickness = -1.0, offset = -1.0;
  EXPECT_EQ(access->GetThickness(7, thickness), S_OK);
  EXPECT_EQ(access->GetOffset(7, offset), S_OK);
  EXPECT_DOUBLE_EQ(thickness, 0.002);
  EXPECT_DOUBLE_EQ(offset, 0.25);
  // An element without values of its own answers none and leaves the outputs.
  thickness = offset = -1.0;
  EXPECT_EQ(access->GetThickness(8, thickness), E_FAIL);
  EXPECT_EQ(access->GetOffset(8, offset), E_FAIL);
  EXPECT_EQ(thickness, -1.0);
  EXPECT_EQ(offset, -1.0);
  table->Clear();
  EXPECT_EQ(access->GetThickness(7, thickness), E_FAIL);

  shell->RemoveComponent(VyrIQelRepManagerServices::RepManagerComponent);
  table->Release();
  shell->Release();
  manager->Release();
}

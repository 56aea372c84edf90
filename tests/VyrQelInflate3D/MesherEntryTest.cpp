#include "VyrEQelInflate3DMesherMemory.h"
#include "VyrHandle.h"
#include "VyrIQelInflate3DElementMap.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelMeshManagerServices.h"

#include <gtest/gtest.h>

// The inflation mesher is reached on its late type as a mesher, a mesh-part factory and an element
// map, answers for "3D" parts, is its parts' "Mesh" component and meshes no bodies.
TEST(InflationMesher, IsReachedOnItsLateTypeThroughItsThreeInterfaces)
{
  VyrMetaClass::LateType("VyrQelInflationMesher_Memory", "VyrQelMesher_Memory");
  EXPECT_STREQ(VyrIQelInflate3DElementMap::ClassName(), "VyrIQelInflate3DElementMap");

  VyrIQelMeshManager* manager = nullptr;
  ASSERT_EQ(VyrQelMeshManagerServices::CreateManager(manager), S_OK);
  auto* feature = new VyrObject("VyrQelInflationMesher_Memory");
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("solid", "3D", feature, part), S_OK);

  const VyrHandle<VyrIQelMesher> mesher(feature);
  ASSERT_TRUE(mesher);
  EXPECT_EQ(mesher->IsATypeOf(part, "3D"), 1);
  EXPECT_EQ(mesher->IsATypeOf(part, "2D"), 0);
  EXPECT_EQ(part->GetComponent("Mesh"), feature);
  const VyrHandle<VyrIQelInflate3DElementMap> map(feature);
  EXPECT_TRUE(map);

  // The edition operations have nothing to do, and the mesher meshes no bodies of its own.
  EXPECT_EQ(mesher->CloseEdition(), S_OK);
  EXPECT_EQ(mesher->Remove(), S_OK);
  unsigned char meshingBodies = 1;
  EXPECT_EQ(mesher->IsMeshingBodies(part, meshingBodies), S_OK);
  EXPECT_EQ(meshingBodies, 0);
  auto* memory = dynamic_cast<VyrEQelInflate3DMesherMemory*>(mesher->GetImpl());
  ASSERT_NE(memory, nullptr);
  VyrQelListOfPath* bodies = reinterpret_cast<VyrQelListOfPath*>(&meshingBodies);
  EXPECT_EQ(memory->GetMeshedBodies(part, bodies), S_FALSE);
  EXPECT_EQ(bodies, nullptr);

  part->Release();
  feature->Release();
  manager->Release();
}

// The tessellated-support extensions of the topology kinds, reached through the object model.
#include "GeometryFixtures.h"
#include "VyrIQelTessSupport.h"
#include "VyrInstantiate.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

TEST(TessSupportExtension, CreatesOneSupportAndRefusesParametersItCannotRead)
{
  for (const char* lateType : {"VyrQelTopologyObj", "VyrQelSurfaceRulesTopology", "VyrQelBeamRulesTopology"})
  {
    SCOPED_TRACE(lateType);
    VyrIQelTessSupport* extension = nullptr;
    ASSERT_EQ(VyrInstantiate(lateType, extension), S_OK);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetSupport(), nullptr);
    EXPECT_EQ(extension->GetSagVersion(), -1);
    EXPECT_EQ(extension->CreateSupport(nullptr), E_FAIL);
    // Without a support nothing can be set.
    EXPECT_EQ(extension->SetTessellationParameters(nullptr, 0, 0.7), E_FAIL);

    VyrBody_var body = VyrTestBodies::Plate();
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    EXPECT_EQ(extension->CreateSupport(definition), S_OK);
    EXPECT_EQ(extension->CreateSupport(definition), E_FAIL);
    definition->Release();
    ASSERT_NE(extension->GetSupport(), nullptr);
    // A version beyond the kind's range, or parameters the host objects do not give, are refused and
    // record nothing.
    EXPECT_EQ(extension->SetTessellationParameters(nullptr, 9, 0.7), E_FAIL);
    EXPECT_EQ(extension->SetTessellationParameters(nullptr, -1, 0.7), E_FAIL);
    EXPECT_EQ(extension->SetTessellationParameters(nullptr, 0, 0.7), E_FAIL);
    EXPECT_EQ(extension->GetSagVersion(), -1);
    extension->RemoveSupport();
    EXPECT_EQ(extension->GetSupport(), nullptr);
    extension->Release();
  }
}

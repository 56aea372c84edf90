// Rule-set templates are known by kind, and the surface parameters start from their defaults with
// no field left undefined.
#include "VyrQelRulesMesherServices.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStMesherParameters.h"
#include "VyrUnicodeString.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(RuleTemplates, KindsHaveTheirRuleTypes)
{
  struct Case
  {
    VyrQelMeshPartTemplate kind;
    const char* type;
  };
  const Case known[] = {{VyrQelSurfaceQuadTemplate, "VyrQelSurfQuadRule"},
                        {VyrQelBeamTemplate, "VyrQelBeamRule"},
                        {VyrQelSurfaceTriaQRWTemplate, "VyrQelSurfTriaRule"}};
  for (const Case& c : known)
  {
    VyrUnicodeString type;
    EXPECT_EQ(VyrQelRulesMesherServices::GetMeshRulesType(c.kind, type), S_OK);
    EXPECT_EQ(type, c.type);
  }
  for (int kind : {9, 19, 28, 29, 31, -1})
  {
    VyrUnicodeString type = "kept?";
    EXPECT_EQ(VyrQelRulesMesherServices::GetMeshRulesType(static_cast<VyrQelMeshPartTemplate>(kind), type),
              E_FAIL);
    EXPECT_EQ(type, "");
    VyrQelRulesSet* rules = nullptr;
    EXPECT_EQ(VyrQelRulesMesherServices::BuildMeshRules(static_cast<VyrQelMeshPartTemplate>(kind), rules),
              E_FAIL);
    EXPECT_EQ(rules, nullptr);
  }
}

TEST(SurfaceMesherParameters, DefaultsLeaveNothingUnset)
{
  VyrQelStMesherParameters parameters;
  std::memset(&parameters, 0x7F, sizeof(parameters));
  parameters.Initialize();
  EXPECT_EQ(parameters.ElementShape, 2);
  EXPECT_EQ(parameters.ElementOrder, 1);
  EXPECT_EQ(parameters.StripOptimization, 1);
  EXPECT_FALSE(parameters.Flag5);
  EXPECT_EQ(parameters.Real3, -1.0);
  EXPECT_EQ(parameters.DedicatedMethodValue, -1);
  EXPECT_EQ(parameters.MeshSize, -1.0);
  EXPECT_EQ(parameters.SizeProgressionValue, 1.4);
}

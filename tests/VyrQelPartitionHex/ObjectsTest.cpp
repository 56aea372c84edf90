// The objects of the partition hex mesher are made as their users make them: the user technique
// specifications by their late types, the mesher and the interval-model records directly.
#include "VyrEQelPHMFreeTechStSpec.h"
#include "VyrEQelPHMStructureTechStSpec.h"
#include "VyrEQelPHMSweepTechStSpec.h"
#include "VyrEQelPartitionHexMeshRule.h"
#include "VyrEQelPartitionHexQualityRule.h"
#include "VyrEQelPartitionHexRulesMesherParameterAccess.h"
#include "VyrEQelPartitionHexTopologyRule.h"
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelIntproEquation.h"
#include "VyrQelIntproEquationSystem.h"
#include "VyrQelIntproVariable.h"
#include "VyrQelPartitionHexMesherADP.h"

#include <gtest/gtest.h>

// Builds the mesher's objects in four cases that share no state, and checks what each holds before
// any meshing. Specifications are made from a late type name and reached through an interface
// query, the others by their constructors.
TEST(PartitionHexObjects, TheUserTechniqueSpecificationsAreMadeByTheirLateTypes)
{
  for (const char* lateType :
       {"VyrQelStudioPHMFreeTechSpec", "VyrQelStudioPHMStructureTechSpec", "VyrQelStudioPHMSweepTechSpec"})
  {
    SCOPED_TRACE(lateType);
    auto* host = new VyrObject(lateType);
    void* found = nullptr;
    EXPECT_EQ(host->QueryInterface(IID_VyrIQelStSpec, &found), S_OK);
    // The lines below dereference the pointer, so a null has to end the test here.
    ASSERT_NE(found, nullptr);
    auto* spec = static_cast<VyrIQelStSpec*>(found);
    // Three different late types must all be backed by a class derived from
    // VyrQelPHMMeshTechStSpec; the cast gives null for any other.
    EXPECT_NE(dynamic_cast<VyrQelPHMMeshTechStSpec*>(spec->GetImpl()), nullptr);
    // The query handed out a reference of its own, so it is released separately from the one held
    // by host.
    spec->Release();
    host->Release();
  }
}

TEST(PartitionHexObjects, AFreshMesherHasTheFlagsOfNoRequest)
{
  VyrQelPartitionHexMesherADP mesher;
  EXPECT_FALSE(mesher.IsAllHex());
  EXPECT_FALSE(mesher.HasUnwantedWedges());
  EXPECT_FALSE(mesher.NeedToRemeshDueToUnwantedWedges());
  EXPECT_EQ(mesher.NumMeshingAttempts(), 1);
}

TEST(PartitionHexObjects, AVariableCountsOnlyTheChangesOfItsValue)
{
  VyrQelIntproVariable variable;
  EXPECT_TRUE(variable.IsHost());
  EXPECT_EQ(variable.GetBoundValue(), 1);
  // Of the three calls only 1 to 4 is a change: setting 1 again, or 4 again, leaves the count
  // alone.
  variable.SetBoundValue(1);
  variable.SetBoundValue(4);
  variable.SetBoundValue(4);
  EXPECT_EQ(variable.GetBoundValue(), 4);
  EXPECT_EQ(variable.GetChanges(), 1);
  EXPECT_EQ(variable.GetParasites(), nullptr);
}

TEST(PartitionHexObjects, AnEquationSystemOwnsTheEquationsItHolds)
{
  VyrQelIntproEquationSystem system(nullptr);
  // Nothing here deletes the equations, as the system takes them over.
  system.AppendEquation(new VyrQelIntproEquation);
  system.AppendEquation(new VyrQelIntproEquation);
  EXPECT_EQ(system.GetNumberOfEquations(), 2);
}

// The user technique specifications before any body is picked: what each refuses, the state it
// leaves and the errors it reports, as the specs manager meets them on a fresh host specification.
#include "VyrEQelPHMFreeTechStSpec.h"
#include "VyrEQelPHMStructureTechStSpec.h"
#include "VyrEQelPHMSweepTechStSpec.h"
#include "VyrError.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStSpec.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelLocalSpecificationServices.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStudioBase.h"
#include "VyrTestConnector.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
std::string ReportedKeys()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += error->GetKey() + " ";
  return keys;
}

// A host local specification of the late type, with the technique spec it carries.
struct TechSpec
{
  explicit TechSpec(const char* lateType) : host("techniques")
  {
    VyrIQelLocalSpecification* made = nullptr;
    // Saved, as a user's technique is, and as every test of this program declares the late types.
    VyrTestDeclareSavedSpecificationType(lateType);
    if (FAILED(VyrQelLocalSpecificationServices::Create(lateType, "VyrQelLocalSpecification", "Mesh", "technique",
                                                        host.part, made)))
      return;
    local.Attach(made);
    VyrIQelStSpec_var found;
    found.CastTo(made, IID_VyrIQelStSpec);
    spec = found ? dynamic_cast<VyrQelPHMMeshTechStSpec*>(found->GetImpl()) : nullptr;
    VyrQelErrorServices::ClearReportedErrors();
  }
  ~TechSpec() { VyrQelErrorServices::ClearReportedErrors(); }
  TechSpec(const TechSpec&) = delete;
  TechSpec& operator=(const TechSpec&) = delete;

  VyrTestMeshPart host;
  VyrIQelLocalSpecification_var local;
  VyrQelPHMMeshTechStSpec* spec = nullptr;
};
}  // namespace

TEST(TechniqueSpecs, EveryKindRefusesAPartitionAndAPickOfNothing)
{
  struct Case
  {
    const char* lateType;
    const char* keys;  // reported by the computation of a spec without bodies
  };
  const Case cases[] = {{"VyrQelStudioPHMFreeTechSpec", ""},
                        {"VyrQelStudioPHMStructureTechSpec", ""},
                        {"VyrQelStudioPHMSweepTechSpec", "AssignSweepTechERR_0001 "}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    TechSpec tech(c.lateType);
    ASSERT_NE(tech.spec, nullptr);
    VyrTestStudio studio;
    VyrIQelStPartition* face = studio.AddFacePartition(1);

    EXPECT_EQ(tech.spec->IsMeshingSpec(), 0);
    VyrQelStSpecCondition condition;
    EXPECT_EQ(tech.spec->ComputeMeshCondition(nullptr, condition), E_INVALIDARG);
    EXPECT_EQ(tech.spec->ComputeMeshCondition(face, condition), S_OK);
    EXPECT_EQ(condition.Kind, VyrQelStConditionExclusive);
    EXPECT_EQ(tech.spec->UpdateMesh(face), E_INVALIDARG);
    EXPECT_FALSE(tech.spec->MustEmptyPartition(nullptr));
    VyrQelStMeshState meshState = VyrQelStMeshToCompute;
    EXPECT_EQ(tech.spec->ComputeMeshState(meshState), E_UNEXPECTED);
    EXPECT_EQ(tech.spec->PostRedo(nullptr), E_UNEXPECTED);

    tech.spec->SetStudio(studio.studio);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    EXPECT_TRUE(FAILED(tech.spec->ComputeState(state)));
    EXPECT_EQ(state, VyrQelStSpecInvalid);
    EXPECT_EQ(tech.spec->GetState(), VyrQelStSpecInvalid);
    EXPECT_EQ(ReportedKeys(), c.keys);
    // Nothing is picked, so nothing can be given the technique.
    EXPECT_TRUE(FAILED(tech.spec->ApplyTechnique()));
    EXPECT_EQ(tech.spec->UpdateTopoVisualization(), E_FAIL);
    tech.spec->SetStudio(nullptr);
  }
}

TEST(TechniqueSpecs, TheStructuredSpecNeedsAStudio)
{
  TechSpec tech("VyrQelStudioPHMStructureTechSpec");
  ASSERT_NE(tech.spec, nullptr);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(tech.spec->ComputeState(state), E_UNEXPECTED);
  EXPECT_EQ(tech.spec->UpdateMesh(nullptr), E_UNEXPECTED);
  EXPECT_EQ(ReportedKeys(), "");
}

TEST(TechniqueSpecs, ASweepWithoutSourceCannotBeCompleted)
{
  TechSpec tech("VyrQelStudioPHMSweepTechSpec");
  auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(tech.spec);
  ASSERT_NE(sweep, nullptr);
  VyrTestStudio studio;
  sweep->SetStudio(studio.studio);

  EXPECT_EQ(sweep->CompleteFromSource(), E_FAIL);
  EXPECT_EQ(ReportedKeys(), "AssignSweepTechERR_0006 ");
  bool swapped = true;
  EXPECT_EQ(sweep->BuildFromSource(swapped), E_INVALIDARG);
  EXPECT_FALSE(swapped);
  EXPECT_FALSE(sweep->ApplyPendingSwap());
  EXPECT_EQ(sweep->SwapSourceTarget(), E_FAIL);
  EXPECT_EQ(sweep->UpdateMesh(nullptr), E_INVALIDARG);  // no target face
  EXPECT_EQ(sweep->LoadAttributes(nullptr), E_INVALIDARG);
  // The first load of an empty spec looks for an active sweep; without region there is none.
  EXPECT_EQ(sweep->LoadAttributes(tech.local), S_OK);
  EXPECT_EQ(sweep->Remove(), S_OK);
  EXPECT_EQ(sweep->GetStudio(), nullptr);
}

// Emptying a partition sets the meshed specs on it back to valid, but a technique is no mesh of its
// own: a meshed technique spec stays meshed, whichever technique it gives.
TEST(TechniqueSpecs, AMeshedTechniqueStaysMeshedWhenItsPartitionIsEmptied)
{
  for (const char* lateType :
       {"VyrQelStudioPHMFreeTechSpec", "VyrQelStudioPHMStructureTechSpec", "VyrQelStudioPHMSweepTechSpec"})
  {
    SCOPED_TRACE(lateType);
    TechSpec tech(lateType);
    ASSERT_NE(tech.spec, nullptr);
    VyrTestStudio studio;
    VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
    tech.spec->SetStudio(studio.studio);
    VyrQelStListOfPartitions on(10);
    on.Add(face);
    ASSERT_EQ(tech.spec->SetPartitions(on), S_OK);
    const VyrQelStSpecCompatibility alone[] = {VyrQelStSpecAlone};
    ASSERT_EQ(tech.spec->SetCompatibility(alone), S_OK);
    ASSERT_EQ(face->AddSpec(tech.spec), S_OK);
    ASSERT_EQ(tech.spec->SetState(VyrQelStSpecMeshed), S_OK);

    ASSERT_EQ(face->EmptyWithSpec(0, 0, 0), S_OK);
    EXPECT_EQ(tech.spec->GetState(), VyrQelStSpecMeshed);
    ASSERT_EQ(face->RemoveSpec(tech.spec, 0), S_OK);
    tech.spec->SetStudio(nullptr);
  }
}

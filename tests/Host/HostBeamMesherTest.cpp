// The host's beam mesher feature, reached through the object model as the library reaches it.
#include "VyrHostBeamMesher.h"
#include "VyrHostRules.h"
#include "VyrHostRun.h"

#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelParameterAccess.h"
#include "VyrObject.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>

TEST(HostBeamMesher, AnswersTheMesherAndItsPartsParametersByTheMeshersNames)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  VyrHostBeamMesher::DeclareLateTypes();

  VyrHostOptions options;
  options.Command = VyrHostCommand::Beam;
  options.Size = 5.0;
  options.Order = 2;
  VyrQelRulesSet_var rules;
  ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
  VyrUnicodeString text;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules, text), S_OK);

  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  auto* feature = new VyrObject(VyrHostBeamMesher::kLateType);
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("frame", "1D", feature, part), S_OK);
  part->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Beam), text);

  VyrIQelMesher* mesher = nullptr;
  ASSERT_EQ(feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher)), S_OK);
  EXPECT_EQ(mesher->IsATypeOf(part, "1D"), 1);
  EXPECT_EQ(mesher->IsATypeOf(part, "2D"), 0);
  EXPECT_TRUE(feature->IsAKindOf("VyrQelTopologyMesher"));

  // The topology component is made once, of the beam topology's late type.
  VyrBaseUnknown* topology = part->GetComponent("Topology");
  ASSERT_NE(topology, nullptr);
  EXPECT_TRUE(topology->IsAKindOf(VyrHostBeamMesher::kTopologyLateType));
  EXPECT_EQ(part->GetComponent("Topology"), topology);

  // The mesher reads the beam rules of the part it meshes by its own names.
  auto* beam = static_cast<VyrHostBeamMesher*>(mesher->GetImplementation());
  ASSERT_NE(beam, nullptr);
  ASSERT_EQ(beam->Init(part), S_OK);
  VyrIQelParameterAccess* access = nullptr;
  ASSERT_EQ(feature->QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access)), S_OK);
  double size = 0.0;
  double sag = 0.0;
  double minimum = 0.0;
  unsigned char absolute = 0;
  unsigned char proportional = 1;
  int order = 0;
  EXPECT_EQ(access->GetParameter("MeshSizeValue", size), S_OK);
  EXPECT_EQ(access->GetParameter("AbsoluteSagValue", sag), S_OK);
  EXPECT_EQ(access->GetParameter("MinSizeForSagsValue", minimum), S_OK);
  EXPECT_EQ(access->GetParameter("AbsoluteSag", absolute), S_OK);
  EXPECT_EQ(access->GetParameter("ProportionalSag", proportional), S_OK);
  EXPECT_EQ(access->GetParameter("ElementOrder", order), S_OK);
  EXPECT_EQ(size, 5.0);
  EXPECT_DOUBLE_EQ(sag, 0.25);
  EXPECT_DOUBLE_EQ(minimum, 1.0);
  EXPECT_EQ(absolute, 1);
  EXPECT_EQ(proportional, 0);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(access->GetParameter("NoSuchParameter", size), E_FAIL);

  beam->Remove();
  EXPECT_EQ(access->GetParameter("MeshSizeValue", size), E_FAIL);  // no part any more
  access->Release();
  mesher->Release();
  part->Release();
  manager->Release();
  feature->Release();
}

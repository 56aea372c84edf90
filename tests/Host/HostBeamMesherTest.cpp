// The host's beam mesher feature, reached through the object model as the library reaches it.
#include "VyrHostBeamMesher.h"
#include "VyrHostRules.h"
#include "VyrHostRun.h"

#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelPath.h"
#include "VyrQelStSpecsManager.h"
#include "VyrTestBodies.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

TEST(HostBeamMesher, TheDefaultDistributionFollowsTheSagSwitchesAndWarnsOfInconsistentSizes)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  VyrHostBeamMesher::DeclareLateTypes();

  struct Case
  {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    const char* distribution;
    const char* specType;
    double minSize;  // of the studio
    bool warned;
  };
  // At size 5 the host switches the absolute sag on with a minimum size of 1.
  const Case cases[] = {
      {"sag", {}, "Sag", "VyrQelStudioDistributionSpecObj", 1.0, false},
      {"no sag", {{"AbsoluteSag", "off"}}, "Isometric", "VyrQelStudioDistributionSpecObj", 1.0, false},
      {"minimal", {{"MinimalMesh", "on"}}, "Sag", "VyrQelStudioDistributionSpecMinimalObj", 1.0, false},
      {"no minimum", {{"MinMeshSize", "0"}}, "Sag", "VyrQelStudioDistributionSpecObj", 0.5, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelErrorServices::ClearReportedErrors();
    VyrHostOptions options;
    options.Command = VyrHostCommand::Beam;
    options.Size = 5.0;
    options.Settings = c.settings;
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
    VyrBody_var wire = VyrTestBodies::Wire();
    auto* support = new VyrQelPath();
    support->SetBody(wire);
    part->SetSupport(support);
    support->Release();
    VyrIQelMesher* mesher = nullptr;
    ASSERT_EQ(feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher)), S_OK);
    auto* beam = static_cast<VyrHostBeamMesher*>(mesher->GetImplementation());
    ASSERT_EQ(beam->Init(part), S_OK);
    ASSERT_EQ(beam->Initialize(), S_OK);

    VyrIQelStudio* studio = beam->GetStudio();
    ASSERT_NE(studio, nullptr);
    VyrQelStSpecsManager* specs = studio->GetSpecManager();
    ASSERT_NE(specs, nullptr);
    VyrIQelStSpec* spec = specs->GetDefaultSpec();
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->IsAKindOf(c.specType));
    VyrUnicodeString distribution;
    EXPECT_EQ(spec->GetLocalSpecification("DistributionType", 1, &distribution), S_OK);
    EXPECT_EQ(distribution, c.distribution);
    double size = 0.0;
    EXPECT_EQ(spec->GetLocalSpecification("SizeValue", 1, &size), S_OK);
    EXPECT_EQ(size, 5.0);
    EXPECT_DOUBLE_EQ(studio->GetMeshSize(), 5.0);
    EXPECT_DOUBLE_EQ(studio->GetMinMeshSize(1), c.minSize);
    bool warned = false;
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
      warned = warned || error->GetKey() == "Mesh1DERR_0005";
    EXPECT_EQ(warned, c.warned);

    beam->Remove();
    mesher->Release();
    part->Release();
    manager->Release();
    feature->Release();
  }
  VyrQelErrorServices::ClearReportedErrors();
}

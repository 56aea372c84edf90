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
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrScopeExit.h"
#include "VyrTestPrinted.h"
#include "VyrTestReplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A part of the host's beam mesher meshed by the rules built from options, on the support body
// when one is given, with the mesher of its feature. The test calls the mesher's Remove itself;
// the references go at the end of the scope.
struct BeamPart
{
  explicit BeamPart(const VyrHostOptions& options, VyrBody_var body = nullptr)
  {
    if (FAILED(VyrHostLoadLibrary(message)))
      return;
    VyrHostBeamMesher::DeclareLateTypes();
    VyrQelRulesSet_var rules;
    if (FAILED(VyrHostRules::Build(options, rules, message)))
      return;
    VyrUnicodeString text;
    if (FAILED(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules, text)))
      return;
    VyrQelMeshManagerServices::CreateManager(manager);
    feature = new VyrObject(VyrHostBeamMesher::kLateType);
    if (!manager || FAILED(manager->CreateMeshPart("frame", "1D", feature, part)) || !part)
      return;
    part->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Beam), text);
    if (body)
    {
      auto* support = new VyrQelPath();
      support->SetBody(body);
      part->SetSupport(support);
      support->Release();
    }
    if (FAILED(feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher))) || !mesher)
      return;
    beam = static_cast<VyrHostBeamMesher*>(mesher->GetImplementation());
    ready = beam != nullptr;
  }
  ~BeamPart()
  {
    if (mesher)
      mesher->Release();
    if (part)
      part->Release();
    if (manager)
      manager->Release();
    if (feature)
      feature->Release();
  }

  std::string message;
  VyrIQelMeshManager* manager = nullptr;
  VyrBaseUnknown* feature = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrIQelMesher* mesher = nullptr;
  VyrHostBeamMesher* beam = nullptr;
  bool ready = false;
};
}  // namespace

TEST(HostBeamMesher, AnswersTheMesherAndItsPartsParametersByTheMeshersNames)
{
  VyrHostOptions options;
  options.Command = VyrHostCommand::Beam;
  options.Size = 5.0;
  options.Order = 2;
  BeamPart frame(options);
  ASSERT_TRUE(frame.ready) << frame.message;
  VyrIQelMeshPart* part = frame.part;
  VyrIQelMesher* mesher = frame.mesher;
  EXPECT_EQ(mesher->IsATypeOf(part, "1D"), 1);
  EXPECT_EQ(mesher->IsATypeOf(part, "2D"), 0);
  EXPECT_TRUE(frame.feature->IsAKindOf("VyrQelTopologyMesher"));

  // The topology component is made once, of the beam topology's late type.
  VyrBaseUnknown* topology = part->GetComponent("Topology");
  ASSERT_NE(topology, nullptr);
  EXPECT_TRUE(topology->IsAKindOf(VyrHostBeamMesher::kTopologyLateType));
  EXPECT_EQ(part->GetComponent("Topology"), topology);

  // The mesher reads the beam rules of the part it meshes by its own names.
  VyrHostBeamMesher* beam = frame.beam;
  ASSERT_EQ(beam->Init(part), S_OK);
  VyrIQelParameterAccess* access = nullptr;
  ASSERT_EQ(frame.feature->QueryInterface(IID_VyrIQelParameterAccess, reinterpret_cast<void**>(&access)),
            S_OK);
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
}

TEST(HostBeamMesher, TheDefaultDistributionFollowsTheSagSwitchesAndWarnsOfInconsistentSizes)
{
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
    BeamPart frame(options, VyrTestBodies::Wire());
    ASSERT_TRUE(frame.ready) << frame.message;
    VyrHostBeamMesher* beam = frame.beam;
    ASSERT_EQ(beam->Init(frame.part), S_OK);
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
  }
  VyrQelErrorServices::ClearReportedErrors();
}

// A second request on the unchanged wire replays the stored topology and studio and gives the same
// nodes; once the rules change, the wire is meshed again from its geometry.
TEST(HostBeamMesher, AnUnchangedWireIsReplayedAndNewRulesRemeshIt)
{
  VyrHostOptions options;
  options.Command = VyrHostCommand::Beam;
  options.Size = 5.0;
  // The analysis that owns the manager, as the host makes it: the associativity is written under it.
  // The manager borrows it, so it outlives the part.
  auto* analysis = new VyrObject("VyrHostAnalysis");
  const VyrScopeExit releaseAnalysis([analysis] { analysis->Release(); });
  BeamPart frame(options, VyrTestBodies::Wire());
  ASSERT_TRUE(frame.ready) << frame.message;
  frame.manager->SetFeature(analysis);
  const auto nodes = [&frame] {
    std::vector<std::vector<double>> points;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(frame.part))
      points.emplace_back(node->GetCoordinates(), node->GetCoordinates() + 3);
    return points;
  };
  bool replayed = true;
  ASSERT_EQ(VyrTestRunRequest([&frame] { return frame.mesher->Mesh(frame.part); }, replayed), S_OK);
  EXPECT_FALSE(replayed);
  const auto first = nodes();
  ASSERT_GT(first.size(), 2U);

  ASSERT_EQ(VyrTestRunRequest([&frame] { return frame.mesher->Mesh(frame.part); }, replayed), S_OK);
  EXPECT_TRUE(replayed);
  EXPECT_EQ(nodes(), first);

  options.Size = 2.5;
  VyrQelRulesSet_var rules;
  std::string message;
  ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
  VyrUnicodeString text;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules, text), S_OK);
  ASSERT_EQ(frame.part->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Beam), text), S_OK);
  ASSERT_EQ(VyrTestRunRequest([&frame] { return frame.mesher->Mesh(frame.part); }, replayed), S_OK);
  EXPECT_FALSE(replayed);
  EXPECT_GT(nodes().size(), first.size());
}

// The mesher's report on the print channel: no failure out of the wire's edges, and the nodes and
// elements the request made.
TEST(HostBeamMesher, TheReportCountsTheFailuresTheNodesAndTheElementsMade)
{
  VyrHostOptions options;
  options.Command = VyrHostCommand::Beam;
  options.Size = 5.0;
  auto* analysis = new VyrObject("VyrHostAnalysis");
  const VyrScopeExit releaseAnalysis([analysis] { analysis->Release(); });
  BeamPart frame(options, VyrTestBodies::Wire());
  ASSERT_TRUE(frame.ready) << frame.message;
  frame.manager->SetFeature(analysis);
  bool replayed = true;
  HRESULT result = E_FAIL;
  const std::string printed = VyrTestPrinted(
      [&] { result = VyrTestRunRequest([&frame] { return frame.mesher->Mesh(frame.part); }, replayed); });
  ASSERT_EQ(result, S_OK);
  int nodes = 0, elements = 0;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(frame.part))
    nodes += node ? 1 : 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(frame.part))
    elements += element ? 1 : 0;
  ASSERT_GT(elements, 0);
  // The failures are counted out of the studio's edge partitions, as many as the 1D pass meshed.
  const std::size_t pass = printed.find("Mesh1D Partitions1D:");
  ASSERT_NE(pass, std::string::npos) << printed;
  const int partitions = std::atoi(printed.c_str() + pass + std::strlen("Mesh1D Partitions1D:"));
  ASSERT_GT(partitions, 0);
  char failed[64];
  std::snprintf(failed, sizeof failed, "Mesh failed : 0/%d\n", partitions);
  const std::size_t header = printed.find(
      std::string("\n+-------------------+\n| Mesh informations |\n+-------------------+\n\n") + failed);
  ASSERT_NE(header, std::string::npos) << printed;
  char counts[128];
  std::snprintf(counts, sizeof counts,
                "Number of nodes     : %8d\nNumber of elements  : %8d\n\nCpu Mesh            : ", nodes,
                elements);
  EXPECT_NE(printed.find(counts, header), std::string::npos) << printed;
  EXPECT_NE(printed.find("\nTotal mesh cpu      : ", header), std::string::npos) << printed;
  EXPECT_EQ(frame.part->GetNumberOfErrors(), 0);
}

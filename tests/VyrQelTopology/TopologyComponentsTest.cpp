// The topology's components as the host makes them: each late type of a topology rule, a local
// topology specification or a topology gives the class written for it, and what those classes
// answer before any topology is there.
#include "VyrEQelFeatureRecognitionServices.h"
#include "VyrEQelOptimizeConstraints.h"
#include "VyrEQelTopology.h"
#include "VyrEQelTopologyPartitionHex.h"
#include "VyrEQelTopologyRule.h"
#include "VyrEQelTopologySpecCaptureFaces.h"
#include "VyrEQelTopologySpecCollapseEdge.h"
#include "VyrEQelTopologySpecConstrainEdge.h"
#include "VyrEQelTopologySpecConstrainVertex.h"
#include "VyrEQelTopologySpecCreateFlange.h"
#include "VyrEQelTopologySpecCutEdge.h"
#include "VyrEQelTopologySpecFillet.h"
#include "VyrEQelTopologySpecGrouping.h"
#include "VyrEQelTopologySpecMergeEdges.h"
#include "VyrEQelTopologySpecMoveVertex.h"
#include "VyrEQelTopologySpecPreserveGeometries.h"
#include "VyrEQelTopologySpecProjectCurve.h"
#include "VyrEQelTopologySpecProjectPoint.h"
#include "VyrEQelTopologySpecSplitDomain.h"
#include "VyrEQelTopologySpecSuppressHole.h"
#include "VyrEQelTopologySpecificationServicesMemory.h"
#include "VyrEQelTopologySweep3D.h"
#include "VyrEQelTopRuleRecognize3DHole.h"
#include "VyrEQelTopRuleRecognizeBead.h"
#include "VyrEQelTopRuleRecognizeDart.h"
#include "VyrEQelTopRuleRecognizeDisc.h"
#include "VyrEQelTopRuleRecognizeFillet.h"
#include "VyrEQelTopRuleRecognizeFilletRib.h"
#include "VyrEQelTopRuleRecognizeFlange.h"
#include "VyrEQelTopRuleRecognizeFlangeHole.h"
#include "VyrEQelTopRuleRecognizeHole.h"
#include "VyrEQelTopRuleRecognizeOblongHole.h"
#include "VyrEQelTopRuleRecognizeRectangle.h"
#include "VyrEQelTopRuleRemoveFillet.h"
#include "VyrEQelTopRuleSuppress3DHole.h"
#include "VyrEQelTopRuleSuppressFlange.h"
#include "VyrEQelTopRuleSuppressFlangeHole.h"
#include "VyrEQelTopRuleSuppressHole.h"
#include "VyrEQelTopRuleSuppressLogo.h"
#include "VyrEQelTopRuleSuppressOblongHole.h"
#include "VyrEQelTopSuppressBeadRule.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrIQelTopologySpecificationServices.h"
#include "VyrListPtrVyrCell.h"
#include "VyrBodyBuilder.h"
#include "VyrObject.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelExtITopology.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The implementation behind the interface `iid` of a new host object of `lateType`, with the
// interface's reference; null when the late type does not answer it.
template <class Interface>
Interface* Make(const char* lateType, const IID& iid, VyrBaseUnknown_var& host)
{
  host.Attach(new VyrObject(lateType));
  void* found = nullptr;
  if (FAILED(host->QueryInterface(iid, &found)))
    return nullptr;
  return static_cast<Interface*>(found);
}

// Runs the build pipeline of a topology on its own, as its build does after loading it.
struct PipelineAccess : VyrQelExtITopology
{
  static HRESULT Run(VyrQelExtITopology& topology) { return (topology.*&PipelineAccess::BuildTopology)(); }
};

struct Made
{
  const char* lateType;
  const char* className;
};
}  // namespace

// A rule set names each topology rule by a late type; each makes its own rule class, whatever
// variant of the late type (the default and volatile forms) is named, and each but the flange
// suppression is counted in the object census while it lives.
TEST(TopologyComponents, EachTopologyRuleIsMadeFromItsLateTypes)
{
  const Made rules[] = {
      {"VyrQelTopRuleRecognizeHole", VyrEQelTopRuleRecognizeHole::ClassName()},
      {"VyrQelTopRuleRecognizeOblongHole", VyrEQelTopRuleRecognizeOblongHole::ClassName()},
      {"VyrQelTopRuleRecognizeRectangle", VyrEQelTopRuleRecognizeRectangle::ClassName()},
      {"VyrQelTopRuleRecognize3DHole", VyrEQelTopRuleRecognize3DHole::ClassName()},
      {"VyrQelTopRuleRecognize3DHole_Volatile", VyrEQelTopRuleRecognize3DHole::ClassName()},
      {"VyrQelTopRuleRecognizeFlangeHole", VyrEQelTopRuleRecognizeFlangeHole::ClassName()},
      {"VyrQelTopRuleRecognizeBead", VyrEQelTopRuleRecognizeBead::ClassName()},
      {"VyrQelTopRuleRecognizeBead_Default", VyrEQelTopRuleRecognizeBead::ClassName()},
      {"VyrQelTopRuleRecognizeDart", VyrEQelTopRuleRecognizeDart::ClassName()},
      {"VyrQelTopRuleRecognizeDisc", VyrEQelTopRuleRecognizeDisc::ClassName()},
      {"VyrQelTopRuleRecognizeFillet", VyrEQelTopRuleRecognizeFillet::ClassName()},
      {"VyrQelTopRuleRecognizeFilletRib", VyrEQelTopRuleRecognizeFilletRib::ClassName()},
      {"VyrQelTopRuleRecognizeFlanges", VyrEQelTopRuleRecognizeFlange::ClassName()},
      {"VyrQelTopRuleRecognizeFlanges_Default", VyrEQelTopRuleRecognizeFlange::ClassName()},
      {"VyrQelTopSuppressFilletRule", VyrEQelTopRuleRemoveFillet::ClassName()},
      {"VyrQelTopRuleSuppressHole", VyrEQelTopRuleSuppressHole::ClassName()},
      {"VyrQelTopRuleSuppressOblongHole", VyrEQelTopRuleSuppressOblongHole::ClassName()},
      {"VyrQelTopRuleSuppress3DHole", VyrEQelTopRuleSuppress3DHole::ClassName()},
      {"VyrQelTopRuleSuppressFlangeHole", VyrEQelTopRuleSuppressFlangeHole::ClassName()},
      {"VyrQelTopSuppressBeadRule", VyrEQelTopSuppressBeadRule::ClassName()},
      {"VyrQelTopRuleSuppressLogo", VyrEQelTopRuleSuppressLogo::ClassName()},
      {"VyrQelTopRuleSuppressFlanges", VyrEQelTopRuleSuppressFlange::ClassName()},
      {"VyrQelSurfaceTopologyRule", VyrEQelTopologyRule::ClassName()},
  };
  for (const Made& made : rules)
  {
    SCOPED_TRACE(made.lateType);
    const int census = VyrQelTraceServices::GetCensusCount(made.className);
    const bool counted = std::string(made.lateType) != "VyrQelTopRuleSuppressFlanges";
    {
      VyrIQelRule* created = nullptr;
      ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(made.lateType, created), S_OK);
      VyrIQelRule_var rule;
      rule.Attach(created);
      ASSERT_NE(rule.operator->(), nullptr);
      VyrBaseUnknown* implementation = rule->GetImplementation();
      ASSERT_NE(implementation, nullptr);
      EXPECT_STREQ(implementation->IsA(), made.className);
      EXPECT_TRUE(implementation->IsAKindOf(made.className));
      EXPECT_EQ(VyrQelTraceServices::GetCensusCount(made.className), census + (counted ? 1 : 0));
    }
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount(made.className), census);
  }
}

// The recognition rules declare the parameters of their family, in this order: none for the hole,
// disc, flange and fillet-rib rules, a width for beads and darts, and a distortion, a width and a
// deviation for fillets and rectangles.
TEST(TopologyComponents, EachRecognitionRuleDeclaresItsParameters)
{
  using Type = VyrQelRuleParameterType;
  struct Declared
  {
    const char* lateType;
    std::vector<std::pair<std::string, Type>> parameters;
  };
  const std::vector<std::pair<std::string, Type>> none;
  const std::vector<std::pair<std::string, Type>> width = {{"MaxWidth", Type::Length}};
  const std::vector<std::pair<std::string, Type>> shape = {
      {"MaxDistortion", Type::Angle}, {"MaxWidth", Type::Length}, {"MaxDeviation", Type::Angle}};
  const Declared rules[] = {
      {"VyrQelTopRuleRecognizeHole", none},       {"VyrQelTopRuleRecognizeOblongHole", none},
      {"VyrQelTopRuleRecognize3DHole", none},     {"VyrQelTopRuleRecognizeFlangeHole", none},
      {"VyrQelTopRuleRecognizeDisc", none},       {"VyrQelTopRuleRecognizeFilletRib", none},
      {"VyrQelTopRuleRecognizeFlanges", none},    {"VyrQelTopRuleRecognizeBead", width},
      {"VyrQelTopRuleRecognizeDart", width},      {"VyrQelTopRuleRecognizeFillet", shape},
      {"VyrQelTopRuleRecognizeRectangle", shape},
  };
  for (const Declared& declared : rules)
  {
    SCOPED_TRACE(declared.lateType);
    VyrIQelRule* created = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(declared.lateType, created), S_OK);
    VyrIQelRule_var rule;
    rule.Attach(created);
    ASSERT_EQ(rule->GetNumberOfParameters(), static_cast<int>(declared.parameters.size()));
    for (int i = 0; i < rule->GetNumberOfParameters(); ++i)
    {
      const VyrQelRuleParameterInfos* infos = nullptr;
      ASSERT_EQ(rule->GetParameterInfos(i, infos), S_OK);
      const auto& [name, type] = declared.parameters[static_cast<std::size_t>(i)];
      EXPECT_EQ(std::string(infos->GetName().c_str()), name);
      EXPECT_EQ(infos->GetType(), type);
    }
  }
}

// The flange suppression rule is kept so that rule sets naming it still read, but it does nothing:
// every call is accepted, nothing it is given is changed, and no definition is refused.
TEST(TopologyComponents, TheFlangeSuppressionRuleAcceptsEverythingAndChangesNothing)
{
  VyrIQelRule* created = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleSuppressFlanges", created), S_OK);
  VyrIQelRule_var rule;
  rule.Attach(created);
  ASSERT_NE(rule.operator->(), nullptr);

  VyrUnicodeString name("Mesh");
  EXPECT_EQ(rule->GetComponent(name), S_OK);
  EXPECT_EQ(std::string(name.ConvertToChar()), "Mesh");
  for (const VyrQelRuleProcessPhase phase :
       {VyrQelRulePhaseBeforeMesh, VyrQelRulePhaseAfterMeshUpdate, VyrQelRulePhaseOnRequest})
    EXPECT_EQ(rule->Execute(nullptr, phase), S_OK);

  VyrQelError* error = reinterpret_cast<VyrQelError*>(&name);  // any value: it must be cleared
  EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), S_OK);
  EXPECT_EQ(error, nullptr);
  VyrUnicodeString text("kept");
  EXPECT_EQ(rule->DisplayText(text, nullptr), S_OK);
  EXPECT_EQ(rule->BuildShortHelp(text, nullptr), S_OK);
  EXPECT_EQ(std::string(text.ConvertToChar()), "kept");
  EXPECT_EQ(rule->InitializeFromSetting(nullptr), S_OK);
}

// Each local topology specification's late types make its own class. Before it meets a topology, a
// specification tells from the selection alone whether it can take it: some take any selection,
// some any selection that is not empty; those that look at what is selected take nothing empty.
// The kinds that name no topological objects of their own and recognise no features leave the
// caller's lists as they were.
TEST(TopologyComponents, EachTopologySpecificationIsMadeFromItsLateTypesAndJudgesASelection)
{
  enum class Selection
  {
    Any,       // true even for an empty selection
    NotEmpty,  // true exactly for a count of one or more with objects
    Looked,    // looks at the objects: an empty selection is refused
  };
  const struct
  {
    Made made;
    Selection selection;
    bool ownObjects;   // names topological objects of its own
    bool ownFeatures;  // recognises features of its own
  } specifications[] = {
      {{"VyrQelCollapseEdgeLocalSpec", VyrEQelTopologySpecCollapseEdge::ClassName()}, Selection::Any, true, false},
      {{"VyrQelCutEdgeLocalSpec", VyrEQelTopologySpecCutEdge::ClassName()}, Selection::Any, true, false},
      {{"VyrQelMergeEdgeLocalSpec", VyrEQelTopologySpecMergeEdges::ClassName()}, Selection::Any, true, false},
      {{"VyrQelMoveVertexLocalSpec", VyrEQelTopologySpecMoveVertex::ClassName()}, Selection::Any, true, false},
      {{"VyrQelSplitDomainLocalSpec", VyrEQelTopologySpecSplitDomain::ClassName()}, Selection::Any, true, false},
      {{"VyrQelExternalCurveLocalSpec", VyrEQelTopologySpecProjectCurve::ClassName()}, Selection::Any, true, false},
      {{"VyrQelExternalCurveLocalSpec_Memory", VyrEQelTopologySpecProjectCurve::ClassName()}, Selection::Any, true,
       false},
      {{"VyrQelExternalCurveWeldLocalSpec", VyrEQelTopologySpecProjectCurve::ClassName()}, Selection::Any, true,
       false},
      {{"VyrQelExternalPointLocalSpec", VyrEQelTopologySpecProjectPoint::ClassName()}, Selection::Any, true, false},
      {{"VyrQelExternalPointLocalSpec_Memory", VyrEQelTopologySpecProjectPoint::ClassName()}, Selection::Any, true,
       false},
      {{"VyrQelFlangeLocalSpec", VyrEQelTopologySpecCreateFlange::ClassName()}, Selection::NotEmpty, false, false},
      {{"VyrQelFlangeLocalSpecObj", VyrEQelTopologySpecCreateFlange::ClassName()}, Selection::NotEmpty, false, false},
      {{"VyrQelFlangeLocalSpec_Memory", VyrEQelTopologySpecCreateFlange::ClassName()}, Selection::NotEmpty, false,
       false},
      {{"VyrQelStudioFilletSpec", VyrEQelTopologySpecFillet::ClassName()}, Selection::NotEmpty, false, true},
      {{"VyrQelGroupingLocalSpec", VyrEQelTopologySpecGrouping::ClassName()}, Selection::NotEmpty, false, false},
      {{"VyrQelPreserveGeometries", VyrEQelTopologySpecPreserveGeometries::ClassName()}, Selection::NotEmpty, false,
       false},
      {{"VyrQelPreserveGeometries_Memory", VyrEQelTopologySpecPreserveGeometries::ClassName()}, Selection::NotEmpty,
       false, false},
      {{"VyrQelConstrainEdgeLocalSpec", VyrEQelTopologySpecConstrainEdge::ClassName()}, Selection::Looked, true,
       false},
      {{"VyrQelUnconstrainEdgeLocalSpec", VyrEQelTopologySpecConstrainEdge::ClassName()}, Selection::Looked, true,
       false},
      {{"VyrQelConstrainVertexLocalSpec", VyrEQelTopologySpecConstrainVertex::ClassName()}, Selection::Looked, true,
       false},
      {{"VyrQelUnconstrainVertexLocalSpec", VyrEQelTopologySpecConstrainVertex::ClassName()}, Selection::Looked,
       true, false},
      {{"VyrQelConstrainHoleLocalSpec", VyrEQelTopologySpecSuppressHole::ClassName()}, Selection::Looked, true,
       false},
      {{"VyrQelUnconstrainHoleLocalSpec", VyrEQelTopologySpecSuppressHole::ClassName()}, Selection::Looked, true,
       false},
      {{"VyrQelStudioFaceCaptureSpec", VyrEQelTopologySpecCaptureFaces::ClassName()}, Selection::Looked, false,
       false},
      {{"VyrQelStudioFaceCaptureSpec_Memory", VyrEQelTopologySpecCaptureFaces::ClassName()}, Selection::Looked,
       false, false},
  };
  for (const auto& [made, selection, ownObjects, ownFeatures] : specifications)
  {
    SCOPED_TRACE(made.lateType);
    VyrBaseUnknown_var host;
    VyrIQelTopologySpecification_var spec;
    spec.Attach(Make<VyrIQelTopologySpecification>(made.lateType, IID_VyrIQelTopologySpecification, host));
    ASSERT_NE(spec.operator->(), nullptr);
    EXPECT_STREQ(spec->GetImpl()->IsA(), made.className);
    EXPECT_TRUE(spec->GetImpl()->IsAKindOf(VyrQelExtITopologySpecification::ClassName()));

    // A selection that is not a topological object: only the kinds that look at it refuse it.
    VyrBaseUnknown* objects[1] = {host.operator->()};
    EXPECT_EQ(spec->IsValidSelection(0, nullptr), selection == Selection::Any);
    EXPECT_EQ(spec->IsValidSelection(1, nullptr), selection == Selection::Any);
    EXPECT_EQ(spec->IsValidSelection(0, objects), selection == Selection::Any);
    EXPECT_EQ(spec->IsValidSelection(1, objects), selection != Selection::Looked);

    if (!ownObjects)
    {
      VyrQelListOfTopologicalObject listed;
      listed.Append(nullptr);
      EXPECT_EQ(spec->GetTopologicalObjects(listed), S_OK);
      EXPECT_EQ(listed.Size(), 1);
    }
    if (!ownFeatures)
    {
      VyrQelList<VyrQelGeometricFeature> features;
      EXPECT_EQ(spec->RecognizeFeatures(features), S_OK);
      EXPECT_EQ(features.Size(), 0);
    }
  }
}

// A topology host object answers the topology, its constraint optimiser and its feature
// recognition services, each with its own class; the sweep and partition-hex topologies are
// topologies of their own late types, the partition-hex one a kind of the surface topology.
TEST(TopologyComponents, EachTopologyLateTypeMakesItsTopologyAndServices)
{
  const struct
  {
    Made made;
    bool withServices;  // the surface topology's late types also answer its services
  } topologies[] = {
      {{"VyrQelTopology", VyrEQelTopology::ClassName()}, true},
      {{"VyrQelTopologyObj", VyrEQelTopology::ClassName()}, true},
      {{"VyrQelTopology_Memory", VyrEQelTopology::ClassName()}, true},
      {{"VyrQelSweep3DTopology", VyrEQelTopologySweep3D::ClassName()}, false},
      {{"VyrQelSweepRulesTopology", VyrEQelTopologySweep3D::ClassName()}, false},
      {{"VyrQelPartitionHexTopology", VyrEQelTopologyPartitionHex::ClassName()}, false},
      {{"VyrQelPartitionHexTopologyObj", VyrEQelTopologyPartitionHex::ClassName()}, false},
  };
  for (const auto& [made, withServices] : topologies)
  {
    SCOPED_TRACE(made.lateType);
    VyrBaseUnknown_var host;
    VyrIQelTopology_var topology;
    topology.Attach(Make<VyrIQelTopology>(made.lateType, IID_VyrIQelTopology, host));
    ASSERT_NE(topology.operator->(), nullptr);
    VyrBaseUnknown* implementation = topology->GetImpl();
    EXPECT_STREQ(implementation->IsA(), made.className);
    EXPECT_TRUE(implementation->IsAKindOf(VyrQelExtITopology::ClassName()));
    const bool sweep = std::string(made.className) == VyrEQelTopologySweep3D::ClassName();
    const bool hex = std::string(made.className) == VyrEQelTopologyPartitionHex::ClassName();
    EXPECT_EQ(implementation->IsAKindOf(VyrEQelTopology::ClassName()), !sweep);

    // Nothing is initialised yet: no step, no support, no domain, no preserved geometries; the
    // surface topology offers no load of a first topology, the partition-hex one has no manager to
    // load into.
    EXPECT_EQ(static_cast<int>(topology->GetCurrentStep()), 0);
    EXPECT_EQ(topology->GetTessSupport(), nullptr);
    const double origin[3] = {0.0, 0.0, 0.0};
    EXPECT_EQ(topology->GetDomain(origin, nullptr), nullptr);
    auto* base = dynamic_cast<VyrQelExtITopology*>(implementation);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->PreserveGeometries(VyrListPtrVyrCell()), E_NOTIMPL);
    if (!sweep)
    {
      EXPECT_EQ(topology->LoadInitTopology(), hex ? E_UNEXPECTED : E_NOTIMPL);
    }

    void* found = nullptr;
    const HRESULT constraints = host->QueryInterface(IID_VyrIQelOptimizeConstraints, &found);
    VyrIQelOptimizeConstraints_var optimiser;
    optimiser.Attach(static_cast<VyrIQelOptimizeConstraints*>(found));
    found = nullptr;
    const HRESULT recognition = host->QueryInterface(IID_VyrIQelFeatureRecognitionServices, &found);
    VyrIQelFeatureRecognitionServices_var features;
    features.Attach(static_cast<VyrIQelFeatureRecognitionServices*>(found));
    EXPECT_EQ(SUCCEEDED(constraints), withServices);
    EXPECT_EQ(SUCCEEDED(recognition), withServices);
    if (!withServices)
      continue;
    ASSERT_NE(optimiser.operator->(), nullptr);
    ASSERT_NE(features.operator->(), nullptr);
    EXPECT_STREQ(optimiser->GetImpl()->IsA(), VyrEQelOptimizeConstraints::ClassName());
    EXPECT_STREQ(features->GetImpl()->IsA(), VyrEQelFeatureRecognitionServices::ClassName());
  }

  VyrBaseUnknown_var host;
  VyrIQelTopologySpecificationServices_var services;
  services.Attach(Make<VyrIQelTopologySpecificationServices>(
      "VyrQelTopologySpecificationServices_Memory", IID_VyrIQelTopologySpecificationServices, host));
  ASSERT_NE(services.operator->(), nullptr);
  EXPECT_STREQ(services->GetImpl()->IsA(), VyrEQelTopologySpecificationServicesMemory::ClassName());
}

namespace
{
// Builds a sheet: 0 when the build succeeded and streamed the clustering's step.
int BuildASheet()
{
  const VyrBody_var body = VyrBodyBuilder::Rectangle(60.0, 30.0);
  VyrQelTessSupport support;
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
    return 2;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support.SetSupport(definition);
  definition->Release();
  if (FAILED(support.SetParameters(0.0, 0.05, 0.5, 0, 5.0, std::numbers::pi / 4.0)))
    return 3;
  VyrBaseUnknown_var host;
  VyrIQelTopology_var topology;
  topology.Attach(Make<VyrIQelTopology>("VyrQelTopology", IID_VyrIQelTopology, host));
  if (!topology.operator->() || topology->Initialize(nullptr, &support) != S_OK)
    return 4;
  VyrQelTopManager& manager = *topology->GetTopologyManager();
  int failed = 0;
  if (topology->Build() != S_OK)
    failed = 5;
  else if (static_cast<int>(manager.GetStep()) != 20)
    failed = 6;
  else if (manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain) != 1)
    failed = 7;
  topology->Remove();
  return failed;
}
}  // namespace

// "VyrQelNoBuild" ends the build once the faces and volumes have their domains and regions: the
// clustering's step is still streamed, and the simplification is switched off for the rest of the
// process. The switch is read once per process, so that case runs in a process of its own.
TEST(TopologyComponents, ABuildStreamsTheClusteringStepAndLeavesTheSimplificationOn)
{
  EXPECT_EQ(BuildASheet(), 0);
  EXPECT_EQ(std::getenv("VyrQelNoSimplification"), nullptr);
}

TEST(TopologyComponentsDeathTest, TheNoBuildSwitchStopsTheBuildAfterTheDomains)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelNoBuild", "1", 1);
        unsetenv("VyrQelNoSimplification");
        const int failed = BuildASheet();
        const char* simplification = std::getenv("VyrQelNoSimplification");
        std::exit(failed ? failed : simplification && std::string(simplification) == "1" ? 0 : 8);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace
{
// Sets the support on the sheet, at the parameters of these tests, and initialises a new topology of
// the host object `host` on it, neither loaded nor built.
void InitialiseOnSheet(const VyrBody_var& body, VyrQelTessSupport& support, VyrBaseUnknown_var& host,
                       VyrIQelTopology_var& topology)
{
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support.SetSupport(definition);
  definition->Release();
  ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 5.0, std::numbers::pi / 4.0), S_OK);
  topology.Attach(Make<VyrIQelTopology>("VyrQelTopology", IID_VyrIQelTopology, host));
  ASSERT_NE(topology.operator->(), nullptr);
  ASSERT_EQ(topology->Initialize(nullptr, &support), S_OK);
}
}  // namespace

// A simplification asked of a topology that was initialised but never built builds it first: the
// sheet gets its domain and the steps of the build and of the simplification.
TEST(TopologyComponents, ASimplifyBeforeAnyBuildBuildsTheTopologyFirst)
{
  const VyrBody_var body = VyrBodyBuilder::Rectangle(60.0, 30.0);
  VyrQelTessSupport support;
  VyrBaseUnknown_var host;
  VyrIQelTopology_var topology;
  ASSERT_NO_FATAL_FAILURE(InitialiseOnSheet(body, support, host, topology));
  VyrQelTopManager& manager = *topology->GetTopologyManager();
  ASSERT_LT(static_cast<int>(manager.GetStep()), 20);
  ASSERT_EQ(manager.GetNumberOfDomain(), 0);
  manager.GetMeshSpecs()->SetDebugSimplificationSize(1.0);
  ASSERT_TRUE(manager.IsSimplificationRequested());

  EXPECT_EQ(topology->Simplify(), S_OK);
  EXPECT_GE(static_cast<int>(manager.GetStep()), 40);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 1);
  EXPECT_EQ(topology->Remove(), S_OK);
}

// A topology initialised on a sheet but never loaded has no operators to make its domains: its build
// stops there with the modifier's own answer, which the developer log receives and hands back.
TEST(TopologyComponents, ABuildThatCannotMakeTheDomainsGivesTheModifiersOwnCode)
{
  const VyrBody_var body = VyrBodyBuilder::Rectangle(60.0, 30.0);
  VyrQelTessSupport support;
  VyrBaseUnknown_var host;
  VyrIQelTopology_var topology;
  ASSERT_NO_FATAL_FAILURE(InitialiseOnSheet(body, support, host, topology));
  ASSERT_NE(topology->GetTopologyManager()->GetMeshSpecs(), nullptr);
  ASSERT_NE(topology->GetTopologyManagerAlgorithms()->GetModifier(), nullptr);
  auto* base = dynamic_cast<VyrQelExtITopology*>(topology->GetImpl());
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(PipelineAccess::Run(*base), E_UNEXPECTED);
  EXPECT_EQ(topology->GetTopologyManager()->GetNumberOfDomain(), 0);
  EXPECT_EQ(topology->Remove(), S_OK);
}

// The pattern specifications and rules as their declarations fix them: every concrete class
// overrides all that its bases leave abstract, the class tree, the late types by which the rule base
// and the dictionary find each specification, the feature shapes the rules ask for, and the values
// of the enumerations that stored or traced numbers rely on.
#include "VyrEQelSt3DHoleSpec.h"
#include "VyrEQelStAutoMapRule.h"
#include "VyrEQelStAutoMapSpec.h"
#include "VyrEQelStBeadAdvSpec.h"
#include "VyrEQelStBeadRule.h"
#include "VyrEQelStBeadSpec.h"
#include "VyrEQelStDartRule.h"
#include "VyrEQelStDartSpec.h"
#include "VyrEQelStDiscRule.h"
#include "VyrEQelStDiscSpec.h"
#include "VyrEQelStFilletRibRule.h"
#include "VyrEQelStFilletRule.h"
#include "VyrEQelStFilletSpec.h"
#include "VyrEQelStFlangeSpec.h"
#include "VyrEQelStHalfBeadAdvSpec.h"
#include "VyrEQelStHalfBeadSpec.h"
#include "VyrEQelStMappedFreeSpec.h"
#include "VyrEQelStMappedRule.h"
#include "VyrEQelStMappedSpec.h"
#include "VyrEQelStMesh3DHoleRule.h"
#include "VyrEQelStMeshFlangeHoleRule.h"
#include "VyrEQelStMeshFlangeRule.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStMappedCircularSpec.h"
#include "VyrQelStMappedSpec.h"
#include "VyrQelStPartitioningSpec.h"
#include "VyrQelStPatternSpec.h"
#include "VyrQelStSizeMapCompatibility.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace
{
constexpr bool IsJoined(std::string_view whole, std::string_view head, std::string_view tail)
{
  return whole.size() == head.size() + tail.size() && whole.substr(0, head.size()) == head &&
         whole.substr(head.size()) == tail;
}

// The bases stay abstract; every class the dictionary creates overrides all that they leave open.
static_assert(std::is_abstract_v<VyrQelStPatternSpec>);
static_assert(std::is_abstract_v<VyrQelStMappedCircularSpec>);
static_assert(!std::is_abstract_v<VyrQelStPartitioningSpec>);
static_assert(!std::is_abstract_v<VyrQelStMappedSpec>);
static_assert(!std::is_abstract_v<VyrEQelStMappedFreeSpec>);
static_assert(!std::is_abstract_v<VyrEQelStMappedSpec>);
static_assert(!std::is_abstract_v<VyrEQelStAutoMapSpec>);
static_assert(!std::is_abstract_v<VyrEQelStBeadSpec>);
static_assert(!std::is_abstract_v<VyrEQelStHalfBeadSpec>);
static_assert(!std::is_abstract_v<VyrEQelStBeadAdvSpec>);
static_assert(!std::is_abstract_v<VyrEQelStHalfBeadAdvSpec>);
static_assert(!std::is_abstract_v<VyrEQelStDartSpec>);
static_assert(!std::is_abstract_v<VyrEQelStFlangeSpec>);
static_assert(!std::is_abstract_v<VyrEQelSt3DHoleSpec>);
static_assert(!std::is_abstract_v<VyrEQelStDiscSpec>);
static_assert(!std::is_abstract_v<VyrEQelStFilletSpec>);
static_assert(!std::is_abstract_v<VyrEQelStAutoMapRule>);
static_assert(!std::is_abstract_v<VyrEQelStBeadRule>);
static_assert(!std::is_abstract_v<VyrEQelStDartRule>);
static_assert(!std::is_abstract_v<VyrEQelStDiscRule>);
static_assert(!std::is_abstract_v<VyrEQelStFilletRule>);
static_assert(!std::is_abstract_v<VyrEQelStFilletRibRule>);
static_assert(!std::is_abstract_v<VyrEQelStMappedRule>);
static_assert(!std::is_abstract_v<VyrEQelStMesh3DHoleRule>);
static_assert(!std::is_abstract_v<VyrEQelStMeshFlangeRule>);
static_assert(!std::is_abstract_v<VyrEQelStMeshFlangeHoleRule>);

// The class tree.
static_assert(std::is_base_of_v<VyrQelExtIStSpec, VyrQelStPatternSpec>);
static_assert(std::is_base_of_v<VyrQelStPatternSpec, VyrQelStMappedCircularSpec>);
static_assert(std::is_base_of_v<VyrQelStMappedCircularSpec, VyrQelStMappedSpec>);
static_assert(std::is_base_of_v<VyrQelStMappedCircularSpec, VyrEQelStMappedFreeSpec>);
static_assert(std::is_base_of_v<VyrQelStMappedSpec, VyrEQelStMappedSpec>);
static_assert(std::is_base_of_v<VyrQelStPatternSpec, VyrEQelStAutoMapSpec>);
static_assert(std::is_base_of_v<VyrQelStPatternSpec, VyrEQelStBeadSpec>);
static_assert(std::is_base_of_v<VyrQelStPatternSpec, VyrEQelStHalfBeadSpec>);
static_assert(std::is_base_of_v<VyrQelExtIStSpec, VyrQelStPartitioningSpec>);
static_assert(std::is_base_of_v<VyrQelStPartitioningSpec, VyrEQelStDartSpec>);
static_assert(std::is_base_of_v<VyrQelStPartitioningSpec, VyrEQelStBeadAdvSpec>);
static_assert(std::is_base_of_v<VyrEQelStBeadAdvSpec, VyrEQelStHalfBeadAdvSpec>);
static_assert(std::is_base_of_v<VyrQelStPartitioningSpec, VyrEQelStFlangeSpec>);
static_assert(std::is_base_of_v<VyrQelStPartitioningSpec, VyrEQelSt3DHoleSpec>);
static_assert(std::is_base_of_v<VyrQelExtIStSpec, VyrEQelStDiscSpec>);
static_assert(std::is_base_of_v<VyrQelExtIStSpec, VyrEQelStFilletSpec>);
static_assert(!std::is_base_of_v<VyrQelStPatternSpec, VyrEQelStDiscSpec>);
static_assert(!std::is_base_of_v<VyrQelStPatternSpec, VyrEQelStFilletSpec>);

// The variants of a mapped spec come from its late type: every mapped-free late type holds "Free"
// (each loop its own count), exactly the minimal ones hold "Minimal", and the mapped one neither.
bool Holds(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }
// Checked at run time: a search through a string constant is not a constant expression under the
// sanitizers' pointer checks.
TEST(SpecHeaders, AMappedSpecTellsItsVariantsFromItsLateType)
{
  EXPECT_TRUE(Holds(VyrEQelStMappedFreeSpec::kLateType, VyrQelStMappedCircularSpec::kFreeMark));
  EXPECT_TRUE(Holds(VyrEQelStMappedFreeSpec::kMinimalObjLateType, VyrQelStMappedCircularSpec::kFreeMark));
  EXPECT_FALSE(Holds(VyrEQelStMappedFreeSpec::kObjLateType, VyrQelStMappedCircularSpec::kMinimalMark));
  EXPECT_FALSE(Holds(VyrEQelStMappedFreeSpec::kMemoryLateType, VyrQelStMappedCircularSpec::kMinimalMark));
  EXPECT_TRUE(Holds(VyrEQelStMappedFreeSpec::kMinimalLateType, VyrQelStMappedCircularSpec::kMinimalMark));
  EXPECT_TRUE(
      Holds(VyrEQelStMappedFreeSpec::kMinimalMemoryLateType, VyrQelStMappedCircularSpec::kMinimalMark));
  EXPECT_FALSE(Holds(VyrEQelStMappedSpec::kObjLateType, VyrQelStMappedCircularSpec::kFreeMark));
  EXPECT_FALSE(Holds(VyrEQelStMappedSpec::kObjLateType, VyrQelStMappedCircularSpec::kMinimalMark));
}

// The shapes the rules ask the rule set for.
static_assert(VyrEQelStAutoMapRule::kFeatureShape == 4);
static_assert(VyrEQelStBeadRule::kFeatureShape == 3);
static_assert(VyrEQelStDartRule::kFeatureShape == 12);
static_assert(VyrEQelStDiscRule::kFeatureShape == 10);
static_assert(VyrEQelStFilletRibRule::kFeatureShape == 15);
static_assert(VyrEQelStFilletRule::kFeatureShape == 6);
static_assert(VyrEQelStMesh3DHoleRule::kFeatureShape == 7);
static_assert(VyrEQelStMeshFlangeHoleRule::kFeatureShape == 9);
static_assert(VyrEQelStMeshFlangeRule::kFeatureShape == 5);

// Numbers that traces, trials and block records carry.
static_assert(static_cast<int>(VyrEQelStAutoMapSpec::Way::Frontal) == 0);
static_assert(static_cast<int>(VyrEQelStAutoMapSpec::Way::Mapped) == 1);
static_assert(static_cast<int>(VyrEQelStAutoMapSpec::Way::MappedFree) == 2);
static_assert(VyrEQelStAutoMapSpec::kNbWays == 3);
static_assert(static_cast<int>(VyrEQelStFlangeSpec::BlockType::ForcedRow) == 1);
static_assert(static_cast<int>(VyrEQelStFlangeSpec::BlockType::Row) == 2);
static_assert(static_cast<int>(VyrEQelStFlangeSpec::BlockType::Transition) == 3);
static_assert(static_cast<int>(VyrEQelStFlangeSpec::BlockType::NoSpec) == 4);
static_assert(VyrEQelStMesh3DHoleRule::kNbParameters == 11);
}  // namespace

// In spec mode 0 the rule base asks the specs manager for the late type with "Obj" appended, and
// the dictionary holds each spec under its own late types: each rule's type must land on the spec
// that is meant to answer it, and each spec's further late types are its own with "Obj" and
// "_Memory", as the host names them.
TEST(SpecHeaders, EveryRuleSpecTypeLandsOnItsSpecification)
{
  struct Case
  {
    const char* rule;
    std::string_view asked;     // the type the rule creates
    std::string_view answered;  // the late type the spec registers
  };
  const Case cases[] = {
      {"auto-map", VyrEQelStAutoMapRule::kSpecType, VyrEQelStAutoMapSpec::kLateType},
      {"auto-map annulus", VyrEQelStAutoMapRule::kAnnulusSpecType, VyrEQelStMappedFreeSpec::kObjLateType},
      {"bead", VyrEQelStBeadRule::kBeadSpecType, VyrEQelStBeadSpec::kObjLateType},
      {"half-bead", VyrEQelStBeadRule::kHalfBeadSpecType, VyrEQelStHalfBeadSpec::kObjLateType},
      {"advanced bead", VyrEQelStBeadRule::kAdvancedBeadSpecType, VyrEQelStBeadAdvSpec::kObjLateType},
      {"advanced half-bead", VyrEQelStBeadRule::kAdvancedHalfBeadSpecType,
       VyrEQelStHalfBeadAdvSpec::kObjLateType},
      {"dart", VyrEQelStDartRule::kSpecType, VyrEQelStDartSpec::kObjLateType},
      {"disc", VyrEQelStDiscRule::kSpecType, VyrEQelStDiscSpec::kObjLateType},
      {"fillet", VyrEQelStFilletRule::kSpecType, VyrEQelStMappedFreeSpec::kObjLateType},
      {"flange", VyrEQelStMeshFlangeRule::kSpecType, VyrEQelStFlangeSpec::kObjLateType},
      {"flange hole", VyrEQelStMeshFlangeHoleRule::kMappedSpecType, VyrEQelStMappedSpec::kObjLateType},
      {"3D hole wall", VyrEQelStMesh3DHoleRule::kWallSpecType, VyrEQelSt3DHoleSpec::kObjLateType},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.rule);
    EXPECT_TRUE(IsJoined(c.answered, c.asked, "Obj")) << c.asked << " -> " << c.answered;
  }

  struct Family
  {
    std::string_view lateType, obj, memory;
  };
  const Family families[] = {
      {VyrEQelStMappedFreeSpec::kLateType, VyrEQelStMappedFreeSpec::kObjLateType,
       VyrEQelStMappedFreeSpec::kMemoryLateType},
      {VyrEQelStMappedFreeSpec::kMinimalLateType, VyrEQelStMappedFreeSpec::kMinimalObjLateType,
       VyrEQelStMappedFreeSpec::kMinimalMemoryLateType},
      {VyrEQelStMappedSpec::kLateType, VyrEQelStMappedSpec::kObjLateType,
       VyrEQelStMappedSpec::kMemoryLateType},
      {VyrEQelStBeadSpec::kLateType, VyrEQelStBeadSpec::kObjLateType, VyrEQelStBeadSpec::kMemoryLateType},
      {VyrEQelStHalfBeadSpec::kLateType, VyrEQelStHalfBeadSpec::kObjLateType,
       VyrEQelStHalfBeadSpec::kMemoryLateType},
      {VyrEQelStDartSpec::kLateType, VyrEQelStDartSpec::kObjLateType, VyrEQelStDartSpec::kMemoryLateType},
      {VyrEQelStDiscSpec::kLateType, VyrEQelStDiscSpec::kObjLateType, VyrEQelStDiscSpec::kMemoryLateType},
      {VyrEQelStFilletSpec::kLateType, VyrEQelStFilletSpec::kObjLateType,
       VyrEQelStFilletSpec::kMemoryLateType},
      {VyrEQelStFlangeSpec::kLateType, VyrEQelStFlangeSpec::kObjLateType,
       VyrEQelStFlangeSpec::kMemoryLateType},
      {VyrEQelSt3DHoleSpec::kLateType, VyrEQelSt3DHoleSpec::kObjLateType,
       VyrEQelSt3DHoleSpec::kMemoryLateType},
  };
  for (const Family& f : families)
  {
    SCOPED_TRACE(std::string(f.lateType));
    EXPECT_TRUE(IsJoined(f.obj, f.lateType, "Obj"));
    EXPECT_TRUE(IsJoined(f.memory, f.lateType, "_Memory"));
  }
}

// A rule made on a late type with "_Volatile" makes volatile specs: the volatile types are the main
// ones with that suffix, and the default types those with "_Default".
TEST(SpecHeaders, VolatileAndDefaultRuleTypesDeriveFromTheMainOnes)
{
  const std::pair<std::string_view, std::string_view> volatiles[] = {
      {VyrEQelStDartRule::kLateType, VyrEQelStDartRule::kVolatileLateType},
      {VyrEQelStDiscRule::kLateType, VyrEQelStDiscRule::kVolatileLateType},
      {VyrEQelStFilletRule::kLateType, VyrEQelStFilletRule::kVolatileLateType},
      {VyrEQelStFilletRibRule::kLateType, VyrEQelStFilletRibRule::kVolatileLateType},
      {VyrEQelStMesh3DHoleRule::kLateType, VyrEQelStMesh3DHoleRule::kVolatileLateType},
  };
  for (const auto& [main, volatileType] : volatiles)
    EXPECT_TRUE(IsJoined(volatileType, main, "_Volatile")) << volatileType;

  EXPECT_TRUE(IsJoined(VyrEQelStFilletRule::kDefaultLateType, VyrEQelStFilletRule::kLateType, "_Default"));
  EXPECT_TRUE(IsJoined(VyrEQelStBeadRule::kDefaultLateType, VyrEQelStBeadRule::kLateType, "_Default"));
  EXPECT_TRUE(
      IsJoined(VyrEQelStMeshFlangeRule::kDefaultLateType, VyrEQelStMeshFlangeRule::kLateType, "_Default"));
  // The mapped rule upgrades into the fillet rule.
  EXPECT_EQ(std::string_view(VyrEQelStMappedRule::kUpgradeLateType), VyrEQelStFilletRule::kLateType);
}

// Every rule late type of the pattern rules makes its rule class, and every late type of a pattern
// specification, asked of a host object of that type, answers the specification class. The names
// are written out as the hosts and the stored parts spell them.
TEST(SpecHeaders, EveryRuleAndSpecificationLateTypeMakesItsClass)
{
  const std::pair<const char*, const char*> rules[] = {
      {"VyrQelStAutoMapRule", "VyrEQelStAutoMapRule"},
      {"VyrQelStBeadRule", "VyrEQelStBeadRule"},
      {"VyrQelStBeadRule_Default", "VyrEQelStBeadRule"},
      {"VyrQelStDartRule", "VyrEQelStDartRule"},
      {"VyrQelStDartRule_Volatile", "VyrEQelStDartRule"},
      {"VyrQelStDiscRule", "VyrEQelStDiscRule"},
      {"VyrQelStDiscRule_Volatile", "VyrEQelStDiscRule"},
      {"VyrQelStFilletRibRule", "VyrEQelStFilletRibRule"},
      {"VyrQelStFilletRibRule_Volatile", "VyrEQelStFilletRibRule"},
      {"VyrQelStFilletRule", "VyrEQelStFilletRule"},
      {"VyrQelStFilletRule_Default", "VyrEQelStFilletRule"},
      {"VyrQelStFilletRule_Volatile", "VyrEQelStFilletRule"},
      {"VyrQelStMappedRule", "VyrEQelStMappedRule"},
      {"VyrQelStMesh3DHoleRule", "VyrEQelStMesh3DHoleRule"},
      {"VyrQelStMesh3DHoleRule_Volatile", "VyrEQelStMesh3DHoleRule"},
      {"VyrQelStMeshFlangeHoleRule", "VyrEQelStMeshFlangeHoleRule"},
      {"VyrQelStMeshFlangesRule", "VyrEQelStMeshFlangeRule"},
      {"VyrQelStMeshFlangesRule_Default", "VyrEQelStMeshFlangeRule"},
  };
  for (const auto& [lateType, className] : rules)
  {
    SCOPED_TRACE(lateType);
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(std::string(rule->GetImpl()->IsA()), className);
    rule->Release();
  }

  struct Spec
  {
    const char* lateType;
    const char* className;
    const char* method;  // the mesh method the surface report names, or null
  };
  const Spec specs[] = {
      {"VyrQelStudioMappedFreeSpec", "VyrEQelStMappedFreeSpec", "MappedFree"},
      {"VyrQelStudioMappedFreeSpecObj", "VyrEQelStMappedFreeSpec", "MappedFree"},
      {"VyrQelStudioMappedFreeSpec_Memory", "VyrEQelStMappedFreeSpec", "MappedFree"},
      {"VyrQelStudioMappedFreeMinimalSpec", "VyrEQelStMappedFreeSpec", "MappedFree"},
      {"VyrQelStudioMappedFreeMinimalSpecObj", "VyrEQelStMappedFreeSpec", "MappedFree"},
      {"VyrQelStudioMappedFreeMinimalSpec_Memory", "VyrEQelStMappedFreeSpec", "MappedFree"},
      {"VyrQelStudioMappedSpec", "VyrEQelStMappedSpec", nullptr},
      {"VyrQelStudioMappedSpecObj", "VyrEQelStMappedSpec", nullptr},
      {"VyrQelStudioMappedSpec_Memory", "VyrEQelStMappedSpec", nullptr},
      {"VyrQelStAutoMapSpecObj", "VyrEQelStAutoMapSpec", nullptr},
      {"VyrQelStudioBeadSpec", "VyrEQelStBeadSpec", "Bead"},
      {"VyrQelStudioBeadSpecObj", "VyrEQelStBeadSpec", "Bead"},
      {"VyrQelStudioBeadSpec_Memory", "VyrEQelStBeadSpec", "Bead"},
      {"VyrQelStudioHalfBeadSpec", "VyrEQelStHalfBeadSpec", "HalfBead"},
      {"VyrQelStudioHalfBeadSpecObj", "VyrEQelStHalfBeadSpec", "HalfBead"},
      {"VyrQelStudioHalfBeadSpec_Memory", "VyrEQelStHalfBeadSpec", "HalfBead"},
      {"VyrQelStudioBeadAdvSpec", "VyrEQelStBeadAdvSpec", nullptr},
      {"VyrQelStudioBeadAdvSpecObj", "VyrEQelStBeadAdvSpec", nullptr},
      {"VyrQelStudioHalfBeadAdvSpec", "VyrEQelStHalfBeadAdvSpec", nullptr},
      {"VyrQelStudioHalfBeadAdvSpecObj", "VyrEQelStHalfBeadAdvSpec", nullptr},
      {"VyrQelStudioDartSpec", "VyrEQelStDartSpec", "Dart"},
      {"VyrQelStudioDartSpecObj", "VyrEQelStDartSpec", "Dart"},
      {"VyrQelStudioDartSpec_Memory", "VyrEQelStDartSpec", "Dart"},
      {"VyrQelStudioDiscSpec", "VyrEQelStDiscSpec", nullptr},
      {"VyrQelStudioDiscSpecObj", "VyrEQelStDiscSpec", nullptr},
      {"VyrQelStudioDiscSpec_Memory", "VyrEQelStDiscSpec", nullptr},
      {"VyrQelStudioFilletSpec", "VyrEQelStFilletSpec", "Fillet"},
      {"VyrQelStudioFilletSpecObj", "VyrEQelStFilletSpec", "Fillet"},
      {"VyrQelStudioFilletSpec_Memory", "VyrEQelStFilletSpec", "Fillet"},
      {"VyrQelFlangeLocalSpec", "VyrEQelStFlangeSpec", "Flange"},
      {"VyrQelFlangeLocalSpecObj", "VyrEQelStFlangeSpec", "Flange"},
      {"VyrQelFlangeLocalSpec_Memory", "VyrEQelStFlangeSpec", "Flange"},
      {"VyrQelStudio3DHoleSpec", "VyrEQelSt3DHoleSpec", nullptr},
      {"VyrQelStudio3DHoleSpecObj", "VyrEQelSt3DHoleSpec", nullptr},
      {"VyrQelStudio3DHoleSpec_Memory", "VyrEQelSt3DHoleSpec", nullptr},
  };
  for (const Spec& s : specs)
  {
    SCOPED_TRACE(s.lateType);
    auto* host = new VyrObject(s.lateType);
    void* found = nullptr;
    host->QueryInterface(IID_VyrIQelStSpec, &found);
    host->Release();
    auto* spec = static_cast<VyrIQelStSpec*>(found);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(std::string(spec->GetImpl()->IsA()), s.className);
    if (s.method)
    {
      VyrString method;
      spec->GetMeshMethod(method);
      EXPECT_EQ(method.Str(), s.method);
    }
    spec->Release();
  }
}

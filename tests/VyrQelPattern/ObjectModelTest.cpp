// The pattern meshing's classes as the host's object model records them: the late types each rule
// and each specification extends, their dictionary entries, and the specification bases they are
// kinds of.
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
#include "VyrEQelStRule.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStMappedCircularSpec.h"
#include "VyrQelStMappedSpec.h"
#include "VyrQelStPartitioningSpec.h"
#include "VyrQelStPatternSpec.h"
#include "VyrTestObjectModel.h"

#include <gtest/gtest.h>

namespace
{
// Checks, from one table, how the rule and specification classes of pattern meshing are registered
// with the object model. Each table row ties a concrete class to the interface it is reached
// through, its chain of bases, its late types and its creator kind, and a shared helper then
// checks the rows one at a time. The macros below spell out the base chains that several rows have
// in common, so a change in the hierarchy is made in one place. A second loop covers the opposite
// case, four intermediate bases that must have no late type and no dictionary entry for the spec
// interface.
constexpr VyrCreatorKind kBOA = VyrCreatorKind::BOA;

// The studio rule base, a kind of the rule interface alone.
#define VYR_STUDIO_RULE VyrEQelStRule, VyrIQelRule
// The pattern, partitioning and mapped specification bases, each down to the studio's spec interface.
#define VYR_PATTERN_SPEC VyrQelStPatternSpec, VyrQelExtIStSpec, VyrIQelStSpec
// Differs from the pattern chain only in its first class. The commas are part of the expansion, so
// one macro name supplies three template arguments to a row.
#define VYR_PARTITIONING_SPEC VyrQelStPartitioningSpec, VyrQelExtIStSpec, VyrIQelStSpec
// Expands in two steps to four classes: VyrQelStMappedCircularSpec, VyrQelStPatternSpec,
// VyrQelExtIStSpec, VyrIQelStSpec. The mapped free spec uses it as it stands, while the mapped
// spec puts VyrQelStMappedSpec in front and so lists five.
#define VYR_MAPPED_CIRCULAR_SPEC VyrQelStMappedCircularSpec, VYR_PATTERN_SPEC
}  // namespace

// The table holds the classes that can be made by name, and the loop after it holds bases that
// cannot. A new concrete class needs a row here with its complete chain.
TEST(PatternObjectModel, EveryRuleAndSpecIsMadeOnItsLateTypesAsAKindOfItsBases)
{
  // In a row, the first template argument is the class, the second its interface, and the rest its
  // bases from the nearest to the most general, which is why the interface shows up again at the
  // end. The braces list every late type expected for the class, from one for VyrEQelStMappedRule
  // to six for VyrEQelStMappedFreeSpec. Late types can't be derived from the class name:
  // VyrEQelStMeshFlangeRule goes with "VyrQelStMeshFlangesRule", and VyrEQelStFlangeSpec with
  // "VyrQelFlangeLocalSpec". A class that extends another concrete one, as
  // VyrEQelStHalfBeadAdvSpec does VyrEQelStBeadAdvSpec, names it ahead of the shared chain.
  const VyrTestRegistration rows[] = {
      // The feature rules.
      VyrTestRegistrationOf<VyrEQelStAutoMapRule, VyrIQelRule, VYR_STUDIO_RULE>({"VyrQelStAutoMapRule"},
                                                                                kBOA),
      VyrTestRegistrationOf<VyrEQelStMappedRule, VyrIQelRule, VYR_STUDIO_RULE>({"VyrQelStMappedRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStBeadRule, VyrIQelRule, VYR_STUDIO_RULE>(
          {"VyrQelStBeadRule", "VyrQelStBeadRule_Default"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStDartRule, VyrIQelRule, VYR_STUDIO_RULE>(
          {"VyrQelStDartRule", "VyrQelStDartRule_Volatile"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStDiscRule, VyrIQelRule, VYR_STUDIO_RULE>(
          {"VyrQelStDiscRule", "VyrQelStDiscRule_Volatile"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStFilletRule, VyrIQelRule, VYR_STUDIO_RULE>(
          {"VyrQelStFilletRule", "VyrQelStFilletRule_Volatile", "VyrQelStFilletRule_Default"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStFilletRibRule, VyrIQelRule, VYR_STUDIO_RULE>(
          {"VyrQelStFilletRibRule", "VyrQelStFilletRibRule_Volatile"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStMesh3DHoleRule, VyrIQelRule, VYR_STUDIO_RULE>(
          {"VyrQelStMesh3DHoleRule", "VyrQelStMesh3DHoleRule_Volatile"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStMeshFlangeRule, VyrIQelRule, VYR_STUDIO_RULE>(
          {"VyrQelStMeshFlangesRule", "VyrQelStMeshFlangesRule_Default"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStMeshFlangeHoleRule, VyrIQelRule, VYR_STUDIO_RULE>(
          {"VyrQelStMeshFlangeHoleRule"}, kBOA),
      // The pattern specifications.
      VyrTestRegistrationOf<VyrEQelStAutoMapSpec, VyrIQelStSpec, VYR_PATTERN_SPEC>({"VyrQelStAutoMapSpecObj"},
                                                                                   kBOA),
      VyrTestRegistrationOf<VyrEQelStBeadSpec, VyrIQelStSpec, VYR_PATTERN_SPEC>(
          {"VyrQelStudioBeadSpec", "VyrQelStudioBeadSpec_Memory", "VyrQelStudioBeadSpecObj"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStHalfBeadSpec, VyrIQelStSpec, VYR_PATTERN_SPEC>(
          {"VyrQelStudioHalfBeadSpec", "VyrQelStudioHalfBeadSpec_Memory", "VyrQelStudioHalfBeadSpecObj"},
          kBOA),
      VyrTestRegistrationOf<VyrEQelStMappedSpec, VyrIQelStSpec, VyrQelStMappedSpec, VYR_MAPPED_CIRCULAR_SPEC>(
          {"VyrQelStudioMappedSpec", "VyrQelStudioMappedSpecObj", "VyrQelStudioMappedSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStMappedFreeSpec, VyrIQelStSpec, VYR_MAPPED_CIRCULAR_SPEC>(
          {"VyrQelStudioMappedFreeSpec", "VyrQelStudioMappedFreeMinimalSpec", "VyrQelStudioMappedFreeSpecObj",
           "VyrQelStudioMappedFreeMinimalSpecObj", "VyrQelStudioMappedFreeSpec_Memory",
           "VyrQelStudioMappedFreeMinimalSpec_Memory"},
          kBOA),
      // The partitioning specifications.
      VyrTestRegistrationOf<VyrEQelStDartSpec, VyrIQelStSpec, VYR_PARTITIONING_SPEC>(
          {"VyrQelStudioDartSpec", "VyrQelStudioDartSpecObj", "VyrQelStudioDartSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSt3DHoleSpec, VyrIQelStSpec, VYR_PARTITIONING_SPEC>(
          {"VyrQelStudio3DHoleSpec", "VyrQelStudio3DHoleSpecObj", "VyrQelStudio3DHoleSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStFlangeSpec, VyrIQelStSpec, VYR_PARTITIONING_SPEC>(
          {"VyrQelFlangeLocalSpec", "VyrQelFlangeLocalSpecObj", "VyrQelFlangeLocalSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStBeadAdvSpec, VyrIQelStSpec, VYR_PARTITIONING_SPEC>(
          {"VyrQelStudioBeadAdvSpec", "VyrQelStudioBeadAdvSpecObj"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStHalfBeadAdvSpec, VyrIQelStSpec, VyrEQelStBeadAdvSpec,
                            VYR_PARTITIONING_SPEC>(
          {"VyrQelStudioHalfBeadAdvSpec", "VyrQelStudioHalfBeadAdvSpecObj"}, kBOA),
      // Specifications on the spec base straight.
      VyrTestRegistrationOf<VyrEQelStDiscSpec, VyrIQelStSpec, VyrQelExtIStSpec, VyrIQelStSpec>(
          {"VyrQelStudioDiscSpec", "VyrQelStudioDiscSpecObj", "VyrQelStudioDiscSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStFilletSpec, VyrIQelStSpec, VyrQelExtIStSpec, VyrIQelStSpec>(
          {"VyrQelStudioFilletSpec", "VyrQelStudioFilletSpecObj", "VyrQelStudioFilletSpec_Memory"}, kBOA),
  };
  // The array takes its size from its initialiser, so an added row is picked up here without
  // further change.
  for (const VyrTestRegistration& row : rows)
    VyrTestExpectRegistration(row);

  // The bases are never entered in the dictionary on a late type of their own.
  for (VyrMetaClass* base : {VyrQelStPatternSpec::MetaObject(), VyrQelStPartitioningSpec::MetaObject(),
                             VyrQelStMappedCircularSpec::MetaObject(), VyrQelStMappedSpec::MetaObject()})
  {
    // Four bases share the two expectations below, so the trace puts the class name in a failure
    // message. It lasts for one turn of the loop.
    SCOPED_TRACE(base->GetName());
    // Being the base of a registered class must not give a class late types: VyrEQelStMappedSpec
    // has three, yet VyrQelStMappedSpec has to report none. VyrEQelStBeadAdvSpec is not in this
    // loop because, although it serves as a base too, it has late types of its own.
    EXPECT_TRUE(base->GetExtendedTypes().empty());
    // The lookup goes by class and interface together, with the same interface the specification
    // rows use. This is separate from the check above, which reads the list kept by the class and
    // not the dictionary.
    EXPECT_EQ(VyrFillDictionary::Find(base, VyrIQelStSpec::ClassId()), nullptr);
  }
}

// The mesher frame's extensions as the host's object model records them: the late types each one
// extends, the interface and creator of its dictionary entry, and the classes its objects are kinds of.
#include "VyrEQelAdvancedMesherErrorsManager.h"
#include "VyrEQelBoxMesher.h"
#include "VyrEQelCloneMesherMemory.h"
#include "VyrEQelExternalGeometrySpecificationMemory.h"
#include "VyrEQelGeometryLinkMemory.h"
#include "VyrEQelLocalSpecificationADP.h"
#include "VyrEQelLocalSpecificationAccessMemory.h"
#include "VyrEQelMesherAdaptor.h"
#include "VyrEQelOrphanMesherMemory.h"
#include "VyrEQelPartitionHexRulesMesherAdapter.h"
#include "VyrEQelPoly_RulesMesher.h"
#include "VyrEQelRepManagerServicesMemory.h"
#include "VyrEQelRulesParameterAccessMemory.h"
#include "VyrEQelSpecParameterAccess.h"
#include "VyrEQelStudioOfTopMesher.h"
#include "VyrEQelSurfQuadRulesMesherParameterAccess.h"
#include "VyrEQelSurfTriaRulesMesherParameterAccess.h"
#include "VyrEQelSurfaceMesherMemory.h"
#include "VyrEQelSurfaceMesherObj.h"
#include "VyrEQelSurfaceQuadMeshRule.h"
#include "VyrEQelSurfaceQuadQualityRule.h"
#include "VyrEQelSurfaceQuadRulesMesherAdapter.h"
#include "VyrEQelSurfaceQuadRulesMesherMemory.h"
#include "VyrEQelSurfaceRulesMesherAdapter.h"
#include "VyrEQelSurfaceRulesMesherParameterAccess.h"
#include "VyrEQelSurfaceTopologyRule.h"
#include "VyrEQelSurfaceTriaMeshRule.h"
#include "VyrEQelSurfaceTriaQualityRule.h"
#include "VyrEQelSurfaceTriaRulesMesherAdapter.h"
#include "VyrEQelSurfaceTriaRulesMesherMemory.h"
#include "VyrEQelSweep3DRulesMesherAdapter.h"
#include "VyrEQelTetRulesMesherAdapter.h"
#include "VyrEQelTopMesherLocalSpecMemory.h"
#include "VyrEQelZKTImportMesherMemory.h"
#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMesher.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrIQelRule.h"
#include "VyrIQelRulesMesherAdapter.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIMesher.h"
#include "VyrQelExtIMesherParameterAccess.h"
#include "VyrQelExtIRule.h"
#include "VyrQelExtIRulesMesher.h"
#include "VyrQelExtIRulesMesherAdapter.h"
#include "VyrQelGenericMesher.h"
#include "VyrQelQuadQualityRuleADP.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrQelTopologyRuleADP.h"
#include "VyrQelZKTImportMesherImpl.h"
#include "VyrTestObjectModel.h"

#include <gtest/gtest.h>

namespace
{
// Compares two tables of expectations with what the object model has recorded for the mesher
// classes. A row of the first table joins an extension class with its late types, interface and
// creator kind, or holds a plain class with its bases alone; a row of the second joins an
// interface with its name and the text of its identifier. Template helpers turn the class names
// into row values and two expectation helpers do the comparing, so the tests themselves hold only
// data and a loop. Neither test passes anything to the other, so they can run alone or in either
// order.
constexpr VyrCreatorKind kBOA = VyrCreatorKind::BOA;
// In the table below this kind goes with the rows whose interface is VyrIQelMesher and with no
// others; the other extension rows, the studio's included, carry kBOA. The listed classes differ
// in step with it: a kTIE row never names its own interface among the classes its objects are
// kinds of, while many kBOA rows do, as VyrEQelGeometryLinkMemory does with VyrIQelGeometryLink.
// Keep the creator and the class list in agreement when a row changes from one kind to the other.
constexpr VyrCreatorKind kTIE = VyrCreatorKind::TIE;

// The frame's mesher classes, each a kind of the next.
#define VYR_RULES_MESHER \
  VyrQelExtIRulesMesher, VyrQelSurfaceMesherADP, VyrQelGenericMesher, VyrEQelMesherAdaptor
}  // namespace

// Late types are plain strings, so the compiler cannot notice one that is misspelt or dropped;
// this comparison at run time is what ties them to the registrations. Classes and interfaces are
// template arguments instead, so renaming one stops the build until its row is updated. The test
// covers just what the table lists: a new extension needs a row of its own, and an extension put
// on one more late type needs that string added to its existing row.
TEST(MeshersObjectModel, EveryExtensionIsMadeOnItsLateTypesAsAKindOfItsClasses)
{
  // Inside the angle brackets come the extension, its interface, then the classes its objects are
  // kinds of, nearest first. That chain may stop early: the VyrEQelSweep3DRulesMesherAdapter row
  // ends at VyrQelExtIRulesMesherAdapter, while the VyrEQelPartitionHexRulesMesherAdapter row goes
  // on to the interface. VYR_RULES_MESHER expands to four of these arguments, so a mesher with
  // VyrEQelSurfaceMesherMemory before it lists five. A late type may return in several rows, each
  // time with another interface: VyrQelSurfaceRulesMesher_Memory stands in five, for parameter
  // access, adapter, mesher parameter access, mesher and studio.
  const VyrTestRegistration rows[] = {
      // The small mesher types, the rules-mesher adapters of the volume meshers, the geometry links
      // and the accesses.
      VyrTestRegistrationOf<VyrEQelAdvancedMesherErrorsManager, VyrIQelAdvancedMesherErrorsManager,
                            VyrIQelAdvancedMesherErrorsManager>({"VyrQelTopologyMesher"}, kBOA),
      VyrTestRegistrationOf<VyrEQelBoxMesher, VyrIQelMesher, VYR_RULES_MESHER>({"VyrQelBoxMesher"}, kTIE),
      VyrTestRegistrationOf<VyrEQelPoly_RulesMesher, VyrIQelMesher, VYR_RULES_MESHER>(
          {"VyrQelPoly_RulesMesher_Memory"}, kTIE),
      VyrTestRegistrationOf<VyrEQelCloneMesherMemory, VyrIQelMesher, VyrQelExtIMesher>(
          {"VyrQelCloneMesher_Memory"}, kTIE),
      VyrTestRegistrationOf<VyrEQelExternalGeometrySpecificationMemory, VyrIQelLocalSpecificationPrivate,
                            VyrEQelLocalSpecificationADP, VyrIQelLocalSpecificationPrivate>(
          {"VyrQelExternalCurveLocalSpec_Memory", "VyrQelExternalPointLocalSpec_Memory",
           "VyrQelPreserveGeometries_Memory"},
          kBOA),
      VyrTestRegistrationOf<VyrEQelGeometryLinkMemory, VyrIQelGeometryLink, VyrIQelGeometryLink>(
          {"VyrQelGeometryLinkMemory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopMesherLocalSpecMemory, VyrIQelLocalSpecificationPrivate,
                            VyrEQelLocalSpecificationADP>({"VyrQelLocalSpecification_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelPartitionHexRulesMesherAdapter, VyrIQelRulesMesherAdapter,
                            VyrEQelSurfaceQuadRulesMesherAdapter, VyrQelExtIRulesMesherAdapter,
                            VyrIQelRulesMesherAdapter>({"VyrQelPartitionHexMesher"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSweep3DRulesMesherAdapter, VyrIQelRulesMesherAdapter,
                            VyrEQelSurfaceQuadRulesMesherAdapter, VyrQelExtIRulesMesherAdapter>(
          {"VyrQelSweep3DRulesMesher", "VyrQelSweepRulesMesher"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTetRulesMesherAdapter, VyrIQelRulesMesherAdapter,
                            VyrEQelSurfaceTriaRulesMesherAdapter, VyrQelExtIRulesMesherAdapter>(
          {"VyrQel3DRulesMesher", "VyrQel3DRulesMesher_Memory", "VyrQelTetRulesMesher",
           "VyrQelTetRulesMesher_Memory"},
          kBOA),
      VyrTestRegistrationOf<VyrEQelLocalSpecificationAccessMemory, VyrIQelLocalSpecificationAccess,
                            VyrIQelLocalSpecificationAccess>({"VyrQelTopology_Memory", "VyrQelMesher_Memory"},
                                                             kBOA),
      VyrTestRegistrationOf<VyrEQelRepManagerServicesMemory, VyrIQelRepManagerServices,
                            VyrIQelRepManagerServices>({"VyrQelRepManagerServicesMemoryImpl"}, kBOA),
      VyrTestRegistrationOf<VyrEQelRulesParameterAccessMemory, VyrIQelParameterAccess,
                            VyrIQelParameterAccess>(
          {"VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesTopology_Memory",
           "VyrQelSurfTriaMesher_Memory", "VyrQelSurfQuadMesher_Memory", "VyrQel3DRulesMesher_Memory",
           "VyrQel3DRulesTopology_Memory", "VyrQelTetRulesMesher_Memory", "VyrQelTetRulesTopology_Memory"},
          kBOA),
      VyrTestRegistrationOf<VyrEQelOrphanMesherMemory, VyrIQelMesher, VYR_RULES_MESHER>(
          {"VyrQelOrphanRulesMesher_Memory"}, kTIE),

      // The surface meshers: their adapters, parameter accesses, rules, memory meshers and studio.
      VyrTestRegistrationOf<VyrEQelSurfaceQuadRulesMesherAdapter, VyrIQelRulesMesherAdapter,
                            VyrQelExtIRulesMesherAdapter, VyrIQelRulesMesherAdapter>(
          {"VyrQelSurfQuadMesher", "VyrQelSurfQuadMesher_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceTriaRulesMesherAdapter, VyrIQelRulesMesherAdapter,
                            VyrQelExtIRulesMesherAdapter, VyrIQelRulesMesherAdapter>(
          {"VyrQelSurfTriaMesher", "VyrQelSurfTriaMesher_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceRulesMesherAdapter, VyrIQelRulesMesherAdapter,
                            VyrQelExtIRulesMesherAdapter, VyrIQelRulesMesherAdapter>(
          {"VyrQelSurfaceRulesMesher", "VyrQelSurfaceRulesMesher_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfQuadRulesMesherParameterAccess, VyrIQelMesherParameterAccess,
                            VyrQelExtIMesherParameterAccess, VyrIQelMesherParameterAccess>(
          {"VyrQelSurfQuadMesher", "VyrQelSurfQuadMesher_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfTriaRulesMesherParameterAccess, VyrIQelMesherParameterAccess,
                            VyrQelExtIMesherParameterAccess, VyrIQelMesherParameterAccess>(
          {"VyrQelSurfTriaMesher", "VyrQelSurfTriaMesher_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceRulesMesherParameterAccess, VyrIQelMesherParameterAccess,
                            VyrQelExtIMesherParameterAccess, VyrIQelMesherParameterAccess>(
          {"VyrQelSurfaceRulesMesher", "VyrQelSurfaceRulesMesher_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSpecParameterAccess, VyrIQelParameterAccess, VyrIQelParameterAccess>(
          {"VyrQelLocalSpecification", "VyrQelLocalSpecification_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceQuadMeshRule, VyrIQelRule, VyrQelExtIRule, VyrIQelRule>(
          {"VyrQelSurfaceQuadMeshRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceQuadQualityRule, VyrIQelRule, VyrQelQuadQualityRuleADP,
                            VyrQelExtIRule>({"VyrQelSurfaceQuadQualityRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceTriaMeshRule, VyrIQelRule, VyrQelExtIRule>(
          {"VyrQelSurfaceTriaMeshRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceTriaQualityRule, VyrIQelRule, VyrQelExtIRule>(
          {"VyrQelSurfaceTriaQualityRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceTopologyRule, VyrIQelRule, VyrQelTopologyRuleADP, VyrQelExtIRule>(
          {"VyrQelSurfaceTriaTopologyRule", "VyrQelSurfaceQuadTopologyRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceMesherMemory, VyrIQelMesher, VYR_RULES_MESHER>(
          {"VyrQelSurfaceRulesMesher_Memory"}, kTIE),
      VyrTestRegistrationOf<VyrEQelSurfaceQuadRulesMesherMemory, VyrIQelMesher, VyrEQelSurfaceMesherMemory,
                            VYR_RULES_MESHER>({"VyrQelSurfQuadMesher_Memory"}, kTIE),
      VyrTestRegistrationOf<VyrEQelSurfaceTriaRulesMesherMemory, VyrIQelMesher, VyrEQelSurfaceMesherMemory,
                            VYR_RULES_MESHER>({"VyrQelSurfTriaMesher_Memory"}, kTIE),
      VyrTestRegistrationOf<VyrEQelSurfaceMesherObj, VyrIQelMesher, VyrQelGenericMesher,
                            VyrEQelMesherAdaptor>({"VyrQelSurfaceMesherObj"}, kTIE),
      VyrTestRegistrationOf<VyrEQelStudioOfTopMesher, VyrIQelStudio, VyrQelStudioOfMesh>(
          {"VyrQelTopologyMesher", "VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceMesherObj"}, kBOA),
      VyrTestRegistrationOf<VyrEQelZKTImportMesherMemory, VyrIQelMesher, VyrQelZKTImportMesherImpl,
                            VyrEQelMesherAdaptor>({"VyrQelZKTImportMesher_Memory"}, kTIE),

      // The frame's own classes, which no host object is of; those that can stand alone are made.
      VyrTestClassOf<VyrQelGenericMesher, VyrEQelMesherAdaptor>(),
      VyrTestClassOf<VyrQelSurfaceMesherADP, VyrQelGenericMesher, VyrEQelMesherAdaptor>(),
      VyrTestClassOf<VyrQelExtIRulesMesher, VyrQelSurfaceMesherADP, VyrQelGenericMesher>(),
      VyrTestClassOf<VyrQelExtIRulesMesherAdapter, VyrIQelRulesMesherAdapter>(),
      VyrTestClassOf<VyrQelQuadQualityRuleADP, VyrQelExtIRule, VyrIQelRule>(),
      VyrTestClassOf<VyrQelTopologyRuleADP, VyrQelExtIRule, VyrIQelRule>(),
      VyrTestClassOf<VyrQelZKTImportMesherImpl, VyrEQelMesherAdaptor>(),
  };
  // Extension rows and plain class rows share one type, so a single loop serves both, and the rows
  // built by VyrTestClassOf simply bring no late type, interface or creator. The helper returns
  // nothing to test here: even a fatal assertion inside it would leave only the helper, and the
  // loop would go on to the next row. One run can therefore report several wrong rows.
  for (const VyrTestRegistration& row : rows)
    VyrTestExpectRegistration(row);
}

// An identifier is part of the contract between separately built libraries, so a changed digit
// would break callers even though everything here still compiled. Writing the text out again in
// the test makes such a change visible. Both interfaces also serve in the registration table
// above, the errors manager's in one row and the adapter's in six, but that table names them by
// class and so would not show a changed identifier.
TEST(MeshersObjectModel, TheFramesInterfacesHaveTheirIdentifiers)
{
  // The braced list makes temporary rows that live until the loop ends, so binding each by
  // reference is valid. A row pairs the C++ interface, given as the template argument, with two
  // strings that must be kept in step with it by hand: the name, spelt exactly as the class, and
  // the identifier in its braces, in groups of 8, 4, 4, 4 and 12 hexadecimal digits. A further
  // interface is one more row before the closing brace.
  for (const VyrTestInterface& row : {
           VyrTestInterfaceOf<VyrIQelAdvancedMesherErrorsManager>("VyrIQelAdvancedMesherErrorsManager",
                                                                  "{5366571D-9E4D-4489-9AE1-7AC46E1B59D4}"),
           VyrTestInterfaceOf<VyrIQelRulesMesherAdapter>("VyrIQelRulesMesherAdapter",
                                                         "{F2914DBD-2BC9-4900-85E7-C2E169F446C2}"),
       })
    VyrTestExpectInterface(row);
}

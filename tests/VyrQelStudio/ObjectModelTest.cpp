// The studio's classes as the host's object model records them: the late types each extension
// extends, the interface and creator of its dictionary entry, the classes its objects are kinds of,
// and the identifiers of the studio's own interfaces.
#include "VyrEQelStBoundaryLayerSpec.h"
#include "VyrEQelStDistributionSpec.h"
#include "VyrEQelStFreeOptimizationRule.h"
#include "VyrEQelStMapping1DSpec.h"
#include "VyrEQelStMeshAroundHoleRule.h"
#include "VyrEQelStMeshAroundHoleSpec.h"
#include "VyrEQelStMeshAroundOblongHoleRule.h"
#include "VyrEQelStMoveNodeSpec.h"
#include "VyrEQelStNodalDeviationRule.h"
#include "VyrEQelStOpimizeFollowUpBySplitRule.h"
#include "VyrEQelStRule.h"
#include "VyrEQelStSeamWeldSpec.h"
#include "VyrEQelStSeamWeldSpecServices.h"
#include "VyrEQelStSplitRule.h"
#include "VyrEQelStSplitSurfaceLayersRule.h"
#include "VyrEQelStudioOfMeshEdit.h"
#include "VyrEQelStudioOfMeshStream.h"
#include "VyrEQelStudioOfStudio.h"
#include "VyrEQelStudioSpecAlias.h"
#include "VyrEQelStudioSupportManager.h"
#include "VyrEQelSurfaceStRule.h"
#include "VyrEQelTopStPartition0D.h"
#include "VyrEQelTopStPartition1D.h"
#include "VyrEQelTopStPartition2D.h"
#include "VyrEQelTopStPartition3D.h"
#include "VyrEQelTopologyBoundaryMesh.h"
#include "VyrEQelTopologyPartitionManager.h"
#include "VyrIAlias.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelRule.h"
#include "VyrIQelSizeMapManager.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSeamWeldSpecServices.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStreamComponent.h"
#include "VyrIQelStudio.h"
#include "VyrIQelStudioSpecVisuManager.h"
#include "VyrIQelStudioSupportManager.h"
#include "VyrNotification.h"
#include "VyrQelAttribute.h"
#include "VyrQelExtIRule.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelSt1DMesherManager.h"
#include "VyrQelStCaptureSpecManager.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStSpecAttribute.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioPartitionManager.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrTestObjectModel.h"

#include <gtest/gtest.h>

namespace
{
// Creator kind expected of every extension row below. The plain-class rows at the end of the table
// take no creator argument, so this value has no bearing on them. If one extension came to be
// registered with another creator, give its row its own value: changing the constant would alter
// what is expected of all the others.
constexpr VyrCreatorKind kBOA = VyrCreatorKind::BOA;

// Every studio partition answers `IsA` with the partition base's own word, whatever its class.
VyrTestRegistration Partition(VyrTestRegistration row)
{
  // The row comes in by value, so the override touches only this copy, which the caller puts in
  // the table. Rows that aren't wrapped keep the `IsA` word their builder gave them. The wrapper
  // goes round the four partition classes, 0D to 3D; the partition managers are not partitions and
  // stay outside it.
  row.isA = "Partition";
  return row;
}
}  // namespace

// One table drives the whole check. In an extension row the first template argument is the
// extension class, the second the interface of its dictionary entry, and the rest the classes its
// objects must be kinds of, from the nearest base to the interface, which therefore appears twice.
// For example, `VyrEQelStudioOfMeshEdit` is entered under `VyrIQelStudio` and is a kind of
// `VyrQelStudioOfMesh`, `VyrQelStudioBase` and `VyrIQelStudio`. The braces hold the late types it
// extends. A plain-class row has just the class and its kinds.
TEST(StudioObjectModel, EveryExtensionIsMadeOnItsLateTypesAsAKindOfItsClasses)
{
  // Late types are strings, so the compiler catches a misspelt class here but not a misspelt late
  // type; copy them exactly, including `QelStudioOfStudio`, which lacks the usual prefix. A late
  // type may stand in several rows as long as the interface differs: `VyrQelTopology` carries both
  // the boundary mesh and the partition manager, `VyrQelTopologyMesher` the support manager and
  // the stream component, and `VyrQelExternalCurveWeldLocalSpec` the spec and the seam weld
  // services. A new extension needs a row of its own, even on a late type already listed.
  const VyrTestRegistration rows[] = {
      // The partitions of the topological vertex, edge, domain and region.
      Partition(VyrTestRegistrationOf<VyrEQelTopStPartition0D, VyrIQelStPartition, VyrQelExtIStPartition0D,
                                      VyrQelExtIStPartition, VyrIQelStPartition>({"VyrQelTopVertex"}, kBOA)),
      Partition(VyrTestRegistrationOf<VyrEQelTopStPartition1D, VyrIQelStPartition, VyrQelExtIStPartition1D,
                                      VyrQelExtIStPartition, VyrIQelStPartition>({"VyrQelTopEdge"}, kBOA)),
      Partition(VyrTestRegistrationOf<VyrEQelTopStPartition2D, VyrIQelStPartition, VyrQelExtIStPartition2D,
                                      VyrQelExtIStPartition, VyrIQelStPartition>({"VyrQelTopDomain"}, kBOA)),
      Partition(VyrTestRegistrationOf<VyrEQelTopStPartition3D, VyrIQelStPartition, VyrQelExtIStPartition3D,
                                      VyrQelExtIStPartition, VyrIQelStPartition>({"VyrQelTopRegion"}, kBOA)),
      // The topology's views for the studio.
      VyrTestRegistrationOf<VyrEQelTopologyBoundaryMesh, VyrIQelBoundaryMesh, VyrIQelBoundaryMesh>(
          {"VyrQelTopology", "VyrQelTopologyObj", "VyrQelTopology_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologyPartitionManager, VyrIQelStPartitionManager,
                            VyrIQelStPartitionManager>({"VyrQelTopology", "VyrQelTopologyObj",
                                                        "VyrQelTopology_Memory", "VyrQelPartitionHexTopology",
                                                        "VyrQelPartitionHexTopologyObj"},
                                                       kBOA),
      // The specifications; the first five are kinds of the spec interface alone.
      VyrTestRegistrationOf<VyrEQelStDistributionSpec, VyrIQelStSpec, VyrIQelStSpec>(
          {"VyrQelStudioDistributionSpec", "VyrQelStudioDistributionSpecObj",
           "VyrQelStudioDistributionSpecMinimalObj", "VyrQelStudioDistributionSpec_Memory"},
          kBOA),
      VyrTestRegistrationOf<VyrEQelStMoveNodeSpec, VyrIQelStSpec, VyrIQelStSpec>(
          {"VyrQelStudioNodeTransformationSpec", "VyrQelStudioNodeTransformationSpecObj",
           "VyrQelStudioNodeTransformationSpec_Memory"},
          kBOA),
      VyrTestRegistrationOf<VyrEQelStMapping1DSpec, VyrIQelStSpec, VyrIQelStSpec>(
          {"VyrQelStudioPropagationSpec", "VyrQelStudioPropagationSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStBoundaryLayerSpec, VyrIQelStSpec, VyrIQelStSpec>(
          {"VyrQelStudioBoundaryLayerSpec", "VyrQelStudioBoundaryLayerSpecObj",
           "VyrQelStudioBoundaryLayerSpec_Memory"},
          kBOA),
      VyrTestRegistrationOf<VyrEQelStSeamWeldSpec, VyrIQelStSpec, VyrIQelStSpec>(
          {"VyrQelExternalCurveWeldLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStSeamWeldSpecServices, VyrIQelStSeamWeldSpecServices,
                            VyrIQelStSeamWeldSpecServices>({"VyrQelExternalCurveWeldLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStMeshAroundHoleSpec, VyrIQelStSpec, VyrQelExtIStSpec, VyrIQelStSpec>(
          {"VyrQelStudioHoleSpec", "VyrQelStudioHoleSpecObj", "VyrQelStudioHoleSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStudioSpecAlias, VyrIAlias, VyrIAlias>({"VyrQelStudioSpecObj"}, kBOA),
      // The studios and their services.
      VyrTestRegistrationOf<VyrEQelStudioOfStudio, VyrIQelStudio, VyrQelStudioBase, VyrIQelStudio>(
          {"QelStudioOfStudio"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStudioOfMeshEdit, VyrIQelStudio, VyrQelStudioOfMesh, VyrQelStudioBase,
                            VyrIQelStudio>({"VyrQelStudioMeshEdit"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStudioSupportManager, VyrIQelStudioSupportManager,
                            VyrIQelStudioSupportManager>({"VyrQelTopologyMesher"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStudioOfMeshStream, VyrIQelStreamComponent, VyrIQelStreamComponent>(
          {"VyrQelTopologyMesher", "VyrQelSurfaceRulesMesher_Memory"}, kBOA),
      // The rules. The studio rule base and the surface mesher's rule are kinds of the rule interface
      // alone, not of the host's rule base their code derives from; the follow-up rule is a kind of that
      // base too.
      VyrTestRegistrationOf<VyrEQelStSplitRule, VyrIQelRule, VyrEQelStRule, VyrIQelRule>(
          {"VyrQelStSplitRule", "VyrQelStSplitInvalidRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStSplitSurfaceLayersRule, VyrIQelRule, VyrEQelStRule, VyrIQelRule>(
          {"VyrQelStSplitSurfaceLayersRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStFreeOptimizationRule, VyrIQelRule, VyrEQelStRule, VyrIQelRule>(
          {"VyrQelStFreeOptimizationRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStNodalDeviationRule, VyrIQelRule, VyrEQelStRule, VyrIQelRule>(
          {"VyrQelStNodalDeviationRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStOpimizeFollowUpBySplitRule, VyrIQelRule, VyrQelExtIRule, VyrIQelRule>(
          {"VyrQelStOpimizeFollowUpBySplitRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStMeshAroundHoleRule, VyrIQelRule, VyrEQelStRule, VyrIQelRule>(
          {"VyrQelStMeshAroundHoleRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelStMeshAroundOblongHoleRule, VyrIQelRule, VyrEQelStRule, VyrIQelRule>(
          {"VyrQelStMeshAroundOblongHoleRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelSurfaceStRule, VyrIQelRule, VyrIQelRule>({"VyrQelSurfaceMesherRule"},
                                                                            kBOA),
      // Plain classes the studio makes itself.
      VyrTestClassOf<VyrQelStudioOfMesh, VyrQelStudioBase, VyrIQelStudio>(),
      VyrTestClassOf<VyrQelStudioPartitionManager, VyrIQelStPartitionManager>(),
      VyrTestClassOf<VyrQelStudioBoundaryMesh, VyrIQelBoundaryMesh>(),
      VyrTestClassOf<VyrQelSt1DMesherManager>(),
      VyrTestClassOf<VyrQelStSpecsManager>(),
      VyrTestClassOf<VyrQelStCaptureSpecManager>(),
      VyrTestClassOf<VyrQelStFilletSpecManager>(),
      VyrTestClassOf<VyrQelStudioSubsetManager>(),
      VyrTestClassOf<VyrQelStSpecAttribute, VyrQelAttribute>(),
      VyrTestClassOf<VyrQelStModifNotification, VyrNotification>(),
  };
  // The check is a separate function, so even a fatal assertion inside it would return from that
  // call alone and the loop would go on to the next row. One run can thus report several wrong
  // registrations.
  for (const VyrTestRegistration& row : rows)
    VyrTestExpectRegistration(row);
}

// The identifier, not the class name, is what a caller passes when it asks an object for an
// interface, so it is part of the binary contract. Writing the values out a second time here makes
// an accidental edit or a copied identifier show up as a failure. A value in this table should
// change only together with a deliberate change of the interface's own identifier.
TEST(StudioObjectModel, EachInterfaceHasItsIdentifier)
{
  // Each row gives the interface as a type, its name as a string and its identifier as text in the
  // usual form with braces, capitals and hyphens. The type and the string have to be kept in step
  // by hand. Three of these interfaces are also dictionary interfaces in the registration table;
  // `VyrIQelSizeMapManager` and `VyrIQelStudioSpecVisuManager` have no row there, so this is the
  // one place in the test file that checks them.
  const VyrTestInterface rows[] = {
      VyrTestInterfaceOf<VyrIQelBoundaryMesh>("VyrIQelBoundaryMesh",
                                              "{91E7DC4B-1F77-4F51-8FE8-9D0FD349DAFF}"),
      VyrTestInterfaceOf<VyrIQelStudioSupportManager>("VyrIQelStudioSupportManager",
                                                      "{2E7CAEAA-CDCC-4F16-9F92-75581DEE31F5}"),
      VyrTestInterfaceOf<VyrIQelStSeamWeldSpecServices>("VyrIQelStSeamWeldSpecServices",
                                                        "{BB76F7B1-26D2-4C40-9037-2E9F825364BE}"),
      VyrTestInterfaceOf<VyrIQelSizeMapManager>("VyrIQelSizeMapManager",
                                                "{0C1A4560-BB61-4117-9B3B-ABA0373DEFF6}"),
      VyrTestInterfaceOf<VyrIQelStudioSpecVisuManager>("VyrIQelStudioSpecVisuManager",
                                                       "{BAFD8F7A-185C-469B-9E0A-66BF8490048F}"),
  };
  // As with the registrations, the rows are independent of each other and their order carries no
  // meaning.
  for (const VyrTestInterface& row : rows)
    VyrTestExpectInterface(row);
}

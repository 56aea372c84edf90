// Every header of the topology building, grouping and layer compiles with all the others.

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
#include "VyrEQelTopologyStream.h"
#include "VyrEQelTopologySweep3D.h"
#include "VyrQelExtITopology.h"
#include "VyrQelExtITopologySpecification.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTop0DPointOnSupport.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopAccess.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopCaptureEdgeTools.h"
#include "VyrQelTopCapturedEdge.h"
#include "VyrQelTopCurveExplicitation.h"
#include "VyrQelTopDomainPropagator.h"
#include "VyrQelTopEdgePropagator.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopExternalFacesCapture.h"
#include "VyrQelTopFacesClustering.h"
#include "VyrQelTopFacesConnexComponent.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGraph.h"
#include "VyrQelTopGraphArc.h"
#include "VyrQelTopGraphNode.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingContour.h"
#include "VyrQelTopGroupingDomain.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrQelTopInternalCracks.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrTieForwardVyrIQelTopologyEdit.h"

#include <gtest/gtest.h>
#include <type_traits>

// Checks at compile time how the topology components, their specifications and the object
// containers inherit from one another. The conditions are all static_asserts, so a changed base
// class stops this file from compiling, and once it builds the test has nothing left that can fail
// at run time. Both traits need complete class types, so a forward declaration of a derived class
// would not be enough here.
TEST(TopologyLayerHeaders, ComponentsDeriveFromTheirBases)
{
  // The base comes first in is_base_of_v. It also holds for a private or ambiguous base, so it
  // does not prove that a pointer converts implicitly.
  static_assert(std::is_base_of_v<VyrIQelTopology, VyrQelExtITopology>);
  // Together with the assertion above, this makes VyrIQelTopology an indirect base too.
  static_assert(std::is_base_of_v<VyrQelExtITopology, VyrEQelTopologyPartitionHex>);
  static_assert(std::is_base_of_v<VyrQelExtITopology, VyrEQelTopologySweep3D>);
  // Fails if the extension base loses its last pure virtual function, or if VyrEQelTopology is
  // left with one that it does not override.
  static_assert(std::is_abstract_v<VyrQelExtITopology> && !std::is_abstract_v<VyrEQelTopology>);
  static_assert(std::is_base_of_v<VyrQelExtITopologySpecification, VyrEQelTopologySpecProjectCurve>);
  static_assert(std::is_base_of_v<VyrQelListOfTopologicalObject, VyrQelMapOfTopologicalObject>);
  static_assert(std::is_base_of_v<VyrQelListOfTopologicalObject, VyrQelTopFacesConnexComponent>);
  // The 0D class derives from the 1D one, so swapping the arguments would break the build.
  static_assert(std::is_base_of_v<VyrQelTop1DPointOnSupport, VyrQelTop0DPointOnSupport>);
  // Only marks success explicitly; it checks nothing.
  SUCCEED();
}

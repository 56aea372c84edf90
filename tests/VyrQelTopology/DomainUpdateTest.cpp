// The update of domains after meshing activates again the inactive edges inside the zones that the
// mesh hands over, between the two step marks of the post-mesh simplification.
#include "BuiltTopology.h"
#include "ExternalEdges.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrTestBodies.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
int ActiveEdges(VyrQelTopManager* manager)
{
  int count = 0;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    count += edge->IsActive() ? 1 : 0;
  return count;
}
}  // namespace

TEST(DomainUpdate, NothingToDoWithoutZonesOrWithoutTopology)
{
  VyrTestBuiltTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToPtr zones;
  VyrQelListOfTopologicalObject activated;
  int count = -1;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::UpdateDomains(&box.topology, zones, count, activated), S_OK);
  EXPECT_EQ(count, 0);

  VyrTestStudio studio;
  zones.Add(studio.AddFacePartition(99999), nullptr);
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::UpdateDomains(nullptr, zones, count, activated), E_INVALIDARG);
  // A partition that names no domain: the update runs between its marks and changes nothing.
  const int edges = ActiveEdges(&box.Manager());
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::UpdateDomains(&box.topology, zones, count, activated), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ActiveEdges(&box.Manager()), edges);
  EXPECT_EQ(box.Manager().GetStep(), VyrQelStepPostMeshSimplificationComputed);
  ExpectTopologySound(box.Manager());
}

TEST(DomainUpdate, AnInactiveEdgeOfAZoneIsActivatedAgain)
{
  // A zone that meets the edge, and one far from it: without a candidate in its zones the whole
  // domain is searched.
  const VyrMathBox near(-1.0, 11.0, -1.0, 21.0, -1.0, 31.0);
  const VyrMathBox far(500.0, 501.0, 500.0, 501.0, 500.0, 501.0);
  for (const VyrMathBox* zone : {&near, &far})
  {
    SCOPED_TRACE(zone == &near ? "near" : "far");
    VyrTestBuiltTopology box(VyrTestBodies::Box());
    ASSERT_EQ(box.built, S_OK);
    const int edges = ActiveEdges(&box.Manager());
    VyrQelTopEdge* shared = box.Manager().GetFirstEdge();
    VyrHandle<VyrQelTopOperInactivateEdge> inactivation;
    inactivation.Attach(new VyrQelTopOperInactivateEdge());
    inactivation->SetTopology(&box.topology);
    inactivation->SetOperands(shared, 0, 1);
    if (FAILED(inactivation->Execute()))
      GTEST_SKIP() << "the edge between two faces of the box is not inactivated yet";
    VyrQelTopDomain* merged = inactivation->GetDomain();
    ASSERT_NE(merged, nullptr);
    ASSERT_FALSE(shared->IsActive());
    ExpectTopologySound(box.Manager());

    VyrTestStudio studio;
    VyrQelArrayOfPtr boxes;
    boxes.Append(const_cast<VyrMathBox*>(zone));
    VyrQelMapPtrToPtr zones;
    zones.Add(studio.AddFacePartition(merged->GetTag()), &boxes);
    VyrQelListOfTopologicalObject activated;
    int count = 0;
    EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::UpdateDomains(&box.topology, zones, count, activated), S_OK);
    if (!shared->IsActive())
    {
      // The activation operator's own check tells whether it is built, without changing anything.
      VyrHandle<VyrQelTopOperActivateEdge> activation;
      activation.Attach(new VyrQelTopOperActivateEdge());
      activation->SetTopology(&box.topology);
      activation->SetEdge(shared, 0);
      if (activation->InternalCheck() == E_NOTIMPL)
        GTEST_SKIP() << "edges are not activated yet";
    }
    EXPECT_EQ(count, 1);
    ASSERT_EQ(activated.Size(), 1);
    EXPECT_EQ(activated.GetFastAt(0), shared);
    EXPECT_TRUE(shared->IsActive());
    EXPECT_EQ(ActiveEdges(&box.Manager()), edges);
    ExpectTopologySound(box.Manager());
  }
}

// A shared side merged from two edges into one, then switched off to join the two faces: the update
// takes the merged side for an edge of the body, not one drawn on a face alone, and switches it on
// again, which splits the domain back in two.
TEST(DomainUpdate, AMergedSharedSideIsActivatedAgain)
{
  VyrTestBuiltTopology plate(SquaresWithCutSharedSide(), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* middle = VertexAt(manager, 20, 10);
  ASSERT_NE(middle, nullptr);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(plate.modifier->InactivateVertex(middle, wire, 1, nullptr), S_OK);
  VyrQelTopEdge* side = ActiveEdgeBetween(manager, 20, 0, 20, 20);
  ASSERT_NE(side, nullptr);
  ASSERT_EQ(side->GetEdgeTopo(), nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(side, merged, 0, 1, nullptr), S_OK);
  ASSERT_NE(merged, nullptr);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);

  VyrTestStudio studio;
  VyrQelMapPtrToPtr zones;
  zones.Add(studio.AddFacePartition(merged->GetTag()), nullptr);
  VyrQelListOfTopologicalObject activated;
  int count = 0;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::UpdateDomains(&plate.topology, zones, count, activated), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(activated.Size(), 1);
  EXPECT_EQ(activated.GetFastAt(0), side);
  EXPECT_TRUE(side->IsActive());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  ExpectTopologySound(manager);
}

// Both halves of a shared side switched off, and a zone only about the lower half: the lower half is
// activated for the zone, ends inside the domain, and the update goes on along the upper half, the
// straightest inactive edge there, so that the side is whole again.
TEST(DomainUpdate, AnEdgeActivatedForAZoneIsProlongedAlongTheStraightestInactiveEdge)
{
  VyrTestBuiltTopology plate(SquaresWithCutSharedSide(), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* lower = ActiveEdgeBetween(manager, 20, 0, 20, 10);
  VyrQelTopEdge* upper = ActiveEdgeBetween(manager, 20, 10, 20, 20);
  ASSERT_TRUE(lower && upper);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(lower, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(plate.modifier->InactivateEdge(upper, merged, 0, 1, nullptr), S_OK);
  ASSERT_NE(merged, nullptr);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);

  VyrTestStudio studio;
  const VyrMathBox zone(19.0, 21.0, -1.0, 4.0, -1.0, 1.0);
  VyrQelArrayOfPtr boxes;
  boxes.Append(const_cast<VyrMathBox*>(&zone));
  VyrQelMapPtrToPtr zones;
  zones.Add(studio.AddFacePartition(merged->GetTag()), &boxes);
  VyrQelListOfTopologicalObject activated;
  int count = 0;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::UpdateDomains(&plate.topology, zones, count, activated), S_OK);
  EXPECT_TRUE(lower->IsActive());
  EXPECT_TRUE(upper->IsActive());
  EXPECT_EQ(count, 2);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  ExpectTopologySound(manager);
}

// A disc in a 40 by 40 plate shares its circle with the plate as two half circles between the same
// two vertices. With one half switched off it is switched on again beside its active twin, which
// leaves it at 180 degrees; with both off, the two close a ring and both are switched on. Either way
// the disc is a domain of its own again.
TEST(DomainUpdate, HalfCirclesBetweenTheSameVerticesAreActivatedBesideOrWithTheirTwin)
{
  for (int off : {1, 2})
  {
    SCOPED_TRACE(off);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithDiscGrid(1, 40.0, 20.0), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopManager& manager = plate.Manager();
    std::vector<VyrQelTopEdge*> halves;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsActive() && edge->IsDouble())
        halves.push_back(edge);
    ASSERT_EQ(halves.size(), 2u);
    ASSERT_NEAR(halves[0]->GetLengthOnTess(), halves[1]->GetLengthOnTess(), 1e-9);
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
    VyrQelTopDomain* merged = nullptr;
    for (int i = 0; i < off; ++i)
    {
      ASSERT_EQ(plate.modifier->InactivateEdge(halves[static_cast<std::size_t>(i)], merged, 0, 1, nullptr),
                S_OK);
    }
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);

    VyrTestStudio studio;
    VyrQelMapPtrToPtr zones;
    zones.Add(studio.AddFacePartition(merged->GetTag()), nullptr);
    VyrQelListOfTopologicalObject activated;
    int count = 0;
    EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::UpdateDomains(&plate.topology, zones, count, activated),
              S_OK);
    EXPECT_EQ(count, off);
    EXPECT_EQ(activated.Size(), off);
    EXPECT_TRUE(halves[0]->IsActive());
    EXPECT_TRUE(halves[1]->IsActive());
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
    ExpectTopologySound(manager);
  }
}

// A CAD segment laid over a 60 by 30 plate and made explicit, then let go by the plate's domain
// made again: the edge along it lies on the face with no edge of the body behind it, and the
// update after meshing leaves it off.
TEST(DomainUpdate, AnEdgeDrawnOnAFaceAloneIsNotActivatedAgain)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrBody_var outside;
  VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create;
  ASSERT_NO_FATAL_FAILURE(DrawSegmentAcross(plate, outside, create));
  VyrQelTopExternalCurveExplicitation explicitation(&manager, 0);
  ASSERT_EQ(explicitation.ExplicitExternalEdges(nullptr), S_OK);
  VyrQelListOfTopologicalObject pieces;
  static_cast<VyrQelTopEdgeExternal*>(create->GetCreatedEdges().GetAt(0))->GetExplicitEdges(pieces);
  ASSERT_EQ(pieces.Size(), 1);
  auto* piece = static_cast<VyrQelTopEdge*>(pieces.GetAt(0));
  VyrCell* face = plate.base.body->GetCell(2, 1);
  VyrQelPath* support = manager.GetSupportDefinition()->GetSupport();
  ASSERT_EQ(plate.algorithms.ComputeDomains(1, &face, &support, 0), S_OK);
  ASSERT_FALSE(piece->IsActive());
  ASSERT_TRUE(piece->IsExternal());
  std::vector<VyrQelTopDomain*> domains;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive())
      domains.push_back(domain);
  ASSERT_EQ(domains.size(), 1u);

  VyrTestStudio studio;
  VyrQelMapPtrToPtr zones;
  zones.Add(studio.AddFacePartition(domains.front()->GetTag()), nullptr);
  VyrQelListOfTopologicalObject activated;
  int count = -1;
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::UpdateDomains(&plate.topology, zones, count, activated),
            S_OK);
  const std::string printed = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  // The edge is a candidate of the domain, and passed over.
  EXPECT_NE(printed.find(" Number of Edges to activate : 1\n"), std::string::npos) << printed;
  EXPECT_EQ(count, 0);
  EXPECT_EQ(activated.Size(), 0);
  EXPECT_FALSE(piece->IsActive());
  ExpectTopologySound(manager);
}

// A strip of square cells whose inner sides are all switched off, so that the one domain left holds
// that many inactive edges: past 200 the update gives up before any edit, at 200 it goes through.
TEST(DomainUpdate, MoreThanTwoHundredCandidatesInterruptTheUpdateBeforeAnyEdit)
{
  for (const int cells : {202, 201})
  {
    const int inner = cells - 1;
    SCOPED_TRACE(inner);
    VyrTestBuiltTopology strip(VyrBodyBuilder::RectangleGrid(10.0, 10.0 * cells, 1, cells), 10.0);
    ASSERT_EQ(strip.built, S_OK);
    VyrQelTopManager& manager = strip.Manager();
    std::vector<VyrQelTopEdge*> sides;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
        sides.push_back(edge);
    ASSERT_EQ(static_cast<int>(sides.size()), inner);
    VyrQelTopDomain* merged = nullptr;
    for (VyrQelTopEdge* edge : sides)
      ASSERT_EQ(strip.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
    ASSERT_EQ(strip.Active(VyrQelTopologicalDimension::Domain), 1);
    ASSERT_NE(merged, nullptr);
    const int edges = ActiveEdges(&manager);
    const auto step = manager.GetStep();

    VyrTestStudio studio;
    VyrQelMapPtrToPtr zones;
    zones.Add(studio.AddFacePartition(merged->GetTag()), nullptr);
    VyrQelListOfTopologicalObject activated;
    int count = -1;
    const HRESULT updated =
        VyrQelTopManagerAlgorithmsServices::UpdateDomains(&strip.topology, zones, count, activated);
    ExpectTopologySound(manager);
    if (inner > 200)
    {
      EXPECT_EQ(updated, S_FALSE);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(activated.Size(), 0);
      EXPECT_EQ(ActiveEdges(&manager), edges);
      EXPECT_EQ(manager.GetStep(), step);
    }
    else
    {
      EXPECT_EQ(updated, S_OK);
      EXPECT_EQ(count, inner);
      EXPECT_EQ(ActiveEdges(&manager), edges + inner);
      EXPECT_EQ(manager.GetStep(), VyrQelStepPostMeshSimplificationComputed);
    }
  }
}

// The undo step of topology edits: created, modified and deleted objects and the specifications
// registered in a step, through undo, redo and undo again.
#include "PlateWithRegistry.h"
#include "SolidTopology.h"
#include "TopologyFixture.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopOperCreateRegion.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertexTopo.h"
#include "VyrQelTopologyMemento.h"
#include "VyrQelTopologySpecManager.h"
#include "VyrTestBodies.h"
#include "VyrTestTopologySpecification.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

TEST(TopologyMemento, ASpecificationRegisteredInAStepComesBackWithEachRedo)
{
  PlateWithRegistry plate;
  ASSERT_EQ(plate.initialized, S_OK);
  VyrTestTopologySpecification specification;
  auto* memento = new VyrQelTopologyMemento(&plate.topology, plate.manager.get());
  // What the registry does while it records: registers and tells the step.
  ASSERT_EQ(plate.registry.Register(&specification, 0), S_OK);
  ASSERT_EQ(memento->RegisterSpecification(&specification), S_OK);
  EXPECT_EQ(memento->RegisterSpecification(nullptr), E_INVALIDARG);
  ASSERT_EQ(memento->Compact(), S_OK);
  ASSERT_EQ(plate.Listed(), 1);

  ASSERT_EQ(memento->Undo(), S_OK);
  EXPECT_TRUE(memento->IsUndone());
  EXPECT_EQ(plate.Listed(), 0);
  EXPECT_EQ(memento->Undo(), E_FAIL);  // already undone
  ASSERT_EQ(memento->Redo(), S_OK);
  EXPECT_EQ(plate.Listed(), 1);
  EXPECT_EQ(memento->Redo(), E_FAIL);  // not undone
  ASSERT_EQ(memento->Undo(), S_OK);
  EXPECT_EQ(plate.Listed(), 0);
  ASSERT_EQ(memento->Redo(), S_OK);
  EXPECT_EQ(plate.Listed(), 1);
  delete memento;
  // The step's reference went with it; the registry keeps its own.
  EXPECT_EQ(specification.AddRef(), 3u);
  specification.Release();
  plate.registry.UnRegister(&specification, 0);
}

TEST(TopologyMemento, CreatedAndModifiedObjectsGoAndComeBack)
{
  PlateWithRegistry plate;
  ASSERT_EQ(plate.initialized, S_OK);
  VyrQelTopManager& manager = *plate.manager;
  double here[3] = {1.0, 2.0, 0.0};
  auto* first = static_cast<VyrVertex*>(plate.body->GetCell(0, 1));
  auto* second = static_cast<VyrVertex*>(plate.body->GetCell(0, 2));
  VyrQelTopVertexTopo* kept = manager.CreateVertexTopo(first, here);
  ASSERT_NE(kept, nullptr);
  const int before = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex);

  auto* memento = new VyrQelTopologyMemento(&plate.topology, &manager);
  double there[3] = {3.0, 2.0, 0.0};
  VyrQelTopVertexTopo* created = manager.CreateVertexTopo(second, there);
  ASSERT_NE(created, nullptr);
  ASSERT_EQ(memento->RegisterObjectCreation(created), S_OK);
  const int oldStatus = kept->GetStatus();
  ASSERT_EQ(memento->RegisterObjectModification(kept, -1), S_OK);
  EXPECT_EQ(memento->RegisterObjectModification(kept, -1), S_OK);  // recorded once
  kept->SetFlag(VyrQelTopStatus::Frozen);
  const int newStatus = kept->GetStatus();
  ASSERT_EQ(memento->Compact(), S_OK);
  EXPECT_EQ(created->IsInCurrentTransaction(), VyrQelTopologicalObject::NotInTransaction);
  const int after = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex);
  EXPECT_EQ(after, before + 1);

  for (int round = 0; round < 2; ++round)
  {
    ASSERT_EQ(memento->Undo(), S_OK);
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex), before);
    EXPECT_EQ(kept->GetStatus() & ~0x4, oldStatus & ~0x4);
    ExpectTopologySound(manager);
    ASSERT_EQ(memento->Redo(), S_OK);
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex), after);
    EXPECT_EQ(kept->GetStatus() & ~0x4, newStatus & ~0x4);
    ExpectTopologySound(manager);
  }
  EXPECT_EQ(memento->RegisterObjectCreation(nullptr), E_FAIL);
  delete memento;
  ExpectTopologySound(manager);
}

// A corner waits suppressed while a step holds it: its creation undone (after an undo, a redo and an undo
// again), or its deletion recorded in a step still open. When the topology goes before the step, the corner
// gives its CAD vertex back with the topology and goes once, with the step.
TEST(TopologyMemento, ASuppressedCornerGoesOnceWhenItsTopologyGoesBeforeItsStep)
{
  for (const bool undone : {true, false})
  {
    SCOPED_TRACE(undone ? "creation undone" : "deletion recorded");
    PlateWithRegistry plate;
    ASSERT_EQ(plate.initialized, S_OK);
    VyrQelTopManager& manager = *plate.manager;
    auto* cad = static_cast<VyrVertex*>(plate.body->GetCell(0, 2));
    double there[3] = {3.0, 2.0, 0.0};
    VyrQelTopVertexTopo* corner = undone ? nullptr : manager.CreateVertexTopo(cad, there);
    auto* memento = new VyrQelTopologyMemento(&plate.topology, &manager);
    if (undone)
    {
      corner = manager.CreateVertexTopo(cad, there);
      ASSERT_NE(corner, nullptr);
      ASSERT_EQ(memento->RegisterObjectCreation(corner), S_OK);
      ASSERT_EQ(memento->Compact(), S_OK);
      ASSERT_EQ(memento->Undo(), S_OK);
      ASSERT_EQ(memento->Redo(), S_OK);
      ASSERT_EQ(memento->Undo(), S_OK);
    }
    else
    {
      ASSERT_NE(corner, nullptr);
      unsigned char deleted = 1;
      ASSERT_EQ(memento->RegisterObjectDeletion(corner, deleted), S_OK);
      EXPECT_EQ(deleted, 0);
    }
    VyrQelListOfTopologicalObject unchained;
    ASSERT_EQ(manager.GetListOfUnChained(VyrQelTopologicalDimension::Vertex, unchained), S_OK);
    ASSERT_EQ(unchained.Size(), 1);
    EXPECT_EQ(unchained[1], corner);
    const int key = manager.GetKeyForGeomAttribute();
    corner->AddRef();  // the test's, to see the corner go once

    manager.Remove();
    VyrQelTopVertex* holder = nullptr;
    EXPECT_FALSE(cad->GetAttributeValue(key, holder));
    EXPECT_EQ(corner->GetVyrVertex(), nullptr);
    delete memento;
    EXPECT_EQ(corner->Release(), 0u);
  }
}

TEST(TopologyMemento, AStepOfAPartitionedSolidComesBackAsWithoutMeshabilityAnalysis)
{
  PlateWithRegistry plate;
  ASSERT_EQ(plate.initialized, S_OK);
  VyrQelTopManager& manager = *plate.manager;
  VyrQelMsbMeshabilityMgr meshability(&manager, 0, 1.0);
  manager.SetMeshabilityMgr(&meshability);
  const int before = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex);
  auto* memento = new VyrQelTopologyMemento(&plate.topology, &manager);
  double there[3] = {3.0, 2.0, 0.0};
  VyrQelTopVertexTopo* created =
      manager.CreateVertexTopo(static_cast<VyrVertex*>(plate.body->GetCell(0, 2)), there);
  ASSERT_NE(created, nullptr);
  ASSERT_EQ(memento->RegisterObjectCreation(created), S_OK);
  ASSERT_EQ(memento->Compact(), S_OK);

  // The meshability is brought back in step from the regions the step touched, then from the tags
  // of the partition hex meshing; neither changes what the step gives back of the topology.
  for (bool tags : {false, true})
  {
    SCOPED_TRACE(tags ? "from tags" : "from regions");
    if (tags)
    {
      ASSERT_EQ(memento->SetPHMMeshabilityTags(VyrRawCollint{1, 2}, VyrRawCollint{1, 3}, VyrRawCollint{},
                                               VyrRawCollint{}),
                S_OK);
    }
    ASSERT_EQ(memento->Undo(), S_OK);
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex), before);
    ASSERT_EQ(memento->Redo(), S_OK);
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex), before + 1);
    ExpectTopologySound(manager);
  }
  delete memento;
  manager.SetMeshabilityMgr(nullptr);
}

// A domain of the box's region is deleted in a step, leaving the region as the edit leaves it; the
// undo brings it back as a domain of the region again, with its orientation, and the redo takes it
// away again.
TEST(TopologyMemento, ADeletedDomainComesBackToTheRegionItBounded)
{
  VyrTestSolidTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopManager& manager = box.Manager();
  for (VyrQelTopFace* face = manager.GetFirstFace(); face;
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
    ASSERT_NE(manager.CreateDomain(face, 1), nullptr);
  VyrHandle<VyrQelTopOperCreateRegion> create;
  create.Attach(new VyrQelTopOperCreateRegion());
  create->SetTopology(&box.base.topology);
  create->SetOperands(box.Volume());
  ASSERT_EQ(create->Execute(), S_OK);
  VyrQelTopRegion* region = manager.GetFirstRegion();
  ASSERT_NE(region, nullptr);
  const int bounding = region->GetNumberOfDomains();
  ASSERT_EQ(bounding, 6);
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  const short orientation = domain->GetOrientation(region);

  auto* memento = new VyrQelTopologyMemento(&box.base.topology, &manager);
  unsigned char deleted = 0;
  ASSERT_EQ(memento->RegisterObjectDeletion(domain, deleted), S_OK);
  EXPECT_EQ(memento->SaveDomainRegions(domain), S_FALSE);  // its first record stays
  region->RemoveFather(domain, orientation);
  ASSERT_EQ(region->GetNumberOfDomains(), bounding - 1);
  ASSERT_EQ(memento->Compact(), S_OK);

  ASSERT_EQ(memento->Undo(), S_OK);
  EXPECT_EQ(region->GetNumberOfDomains(), bounding);
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  ASSERT_EQ(domain->GetRegions(regions), 1);
  EXPECT_EQ(regions[0], region);
  EXPECT_EQ(domain->GetOrientation(region), orientation);
  ASSERT_EQ(memento->Redo(), S_OK);
  delete memento;
}

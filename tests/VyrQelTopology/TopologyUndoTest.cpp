// Undo and redo of topology edits made through the modifier while undo is active: the edits of a
// step reach the step's memento through the topology manager, and undo, redo and undo again give
// back the topology exactly as it was before and after the step.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "PlateWithRegistry.h"
#include "SolidTopology.h"
#include "UndoScope.h"
#include "VyrTestBodies.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelLocalSpecificationADP.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMementoFactory.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMementoServices.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperCreateRegion.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyMemento.h"
#include "VyrQelTopologySpecManager.h"
#include "VyrTestMeshPart.h"
#include "VyrTestTopologySpecification.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace
{
// What a topology is made of, object by object: the status word (without the bit that marks an
// object as touched by an edit, and on edges without the bit that says their tangency angles are
// cached, which depend on the faces alone) of every chained vertex, edge and domain, by stream
// number; and the operator store's record count, last record and highest stream number.
struct Snapshot
{
  std::map<std::tuple<int, unsigned>, int> statuses;
  std::uint32_t records = 0;
  std::uint32_t maxStreamNumber = 0;
  const void* lastRecord = nullptr;

  bool operator==(const Snapshot&) const = default;
};

template <class Object>
void Take(Snapshot& snapshot, int kind, Object* first, int cached = 0)
{
  constexpr int kModified = 0x4;
  for (VyrQelTopologicalObject* object = first; object; object = object->GetNext())
    snapshot.statuses[{kind, *object->GetStreamNumber()}] = object->GetStatus() & ~(kModified | cached);
}

Snapshot Take(VyrQelTopManager& manager)
{
  Snapshot snapshot;
  Take(snapshot, 0, manager.GetFirstVertex());
  Take(snapshot, 1, manager.GetFirstEdge(), static_cast<int>(VyrQelTopEdgeTopoStatus::TangencyAnglesComputed));
  Take(snapshot, 2, manager.GetFirstDomain());
  if (VyrQelTopOperatorManager* store = manager.GetOperatorManager())
  {
    snapshot.records = store->GetRecordCount();
    snapshot.maxStreamNumber = store->GetMaxStreamNumber();
    snapshot.lastRecord = store->GetLastRecord();
  }
  return snapshot;
}

// An active edge between the two faces of the plate (two uses).
VyrQelTopEdge* InnerEdge(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
      return edge;
  return nullptr;
}

// An active edge on the boundary of the plate (one use) other than the given one.
VyrQelTopEdge* BoundaryEdge(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 1)
      return edge;
  return nullptr;
}

// The built plate made one domain: its inner edge, returned, is inactivated.
void PlateMadeOneDomain(VyrTestBuiltTopology& plate, VyrQelTopEdge*& inner)
{
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  inner = InnerEdge(plate.Manager());
  ASSERT_NE(inner, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
}

}  // namespace

TEST(TopologyUndo, UndoRedoAndUndoAgainRestoreACutAndAnInactivationExactly)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  // The cut operator reaches the modifier through the manager's own topology.
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  const VyrTestUndoScope undo(plate.Manager(), &plate.topology);
  ASSERT_TRUE(manager.IsUndoActive());
  EXPECT_EQ(manager.GetCurrentMemento(), nullptr);  // no step open

  const Snapshot before = Take(manager);
  const int domains = plate.Active(VyrQelTopologicalDimension::Domain);
  const int vertices = plate.Active(VyrQelTopologicalDimension::Vertex);
  ASSERT_EQ(domains, 2);

  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_NE(manager.GetCurrentMemento(), nullptr);
  // A cut in the middle of a boundary edge creates a vertex and two edges.
  VyrQelTopEdge* boundary = BoundaryEdge(manager);
  ASSERT_NE(boundary, nullptr);
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  ASSERT_EQ(plate.modifier->CutEdgeOrBetter(boundary, 0.5, 1e-3, vertex, first, second, kind), 0);
  ASSERT_NE(vertex, nullptr);
  // The inner edge goes: the two domains merge into one.
  VyrQelTopEdge* inner = InnerEdge(manager);
  ASSERT_NE(inner, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectTopologySound(manager);
  const Snapshot after = Take(manager);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  ASSERT_NE(after, before);
  EXPECT_GT(after.records, before.records);
  EXPECT_GT(after.maxStreamNumber, before.maxStreamNumber);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(Take(manager), before);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), domains);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices);
  EXPECT_TRUE(inner->IsActive());

  ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(Take(manager), after);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(Take(manager), before);

  // The edits can be made again on the restored topology, and undone in their turn.
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(Take(manager), before);
}

// Switching a domain off takes External from its own edges and from the corners only they met
// at; undo gives every one of them back.
TEST(TopologyUndo, UndoOfADomainSwitchedOffGivesItsEdgesAndCornersBackTheirStatus)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  const VyrTestUndoScope undo(plate.Manager(), &plate.topology);
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  const Snapshot before = Take(manager);

  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(plate.modifier->ModifyDomainActivity(domain, 0), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  int externalVertices = 0;
  for (VyrQelTopologicalObject* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
    externalVertices += vertex->HasStatus(VyrQelTopStatus::External) ? 1 : 0;
  ASSERT_EQ(externalVertices, 4);  // the ends of the shared edge and the other domain's corners

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(Take(manager), before);
  EXPECT_TRUE(domain->IsActive());
}

// Activating the inner edge of a plate made one domain cuts the domain in two; the copy of the
// domain that the step makes is cut in its turn, and undo and redo take it with them.
TEST(TopologyUndo, UndoOfAnActivationThatSplitsADomainLeavesNoDomainBehind)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  VyrQelTopEdge* inner = nullptr;
  ASSERT_NO_FATAL_FAILURE(PlateMadeOneDomain(plate, inner));
  VyrQelTopManager& manager = plate.Manager();

  const VyrTestUndoScope undo(plate.Manager(), &plate.topology);
  const Snapshot before = Take(manager);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(plate.modifier->ActivateEdge(inner, 0), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  const Snapshot after = Take(manager);

  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(Take(manager), before);
    EXPECT_FALSE(inner->IsActive());
    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(Take(manager), after);
  }

  // Undone once more, the edge can be activated again: the domains it makes take fresh numbers
  // that no object left behind holds.
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(plate.modifier->ActivateEdge(inner, 0), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(Take(manager), before);
}

// The operator told to record for undo registers the edge, its ends and its domains itself: the
// step it ran in is undone to the single domain and redone to the two.
TEST(TopologyUndo, AnActivationRecordedByItsOperatorIsUndoneAndRedone)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  VyrQelTopEdge* inner = nullptr;
  ASSERT_NO_FATAL_FAILURE(PlateMadeOneDomain(plate, inner));
  VyrQelTopManager& manager = plate.Manager();

  const VyrTestUndoScope undo(plate.Manager(), &plate.topology);
  const Snapshot before = Take(manager);
  VyrHandle<VyrQelTopOperActivateEdge> activate;
  activate.Attach(new VyrQelTopOperActivateEdge());
  activate->SetTopology(&plate.topology);
  activate->SetEdge(inner, 1);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(activate->Execute(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_TRUE(inner->IsActive());
  const Snapshot after = Take(manager);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(Take(manager), before);
  EXPECT_FALSE(inner->IsActive());
  ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(Take(manager), after);
}

TEST(TopologyUndo, WithoutOpenStepTheManagerRecordsNothing)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* inner = InnerEdge(manager);
  ASSERT_NE(inner, nullptr);
  // No factory: nothing to tell.
  EXPECT_EQ(manager.RegisterObjectModification(inner, -1), S_FALSE);
  EXPECT_EQ(manager.RegisterObjectCreation(nullptr, -1), E_FAIL);
  const VyrTestUndoScope undo(plate.Manager(), &plate.topology);
  // A factory but no open step: still nothing recorded, and no history left behind.
  EXPECT_EQ(manager.RegisterObjectModification(inner, -1), S_FALSE);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  EXPECT_EQ(VyrQelMementoServices::GetNumberOfUndoSteps(), 0);
  EXPECT_EQ(VyrQelMementoServices::Undo(), S_FALSE);
  ExpectTopologySound(manager);
}

// The region made of a volume while a step is open goes with the step's undo and comes back with
// its redo.
TEST(TopologyUndo, ARegionMadeInAStepGoesWithUndoAndComesBackWithRedo)
{
  VyrTestSolidTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopManager& manager = box.Manager();
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    ASSERT_NE(manager.CreateDomain(face, 1), nullptr);
  VyrHandle<VyrQelTopOperCreateRegion> create;
  create.Attach(new VyrQelTopOperCreateRegion());
  create->SetTopology(&box.base.topology);
  create->SetOperands(box.Volume());

  const VyrTestUndoScope undo(manager, &box.base.topology);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(create->Execute(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ASSERT_EQ(manager.GetNumberOfRegion(), 1);
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(manager.GetNumberOfRegion(), 0);
  ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
  EXPECT_EQ(manager.GetNumberOfRegion(), 1);
}

// While undo is active, a vertex placed on a domain goes on a new domain made from it, so that the
// step can give the old domain back.
TEST(TopologyUndo, AVertexPlacedOnADomainUnderUndoGoesOnANewDomainThatUndoTakesBack)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  const double at[3] = {20.0, 15.0, 0.0};

  const VyrTestUndoScope undo(plate.Manager(), &plate.topology);
  ASSERT_TRUE(manager.IsUndoActive());
  const Snapshot before = Take(manager);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopDomain* holding = nullptr;
  ASSERT_EQ(plate.modifier->CreateVertexOnFace(domain, at, vertex, holding), S_OK);
  ASSERT_NE(vertex, nullptr);
  ASSERT_NE(holding, nullptr);
  EXPECT_NE(holding, domain);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_NE(Take(manager), before);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(Take(manager), before);
}

TEST(TopologyUndo, ASpecificationRegisteredInAStepGoesWithUndoAndComesBackWithRedo)
{
  PlateWithRegistry plate;
  ASSERT_EQ(plate.initialized, S_OK);
  VyrQelTopManager& manager = *plate.manager;
  VyrTestTopologySpecification specification;
  std::optional<VyrTestUndoScope> undo(std::in_place, manager, &plate.topology);

  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(plate.registry.Register(&specification, 1), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_EQ(specification.registered, 1);
  ASSERT_EQ(plate.Listed(), 1);
  for (int round = 0; round < 2; ++round)
  {
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_EQ(plate.Listed(), 0);
    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    EXPECT_EQ(plate.Listed(), 1);
  }
  // The replays are not recorded again, nor told to the specification.
  EXPECT_EQ(specification.registered, 1);
  EXPECT_EQ(specification.unregistered, 0);
  ExpectTopologySound(manager);

  // A later step takes the specification out: undo gives it back, redo takes it out again.
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(plate.registry.UnRegister(&specification, 1), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ASSERT_EQ(plate.Listed(), 0);
  for (int round = 0; round < 2; ++round)
  {
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_EQ(plate.Listed(), 1);
    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    EXPECT_EQ(plate.Listed(), 0);
  }
  EXPECT_EQ(specification.unregistered, 1);
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(plate.Listed(), 1);

  undo.reset();
  plate.registry.UnRegister(&specification, 0);
}

TEST(SpecificationRegistry, UpdateWantsAManagerWithSpecificationsAndForEntriesAMeshPart)
{
  VyrQelTopologySpecManager unbound;
  EXPECT_EQ(unbound.Update(0), E_UNEXPECTED);
  PlateWithRegistry plate;
  ASSERT_EQ(plate.initialized, S_OK);
  // Nothing listed: nothing to apply, with or without reset.
  EXPECT_EQ(plate.registry.Update(0), S_OK);
  EXPECT_EQ(plate.registry.Update(1), S_OK);
  // An entry needs the mesh part its specification belongs to; this topology has none.
  VyrTestTopologySpecification specification;
  ASSERT_EQ(plate.registry.Register(&specification, 0), S_OK);
  EXPECT_EQ(plate.registry.Update(0), E_UNEXPECTED);
  EXPECT_EQ(specification.registered, 0);  // registered without recording: not told
  plate.registry.UnRegister(&specification, 0);
  EXPECT_EQ(plate.Listed(), 0);
}

namespace
{
// A topology specification that is also a local specification of the host, counting its
// applications; its local side carries the applied mark.
class LocalTopologySpecification : public VyrTestTopologySpecification
{
public:
  ~LocalTopologySpecification() override { local->Release(); }
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelLocalSpecificationPrivate)
    {
      local->AddRef();
      *out = static_cast<VyrIQelLocalSpecificationPrivate*>(local);
      return S_OK;
    }
    return VyrTestTopologySpecification::QueryInterface(iid, out);
  }
  HRESULT Apply() override
  {
    ++applied;
    return applyResult;
  }
  HRESULT PostApply() override
  {
    ++postApplied;
    return S_OK;
  }

  VyrEQelLocalSpecificationADP* local = new VyrEQelLocalSpecificationADP();
  HRESULT applyResult = S_OK;
  int applied = 0;
  int postApplied = 0;
};
}  // namespace

// Update applies what is not applied yet and marks it applied, then lets every applied entry finish;
// with reset it applies everything again. A failed application, or an entry that is no local
// specification, makes the update fail without stopping the others.
TEST(SpecificationRegistry, UpdateAppliesWhatIsNotAppliedAndWithResetEverything)
{
  VyrTestMeshPart part("plate");
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 1, 1), 5.0, part.part);
  ASSERT_EQ(plate.built, S_OK);
  ASSERT_NE(plate.Manager().GetMeshPart(), nullptr);
  VyrQelTopologySpecManager registry;
  ASSERT_EQ(registry.Initialize(&plate.Manager()), S_OK);
  LocalTopologySpecification fresh;
  LocalTopologySpecification done;
  done.local->SetUpToDate(1);
  ASSERT_EQ(registry.Register(&fresh, 0), S_OK);
  ASSERT_EQ(registry.Register(&done, 0), S_OK);

  EXPECT_EQ(registry.Update(0), S_OK);
  EXPECT_EQ(fresh.applied, 1);
  EXPECT_EQ(done.applied, 0);
  EXPECT_EQ(fresh.local->IsUpToDate(), 1);
  EXPECT_EQ(fresh.postApplied, 1);
  EXPECT_EQ(done.postApplied, 1);

  EXPECT_EQ(registry.Update(0), S_OK);  // all applied: nothing to apply again
  EXPECT_EQ(fresh.applied, 1);
  EXPECT_EQ(registry.Update(1), S_OK);
  EXPECT_EQ(fresh.applied, 2);
  EXPECT_EQ(done.applied, 1);

  // A failed application still counts as applied, and the other entries go on.
  fresh.applyResult = E_FAIL;
  EXPECT_EQ(registry.Update(1), E_FAIL);
  EXPECT_EQ(fresh.applied, 3);
  EXPECT_EQ(done.applied, 2);
  EXPECT_EQ(fresh.local->IsUpToDate(), 1);
  EXPECT_EQ(fresh.postApplied, 4);
  fresh.applyResult = S_OK;

  // An entry that is no local specification is a failure; the local ones are still applied.
  VyrTestTopologySpecification plain;
  ASSERT_EQ(registry.Register(&plain, 0), S_OK);
  EXPECT_EQ(registry.Update(1), E_FAIL);
  EXPECT_EQ(fresh.applied, 4);
  EXPECT_EQ(done.applied, 3);
  for (VyrIQelTopologySpecification* specification :
       std::initializer_list<VyrIQelTopologySpecification*>{&plain, &fresh, &done})
    registry.UnRegister(specification, 0);
}

TEST(TopologyUndo, RemovingTheManagerGivesBackEveryObject)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  {
    // An edited topology: a step that cut an edge and merged the two domains, then closed.
    const VyrTestUndoScope undo(plate.Manager(), &plate.topology);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    ASSERT_EQ(plate.modifier->CutEdgeOrBetter(BoundaryEdge(manager), 0.5, 1e-3, vertex, first, second, kind), 0);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(plate.modifier->InactivateEdge(InnerEdge(manager), merged, 0, 1, nullptr), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  }

  // Hold every chained object, remove the manager: ours must then be the last reference of each.
  std::vector<VyrQelTopologicalObject*> held;
  const auto hold = [&held](VyrQelTopologicalObject* object) {
    for (; object; object = object->GetNext())
    {
      object->AddRef();
      held.push_back(object);
    }
  };
  hold(manager.GetFirstVertex());
  hold(manager.GetFirstEdge());
  hold(manager.GetFirstFace());
  hold(manager.GetFirstDomain());
  hold(manager.GetFirstVolume());
  hold(manager.GetFirstRegion());
  ASSERT_GT(held.size(), 10u);
  manager.Remove();
  EXPECT_EQ(manager.GetFirstVertex(), nullptr);
  EXPECT_EQ(manager.GetFirstEdge(), nullptr);
  EXPECT_EQ(manager.GetFirstFace(), nullptr);
  EXPECT_EQ(manager.GetFirstDomain(), nullptr);
  int kept = 0;
  for (VyrQelTopologicalObject* object : held)
    if (object->Release() != 0)
      ++kept;
  EXPECT_EQ(kept, 0);
}

// The whole simplification of a sheet with a 0.4 wide sliver between two wide faces (minimum size
// 0.5), run as one undo step: one long side of the sliver goes and its domain with it. Undo gives
// back every object's status and the operator store as they were before, redo the simplified
// topology.
TEST(TopologyUndo, ASimplificationRunInAStepIsUndoneAndRedoneWhole)
{
  const VyrBody_var sliver = VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                                            {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                                            {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}});
  VyrTestBuiltTopology sheet(sliver, 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  sheet.base.topology.SetAlgorithms(&sheet.algorithms);
  VyrQelTopManager& manager = sheet.Manager();
  manager.GetMeshSpecs()->SetDebugSimplificationSize(0.5);
  const VyrTestUndoScope undo(manager, &sheet.topology);
  const Snapshot before = Take(manager);
  const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
  ASSERT_EQ(domains, 3);

  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  {
    VyrQelTopAreaManagerSimplification areas(&sheet.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    VyrQelListOfTopologicalObject excluded(1);
    ASSERT_EQ(areas.Simplify(&excluded, 0), S_OK);
  }
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  const Snapshot after = Take(manager);
  ASSERT_NE(after, before);

  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(Take(manager), before);
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains);
    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(Take(manager), after);
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  }
}

// The topology component switches its own undo on and off: on, its manager records every edit of a
// step, and undo takes the step back; a second switch on keeps the one factory; off, the manager
// records nothing more, and switching off again changes nothing.
TEST(TopologyUndo, TheTopologySwitchesItsUndoOnAndOff)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_TRUE(SUCCEEDED(part.built) && part.Manager());
  VyrQelTopManager& manager = *part.Manager();
  VyrQelMementoServices::ClearHistory();
  EXPECT_FALSE(part.topology->IsUndoActive());
  ASSERT_EQ(part.topology->ActivateUndo(), S_OK);
  ASSERT_EQ(part.topology->ActivateUndo(), S_OK);
  EXPECT_TRUE(part.topology->IsUndoActive());
  EXPECT_TRUE(manager.IsUndoActive());

  const Snapshot before = Take(manager);
  const int vertices = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  EXPECT_NE(manager.GetCurrentMemento(), nullptr);
  VyrQelTopEdge* boundary = BoundaryEdge(manager);
  ASSERT_NE(boundary, nullptr);
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  ASSERT_EQ(part.Algorithms()->GetModifier()->CutEdgeOrBetter(boundary, 0.5, 1e-3, vertex, first, second, kind), 0);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex), vertices + 1);
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(Take(manager), before);

  ASSERT_EQ(part.topology->DeactivateUndo(), S_OK);
  EXPECT_FALSE(part.topology->IsUndoActive());
  EXPECT_FALSE(manager.IsUndoActive());
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  EXPECT_EQ(manager.GetCurrentMemento(), nullptr);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_EQ(part.topology->DeactivateUndo(), S_OK);
  VyrQelMementoServices::ClearHistory();
}

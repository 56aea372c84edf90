// The records of a topology's edits, replayed on a fresh load of the same body, rebuild the same
// objects under the same stream numbers, and the records that name objects find them again.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelTopologyStream.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrMarshal.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateExternalEdge.h"
#include "VyrQelTopOperDeleteEdge.h"
#include "VyrQelTopOperMergeVertex.h"
#include "VyrQelTopOperReserveKey.h"
#include "VyrQelTopOperUpdateGeomSupport.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTraceServices.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double kMeshSize = 5.0;
constexpr std::int32_t kCurrentFormat = static_cast<std::int32_t>(VyrQelTopologyStreamVersion::Current);

// What a replay must give back of one object: its kind, stream number, activity and where it is.
struct ObjectState
{
  int dimension = 0;
  unsigned tag = 0;
  bool active = false;
  std::array<double, 3> where{};  // a vertex's point; for an edge its length and end numbers
  int count = 0;                  // a domain's contours

  auto Key() const { return std::tie(dimension, tag, active, count); }
};

std::vector<ObjectState> Snapshot(VyrQelTopManager& manager)
{
  std::vector<ObjectState> states;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    ObjectState state{0, vertex->GetTag(), vertex->IsActive() != 0};
    vertex->GetCoor(state.where.data());
    states.push_back(state);
  }
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    edge->GetCurrentVertices(first, second);
    states.push_back({1, edge->GetTag(), edge->IsActive() != 0,
                      {edge->GetLengthOnTess(), first ? 1.0 * first->GetTag() : 0.0,
                       second ? 1.0 * second->GetTag() : 0.0}});
  }
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    states.push_back({2, domain->GetTag(), domain->IsActive() != 0, {}, domain->GetNumberOfContour()});
  return states;
}

std::vector<unsigned char> RecordBytes(const VyrQelTopOperatorManager& store)
{
  std::vector<unsigned char> bytes;
  for (VyrQelTopOperStream* record = store.GetFirstRecord(); record; record = record->GetNext())
    bytes.insert(bytes.end(), record->GetBytes(), record->GetBytes() + record->GetLength());
  return bytes;
}

// A body not loaded yet, with the algorithm layer and operators that a replay needs.
struct FreshTopology
{
  explicit FreshTopology(VyrBody_var body, bool updateEdges = true) : base(body, 0.05, 5.0, updateEdges)
  {
    if (FAILED(base.initialized))
      return;
    topology.SetManager(base.manager.get());
    VyrQelTopGlobalSpecifications* specifications = base.manager->GetMeshSpecs();
    if (!specifications)
      return;
    specifications->LoadParameters();
    specifications->SetMeshSizes(kMeshSize, 0.1 * kMeshSize, 1.5 * kMeshSize);
    if (FAILED(algorithms.Initialize(&topology)))
      return;
    topology.algorithms = &algorithms;
    VyrQelTopModifier* modifier = algorithms.GetModifier();
    ready = modifier && SUCCEEDED(modifier->InitOperators());
  }

  VyrTestTopologyOf base;
  VyrTestTopologyWithAlgorithms topology;
  VyrQelTopManagerAlgorithms algorithms;
  bool ready = false;
};

// A plate cut in two, its inner edge inactivated (the two domains merge and the edge's ends go)
// and then activated again (the plate splits once more): records that name edges, vertices and
// domains, several of them made by earlier records.
struct EditedPlate
{
  std::vector<unsigned char> records;
  std::uint32_t highest = 0;
  std::uint32_t count = 0;
  std::vector<ObjectState> states;
};

EditedPlate EditAPlate(VyrBody_var body)
{
  EditedPlate result;
  VyrTestBuiltTopology plate(body, kMeshSize);
  EXPECT_EQ(plate.built, S_OK);
  if (FAILED(plate.built))
    return result;
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* inner = LastSharedEdge(manager);
  EXPECT_NE(inner, nullptr);
  if (!inner)
    return result;
  VyrQelTopDomain* merged = nullptr;
  VyrQelListOfTopologicalObject domains(1);
  EXPECT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, &domains), S_OK);
  EXPECT_EQ(plate.modifier->ActivateEdge(inner, 0), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);

  VyrQelTopOperatorManager* store = manager.GetOperatorManager();
  result.records = RecordBytes(*store);
  result.highest = store->GetMaxStreamNumber();
  result.count = store->GetRecordCount();
  result.states = Snapshot(manager);
  return result;
}
// Replays the edited plate's records on a fresh topology and expects the same objects, where they
// were, and the records stored again byte for byte.
void ExpectReplayedAsEdited(FreshTopology& fresh, const EditedPlate& edited)
{
  VyrMarshal archive(VyrMarshalMode::Read);
  ASSERT_EQ(archive.OpenMemoryBuffer(edited.records.data(), static_cast<std::int64_t>(edited.records.size())), S_OK);
  VyrHandle<VyrEQelTopologyStream> stream;
  stream.Attach(new VyrEQelTopologyStream());
  ASSERT_EQ(stream->ReplayRecords(&fresh.topology, archive, kCurrentFormat, edited.highest, edited.count), S_OK);
  VyrQelTopManager& manager = *fresh.base.manager;
  ExpectTopologySound(manager);
  const std::vector<ObjectState> replayed = Snapshot(manager);
  ASSERT_EQ(replayed.size(), edited.states.size());
  for (std::size_t i = 0; i < replayed.size(); ++i)
  {
    SCOPED_TRACE(testing::Message() << "object " << i << " of kind " << edited.states[i].dimension << ", number "
                                    << edited.states[i].tag);
    EXPECT_EQ(replayed[i].Key(), edited.states[i].Key());
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(replayed[i].where[k], edited.states[i].where[k], 1e-9);
  }
  VyrQelTopOperatorManager* store = manager.GetOperatorManager();
  EXPECT_EQ(store->GetRecordCount(), edited.count);
  EXPECT_EQ(RecordBytes(*store), edited.records);
}
}  // namespace

TEST(TopologyReplay, AFreshLoadReplayedGivesTheSameObjectsUnderTheSameNumbers)
{
  VyrBody_var body = VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1);
  const EditedPlate edited = EditAPlate(body);
  ASSERT_GT(edited.count, 3u);
  ASSERT_FALSE(edited.states.empty());

  FreshTopology fresh(body);
  ASSERT_TRUE(fresh.ready);
  ASSERT_NO_FATAL_FAILURE(ExpectReplayedAsEdited(fresh, edited));
  VyrQelTopManager& manager = *fresh.base.manager;

  // Each replayed record is stored again as it was written: the stream of the replay is the same.
  VyrQelTopOperatorManager* store = manager.GetOperatorManager();
  EXPECT_EQ(store->GetMaxStreamNumber(), edited.highest);
  // Outside the replay no number names an object.
  EXPECT_EQ(store->GetReplayTable(), nullptr);
  EXPECT_EQ(store->GetObjectFromStreamNumber(1), nullptr);
}

TEST(TopologyReplay, ARecordNamingAnObjectThatTheReplayDidNotMakeStopsIt)
{
  // A table without room enters none of the objects that the replayed load makes: the first record
  // that names one of them finds nothing and ends the replay.
  VyrBody_var body = VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1);
  const EditedPlate edited = EditAPlate(body);
  ASSERT_GT(edited.count, 3u);

  FreshTopology fresh(body);
  ASSERT_TRUE(fresh.ready);
  VyrMarshal archive(VyrMarshalMode::Read);
  ASSERT_EQ(archive.OpenMemoryBuffer(edited.records.data(), static_cast<std::int64_t>(edited.records.size())), S_OK);
  VyrHandle<VyrEQelTopologyStream> stream;
  stream.Attach(new VyrEQelTopologyStream());
  EXPECT_LT(stream->ReplayRecords(&fresh.topology, archive, kCurrentFormat, 0, edited.count), 0);
  EXPECT_EQ(fresh.base.manager->GetOperatorManager()->GetReplayTable(), nullptr);
}

// The records of a whole simplification (a 0.4 wide sliver between two wide faces, minimum size
// 0.5: one long side of the sliver goes) replayed on a fresh load rebuild the simplified topology
// and store the same bytes again.
TEST(TopologyReplay, TheRecordsOfASimplificationReplayToTheSameTopologyAndBytes)
{
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                                    {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                                    {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}});
  EditedPlate simplified;
  {
    VyrTestBuiltTopology sheet(body, kMeshSize);
    ASSERT_EQ(sheet.built, S_OK);
    sheet.base.topology.SetAlgorithms(&sheet.algorithms);
    VyrQelTopManager& manager = sheet.Manager();
    manager.GetMeshSpecs()->SetDebugSimplificationSize(0.5);
    const std::uint32_t loaded = manager.GetOperatorManager()->GetRecordCount();
    {
      VyrQelTopAreaManagerSimplification areas(&sheet.algorithms);
      ASSERT_EQ(areas.Initialize(), S_OK);
      VyrQelListOfTopologicalObject excluded(1);
      ASSERT_EQ(areas.Simplify(&excluded, 0), S_OK);
    }
    ExpectTopologySound(manager);
    ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
    VyrQelTopOperatorManager* store = manager.GetOperatorManager();
    ASSERT_GT(store->GetRecordCount(), loaded);
    simplified.records = RecordBytes(*store);
    simplified.highest = store->GetMaxStreamNumber();
    simplified.count = store->GetRecordCount();
    simplified.states = Snapshot(manager);
  }

  FreshTopology fresh(body);
  ASSERT_TRUE(fresh.ready);
  fresh.base.topology.SetAlgorithms(&fresh.algorithms);
  fresh.base.manager->GetMeshSpecs()->SetDebugSimplificationSize(0.5);
  VyrMarshal archive(VyrMarshalMode::Read);
  ASSERT_EQ(archive.OpenMemoryBuffer(simplified.records.data(), static_cast<std::int64_t>(simplified.records.size())),
            S_OK);
  VyrHandle<VyrEQelTopologyStream> stream;
  stream.Attach(new VyrEQelTopologyStream());
  ASSERT_EQ(stream->ReplayRecords(&fresh.topology, archive, kCurrentFormat, simplified.highest, simplified.count),
            S_OK);
  VyrQelTopManager& manager = *fresh.base.manager;
  ExpectTopologySound(manager);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 2);

  const std::vector<ObjectState> replayed = Snapshot(manager);
  ASSERT_EQ(replayed.size(), simplified.states.size());
  for (std::size_t i = 0; i < replayed.size(); ++i)
  {
    SCOPED_TRACE(testing::Message() << "object " << i << " of kind " << simplified.states[i].dimension
                                    << ", number " << simplified.states[i].tag);
    EXPECT_EQ(replayed[i].Key(), simplified.states[i].Key());
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(replayed[i].where[k], simplified.states[i].where[k], 1e-9);
  }
  VyrQelTopOperatorManager* store = manager.GetOperatorManager();
  EXPECT_EQ(store->GetRecordCount(), simplified.count);
  EXPECT_EQ(store->GetMaxStreamNumber(), simplified.highest);
  EXPECT_EQ(RecordBytes(*store), simplified.records);
}

namespace
{
// The records of a build of `body` (with its hole contours when asked) followed by `edit`.
EditedPlate EditWith(VyrBody_var body, bool holeContours, const std::function<void(VyrTestBuiltTopology&)>& edit)
{
  EditedPlate result;
  // Holes are cleaned on a support left open to the filling of their faces.
  VyrTestBuiltTopology built(body, kMeshSize, nullptr, holeContours, 0.05, 5.0, !holeContours);
  EXPECT_EQ(built.built, S_OK);
  if (FAILED(built.built))
    return result;
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  const std::uint32_t before = manager.GetOperatorManager()->GetRecordCount();
  edit(built);
  ExpectTopologySound(manager);
  VyrQelTopOperatorManager* store = manager.GetOperatorManager();
  EXPECT_GT(store->GetRecordCount(), before);
  result.records = RecordBytes(*store);
  result.highest = store->GetMaxStreamNumber();
  result.count = store->GetRecordCount();
  result.states = Snapshot(manager);
  return result;
}

VyrQelTopDomain* FirstActiveDomain(VyrQelTopManager& manager);

// An edge of the rectangle's face from its corner (0, 0) to its corner (60, 30) through (x, y),
// laid from those coordinates; it lies inside the face, inactive, until it is activated.
VyrQelTopEdge* LayThroughPoint(VyrTestBuiltTopology& built, double x, double y)
{
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* end = VertexAt(manager, 60.0, 30.0);
  VyrQelTopDomain* domain = FirstActiveDomain(manager);
  if (!start || !end || !domain)
    return nullptr;
  auto* face = static_cast<VyrQelTopFace*>(domain->GetFaces().GetAt(0));
  VyrRawColl<double> through;
  for (double value : {x, y, 0.0})
    through.Append(value);
  VyrQel2DPointOnSupport from(*start->GetPointOnSupport());
  VyrQel2DPointOnSupport to(*end->GetPointOnSupport());
  VyrQelTessCurve* curve = VyrQelTessCurveServices::CreateCurveFromCoordinates(&from, &to, through);
  if (!curve)
    return nullptr;
  VyrQelTopEdge* edge = nullptr;
  const HRESULT created =
      built.modifier->CreateEdgeOnFaceFromCoor(start, end, face, domain, curve, start, end, through, edge);
  curve->Release();
  return SUCCEEDED(created) ? edge : nullptr;
}

VyrQelTopDomain* FirstActiveDomain(VyrQelTopManager& manager)
{
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive())
      return domain;
  return nullptr;
}
}  // namespace

// Edits whose records name domains, faces, vertices, edges, hole contours and points, each replayed
// on a fresh load: every record finds its objects again, the replay makes the same objects under
// the same numbers and stores the same bytes.
TEST(TopologyReplay, EachKindOfEditReplaysToTheSameTopologyAndBytes)
{
  using Edit = std::function<void(VyrTestBuiltTopology&)>;
  const struct
  {
    const char* name;
    VyrBody_var body;
    bool holeContours;
    Edit edit;
  } cases[] = {
      {"a domain switched off", VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), false,
       [](VyrTestBuiltTopology& built)
       {
         VyrQelTopDomain* domain = FirstActiveDomain(built.Manager());
         ASSERT_NE(domain, nullptr);
         ASSERT_EQ(built.modifier->ModifyDomainActivity(domain, 0), S_OK);
         EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 1);
       }},
      {"a vertex placed inside a domain", VyrBodyBuilder::Rectangle(60.0, 30.0), false,
       [](VyrTestBuiltTopology& built)
       {
         const double at[3] = {20.0, 10.0, 0.0};
         VyrQelTopVertex* vertex = nullptr;
         VyrQelTopDomain* domain = nullptr;
         ASSERT_EQ(built.modifier->CreateVertexOnFace(FirstActiveDomain(built.Manager()), at, vertex, domain), S_OK);
         ASSERT_NE(vertex, nullptr);
       }},
      {"an edge laid through a point and activated", VyrBodyBuilder::Rectangle(60.0, 30.0), false,
       [](VyrTestBuiltTopology& built)
       {
         VyrQelTopEdge* edge = LayThroughPoint(built, 40.0, 10.0);
         ASSERT_NE(edge, nullptr);
         EXPECT_NEAR(edge->GetLengthOnTess(), std::hypot(40.0, 10.0) + std::hypot(20.0, 20.0), 1e-6);
         ASSERT_EQ(built.modifier->ActivateEdge(edge, 0), S_OK);
         EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 2);
       }},
      {"an edge laid inside a face and deleted", VyrBodyBuilder::Rectangle(60.0, 30.0), false,
       [](VyrTestBuiltTopology& built)
       {
         VyrQelTopEdge* edge = LayThroughPoint(built, 40.0, 10.0);
         ASSERT_NE(edge, nullptr);
         VyrHandle<VyrQelTopOperDeleteEdge> remove;
         remove.Attach(new VyrQelTopOperDeleteEdge());
         remove->SetTopology(&built.topology);
         remove->SetOperands(edge);
         ASSERT_EQ(remove->Execute(), S_OK);
         EXPECT_FALSE(edge->IsExternal());
         EXPECT_EQ(edge->GetFirstUse()->GetContour(), nullptr);
       }},
      {"a wire and the edge beside it merged vertex by vertex", VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1),
       false,
       [](VyrTestBuiltTopology& built)
       {
         VyrQelTopManager& manager = built.Manager();
         for (const double y : {0.0, 30.0})
         {
           VyrQelTopEdgeWire* wire = nullptr;
           ASSERT_EQ(built.modifier->InactivateVertex(VertexAt(manager, 0.0, y), wire, 1, nullptr), S_OK);
         }
         VyrQelTopEdge* wire = nullptr;
         VyrQelTopEdge* shared = nullptr;
         WireAndSharedSide(manager, wire, shared);
         ASSERT_TRUE(wire && shared);
         std::int16_t status = -1;
         VyrQelTopEdge* merged = nullptr;
         ASSERT_EQ(built.modifier->MergeEdgeOrBetter(wire, shared, 0, nullptr, status, merged), S_OK);
         EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 1);
       }},
      {"a hole corner merged with a plate corner at the uses given",
       VyrBodyBuilder::RectangleWithPolygonHole(40.0, 40.0, {{15.0, 15.0}, {25.0, 15.0}, {25.0, 25.0}, {15.0, 25.0}}),
       false,
       [](VyrTestBuiltTopology& built)
       {
         VyrQelTopManager& manager = built.Manager();
         VyrQelTopDomain* domain = FirstActiveDomain(manager);
         VyrQelTopVertex* hole = VertexAt(manager, 15.0, 15.0);
         VyrQelTopVertex* corner = VertexAt(manager, 0.0, 0.0);
         ASSERT_TRUE(domain && hole && corner);
         // The record names each use by its edge and orientation; the replay finds it back from them.
         VyrQelTopEdgeUse* holeUse = ArrivingUse(domain, hole);
         VyrQelTopEdgeUse* cornerUse = ArrivingUse(domain, corner);
         ASSERT_TRUE(holeUse && cornerUse);
         VyrHandle<VyrQelTopOperMergeVertex> merge;
         merge.Attach(new VyrQelTopOperMergeVertex());
         merge->SetTopology(&built.topology);
         merge->SetOperands(hole, corner, domain, holeUse, cornerUse, VyrQelTopOperMergeVertex::Equal, 0);
         ASSERT_EQ(merge->Execute(), S_OK);
         EXPECT_EQ(domain->GetNumberOfActiveContour(), 1);
       }},
      {"a hole cleaned and opened again", VyrBodyBuilder::RectangleWithHole(60.0, 30.0, 5.0), true,
       [](VyrTestBuiltTopology& built)
       {
         VyrQelTopManager& manager = built.Manager();
         VyrQelTopFaceContour* hole = nullptr;
         for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge && !hole; edge = edge->GetNext())
           hole = manager.GetHoleContourContaining(edge, 1);
         ASSERT_NE(hole, nullptr);
         // The hole's face gets a tessellation of its own first, as the build gives it.
         VyrHandle<VyrQelTopOperUpdateGeomSupport> update;
         update.Attach(new VyrQelTopOperUpdateGeomSupport());
         update->SetTopology(&built.topology);
         ASSERT_EQ(update->Execute(), S_OK);
         // Opened again once the topology is built, as an edit does: the hole's edges come back on
         // and its face goes off with the domain it gets back.
         ASSERT_EQ(built.modifier->StreamStep(VyrQelStepClusteringDone), S_OK);
         ASSERT_EQ(built.modifier->InactivateHole(hole), S_OK);
         EXPECT_TRUE(hole->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned));
         VyrQelTopFace* filling = hole->GetFace();
         ASSERT_NE(filling, nullptr);
         EXPECT_TRUE(filling->IsActive());
         ASSERT_EQ(built.modifier->ActivateHole(hole), S_OK);
         EXPECT_FALSE(hole->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned));
         EXPECT_FALSE(filling->IsActive());
       }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const EditedPlate edited = EditWith(c.body, c.holeContours, c.edit);
    ASSERT_FALSE(edited.states.empty());

    FreshTopology fresh(c.body, !c.holeContours);
    ASSERT_TRUE(fresh.ready);
    fresh.base.topology.SetAlgorithms(&fresh.algorithms);
    ExpectReplayedAsEdited(fresh, edited);
  }
}

// The record of an external edge names its CAD edge by card and tag; replayed where no table of
// bodies can give that edge back (the outside body is not the loaded part), it stops the replay and
// says which edge it looked for.
TEST(TopologyReplay, AnExternalEdgeWhoseCadEdgeIsNotFoundAgainStopsTheReplay)
{
  VyrBody_var body = VyrBodyBuilder::Rectangle(60.0, 30.0);
  VyrBody_var outside = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {60.0, 30.0, 0.0}});
  VyrCell* cell = outside->GetCell(1, 1);
  ASSERT_NE(cell, nullptr);
  const EditedPlate edited = EditWith(body, false,
                                      [&](VyrTestBuiltTopology& built)
                                      {
                                        VyrQelPath* path = nullptr;
                                        ASSERT_EQ(VyrQelPathFactory::BuildFromObject(outside.operator->(), path), S_OK);
                                        VyrHandle<VyrQelTopOperCreateExternalEdge> create;
                                        create.Attach(new VyrQelTopOperCreateExternalEdge());
                                        create->SetTopology(&built.topology);
                                        create->SetOperands(VertexAt(built.Manager(), 0.0, 0.0),
                                                            VertexAt(built.Manager(), 60.0, 30.0),
                                                            static_cast<VyrEdge*>(cell), path, nullptr, 1, 0, 0, 1e20);
                                        path->Release();
                                        ASSERT_EQ(create->Execute(), S_OK);
                                        ASSERT_NE(create->GetCreatedEdge(), nullptr);
                                      });
  ASSERT_FALSE(edited.states.empty());

  FreshTopology fresh(body);
  ASSERT_TRUE(fresh.ready);
  ASSERT_EQ(fresh.base.manager->GetOperatorManager()->GetBodyTable(), nullptr);
  VyrMarshal archive(VyrMarshalMode::Read);
  ASSERT_EQ(archive.OpenMemoryBuffer(edited.records.data(), static_cast<std::int64_t>(edited.records.size())), S_OK);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  VyrHandle<VyrEQelTopologyStream> stream;
  stream.Attach(new VyrEQelTopologyStream());
  const HRESULT replayed = stream->ReplayRecords(&fresh.topology, archive, kCurrentFormat, edited.highest, edited.count);
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_LT(replayed, 0);
  const std::string expected = "Impossible de retrouver VyrEdge From Card 1 Tag " + std::to_string(cell->GetTag()) + ",";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  // Nothing of the edge was made: the replay stopped at its record.
  EXPECT_LT(fresh.base.manager->GetOperatorManager()->GetRecordCount(), edited.count);
}

// A key reserved by its operator is recorded, and the replay reserves it again on the fresh load; a
// release is replayed as well, and a dimension past the last one or a flag other than 0 and 1 is
// refused with nothing recorded.
TEST(TopologyReplay, AKeyReservedOrReleasedByItsOperatorIsSoAgainAfterTheReplay)
{
  const auto keyOperator = [](VyrTestBuiltTopology& built, std::int16_t dimension, std::int16_t reserve)
  {
    VyrHandle<VyrQelTopOperReserveKey> reserveKey;
    reserveKey.Attach(new VyrQelTopOperReserveKey());
    reserveKey->SetTopology(&built.topology);
    reserveKey->SetOperands(dimension, reserve);
    return reserveKey->Execute();
  };
  const auto faceKey = static_cast<std::int16_t>(VyrQelTopologicalDimension::Face);
  const auto edgeKey = static_cast<std::int16_t>(VyrQelTopologicalDimension::Edge);
  const VyrBody_var body = VyrBodyBuilder::Rectangle(60.0, 30.0);
  const auto edit = [&](VyrTestBuiltTopology& built)
  {
    VyrQelTopManager& manager = built.Manager();
    const std::uint32_t before = manager.GetOperatorManager()->GetRecordCount();
    for (const auto& refused : {std::array<std::int16_t, 2>{8, 1}, std::array<std::int16_t, 2>{-1, 1},
                                std::array<std::int16_t, 2>{faceKey, 2}})
      EXPECT_TRUE(FAILED(keyOperator(built, refused[0], refused[1])));
    EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), before);
    EXPECT_EQ(manager.IsKeyReserved(VyrQelTopologicalDimension::Face), 0);

    ASSERT_EQ(keyOperator(built, faceKey, 1), S_OK);
    ASSERT_EQ(keyOperator(built, edgeKey, 1), S_OK);
    ASSERT_EQ(keyOperator(built, edgeKey, 0), S_OK);
    EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), before + 3);
    EXPECT_EQ(manager.IsKeyReserved(VyrQelTopologicalDimension::Face), 1);
    EXPECT_EQ(manager.IsKeyReserved(VyrQelTopologicalDimension::Edge), 0);
  };
  const EditedPlate edited = EditWith(body, false, edit);
  ASSERT_FALSE(edited.states.empty());

  FreshTopology fresh(body);
  ASSERT_TRUE(fresh.ready);
  fresh.base.topology.SetAlgorithms(&fresh.algorithms);
  ASSERT_NO_FATAL_FAILURE(ExpectReplayedAsEdited(fresh, edited));
  EXPECT_EQ(fresh.base.manager->IsKeyReserved(VyrQelTopologicalDimension::Face), 1);
  EXPECT_EQ(fresh.base.manager->IsKeyReserved(VyrQelTopologicalDimension::Edge), 0);
  fresh.base.manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
}

// A plate with a strip 0.1 µm wide along one side, loaded as a request loads it with a topology
// size of 10: the strip is far below that size and its free edges make it a small face, so the load
// deletes it with its free edges, and the edge it shared with the plate becomes a free edge of the
// plate. The deletion is recorded by the numbers of its faces; replayed on a fresh load it deletes the
// same face and the replay stores the same bytes again.
TEST(TopologyReplay, ASmallFaceDeletedByTheLoadIsDeletedAgainByTheReplay)
{
  constexpr double kWidth = 1e-4;
  const VyrBody_var body =
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {60, 0, 0}, {60, 30, 0}, {0, 30, 0}},
                                     {{0, 30, 0}, {60, 30, 0}, {60, 30 + kWidth, 0}, {0, 30 + kWidth, 0}}});
  const auto load = [&](FreshTopology& fresh)
  {
    fresh.base.topology.SetAlgorithms(&fresh.algorithms);
    fresh.base.manager->GetMeshSpecs()->SetDebugTopologySize(10.0);
  };
  EditedPlate loaded;
  {
    FreshTopology plate(body, false);
    ASSERT_TRUE(plate.ready);
    load(plate);
    VyrQelTopManager& manager = *plate.base.manager;
    ASSERT_EQ(plate.algorithms.GetModifier()->LoadTopology(), S_OK);
    ExpectTopologySound(manager);
    ASSERT_EQ(manager.GetNumberOfFace(), 1);
    VyrQelTopFace* face = manager.GetFirstFace();
    EXPECT_NEAR(face->GetArea(), 1800.0, 1e-6);
    // The plate's four sides are left, each a free edge of the one face.
    EXPECT_EQ(manager.GetNumberOfEdge(), 4);
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
      EXPECT_EQ(edge->GetNumberOfEdgeUse(), 1);
    EXPECT_EQ(manager.GetNumberOfVertex(), 4);
    // The load counted the body's six vertices once, the strip's two among them.
    EXPECT_EQ(plate.algorithms.GetModifier()->GetNumberOfVertices(), 6);
    VyrQelTopOperatorManager* store = manager.GetOperatorManager();
    loaded.records = RecordBytes(*store);
    loaded.highest = store->GetMaxStreamNumber();
    loaded.count = store->GetRecordCount();
    loaded.states = Snapshot(manager);
  }

  FreshTopology fresh(body, false);
  ASSERT_TRUE(fresh.ready);
  load(fresh);
  ASSERT_NO_FATAL_FAILURE(ExpectReplayedAsEdited(fresh, loaded));
  EXPECT_EQ(fresh.base.manager->GetNumberOfFace(), 1);
}

// A plate and a strip, loaded with a topology size of 10. Below that size (area at most 1) a strip
// that is no sliver (compactness 0.001 or more) stays; a thin one goes when its area is also small
// against the minimum size (below a thousandth of its cube) and none of its edges is shared by two
// faces; the minimum size is half the topology size when it is negative.
TEST(SmallFaces, AThinStripGoesWhenItsAreaIsSmallAgainstTheMinimumSize)
{
  struct Case
  {
    double length;
    double width;  // compactness about pi * width / length
    bool onPlate;  // the strip lies along the plate's top side, else 10 above it
    double minimum;
    int faces;  // faces left by the load
  };
  for (const Case& c : {Case{60, 1e-2, false, 9.0, 1}, Case{60, 1e-2, false, -1.0, 2},
                        Case{60, 1e-2, true, 9.0, 2}, Case{40, 2e-2, false, 10.0, 2}})
  {
    SCOPED_TRACE(testing::Message() << "strip " << c.length << " by " << c.width
                                    << (c.onPlate ? " on the plate" : "") << ", minimum " << c.minimum);
    const double y = c.onPlate ? 30.0 : 40.0;
    const VyrBody_var body = VyrBodyBuilder::PolygonSheets(
        {{{0, 0, 0}, {60, 0, 0}, {60, 30, 0}, {0, 30, 0}},
         {{0, y, 0}, {c.length, y, 0}, {c.length, y + c.width, 0}, {0, y + c.width, 0}}});
    FreshTopology plate(body, false);
    ASSERT_TRUE(plate.ready);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopGlobalSpecifications* specifications = plate.base.manager->GetMeshSpecs();
    specifications->SetDebugTopologySize(10.0);
    specifications->SetSimplificationSize(c.minimum);
    ASSERT_EQ(plate.algorithms.GetModifier()->LoadTopology(), S_OK);
    ExpectTopologySound(*plate.base.manager);
    EXPECT_EQ(plate.base.manager->GetNumberOfFace(), c.faces);
  }
}

// A collapsed face is passed over: the other face of the sheet gets its domain, the collapsed one
// none, and the build goes on.
TEST(Domains, ACollapsedFaceGetsNoDomain)
{
  const VyrBody_var body = VyrBodyBuilder::PolygonSheets(
      {{{0, 0, 0}, {60, 0, 0}, {60, 30, 0}, {0, 30, 0}}, {{0, 30, 0}, {60, 30, 0}, {60, 60, 0}, {0, 60, 0}}});
  FreshTopology plate(body, false);
  ASSERT_TRUE(plate.ready);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopModifier* modifier = plate.algorithms.GetModifier();
  ASSERT_EQ(modifier->LoadTopology(), S_OK);
  VyrQelTopManager& manager = *plate.base.manager;
  ASSERT_EQ(manager.GetNumberOfFace(), 2);
  VyrQelTopFace* collapsed = manager.GetFirstFace();
  auto* kept = static_cast<VyrQelTopFace*>(collapsed->GetNext());
  collapsed->SetFlag(VyrQelTopFaceStatus::Collapsed);
  ASSERT_EQ(modifier->CreateDomainsFromFaces(), S_OK);
  EXPECT_EQ(manager.GetNumberOfDomain(), 1);
  EXPECT_EQ(collapsed->GetNumberOfDomain(), 0);
  EXPECT_EQ(kept->GetNumberOfDomain(), 1);
}

// Seeded random sequences of the edits that the modifier offers (edges and vertices inactivated and
// activated, cuts, merges, collapses, edges laid across a domain, holes suppressed), on small loaded
// bodies: the topology holds together after every edit, an edit that is refused changes nothing,
// each undo gives back the topology as it was before its edit, and the records of the edits
// replayed on a fresh load of the body rebuild the same objects under the same stream numbers.
#include "BuiltTopology.h"
#include "UndoScope.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelTopologyStream.h"
#include "VyrIQelMementoFactory.h"
#include "VyrMarshal.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelMementoServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyMemento.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double kMeshSize = 5.0;
constexpr int kModified = 0x4;

// A body loaded as a mesh request loads it (the load with its inclusions, holes and support update)
// onto a topology with its algorithm layer, its modifier and its global specifications; with
// `load` false it is left empty, ready for a replay.
struct LoadedBody
{
  LoadedBody(VyrBody_var body, bool load) : base(body, 0.05, kMeshSize, false)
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
    // The operators that reach the modifier through the manager's own topology find it too.
    base.topology.SetAlgorithms(&algorithms);
    modifier = algorithms.GetModifier();
    if (!modifier || FAILED(modifier->InitOperators()))
      return;
    ready = !load || (SUCCEEDED(modifier->LoadTopology()) && SUCCEEDED(modifier->CreateDomainsFromFaces()));
  }

  VyrQelTopManager& Manager() { return *base.manager; }

  VyrTestTopologyOf base;
  VyrTestTopologyWithAlgorithms topology;
  VyrQelTopManagerAlgorithms algorithms;
  VyrQelTopModifier* modifier = nullptr;
  bool ready = false;
};

// What an edit may change: the status of every chained object (less the bit that only marks it as
// touched), by kind and stream number; and the operator store's record count and stream numbers.
struct Statuses
{
  std::map<std::tuple<int, unsigned>, int> objects;
  std::uint32_t records = 0;
  std::uint32_t highest = 0;

  bool operator==(const Statuses&) const = default;
};

// What differs between two takes, object by object, for a failure message.
std::string Difference(const Statuses& got, const Statuses& want)
{
  std::string text;
  for (const auto& [key, status] : got.objects)
  {
    const auto other = want.objects.find(key);
    if (other == want.objects.end())
      text += " extra kind " + std::to_string(std::get<0>(key)) + " #" + std::to_string(std::get<1>(key)) + ";";
    else if (other->second != status)
      text += " kind " + std::to_string(std::get<0>(key)) + " #" + std::to_string(std::get<1>(key)) + " status " +
              std::to_string(status) + " instead of " + std::to_string(other->second) + ";";
  }
  for (const auto& [key, status] : want.objects)
    if (!got.objects.count(key))
      text += " missing kind " + std::to_string(std::get<0>(key)) + " #" + std::to_string(std::get<1>(key)) + ";";
  if (got.records != want.records || got.highest != want.highest)
    text += " records " + std::to_string(got.records) + " instead of " + std::to_string(want.records) +
            ", highest number " + std::to_string(got.highest) + " instead of " + std::to_string(want.highest);
  return text;
}

template <class Object>
void TakeChain(Statuses& statuses, int kind, Object* first)
{
  for (VyrQelTopologicalObject* object = first; object; object = object->GetNext())
    statuses.objects[{kind, *object->GetStreamNumber()}] = object->GetStatus() & ~kModified;
}

Statuses TakeStatuses(VyrQelTopManager& manager)
{
  Statuses statuses;
  TakeChain(statuses, 0, manager.GetFirstVertex());
  TakeChain(statuses, 1, manager.GetFirstEdge());
  TakeChain(statuses, 2, manager.GetFirstDomain());
  TakeChain(statuses, 5, manager.GetFirstFace());
  if (VyrQelTopOperatorManager* store = manager.GetOperatorManager())
  {
    statuses.records = store->GetRecordCount();
    statuses.highest = store->GetMaxStreamNumber();
  }
  return statuses;
}

// What a replay must give back of one object: its kind, stream number, activity, and where it is
// (a vertex's point; an edge's length and end numbers; a domain's contour count).
struct Placed
{
  int kind = 0;
  unsigned tag = 0;
  bool active = false;
  std::array<double, 3> where{};
};

// Without history, edges that no longer stand for anything (their external bit clear) are left out.
std::vector<Placed> TakePlaces(VyrQelTopManager& manager, bool history = true)
{
  std::vector<Placed> places;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    Placed placed{0, vertex->GetTag(), vertex->IsActive() != 0};
    vertex->GetCoor(placed.where.data());
    places.push_back(placed);
  }
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    if (!history && !edge->HasStatus(VyrQelTopStatus::External))
      continue;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    edge->GetCurrentVertices(first, second);
    places.push_back({1, edge->GetTag(), edge->IsActive() != 0,
                      {edge->GetLengthOnTess(), first ? 1.0 * first->GetTag() : 0.0,
                       second ? 1.0 * second->GetTag() : 0.0}});
  }
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    places.push_back({2, domain->GetTag(), domain->IsActive() != 0, {1.0 * domain->GetNumberOfContour(), 0.0, 0.0}});
  return places;
}

std::vector<unsigned char> RecordBytes(const VyrQelTopOperatorManager& store)
{
  std::vector<unsigned char> bytes;
  for (VyrQelTopOperStream* record = store.GetFirstRecord(); record; record = record->GetNext())
    bytes.insert(bytes.end(), record->GetBytes(), record->GetBytes() + record->GetLength());
  return bytes;
}

template <class Object, class Keep>
std::vector<Object*> Chain(Object* first, Keep&& keep)
{
  std::vector<Object*> objects;
  for (Object* object = first; object; object = static_cast<Object*>(object->GetNext()))
    if (keep(object))
      objects.push_back(object);
  return objects;
}

// One edit drawn at random among those the modifier offers; its name for the trace and whether the
// modifier took it.
struct Edit
{
  std::string name;
  bool taken = false;
  std::vector<unsigned> on;  // the stream numbers of the objects it was asked for
};

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0; }

class RandomEditor
{
public:
  RandomEditor(LoadedBody& body, unsigned seed) : _body(body), _modifier(*body.modifier), _random(seed) {}

  Edit Next()
  {
    static const std::array<Edit (RandomEditor::*)(), 10> kinds = {
        &RandomEditor::InactivateEdge, &RandomEditor::ActivateEdge,   &RandomEditor::InactivateVertex,
        &RandomEditor::ActivateVertex, &RandomEditor::Cut,            &RandomEditor::MergeEdges,
        &RandomEditor::MergeVertices,  &RandomEditor::Collapse,       &RandomEditor::EdgeAcrossDomain,
        &RandomEditor::SuppressHole};
    return (this->*kinds[Pick(kinds.size())])();
  }

private:
  std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(_random); }
  template <class Object>
  Object* PickIn(const std::vector<Object*>& objects)
  {
    return objects.empty() ? nullptr : objects[Pick(objects.size())];
  }

  std::vector<VyrQelTopEdge*> Edges(bool active)
  {
    return Chain(_body.Manager().GetFirstEdge(), [&](VyrQelTopEdge* edge) {
      return (edge->IsActive() != 0) == active && edge->HasStatus(VyrQelTopStatus::External);
    });
  }
  std::vector<VyrQelTopVertex*> Vertices(bool active)
  {
    return Chain(_body.Manager().GetFirstVertex(), [&](VyrQelTopVertex* vertex) {
      return (vertex->IsActive() != 0) == active && vertex->HasStatus(VyrQelTopStatus::External);
    });
  }

  Edit InactivateEdge()
  {
    VyrQelTopEdge* edge = PickIn(Edges(true));
    VyrQelTopDomain* merged = nullptr;
    return {"inactivate edge", edge && SUCCEEDED(_modifier.InactivateEdge(edge, merged, 0, 1, nullptr)),
            {TagOf(edge)}};
  }
  Edit ActivateEdge()
  {
    VyrQelTopEdge* edge = PickIn(Edges(false));
    return {"activate edge", edge && _modifier.ActivateEdge(edge, 0) == S_OK, {TagOf(edge)}};
  }
  Edit InactivateVertex()
  {
    VyrQelTopVertex* vertex = PickIn(Vertices(true));
    VyrQelTopEdgeWire* wire = nullptr;
    return {"inactivate vertex", vertex && _modifier.InactivateVertex(vertex, wire, 0, nullptr) == S_OK,
            {TagOf(vertex)}};
  }
  Edit ActivateVertex()
  {
    VyrQelTopVertex* vertex = PickIn(Vertices(false));
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    return {"activate vertex", vertex && _modifier.ActivateVertex(vertex, first, second) == S_OK, {TagOf(vertex)}};
  }
  Edit Cut()
  {
    VyrQelTopEdge* edge = PickIn(Edges(true));
    const double at = std::uniform_real_distribution<double>(0.2, 0.8)(_random);
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    // 0 to 2 on success: cut, or an end or a vertex near by taken instead.
    const std::int16_t cut = edge ? _modifier.CutEdgeOrBetter(edge, at, 1e-3, vertex, first, second, kind) : -1;
    return {"cut edge (" + std::to_string(cut) + ")", cut >= 0 && cut <= 2, {TagOf(edge)}};
  }
  // Two active edges of one active domain.
  Edit MergeEdges()
  {
    VyrQelTopDomain* domain = PickIn(Domains());
    if (!domain)
      return {"merge edges", false, {}};
    VyrQelListOfTopologicalObject edges;
    domain->GetEdges(edges, 1, 0);
    if (edges.Size() < 2)
      return {"merge edges", false, {}};
    const auto a = static_cast<int>(Pick(static_cast<std::size_t>(edges.Size())));
    auto b = static_cast<int>(Pick(static_cast<std::size_t>(edges.Size() - 1)));
    b += b >= a ? 1 : 0;
    VyrQelTopEdge* merged = nullptr;
    return {"merge edges",
            SUCCEEDED(_modifier.MergeEdge(static_cast<VyrQelTopEdge*>(edges.GetAt(a)),
                                          static_cast<VyrQelTopEdge*>(edges.GetAt(b)), 0, domain, merged)),
            {TagOf(edges.GetAt(a)), TagOf(edges.GetAt(b)), TagOf(domain)}};
  }
  // The two ends of an active edge.
  Edit MergeVertices()
  {
    VyrQelTopEdge* edge = PickIn(Edges(true));
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    if (edge)
      edge->GetCurrentVertices(first, second);
    // A merge runs as a sequence of edits (an edge between the two laid or activated, then
    // collapsed); one that fails on the way keeps, and records, the edits made before.
    VyrQelTopOperatorManager* store = _body.Manager().GetOperatorManager();
    const std::uint32_t records = store->GetRecordCount();
    VyrQelTopVertex* merged = nullptr;
    const bool done = first && second && SUCCEEDED(_modifier.MergeVertex(first, second, 0, nullptr, merged));
    return {"merge vertices", done || store->GetRecordCount() != records, {TagOf(first), TagOf(second)}};
  }
  Edit Collapse()
  {
    VyrQelTopEdge* edge = PickIn(Edges(true));
    VyrQelTopVertex* vertex = nullptr;
    return {"collapse edge", edge && _modifier.CollapseEdge(edge, vertex, 0) == S_OK, {TagOf(edge)}};
  }
  // Two vertices of one active domain joined by a new edge through it.
  Edit EdgeAcrossDomain()
  {
    VyrQelTopDomain* domain = PickIn(Domains());
    if (!domain)
      return {"edge across domain", false, {}};
    VyrQelListOfTopologicalObject listed;
    domain->GetVertices(listed);
    std::vector<VyrQelTopVertex*> vertices;
    for (VyrQelTopologicalObject* object : listed)
      if (object->IsActive())
        vertices.push_back(static_cast<VyrQelTopVertex*>(object));
    if (vertices.size() < 2)
      return {"edge across domain", false, {}};
    VyrQelTopVertex* first = PickIn(vertices);
    VyrQelTopVertex* second = PickIn(vertices);
    if (first == second)
      return {"edge across domain", false, {}};
    VyrRawColl<double> coordinates;
    VyrQelListOfTopologicalObject created(1);
    VyrQelMapOfTopologicalObject report;
    // A path that was tried succeeds even when its explicitation made no edge of it.
    const HRESULT made = _modifier.CreateEdgesFromVertices(first, second, domain, coordinates, 0.1, created, &report);
    return {"edge across domain", SUCCEEDED(made), {TagOf(first), TagOf(second), TagOf(domain)}};
  }
  Edit SuppressHole()
  {
    VyrQelTopFace* face = PickIn(Chain(_body.Manager().GetFirstFace(), [](VyrQelTopFace* f) {
      return f->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) && f->GetFirstContour();
    }));
    return {"suppress hole", face && SUCCEEDED(_modifier.InactivateHole(face->GetFirstContour())),
            {TagOf(face ? face->GetFirstContour() : nullptr)}};
  }

  std::vector<VyrQelTopDomain*> Domains()
  {
    return Chain(_body.Manager().GetFirstDomain(), [](VyrQelTopDomain* domain) { return domain->IsActive() != 0; });
  }

  LoadedBody& _body;
  VyrQelTopModifier& _modifier;
  std::mt19937 _random;
};

struct Sequence
{
  const char* body;
  std::function<VyrBody_var()> build;
  unsigned seed;
  int edits;
};
}  // namespace

class RandomEdits : public ::testing::TestWithParam<Sequence>
{
};

namespace
{
// Runs the sequence's edits on the body, each checked as it goes: the topology holds together after
// it, and an edit that the modifier refused changed nothing. With steps, each edit is an undo step
// of its own, and steps receives, for each step kept in the history, the topology before it and the
// edit's description. The number of edits taken; -1 when a check failed.
struct Step
{
  Statuses before;
  std::string edit;
};

int RunEdits(LoadedBody& loaded, const Sequence& sequence, std::vector<Step>* steps)
{
  VyrQelTopManager& manager = loaded.Manager();
  RandomEditor editor(loaded, sequence.seed);
  int taken = 0;
  for (int i = 0; i < sequence.edits; ++i)
  {
    const Statuses before = TakeStatuses(manager);
    const int kept = VyrQelMementoServices::GetNumberOfUndoSteps();
    if (steps)
    {
      EXPECT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    }
    const Edit edit = editor.Next();
    if (steps)
    {
      EXPECT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    }
    testing::Message trace;
    trace << "edit " << i << ": " << edit.name << " on";
    for (const unsigned tag : edit.on)
      trace << " " << tag;
    trace << (edit.taken ? "" : " (refused)");
    SCOPED_TRACE(trace);
    if (steps && VyrQelMementoServices::GetNumberOfUndoSteps() > kept)
      steps->push_back({before, trace.GetString()});
    if (edit.taken)
      ++taken;
    else
      EXPECT_EQ(TakeStatuses(manager), before) << Difference(TakeStatuses(manager), before);
    const ::testing::AssertionResult sound = TopologyIsSound(manager);
    EXPECT_TRUE(sound);
    if (!sound || ::testing::Test::HasFailure())
      return -1;
  }
  return taken;
}
}  // namespace

TEST_P(RandomEdits, HoldAfterEachEditAndARefusedEditChangesNothing)
{
  const Sequence& sequence = GetParam();
  VyrBody_var body = sequence.build();
  ASSERT_TRUE(body);
  LoadedBody loaded(body, true);
  ASSERT_TRUE(loaded.ready);
  ExpectTopologySound(loaded.Manager());
  const VyrTestUndoScope undo(loaded.Manager(), &loaded.topology);
  std::vector<Step> steps;
  // A sequence where nothing is ever taken shows nothing.
  EXPECT_GT(RunEdits(loaded, sequence, &steps), 0);
}

TEST_P(RandomEdits, EachUndoGivesBackTheTopologyBeforeItsEdit)
{
  const Sequence& sequence = GetParam();
  VyrBody_var body = sequence.build();
  ASSERT_TRUE(body);
  LoadedBody loaded(body, true);
  ASSERT_TRUE(loaded.ready);
  VyrQelTopManager& manager = loaded.Manager();
  const Statuses start = TakeStatuses(manager);
  const VyrTestUndoScope undo(loaded.Manager(), &loaded.topology);
  std::vector<Step> steps;
  ASSERT_GT(RunEdits(loaded, sequence, &steps), 0);
  ASSERT_EQ(VyrQelMementoServices::GetNumberOfUndoSteps(), static_cast<int>(steps.size()));
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
  {
    SCOPED_TRACE("undo of " + step->edit);
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    ASSERT_TRUE(TopologyIsSound(manager));
    ASSERT_EQ(TakeStatuses(manager), step->before) << Difference(TakeStatuses(manager), step->before);
  }
  EXPECT_EQ(TakeStatuses(manager), start) << Difference(TakeStatuses(manager), start);
}

namespace
{
// Runs the sequence, with each edit an undo step when underUndo, and replays its records on a fresh
// load where nothing records undo. An edit recorded under undo takes the edges it replaces out of the
// topology, where the same edit without undo keeps them as history: those are not compared then.
void ExpectReplayGivesTheSameObjects(const Sequence& sequence, bool underUndo)
{
  VyrBody_var body = sequence.build();
  ASSERT_TRUE(body);
  LoadedBody loaded(body, true);
  ASSERT_TRUE(loaded.ready);
  {
    std::optional<VyrTestUndoScope> undo;
    std::vector<Step> steps;
    if (underUndo)
      undo.emplace(loaded.Manager(), &loaded.topology);
    ASSERT_GT(RunEdits(loaded, sequence, underUndo ? &steps : nullptr), 0);
  }
  VyrQelTopOperatorManager* store = loaded.Manager().GetOperatorManager();
  std::vector<unsigned char> records = RecordBytes(*store);
  const std::uint32_t highest = store->GetMaxStreamNumber();
  const std::uint32_t count = store->GetRecordCount();
  const std::vector<Placed> edited = TakePlaces(loaded.Manager(), !underUndo);

  LoadedBody fresh(body, false);
  ASSERT_TRUE(fresh.ready);
  VyrMarshal archive(VyrMarshalMode::Read);
  ASSERT_EQ(archive.OpenMemoryBuffer(records.data(), static_cast<std::int64_t>(records.size())), S_OK);
  VyrHandle<VyrEQelTopologyStream> stream;
  stream.Attach(new VyrEQelTopologyStream());
  ASSERT_EQ(stream->ReplayRecords(&fresh.topology, archive,
                                  static_cast<std::int32_t>(VyrQelTopologyStreamVersion::Current), highest, count),
            S_OK);
  ExpectTopologySound(fresh.Manager());
  const std::vector<Placed> replayed = TakePlaces(fresh.Manager(), !underUndo);
  ASSERT_EQ(replayed.size(), edited.size());
  for (std::size_t i = 0; i < replayed.size(); ++i)
  {
    SCOPED_TRACE(testing::Message() << "object " << i << " of kind " << edited[i].kind << ", number "
                                    << edited[i].tag);
    EXPECT_EQ(std::tie(replayed[i].kind, replayed[i].tag, replayed[i].active),
              std::tie(edited[i].kind, edited[i].tag, edited[i].active));
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(replayed[i].where[k], edited[i].where[k], 1e-9);
  }
  EXPECT_EQ(fresh.Manager().GetOperatorManager()->GetMaxStreamNumber(), highest);
  EXPECT_EQ(fresh.Manager().GetOperatorManager()->GetRecordCount(), count);
  EXPECT_EQ(RecordBytes(*fresh.Manager().GetOperatorManager()), records);
}
}  // namespace

TEST_P(RandomEdits, ReplayedOnAFreshLoadGiveTheSameObjectsUnderTheSameNumbers)
{
  ExpectReplayGivesTheSameObjects(GetParam(), false);
}

// Edits recorded while undo was on replay where it is off: the domains that the edits replaced by
// copies go, as they went in the edited topology.
TEST_P(RandomEdits, RecordedUnderUndoAndReplayedWithoutGiveTheSameObjects)
{
  ExpectReplayGivesTheSameObjects(GetParam(), true);
}



// Four seeds on each body: a grid of six faces, a grid with a round hole, and a box; and one more
// seed on the grid with a hole.
std::vector<Sequence> Sequences()
{
  std::vector<Sequence> sequences;
  for (const unsigned seed : {1u, 2u, 3u, 4u})
  {
    sequences.push_back({"grid", [] { return VyrBodyBuilder::RectangleGrid(60.0, 30.0, 3, 2); }, seed, 40});
    sequences.push_back(
        {"grid with hole", [] { return VyrBodyBuilder::RectangleGridWithHole(60.0, 40.0, 2, 2, 5.0); }, seed, 40});
    sequences.push_back({"box", [] { return VyrBodyBuilder::Box(10.0, 20.0, 30.0); }, seed, 30});
  }
  // An edge laid across a domain between two vertices of the hole's rim, which the new edge leaves
  // inactive until they are activated again in the same edit.
  sequences.push_back(
      {"grid with hole", [] { return VyrBodyBuilder::RectangleGridWithHole(60.0, 40.0, 2, 2, 5.0); }, 6u, 40});
  return sequences;
}

INSTANTIATE_TEST_SUITE_P(SmallBodies, RandomEdits, ::testing::ValuesIn(Sequences()),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                           std::string name = std::string(info.param.body) + "_seed" + std::to_string(info.param.seed);
                           for (char& c : name)
                             if (c == ' ')
                               c = '_';
                           return name;
                         });


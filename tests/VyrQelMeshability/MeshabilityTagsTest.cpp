// The meshability tags: the list that keeps every region's technique, walked by its layout; read back
// by a fresh engine into the same techniques; refused whole when it is cut or altered; replayed for
// undo and redo; and the interface states that go with it.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopologyMemento.h"
#include "VyrTestDevLog.h"
#include "VyrTestHandPart.h"

#include <array>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
// What an integer of the list stands for.
enum class Field { Count, Stream, Other };

// Walks a list by its layout and says what each position holds; false when the list does not follow
// the layout or does not end where its last entry ends.
class Layout
{
public:
  explicit Layout(const VyrRawCollint& tags) : _Tags(tags), _Fields(static_cast<std::size_t>(tags.Size()) + 1)
  {}

  bool Walk()
  {
    int entries = 0;
    if (!Count(entries))
      return false;
    for (int e = 0; e < entries; ++e)
    {
      int code = 0;
      if (!Stream() || !Other() || !Other(&code))
        return false;
      if (code == 1 && !Sweep())
        return false;
      if ((code == 2 || code == 3) && !Block())
        return false;
      if (code < 0 || code > 3)
        return false;
    }
    return _Cursor == _Tags.Size() + 1;
  }

  Field At(int position) const { return _Fields[static_cast<std::size_t>(position)]; }
  std::vector<int> sideDomains, wireEdges;  // of the blocks: domains per side, edges per wire
  int sides = 0, wires = 0, corners = 0;

private:
  bool Take(Field field, int* value = nullptr)
  {
    if (_Cursor > _Tags.Size())
      return false;
    _Fields[static_cast<std::size_t>(_Cursor)] = field;
    if (value)
      *value = _Tags[_Cursor];
    ++_Cursor;
    return true;
  }
  bool Count(int& value) { return Take(Field::Count, &value) && value >= 0; }
  bool Stream() { return Take(Field::Stream); }
  bool Other(int* value = nullptr) { return Take(Field::Other, value); }
  bool Streams()
  {
    int count = 0;
    if (!Count(count))
      return false;
    for (int i = 0; i < count; ++i)
      if (!Stream())
        return false;
    return true;
  }
  bool Wire(bool counted)
  {
    int edges = 0;
    if (!Count(edges))
      return false;
    if (counted)
      wireEdges.push_back(edges);
    for (int i = 0; i < edges; ++i)
      if (!Stream())
        return false;
    return true;
  }
  bool Side()
  {
    int domains = 0;
    if (!Count(domains))
      return false;
    sideDomains.push_back(domains);
    for (int d = 0; d < domains; ++d)
      if (!Other() || !Streams() || !Streams())
        return false;
    int count = 0;
    if (!Count(count))
      return false;
    for (int w = 0; w < count; ++w)
      if (!Wire(false))
        return false;
    return Streams();
  }
  bool Block()
  {
    if (!Count(sides))
      return false;
    for (int s = 0; s < sides; ++s)
      if (!Side())
        return false;
    if (!Count(wires))
      return false;
    for (int w = 0; w < wires; ++w)
      if (!Wire(true))
        return false;
    const int before = _Cursor;
    if (!Streams())
      return false;
    corners = _Tags[before];
    return true;
  }
  bool Sweep()
  {
    if (!Streams() || !Streams())
      return false;
    int laterals = 0;
    if (!Count(laterals))
      return false;
    for (int l = 0; l < laterals; ++l)
      if (!Streams() || !Streams())
        return false;
    int guides = 0;
    if (!Count(guides))
      return false;
    for (int g = 0; g < guides; ++g)
      if (!Wire(false))
        return false;
    return true;
  }

  const VyrRawCollint& _Tags;
  std::vector<Field> _Fields;
  int _Cursor = 1;
};

// A solid computed by an engine, with its tag list.
struct Computed
{
  explicit Computed(VyrBody_var body) : solid(std::move(body))
  {
    if (FAILED(solid.built))
      return;
    engine.SetTopManager(&solid.Manager());
    VyrQelListOfTopologicalObject sweeps, blocks;
    computed = engine.ComputeMeshability(1, sweeps, blocks);
    if (SUCCEEDED(computed))
      computed = engine.GetMeshabilityAttributes(tags);
  }

  std::vector<VyrQelMsbMeshableVol*> Active() const
  {
    std::vector<VyrQelMsbMeshableVol*> techniques;
    for (void* record : engine.GetRecords())
      techniques.push_back(static_cast<VyrQelMsbRegionMeshability*>(record)->GetActiveTechnique());
    return techniques;
  }

  VyrTestRegionTopology solid;
  VyrQelMsbMeshabilityEngine engine{0, 2.0};
  VyrRawCollint tags;
  HRESULT computed = E_FAIL;
};

std::vector<VyrQelMsbTechKind> Kinds(const VyrQelMsbMeshabilityEngine& engine)
{
  std::vector<VyrQelMsbTechKind> kinds;
  for (void* record : engine.GetRecords())
  {
    const VyrQelMsbMeshableVol* active =
        static_cast<VyrQelMsbRegionMeshability*>(record)->GetActiveTechnique();
    kinds.push_back(active ? active->GetKind() : VyrQelMsbTechKind::None);
  }
  return kinds;
}

VyrRawCollint Tags(const VyrQelMsbMeshabilityEngine& engine)
{
  VyrRawCollint tags;
  EXPECT_EQ(engine.GetMeshabilityAttributes(tags), S_OK);
  return tags;
}

VyrBody_var Blocks() { return VyrBodyBuilder::BlockGrid(30.0, 20.0, 10.0, 3, 2, 1); }
}  // namespace

// A box is one mapped block: its entry is the region, no user technique, code 2, then six sides of
// one four-sided domain each, twelve one-edge wires and the eight corners.
TEST(MeshabilityTags, ABoxIsOneMappedBlockInTheLayout)
{
  Computed box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.computed, S_OK);
  ASSERT_GE(box.tags.Size(), 4);
  EXPECT_EQ(box.tags[1], 1);
  EXPECT_EQ(box.tags[2], static_cast<int>(box.solid.Region()->GetTag()));
  EXPECT_EQ(box.tags[3], 0);
  EXPECT_EQ(box.tags[4], 2);
  Layout layout(box.tags);
  ASSERT_TRUE(layout.Walk());
  EXPECT_EQ(layout.sides, 6);
  EXPECT_EQ(layout.sideDomains, std::vector<int>(6, 1));
  EXPECT_EQ(layout.wires, 12);
  EXPECT_EQ(layout.wireEdges, std::vector<int>(12, 1));
  EXPECT_EQ(layout.corners, 8);
}

// A fresh engine on the same topology reads the list into the same techniques and writes it back
// integer for integer.
TEST(MeshabilityTags, AFreshEngineReadsTheSameTechniquesBack)
{
  for (const auto& [name, body] :
       {std::pair{"box", VyrBodyBuilder::Box(10.0, 20.0, 30.0)}, std::pair{"blocks", Blocks()}})
  {
    SCOPED_TRACE(name);
    Computed first(body);
    ASSERT_EQ(first.computed, S_OK);
    VyrQelMsbMeshabilityEngine second(0, 2.0);
    second.SetTopManager(&first.solid.Manager());
    ASSERT_EQ(second.ReadTags(first.tags, VyrQelMsbMeshabilityEngine::kTagsVersion), S_OK);
    EXPECT_EQ(Kinds(second), Kinds(first.engine));
    EXPECT_EQ(Tags(second), first.tags);
    // The interfaces of the blocks come back with their states.
    VyrRawCollint written, read;
    EXPECT_EQ(first.engine.GetInterfaceTags(written), S_OK);
    EXPECT_EQ(second.GetInterfaceTags(read), S_OK);
    EXPECT_EQ(read, written);
  }
}

namespace
{
// Reads a list altered one way with a fresh engine: it must be refused, and the skipping walk must
// end whatever it answers. Given the list of a fresh computation, a manager that finds the altered
// list on its mesh part must compute again and write that list over it.
void ExpectRefused(VyrTestRegionTopology& solid, const VyrRawCollint& tags, const std::string& what,
                   const VyrRawCollint* fresh = nullptr)
{
  SCOPED_TRACE(what);
  VyrQelMsbMeshabilityEngine reader(0, 2.0);
  reader.SetTopManager(&solid.Manager());
  EXPECT_LT(reader.ReadTags(tags, VyrQelMsbMeshabilityEngine::kTagsVersion), 0);
  VyrQelListOfTopologicalObject sweeps, mapped, midpoint;
  reader.SortRegionsByActiveTechFromTags(tags, sweeps, mapped, midpoint);
  if (!fresh)
    return;

  VyrTestHandPart part;
  ASSERT_EQ(part.part->SetParameter("Mesh", "MeshabilityVersion", VyrQelMsbMeshabilityEngine::kTagsVersion),
            S_OK);
  ASSERT_EQ(part.part->SetParameter("Mesh", "MeshabilityTags", tags.Vector()), S_OK);
  VyrQelMsbMeshabilityMgr manager(&solid.Manager(), 0, 2.0);
  manager.SetMeshPart(part.part);
  unsigned char fromTags = 1;
  EXPECT_EQ(manager.ComputeMeshabilityFromAttributes(fromTags, 1), S_OK);
  EXPECT_EQ(fromTags, 0);
  std::vector<int> rewritten;
  EXPECT_EQ(part.part->GetParameter("Mesh", "MeshabilityTags", rewritten), S_OK);
  EXPECT_EQ(VyrRawCollint(std::move(rewritten)), *fresh);
}

// Every position of a field of the list, with the values that replace it.
void ExpectAlteredRefused(Computed& blocks, Field field, const std::vector<int>& values)
{
  Layout layout(blocks.tags);
  ASSERT_TRUE(layout.Walk());
  std::vector<int> positions;
  for (int position = 1; position <= blocks.tags.Size(); ++position)
    if (layout.At(position) == field)
      positions.push_back(position);
  ASSERT_FALSE(positions.empty());
  for (const int position : positions)
    for (const int value : values)
    {
      VyrRawCollint altered = blocks.tags;
      altered.Set(position, value);
      // The manager's fallback is the same whatever was altered: the first and last field show it.
      const bool throughManager = position == positions.front() || position == positions.back();
      ExpectRefused(blocks.solid, altered,
                    "integer " + std::to_string(position) + " set to " + std::to_string(value),
                    throughManager ? &blocks.tags : nullptr);
    }
}
}  // namespace

// A list cut short anywhere, or with one count replaced by a negative or a huge one, is refused whole
// and ends: nothing crashes, hangs or allocates what a count claims.
TEST(MeshabilityTags, CutListsAndBadCountsAreRefused)
{
  Computed blocks(Blocks());
  ASSERT_EQ(blocks.computed, S_OK);
  for (int size = 1; size < blocks.tags.Size(); ++size)
  {
    VyrRawCollint prefix;
    for (int i = 1; i <= size; ++i)
      prefix.Append(blocks.tags[i]);
    const bool throughManager = size == 1 || size == blocks.tags.Size() / 2 || size == blocks.tags.Size() - 1;
    ExpectRefused(blocks.solid, prefix, "the first " + std::to_string(size) + " integers",
                  throughManager ? &blocks.tags : nullptr);
  }
  ExpectAlteredRefused(blocks, Field::Count, {-1000, INT_MAX});

  // An empty list, or a list read or replayed without a topology, is refused too.
  VyrQelMsbMeshabilityEngine detached(0, 2.0);
  for (const int version : {1, VyrQelMsbMeshabilityEngine::kTagsVersion})
  {
    SCOPED_TRACE(version);
    EXPECT_EQ(detached.ReadTags(blocks.tags, version), E_FAIL);
    EXPECT_EQ(blocks.engine.ReadTags(VyrRawCollint{}, version), E_FAIL);
  }
  EXPECT_EQ(detached.UpdateMeshabilityFromTags(blocks.tags), E_FAIL);
  EXPECT_EQ(blocks.engine.UpdateMeshabilityFromTags(VyrRawCollint{}), E_FAIL);
  EXPECT_EQ(blocks.engine.GetRecords().Size(), 6);  // the refusals left the computed records
}

// So is a list with one stream number that names nothing.
TEST(MeshabilityTags, BadStreamNumbersAreRefused)
{
  Computed blocks(Blocks());
  ASSERT_EQ(blocks.computed, S_OK);
  ExpectAlteredRefused(blocks, Field::Stream, {0, -1000});
}

// A technique code that no writer makes ends the reading; the old layout skips the codes it did not
// store and reads on.
TEST(MeshabilityTags, AnUnknownCodeFailsInTheCurrentLayoutAndIsSkippedInTheFirst)
{
  VyrTestRegionTopology blocks(Blocks());
  ASSERT_EQ(blocks.built, S_OK);
  VyrQelTopRegion* first = blocks.Region();
  VyrQelTopRegion* second = first->GetNext();
  ASSERT_NE(second, nullptr);
  const int a = static_cast<int>(first->GetTag()), b = static_cast<int>(second->GetTag());
  VyrQelMsbMeshabilityEngine engine(0, 2.0);
  engine.SetTopManager(&blocks.Manager());
  EXPECT_EQ(engine.ReadTags(VyrRawCollint{2, a, 0, 7, b, 0, 0}, 2), E_FAIL);
  EXPECT_EQ(engine.ReadTags(VyrRawCollint{2, a, 5, b, 0}, 1), S_OK);
  EXPECT_EQ(engine.GetRecords().Size(), 1);  // the skipped entry made no record
  // A free user technique reads back as such, without technique.
  ASSERT_EQ(engine.ReadTags(VyrRawCollint{2, a, 1, 0, b, 0, 0}, 2), S_OK);
  const VyrQelMsbRegionMeshability* user = engine.GetRecord(first);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->_UserApplied, 1);
  EXPECT_EQ(user->_UserKind, static_cast<std::uint32_t>(VyrQelMsbTechKind::Free));
  EXPECT_EQ(user->GetActiveTechnique(), nullptr);
  EXPECT_EQ(Tags(engine), (VyrRawCollint{2, a, 1, 0, b, 0, 0}));
  // A region named twice, or more entries announced than there are, is refused.
  EXPECT_EQ(engine.ReadTags(VyrRawCollint{2, a, 0, 0, a, 0, 0}, 2), E_FAIL);
  EXPECT_EQ(engine.ReadTags(VyrRawCollint{3, a, 0, 0, b, 0, 0}, 2), E_FAIL);
}

// A replayed list whose body is empty is whole only when it announces no entry; one whose count differs
// from its entries, or whose changed entry stops before its code, is refused. An entry with a code no
// writer makes leaves its record's technique in place and reads no block.
TEST(MeshabilityTags, AReplayIsRefusedWhenItsEntriesAreCutOrMiscounted)
{
  Computed blocks(Blocks());
  ASSERT_EQ(blocks.computed, S_OK);
  const std::vector<VyrQelMsbMeshableVol*> techniques = blocks.Active();
  const int a = static_cast<int>(blocks.solid.Region()->GetTag());
  VyrRawCollint more = blocks.tags, fewer = blocks.tags;
  more.Set(1, blocks.tags[1] + 1);
  fewer.Set(1, blocks.tags[1] - 1);
  const struct
  {
    const char* what;
    VyrRawCollint tags;
    HRESULT result;
  } cases[] = {
      {"no entry announced", VyrRawCollint{0}, S_OK},
      {"one entry announced, none held", VyrRawCollint{1}, E_FAIL},
      {"one entry more announced", more, E_FAIL},
      {"one entry fewer announced", fewer, E_FAIL},
      {"an entry without its code", VyrRawCollint{1, a, 1}, E_FAIL},
      {"an unknown code", VyrRawCollint{1, a, 0, 9}, S_OK},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(blocks.engine.UpdateMeshabilityFromTags(c.tags), c.result);
    EXPECT_EQ(blocks.Active(), techniques);
    EXPECT_EQ(Tags(blocks.engine), blocks.tags);
  }
}

// A replayed entry that says the user chose the technique rebuilds the record as the user's mapped
// block; replaying the list as it was written makes it computed again.
TEST(MeshabilityTags, AReplayedUserFlagMakesTheBlockTheUsers)
{
  Computed blocks(Blocks());
  ASSERT_EQ(blocks.computed, S_OK);
  ASSERT_EQ(blocks.tags[3], 0);
  ASSERT_EQ(blocks.tags[4], static_cast<int>(VyrQelMsbTechKind::Mapped));
  const VyrQelMsbRegionMeshability* first = nullptr;
  for (void* entry : blocks.engine.GetRecords())
  {
    auto* record = static_cast<VyrQelMsbRegionMeshability*>(entry);
    if (static_cast<int>(record->_Region->GetTag()) == blocks.tags[2])
      first = record;
  }
  ASSERT_NE(first, nullptr);
  VyrRawCollint chosen = blocks.tags;
  chosen.Set(3, 1);
  ASSERT_EQ(blocks.engine.UpdateMeshabilityFromTags(chosen), S_OK);
  EXPECT_EQ(first->_UserApplied, 1);
  EXPECT_EQ(first->_UserKind, static_cast<std::uint32_t>(VyrQelMsbTechKind::Mapped));
  EXPECT_EQ(Kinds(blocks.engine), std::vector<VyrQelMsbTechKind>(6, VyrQelMsbTechKind::Mapped));
  EXPECT_EQ(Tags(blocks.engine), chosen);

  ASSERT_EQ(blocks.engine.UpdateMeshabilityFromTags(blocks.tags), S_OK);
  EXPECT_EQ(first->_UserApplied, 0);
  EXPECT_EQ(Tags(blocks.engine), blocks.tags);
}

// A stored list whose walk stops at a bad entry still gives the manager the kinds of the entries
// before it: the mapped blocks of the grid come first in its structured list.
TEST(MeshabilityTags, TheManagerKeepsTheRegionsSortedBeforeABadEntry)
{
  Computed blocks(Blocks());
  ASSERT_EQ(blocks.computed, S_OK);
  VyrRawCollint tags = blocks.tags;
  tags.Append(0);  // an entry that names no region
  VyrTestHandPart part;
  ASSERT_EQ(part.part->SetParameter("Mesh", "MeshabilityTags", tags.Vector()), S_OK);
  VyrQelMsbMeshabilityMgr manager(&blocks.solid.Manager(), 0, 2.0);
  manager.SetMeshPart(part.part);
  ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);  // the manager needs its engine
  VyrQelListOfTopologicalObject sweeps, structured;
  manager.SortRegionsByActiveTechFromTags(sweeps, structured);
  EXPECT_EQ(sweeps.Size(), 0);
  EXPECT_EQ(structured.Size(), blocks.engine.GetRecords().Size());
}

// Interface states come back from their triples; a triple with a state the engine does not know, or
// an index outside the interfaces, changes nothing, and a negative index is logged as a bad argument.
TEST(MeshabilityTags, InterfaceTriplesOutsideTheInterfacesChangeNothing)
{
  Computed blocks(Blocks());
  ASSERT_EQ(blocks.computed, S_OK);
  VyrRawCollint states;
  ASSERT_EQ(blocks.engine.GetInterfaceTags(states), S_OK);
  ASSERT_GE(states.Size(), 3);
  const int count = blocks.engine.GetInterfaces().Size();
  const int domain = states[2];
  for (const VyrRawCollint& bad : {VyrRawCollint{0, domain, 7}, VyrRawCollint{-1, domain, 4},
                                   VyrRawCollint{count, domain, 4}, VyrRawCollint{0, domain + 1000, 4}})
  {
    VyrTestDevLogCapture log;
    EXPECT_EQ(blocks.engine.SetInterfacesFromTags(bad), S_OK);
    EXPECT_EQ(log.Holds("an interface tag has a negative index [0x80070057]"), bad[1] < 0);
    VyrRawCollint after;
    blocks.engine.GetInterfaceTags(after);
    EXPECT_EQ(after, states);
  }
  EXPECT_EQ(blocks.engine.SetInterfacesFromTags(VyrRawCollint{0, domain, 4}), S_OK);
  VyrRawCollint conflict;
  blocks.engine.GetInterfaceTags(conflict);
  EXPECT_EQ(conflict[3], 4);
  EXPECT_EQ(blocks.engine.SetInterfacesFromTags(states), S_OK);
  VyrRawCollint restored;
  blocks.engine.GetInterfaceTags(restored);
  EXPECT_EQ(restored, states);
}

// Undo and redo: the engine's own list changes nothing and rebuilds no technique; a block made free
// reads region, 1, 0; the list taken before brings its mapped technique and the same list back.
TEST(MeshabilityTags, ReplayingAListBringsItsTechniquesBack)
{
  Computed blocks(Blocks());
  ASSERT_EQ(blocks.computed, S_OK);
  const std::vector<VyrQelMsbMeshableVol*> techniques = blocks.Active();
  ASSERT_EQ(blocks.engine.UpdateMeshabilityFromTags(blocks.tags), S_OK);
  EXPECT_EQ(blocks.Active(), techniques);
  EXPECT_EQ(Tags(blocks.engine), blocks.tags);

  VyrQelTopRegion* region = blocks.solid.Region();
  VyrQelListOfTopologicalObject freed;
  freed.Append(region);
  ASSERT_EQ(blocks.engine.ApplyFreeUserTech(freed), S_OK);
  const VyrRawCollint edited = Tags(blocks.engine);
  const int tag = static_cast<int>(region->GetTag());
  int at = 0;
  for (int i = 1; i + 2 <= edited.Size() && !at; ++i)
    if (edited[i] == tag && edited[i + 1] == 1 && edited[i + 2] == 0)
      at = i;
  EXPECT_GT(at, 0) << "the freed block's entry is region, 1, 0";

  ASSERT_EQ(blocks.engine.UpdateMeshabilityFromTags(blocks.tags), S_OK);
  EXPECT_EQ(Kinds(blocks.engine), std::vector<VyrQelMsbTechKind>(6, VyrQelMsbTechKind::Mapped));
  EXPECT_EQ(Tags(blocks.engine), blocks.tags);
  ASSERT_EQ(blocks.engine.UpdateMeshabilityFromTags(edited), S_OK);
  EXPECT_EQ(Tags(blocks.engine), edited);
}

// The same through the topology's undo step, which carries the lists taken before and after the
// edit: undo brings back the list before, redo the list after, and again on a second round.
TEST(MeshabilityTags, UndoAndRedoOfAStepBringBackEachList)
{
  VyrTestRegionTopology solid(Blocks());
  ASSERT_EQ(solid.built, S_OK);
  VyrQelMsbMeshabilityMgr manager(&solid.Manager(), 0, 2.0);
  ASSERT_EQ(manager.ComputeMeshability(1, 0), S_OK);
  solid.Manager().SetMeshabilityMgr(&manager);
  const auto lists = [&manager] {
    std::pair<VyrRawCollint, VyrRawCollint> both;
    EXPECT_EQ(manager.GetMeshabilityAttributes(both.first), S_OK);
    EXPECT_EQ(manager.GetInterfaceTags(both.second), S_OK);
    return both;
  };
  const auto before = lists();

  VyrQelListOfTopologicalObject freed;
  freed.Append(solid.Region());
  ASSERT_TRUE(SUCCEEDED(manager.ApplyFreeUserTech(freed)));  // S_FALSE: no mesh part keeps the tags
  const auto after = lists();
  ASSERT_NE(after.first, before.first);
  ASSERT_NE(manager.GetEngine(), nullptr);
  const VyrQelMsbRegionMeshability* record = manager.GetEngine()->GetRecord(solid.Region());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetActiveTechnique(), nullptr);

  auto* step = new VyrQelTopologyMemento(&solid.base.topology, &solid.Manager());
  ASSERT_EQ(step->SetPHMMeshabilityTags(before.first, after.first, before.second, after.second), S_OK);
  ASSERT_EQ(step->Compact(), S_OK);
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    ASSERT_EQ(step->Undo(), S_OK);
    EXPECT_EQ(lists(), before);
    EXPECT_NE(manager.GetActiveMeshTech(solid.Region()), nullptr);
    ASSERT_EQ(step->Redo(), S_OK);
    EXPECT_EQ(lists(), after);
    EXPECT_EQ(manager.GetActiveMeshTech(solid.Region()), nullptr);
  }
  delete step;
  solid.Manager().SetMeshabilityMgr(nullptr);
}

// Reading a list rebuilds every record, so the records of an earlier replay must not stand in for
// the neighbours: after a replay on the same engine the interfaces come back as from a fresh one.
TEST(MeshabilityTags, ReadingAfterAReplayBringsTheInterfacesBack)
{
  Computed blocks(Blocks());
  ASSERT_EQ(blocks.computed, S_OK);
  VyrRawCollint written;
  ASSERT_EQ(blocks.engine.GetInterfaceTags(written), S_OK);
  ASSERT_GT(written.Size(), 0);
  ASSERT_EQ(blocks.engine.UpdateMeshabilityFromTags(blocks.tags), S_OK);

  blocks.engine.Reset();
  blocks.engine.SetTopManager(&blocks.solid.Manager());
  ASSERT_EQ(blocks.engine.ReadTags(blocks.tags, VyrQelMsbMeshabilityEngine::kTagsVersion), S_OK);
  VyrRawCollint read;
  EXPECT_EQ(blocks.engine.GetInterfaceTags(read), S_OK);
  EXPECT_EQ(read, written);
  EXPECT_EQ(Tags(blocks.engine), blocks.tags);
}

// The stored list sorts the regions by the kind of technique each had: on a stack of two sweeps under
// a block, the sweeps and the block; on a triangular prism, a midpoint block. The manager's structured
// list holds the mapped regions, then the midpoint ones.
TEST(MeshabilityTags, TheStoredListSortsSweepsMappedAndMidpointBlocks)
{
  Computed stack(VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
      {{{0, 0, 0}, {10, 10, 10}}}, {{{0, 0, 10}, {10, 10, 20}}}, {{{2, 2, 20}, {8, 8, 25}}}}));
  ASSERT_EQ(stack.computed, S_OK);
  VyrQelListOfTopologicalObject sweeps, mapped, midpoint;
  ASSERT_EQ(stack.engine.SortRegionsByActiveTechFromTags(stack.tags, sweeps, mapped, midpoint), S_OK);
  ASSERT_EQ(sweeps.Size(), 2);
  ASSERT_EQ(mapped.Size(), 1);
  EXPECT_TRUE(midpoint.IsEmpty());
  for (VyrQelTopRegion* region = stack.solid.Region(); region; region = region->GetNext())
  {
    const VyrQelMsbMeshableVol* active = stack.engine.GetActiveMeshTech(region);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(sweeps.Contains(region), active->IsSweep());
    EXPECT_EQ(mapped.Contains(region), active->IsMapped());
  }

  VyrTestRegionTopology prism{VyrBodyBuilder::Prism({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}, 20.0)};
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 2.5);
  engine.SetTopManager(&prism.Manager());
  ASSERT_EQ(engine.AddRegion(prism.Region(), 1, 0, 1), S_OK);
  ASSERT_TRUE(engine.GetActiveMeshTech(prism.Region())->IsMidpoint());
  VyrRawCollint tags;
  ASSERT_EQ(engine.GetMeshabilityAttributes(tags), S_OK);
  VyrQelListOfTopologicalObject none, blocks, midpointBlocks;
  ASSERT_EQ(engine.SortRegionsByActiveTechFromTags(tags, none, blocks, midpointBlocks), S_OK);
  EXPECT_TRUE(none.IsEmpty() && blocks.IsEmpty());
  ASSERT_EQ(midpointBlocks.Size(), 1);
  EXPECT_EQ(midpointBlocks.GetAt(0), prism.Region());

  // The manager reads the stack's list from its mesh part.
  VyrTestHandPart part;
  ASSERT_EQ(part.part->SetParameter("Mesh", "MeshabilityTags", stack.tags.Vector()), S_OK);
  VyrQelMsbMeshabilityMgr manager(&stack.solid.Manager(), 0, 2.0);
  manager.SetMeshPart(part.part);
  ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
  VyrQelListOfTopologicalObject managerSweeps, structured;
  manager.SortRegionsByActiveTechFromTags(managerSweeps, structured);
  EXPECT_EQ(managerSweeps.Size(), 2);
  ASSERT_EQ(structured.Size(), 1);
  EXPECT_EQ(structured.GetAt(0), mapped.GetAt(0));
}

// The triangle clean-up by recombination: the irregular triangles of a face, node, partition or
// studio are paired with the triangles found in rings around them, and the feasible pairs are
// recombined greedily, the triangles with the fewest candidates first.
#include "VyrQelStRecombineTrias.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStVisu.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// Number of node layers searched around each triangle. PairTriangles walks rings 0 to 10
// inclusive, so the value also sets the largest ring number a pair can carry.
constexpr int kRings = 10;
constexpr int kFirstRingExpansions = 30;
constexpr int kExpansionsPerRing = 60;
constexpr int kMostExpansions = 600;
// When the candidate array is full, PairTriangles reserves room for ten more entries at a time.
constexpr int kGrowth = 10;

// Display colours of a run without execution: partners that passed the dry run, partners that
// failed it, and the listed triangles themselves.
constexpr int kFeasibleColour = 243;
constexpr int kInfeasibleColour = 244;
constexpr int kSourceColour = 242;

const char* const kInvalidIndex = "[WARNING] RECOMBINE TRIA: Trying to access invalid index in array.\n";

bool IsTriangle(const VyrQelStObject* face) { return face && face->GetNbOfFathers() == 3; }

// One node with a regularity value of 1 or more is enough, and the scan stops there. The value
// starts at 0, so a node for which the call writes nothing counts as regular.
bool HasIrregularNode(VyrQelStObject* face)
{
  VyrQelStListOfObjects nodes(4);
  face->GetComposition(nodes);
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
  {
    int value = 0;
    VyrQelStAnalyzeMesh::ComputeMeshRegularity(node, value, nullptr, nullptr);
    if (value >= 1)
      return true;
  }
  return false;
}

// The cheap tests come first; the regularity of the nodes is computed only for an unfrozen
// triangle of dimension 2. Null gives false.
bool IsIrregularTriangle(VyrQelStObject* face)
{
  return face && face->GetDimension() == 2 && IsTriangle(face) && !face->IsFrozen() && HasIrregularNode(face);
}

// A null partition is not free, so PairTriangles leaves out faces that belong to none.
bool IsFreePartition(const VyrIQelStPartition* partition)
{
  return partition && !partition->IsOptimized() && !partition->IsSimplexOnly();
}

// Search budget of a dry run, growing with the distance of the partner: ring 0 gets 30, ring 1
// gets 60, ring 5 gets 300, and ring 10 reaches the cap of 600.
int Expansions(int ring) { return ring <= 0 ? kFirstRingExpansions : std::min(kMostExpansions, kExpansionsPerRing * ring); }

// Undoes the coding of a candidate's value: a feasible pair stores its ring k, a refused one ~k.
// Ring 3 refused is stored as -4 and gives 3 back; even ring 0 becomes -1, so the sign alone tells
// the two apart.
int RingOf(int value) { return value >= 0 ? value : ~value; }

// The ring each face was last put in, so that a ring takes each face once without being
// searched: an open-addressing table, kept at most half full, of faces and ring numbers.
class RingMarks
{
public:
  RingMarks() : _faces(kFirstSlots, nullptr), _rings(kFirstSlots, 0) {}

  // Marks the face as in ring `ring` (numbers from 1); false when it already was.
  bool Mark(const VyrQelStObject* face, unsigned ring)
  {
    // The slot holds either this face or nothing, so a non-null entry needs no further comparison.
    std::size_t at = Slot(face);
    if (_faces[at])
    {
      if (_rings[at] == ring)
        return false;
      // A face known from an earlier ring gets the new number in place. This is why the table
      // never has to be cleared between rings: older numbers simply stop matching.
      _rings[at] = ring;
      return true;
    }
    _faces[at] = face;
    _rings[at] = ring;
    // Growing at half load keeps free slots in the table, and the probe in Slot needs one to stop
    // at for an unknown face. With 1024 slots, the 512th face triggers the growth to 2048.
    if (2 * ++_count >= _faces.size())
      Grow();
    return true;
  }

private:
  // Slot wraps with a bit mask instead of a division, which works only for powers of two; Grow
  // doubles the size and so keeps this true.
  static constexpr std::size_t kFirstSlots = 1024;  // a power of two

  std::size_t Slot(const VyrQelStObject* face) const
  {
    const std::size_t mask = _faces.size() - 1;
    // The shift drops the three low bits, which are equal for addresses aligned to eight bytes and
    // would otherwise crowd the faces into few slots.
    std::size_t at =
        static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(face) >> 3) * 0x9E3779B97F4A7C15ull) & mask;
    // Linear probing, wrapping at the end of the table. Entries are never removed singly, so the
    // first free slot proves that the face is absent.
    while (_faces[at] && _faces[at] != face)
      at = (at + 1) & mask;
    return at;
  }
  void Grow()
  {
    std::vector<const VyrQelStObject*> faces(2 * _faces.size(), nullptr);
    std::vector<unsigned> rings(faces.size(), 0);
    // The swap must come before the loop: Slot then computes with the new size and probes the new,
    // empty table while the locals hold the old entries. The count stays as it is, since the same
    // faces are put back.
    faces.swap(_faces);
    rings.swap(_rings);
    for (std::size_t i = 0; i < faces.size(); ++i)
      if (faces[i])
      {
        const std::size_t at = Slot(faces[i]);
        _faces[at] = faces[i];
        _rings[at] = rings[i];
      }
  }

  std::vector<const VyrQelStObject*> _faces;  // null for a free slot
  // Runs parallel to _faces; an entry means something only where the face beside it is not null.
  std::vector<unsigned> _rings;
  std::size_t _count = 0;
};

// Removes the first occurrence and keeps the order of the others; an absent index is no error.
void Remove(std::vector<int>& indices, int index)
{
  const auto found = std::find(indices.begin(), indices.end(), index);
  if (found != indices.end())
    indices.erase(found);
}
}  // namespace

// The array owns its candidates, while the map holds only indices into it. Slots of pairs deleted
// earlier are null, which delete accepts.
VyrQelStRecombineTrias::Candidates::~Candidates()
{
  for (RecombinationCandidate* candidate : _Array)
    delete candidate;
}

// ---- Public forms ------------------------------------------------------------------------------

HRESULT VyrQelStRecombineTrias::CleanTriangles(VyrQelStFace* face, bool execute, bool verbose, int& attempted,
                                               int& executed)
{
  // The counters are zeroed before the first test, so the caller reads 0 after every early return
  // too.
  attempted = executed = 0;
  if (!face || !IsTriangle(face) || face->IsFrozen())
    return E_INVALIDARG;
  VyrIQelStPartition* partition = face->GetPartition();
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio)
    return VYR_FAIL("the triangle has no partition or studio");
  // A triangle whose nodes are all regular is refused as an argument here, because PairTriangles
  // would pass over it without a word.
  if (!HasIrregularNode(face))
    return E_INVALIDARG;
  VyrQelStListOfObjects triangles(1);
  triangles.Add(face);
  return CleanTriangles(studio, triangles, execute, verbose, attempted, executed);
}

HRESULT VyrQelStRecombineTrias::CleanTriangles(VyrQelStNode* node, bool execute, bool verbose, int& attempted,
                                               int& executed)
{
  attempted = executed = 0;
  VyrIQelStPartition* partition = node ? node->GetPartition() : nullptr;
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio)
    return VYR_FAIL("the node has no partition or studio");
  VyrQelStListOfObjects faces(10);
  node->GetLinkedFaces(faces, nullptr);
  VyrQelStObject* triangle = nullptr;
  // The first triangle among the linked faces stands for the node. Its regularity is not tested
  // here: PairTriangles skips a regular one, no pair arises, and an executing run then ends with
  // S_FALSE.
  for (VyrQelStObject* face : faces)
    if (IsTriangle(face))
    {
      triangle = face;
      break;
    }
  if (!triangle || triangle->IsFrozen())
    return E_INVALIDARG;
  VyrQelStListOfObjects triangles(1);
  triangles.Add(triangle);
  return CleanTriangles(studio, triangles, execute, verbose, attempted, executed);
}

HRESULT VyrQelStRecombineTrias::CleanTriangles(VyrIQelStPartition* partition, bool execute, bool verbose,
                                               int& attempted, int& executed)
{
  attempted = executed = 0;
  // Unusable arguments give an error, whereas a partition that merely offers nothing to do gives
  // S_FALSE in the tests that follow.
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  if (partition->GetNumberOf(VyrQelStTypeFace) == 0)
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  // The clean-up is passed over when the studio holds regions, is in editing mode, or when the
  // partition is not its own support.
  if (studio->GetNumberOf(VyrQelStTypeRegion) != 0 || studio->GetEditingMode() ||
      studio->GetSupport(partition) != partition)
    return S_FALSE;
  VyrQelStListOfObjects triangles(10);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (IsIrregularTriangle(face))
      triangles.Add(face);
  if (triangles.GetNumberOf() == 0)
    return S_FALSE;
  return CleanTriangles(studio, triangles, execute, verbose, attempted, executed);
}

HRESULT VyrQelStRecombineTrias::CleanTriangles(VyrIQelStudio* studio, bool execute, bool verbose, int& attempted,
                                               int& executed)
{
  attempted = executed = 0;
  // Unlike the other public forms, a null studio yields S_FALSE here and not an error.
  if (!studio || studio->GetEditingMode() || studio->GetNumberOf(VyrQelStTypeRegion) != 0 ||
      studio->GetNumberOf(VyrQelStTypeFace) == 0)
    return S_FALSE;
  // The support test is made on the first partition only and decides for the whole studio.
  VyrIQelStPartition* first = studio->GetFirstPartition();
  if (!first || studio->GetSupport(first) != first)
    return S_FALSE;
  VyrQelStListOfObjects triangles(10);
  // Triangles of all eligible partitions go into one list, and the pairing is later run with
  // anyPartition true, so a pair may span two partitions.
  for (VyrIQelStPartition* partition = first; partition; partition = partition->GetNext())
  {
    if (partition->IsOptimized() || partition->IsSimplexOnly())
      continue;
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      if (IsIrregularTriangle(face))
        triangles.Add(face);
  }
  if (triangles.GetNumberOf() == 0)
    return S_FALSE;
  return CleanTriangles(studio, triangles, execute, verbose, attempted, executed);
}

// ---- The clean-up ------------------------------------------------------------------------------

HRESULT VyrQelStRecombineTrias::CleanTriangles(VyrIQelStudio* studio, VyrQelStListOfObjects& triangles, bool execute,
                                               bool verbose, int& attempted, int& executed)
{
  // The public forms end here. Pairs are built first; then they are either drawn, when execute is
  // false, or handed to an operator that recombines them. Statistics are printed in between when
  // verbose is set.
  attempted = executed = 0;
  if (!studio || triangles.GetNumberOf() == 0)
    return E_INVALIDARG;
  Candidates candidates;
  int rejected = 0;
  double clock = VyrQelTimer(0);
  // The last argument keeps refused pairs when nothing is executed, as the display shows them in
  // their own colour. An executing run stores feasible pairs only, which is why the counts below
  // test the value only when execute is false.
  const HRESULT paired = PairTriangles(triangles, kRings, true, candidates, rejected, !execute);
  if (FAILED(paired))
    return paired;

  if (verbose)
  {
    VyrQelTraceServices::_Print->TraPrint("Create pair of triangles: %f ms\n", VyrQelTimer(0) - clock);
    int valid = 0;
    for (RecombinationCandidate* candidate : candidates._Array)
      valid += candidate && (execute || candidate->_Value >= 0) ? 1 : 0;
    int largest = 0;
    int counted = 0;
    int total = 0;
    for (VyrQelStFace* object : VyrTyped<VyrQelStFace>(triangles))
    {
      const auto entry = candidates._Map.find(object);
      if (entry == candidates._Map.end())
        continue;
      int own = 0;
      for (int index : entry->second)
        if (index >= 0 && index < static_cast<int>(candidates._Array.size()) && candidates._Array[index] &&
            (execute || candidates._Array[index]->_Value >= 0))
          ++own;
      if (own == 0)
      {
        candidates._Map.erase(entry);
        continue;
      }
      ++counted;
      total += own;
      largest = std::max(largest, own);
    }
    // The average runs over the listed triangles that have at least one valid pair: two triangles
    // with 3 and 1 candidates give a maximum of 3 and an average of 2.000. With none, 0 is printed
    // and the division avoided.
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelStRecombineTrias::PairTriangles statistics:\n   Number of valid candidate pairs: %d -- Number of "
        "rejected pairs (first filter): %d\n   Maximum number of candidates: %d -- Average number of candidates: "
        "%.3f\n",
        valid, rejected, largest, counted ? static_cast<double>(total) / counted : 0.0);
  }

  if (!execute)
  {
    clock = VyrQelTimer(0);
    VyrQelStVisu* visu = nullptr;
    // Takes the first display found among the studios of the listed triangles; without one,
    // nothing is drawn and the run still succeeds.
    if (!candidates._Array.empty() && !candidates._Map.empty())
      for (VyrQelStObject* object : triangles)
      {
        VyrIQelStPartition* partition = object->GetPartition();
        VyrIQelStudio* own = partition ? partition->GetStudio() : nullptr;
        if (own && (visu = own->GetVisu()) != nullptr)
          break;
      }
    if (visu)
    {
      for (int i = 0; i < triangles.GetNumberOf(); ++i)
      {
        auto* triangle = static_cast<VyrQelStFace*>(triangles[i]);
        const auto entry = candidates._Map.find(triangle);
        if (entry == candidates._Map.end())
          continue;
        for (int index : entry->second)
        {
          RecombinationCandidate* candidate =
              index >= 0 && index < static_cast<int>(candidates._Array.size()) ? candidates._Array[index] : nullptr;
          if (!candidate)
            continue;
          VyrQelStFace* other = candidate->_First == triangle ? candidate->_Second : candidate->_First;
          // The label joins the triangle's position in the list with the ring of the partner: the
          // second triangle with a partner in ring 3 gives 203. RingOf makes a refused partner
          // show the same ring as a feasible one.
          const int label = 100 * (i + 1) + RingOf(candidate->_Value);
          visu->HideObject(other);
          visu->ShowObject(other, candidate->_Value >= 0 ? kFeasibleColour : kInfeasibleColour, label, 0, 0);
        }
      }
      // A second pass, after all partners are drawn: a listed triangle may also be the partner of
      // another one, and must end up with the source colour and its own number.
      for (int i = 0; i < triangles.GetNumberOf(); ++i)
      {
        auto* triangle = static_cast<VyrQelStFace*>(triangles[i]);
        const auto entry = candidates._Map.find(triangle);
        if (entry == candidates._Map.end())
          continue;
        if (entry->second.empty())
        {
          candidates._Map.erase(entry);
          continue;
        }
        visu->HideObject(triangle);
        visu->ShowObject(triangle, kSourceColour, i + 1, 0, 0);
      }
    }
    if (verbose)
      VyrQelTraceServices::_Print->TraPrint("Display pairs of triangles: %f ms\n", VyrQelTimer(0) - clock);
    return paired;
  }

  // Only an executing run needs an operator object, for its studios and its list of protected
  // faces.
  VyrQelStRecombineTrias recombine(studio, VyrQelStOperatorModeOptimization);
  VYR_TRY(recombine.Initialize());
  clock = VyrQelTimer(0);
  int secondFilter = 0;
  const HRESULT cleaned = recombine.CleanTrianglesInternal(triangles, candidates, attempted, executed, secondFilter);
  if (verbose)
  {
    VyrQelTraceServices::_Print->TraPrint("CleanInternal: %f ms\n", VyrQelTimer(0) - clock);
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelStRecombineTrias::CleanTrianglesInternal statistics:\n   Number of rejected pairs (second filter): %d "
        "-- Number of tested & executed recombination: %d & %d\n",
        secondFilter, attempted, executed);
  }
  return cleaned;
}

HRESULT VyrQelStRecombineTrias::PairTriangles(VyrQelStListOfObjects& triangles, int rings, bool anyPartition,
                                              Candidates& candidates, int& rejected, bool keepRejected)
{
  // The array holds plain pointers, so clearing it would not free the candidates of an earlier
  // pairing.
  for (RecombinationCandidate* candidate : candidates._Array)
    delete candidate;
  candidates._Array.clear();
  candidates._Map.clear();
  rejected = 0;
  if (triangles.GetNumberOf() == 0)
    return E_UNEXPECTED;
  // One start for each ring from 0 to `rings`, and one more slot for the end of the last ring:
  // with 10 rings that makes 12, and ring 10 spans starts[10] to starts[11].
  std::vector<int> starts(static_cast<std::size_t>(rings) + 2, 0);
  // Pairs that failed the dry run, entered under both faces. When both triangles are listed, the
  // second one then skips the pair without paying for the dry run again.
  std::map<VyrQelStFace*, std::vector<VyrQelStFace*>> refused;
  const auto isRefused = [&refused](VyrQelStFace* a, VyrQelStFace* b) {
    const auto entry = refused.find(a);
    return entry != refused.end() && std::find(entry->second.begin(), entry->second.end(), b) != entry->second.end();
  };

  // The pairing changes nothing in the mesh: its dry runs share what they learn of it.
  DryRunMemo memo;
  VyrQelStListOfObjects nodes(10);
  VyrQelStListOfObjects ring(10);
  RingMarks marks;
  // Counts on over all triangles and is never reset. Restarting it for each triangle would let
  // marks of the previous triangle hide faces from this one.
  unsigned ringNumber = 0;
  VyrQelStListOfObjects around(10);
  for (VyrQelStFace* triangle : VyrTyped<VyrQelStFace>(triangles))
  {
    // The list is filtered again because not every caller has done so; the node form, for one,
    // passes a triangle of unknown regularity.
    if (!IsIrregularTriangle(triangle) || !IsFreePartition(triangle->GetPartition()))
      continue;
    nodes.Reset();
    // A triangle whose layers cannot be found is skipped; the others are still paired.
    if (FAILED(triangle->GetLayerNodes(rings, nodes, anyPartition ? nullptr : triangle->GetPartition(), 0,
                                       starts.data())))
      continue;
    starts[static_cast<std::size_t>(rings) + 1] = nodes.GetNumberOf();
    for (int k = 0; k <= rings; ++k)
    {
      ring.Reset();
      ++ringNumber;
      const int begin = starts[static_cast<std::size_t>(k)];
      // Bounds the range by the nodes really collected, whatever the start entries hold.
      const int end = std::min(starts[static_cast<std::size_t>(k) + 1], nodes.GetNumberOf());
      for (int i = begin; i < end; ++i)
      {
        around.Reset();
        static_cast<VyrQelStNode*>(nodes[i])->GetLinkedFaces(around, nullptr);
        // A face touching several nodes of the ring comes up once for each of them; the marks let
        // it into the ring once.
        for (VyrQelStObject* face : around)
          if (marks.Mark(face, ringNumber))
            ring.Add(face);
      }
      for (VyrQelStFace* partner : VyrTyped<VyrQelStFace>(ring))
      {
        const VyrIQelStPartition* partition = partner->GetPartition();
        if (partner == triangle || !IsTriangle(partner) || partner->IsFrozen() || !IsFreePartition(partition) ||
            (!anyPartition && partition != triangle->GetPartition()) || isRefused(triangle, partner))
          continue;
        // The pair may exist already, either because the partner was itself a source earlier or
        // because the face also touches a nearer ring. The first ring that reaches a partner thus
        // fixes the value and the budget, and a failed pair is not tried again with a larger one.
        bool paired = false;
        const auto entry = candidates._Map.find(triangle);
        if (entry != candidates._Map.end())
          for (int index : entry->second)
          {
            if (index < 0 || index >= static_cast<int>(candidates._Array.size()))
            {
              VyrQelTraceServices::_Print->TraPut(kInvalidIndex);
              continue;
            }
            const RecombinationCandidate* candidate = candidates._Array[static_cast<std::size_t>(index)];
            paired = paired || (candidate && (candidate->_First == partner || candidate->_Second == partner));
          }
        if (paired)
          continue;
        // Both directions are tested, since either triangle of a listed pair may later be the
        // source.
        const bool feasible = IsRecombinationPossible(triangle, partner, true, Expansions(k), &memo);
        if (!feasible)
        {
          ++rejected;
          if (!keepRejected)
          {
            refused[triangle].push_back(partner);
            refused[partner].push_back(triangle);
            continue;
          }
        }
        auto* candidate = new RecombinationCandidate{triangle, partner, feasible ? k : ~k};
        if (candidates._Array.size() == candidates._Array.capacity())
          candidates._Array.reserve(candidates._Array.size() + kGrowth);
        // The index is the pair's lasting identity in the map. Deleting a pair therefore nulls its
        // slot and never shortens the array, which would shift the indices of the others.
        const int index = static_cast<int>(candidates._Array.size());
        candidates._Array.push_back(candidate);
        candidates._Map[triangle].push_back(index);
        if (!candidates._Map.count(triangle))
          VyrQelTraceServices::_Print->TraPut("[WARNING] Recombine Trias: Insertion of 'tria' in the map not performed\n");
        // The partner gets an entry even if it is not in the list of triangles, so the map can
        // hold faces that never become a source.
        candidates._Map[partner].push_back(index);
        if (!candidates._Map.count(partner))
          VyrQelTraceServices::_Print->TraPut("[WARNING] Recombine Trias: Insertion of 'face' in the map not performed\n");
      }
    }
  }
  return S_OK;
}

// Deletes one pair, given in either order, and takes its index out of both lists. S_OK is also
// returned when the first face has no pairs at all, S_FALSE when its pairs do not include the
// second. Lists that become empty stay in the map; the caller erases them.
HRESULT VyrQelStRecombineTrias::DeletePairFromArray(VyrQelStFace* first, VyrQelStFace* second, Candidates& candidates)
{
  if (candidates._Array.empty() || !first || !second)
    return E_INVALIDARG;
  const auto entry = candidates._Map.find(first);
  if (entry == candidates._Map.end() || entry->second.empty())
    return S_OK;
  const std::vector<int> indices(entry->second);
  for (int index : indices)
  {
    if (index < 0 || index >= static_cast<int>(candidates._Array.size()))
    {
      VyrQelTraceServices::_Print->TraPut(kInvalidIndex);
      continue;
    }
    // A reference to the slot, so that the null written after the delete lands in the array and
    // not in a copy.
    RecombinationCandidate*& candidate = candidates._Array[static_cast<std::size_t>(index)];
    if (!candidate || !((candidate->_First == first && candidate->_Second == second) ||
                        (candidate->_First == second && candidate->_Second == first)))
      continue;
    delete candidate;
    candidate = nullptr;
    Remove(candidates._Map[first], index);
    const auto other = candidates._Map.find(second);
    if (other != candidates._Map.end())
      Remove(other->second, index);
    return S_OK;
  }
  return S_FALSE;
}

// Takes a triangle out of the map with all its pairs. Partners lose the matching indices, and
// those left with none are erased as well, except `kept`. S_FALSE means that some partner with a
// non-empty list did not know the pair.
HRESULT VyrQelStRecombineTrias::RemoveMapEntry(VyrQelStFace* triangle, Candidates& candidates, VyrQelStFace* kept)
{
  const auto entry = candidates._Map.find(triangle);
  if (entry == candidates._Map.end() || candidates._Array.empty())
    return E_INVALIDARG;
  if (!triangle)
    return VYR_FAIL("no triangle is given");
  if (entry->second.empty())
  {
    candidates._Map.erase(entry);
    return S_OK;
  }
  bool everyFound = true;
  const std::vector<int> indices(entry->second);
  for (int index : indices)
  {
    if (index < 0 || index >= static_cast<int>(candidates._Array.size()))
    {
      VyrQelTraceServices::_Print->TraPut(kInvalidIndex);
      continue;
    }
    RecombinationCandidate*& candidate = candidates._Array[static_cast<std::size_t>(index)];
    if (!candidate)
      continue;
    // Must be read before the candidate is deleted on the next line.
    VyrQelStFace* other = candidate->_First == triangle ? candidate->_Second : candidate->_First;
    delete candidate;
    candidate = nullptr;
    const auto partner = candidates._Map.find(other);
    if (partner == candidates._Map.end())
      continue;
    const auto at = std::find(partner->second.begin(), partner->second.end(), index);
    // A partner with an empty list is tolerated; a list that has entries but lacks this one marks
    // the map as inconsistent.
    if (at == partner->second.end())
      everyFound = everyFound && partner->second.empty();
    else
      partner->second.erase(at);
    // `kept` protects the entry of a face that the caller still means to handle, even when this
    // was its last pair.
    if (partner->second.empty() && other != kept && other != triangle)
      candidates._Map.erase(partner);
  }
  candidates._Map.erase(triangle);
  return everyFound ? S_OK : S_FALSE;
}

HRESULT VyrQelStRecombineTrias::CleanTrianglesInternal(VyrQelStListOfObjects& triangles, Candidates& candidates,
                                                       int& attempted, int& executed, int& rejected)
{
  attempted = executed = rejected = 0;
  if (!_Studio || !_WorkStudio || triangles.GetNumberOf() == 0)
    return E_UNEXPECTED;
  if (candidates._Array.empty() || candidates._Map.empty())
    return S_FALSE;
  // Slots of deleted pairs are null, so an index within range is not yet a usable one.
  const auto valid = [&candidates](int index) {
    return index >= 0 && index < static_cast<int>(candidates._Array.size()) &&
           candidates._Array[static_cast<std::size_t>(index)];
  };
  const auto eraseEmpty = [&candidates](VyrQelStFace* triangle) {
    const auto entry = candidates._Map.find(triangle);
    if (entry != candidates._Map.end() && entry->second.empty())
      candidates._Map.erase(entry);
  };

  // Each round removes at least one pair or map entry, whether the recombination succeeds, fails
  // or is refused; this is what ends the loop.
  while (!candidates._Map.empty())
  {
    // The sources: the listed triangles with the fewest candidates.
    std::vector<VyrQelStFace*> sources;
    std::size_t fewest = 0;
    for (VyrQelStFace* triangle : VyrTyped<VyrQelStFace>(triangles))
    {
      const auto entry = candidates._Map.find(triangle);
      if (entry == candidates._Map.end())
        continue;
      if (entry->second.empty())
      {
        candidates._Map.erase(entry);
        continue;
      }
      // A smaller count restarts the list and an equal one joins it: counts of 4, 2, 3 and 2 leave
      // the second and fourth triangle. Those with few candidates go first because they have the
      // fewest alternatives if a partner is used up.
      if (sources.empty() || entry->second.size() < fewest)
      {
        sources.clear();
        fewest = entry->second.size();
      }
      if (entry->second.size() == fewest)
        sources.push_back(triangle);
    }
    // The map may still hold partners that are not in the list; they are never sources, so the
    // work is done.
    if (sources.empty())
      break;

    VyrQelStFace* source = nullptr;
    VyrQelStFace* target = nullptr;
    int chosenValue = -1;
    for (VyrQelStFace* candidateSource : sources)
    {
      const auto entry = candidates._Map.find(candidateSource);
      if (entry == candidates._Map.end())
        continue;
      bool any = false;
      for (int index : entry->second)
      {
        if (!valid(index))
          continue;
        const RecombinationCandidate* candidate = candidates._Array[static_cast<std::size_t>(index)];
        if (candidate->_Value < 0)
          continue;
        any = true;
        // Among the equally constrained sources the pair from the nearest ring wins; on a tie the
        // first one met stays.
        if (!source || candidate->_Value < chosenValue)
        {
          source = candidateSource;
          target = candidate->_First == candidateSource ? candidate->_Second : candidate->_First;
          chosenValue = candidate->_Value;
        }
      }
      // A source without a feasible pair has to leave the map, or its low count would select it
      // again in every round.
      if (!any)
        RemoveMapEntry(candidateSource, candidates, nullptr);
    }
    const auto sourceEntry = source ? candidates._Map.find(source) : candidates._Map.end();
    if (!source || sourceEntry == candidates._Map.end() || sourceEntry->second.empty())
    {
      VyrQelTraceServices::_Print->TraPut(
          "[WARNING] RECOMBINE TRIA: No source / target triangle found for recombination: all the map entries for "
          "the triangles in the list of sources trias deleted\n");
      if (source)
        eraseEmpty(source);
      continue;
    }

    const auto targetEntry = candidates._Map.find(target);
    if (targetEntry == candidates._Map.end() || targetEntry->second.empty())
    {
      VyrQelTraceServices::_Print->TraPut("[ERROR] RECOMBINE TRIA: No entry for the target triangle found in the map\n");
      eraseEmpty(target);
      std::vector<int>& own = candidates._Map[source];
      // Iterates over a copy, because Remove changes the list itself inside the loop.
      for (int index : std::vector<int>(own))
      {
        if (index < 0 || index >= static_cast<int>(candidates._Array.size()))
        {
          VyrQelTraceServices::_Print->TraPut("[ERROR] RECOMBINE TRIA: Trying to access invalid index in array.\n");
          continue;
        }
        RecombinationCandidate*& candidate = candidates._Array[static_cast<std::size_t>(index)];
        if (candidate && (candidate->_First == target || candidate->_Second == target))
        {
          delete candidate;
          candidate = nullptr;
          Remove(own, index);
        }
      }
      eraseEmpty(source);
      continue;
    }

    // Earlier recombinations may have changed the mesh since the pairing, so the pair is judged
    // again. No memo is passed, as it holds only for an unchanged mesh, and no reverse is tried,
    // as the walk runs from source to target.
    if (!IsRecombinationPossible(source, target, false, Expansions(chosenValue), nullptr))
    {
      DeletePairFromArray(source, target, candidates);
      eraseEmpty(source);
      eraseEmpty(target);
      ++rejected;
      continue;
    }

    // The other candidates' triangles must survive this recombination.
    _Protected->Reset();
    // Rebuilt in every round, since faces whose pairs have gone no longer need protection. The
    // source and target are left out because this recombination is meant to consume them.
    for (RecombinationCandidate* candidate : candidates._Array)
      if (candidate && candidate->_Value >= 0)
        for (VyrQelStFace* face : {candidate->_First, candidate->_Second})
          if (face != source && face != target)
            _Protected->FindOrAdd(face);
    ++attempted;
    VyrQelStListOfObjects nodes(10);
    const HRESULT recombined = RecombineTriasFromObjects(source, target, nodes, true, false, true, true, nullptr);
    if (FAILED(recombined))
    {
      // Only this pair is given up; both triangles remain available to their other candidates.
      DeletePairFromArray(source, target, candidates);
      eraseEmpty(source);
      eraseEmpty(target);
      continue;
    }
    ++executed;
    // Both triangles are used up, so all their pairs go. The target's entry is kept through the
    // first call and dealt with by the second, which also erases it when it is already empty.
    RemoveMapEntry(source, candidates, target);
    if (candidates._Map.count(target))
      RemoveMapEntry(target, candidates, nullptr);
  }
  return S_OK;
}

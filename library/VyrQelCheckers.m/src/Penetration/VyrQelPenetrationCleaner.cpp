/*
 * Moves mesh nodes so that the penetrations found by an interference checker disappear, zone by
 * zone and in repeated passes. Initialize records which checked parts may move and with what
 * placement; Clean then asks the checker for zones with their nodes and vectors, and hands each to
 * CleanZone. CleanZone shifts the nodes through MoveNodes, has the checker evaluate the elements
 * around them again, and takes the shift back or reverses it when the result is no better. The
 * moving part is shared state: CleanZone sets it, and MoveNodes and OptimizeAround read it. The
 * first pass works on results the checker already holds, so it must have been run before.
 */
#include "VyrQelPenetrationCleaner.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrListPtrVyrMathTransformation.h"
#include "VyrMathTransformation.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFEEntitiesMeshEdit.h"
#include "VyrQelFEEntityType.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

// What moves for one part of the check: the part itself or the one the caller associates with it,
// with the part's placement.
struct VyrQelPenetrationCandidate
{
  VyrIQelMeshPart* partToMove = nullptr;                // borrowed
  std::unique_ptr<VyrMathTransformation> placement;     // null without placement
};

namespace
{
constexpr int kCandidateMapSize = 32;
constexpr int kCandidateMapGrowth = 10;
constexpr int kAffectedGrowth = 80;

// Prints when the verbosity exceeds `above`: messages with 0 appear from verbosity 1, the node
// coordinates in MoveNodes, with 2, from verbosity 3.
template <class... Args>
void Trace(short verbose, short above, const char* format, Args... args)
{
  if (verbose > above && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

// The checker's answer for the zones of one pass, given back on every way out.
struct ZoneAnswer
{
  // This count governs how many inner arrays Free releases, so it has to stay in step with the
  // arrays.
  int nbZones = 0;
  int* elementCounts = nullptr;
  VyrQelElement*** elements = nullptr;
  int* nodeCounts = nullptr;
  VyrQelNode*** nodes = nullptr;
  double** vectors = nullptr;

  ZoneAnswer() = default;
  // The arrays are held by bare pointers, so a copy would release them a second time.
  ZoneAnswer(const ZoneAnswer&) = delete;
  ZoneAnswer& operator=(const ZoneAnswer&) = delete;
  ~ZoneAnswer() { Free(); }

  HRESULT Ask(VyrQelInterferenceChecker& checker, int mode)
  {
    // Releases the previous answer first, which lets Clean ask twice in one pass with different
    // modes.
    Free();
    return checker.GetInterferenceVectors(nbZones, elementCounts, elements, nodeCounts, nodes, vectors, mode);
  }
  void Free()
  {
    for (int z = 0; z < nbZones; ++z)
    {
      // Only the arrays are released; the elements and nodes they point to belong to the meshes.
      // An outer array that was not filled is passed over, as deleting null does nothing.
      delete[] (elements ? elements[z] : nullptr);
      delete[] (nodes ? nodes[z] : nullptr);
      delete[] (vectors ? vectors[z] : nullptr);
    }
    delete[] elementCounts;
    delete[] elements;
    delete[] nodeCounts;
    delete[] nodes;
    delete[] vectors;
    nbZones = 0;
    elementCounts = nodeCounts = nullptr;
    elements = nullptr;
    nodes = nullptr;
    vectors = nullptr;
  }
};

// The two sides of a zone as its cleaning finds them: the first two parts met among its elements
// (null where there are fewer); elements without part are passed over.
using Sides = std::array<VyrIQelMeshPart*, 2>;

// Elements of parts A, A, B, C give A and B: repeats of the first part are skipped, and the walk
// stops once a second part is found.
Sides SidesOf(std::span<VyrQelElement* const> elements)
{
  Sides sides = {nullptr, nullptr};
  for (VyrQelElement* element : elements)
  {
    VyrIQelMeshPart* part = element ? element->GetMeshPart() : nullptr;
    if (!part || part == sides[0])
      continue;
    (sides[0] ? sides[1] : sides[0]) = part;
    if (sides[1])
      break;
  }
  return sides;
}

// The first part met that is a side of every zone; null when fewer than two zones are given or no
// part is common to them all.
VyrIQelMeshPart* PartOfEveryZone(const std::vector<std::span<VyrQelElement* const>>& zones)
{
  if (zones.size() < 2)
    return nullptr;
  // The two sides of a zone differ, so a zone adds at most one to a part's count, and a count
  // equal to the number of zones means the part is in all of them. For the sides (A, B), (A, C)
  // and (B, A), A reaches 3 and is returned. Where two parts qualify, the one met first wins.
  std::vector<std::pair<VyrIQelMeshPart*, std::size_t>> counts;  // in the order met
  for (const std::span<VyrQelElement* const> zone : zones)
    for (VyrIQelMeshPart* part : SidesOf(zone))
    {
      if (!part)
        continue;
      auto found = std::find_if(counts.begin(), counts.end(),
                                [part](const auto& count) { return count.first == part; });
      if (found == counts.end())
        counts.emplace_back(part, 1);
      else
        ++found->second;
    }
  for (const auto& [part, count] : counts)
    if (count == zones.size())
      return part;
  return nullptr;
}

// Numbers of elements that intersect or penetrate after one evaluation; CleanZone compares them
// before and after a move.
struct Evaluation
{
  int intersections = 0;
  int penetrations = 0;
};

// The affected elements evaluated again by the checker, its own states kept.
HRESULT Evaluate(VyrQelInterferenceChecker& checker, const std::vector<VyrQelElement*>& affected, Evaluation& found)
{
  // Starts as null so that it can be deleted whatever the call returns; the per-element states are
  // not used here.
  int* states = nullptr;
  int interferences = 0;
  const HRESULT hr = checker.UpdateInterferences(static_cast<int>(affected.size()), affected.data(), states,
                                                 interferences, found.penetrations, found.intersections,
                                                 /*keepStates=*/1);
  delete[] states;
  return hr;
}

// Tells the mesh of each element that the element changed.
void TellChanged(const std::vector<VyrQelElement*>& elements)
{
  for (VyrQelElement* element : elements)
    if (VyrIQelMesh* mesh = element ? element->GetMesh() : nullptr)
      mesh->ElementChanged(element);
}

// The elements within one layer of the nodes. Evaluations and change notices go through this,
// since a moved node alters its neighbouring elements too.
std::vector<VyrQelElement*> ElementsAround(const std::vector<VyrQelNode*>& nodes)
{
  std::vector<VyrQelElement*> around;
  VyrQelMeshModelServices::GetLayerElements(std::span<VyrQelNode* const>(nodes), 1, around);
  return around;
}

// Updates one part through its private interface, releasing the reference that QueryInterface
// gave. Fails for a null part or one without that interface.
HRESULT UpdatePart(VyrIQelMeshPart* part)
{
  VyrIQelMeshPartPrivate* priv = nullptr;
  if (!part || FAILED(part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&priv))) || !priv)
    return E_FAIL;
  const HRESULT hr = priv->Update(/*display=*/1, /*associativity=*/0, /*parents=*/0, /*notify=*/0);
  priv->Release();
  return hr;
}

// The edit bracket of the moving part: opened on construction, closed on every way out.
class EditBracket
{
public:
  // A null part opens nothing, and the destructor then closes nothing. That is the case when both
  // sides move, as no single part is the moving one.
  explicit EditBracket(VyrIQelMeshPart* part)
  {
    if (part && SUCCEEDED(part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&_priv))) &&
        _priv)
      _priv->OpenEdition(1);
  }
  ~EditBracket()
  {
    if (!_priv)
      return;
    _priv->Close(/*meshComplete=*/1, 0, 0, 0);
    _priv->Release();
  }
  EditBracket(const EditBracket&) = delete;
  EditBracket& operator=(const EditBracket&) = delete;

private:
  VyrIQelMeshPartPrivate* _priv = nullptr;
};
}  // namespace

VyrQelPenetrationCleaner::VyrQelPenetrationCleaner() = default;

VyrQelPenetrationCleaner::~VyrQelPenetrationCleaner() { FreeCandidates(); }

void VyrQelPenetrationCleaner::FreeCandidates()
{
  if (!_candidates)
    return;
  // The map holds bare pointers to candidates it owns, so they are deleted before the map itself
  // goes.
  for (const auto& entry : *_candidates)
    delete static_cast<VyrQelPenetrationCandidate*>(entry.value);
  _candidates.reset();
}

// Null when the part is null, has no candidate or the map does not exist, so callers can test the
// result without checking the part first. The pointer is valid until FreeCandidates.
VyrQelPenetrationCandidate* VyrQelPenetrationCleaner::CandidateOf(VyrIQelMeshPart* part) const
{
  void* value = nullptr;
  if (!_candidates || !part || _candidates->Lookup(part, value) < 0)
    return nullptr;
  return static_cast<VyrQelPenetrationCandidate*>(value);
}

// Starts over with a new candidate map; candidates of an earlier checker are deleted first.
HRESULT VyrQelPenetrationCleaner::Initialize(VyrQelInterferenceChecker* checker, VyrQelMapPtrToPtr* partMap)
{
  if (!checker)
    return E_INVALIDARG;
  _checker = checker;
  FreeCandidates();
  _candidates = std::make_unique<VyrQelMapPtrToPtr>(kCandidateMapSize, kCandidateMapGrowth);
  // A checker without parts leaves the cleaner with nothing to move, which Clean then shows.
  AddCandidates(checker, partMap);
  return S_OK;
}

// Adds a candidate for each part of the checker to the existing map, without emptying it, so it
// needs Initialize to have run.
HRESULT VyrQelPenetrationCleaner::AddCandidates(VyrQelInterferenceChecker* checker, VyrQelMapPtrToPtr* partMap)
{
  if (!checker)
    return E_INVALIDARG;
  if (!_candidates)
    return VYR_FAIL("the cleaner has no candidate map");
  VyrQelListOfMeshPart parts;
  VyrListPtrVyrMathTransformation placements;
  checker->GetMeshParts(parts, placements, nullptr, nullptr);
  if (parts.Size() < 1)
    return VYR_FAIL("the checker has no mesh part");
  // Parts and placements are matched by index below, so their numbers have to agree.
  if (parts.Size() != placements.Size())
    return VYR_FAIL("the checker's parts and placements differ in number");
  for (int i = 1; i <= parts.Size(); ++i)
  {
    VyrIQelMeshPart* part = parts[i];
    VyrIQelMeshPart* toMove = part;
    if (partMap)
    {
      void* value = nullptr;
      // With a part map, a part that is absent from it or mapped to null gets no candidate, and
      // MoveNodes then leaves its nodes alone.
      if (partMap->Lookup(part, value) < 0 || !value)
        continue;
      toMove = static_cast<VyrIQelMeshPart*>(value);
    }
    auto candidate = std::make_unique<VyrQelPenetrationCandidate>();
    candidate->partToMove = toMove;
    // The placement is copied, so the candidate does not depend on the checker's list.
    if (const VyrMathTransformation* placement = placements[i])
      candidate->placement = std::make_unique<VyrMathTransformation>(*placement);
    // When the map refuses the entry, the unique_ptr still owns the candidate and frees it; once
    // accepted, ownership passes to the map and FreeCandidates deletes it.
    if (_candidates->Add(part, candidate.get()) < 0)
      continue;
    candidate.release();
  }
  return S_OK;
}

// Cleans all zones. The given checker is taken up only when none was set before, and the outcome
// of the cleaning is not reported in the result.
HRESULT VyrQelPenetrationCleaner::Clean(VyrQelInterferenceChecker* checker)
{
  if (!checker)
    return E_INVALIDARG;
  if (!_checker)
    Initialize(checker, nullptr);
  // The cast selects the overload that takes zones; a bare null would fit both.
  Clean(static_cast<VyrRawCollint*>(nullptr));
  return S_OK;
}

// Null means all zones. Listed zones are numbered from 0, while the trace prints them from 1: a
// list holding 0 cleans the zone shown as 1.
HRESULT VyrQelPenetrationCleaner::Clean(VyrRawCollint* zones)
{
  Trace(_verbose, 0, "\nVyrQelPenetrationCleaner::Clean : ESE BEG\n");
  if (!_checker)
    return VYR_FAIL("the cleaner has no checker");
  VyrQelInterferenceChecker& checker = *_checker;
  checker.SetVerboseMode(0);
  // Stays 0 when there is nothing to clean, as it is set only once a pass has zones in hand.
  _lastIteration = 0;

  auto printCounts = [&] {
    Trace(_verbose, 0, "VyrQelPenetrationCleaner::Clean : nbIntersections = %d\n", checker.GetNbIntersectionElements());
    Trace(_verbose, 0, "VyrQelPenetrationCleaner::Clean : nbPenetrations  = %d\n", checker.GetNbPenetrationElements());
    Trace(_verbose, 0, "VyrQelPenetrationCleaner::Clean : nbInterferences = %d\n", checker.GetNbInterferenceElements());
  };
  for (int pass = 1; pass <= _nbIterMax; ++pass)
  {
    if (zones && pass > 1)
      break;  // a list of zones gets one pass
    if (pass > 1)
    {
      // The nodes have moved since the last check, so later passes need the interferences computed
      // afresh.
      checker.ResetComputation();
      checker.Check();
    }
    if (checker.GetNbPenetrationElements() + checker.GetNbIntersectionElements() < 1)
      break;

    // Lives for one pass and is released at its end, also on the early returns.
    ZoneAnswer answer;
    answer.Ask(checker, _moveType);
    if (answer.nbZones == 0 && _moveType == 1)
    {
      // Nothing to move both ways: move one side from now on.
      _moveType = 0;
      // Type and side change together, because CleanZone refuses a one-side move with side 0.
      _moveSide = 1;
      answer.Ask(checker, 0);
    }
    Trace(_verbose, 0, "\n");
    Trace(_verbose, 0, "VyrQelPenetrationCleaner::Clean : Iteration       = %d\n", pass);
    printCounts();
    Trace(_verbose, 0, "VyrQelPenetrationCleaner::Clean : nbZones         = %d\n\n", answer.nbZones);

    auto listed = [&](int z) { return !zones || zones->Contains(z); };
    // With several listed zones, a null element fails the call before any of them is moved. A
    // single listed zone relies on the same test in CleanZone.
    if (zones && zones->Size() >= 2)
      for (int z = 0; z < answer.nbZones; ++z)
        if (listed(z))
        {
          VyrQelElement* const* begin = answer.elements[z];
          if (std::find(begin, begin + answer.elementCounts[z], nullptr) != begin + answer.elementCounts[z])
            return VYR_FAIL("a listed zone holds a null element");
        }

    // Listed zones that all involve one part: moving one side, that part leaves every other part of
    // them, rather than each zone moving whichever of its parts comes first or second.
    VyrIQelMeshPart* common = nullptr;
    // Tested after the possible switch above, so it also applies when this pass has just fallen
    // back to moving one side.
    if (zones && zones->Size() >= 2 && _moveType == 0)
    {
      std::vector<std::span<VyrQelElement* const>> listedZones;
      for (int z = 0; z < answer.nbZones; ++z)
        if (listed(z))
          listedZones.emplace_back(answer.elements[z],
                                   static_cast<std::size_t>(std::max(answer.elementCounts[z], 0)));
      common = PartOfEveryZone(listedZones);
      // Covers both a null result and a common part that is not allowed to move; each zone then
      // picks its own side.
      if (!CandidateOf(common))
        common = nullptr;
    }

    _lastIteration = static_cast<short>(pass);
    for (int z = 0; z < answer.nbZones; ++z)
    {
      if (!listed(z))
        continue;
      Trace(_verbose, 0, "\n  Clean zone = %d / %d\n", z + 1, answer.nbZones);
      // A zone that cannot be cleaned is left as it is; the others go on.
      CleanZone(_checker, answer.elementCounts[z], answer.elements[z], answer.nodeCounts[z], answer.nodes[z],
                answer.vectors[z], common);
    }
  }
  Trace(_verbose, 0, "\n");
  printCounts();
  Trace(_verbose, 0, "\nVyrQelPenetrationCleaner::Clean : ESE END\n");
  return S_OK;
}

// Cleans one zone: checks the settings, finds the side to move, evaluates, moves, and evaluates
// again. The imposed part, when given, takes the place of the side that the settings name.
HRESULT VyrQelPenetrationCleaner::CleanZone(VyrQelInterferenceChecker* checker, int nbElements,
                                            VyrQelElement* const* elements, int nbNodes, VyrQelNode* const* nodes,
                                            const double* vectors, VyrIQelMeshPart* imposed)
{
  Trace(_verbose, 0, "  VyrQelPenetrationCleaner::CleanZone : ESE BEG\n");
  // Cleared at once, so a zone that fails early does not leave the previous zone's part behind.
  _movingPart = nullptr;
  if (!checker || !elements || !nodes || !vectors)
    return E_INVALIDARG;
  if (nbElements == 0)
    return S_OK;
  if (nbElements < 0)
    return VYR_FAIL("a zone with a negative number of elements");

  // The two sides of the zone: the first two parts met among its elements. The walk goes on past
  // them, so that a null element anywhere fails the zone before any node moves.
  VyrIQelMeshPart* sides[2] = {nullptr, nullptr};
  for (int i = 0; i < nbElements; ++i)
  {
    if (!elements[i])
      return VYR_FAIL("a zone holds a null element");
    VyrIQelMeshPart* part = elements[i]->GetMeshPart();
    if (sides[1] || !part || part == sides[0])
      continue;
    (sides[0] ? sides[1] : sides[0]) = part;
  }
  if (!sides[1])
    return VYR_FAIL("the elements of the zone belong to fewer than two parts");

  // A negative side names no part either: it fails like a side above 2.
  if (_moveSide > 2 || _moveSide < 0)
    return VYR_FAIL("the side to move is neither 0, 1 nor 2");
  // Sides count from 1 and the array from 0, so side 2 is sides[1]. Side 0 leaves no moving part,
  // which MoveNodes takes as both sides moving.
  _movingPart = imposed ? imposed : (_moveSide == 0 ? nullptr : sides[_moveSide - 1]);
  // Together with the next test this ties the settings: type 0 goes with side 1 or 2, type 1 with
  // side 0.
  if (_moveType == 0 && _moveSide == 0)
    return VYR_FAIL("a one-side move needs side 1 or 2");
  if (_moveType == 1 && _moveSide != 0)
    return VYR_FAIL("a move of both sides needs side 0");

  // The affected elements: those of the zone and one layer around their nodes.
  std::vector<VyrQelNode*> zoneNodes;
  VyrQelMeshModelServices::GetNodesOfElements(
      std::span<VyrQelElement* const>(elements, static_cast<std::size_t>(nbElements)), zoneNodes);
  // Keeps each element once, so that the counts being compared do not include an element twice.
  VyrQelHashPTab affectedTable(nbElements, kAffectedGrowth);
  std::vector<VyrQelElement*> affected;
  for (VyrQelElement* element : ElementsAround(zoneNodes))
    if (affectedTable.FindOrAdd(element) == 1)
      affected.push_back(element);

  // If the chosen side has no candidate, the other one moves instead. With neither movable the
  // zone is left as it is, with S_FALSE.
  if (_movingPart && !CandidateOf(_movingPart))
  {
    _movingPart = _movingPart == sides[1] ? sides[0] : sides[1];
    if (!CandidateOf(_movingPart))
      return S_FALSE;
  }

  Evaluation before;
  VYR_TRY(Evaluate(*checker, affected, before));
  Trace(_verbose, 0, "    Before :  nbOldIntersectionElements = %d  nbOldPenetrationElements = %d\n",
        before.intersections, before.penetrations);
  // Only a zone with penetrations and no intersection is moved; the others end here with their
  // nodes untouched.
  if (before.intersections > 0 || before.penetrations == 0)
    return S_OK;

  // Stays open until the function returns, so all trial moves and the optimization fall within one
  // edition.
  const EditBracket bracket(_movingPart);
  VyrQelListOfMeshPart partsToUpdate;
  std::vector<VyrQelNode*> moved;
  // The factor applies to the nodes' present position and not to their start, so successive
  // factors add up.
  auto move = [&](double factor) { return MoveNodes(nbNodes, nodes, vectors, factor, partsToUpdate, moved); };
  VYR_TRY(move(1.0));
  Evaluation after;
  VYR_TRY(Evaluate(*checker, affected, after));
  Trace(_verbose, 0, "    After  : nbNewIntersectionElements = %d  nbNewPenetrationElements = %d\n",
        after.intersections, after.penetrations);

  // The first move leaves the nodes at +1 times the vector. If that creates intersections, -1
  // brings them back to 0. If penetrations did not decrease, -2 takes them to -1, where only
  // intersections are judged: with some, +1 returns them to 0, otherwise they stay. A move of both
  // sides is just undone when it intersects. With a nonzero _interType the first move stands.
  if (_moveType == 0 && _interType == 0)
  {
    if (after.intersections > 0)
      VYR_TRY(move(-1.0));
    else if (after.penetrations >= before.penetrations)
    {
      // No better this way: try the other side of the start.
      VYR_TRY(move(-2.0));
      Evaluation opposite;
      VYR_TRY(Evaluate(*checker, affected, opposite));
      if (opposite.intersections > 0)
        VYR_TRY(move(1.0));
    }
  }
  else if (_moveType == 1 && _interType == 0 && after.intersections > 0)
    VYR_TRY(move(-1.0));

  HRESULT result = S_OK;
  // Needs one moving part, as the optimization is set up on that part.
  if (_optimize != 0 && _moveType == 0 && _movingPart)
    result = OptimizeAround(partsToUpdate, moved);

  TellChanged(std::vector<VyrQelElement*>(elements, elements + nbElements));
  VyrIQelMesh* sideMeshes[2] = {sides[0]->GetMesh(), sides[1]->GetMesh()};
  if (sideMeshes[0])
    sideMeshes[0]->EndBatch();
  // Both sides may share one mesh, whose batch is to be ended only once.
  if (sideMeshes[1] && sideMeshes[1] != sideMeshes[0])
    sideMeshes[1]->EndBatch();
  Trace(_verbose, 0, "  VyrQelPenetrationCleaner::CleanZone : ESE END\n");
  return result;
}

// Optimizes the elements in one layer around the moved nodes, then refreshes what depends on them.
// A failed optimization returns before the refresh.
HRESULT VyrQelPenetrationCleaner::OptimizeAround(const VyrQelListOfMeshPart& partsToUpdate,
                                                 const std::vector<VyrQelNode*>& moved)
{
  VyrQelFEEntitiesMeshEdit edit;
  edit.Initialize(_movingPart, 0);
  VyrIQelMeshManager* manager = VyrQelMeshManagerServices::GetManagerFrom(_movingPart);
  if (!manager)
    return VYR_FAIL("the moving part has no mesh manager");
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(manager, path)) || !path)
    return VYR_FAIL("no path to the moving part's mesh manager");
  // Set up right after the path is obtained, so it is released on each return below.
  const VyrScopeExit releasePath([path] { path->Release(); });

  const std::vector<VyrQelElement*> around = ElementsAround(moved);
  auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Elements);
  set->AddElements(static_cast<int>(around.size()), around.data());
  VyrQelListOfFEEntities list;
  list.Append(set);
  // Drops the reference from the creation; the list holds its own.
  set->Release();
  // The meshes learn of the change before the optimization works on these elements.
  TellChanged(around);
  VYR_TRY(edit.OptimizeElements(&list, 0, 0));
  Refresh(partsToUpdate, moved);
  return S_OK;
}

// Updates the parts that stand for another part when there are some; otherwise it only reports the
// elements around the moved nodes as changed. S_FALSE says that nothing moved.
HRESULT VyrQelPenetrationCleaner::Refresh(const VyrQelListOfMeshPart& partsToUpdate,
                                          const std::vector<VyrQelNode*>& moved)
{
  if (partsToUpdate.Size() > 0)
  {
    for (int p = 1; p <= partsToUpdate.Size(); ++p)
      UpdatePart(partsToUpdate[p]);
    return S_OK;
  }
  if (moved.empty())
    return S_FALSE;
  TellChanged(ElementsAround(moved));
  return S_OK;
}

// Shifts the nodes by factor times their vectors and refreshes afterwards, so the next evaluation
// in CleanZone follows the notices. Nodes without part, mesh or candidate are passed over.
HRESULT VyrQelPenetrationCleaner::MoveNodes(int nbNodes, VyrQelNode* const* nodes, const double* vectors,
                                            double factor, VyrQelListOfMeshPart& partsToUpdate,
                                            std::vector<VyrQelNode*>& moved)
{
  // Both lists restart with each call, so after several trial moves they describe the last one.
  partsToUpdate = VyrQelListOfMeshPart();
  moved.clear();
  if (nbNodes < 1 || !nodes || !vectors)
    return E_INVALIDARG;
  for (int i = 0; i < nbNodes; ++i)
  {
    VyrQelNode* node = nodes[i];
    VyrIQelMeshPart* part = node ? node->GetMeshPart() : nullptr;
    // With a side set, only the moving part's nodes are shifted; with side 0, those of both sides
    // are.
    if (!part || (_moveSide != 0 && part != _movingPart))
      continue;
    VyrIQelMesh* mesh = part->GetMesh();
    const VyrQelPenetrationCandidate* candidate = CandidateOf(part);
    if (!mesh || !candidate)
      continue;
    // The associated part is only compared here: the nodes shifted are the checked part's own, and
    // the difference decides that Refresh updates this part as a whole.
    if (candidate->partToMove != part)
      partsToUpdate.AppendUnique(part);
    // The vector is in the placed frame; only the linear part of the inverse acts on it.
    double vector[3] = {vectors[3 * i], vectors[3 * i + 1], vectors[3 * i + 2]};
    if (candidate->placement)
    {
      VyrMathTransformation inverse;
      if (SUCCEEDED(candidate->placement->ComputeInverse(inverse)))
      {
        // A copy serves as input because the result is written over the vector. With a placement
        // that turns 90 degrees about Z, the placed vector (0, 1, 0) becomes (1, 0, 0) in the
        // part's own frame; a translation would change nothing.
        const double placed[3] = {vector[0], vector[1], vector[2]};
        inverse.ApplyToVector(placed, vector);
      }
    }
    const double* old = node->GetCoordinates();
    // For a coordinate of 10 and a component of 0.5, the factors 1, -2 and 1 in turn give 10.5,
    // 9.5 and 10 again.
    const double xyz[3] = {old[0] + factor * vector[0], old[1] + factor * vector[1], old[2] + factor * vector[2]};
    Trace(_verbose, 2, "      nodes[%d] :  old coor = %e %e %e  new coor = %e %e %e\n", i, old[0], old[1], old[2],
          xyz[0], xyz[1], xyz[2]);
    mesh->SetCoordinates(node, xyz);
    moved.push_back(node);
  }
  return Refresh(partsToUpdate, moved);
}

// The interference checker as a listener of mesh edits: element events move the element's triangles
// and widen the changed region; `Update` re-checks that region. And the re-check of chosen elements
// with the thickness road, for the penetration cleaner.
#include "VyrQelInterferenceChecker.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathTransformation.h"
#include "VyrQelBasicTria.h"
#include "VyrQelCheckerServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGrid.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPenetrationChecker.h"
#include "VyrQelPenetrationZone.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace
{
// Added to the clearance in `Update`, so that the region searched reaches slightly beyond the
// distance at which triangles can interfere.
constexpr double kRegionMargin = 0.001;

bool IsEmptyBox(const double box[6])
{
  // A box that has received no point has its low bound above its high bound; looking at the first
  // axis is enough to tell.
  return box[0] > box[3];
}
}  // namespace

void VyrQelInterferenceChecker::ReceiveDoEvent(VyrQelElement* element, VyrQelMeshEvent event)
{
  // Once `_listening` is 0, later events are ignored and the next `Update` runs a full check
  // instead of a local one.
  if (_listening)
    UpdateElement(element, event);
}

void VyrQelInterferenceChecker::ReceiveRedoEvent(VyrQelElement* element, VyrQelMeshEvent event)
{
  if (_listening)
    UpdateElement(element, event);
}

// The subtraction 2 - event swaps the values 0 and 2 and leaves 1 alone, so it depends on the
// numeric order of the event enumerators.
void VyrQelInterferenceChecker::ReceiveUndoEvent(VyrQelElement* element, VyrQelMeshEvent event)
{
  // Undoing an appearance is a disappearance and back; undoing a change is a change.
  if (_listening)
    UpdateElement(element, static_cast<VyrQelMeshEvent>(2 - static_cast<int>(event)));
}

void VyrQelInterferenceChecker::ReceiveDoEvent(VyrQelNode*, VyrQelMeshEvent) {}

void VyrQelInterferenceChecker::ReceiveRedoEvent(VyrQelNode*, VyrQelMeshEvent) {}

void VyrQelInterferenceChecker::ReceiveUndoEvent(VyrQelNode*, VyrQelMeshEvent)
{
  // With no earlier region to go back to, a local re-check would not know where to look, so the
  // next `Update` is made a full one.
  if (_listening && IsEmptyBox(_previousBox))
    _listening = 0;
}

int VyrQelInterferenceChecker::UpdateNewBox(VyrQelElement* element)
{
  if (!element || _triangleBuckets.empty())
    return -1;
  if (ThePenetrationCheckerChecks())
    return 0;
  // Walks the element's bucket, so it finds something only while the triangles are registered:
  // before `RemoveElement` and after `InsertElement`. An element without triangles leaves the box
  // as it was.
  for (VyrQelBasicTria* triangle = _triangleBuckets[static_cast<std::size_t>(Hkey(element))]; triangle;
       triangle = triangle->GetNext())
    if (triangle->GetElement() == element)
    {
      for (const double* corner : {triangle->GetNodes()[0], triangle->GetNodes()[1], triangle->GetNodes()[2]})
        VyrQelCheckerServices::UpdateBox(_newBox, corner, 0.0);
      // The corners may have moved already; the box kept at insertion is where the triangle was.
      const float* kept = triangle->GetBox();
      const double low[3] = {kept[0], kept[1], kept[2]};
      const double high[3] = {kept[3], kept[4], kept[5]};
      VyrQelCheckerServices::UpdateBox(_newBox, low, 0.0);
      VyrQelCheckerServices::UpdateBox(_newBox, high, 0.0);
    }
  return 0;
}

void VyrQelInterferenceChecker::UpdateElement(VyrQelElement* element, VyrQelMeshEvent event)
{
  if (!_listening || !element)
    return;
  // Elements below dimension 2 are passed over. For a solid, listening stops but the steps below
  // still run, so its triangles and the element count are kept up.
  const int dimension = VyrQelElementServices::GetElementDimension(element);
  if (dimension < 2)
    return;
  // A solid changes the free faces of its neighbours: only a full check follows that.
  if (dimension == 3)
    _listening = 0;
  if (event == VyrQelMeshEventChanged || event == VyrQelMeshEventDisappeared)
  {
    // The old place must be added to the changed region before the removal, which gives the
    // triangles and their kept boxes back to the pool.
    UpdateNewBox(element);
    if (RemoveElement(element) != 0)
      _listening = 0;
    else
      --_nbElements;
  }
  if (event == VyrQelMeshEventDisappeared)
    return;
  VyrIQelMesh* mesh = element->GetMesh();
  // The placement of the last mesh is remembered, so a run of events from one mesh searches the
  // list once. A mesh that is not in the list leaves `_eventMesh` null, and its elements are
  // inserted without a placement.
  if (mesh != _eventMesh)
  {
    _eventMesh = nullptr;
    _eventPlacement = nullptr;
    for (std::size_t i = 0; i < _meshes.size(); ++i)
      if (_meshes[i] == mesh)
      {
        _eventMesh = mesh;
        _eventPlacement = i < _placements.size() ? _placements[i] : nullptr;
        break;
      }
  }
  // For a change this restores the count lowered above; for an appearance it adds one. A failed
  // insertion leaves the grid incomplete, so the next `Update` must be a full check.
  if (InsertElement(element, _eventMesh ? _eventPlacement : nullptr) == 0)
    ++_nbElements;
  else
    _listening = 0;
  // Adds the new place, so that after a change the region covers both where the element was and
  // where it is now.
  UpdateNewBox(element);
}

void VyrQelInterferenceChecker::Update()
{
  if (!_listening || _thicknessCheck)
  {
    // The given parts are copied into local lists first, so the arguments do not change while
    // `Initialize` sets the checker up again.
    const VyrQelListOfMeshPart given = _partsGiven;
    if (_thicknessCheck && given.IsEmpty())
      return;
    std::vector<VyrIQelMeshPart*> parts(given.begin(), given.end());
    // Listening resumes only when both the setup and the check succeed; otherwise the next
    // `Update` tries the full road again.
    if (Initialize(static_cast<int>(parts.size()), parts.empty() ? nullptr : parts.data()) == 0 &&
        Check() == S_OK)
      _listening = 1;
    return;
  }
  if (!_grid)
    return;
  double region[6];
  // The region of the last update is searched as well, so states raised there are judged again
  // even if the latest edit lies elsewhere.
  VyrQelCheckerServices::AddBoxes(_previousBox, _newBox, region);
  const double margin = _clearance + kRegionMargin;
  for (int k = 0; k < 3; ++k)
  {
    region[k] -= margin;
    region[k + 3] += margin;
  }
  // The largest double marks a box that gathered nothing. Such a box is not kept, so the last real
  // region remains for the next call.
  if (std::isfinite(_newBox[0]) && _newBox[0] != std::numeric_limits<double>::max())
    std::copy(_newBox, _newBox + 6, _previousBox);

  int count = 0;
  VyrQelBasicTria** found = nullptr;
  _grid->GetNeighborBasicTrias(region, count, found);
  // The grid reuses its result array for the searches below.
  const std::vector<VyrQelBasicTria*> listed(found, found + count);
  // Every listed state is cleared before any pair is tested; clearing and testing in one loop
  // would wipe states that an earlier triangle had just raised. An element with several triangles
  // lowers its counter once, since its state is 0 from the second triangle on.
  for (VyrQelBasicTria* triangle : listed)
  {
    VyrQelElement* element = triangle->GetElement();
    LowerCounter(VyrQelElementServices::GetInterference(element));
    VyrQelElementServices::SetInterference(element, 0);
  }
  for (VyrQelBasicTria* triangle : listed)
    CheckBasicTria(triangle);
  // Emptied so that the next edits gather a region of their own.
  VyrQelCheckerServices::ResetBox(_newBox);
}

void VyrQelInterferenceChecker::ResetComputation()
{
  for (VyrIQelMesh* mesh : _meshes)
    if (mesh)
      for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
        VyrQelElementServices::SetInterference(element, 0);
  RemoveZones();
}

HRESULT VyrQelInterferenceChecker::UpdateInterferences(int count, VyrQelElement* const* elements, int*& states,
                                                       int& nbInterferences, int& nbPenetrations, int& nbIntersections,
                                                       int keepStates)
{
  // On success the caller receives an array made with `new[]`, with one state per distinct
  // non-null element in the order first met. It is shorter than `count` when the input holds nulls
  // or repeats.
  states = nullptr;
  nbInterferences = nbPenetrations = nbIntersections = 0;
  if (count < 1 || !elements)
    return E_INVALIDARG;

  // The elements by mesh part, parts in the order they are first met.
  struct Group
  {
    VyrIQelMeshPart* part;
    std::vector<VyrQelElement*> elements;
  };
  std::vector<Group> groups;
  std::vector<VyrQelElement*> distinct;
  for (int i = 0; i < count; ++i)
  {
    VyrQelElement* element = elements[i];
    if (!element)
      continue;
    if (std::find(distinct.begin(), distinct.end(), element) == distinct.end())
      distinct.push_back(element);
    VyrIQelMeshPart* part = element->GetMeshPart();
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.part == part; });
    if (group == groups.end())
    {
      groups.push_back({part, {}});
      group = groups.end() - 1;
    }
    group->elements.push_back(element);
  }
  if (groups.empty())
    return VYR_FAIL("every element to update is null");

  VyrQelListOfMeshPart references;
  VyrListPtrVyrMathTransformation placements;
  std::vector<std::unique_ptr<VyrMathTransformation>> copies;
  VyrQelListOfFEEntities selection;
  std::vector<std::vector<VyrQelElement*>> partOrder;
  for (const Group& group : groups)
  {
    // The computation runs on the reference part. Elements are carried over by their position in
    // the iteration, so a part and its reference must list corresponding elements in the same
    // order.
    VyrIQelMeshPart* reference = ReferenceOrSelf(group.part);
    partOrder.emplace_back();
    for (VyrQelElement* element : VyrQelMeshPartElementIter(group.part))
      partOrder.back().push_back(element);
    std::vector<int> positions;
    for (VyrQelElement* element : group.elements)
    {
      const auto at = std::find(partOrder.back().begin(), partOrder.back().end(), element);
      if (at != partOrder.back().end())
        positions.push_back(static_cast<int>(at - partOrder.back().begin()));
    }
    // The binary search below needs sorted positions. Given 4 and 1, the sorted list is 1, 4, and
    // the second and fifth elements of the reference are selected.
    std::sort(positions.begin(), positions.end());
    std::vector<VyrQelElement*> inReference;
    int counter = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(reference))
      if (std::binary_search(positions.begin(), positions.end(), counter++))
        inReference.push_back(element);
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(reference, path)) || !path)
      return VYR_FAIL("no path to the reference mesh part");
    auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Elements);
    path->Release();
    set->AddElements(static_cast<int>(inReference.size()), inReference.data());
    selection.Append(set);
    set->Release();
    const VyrMathTransformation* placement = TransformationOf(group.part->GetMesh());
    // The copies own the transformations, while `placements` holds bare pointers to them, so
    // `copies` must live until `Compute` returns. Growing the vector moves the owners, not the
    // transformations. A null entry means no placement.
    copies.push_back(placement ? std::make_unique<VyrMathTransformation>(*placement) : nullptr);
    references.Append(reference);
    placements.Append(copies.back().get());
  }

  int nbZones = 0;
  VyrQelPenetrationZone* zones = nullptr;
  VyrQelPenetrationChecker::Compute(references, placements, _clearance, _thicknessValue, _thicknessRatio,
                                    _autoIntersection, nbInterferences, nbPenetrations, nbIntersections, nbZones,
                                    zones, nullptr, nullptr, 0, &selection);
  // Takes over the zone array at once, so it is freed on every way out, including the failed
  // allocation below.
  const std::unique_ptr<VyrQelPenetrationZone[]> owned(zones);

  std::vector<int> computed(distinct.size(), 0);
  for (int z = 0; z < nbZones && zones; ++z)
  {
    // The items of a zone lie in one flat list, grouped by part key. With item counts 2 and 3, the
    // first key owns items 0 and 1 and the second owns items 2 to 4.
    std::size_t cursor = 0;
    for (std::size_t k = 0; k < zones[z].partKeys.size(); ++k)
    {
      const int key = zones[z].partKeys[k];
      const int items = k < zones[z].itemCounts.size() ? zones[z].itemCounts[k] : 0;
      // Keys start at 1 and follow the order of the groups, so key 1 means `partOrder[0]`; keys
      // outside that range are skipped.
      if (key >= 1 && key <= static_cast<int>(partOrder.size()))
        for (int i = 0; i < items && cursor + static_cast<std::size_t>(i) < zones[z].items.size(); ++i)
        {
          const std::size_t item = cursor + static_cast<std::size_t>(i);
          const int position = zones[z].items[item];
          // The position is looked up in the part the caller gave, not in its reference, which
          // leads back to the caller's own element.
          const auto& order = partOrder[static_cast<std::size_t>(key - 1)];
          if (position < 0 || position >= static_cast<int>(order.size()))
            continue;
          // A zone may name elements that were not asked for; these find no place in `distinct`
          // and are dropped.
          const auto at = std::find(distinct.begin(), distinct.end(), order[static_cast<std::size_t>(position)]);
          const int type = item < zones[z].types.size() ? zones[z].types[item] : 0;
          if (at != distinct.end())
          {
            int& state = computed[static_cast<std::size_t>(at - distinct.begin())];
            // An element can appear in several zones, and its highest type is kept.
            state = std::max(state, type);
          }
        }
      // Moves on even when the key was skipped, since the next key's items start after these. A
      // negative count moves nothing.
      cursor += static_cast<std::size_t>(std::max(items, 0));
    }
  }
  states = new (std::nothrow) int[distinct.size()];
  if (!states)
    return E_OUTOFMEMORY;
  std::copy(computed.begin(), computed.end(), states);
  // With `keepStates` at 0 the results are written to the elements and the three numbers become
  // the checker's totals after a recount. Otherwise the elements stay untouched and the numbers
  // are those `Compute` gave for the selection.
  if (keepStates == 0)
  {
    for (std::size_t i = 0; i < distinct.size(); ++i)
      VyrQelElementServices::SetInterference(distinct[i], computed[i]);
    Recount();
    nbInterferences = _nbInterferences;
    nbPenetrations = _nbPenetrations;
    nbIntersections = _nbIntersections;
  }
  return S_OK;
}

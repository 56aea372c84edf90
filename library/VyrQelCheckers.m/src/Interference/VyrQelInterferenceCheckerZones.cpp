// The interference checker's results: zones of reported elements (from the thickness road's zones,
// or boxes merged from the elements), flat lists by kind, polyhedral meshes of the faulty elements,
// move data for the penetration cleaner, and the checked parts and meshes.
#include "VyrQelInterferenceChecker.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrPolyMeshCopier.h"
#include "VyrPolyMeshImpl.h"
#include "VyrQelCheckerServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelInterferenceZone.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPenetrationChecker.h"
#include "VyrQelPenetrationZone.h"
#include "VyrQelPolyMeshServices.h"
#include "VyrQelSort.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>

namespace
{
// Part work value that keeps an element out of the exported meshes and the flat lists by kind,
// whatever its interference state.
constexpr int kThicknessSolid = 3;
// Part work value an element must carry, together with a non-zero interference state, to count for
// the merged boxes and the zones built from them.
constexpr int kReported = 2;

// Null entries and repeats are dropped and the order of first appearance is kept. The marks sit on
// the elements, so walking a mesh once per placement would list each of its reported elements
// several times.
std::vector<VyrIQelMesh*> Distinct(const std::vector<VyrIQelMesh*>& meshes)
{
  std::vector<VyrIQelMesh*> distinct;
  for (VyrIQelMesh* mesh : meshes)
    if (mesh && std::find(distinct.begin(), distinct.end(), mesh) == distinct.end())
      distinct.push_back(mesh);
  return distinct;
}

// The placement under which the check met a mesh last. A mesh listed under several placements is
// checked once for each, in list order, and the positions its nodes keep are those of the last one.
const VyrMathTransformation* LastPlacementOf(const std::vector<VyrIQelMesh*>& meshes,
                                             const std::vector<VyrMathTransformation*>& placements,
                                             const VyrIQelMesh* mesh)
{
  // Stays null when the mesh is not listed. A later entry overrides an earlier one even when it
  // lies past the end of the placements, in which case the result goes back to null.
  const VyrMathTransformation* placement = nullptr;
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i] == mesh)
      placement = i < placements.size() ? placements[i] : nullptr;
  return placement;
}

// A set of elements on the part's path; null when the part gives no path.
VyrQelFEEntities* MakeElementSet(VyrIQelMeshPart* part, const std::vector<VyrQelElement*>& elements)
{
  VyrQelPath* path = nullptr;
  if (!part || FAILED(VyrQelPathFactory::BuildFromObject(part, path)) || !path)
    return nullptr;
  // The local path reference is given up once the set is built. The set itself belongs to the
  // caller, which appends it to a list and then releases it.
  auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Elements);
  path->Release();
  set->AddElements(static_cast<int>(elements.size()), elements.data());
  return set;
}

// The box holds the three minima, then the three maxima, and its faces count as inside: (2, 1, 0)
// lies in {0, 0, 0, 2, 2, 2}. A box whose minimum exceeds its maximum contains no point.
bool Contains(const double box[6], const double* xyz)
{
  for (int k = 0; k < 3; ++k)
    if (xyz[k] < box[k] || xyz[k] > box[k + 3])
      return false;
  return true;
}
}  // namespace

// The node where its mesh is placed. The work pointers cannot give it here: the check keeps them for
// one mesh at a time, and only for the nodes of the triangles it drew, so that the inner nodes of a
// placed solid would stay where the mesh's own coordinates put them.
const double* VyrQelInterferenceChecker::NodePosition(const VyrQelNode* node,
                                                      const VyrMathTransformation* placement,
                                                      double placed[3]) const
{
  // The result points either to the node's own coordinates or to the caller's buffer, so a placed
  // position lasts until the next call that uses the same buffer.
  if (!placement)
    return node->GetCoordinates();
  placement->ApplyToPoint(node->GetCoordinates(), placed);
  return placed;
}

// Both marks are needed: an element with an interference state but another part work value is
// passed over when boxes and zones are made from elements.
bool VyrQelInterferenceChecker::IsReported(const VyrQelElement* element) const
{
  return VyrQelElementServices::GetPartWork(element) == kReported && VyrQelElementServices::GetInterference(element) != 0;
}

// -- Zone records ------------------------------------------------------------------------------------

void VyrQelInterferenceChecker::RemoveZones()
{
  // State 0 sends BuildElementBoxes and GetIntersectionElements back to the marks on the elements,
  // so state and records have to be reset together.
  _zoneState = 0;
  _zones.clear();
}

HRESULT VyrQelInterferenceChecker::ComputeZones(const VyrQelListOfMeshPart& parts,
                                                const VyrListPtrVyrMathTransformation& placements, int nbZones,
                                                const VyrQelPenetrationZone* zones)
{
  RemoveZones();
  // State 1 means begun and 2 means complete. Readers test for at least 1, so after a failed call
  // they work from the zones stored so far, perhaps none, and do not fall back to the marks on the
  // elements.
  _zoneState = 1;
  if (!zones || nbZones < 1)
    return E_INVALIDARG;
  for (int z = 0; z < nbZones; ++z)
  {
    const VyrQelPenetrationZone& found = zones[z];
    auto zone = std::make_unique<Zone>();
    // All parts of a found zone share one flat item array, and the cursor marks where the current
    // part's items begin. With item counts {2, 3} the first part starts at item 0 and the second
    // at item 2.
    std::size_t cursor = 0;
    for (std::size_t k = 0; k < found.partKeys.size(); ++k)
    {
      const int position = found.partKeys[k];
      const int items = k < found.itemCounts.size() ? found.itemCounts[k] : 0;
      // Part keys are positions counted from 1 in the given list. An unknown key is skipped, but
      // its items must still be stepped over, or the next part would read them as its own.
      if (position < 1 || position > parts.Size())
      {
        cursor += static_cast<std::size_t>(std::max(items, 0));
        continue;
      }
      VyrIQelMeshPart* part = parts[position];
      zone->parts.Append(part);
      const VyrMathTransformation* placement = position <= placements.Size() ? placements[position] : nullptr;
      // The zone owns a copy, so it does not depend on the caller's transformation staying alive.
      // A part without placement gets a null entry, which keeps this list in step with the parts.
      zone->placements.push_back(placement ? std::make_unique<VyrMathTransformation>(*placement) : nullptr);
      // Items are zero-based positions in the part's element order. Keying the types by position
      // lets one walk over the part find the elements; an item with no type entry gets type 0.
      std::map<int, int> typeOfItem;
      for (std::size_t c = cursor; c < found.items.size() && static_cast<int>(typeOfItem.size()) < items; ++c)
        typeOfItem.emplace(found.items[c], c < found.types.size() ? found.types[c] : 0);
      std::vector<VyrQelElement*> collected;
      int counter = 0;
      for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
      {
        const auto hit = typeOfItem.find(counter++);
        if (hit == typeOfItem.end())
          continue;
        // Elements are gathered in the part's order, not in the order of the items. The state is
        // pushed in the same step, so the zone's states follow its elements, part after part.
        collected.push_back(element);
        zone->states.push_back(hit->second);
      }
      cursor += static_cast<std::size_t>(std::max(items, 0));
      // A part with no matching element still goes through here, because the element sets must
      // stay parallel to the parts. On failure the zone under construction is dropped, while those
      // already stored remain and the state stays 1.
      VyrQelFEEntities* set = MakeElementSet(part, collected);
      if (!set)
        return VYR_FAIL("no element set for the zone's mesh part");
      zone->elements.Append(set);
      set->Release();
    }
    // One vector stands for the whole zone; GetInterferenceVectors repeats it for each node when
    // its mode is below 1.
    std::copy(found.firstVector, found.firstVector + 3, zone->vector);
    _zones.push_back(std::move(zone));
  }
  _zoneState = 2;
  return S_OK;
}

// -- Zone boxes --------------------------------------------------------------------------------------

void VyrQelInterferenceChecker::BuildElementBoxes(std::vector<double>& boxes)
{
  // Fills six values per box, minima first. With zone records there is one box per record;
  // otherwise the boxes of the reported elements are merged until they stand for zones, and
  // GetIntersectionElements then sorts the elements into them.
  boxes.clear();
  if (_zoneState >= 1)
  {
    for (const auto& zone : _zones)
    {
      double box[6];
      VyrQelCheckerServices::ResetBox(box);
      for (int s = 1; s <= zone->elements.Size(); ++s)
      {
        const VyrQelFEEntities* set = zone->elements[s];
        double setBox[6];
        VyrQelCheckerServices::ResetBox(setBox);
        for (int e = 0; e < set->GetNumberOfEntities(); ++e)
        {
          double elementBox[6];
          // An element whose box cannot be computed is left out without failing the zone.
          if (SUCCEEDED(VyrQelElementServices::ComputeElementBox(set->GetElements()[e], elementBox)))
            VyrQelCheckerServices::AddBoxes(setBox, elementBox, setBox);
        }
        // Element sets count from 1 and placements from 0, hence the shift.
        const std::size_t index = static_cast<std::size_t>(s - 1);
        if (index < zone->placements.size() && zone->placements[index] && setBox[0] <= setBox[3])
        {
          zone->placements[index]->ApplyToPoint(setBox, setBox);
          zone->placements[index]->ApplyToPoint(setBox + 3, setBox + 3);
        }
        VyrQelCheckerServices::AddBoxes(box, setBox, box);
      }
      // Stored even when the zone has no elements, so that box i always belongs to zone i.
      boxes.insert(boxes.end(), box, box + 6);
    }
    return;
  }
  // With all three counters at zero no mesh is walked and the result stays empty.
  if (_nbPenetrations + _nbInterferences + _nbIntersections < 1)
    return;
  for (VyrIQelMesh* mesh : Distinct(_meshes))
  {
    const VyrMathTransformation* placement = LastPlacementOf(_meshes, _placements, mesh);
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
    {
      if (!IsReported(element))
        continue;
      double box[6];
      double placed[3];
      VyrQelCheckerServices::ResetBox(box);
      for (int n = 0; n < element->GetNumberOfNodes(); ++n)
        VyrQelCheckerServices::UpdateBox(box, NodePosition(element->GetNode(n), placement, placed), 0.0);
      // Here a box is compared with the latest one in the list and with no other. With x ranges 0
      // to 2, 5 to 6 and 1 to 3, and the other axes overlapping, three boxes result; the pass
      // below joins the first and the third.
      if (!boxes.empty() && VyrQelCheckerServices::InterBoxes(box, &boxes[boxes.size() - 6]))
        VyrQelCheckerServices::AddBoxes(box, &boxes[boxes.size() - 6], &boxes[boxes.size() - 6]);
      else
        boxes.insert(boxes.end(), box, box + 6);
    }
  }
  // One merge pass: boxes that only meet after it stay apart.
  const std::size_t count = boxes.size() / 6;
  // An absorbed box is reset rather than erased, so the indices stay stable during the pass; its x
  // minimum above its x maximum marks it as gone.
  auto empty = [&](std::size_t i) { return boxes[6 * i] > boxes[6 * i + 3]; };
  // The inner loop starts at 0 so that a later box can absorb an earlier one that has grown. With
  // x ranges 0 to 2, 5 to 6 and 1 to 5.5, the first takes the third and becomes 0 to 5.5, then the
  // second takes the first and becomes 0 to 6.
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < count; ++j)
      if (i != j && !empty(i) && !empty(j) && VyrQelCheckerServices::InterBoxes(&boxes[6 * i], &boxes[6 * j]))
      {
        VyrQelCheckerServices::AddBoxes(&boxes[6 * i], &boxes[6 * j], &boxes[6 * i]);
        VyrQelCheckerServices::ResetBox(&boxes[6 * j]);
      }
  std::vector<double> kept;
  // Closes the gaps left by absorbed boxes and keeps the order of the rest; the position in this
  // list becomes the zone number.
  for (std::size_t i = 0; i < count; ++i)
    if (!empty(i))
      kept.insert(kept.end(), boxes.begin() + static_cast<long>(6 * i), boxes.begin() + static_cast<long>(6 * i + 6));
  boxes.swap(kept);
}

// Gives the same boxes twice, as flat numbers and as objects, and both counts are equal. The
// caller owns the two arrays and each box object; with no box the counts are 0 and the pointers
// null.
void VyrQelInterferenceChecker::BuildZones(int& nbZones, double*& boxes, int& nbBoxes, VyrMathBox**& boxObjects)
{
  nbZones = 0;
  nbBoxes = 0;
  boxes = nullptr;
  boxObjects = nullptr;
  std::vector<double> made;
  BuildElementBoxes(made);
  const int count = static_cast<int>(made.size() / 6);
  if (count < 1)
    return;
  boxes = new double[made.size()];
  std::copy(made.begin(), made.end(), boxes);
  boxObjects = new VyrMathBox*[static_cast<std::size_t>(count)];
  for (int i = 0; i < count; ++i)
  {
    const double* b = boxes + 6 * i;
    // The flat form lists three minima, then three maxima, while the object takes a minimum and
    // maximum per axis, hence the order 0, 3, 1, 4, 2, 5.
    boxObjects[i] = new VyrMathBox(b[0], b[3], b[1], b[4], b[2], b[5]);
  }
  nbZones = nbBoxes = count;
}

// -- Zones of elements -------------------------------------------------------------------------------

HRESULT VyrQelInterferenceChecker::GetIntersectionElements(int& nbReported, int& nbZones, int*& counts,
                                                           VyrQelElement***& elements, unsigned int**& numbers)
{
  // This is the sum of the checker's counters, not the number of elements listed below; the two
  // can differ, since the lists are filled from zone records or from marks.
  nbReported = _nbIntersections + _nbPenetrations + _nbInterferences;
  nbZones = 0;
  counts = nullptr;
  elements = nullptr;
  numbers = nullptr;
  // Success with null arrays: callers have to look at nbZones before reading them.
  if (nbReported < 1 || _meshes.empty())
    return S_OK;

  std::vector<std::vector<VyrQelElement*>> byZone;
  if (_zoneState >= 1)
  {
    for (const auto& zone : _zones)
    {
      std::vector<VyrQelElement*> listed;
      // The sets of one zone are joined in part order, so the part boundaries are no longer
      // visible in the result.
      for (const VyrQelFEEntities* set : zone->elements)
        listed.insert(listed.end(), set->GetElements(), set->GetElements() + set->GetNumberOfEntities());
      byZone.push_back(std::move(listed));
    }
  }
  else
  {
    std::vector<double> boxes;
    BuildElementBoxes(boxes);
    byZone.resize(boxes.size() / 6);
    int instances = 0;
    for (VyrIQelMesh* mesh : Distinct(_meshes))
    {
      void* reference = nullptr;
      // Being found in the reference map has no effect on the zones; it feeds the traced count of
      // instance elements.
      const bool instance = _referenceMap && _referenceMap->Lookup(mesh, reference) >= 0;
      const VyrMathTransformation* placement = LastPlacementOf(_meshes, _placements, mesh);
      for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
      {
        if (!IsReported(element))
          continue;
        // An element goes to one zone at most: the first box, in list order, that holds the first
        // of its nodes lying in any box. Where boxes overlap this may not be the box it helped to
        // build, so a zone can end up empty; it is still returned, with count 0.
        bool placed = false;
        double position[3];
        for (int n = 0; n < element->GetNumberOfNodes() && !placed; ++n)
          for (std::size_t z = 0; z < byZone.size() && !placed; ++z)
            if (Contains(&boxes[6 * z], NodePosition(element->GetNode(n), placement, position)))
            {
              byZone[z].push_back(element);
              placed = true;
            }
        if (placed && instance)
          ++instances;
      }
    }
    const long emptyZones = std::count_if(byZone.begin(), byZone.end(), [](const auto& z) { return z.empty(); });
    if (_verbose > 0 && VyrQelTraceServices::_Print)
    {
      if (instances > 0)
        VyrQelTraceServices::_Print->TraPrint("%d instances element found\n", instances);
      if (emptyZones > 0)
        VyrQelTraceServices::_Print->TraPrint("%d Empty zone found\n", static_cast<int>(emptyZones));
    }
  }

  nbZones = static_cast<int>(byZone.size());
  if (nbZones < 1)
    return S_OK;
  // Zeroed, so that after a failed allocation the caller frees what was made and finds the rest
  // empty.
  const auto zones = static_cast<std::size_t>(nbZones);
  counts = new (std::nothrow) int[zones]();
  elements = new (std::nothrow) VyrQelElement**[zones]();
  numbers = new (std::nothrow) unsigned int*[zones]();
  if (!counts || !elements || !numbers)
    return E_OUTOFMEMORY;
  for (std::size_t z = 0; z < byZone.size(); ++z)
  {
    const std::vector<VyrQelElement*>& listed = byZone[z];
    // The extra slot is never filled; counts[z] alone tells how many entries are valid.
    elements[z] = new (std::nothrow) VyrQelElement*[listed.size() + 1];
    numbers[z] = new (std::nothrow) unsigned int[listed.size() + 1];
    if (!elements[z] || !numbers[z])
      return E_OUTOFMEMORY;
    // Set after both allocations, so if one of them fails the count for this zone is still 0 and
    // the caller reads no unfilled entries.
    counts[z] = static_cast<int>(listed.size());
    for (std::size_t e = 0; e < listed.size(); ++e)
    {
      elements[z][e] = listed[e];
      numbers[z][e] = static_cast<unsigned int>(listed[e]->GetTag());
    }
  }
  return S_OK;
}

HRESULT VyrQelInterferenceChecker::GetIntersectionElements(int& nbReported, int& nbZones, int*& counts,
                                                           VyrQelElement***& elements, unsigned int**& numbers,
                                                           double*& vectors)
{
  // Cleared before the call below, so the pointer is null on each early return. When this function
  // runs out of memory itself, the arrays of the inner call are already in the caller's hands and
  // still have to be freed.
  vectors = nullptr;
  VYR_TRY(GetIntersectionElements(nbReported, nbZones, counts, elements, numbers));
  if (nbZones < 1)
    return S_OK;
  vectors = new (std::nothrow) double[3 * static_cast<std::size_t>(nbZones)];
  if (!vectors)
    return E_OUTOFMEMORY;
  // Three numbers per zone, so zone 2 has entries 6 to 8. Zones merged from element boxes have no
  // recorded direction and get zeros.
  for (int z = 0; z < nbZones; ++z)
    for (int k = 0; k < 3; ++k)
      vectors[3 * z + k] =
          _zoneState >= 1 && static_cast<std::size_t>(z) < _zones.size() ? _zones[static_cast<std::size_t>(z)]->vector[k]
                                                                         : 0.0;
  return S_OK;
}

// Interference states 1, 2 and 3 go to the first, second and third mesh. Without findings all
// three stay null; otherwise all three are made, and a state that no element has leaves its mesh
// with nothing copied in. The caller owns them.
HRESULT VyrQelInterferenceChecker::GetIntersectionElements(VyrIPolyMesh*& interferences, VyrIPolyMesh*& penetrations,
                                                           VyrIPolyMesh*& intersections)
{
  interferences = penetrations = intersections = nullptr;
  if ((_nbInterferences == 0 && _nbPenetrations == 0 && _nbIntersections == 0) || _meshes.empty())
    return S_OK;
  std::unique_ptr<VyrPolyMeshImpl> made[3] = {VyrPolyMeshImpl::New(), VyrPolyMeshImpl::New(), VyrPolyMeshImpl::New()};
  if (!made[0] || !made[1] || !made[2])
    return E_OUTOFMEMORY;
  // The full list is walked here, not the distinct meshes, because each placement needs its own
  // copy of the faulty elements in the output.
  for (std::size_t i = 0; i < _meshes.size(); ++i)
  {
    VyrIQelMesh* mesh = _meshes[i];
    if (!mesh)
      continue;
    // Slot s holds state s + 1. State 0 and the thickness solids match no slot.
    std::vector<VyrQelElement*> byState[3];
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
    {
      const int state = VyrQelElementServices::GetInterference(element);
      if (VyrQelElementServices::GetPartWork(element) != kThicknessSolid && state >= 1 && state <= 3)
        byState[state - 1].push_back(element);
    }
    const VyrMathTransformation* placement = i < _placements.size() ? _placements[i] : nullptr;
    for (int s = 0; s < 3; ++s)
    {
      if (byState[s].empty())
        continue;
      VyrIPolyMesh* exported = nullptr;
      // A group that cannot be exported is skipped and the call still succeeds, so a missing group
      // does not show in the return value.
      if (SUCCEEDED(VyrQelPolyMeshServices::ExportMesh(static_cast<int>(byState[s].size()), byState[s].data(),
                                                       exported, 0, nullptr, nullptr)) &&
          exported)
        VyrPolyMeshCopier::Copy(exported, placement, made[s].get(), nullptr, nullptr, 1);
      // The export is a temporary owned here; its content has been copied, under the mesh's
      // placement, into the result.
      delete exported;
    }
  }
  // Ownership passes to the caller only here; an early return before this point frees all three
  // meshes.
  interferences = made[0].release();
  penetrations = made[1].release();
  intersections = made[2].release();
  return S_OK;
}

// The kind is not the interference state. Kind 1 selects state 1, kind 2 state 3, kind 3 both of
// these, kind 4 state 2 and kind 5 all three. The caller frees the array but not the elements.
HRESULT VyrQelInterferenceChecker::GetIntersectionElements(int& count, VyrQelElement**& elements, int kind) const
{
  count = 0;
  elements = nullptr;
  bool wanted[4] = {false, false, false, false};
  int size = 0;
  switch (kind)
  {
  case 1:
    wanted[1] = true;
    size = _nbInterferences;
    break;
  case 2:
    wanted[3] = true;
    size = _nbIntersections;
    break;
  case 3:
    wanted[1] = wanted[3] = true;
    size = _nbInterferences + _nbIntersections;
    break;
  case 4:
    wanted[2] = true;
    size = _nbPenetrations;
    break;
  case 5:
    wanted[1] = wanted[2] = wanted[3] = true;
    size = _nbInterferences + _nbPenetrations + _nbIntersections;
    break;
  // An unknown kind is no error: it gives count 0 and a null array.
  default:
    return S_OK;
  }
  if (size < 1)
    return S_OK;
  elements = new (std::nothrow) VyrQelElement*[static_cast<std::size_t>(size)];
  if (!elements)
    return E_OUTOFMEMORY;
  // The array is sized from the counters while the elements are chosen by their marks, so the loop
  // has to stop writing at that size. Count ends as the number really found, which may be smaller.
  for (VyrIQelMesh* mesh : Distinct(_meshes))
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
      if (count < size && VyrQelElementServices::GetPartWork(element) != kThicknessSolid &&
          wanted[VyrQelElementServices::GetInterference(element)])
        elements[count++] = element;
  return S_OK;
}

// -- Move data ---------------------------------------------------------------------------------------

HRESULT VyrQelInterferenceChecker::GetInterferenceNodes(int zone, int& nbNodes, VyrQelNode**& nodes,
                                                        unsigned int*& numbers, double*& vectors, int nbLayers)
{
  // Computes the penetration of one zone again, on its elements alone, and returns its nodes in
  // the sorted order with a summed move for each. The zone number starts at 0 and refers to the
  // stored records, so zones merged from boxes are refused.
  nbNodes = 0;
  nodes = nullptr;
  numbers = nullptr;
  vectors = nullptr;
  if (zone < 0 || zone >= static_cast<int>(_zones.size()))
    return E_INVALIDARG;
  const Zone& record = *_zones[static_cast<std::size_t>(zone)];
  VyrQelListOfMeshPart references;
  VyrListPtrVyrMathTransformation placements;
  VyrQelListOfFEEntities selection;
  // References, placements and selection each get one entry per pass. That is what lets a part key
  // in the result be used directly as a position in the record's parts further down.
  for (int p = 1; p <= record.parts.Size() && p <= record.elements.Size(); ++p)
  {
    VyrIQelMeshPart* part = record.parts[p];
    VyrIQelMeshPart* reference = ReferenceOrSelf(part);
    const VyrQelFEEntities* set = record.elements[p];
    std::vector<VyrQelElement*> chosen(set->GetElements(), set->GetElements() + set->GetNumberOfEntities());
    // When layers are asked for, the zone's elements serve only to find their nodes. The list is
    // emptied first, so the selection becomes what GetLayerElements gives for those nodes.
    if (nbLayers != 0)
    {
      std::vector<VyrQelNode*> touched;
      VyrQelMeshModelServices::GetNodesOfElements(chosen, touched);
      chosen.clear();
      VyrQelMeshModelServices::GetLayerElements(touched, 1, chosen);
    }
    // Elements are carried to the reference part by position, which needs both parts to list their
    // elements in the same order. Positions {1, 4} choose the second and fifth element of the
    // reference. The rising counter leaves them sorted, as the binary search requires.
    std::vector<int> positions;
    int counter = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    {
      if (std::find(chosen.begin(), chosen.end(), element) != chosen.end())
        positions.push_back(counter);
      ++counter;
    }
    std::vector<VyrQelElement*> inReference;
    counter = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(reference))
      if (std::binary_search(positions.begin(), positions.end(), counter++))
        inReference.push_back(element);
    VyrQelFEEntities* made = MakeElementSet(reference, inReference);
    if (!made)
      return VYR_FAIL("no element set for the reference mesh part");
    selection.Append(made);
    made->Release();
    references.Append(reference);
    const std::size_t index = static_cast<std::size_t>(p - 1);
    // A null is appended when there is no placement, so the later entries do not slip to the wrong
    // part.
    placements.Append(index < record.placements.size() ? record.placements[index].get() : nullptr);
  }
  int nbFound = 0;
  VyrQelPenetrationZone* found = nullptr;
  VyrQelPenetrationChecker::Compute(references, placements, selection, _clearance, _thicknessValue, _thicknessRatio,
                                    nbFound, found);
  // Takes over the array of found zones, so that it is freed on each way out.
  const std::unique_ptr<VyrQelPenetrationZone[]> owned(found);
  std::vector<VyrQelNode*> collected;
  std::vector<double> summed;
  for (int z = 0; z < nbFound && found; ++z)
  {
    std::size_t cursor = 0;
    for (std::size_t k = 0; k < found[z].partKeys.size(); ++k)
    {
      const int key = found[z].partKeys[k];
      const int items = k < found[z].itemCounts.size() ? found[z].itemCounts[k] : 0;
      // Keys count from 1. For a key out of range the nodes are skipped, but the cursor below
      // still moves past its items.
      if (key >= 1 && key <= record.parts.Size())
      {
        // The computation ran on the reference part, but these are the nodes of the zone's own
        // part; an item picks the node at the same position, so both parts must list their nodes
        // alike.
        std::vector<VyrQelNode*> partNodes;
        for (VyrQelNode* node : VyrQelMeshPartNodeIter(record.parts[key]))
          partNodes.push_back(node);
        for (int i = 0; i < items && cursor + static_cast<std::size_t>(i) < found[z].items.size(); ++i)
        {
          const std::size_t item = cursor + static_cast<std::size_t>(i);
          const int position = found[z].items[item];
          if (position < 0 || position >= static_cast<int>(partNodes.size()))
            continue;
          VyrQelNode* node = partNodes[static_cast<std::size_t>(position)];
          // Vectors are laid out like the flat item array, three numbers each: item 4 reads
          // entries 12 to 14. A node without a vector is still listed, with a zero move.
          const double* move = 3 * item + 2 < found[z].vectors.size() ? &found[z].vectors[3 * item] : nullptr;
          // A node found again, in another part or found zone, keeps one entry and its moves are
          // added: (0, 0, 1) and (0, 2, 0) give (0, 2, 1).
          const auto at = std::find(collected.begin(), collected.end(), node);
          if (at == collected.end())
          {
            collected.push_back(node);
            for (int c = 0; c < 3; ++c)
              summed.push_back(move ? move[c] : 0.0);
          }
          else if (move)
            for (int c = 0; c < 3; ++c)
              summed[3 * static_cast<std::size_t>(at - collected.begin()) + static_cast<std::size_t>(c)] += move[c];
        }
      }
      cursor += static_cast<std::size_t>(std::max(items, 0));
    }
  }
  if (collected.empty())
    return S_OK;
  const std::size_t n = collected.size();
  std::vector<unsigned int> tags(n);
  for (std::size_t i = 0; i < n; ++i)
    tags[i] = static_cast<unsigned int>(collected[i]->GetTag());
  std::vector<int> order(n);
  for (std::size_t i = 0; i < n; ++i)
    order[i] = static_cast<int>(i);
  if (n >= 2)
    VyrQelSort::SortTab(static_cast<int>(n), tags.data(), order.data(), 0);
  nodes = new (std::nothrow) VyrQelNode*[n];
  numbers = new (std::nothrow) unsigned int[n];
  vectors = new (std::nothrow) double[3 * n];
  if (!nodes || !numbers || !vectors)
    return E_OUTOFMEMORY;
  for (std::size_t i = 0; i < n; ++i)
  {
    // Entry i of the order names the collected node to write at i. Its three move components must
    // be taken through the same index, or a node would get another node's move.
    const std::size_t from = static_cast<std::size_t>(order[i]);
    nodes[i] = collected[from];
    numbers[i] = tags[from];
    std::copy(&summed[3 * from], &summed[3 * from] + 3, vectors + 3 * i);
  }
  // Set last, so after a failed allocation the count is still 0, although some arrays may exist
  // for the caller to free.
  nbNodes = static_cast<int>(n);
  return S_OK;
}

HRESULT VyrQelInterferenceChecker::GetInterferenceVectors(int& nbZones, int*& elementCounts, VyrQelElement***& elements,
                                                          int*& nodeCounts, VyrQelNode***& nodes, double**& vectors,
                                                          int mode)
{
  // Combines both sources for the cleaner: with a mode below 1 each node of a zone gets the zone's
  // single vector, otherwise GetInterferenceNodes gives each node its own. The caller owns the
  // arrays and the lists in them, but not the elements and nodes.
  nbZones = 0;
  elementCounts = nodeCounts = nullptr;
  elements = nullptr;
  nodes = nullptr;
  vectors = nullptr;
  int reported = 0;
  int zones = 0;
  int* counts = nullptr;
  VyrQelElement*** zoneElements = nullptr;
  unsigned int** zoneNumbers = nullptr;
  double* zoneVectors = nullptr;
  const HRESULT listed = GetIntersectionElements(reported, zones, counts, zoneElements, zoneNumbers, zoneVectors);
  // Frees the intermediate lists. The null tests are needed because the listing can fail halfway
  // and leave some of the arrays unmade.
  auto release = [&] {
    for (int z = 0; z < zones; ++z)
    {
      delete[] (zoneElements ? zoneElements[z] : nullptr);
      delete[] (zoneNumbers ? zoneNumbers[z] : nullptr);
    }
    delete[] counts;
    delete[] zoneElements;
    delete[] zoneNumbers;
    delete[] zoneVectors;
  };
  if (FAILED(listed))
  {
    release();
    return listed;
  }
  // Sized for all zones plus one, so the size is never 0; nbZones tells how many leading entries
  // are filled.
  elementCounts = new int[static_cast<std::size_t>(zones) + 1];
  elements = new VyrQelElement**[static_cast<std::size_t>(zones) + 1];
  nodeCounts = new int[static_cast<std::size_t>(zones) + 1];
  nodes = new VyrQelNode**[static_cast<std::size_t>(zones) + 1];
  vectors = new double*[static_cast<std::size_t>(zones) + 1];
  for (int z = 0; z < zones; ++z)
  {
    std::vector<VyrQelNode*> zoneNodes;
    std::vector<double> moves;
    if (mode < 1)
    {
      VyrQelMeshModelServices::GetNodesOfElements(
          std::span<VyrQelElement* const>(zoneElements[z], static_cast<std::size_t>(counts[z])), zoneNodes);
      // The vector is repeated so that both modes give one vector per node: three nodes in a zone
      // with vector (0, 0, 2) yield nine numbers.
      for (std::size_t n = 0; n < zoneNodes.size(); ++n)
        moves.insert(moves.end(), zoneVectors + 3 * z, zoneVectors + 3 * z + 3);
    }
    else
    {
      int count = 0;
      VyrQelNode** found = nullptr;
      unsigned int* numbers = nullptr;
      double* vectorsFound = nullptr;
      // The result code is not needed: a failure leaves the count at 0 and the zone drops out
      // below. The same happens to zones merged from boxes, which have no record to compute from.
      GetInterferenceNodes(z, count, found, numbers, vectorsFound, 1);
      zoneNodes.assign(found, found + count);
      moves.assign(vectorsFound, vectorsFound + 3 * count);
      delete[] found;
      delete[] numbers;
      delete[] vectorsFound;
    }
    if (zoneNodes.empty())
      continue;
    // Zones without nodes leave no gap, so the output index can differ from the zone number: if
    // zone 1 of 0, 1 and 2 has no nodes, entry 1 holds zone 2.
    const int at = nbZones++;
    elementCounts[at] = counts[z];
    elements[at] = new VyrQelElement*[static_cast<std::size_t>(counts[z]) + 1];
    // A copy is needed because release() frees the listed arrays at the end.
    std::copy(zoneElements[z], zoneElements[z] + counts[z], elements[at]);
    nodeCounts[at] = static_cast<int>(zoneNodes.size());
    nodes[at] = new VyrQelNode*[zoneNodes.size()];
    std::copy(zoneNodes.begin(), zoneNodes.end(), nodes[at]);
    vectors[at] = new double[moves.size()];
    std::copy(moves.begin(), moves.end(), vectors[at]);
  }
  release();
  return S_OK;
}

// -- Parts and meshes --------------------------------------------------------------------------------

HRESULT VyrQelInterferenceChecker::GetMeshParts(VyrQelListOfMeshPart& parts, VyrListPtrVyrMathTransformation& placements,
                                                VyrQelListOfMeshPart* references, VyrRawCollint* works)
{
  // The lists are read with one common index, so unequal sizes are refused before anything is
  // appended. The caller's lists are extended, not cleared.
  if (_checkedParts.Size() != _checkedPlacements.Size())
    return E_FAIL;
  for (int i = 1; i <= _checkedParts.Size(); ++i)
  {
    parts.Append(_checkedParts[i]);
    placements.Append(_checkedPlacements[i]);
    if (references)
      references->Append(_referenceParts[i]);
    if (works)
      works->Append(_checkedWorks[i]);
  }
  return S_OK;
}

HRESULT VyrQelInterferenceChecker::GetMeshes(int& count, VyrIQelMesh**& meshes, VyrMathTransformation**& placements)
{
  count = 0;
  meshes = nullptr;
  placements = nullptr;
  // S_FALSE tells a checker without meshes apart from success; the pointers are null then.
  if (_meshes.empty())
    return S_FALSE;
  // Sized for the whole list, while null meshes are skipped, so count may be less than the number
  // allocated.
  meshes = new (std::nothrow) VyrIQelMesh*[_meshes.size()];
  placements = new (std::nothrow) VyrMathTransformation*[_meshes.size()];
  if (!meshes || !placements)
    return E_OUTOFMEMORY;
  for (std::size_t i = 0; i < _meshes.size(); ++i)
    if (VyrIQelMesh* mesh = _meshes[i])
    {
      // Each mesh returned carries a reference for the caller to release, and its placement is a
      // fresh copy to delete. Input is read at i and output written at count, which keeps the
      // pairs together across skipped entries.
      mesh->AddRef();
      meshes[count] = mesh;
      const VyrMathTransformation* placement = i < _placements.size() ? _placements[i] : nullptr;
      placements[count] = placement ? new VyrMathTransformation(*placement) : nullptr;
      ++count;
    }
  return S_OK;
}

/*
 * Finds elements that have the same set of nodes and gathers them in groups. `Init` takes the
 * meshes, copies the class of each mesh part to its elements and clears the node marks; `Check`
 * then hashes the elements by their node tags, keeps the groups of two or more and counts them.
 * Zones, summaries and highlights read those groups, so they come after `Check`. Element work
 * values and interference values carry the state from one step to the next, and a new `Init` or
 * `Check` frees the groups, so group pointers handed out earlier must be dropped.
 */
#include "VyrQelDuplicateElementChecker.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrQelCheckerServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelError.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelSelectionServices.h"
#include "VyrQelWorkAccess.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();

// Spreads a node tag over 64 bits before the tags of an element are summed, so that the small,
// close tags of neighbouring elements do not give close sums (and so the same bucket).
std::uint64_t MixTag(int tag)
{
  // The cast through 32 unsigned bits keeps a negative tag from filling the upper half with sign
  // bits.
  std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::uint32_t>(tag)) + 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Whether the elements' node sets are equal, through the node marks: `element`'s nodes carry mark 1
// on entry and again on return. The sets are compared both ways, so that a degenerate (a, a, b)
// never matches (a, b, c).
bool SameNodes(const VyrQelElement* element, const VyrQelElement* candidate, VyrQelWorkAccess& nodeAccess)
{
  // The caller has already compared the node counts. For element (a, b, c) and candidate (a, a, b)
  // the first loop finds all marks set, but c still carries 1 after the candidate's nodes get 2,
  // so the answer is false.
  const int count = candidate->GetNumberOfNodes();
  for (int i = 0; i < count; ++i)
  {
    const VyrQelNode* node = candidate->GetNode(i);
    if (!node || nodeAccess.GetWork(node) == 0)
      return false;
  }
  // Every node of the candidate is one of the element's: mark the candidate's and look at the
  // element's.
  for (int i = 0; i < count; ++i)
    nodeAccess.SetWork(candidate->GetNode(i), 2);
  bool same = true;
  for (int i = 0; i < element->GetNumberOfNodes() && same; ++i)
    same = nodeAccess.GetWork(element->GetNode(i)) == 2;
  // Back to mark 1, because the same element may be compared with further candidates of its
  // bucket.
  for (int i = 0; i < count; ++i)
    nodeAccess.SetWork(candidate->GetNode(i), 1);
  return same;
}

// The limits are inverted, minimum above maximum, so that the first point added can set both.
VyrMathBox* NewEmptyBox()
{
  return new VyrMathBox(kLargest, -kLargest, kLargest, -kLargest, kLargest, -kLargest);
}
}  // namespace

VyrQelDuplicateElementChecker::VyrQelDuplicateElementChecker(int nbManagers,
                                                             VyrIQelMeshManager* const* managers,
                                                             const VyrQelListOfPath* paths)
    : VyrQelDuplicateChecker(nbManagers, managers, paths)
{}

VyrQelDuplicateElementChecker::~VyrQelDuplicateElementChecker() { Empty(); }

// Drops the groups and the mesh references taken by `Init`. The remembered meshes are cleared too:
// a later mesh could get the address of a released one and would then receive the old path or
// placement. The zone boxes are left alone.
int VyrQelDuplicateElementChecker::Empty()
{
  FreeElements();
  for (VyrIQelMesh* mesh : _meshes)
    if (mesh)
      mesh->Release();
  _meshes.clear();
  _nbMeshes = 0;
  _zoneGroups.clear();
  _pathMesh = nullptr;
  _transformationMesh = nullptr;
  return 0;
}

// `_zoneGroups` points into the records freed here, so it is emptied along with them;
// `HilightZone` then finds no group behind a box.
void VyrQelDuplicateElementChecker::FreeElements()
{
  for (int b = 0; b < _nbBuckets && _buckets; ++b)
    for (VyrQelDuplicateElement* record = _buckets[b]; record;)
    {
      VyrQelDuplicateElement* next = record->next;
      delete[] record->elements;
      delete record;
      record = next;
    }
  delete[] _buckets;
  _buckets = nullptr;
  _nbBuckets = 0;
  _zoneGroups.clear();
}

// Visits buckets in ascending order and each chain from its head. `BuildZones` and `BuildInfos`
// both rely on this fixed order, which makes zone i and text i describe the same group. `visit`
// must not delete the record, since its `next` is read afterwards.
template <class Visit>
void VyrQelDuplicateElementChecker::ForEachGroup(Visit visit) const
{
  for (int b = 0; b < _nbBuckets && _buckets; ++b)
    for (VyrQelDuplicateElement* record = _buckets[b]; record; record = record->next)
      visit(record);
}

// A first pass takes a reference on each mesh and counts elements; the second prepares the work
// values. With no element at all it returns S_FALSE before the second pass, and `Check` then does
// the same.
HRESULT VyrQelDuplicateElementChecker::Init()
{
  Empty();
  if (!IsPossible())
    return VYR_FAIL("a work slot of a mesh is taken");
  ResetCounters();
  _nbElements = 0;
  _nbMeshes = _nbManagers;
  // Entries stay null for managers without mesh, so that positions still match those of the
  // managers, paths and placements.
  _meshes.assign(static_cast<std::size_t>(_nbMeshes), nullptr);
  for (int i = 0; i < _nbMeshes; ++i)
  {
    VyrIQelMeshManager* manager = _managers[static_cast<std::size_t>(i)];
    VyrIQelMesh* mesh = manager ? manager->GetMesh() : nullptr;
    if (mesh)
    {
      mesh->AddRef();
      _nbElements += mesh->GetNumberOfElements();
    }
    _meshes[static_cast<std::size_t>(i)] = mesh;
  }
  if (_nbElements < 1)
    return S_FALSE;

  for (int i = 0; i < _nbMeshes; ++i)
  {
    VyrIQelMesh* mesh = _meshes[static_cast<std::size_t>(i)];
    if (!mesh)
      continue;
    VyrQelWorkAccess partAccess(mesh, VyrQelMeshPartWork);
    VyrQelWorkAccess elementAccess(mesh, VyrQelElementWork);
    VyrQelWorkAccess nodeAccess(mesh, VyrQelNodeWork);
    if (!partAccess.IsValid() || !elementAccess.IsValid() || !nodeAccess.IsValid())
      return VYR_FAIL("a work slot of a mesh is taken");
    // The parts have to be classified first, because the loop below copies each part's class to
    // its elements.
    ClassifyParts(_managers[static_cast<std::size_t>(i)], partAccess);
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
    {
      VyrQelElementServices::SetInterference(element, VyrQelElementServices::kNoInterference);
      elementAccess.SetWork(element, partAccess.GetPartWork(element));
    }
    // `HashElements` expects all node marks at 0: a leftover mark would make a foreign node look
    // like one of the current element's.
    nodeAccess.InitializeAsInt(0);
  }
  return S_OK;
}

// Adding the mixed tags makes the key independent of node order, so (1, 2, 3) and (3, 1, 2) fall
// into the same bucket. Equal keys prove nothing about equality; `SameNodes` decides that.
std::uint32_t VyrQelDuplicateElementChecker::HKey(int nbBuckets, const VyrQelElement* element) const
{
  if (nbBuckets < 1 || !element)
    return 0;
  std::uint64_t sum = 0;
  for (int i = 0; i < element->GetNumberOfNodes(); ++i)
    if (const VyrQelNode* node = element->GetNode(i))
      sum += MixTag(node->GetTag());
  return static_cast<std::uint32_t>(sum >> 4) % static_cast<std::uint32_t>(nbBuckets);
}

HRESULT VyrQelDuplicateElementChecker::HashElements()
{
  FreeElements();
  // One bucket per element keeps the chains short on average. The trailing parentheses of the
  // allocation set all heads to null, which the chain walks need.
  _nbBuckets = _nbElements;
  _buckets = new (std::nothrow) VyrQelDuplicateElement*[static_cast<std::size_t>(std::max(_nbBuckets, 1))]();
  if (!_buckets)
  {
    _nbBuckets = 0;
    return E_OUTOFMEMORY;
  }

  for (VyrIQelMesh* mesh : _meshes)
  {
    if (!mesh)
      continue;
    VyrQelWorkAccess elementAccess(mesh, VyrQelElementWork);
    VyrQelWorkAccess nodeAccess(mesh, VyrQelNodeWork);
    if (!elementAccess.IsValid() || !nodeAccess.IsValid())
      return VYR_FAIL("a work slot of a mesh is taken");
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
    {
      // Only 0 leaves an element out. A negative value still takes part in the grouping, whereas
      // `Check` counts elements with a positive value.
      const int work = elementAccess.GetWork(element);
      if (work == 0)
        continue;
      const std::uint32_t key = HKey(_nbBuckets, element);
      const int count = element->GetNumberOfNodes();
      // The marks are set once per element and serve all comparisons in its bucket. They go back
      // to 0 right after the search, so the next element starts from unmarked nodes.
      for (int i = 0; i < count; ++i)
        nodeAccess.SetWork(element->GetNode(i), 1);
      VyrQelDuplicateElement* group = nullptr;
      for (VyrQelDuplicateElement* record = _buckets[key]; record && !group; record = record->next)
      {
        // Comparing with the first element is enough, since all members of a group have the same
        // node set.
        const VyrQelElement* first = record->elements[0];
        if (first->GetNumberOfNodes() == count && SameNodes(element, first, nodeAccess))
          group = record;
      }
      for (int i = 0; i < count; ++i)
        nodeAccess.SetWork(element->GetNode(i), 0);

      if (group)
      {
        const std::uint32_t c = group->count;
        group->count = c + 1;
        // The first element was marked 0 when it opened the group, as nothing matched it yet. Its
        // mark is raised once, on arrival of the second member.
        if (c == 1)
          VyrQelElementServices::SetInterference(group->elements[0], 1);
        // Room grows by two: a group starts with 2 places, the third element raises that to 4 and
        // the fifth to 6.
        if (c == group->capacity)
        {
          auto* grown = new VyrQelElement*[group->capacity + 2]();
          std::copy(group->elements, group->elements + c, grown);
          delete[] group->elements;
          group->elements = grown;
          group->capacity += 2;
        }
        group->elements[c] = element;
        VyrQelElementServices::SetInterference(element, 1);
        // One shown member is enough to make the whole group shown; later members never take this
        // back.
        if (work > kExamined)
          group->shown = 1;
      }
      else
      {
        VyrQelElementServices::SetInterference(element, 0);
        auto* record = new VyrQelDuplicateElement();
        record->elements = new VyrQelElement*[2]();
        record->elements[0] = element;
        record->count = 1;
        record->capacity = 2;
        record->shown = work > kExamined ? 1 : 0;
        record->next = _buckets[key];
        _buckets[key] = record;
      }
    }
  }

  // Only groups of two or more stay.
  for (int b = 0; b < _nbBuckets; ++b)
    for (VyrQelDuplicateElement** link = &_buckets[b]; *link;)
    {
      VyrQelDuplicateElement* record = *link;
      if (record->count == 1)
      {
        *link = record->next;
        delete[] record->elements;
        delete record;
      }
      else
        link = &record->next;
    }
  return S_OK;
}

// The counters are only raised here and `Init` sets them to zero, so each `Check` needs its own
// `Init` before it.
HRESULT VyrQelDuplicateElementChecker::Check()
{
  if (_nbElements < 1)
    return S_FALSE;
  StartCheckTrace("\nDuplicate Checker::Check...\n");
  VYR_TRY(HashElements());

  for (VyrIQelMesh* mesh : _meshes)
  {
    if (!mesh)
      continue;
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
    {
      // The classes written by `Init` must still be in place, so nothing else may use the element
      // work slot between the two calls.
      const int work = element->GetWork();
      if (work == 0 || VyrQelElementServices::GetInterference(element) != 1)
        continue;
      if (work > 0)
        ++_nbObjectsGlobal;
      if (work > 1)
        ++_nbObjectsInShow;
    }
  }
  ForEachGroup([this](const VyrQelDuplicateElement* record) {
    ++_nbSubsetsGlobal;
    if (record->shown == 1)
      ++_nbSubsetsInShow;
  });
  EndCheckTrace("  NbElements                = %d\n", _nbElements);
  return S_OK;
}

// Makes one box per shown group, around the nodes of its first element only, since the others have
// the same nodes. `_zoneGroups` is filled in step with `_zoneBoxes`, which lets `HilightZone` go
// from a zone number to its elements.
HRESULT VyrQelDuplicateElementChecker::BuildZones(int& nbZones, VyrMathBox**& boxes)
{
  nbZones = 0;
  boxes = nullptr;
  FreeZoneBoxes();
  _zoneGroups.clear();
  if (_nbSubsetsInShow < 1)
    return S_FALSE;
  _zoneBoxes.reserve(static_cast<std::size_t>(_nbSubsetsInShow));
  ForEachGroup([this](VyrQelDuplicateElement* record) {
    if (record->shown != 1)
      return;
    const VyrQelElement* first = record->elements[0];
    VyrMathBox* box = NewEmptyBox();
    const VyrMathTransformation* placement = GetTransformation(first->GetMesh());
    for (int i = 0; i < first->GetNumberOfNodes(); ++i)
    {
      double xyz[3];
      first->GetNode(i)->GetCoordinates(xyz);
      // The placement is applied before the box grows, so boxes from differently placed meshes lie
      // in one common frame.
      if (placement)
        VyrQelMath::Transform(xyz, *placement, xyz);
      VyrQelCheckerServices::UpdateBox(box, xyz, 0.0);
    }
    _zoneBoxes.push_back(box);
    _zoneGroups.push_back(record);
  });
  _nbZones = static_cast<int>(_zoneBoxes.size());
  return HandOutZones(nbZones, boxes);
}

// The caller receives the array. The result of `GetSummary` is not looked at: a group whose
// summary fails still takes its place, so text numbers stay in line with zone numbers.
HRESULT VyrQelDuplicateElementChecker::BuildInfos(int& nbInfos, VyrListValVyrUnicodeString*& infos)
{
  nbInfos = 0;
  infos = nullptr;
  if (_nbSubsetsInShow < 1)
    return S_FALSE;
  infos = new VyrListValVyrUnicodeString[static_cast<std::size_t>(_nbSubsetsInShow)];
  ForEachGroup([&](VyrQelDuplicateElement* record) {
    if (record->shown == 1 && nbInfos < _nbSubsetsInShow)
      GetSummary(record, infos[nbInfos++]);
  });
  return S_OK;
}

// Looks through one bucket only, which works as long as the node tags are unchanged since
// `HashElements`. An element without duplicate gives null, because groups of one were removed.
void* VyrQelDuplicateElementChecker::GetDuplicate(const void* object, const double*)
{
  if (!object || !_buckets)
    return nullptr;
  const auto* element = static_cast<const VyrQelElement*>(object);
  for (VyrQelDuplicateElement* record = _buckets[HKey(_nbBuckets, element)]; record; record = record->next)
    for (std::uint32_t i = 0; i < record->count; ++i)
      if (record->elements[i] == element)
        return record;
  return nullptr;
}

// Fills rows of three texts: connectivity name, centre, mesh part. Further parts add rows whose
// first two texts are empty, so two parts give six texts: name, centre, part, empty, empty, part.
// On failure the texts appended so far remain.
HRESULT VyrQelDuplicateElementChecker::GetSummary(void* group, VyrListValVyrUnicodeString& summary)
{
  summary = VyrListValVyrUnicodeString();
  if (!group)
    return S_FALSE;
  const auto* record = static_cast<const VyrQelDuplicateElement*>(group);
  VyrQelElement* first = record->count > 0 ? record->elements[0] : nullptr;
  VyrIQelConnectivity* connectivity = first ? first->GetConnectivity() : nullptr;
  VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
  if (!engine)
    return VYR_FAIL("a duplicate group without first element, connectivity or geometric engine");
  summary.Append(VyrUnicodeString(std::string(connectivity->GetName())));

  VYR_TRY(engine->Init(first));
  VyrIQelMeshPart* part = first->GetMeshPart();
  if (!part)
    return VYR_FAIL("the first element of a duplicate group has no mesh part");
  // The centre belongs to the engine, so it is copied before the placement is applied.
  const double* centre = engine->GetCenter();
  if (!centre)
    return VYR_FAIL("the centre of a duplicate element cannot be computed");
  double xyz[3] = {centre[0], centre[1], centre[2]};
  if (const VyrMathTransformation* placement = GetTransformation(first->GetMesh()))
    VyrQelMath::Transform(xyz, *placement, xyz);
  summary.Append(CoordinatesMessage("SingleCoordinates", xyz, LengthFactor(part)));

  std::vector<VyrIQelMeshPart*> parts;
  for (std::uint32_t i = 0; i < record->count; ++i)
  {
    const VyrQelMeshDomain* domain = record->elements[i]->GetMeshDomain();
    VyrIQelMeshPart* owner = domain ? domain->GetMeshPart() : nullptr;
    if (!owner)
      return VYR_FAIL("an element of a duplicate group lies in no mesh part");
    // Several duplicates may lie in the same part; each part is listed once, in the order of first
    // appearance.
    if (std::find(parts.begin(), parts.end(), owner) == parts.end())
      parts.push_back(owner);
  }
  for (std::size_t k = 0; k < parts.size(); ++k)
  {
    if (k > 0)
    {
      summary.Append(VyrUnicodeString());
      summary.Append(VyrUnicodeString());
    }
    summary.Append(VyrQelError::BuildNLSName(parts[k]));
  }
  return S_OK;
}

HRESULT VyrQelDuplicateElementChecker::HilightZone(int zone, int& count, VyrBaseUnknown**& selections,
                                                   VyrQelPath**& paths)
{
  count = 0;
  selections = nullptr;
  paths = nullptr;
  if (_nbZones == 0)
    return S_FALSE;
  if (zone < 0 || zone >= _nbZones)
    return E_INVALIDARG;
  // The boxes outlive a new `Init` or `Check`, the groups behind them do not.
  const VyrQelDuplicateElement* record =
      static_cast<std::size_t>(zone) < _zoneGroups.size() ? _zoneGroups[static_cast<std::size_t>(zone)] : nullptr;
  if (!record)
    return VYR_FAIL("a zone without its group");
  selections = new VyrBaseUnknown*[record->count];
  paths = new VyrQelPath*[record->count];
  for (std::uint32_t i = 0; i < record->count; ++i)
  {
    VyrQelElement* element = record->elements[i];
    paths[i] = GetPath(element->GetMesh());
    selections[i] = VyrQelSelectionServices::CreateSelectedElement(element, -1, -1);
  }
  // `count` is set last, so it is still 0 on every early return. Both arrays go to the caller; the
  // entries of `paths` come from the checker's path list and may be null.
  count = static_cast<int>(record->count);
  return S_OK;
}

// Hands out the live table, not a copy. It stays the checker's and is gone after the next `Init`,
// `Check` or `Empty`.
HRESULT VyrQelDuplicateElementChecker::GetDuplicateElements(int& nbBuckets,
                                                            VyrQelDuplicateElement**& buckets) const
{
  nbBuckets = _nbBuckets;
  buckets = _buckets;
  return S_OK;
}

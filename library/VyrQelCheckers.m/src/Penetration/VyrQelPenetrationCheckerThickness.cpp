// The penetration checker's thickness step: the shells that took part in a finding inflated into
// solid layers of their thickness, the solids copied, and the maps from the new parts' elements (or
// nodes) back to their sources; and the thick shells of one zone for display.
#include "VyrQelPenetrationChecker.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshManager_var.h"
#include "VyrIQelMeshPart.h"
#include "VyrMapOfIntToInt.h"
#include "VyrPolyBody.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFEEntityType.h"
#include "VyrQelHashITab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPenetrationCheckData.h"
#include "VyrQelPenetrationData.h"
#include "VyrQelPenetrationZone.h"
#include "VyrQelPolyMeshServices.h"
#include "VyrQelServantModelBase.h"
#include "VyrQelShellInflation.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <new>
#include <unordered_map>
#include <vector>

namespace
{
// The type name that ExtractMesh gives to the parts it creates to hold copied solids.
constexpr const char* kClonePartType = "VyrQelClone";
constexpr int kFilterSize = 100;
constexpr int kPairMapSize = 80;
constexpr int kPairMapGrowth = 100;
// Values of the mappingMode arguments below. Only the node value is tested for, so a different
// value gives the element mapping.
constexpr int kElementMapping = 0;
constexpr int kNodeMapping = 1;
constexpr int kDefaultThreads = 4;

// The maps keep parts as untyped pointers and this cast checks nothing, so a value handed in must
// have been stored as a VyrIQelMeshPart pointer or be null.
VyrIQelMeshPart* PartOf(void* value) { return static_cast<VyrIQelMeshPart*>(value); }

// Gives the key's entry of the output map its part (null: the part takes no part).
void SetOutput(VyrQelMapUIntToPtr* made, int key, VyrIQelMeshPart* part)
{
  // Replacing is tried first because InflateMesh and GetThickShell enter a null for the key before
  // its part is built; Add serves the key's first entry.
  if (FAILED(made->ModifyValue(static_cast<unsigned>(key), part)))
    made->Add(static_cast<unsigned>(key), part);
}

// The pairs (new element, source element) of the element sets of an inflation's list.
VyrQelMapPtrToPtr CollectPairs(const VyrQelListOfFEEntities& list)
{
  VyrQelMapPtrToPtr pairs(kPairMapSize, kPairMapGrowth);
  for (const VyrQelFEEntities* set : list)
  {
    if (!set || set->GetType() != VyrQelFEEntityType::Elements || set->GetNumberOfEntities() < 2)
      continue;
    VyrQelElement* const* elements = set->GetElements();
    // Only the first pair is examined: when its two elements lie in the same part, the set joins
    // nothing and is skipped whole.
    if (!elements[0] || !elements[1] || elements[0]->GetMeshPart() == elements[1]->GetMeshPart())
      continue;
    // New and source elements alternate in the set. Five entities give the pairs (0, 1) and (2,
    // 3), and the unpaired fifth is dropped.
    for (int i = 0; i + 1 < set->GetNumberOfEntities(); i += 2)
      pairs.Add(elements[i], elements[i + 1]);
  }
  return pairs;
}

// The positions, from 0 in the part's iteration order, of its elements that are in `wanted`.
std::unordered_map<const VyrQelElement*, int> NumberElements(VyrIQelMeshPart* part,
                                                             const std::unordered_map<const VyrQelElement*, int>& wanted)
{
  std::unordered_map<const VyrQelElement*, int> numbers;
  int number = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    if (wanted.count(element))
      numbers.emplace(element, number);
    // Elements that are not wanted are counted too, because the number is a position in the whole
    // part: wanted elements in third and fifth place get 2 and 4.
    ++number;
  }
  return numbers;
}

// The positions, from 0, of the part's nodes in the walk that numbers them in its exports: the nodes
// created in it and those that its elements take from other parts.
std::unordered_map<const VyrQelNode*, int> NumberNodes(VyrIQelMeshPart* part)
{
  std::unordered_map<const VyrQelNode*, int> numbers;
  int number = 0;
  // The walk covers the nodes used by the whole part and not just those of the pairs, so a number
  // does not depend on which elements were inflated or copied.
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part, VyrQelMeshPartNodeIter::Scope::Used))
    numbers.emplace(node, number++);
  return numbers;
}

// The new part and the source part of the first pair, which must be two parts.
HRESULT SidesOf(const VyrQelMapPtrToPtr& pairs, VyrIQelMeshPart*& made, VyrIQelMeshPart*& source)
{
  // Cleared before the empty test, so that a caller never sees stale parts after a failure.
  made = source = nullptr;
  if (pairs.IsEmpty())
    return E_INVALIDARG;
  // The loop reads one entry and leaves. Later pairs are not compared with it here; BuildMapping
  // notices an element of some other part because it gets no number.
  for (const auto& pair : pairs)
  {
    const auto* first = static_cast<const VyrQelElement*>(pair.key);
    const auto* second = static_cast<const VyrQelElement*>(pair.value);
    made = first ? first->GetMeshPart() : nullptr;
    source = second ? second->GetMeshPart() : nullptr;
    break;
  }
  if (!made || !source || made == source)
    return VYR_FAIL("mapping: the first pair does not join two parts");
  return S_OK;
}
}  // namespace

// Reduces the list to its pairs and hands them to the overload that does the numbering. A list
// without a usable pair fails there, and the mapping stays untouched.
HRESULT VyrQelPenetrationChecker::BuildMapping(const VyrQelListOfFEEntities& list, VyrMapOfIntToInt& mapping)
{
  return BuildMapping(CollectPairs(list), mapping);
}

HRESULT VyrQelPenetrationChecker::BuildNodeMapping(const VyrQelListOfFEEntities& list, VyrMapOfIntToInt& mapping)
{
  return BuildNodeMapping(CollectPairs(list), mapping);
}

// Maps the position of each new element in its part to the position of its source element in the
// source part. Positions count from 0 in iteration order, the same numbering that InflatePart and
// ExtractMesh filter by.
HRESULT VyrQelPenetrationChecker::BuildMapping(const VyrQelMapPtrToPtr& pairs, VyrMapOfIntToInt& mapping)
{
  VyrIQelMeshPart* made = nullptr;
  VyrIQelMeshPart* source = nullptr;
  VYR_TRY(SidesOf(pairs, made, source));
  // Both maps serve as sets: NumberElements looks only at their keys, and the zeros mean nothing.
  std::unordered_map<const VyrQelElement*, int> firsts;
  std::unordered_map<const VyrQelElement*, int> seconds;
  for (const auto& pair : pairs)
  {
    firsts.emplace(static_cast<const VyrQelElement*>(pair.key), 0);
    seconds.emplace(static_cast<const VyrQelElement*>(pair.value), 0);
  }
  // The pairs have to be one to one. Three new elements made from two source elements give sizes 3
  // and 2, and the mapping is refused.
  if (firsts.size() != seconds.size())
    return VYR_FAIL("mapping: the two sides differ in elements");
  const auto madeNumbers = NumberElements(made, firsts);
  const auto sourceNumbers = NumberElements(source, seconds);
  for (const auto& pair : pairs)
  {
    const auto first = madeNumbers.find(static_cast<const VyrQelElement*>(pair.key));
    const auto second = sourceNumbers.find(static_cast<const VyrQelElement*>(pair.value));
    if (first == madeNumbers.end() || second == sourceNumbers.end())
      return VYR_FAIL("mapping: an element of a pair is not in its part");
    // Filled pair by pair, so a failure at a later pair leaves the earlier ones in the mapping.
    mapping.Insert(first->second, second->second);
  }
  return S_OK;
}

// Maps node positions through the corners of the paired elements. There is no comparison of sizes
// as in BuildMapping, since several new nodes may land on one source node.
HRESULT VyrQelPenetrationChecker::BuildNodeMapping(const VyrQelMapPtrToPtr& pairs, VyrMapOfIntToInt& mapping)
{
  VyrIQelMeshPart* made = nullptr;
  VyrIQelMeshPart* source = nullptr;
  VYR_TRY(SidesOf(pairs, made, source));
  const auto madeNumbers = NumberNodes(made);
  const auto sourceNumbers = NumberNodes(source);
  for (const auto& pair : pairs)
  {
    const auto* first = static_cast<const VyrQelElement*>(pair.key);
    const auto* second = static_cast<const VyrQelElement*>(pair.value);
    if (!first || !second || second->GetNumberOfNodes() < 1)
      return VYR_FAIL("node mapping: a pair without nodes");
    const int n = second->GetNumberOfNodes();
    // Every layer of a solid made from a face lands on the face's nodes.
    for (int k = 0; k < first->GetNumberOfNodes(); ++k)
    {
      const auto from = madeNumbers.find(first->GetNode(k));
      // For a triangle n is 3, so the nodes 0 to 5 of a six-node solid go to 0, 1, 2, 0, 1, 2. For
      // a copied element both sides have the same number of nodes and k % n is simply k.
      const auto to = sourceNumbers.find(second->GetNode(k % n));
      if (from == madeNumbers.end() || to == sourceNumbers.end())
        return VYR_FAIL("node mapping: a node of a pair is not in its part");
      // A node shared by neighbouring elements comes through here once for each of them, with the
      // same number on the new side.
      mapping.Insert(from->second, to->second);
    }
  }
  return S_OK;
}

// Builds the solid layer of one shell part and records it under the key. With check data, only a
// part that has recorded elements is inflated, and its map back to the source is stored in that
// data.
HRESULT VyrQelPenetrationChecker::InflatePart(int key, VyrIQelMeshPart* part, VyrIQelMeshManager* manager,
                                              VyrQelMapUIntToPtr* made, VyrRawCollint& inflated,
                                              VyrQelPenetrationCheckData* data, int mappingMode, int& nbInflated)
{
  static const VyrSwitch fullInflate("VyrQelFullInflate");
  std::unique_ptr<VyrQelHashITab> filter;
  if (data)
  {
    VyrRawCollint elements;
    data->GetElements(key, elements, nullptr, nullptr);
    // A part without recorded elements is not inflated: it gets an empty map, and its entry in the
    // output map stays as the caller left it.
    if (elements.IsEmpty())
    {
      const VyrMapOfIntToInt none;
      data->SetPartMap(key, &none);
      return S_OK;
    }
    if (!fullInflate.IsOn())
    {
      // The filter holds the recorded element numbers. It stays null without check data or with
      // the switch on, and BuildMapping then receives no filter.
      filter = std::make_unique<VyrQelHashITab>(kFilterSize, 0);
      for (const int element : elements)
        filter->Insert(element);
    }
  }

  VyrIQelMeshPart* solid = nullptr;
  VyrIQelInflate3DElementMap_var map;
  const HRESULT created = VyrQelShellInflation::Create(manager, part, _thicknessValue, InflationRatio(), solid, map);
  // Looked at before the result, because a failed creation can still hand back a part. That part
  // is recorded like a complete one, and its reference is released before the failure is returned.
  if (solid)
  {
    SetOutput(made, key, solid);
    inflated.Append(key);
  }
  if (FAILED(created))
  {
    if (solid)
      solid->Release();
    return created;
  }

  VyrQelShellInflation::OpenEdition(solid);
  VyrQelListOfFEEntities list;
  // Runs while the solid is open for edition, and fills the list from which the pairs of new and
  // source elements are read below.
  VyrQelShellInflation::BuildMapping(solid, part, map.Get(), &list, filter.get());
  ++nbInflated;
  if (data)
  {
    VyrMapOfIntToInt mapping;
    if (mappingMode == kNodeMapping)
      BuildNodeMapping(list, mapping);
    else
      BuildMapping(list, mapping);
    data->SetPartMap(key, &mapping);
  }
  VyrQelShellInflation::CloseEdition(solid);
  solid->Release();
  return S_OK;
}

// Copies the elements of one solid part, with their nodes, into a new part. The cleanup at the end
// is shared: once the clone exists, errors are kept in `result` rather than returned on the spot,
// so that the edition is closed and the references are released.
HRESULT VyrQelPenetrationChecker::ExtractMesh(int position, const VyrQelMapUIntToPtr* keys,
                                              VyrIQelMeshManager* manager, VyrQelMapUIntToPtr* made,
                                              VyrQelPenetrationCheckData* data, int mappingMode)
{
  if (!keys || !manager || !made || position < 0)
    return E_INVALIDARG;
  unsigned key = 0;
  void* value = nullptr;
  // The position is a rank in the map, counted from 0, and not the key; the key found there names
  // the part in the check data and in the output.
  if (!keys->GetElement(position, key, value) || !value)
    return VYR_FAIL("clone: no part at that position");
  VyrIQelMeshPart* part = PartOf(value);
  VyrIQelMesh* mesh = manager->GetMesh();
  if (!mesh)
    return VYR_FAIL("clone: the manager has no mesh");

  // Without recorded numbers the whole part is copied, where InflatePart would skip a shell with
  // empty records.
  VyrRawCollint indices;
  if (data && data->Knows(static_cast<int>(key)))
    data->GetElements(static_cast<int>(key), indices, nullptr, nullptr);
  VyrQelHashITab filter(kFilterSize, 0);
  for (const int index : indices)
    filter.Insert(index);
  std::vector<VyrQelElement*> elements;
  int number = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    // Numbers are positions in the part's iteration. With 0 and 3 recorded, the first and the
    // fourth element are taken.
    if (indices.IsEmpty() || filter.IsIn(number))
      elements.push_back(element);
    ++number;
  }
  std::vector<VyrQelNode*> nodes;
  VyrQelMeshModelServices::GetNodesOfElements(elements, nodes);
  if (elements.empty() || nodes.empty())
    return VYR_FAIL("clone: no element to take");

  VyrIQelMeshPart* clone = nullptr;
  if (FAILED(manager->CreateMeshPart(kClonePartType, "3D", nullptr, clone)) || !clone)
    return E_OUTOFMEMORY;
  // The support path is optional: when none can be built, the clone goes on without it.
  VyrQelPath* path = nullptr;
  if (SUCCEEDED(VyrQelPathFactory::BuildFromObject(part, path)) && path)
  {
    clone->SetSupport(path);
    path->Release();
  }
  SetOutput(made, static_cast<int>(key), clone);
  VyrQelShellInflation::OpenEdition(clone);

  HRESULT result = S_OK;
  // From source node to its copy. Elements that share a node find the same copy here, which keeps
  // the cloned elements connected.
  std::unordered_map<const VyrQelNode*, VyrQelNode*> copies;
  for (VyrQelNode* node : nodes)
  {
    VyrQelNode* copy = nullptr;
    if (FAILED(mesh->CreateNode(clone, node->GetCoordinates(), copy)) || !copy)
    {
      result = E_OUTOFMEMORY;
      break;
    }
    copies.emplace(node, copy);
  }
  // One domain receives all the copied elements. It is not created after a failed node, and the
  // element loop is then skipped as well.
  VyrQelMeshDomain* domain = nullptr;
  if (SUCCEEDED(result) && (FAILED(mesh->CreateDomain(clone, domain)) || !domain))
    result = E_OUTOFMEMORY;
  VyrQelMapPtrToPtr pairs(kPairMapSize, kPairMapGrowth);
  for (std::size_t e = 0; SUCCEEDED(result) && e < elements.size(); ++e)
  {
    VyrQelElement* element = elements[e];
    std::vector<VyrQelNode*> corners;
    for (int k = 0; k < element->GetNumberOfNodes(); ++k)
    {
      const auto copy = copies.find(element->GetNode(k));
      if (copy != copies.end())
        corners.push_back(copy->second);
    }
    // This `made` is the new element and hides the output map of the same name. An element that
    // cannot be created is left out of the pairs and does not stop the copy.
    VyrQelElement* made = nullptr;
    if (SUCCEEDED(mesh->CreateElement(domain, element->GetConnectivity(), static_cast<int>(corners.size()),
                                      corners.data(), made)) &&
        made)
      pairs.Add(made, element);
  }
  if (SUCCEEDED(result) && data && !pairs.IsEmpty())
  {
    VyrMapOfIntToInt mapping;
    if (mappingMode == kNodeMapping)
      BuildNodeMapping(pairs, mapping);
    else
      BuildMapping(pairs, mapping);
    data->SetPartMap(static_cast<int>(key), &mapping);
  }
  if (domain)
    domain->Release();
  VyrQelShellInflation::CloseEdition(clone);
  clone->Release();
  return result;
}

// Goes through the parts in map order, copying the solids and inflating the rest. Positions
// without a part are skipped and get no entry in the output.
HRESULT VyrQelPenetrationChecker::InflateMesh(const VyrQelMapUIntToPtr* keys, VyrIQelMeshManager* manager,
                                              VyrQelMapUIntToPtr* made, VyrRawCollint& inflated,
                                              VyrQelPenetrationCheckData* data, int mappingMode)
{
  if (!keys || !manager || !made)
    return E_INVALIDARG;
  const double cpu = VyrQelTimer(0);
  const double elapsed = VyrQelTimer(1);
  int nbInflated = 0;
  for (int position = 0; position < keys->Size(); ++position)
  {
    unsigned key = 0;
    void* value = nullptr;
    if (!keys->GetElement(position, key, value) || !value)
      continue;
    VyrIQelMeshPart* part = PartOf(value);
    // The null entry marks the part as known but without result; it remains when the part has no
    // recorded elements or its solid cannot be built.
    SetOutput(made, static_cast<int>(key), nullptr);
    if (part->IsATypeOf("3D"))
    {
      // A solid that cannot be copied is only missing from the penetrations.
      ExtractMesh(position, keys, manager, made, data, mappingMode);
      continue;
    }
    // Unlike a failed copy, a failed inflation ends the whole call, and the parts after it get no
    // entry.
    VYR_TRY(InflatePart(static_cast<int>(key), part, manager, made, inflated, data, mappingMode, nbInflated));
  }
  if (_verbose > 0 && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(
        "\nNbInflate : %d Thickness : %f ThicknessRatio : %f  CPU(ms) : %f ELA(ms) : %f\n", nbInflated,
        _thicknessValue, _thicknessRatio, VyrQelTimer(0) - cpu, VyrQelTimer(1) - elapsed);
  return S_OK;
}

// Rebuilds the thick parts of one zone and appends them to the bodies. The placements are only
// compared in number with the parts; none is applied to the result.
HRESULT VyrQelPenetrationChecker::GetThickShell(const VyrQelListOfMeshPart* parts,
                                                const VyrListPtrVyrMathTransformation* placements,
                                                const VyrQelPenetrationZone* zone, VyrRawCollPV* bodies)
{
  if (!parts || !placements || parts->Size() != placements->Size() || !zone || !bodies)
    return E_INVALIDARG;

  // The zone's parts under keys 1, 2 ..., their elements as the records of a check data.
  const int count = static_cast<int>(zone->partKeys.size());
  VyrQelMapUIntToPtr keys(count, 0);
  VyrQelPenetrationCheckData data;
  const VyrMapOfIntToInt none;
  // Runs on through the zone's flat item list from part to part. With counts 2 and 3, the first
  // part takes items 0 and 1 and the second takes items 2 to 4.
  std::size_t item = 0;
  for (int i = 1; i <= count; ++i)
  {
    const int position = zone->partKeys[static_cast<std::size_t>(i - 1)];
    // Part positions count from 1. One out of range is entered as null and skipped later, but its
    // items are still consumed, so the following parts keep theirs.
    keys.Add(static_cast<unsigned>(i), position >= 1 && position <= parts->Size() ? (*parts)[position] : nullptr);
    data.SetPartMap(i, &none);
    VyrRawCollint elements;
    VyrRawCollint types;
    const int length = i <= static_cast<int>(zone->itemCounts.size()) ? zone->itemCounts[static_cast<std::size_t>(i - 1)] : 0;
    for (int k = 0; k < length && item < zone->items.size(); ++k, ++item)
    {
      elements.Append(zone->items[item]);
      types.Append(item < zone->types.size() ? zone->types[item] : 0);
    }
    data.SetRecords(i, elements, VyrRawCollint(), types, VyrRawCollint(), VyrListPtrVyrQelPenetrationData());
  }

  // The layers and copies are built in a model local to this call; only the exported bodies leave
  // it.
  VyrQelServantModelBase model(0);
  VyrIQelMeshManager* manager = VyrIQelMeshManager_var(model.GetRootObject()).Get();
  if (!manager)
    return S_OK;
  VyrQelMapUIntToPtr made(count, 0);
  VyrRawCollint inflated;
  int nbInflated = 0;
  const double cpu = VyrQelTimer(0);
  const double elapsed = VyrQelTimer(1);
  // A failed inflation stops the loop and suppresses the timing trace, but the parts already made
  // are still exported below.
  bool ended = true;
  for (int position = 0; position < keys.Size(); ++position)
  {
    unsigned key = 0;
    void* value = nullptr;
    if (!keys.GetElement(position, key, value) || !value)
      continue;
    VyrIQelMeshPart* part = PartOf(value);
    SetOutput(&made, static_cast<int>(key), nullptr);
    if (part->IsATypeOf("3D"))
      ExtractMesh(position, &keys, manager, &made, &data, kElementMapping);
    else if (FAILED(InflatePart(static_cast<int>(key), part, manager, &made, inflated, &data, kElementMapping,
                                nbInflated)))
    {
      ended = false;
      break;
    }
  }
  if (ended && _verbose > 0 && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(
        "\nNbInflate : %d Thickness : %f ThicknessRatio : %f  CPU(ms) : %f ELA(ms) : %f\n", nbInflated,
        _thicknessValue, _thicknessRatio, VyrQelTimer(0) - cpu, VyrQelTimer(1) - elapsed);

  for (const auto& entry : made)
  {
    VyrIQelMeshPart* part = PartOf(entry.value);
    VyrPolyBody* body = nullptr;
    if (!part || FAILED(VyrQelPolyMeshServices::ExportMesh(part, body, nullptr, nullptr, nullptr)) || !body)
      continue;
    // A body without faces is released at once. The others are appended without being released
    // here, so they stay with the caller of the list.
    if (body->GetNbFaces() < 1)
      body->Release();
    else
      bodies->Append(body);
  }
  return S_OK;
}

HRESULT VyrQelPenetrationChecker::GetThickShell(const VyrQelListOfMeshPart* parts,
                                                const VyrListPtrVyrMathTransformation* placements,
                                                const VyrQelPenetrationZone* zone, double thickness,
                                                double thicknessRatio, VyrRawCollPV* bodies)
{
  // The thickness has to be positive, while the ratio is passed on unchecked.
  if (!parts || parts->IsEmpty() || !placements || placements->Size() != parts->Size() || thickness <= 0.0 || !zone ||
      !bodies)
    return E_INVALIDARG;
  // A checker of its own carries the settings, so a caller needs none prepared and no other
  // checker's settings change. Its results are cleaned before it goes.
  VyrQelPenetrationChecker checker;
  checker.SetClearance(0.0);
  checker.SetThicknessValue(thickness);
  checker.SetThicknessRatio(thicknessRatio);
  checker.SetVerboseMode(0);
  checker.SetMaxNbThreads(kDefaultThreads);
  checker.GetThickShell(parts, placements, zone, bodies);
  checker.CleanResult(1);
  return S_OK;
}

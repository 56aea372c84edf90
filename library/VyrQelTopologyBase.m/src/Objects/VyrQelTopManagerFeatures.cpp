// The geometric features streamed with the topology, found again by the tags of the objects they
// rest on, and the set of stream numbers that the rules filter.
//
// Each map goes from a support tag to a list (a VyrQelArrayOfPtr the manager owns) of the features
// that name the tag; the manager holds one reference on a feature for every list entry.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelHashITab.h"
#include "VyrQelList.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTopManager.h"
#include "VyrRawCollint.h"
#include "VyrTyped.h"

#include <unordered_set>

namespace
{
constexpr int kInitialMapSize = 100;

VyrQelArrayOfPtr* ListOf(const VyrQelMapUIntToPtr& map, unsigned tag)
{
  void* list = nullptr;
  map.Lookup(tag, list);
  return static_cast<VyrQelArrayOfPtr*>(list);
}

// Appends feature to the list of every tag, one reference each; false when the map refuses a tag.
bool Register(VyrQelMapUIntToPtr& map, const VyrRawCollint& tags, VyrQelGeometricFeature* feature)
{
  for (int i = 1; i <= tags.Size(); ++i)
  {
    const auto tag = static_cast<unsigned>(tags[i]);
    VyrQelArrayOfPtr* list = ListOf(map, tag);
    if (!list)
    {
      list = new VyrQelArrayOfPtr();
      int index = -1;
      map.FindOrAdd(tag, list, index);
      if (index < 0)
      {
        delete list;
        return false;
      }
    }
    list->Append(feature);
    feature->AddRef();
  }
  return true;
}

// Releases every entry of every list of the map, deletes the lists and empties the map.
void Empty(VyrQelMapUIntToPtr& map)
{
  for (int i = 0; i < map.Size(); ++i)
  {
    unsigned tag = 0;
    void* value = nullptr;
    if (!map.GetElement(i, tag, value))
      continue;
    auto* list = static_cast<VyrQelArrayOfPtr*>(value);
    for (VyrQelGeometricFeature* feature : VyrTyped<VyrQelGeometricFeature>(*list))
      if (feature)
        feature->Release();
    delete list;
  }
  map.Reset();
}

// Narrows candidates to the features listed under every non-zero tag; false when a tag has no list
// or nothing is left.
bool Narrow(const VyrQelMapUIntToPtr& map, const VyrRawCollint& tags, std::vector<void*>& candidates)
{
  for (int i = 1; i <= tags.Size(); ++i)
  {
    if (!tags[i])
      continue;
    const VyrQelArrayOfPtr* list = ListOf(map, static_cast<unsigned>(tags[i]));
    if (!list)
      return false;
    if (candidates.empty())
    {
      candidates.assign(list->begin(), list->end());
      continue;
    }
    std::vector<void*> kept;
    for (void* feature : candidates)
      if (list->Contains(feature))
        kept.push_back(feature);
    candidates.swap(kept);
    if (candidates.empty())
      return false;
  }
  return true;
}
}  // namespace

void VyrQelTopManager::AddStreamedGeometricFeature(VyrQelGeometricFeature* feature)
{
  if (!feature)
    return;
  if (!_FeaturesByFirstSupport)
    _FeaturesByFirstSupport = std::make_unique<VyrQelMapUIntToPtr>(kInitialMapSize);
  if (!_FeaturesBySecondSupport)
    _FeaturesBySecondSupport = std::make_unique<VyrQelMapUIntToPtr>(kInitialMapSize);
  VyrRawCollint firstTags;
  VyrRawCollint secondTags;
  if (FAILED(feature->GetSupports(firstTags, secondTags, nullptr, 0)))
    return;
  if (Register(*_FeaturesByFirstSupport, firstTags, feature))
    Register(*_FeaturesBySecondSupport, secondTags, feature);
}

void VyrQelTopManager::GetStreamedGeometricFeatures(VyrQelGeometricFeatureShape shape,
                                                    VyrQelList<VyrQelGeometricFeature>& features)
{
  std::unordered_set<const void*> collected;
  for (const VyrQelMapUIntToPtr* map : {_FeaturesByFirstSupport.get(), _FeaturesBySecondSupport.get()})
  {
    for (int i = 0; map && i < map->Size(); ++i)
    {
      unsigned tag = 0;
      void* value = nullptr;
      if (!map->GetElement(i, tag, value))
        continue;
      for (VyrQelGeometricFeature* feature :
           VyrTyped<VyrQelGeometricFeature>(*static_cast<VyrQelArrayOfPtr*>(value)))
      {
        if (feature && feature->GetShape() == shape && collected.insert(feature).second)
          features.Append(feature);
      }
    }
  }
}

VyrQelGeometricFeature* VyrQelTopManager::GetStreamedGeometryFeature(const VyrRawCollint& firstTags,
                                                                     const VyrRawCollint& secondTags)
{
  if (!_FeaturesByFirstSupport || !_FeaturesBySecondSupport)
    return nullptr;
  std::vector<void*> candidates;
  if (!Narrow(*_FeaturesByFirstSupport, firstTags, candidates) ||
      !Narrow(*_FeaturesBySecondSupport, secondTags, candidates))
    return nullptr;
  return candidates.size() == 1 ? static_cast<VyrQelGeometricFeature*>(candidates.front()) : nullptr;
}

void VyrQelTopManager::ResetStreamedGeometricFeatures()
{
  if (_FeaturesByFirstSupport)
    Empty(*_FeaturesByFirstSupport);
  if (_FeaturesBySecondSupport)
    Empty(*_FeaturesBySecondSupport);
  if (_FilteredStreamNumbers)
    _FilteredStreamNumbers->Reset();
}

void VyrQelTopManager::AddFilteredStreamNumberInMap(unsigned number, int)
{
  _FilteredStreamNumbers->FindOrAdd(static_cast<int>(number));
}

unsigned char VyrQelTopManager::IsFilteredStreamNumberInMap(unsigned number, int)
{
  return _FilteredStreamNumbers->IsIn(static_cast<int>(number)) ? 1 : 0;
}

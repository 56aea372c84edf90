// The shared frame of the topology rules.

#include "VyrQelTopRuleFrame.h"

#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperCreateGeometricFeature.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Formats in two passes because the length is not known beforehand. An inactive channel returns
// before any formatting, so a disabled trace costs little.
void Write(const VyrTrace* channel, const char* format, va_list arguments)
{
  if (!channel || !channel->IsActive())
    return;
  va_list copy;
  // The measuring pass uses up the argument list it is given, so it works on a copy and leaves the
  // original for the writing pass.
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0)
    return;
  // One extra character makes room for the terminator that vsnprintf writes: a text of 3
  // characters needs a buffer of 4, and the resize below cuts it back to 3.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<std::size_t>(length));
  channel->TraPut(text.c_str());
}
}  // namespace

// Phases are compared by their integer value, and an empty list matches none.
bool VyrQelTopRuleFrame::ActsOn(VyrQelRuleProcessPhase phase, std::initializer_list<int> phases)
{
  for (const int acted : phases)
    if (static_cast<int>(phase) == acted)
      return true;
  return false;
}

// On success the caller owns the reference that QueryInterface gave and must release it. On each
// failure topology is null, so there is nothing to release.
HRESULT VyrQelTopRuleFrame::QueryTopology(VyrBaseUnknown* argument, VyrIQelTopology*& topology)
{
  topology = nullptr;
  if (!argument)
    return VYR_FAIL("the rule has no argument");
  void* found = nullptr;
  if (FAILED(argument->QueryInterface(IID_VyrIQelTopology, &found)) || !found)
    return VYR_FAIL("the rule's argument is not a topology");
  topology = static_cast<VyrIQelTopology*>(found);
  return S_OK;
}

// No reference is taken on the components here, and any of them may be null, so each caller tests
// the ones it needs.
VyrQelTopRuleComponents VyrQelTopRuleFrame::Components(VyrIQelTopology* topology)
{
  VyrQelTopRuleComponents components;
  if (!topology)
    return components;
  components.manager = topology->GetTopologyManager();
  components.algorithms = topology->GetTopologyManagerAlgorithms();
  // The modifier is reached through the algorithms, so without algorithms there is no modifier
  // either.
  components.modifier = components.algorithms ? components.algorithms->GetModifier() : nullptr;
  components.rules = topology->GetRulesSet();
  return components;
}

// Tells the caller what to do with a geometry. Skip means the rules set already has a feature
// there, or the streamed one has another shape; New means nothing was streamed there; Streamed
// hands back the feature to reuse. The rules set is asked first, so a geometry it already covers
// is skipped even if a matching streamed feature exists. Only Streamed sets the output pointer.
VyrQelTopRuleFrame::Lookup VyrQelTopRuleFrame::FindFeature(const VyrQelTopRuleComponents& topology,
                                                           VyrQelGeometricFeatureShape shape,
                                                           const VyrRawCollint& tags,
                                                           const VyrRawCollint& secondTags,
                                                           VyrQelGeometricFeature*& streamed)
{
  streamed = nullptr;
  if (topology.rules && topology.rules->GetFeatureOnGeometry(tags, secondTags))
    return Lookup::Skip;
  VyrQelGeometricFeature* found =
      topology.manager ? topology.manager->GetStreamedGeometryFeature(tags, secondTags) : nullptr;
  if (!found)
    return Lookup::New;
  if (found->GetShape() != shape)
    return Lookup::Skip;
  streamed = found;
  return Lookup::Streamed;
}

HRESULT VyrQelTopRuleFrame::AddToRules(VyrQelRulesSet* rules, VyrQelGeometricFeature* feature)
{
  if (!rules || !feature)
    return E_INVALIDARG;
  // The feature's link to a rules set is cleared before the add, and it stays cleared by this step
  // even if the add then fails.
  feature->SetRulesSet(nullptr);
  return rules->AddGeometricFeature(feature);
}

// Keeps the order of the objects but drops null entries, so an index into the tags need not match
// an index into the objects.
VyrRawCollint VyrQelTopRuleFrame::TagsOf(const VyrQelListOfTopologicalObject& objects)
{
  VyrRawCollint tags;
  for (const VyrQelTopologicalObject* object : objects)
    if (object)
      tags.Append(static_cast<int>(object->GetTag()));
  return tags;
}

// Copies streamed features of one shape into the rules set and returns how many were accepted. A
// feature without second supports, or on a geometry the rules set already covers, is left out and
// not counted.
int VyrQelTopRuleFrame::RegisterStreamedFeatures(VyrQelTopManager* manager, VyrQelRulesSet* rules,
                                                 VyrQelGeometricFeatureShape shape, int pairs, int* perShape)
{
  if (perShape)
    *perShape = 0;
  if (!manager || !rules)
    return 0;
  VyrQelList<VyrQelGeometricFeature> streamed;
  manager->GetStreamedGeometricFeatures(shape, streamed);
  int added = 0;
  for (VyrQelGeometricFeature* feature : streamed)
  {
    if (!feature)
      break;
    VyrRawCollint tags;
    VyrRawCollint secondTags;
    if (FAILED(feature->GetSupports(tags, secondTags, nullptr, 0)) || secondTags.Size() == 0)
      continue;
    if (rules->GetFeatureOnGeometry(tags, secondTags))
      continue;
    // Pair i fills entries 2i and 2i + 1: with 3 pairs the vector has 6 values and pair 2 lands in
    // entries 4 and 5. The zeros remain wherever GetGeometricParameter writes nothing.
    std::vector<double> values(static_cast<std::size_t>(2 * pairs), 0.0);
    for (int i = 0; i < pairs; ++i)
      feature->GetGeometricParameter(i, &values[static_cast<std::size_t>(2 * i)]);
    VyrQelGeometricFeature* created = VyrQelTopOperCreateGeometricFeature::CreateFeature(
        static_cast<VyrQelGeometricFeatureShape>(feature->GetShape()), pairs, values.data(), &tags, &secondTags,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!created)
      continue;
    if (SUCCEEDED(rules->AddGeometricFeature(created)))
      ++added;
    // The creation reference is given up whether or not the add succeeded.
    created->Release();
  }
  if (perShape)
    *perShape = added;
  return added;
}

void VyrQelTopRuleFrame::Print(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  Write(VyrQelTraceServices::_Print, format, arguments);
  va_end(arguments);
}

void VyrQelTopRuleFrame::MshRef(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  Write(VyrQelTraceServices::_MshRef, format, arguments);
  va_end(arguments);
}

void VyrQelTopRuleFrame::AddStatistic(const char* table, int column, const char* name, int count)
{
  // Statistics are optional: without an active collector the count is dropped silently.
  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  if (statistics && statistics->IsActive())
    statistics->AddColumnAttrValue(table, column, name, count, "SUM", "", 1, true);
}

HRESULT VyrQelTopRuleBase::GetComponent(VyrUnicodeString& name) const
{
  name = "Topology";
  return S_OK;
}

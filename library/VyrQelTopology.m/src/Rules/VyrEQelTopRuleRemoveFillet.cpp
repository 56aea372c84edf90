// The fillet removal rule.

#include "VyrEQelTopRuleRemoveFillet.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cfloat>
#include <vector>

// Turns fillets marked for removal into geometric features held by the topology's rule set.
// Execute gathers face tags from the topological features of that type or, when there are none,
// from streamed geometric features, and hands each tag list to CreateFilletToRemoveFeature. That
// method checks the faces, derives the parameters from the rule's own selection and returns a new
// feature or null. Execute then adds the feature to the rule set, releases its own reference and
// counts the successful additions.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleRemoveFillet, VyrIQelRule, "VyrQelTopSuppressFilletRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRemoveFillet);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRemoveFillet";
constexpr const char* kLateType = "VyrQelTopSuppressFilletRule";
constexpr int kPairs = 2;

// The middle of a range: an absent lower bound counts as 0, an absent upper one as the largest
// finite double.
double Middle(const unsigned char flags[2], const double range[2])
{
  // Each bound is halved before the sum, so an absent upper bound cannot overflow to infinity.
  // With both flags set, {2, 6} gives 1 + 3 = 4; with only an upper bound of 10 the result is 5.
  const double low = flags[0] ? range[0] : 0.0;
  const double high = flags[1] ? range[1] : DBL_MAX;
  return 0.5 * low + 0.5 * high;
}
}  // namespace

VyrEQelTopRuleRemoveFillet::VyrEQelTopRuleRemoveFillet()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelTopRuleRemoveFillet::~VyrEQelTopRuleRemoveFillet()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Returns S_FALSE outside phases 2 and 3. A null argument is refused before the phase is looked
// at, so it fails in every phase.
HRESULT VyrEQelTopRuleRemoveFillet::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents components = VyrQelTopRuleFrame::Components(topology);
  // The interface is released as soon as the components are read, so none of the later returns has
  // to do it.
  topology->Release();
  VyrQelTopFeatureManager* features = components.algorithms ? components.algorithms->GetFeatureManager() : nullptr;
  if (!components.algorithms || !components.rules || !features)
    return VYR_FAIL("the topology lacks its algorithms, rules set or feature manager");
  VyrQelTopRuleFrame::Print("\nRemove fillets recognition rule:\n------------------------------\n");
  const double start = VyrQelTimer(0);

  HRESULT result = S_OK;
  int count = 0;
  VyrQelRuleFilter filter;
  filter.Type = kLateType;
  VyrQelList<VyrIQelRule> rules;
  components.rules->GetRules(rules, filter);
  // Without a rule of this type in the set nothing is created, and the closing lines still report
  // a count of 0.
  if (rules.Size() > 0)
  {
    VyrQelTopFeature* first = features->GetFirstFeature(VyrQelTopFeatureTypeFilletToRemove);
    // A missing manager sets the result rather than returning, so the count and the CPU time are
    // still printed before E_FAIL reaches the caller.
    if (!components.manager)
      result = E_FAIL;
    else if (first)
    {
      VyrQelTopSkin skin(components.algorithms, 1);
      for (VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
      {
        // One skin serves all features; without the reset, faces of the previous fillet could end
        // up in this one's tags.
        skin.Reset();
        if (FAILED(feature->GetAllFaces(&skin)))
          continue;
        VyrRawCollint tags;
        for (int i = 0; i < skin.GetNbFaces(); ++i)
          if (const VyrQelTopFace* face = skin.GetFace(i))
            tags.Append(static_cast<int>(face->GetTag()));
        if (VyrQelGeometricFeature* made = CreateFilletToRemoveFeature(components, VyrQelShapeFilletToRemove, tags))
        {
          // The reference from the creation is dropped whether or not the addition succeeded; only
          // a successful addition is counted.
          if (SUCCEEDED(VyrQelTopRuleFrame::AddToRules(components.rules, made)))
            ++count;
          made->Release();
        }
      }
    }
    else
    {
      // A replayed topology has no fillet to remove: the streamed features name their faces.
      VyrQelList<VyrQelGeometricFeature> streamed;
      components.manager->GetStreamedGeometricFeatures(VyrQelShapeFilletToRemove, streamed);
      for (VyrQelGeometricFeature* geometric : streamed)
      {
        if (!geometric)
          break;
        VyrRawCollint tags;
        VyrRawCollint second;
        // A streamed feature whose supports cannot be read, or that names no face, is skipped and
        // the walk goes on.
        if (FAILED(geometric->GetSupports(tags, second, nullptr, 0)) || tags.Size() == 0)
          continue;
        if (VyrQelGeometricFeature* made = CreateFilletToRemoveFeature(components, VyrQelShapeFilletToRemove, tags))
        {
          if (SUCCEEDED(VyrQelTopRuleFrame::AddToRules(components.rules, made)))
            ++count;
          made->Release();
        }
      }
    }
    VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRemoveFillet nbFilletsToRemove = %d\n", count);
  }
  VyrQelTopRuleFrame::Print("Number of Removed fillets = %d\n", count);
  VyrQelTopRuleFrame::Print("\nEnd remove fillets recognition rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return result;
}

// Returns a feature whose reference the caller must release, or null when a component is missing
// or a check refuses the faces. All checks come before the modifier is called, so a refused list
// leaves the topology without a new feature.
VyrQelGeometricFeature* VyrEQelTopRuleRemoveFillet::CreateFilletToRemoveFeature(const VyrQelTopRuleComponents& topology,
                                                                                 VyrQelGeometricFeatureShape shape,
                                                                                 const VyrRawCollint& tags)
{
  if (!topology.algorithms || !topology.rules || !topology.manager || !topology.modifier)
    return nullptr;
  std::vector<VyrQelTopFace*> faces;
  // This collection is read from index 1 up to and including Size(). A tag that resolves to
  // nothing is skipped, but one that resolves to something other than a face rejects the whole
  // list. Tags {12, 12, 15} naming two faces leave two entries, since repeats are dropped.
  for (int i = 1; i <= tags.Size(); ++i)
  {
    VyrQelTopologicalObject* object = topology.manager->GetObjectFromStreamNumber(static_cast<unsigned>(tags[i]));
    if (!object)
      continue;
    if (object->GetDimension() != VyrQelTopologicalDimension::Face)
      return nullptr;
    auto* face = static_cast<VyrQelTopFace*>(object);
    if (std::find(faces.begin(), faces.end(), face) == faces.end())
      faces.push_back(face);
  }

  // An area that already carries a feature of the rule set is another rule's.
  std::vector<VyrQelTopDomain*> domains;
  // Rebuilt from the resolved faces, so it holds neither repeats nor unresolved tags, unlike the
  // list passed in.
  VyrRawCollint faceTags;
  for (VyrQelTopFace* face : faces)
  {
    faceTags.Append(static_cast<int>(face->GetTag()));
    for (int i = 0; i < face->GetNumberOfDomain(); ++i)
      if (VyrQelTopDomain* domain = face->GetIemeDomain(i);
          domain && std::find(domains.begin(), domains.end(), domain) == domains.end())
        domains.push_back(domain);
  }
  const VyrRawCollint none;
  // Each domain is looked up on its own, so a single occupied domain is enough to refuse the
  // fillet.
  for (VyrQelTopDomain* domain : domains)
  {
    VyrRawCollint alone;
    alone.Append(static_cast<int>(domain->GetTag()));
    if (topology.rules->GetFeatureOnGeometry(alone, none))
      return nullptr;
  }

  // The faces must agree on their streamed feature, which must be of this shape.
  VyrQelGeometricFeature* streamed = nullptr;
  for (std::size_t i = 0; i < faces.size(); ++i)
  {
    VyrRawCollint alone;
    alone.Append(static_cast<int>(faces[i]->GetTag()));
    VyrQelGeometricFeature* found = topology.manager->GetStreamedGeometryFeature(alone, none);
    // Null counts as an answer too: if the first face has no streamed feature and the second has
    // one, the faces disagree and the fillet is refused.
    if (i > 0 && found != streamed)
      return nullptr;
    streamed = found;
  }
  if (streamed && streamed->GetShape() != shape)
    return nullptr;

  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return nullptr;
  unsigned char flags[2][2] = {{0, 0}, {0, 0}};
  double ranges[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  selection->GetParameterRange(0, flags[0], ranges[0]);
  selection->GetParameterRange(1, flags[1], ranges[1]);
  // At least one of the four bounds must be given. If only parameter 0 has an upper bound, say 10,
  // the first value is 5 and the second is half of DBL_MAX.
  if (!flags[0][0] && !flags[0][1] && !flags[1][0] && !flags[1][1])
    return nullptr;
  const double first = Middle(flags[0], ranges[0]);
  const double second = Middle(flags[1], ranges[1]);
  // Each middle value fills both places of its pair: 5 and 3 give {5, 5, 3, 3}.
  const double pairs[2 * kPairs] = {first, first, second, second};

  // Only faces without a streamed feature get one through the modifier; otherwise the existing one
  // is kept and not doubled.
  if (!streamed)
    topology.modifier->CreateGeometricFeature(shape, kPairs, pairs, &tags, &none, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr);
  auto* feature = new VyrQelGeometricFeature();
  const VyrListPtr<VyrQelPointOnSupport> points;
  const VyrRawCollint pointTags;
  feature->SetShape(shape);
  // The calls stop at the first failure, and the half-filled feature is released here because no
  // caller will ever see it.
  if (FAILED(feature->SetGeometricParameters(kPairs, pairs)) || FAILED(feature->SetPoints(points, pointTags, 0)) ||
      FAILED(feature->SetSupports(faceTags, none, nullptr, 0)))
  {
    feature->Release();
    return nullptr;
  }
  feature->SetRulesSet(nullptr);
  return feature;
}

// The dart recognition rule.

#include "VyrEQelTopRuleRecognizeDart.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTimer.h"
#include "VyrQelTopBeadRuleSteps.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <vector>

// Turns the darts of a topology into geometric features held by its rules set. Execute gathers the
// topology's components and hands the first dart of the feature manager to
// CreateGeometricFeatures. When there is no dart, the streamed dart records are used as the source
// instead. Both sources go through CreateGeometricFeature, which checks faces and corners, creates
// or updates the streamed record and returns the feature to register, or null for a dart to pass
// over.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeDart, VyrIQelRule, "VyrQelTopRuleRecognizeDart");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeDart);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeDart";
// Pairs of range values given to the modifier: 3 pairs need the 6 entries of the ranges array in
// CreateGeometricFeature, so the two must change together.
constexpr int kPairs = 3;
// Corner tags a streamed record must carry; a dart of the feature list brings its own vertex count
// instead.
constexpr int kCorners = 4;
}  // namespace

VyrEQelTopRuleRecognizeDart::VyrEQelTopRuleRecognizeDart()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(1);
  AddParameterInfos(ParameterInfos(0), "MaxWidth", VyrQelRuleParameterType::Length, true, false, 0, nullptr);
}

VyrEQelTopRuleRecognizeDart::~VyrEQelTopRuleRecognizeDart() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelTopRuleRecognizeDart::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  // S_FALSE is a success code, so a caller testing with FAILED does not take a skipped phase for
  // an error.
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents c = VyrQelTopRuleFrame::Components(topology);
  // The reference from QueryTopology is given back before the checks below, so their early returns
  // need no release.
  topology->Release();
  VyrQelTopFeatureManager* features = c.algorithms ? c.algorithms->GetFeatureManager() : nullptr;
  // Missing algorithms are caught here too, since they leave the feature manager null.
  if (!c.rules || !features)
    return VYR_FAIL("the topology lacks its rules set or feature manager");
  VyrQelTopRuleFrame::Print("\nDart recognition rule:\n----------------------\n");
  const double start = VyrQelTimer(0);
  int darts = 0;
  VYR_TRY(CreateGeometricFeatures(c.rules, c.algorithms, features->GetFirstFeature(VyrQelTopFeatureTypeDart),
                                  VyrQelShapeDart, darts));
  VyrQelTopRuleFrame::Print("Number of darts to mesh  : %6d\n", darts);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeDart nbDarts to mesh  : %6d\n", darts);
  VyrQelTopRuleFrame::Print("\nEnd dart recognition rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_DART", 1, "NbDart", darts);
  return S_OK;
}

// The count covers the features the rules set accepted. A dart refused on the way is passed over
// without an error, so S_OK with a count of 0 is a valid result. A dart without faces ends the
// walk with a failure, and the features registered before it stay in the rules set.
HRESULT VyrEQelTopRuleRecognizeDart::CreateGeometricFeatures(VyrQelRulesSet* rules,
                                                             VyrQelTopManagerAlgorithms* algorithms,
                                                             VyrQelTopFeature* first,
                                                             VyrQelGeometricFeatureShape shape, int& count)
{
  count = 0;
  if (!rules || !algorithms || shape != VyrQelShapeDart)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("the algorithms have no topology manager");
  // Takes over the caller's reference: the feature is released whether or not the rules set
  // accepts it, so neither loop may touch it afterwards.
  auto registerFeature = [rules, &count](VyrQelGeometricFeature* feature) {
    if (!feature)
      return;
    if (SUCCEEDED(VyrQelTopRuleFrame::AddToRules(rules, feature)))
      ++count;
    feature->Release();
  };
  if (!first)
  {
    VyrQelList<VyrQelGeometricFeature> streamed;
    manager->GetStreamedGeometricFeatures(shape, streamed);
    for (VyrQelGeometricFeature* record : streamed)
    {
      VyrRawCollint faces;
      VyrRawCollint second;
      if (!record || FAILED(record->GetSupports(faces, second, nullptr, 0)) || faces.Size() == 0)
        continue;
      VyrListPtr<VyrQelPointOnSupport> points;
      VyrRawCollint integers;
      record->GetPoints(points, integers, 0);
      // A record with 3 or 5 tags is skipped, because the call below passes a fixed count of 4 and
      // would not match the array.
      if (integers.Size() != kCorners)
        continue;
      std::vector<std::uint32_t> corners;
      for (const int tag : integers)
        corners.push_back(static_cast<std::uint32_t>(tag));
      // The null stands for the dart, which does not exist on this path; faces and corners come
      // from the record alone.
      registerFeature(CreateGeometricFeature(algorithms, rules, nullptr, shape, faces, kCorners, corners.data()));
    }
    return S_OK;
  }
  for (VyrQelTopFeature* dart = first; dart; dart = dart->GetNext())
  {
    // A new skin for each dart keeps the faces of one out of the next.
    VyrQelTopSkin skin(algorithms, 1);
    VYR_TRY(dart->GetAllFaces(&skin));
    if (!skin.GetListOfTopFaces())
      return VYR_FAIL("a dart has no faces");
    const VyrRawCollint faces = VyrQelTopRuleFrame::TagsOf(skin.GetFaceList());
    registerFeature(
        CreateGeometricFeature(algorithms, rules, dart, shape, faces, dart->GetNbVertices(), dart->GetTagVertices()));
  }
  return S_OK;
}

// Every refusal returns null before the modifier or the streamed record is touched, so a refused
// dart leaves no half-written record. The caller owns the reference it gets.
VyrQelGeometricFeature* VyrEQelTopRuleRecognizeDart::CreateGeometricFeature(VyrQelTopManagerAlgorithms* algorithms,
                                                                            VyrQelRulesSet* rules,
                                                                            VyrQelTopFeature* feature,
                                                                            VyrQelGeometricFeatureShape shape,
                                                                            const VyrRawCollint& faceTags,
                                                                            int vertexCount,
                                                                            const std::uint32_t* vertexTags)
{
  if (!algorithms || !rules || !vertexTags || vertexCount <= 0)
    return nullptr;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!manager || !modifier)
    return nullptr;
  VyrQelTopSkin skin(algorithms, 1);
  // The same skin is used further down for the measuring and for the face numbers, so this call
  // has to come first.
  const VyrQelTopDomain* domain = VyrQelTopBeadRuleSteps::DomainOfFaces(manager, faceTags, skin);
  if (!domain)
    return nullptr;
  VyrRawCollint integers;
  for (int k = 0; k < vertexCount; ++k)
  {
    // A tag of 0 is not looked up but is still appended, which keeps the positions: tags 12, 0,
    // 15, 18 give four integers with 0 in second place.
    if (vertexTags[k] != 0)
    {
      const VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(vertexTags[k]);
      if (!object || object->GetDimension() != VyrQelTopologicalDimension::Vertex)
        return nullptr;
    }
    integers.Append(static_cast<int>(vertexTags[k]));
  }
  const VyrRawCollint domainTags{static_cast<int>(domain->GetTag())};
  const VyrRawCollint none;
  // A domain that already has a feature in the rules set is refused, so it is not described twice.
  if (rules->GetFeatureOnGeometry(domainTags, none))
    return nullptr;
  VyrQelGeometricFeature* streamed = nullptr;
  // False refuses the dart; true with a null record means that one has to be created below.
  if (!VyrQelTopBeadRuleSteps::StreamedOnFaces(manager, faceTags, shape, streamed))
    return nullptr;

  double ranges[6];
  if (!VyrQelTopBeadRuleSteps::MeasuredRanges("VyrEQelTopRuleRecognizeDart", feature, algorithms,
                                              VyrQelShapeDart, skin, VyrQelList<VyrQelPointOnSupport>(),
                                              ranges))
    return nullptr;
  const VyrListPtr<VyrQelPointOnSupport> points;
  const VyrRawCollint faceNumbers = VyrQelTopRuleFrame::TagsOf(skin.GetFaceList());
  // An existing record just gets its corner tags replaced, which avoids a second record on the
  // same faces.
  if (!streamed)
    modifier->CreateGeometricFeature(shape, kPairs, ranges, &faceNumbers, &none, nullptr, nullptr, &integers, nullptr,
                                     nullptr, nullptr, nullptr);
  else
    streamed->SetPoints(points, integers, 0);
  return VyrQelTopBeadRuleSteps::HandOut(shape, ranges, points, integers, domain, nullptr);
}

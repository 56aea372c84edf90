// The bead recognition rule.

#include "VyrEQelTopRuleRecognizeBead.h"

#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRuleFilter.h"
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
#include "VyrQelTopOperCreateGeometricFeature.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeBead, VyrIQelRule, "VyrQelTopRuleRecognizeBead",
                     "VyrQelTopRuleRecognizeBead_Default");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeBead);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeBead";
// Variant given to a new full bead. Execute also compares it with the variant of streamed records
// to tell full beads from half beads.
constexpr int kBeadTag = 1;
constexpr int kHalfBeadTag = 2;
// Width, height and length, each a pair of two values, so the arrays passed along hold six
// doubles.
constexpr int kPairs = 3;
constexpr int kMeshedVertex = 0x1 | 0x2;  // status bits of a vertex that a bead pattern can use

// Tags of the topology faces, the numbers that GetObjectFromStreamNumber turns back into objects.
// CadFaceTags gives the persistent tags of the CAD faces instead, and the two must not be mixed.
VyrRawCollint FaceStreamNumbers(const VyrQelTopSkin& skin)
{
  VyrRawCollint tags;
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    if (const VyrQelTopFace* face = skin.GetFace(index))
      tags.Append(static_cast<int>(face->GetTag()));
  return tags;
}

// Faces without a CAD face leave no entry, so the result can be shorter than the skin. Several
// topology faces on one CAD face repeat its tag.
VyrRawCollint CadFaceTags(const VyrQelTopSkin& skin)
{
  VyrRawCollint tags;
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    if (const VyrQelTopFace* face = skin.GetFace(index))
      if (const VyrFace* cad = face->GetVyrFace())
        tags.Append(static_cast<int>(cad->GetPersistentTag()));
  return tags;
}

// Adds the feature to the rule set, counting it, and gives back the rule's reference.
void Register(VyrQelRulesSet* rules, VyrQelGeometricFeature* feature, int& count)
{
  // The creation methods return null for a bead they refuse, which is not an error here.
  if (!feature)
    return;
  if (SUCCEEDED(VyrQelTopRuleFrame::AddToRules(rules, feature)))
    ++count;
  // Released whether or not the rule set took the feature, so the caller must not use the pointer
  // after this call.
  feature->Release();
}

// The collections of a record hold int, whereas vertex tags are passed on as unsigned numbers.
std::vector<std::uint32_t> Unsigned(const VyrRawCollint& values)
{
  std::vector<std::uint32_t> converted;
  for (const int value : values)
    converted.push_back(static_cast<std::uint32_t>(value));
  return converted;
}
}  // namespace

VyrEQelTopRuleRecognizeBead::VyrEQelTopRuleRecognizeBead()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(1);
  AddParameterInfos(ParameterInfos(0), "MaxWidth", VyrQelRuleParameterType::Length, true, false, 0, nullptr);
}

VyrEQelTopRuleRecognizeBead::~VyrEQelTopRuleRecognizeBead() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelTopRuleRecognizeBead::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents c = VyrQelTopRuleFrame::Components(topology);
  topology->Release();
  if (!c.algorithms || !c.rules)
    return VYR_FAIL("the topology has no algorithms or no rules");

  VyrQelTopRuleFrame::Print("\nBead recognition rule:\n----------------------\n");
  const double start = VyrQelTimer(0);
  // Must come before the streamed records are read below: it replaces a support that is a single
  // domain by the faces of that domain, and the replay of beads works on face tags.
  VYR_TRY(UpdateStreamedBeadSupports(c.algorithms, VyrQelShapeBead));
  VyrQelTopFeatureManager* features = c.algorithms->GetFeatureManager();
  if (!features)
    return VYR_FAIL("the algorithms have no feature manager");
  int ignoredBeads = 0;
  int ignoredHalfBeads = 0;
  // Beads to suppress are handled before beads to mesh. A null first feature is allowed and makes
  // the method use the streamed records.
  VYR_TRY(CreateSuppressBeadFeatures(c.rules, c.algorithms, features->GetFirstFeature(VyrQelTopFeatureTypeBead),
                                     VyrQelShapeBead, ignoredBeads));
  VYR_TRY(CreateSuppressBeadFeatures(c.rules, c.algorithms, features->GetFirstFeature(VyrQelTopFeatureTypeHalfBead),
                                     VyrQelShapeBead, ignoredHalfBeads));
  if (!c.manager)
    return VYR_FAIL("the topology has no manager");

  int beads = 0;
  int halfBeads = 0;
  VyrQelTopFeature* firstBead = features->GetFirstFeature(VyrQelTopFeatureTypeBead);
  VyrQelTopFeature* firstHalfBead = features->GetFirstFeature(VyrQelTopFeatureTypeHalfBead);
  // Read once for both kinds. Full and half beads fall back on the records independently, so one
  // kind may come from the features and the other from the stream.
  VyrQelList<VyrQelGeometricFeature> streamed;
  if (!firstBead || !firstHalfBead)
    c.manager->GetStreamedGeometricFeatures(VyrQelShapeBead, streamed);

  // Full beads.
  if (!firstBead)
  {
    for (VyrQelGeometricFeature* record : streamed)
    {
      VyrRawCollint faces;
      VyrRawCollint second;
      if (!record || FAILED(record->GetSupports(faces, second, nullptr, 0)) || faces.Size() == 0)
        continue;
      VyrListPtr<VyrQelPointOnSupport> points;
      VyrRawCollint integers;
      record->GetPoints(points, integers, 0);
      const int tag = record->GetVariant();
      // A full bead is recorded either without integers and with variant 1, or with two integers
      // and variant 0. The half-bead test further down accepts other pairs, so no record passes
      // both: two integers with variant 0 make a full bead, two with variant 2 a half bead.
      if (!((integers.Size() == 0 && tag == kBeadTag) || (integers.Size() == 2 && tag == 0)))
        continue;
      const std::vector<std::uint32_t> vertices = Unsigned(integers);
      Register(c.rules,
               CreateGeometricFeature(c.algorithms, c.rules, nullptr, VyrQelShapeBead, faces,
                                      static_cast<int>(vertices.size()), vertices.data(), tag != 0 ? kBeadTag : 0),
               beads);
    }
  }
  else
  {
    for (VyrQelTopFeature* bead = firstBead; bead; bead = bead->GetNext())
    {
      VyrQelTopSkin skin(c.algorithms, 1);
      VYR_TRY(bead->GetAllFaces(&skin));
      if (!skin.GetListOfTopFaces())
        return VYR_FAIL("a bead has no faces");
      // A bead is taken if it has exactly two points; others are passed over without an error.
      if (bead->GetNbPoints() != 2)
        continue;
      // A placeholder: the vertex count passed with it is 0, so its content is not read.
      const std::uint32_t none[1] = {0};
      Register(c.rules,
               CreateGeometricFeature(c.algorithms, c.rules, bead, VyrQelShapeBead, FaceStreamNumbers(skin), 0, none,
                                      kBeadTag),
               beads);
    }
  }

  // Half beads.
  if (!firstHalfBead)
  {
    for (VyrQelGeometricFeature* record : streamed)
    {
      VyrRawCollint faces;
      VyrRawCollint second;
      if (!record || FAILED(record->GetSupports(faces, second, nullptr, 0)) || faces.Size() == 0)
        continue;
      VyrListPtr<VyrQelPointOnSupport> points;
      VyrRawCollint integers;
      record->GetPoints(points, integers, 0);
      const int tag = record->GetVariant();
      // The half-bead counterpart of the test above: two integers with variant 2, or three
      // integers with variant 0.
      if (!((integers.Size() == 2 && tag == kHalfBeadTag) || (integers.Size() == 3 && tag == 0)))
        continue;
      const std::vector<std::uint32_t> vertices = Unsigned(integers);
      Register(c.rules,
               CreateGeometricFeature(c.algorithms, c.rules, nullptr, VyrQelShapeBead, faces,
                                      static_cast<int>(vertices.size()), vertices.data(), tag > 0 ? kHalfBeadTag : 0),
               halfBeads);
    }
  }
  else
  {
    for (VyrQelTopFeature* halfBead = firstHalfBead; halfBead; halfBead = halfBead->GetNext())
    {
      VyrQelTopSkin skin(c.algorithms, 1);
      VYR_TRY(halfBead->GetAllFaces(&skin));
      if (!skin.GetListOfTopFaces())
        return VYR_FAIL("a half bead has no faces");
      // The two ends of the free arc are needed; a half bead without them is not registered.
      if (halfBead->GetNbPoints() == 2 || halfBead->GetNbVertices() < 2)
        continue;
      // The count of 2 makes CreateGeometricFeature read the first two vertex tags, which the test
      // above has shown to be present.
      Register(c.rules,
               CreateGeometricFeature(c.algorithms, c.rules, halfBead, VyrQelShapeBead, FaceStreamNumbers(skin), 2,
                                      halfBead->GetTagVertices(), kHalfBeadTag),
               halfBeads);
    }
  }

  const int ignored = ignoredBeads + ignoredHalfBeads;
  VyrQelTopRuleFrame::Print("Number of beads to ignore: %6d\n", ignored);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeBead nbBeads to ignore: %6d\n", ignored);
  VyrQelTopRuleFrame::Print("Number of beads to mesh  : %6d\n", beads + halfBeads);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeBead nbBeads to mesh  : %6d\n", beads + halfBeads);
  VyrQelTopRuleFrame::Print("\nEnd bead recognition rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_BEAD", 1, "NbBead", beads);
  VyrQelTopRuleFrame::AddStatistic("RECOGNIZE_BEAD", 2, "NbHalfBead", halfBeads);
  return S_OK;
}

HRESULT VyrEQelTopRuleRecognizeBead::UpdateStreamedBeadSupports(VyrQelTopManagerAlgorithms* algorithms,
                                                                VyrQelGeometricFeatureShape shape)
{
  if (!algorithms || shape != VyrQelShapeBead)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("the algorithms have no topology manager");
  VyrQelList<VyrQelGeometricFeature> streamed;
  manager->GetStreamedGeometricFeatures(shape, streamed);
  for (VyrQelGeometricFeature* record : streamed)
  {
    VyrRawCollint first;
    VyrRawCollint second;
    double values[3] = {0.0, 0.0, 0.0};
    // A record with several supports is left as it is; just a single support can be a domain to
    // expand.
    if (!record || FAILED(record->GetSupports(first, second, values, 0)) || first.Size() != 1)
      continue;
    // These collections count from 1, so this is the one support of the record.
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(first[1]));
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Domain)
      continue;
    // A record resting on domain 57 with faces 101 and 102 rests on 101 and 102 afterwards. On the
    // next run its support is no longer a domain and it is left alone.
    const VyrRawCollint faces = VyrQelTopRuleFrame::TagsOf(static_cast<VyrQelTopDomain*>(object)->GetFaces());
    // The second supports and the values are written back with the faces, so that the update does
    // not lose them. Null is passed if the record had no values.
    record->SetSupports(faces, second, record->HasSupportValues() ? values : nullptr, 0);
  }
  return S_OK;
}

HRESULT VyrEQelTopRuleRecognizeBead::CreateSuppressBeadFeatures(VyrQelRulesSet* rules,
                                                                VyrQelTopManagerAlgorithms* algorithms,
                                                                VyrQelTopFeature* first,
                                                                VyrQelGeometricFeatureShape shape, int& count)
{
  // Set before the checks, so the caller has a defined count even on a refusal.
  count = 0;
  if (!rules || !algorithms || shape != VyrQelShapeBead)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelTopSuppressBeadRule";
  VyrQelList<VyrIQelRule> suppression;
  rules->GetRules(suppression, filter);
  for (VyrIQelRule* rule : suppression)
  {
    if (!rule)
      continue;
    // The features found by the engine are used if there are some; otherwise the beads come from
    // the stream.
    if (first)
    {
      for (VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
      {
        VyrQelTopSkin skin(algorithms, 1);
        // A bead whose faces cannot be read is passed over, so the remaining beads still get their
        // suppression.
        if (FAILED(feature->GetAllFaces(&skin)))
          continue;
        // A bead without faces has nothing to suppress; the others still get their features.
        if (skin.GetNbFaces() == 0)
          continue;
        VyrQelList<VyrQelPointOnSupport> points;
        feature->GetPoints(points);
        double length[2];
        double width[2];
        double height[2];
        VyrQelTopFeatureServices::ComputeFeatureDimensions(algorithms, VyrQelShapeBead, &skin, points, length, width,
                                                           height);
        // The order is width, height, length, unlike the order of the call above. The streamed
        // branch reads its pairs by the same index, so changing the order here would mix up new
        // and recorded beads.
        const double values[6] = {width[0], width[1], height[0], height[1], length[0], length[1]};
        Register(rules, CreateSuppressBeadFeature(algorithms, rules, rule, CadFaceTags(skin), values, shape), count);
      }
      continue;
    }
    VyrQelList<VyrQelGeometricFeature> streamed;
    manager->GetStreamedGeometricFeatures(shape, streamed);
    for (VyrQelGeometricFeature* record : streamed)
    {
      VyrRawCollint tags;
      VyrRawCollint cadFaces;
      // Suppression goes by CAD faces, held in the second collection; a record without them cannot
      // be used.
      if (!record || FAILED(record->GetSupports(tags, cadFaces, nullptr, 0)) || cadFaces.Size() == 0)
        continue;
      double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
      // Pair 0 fills values 0 and 1, pair 1 fills 2 and 3, pair 2 fills 4 and 5. A pair that is
      // not filled in stays at zero.
      for (int pair = 0; pair < kPairs; ++pair)
        record->GetGeometricParameter(pair, values + 2 * pair);
      Register(rules, CreateSuppressBeadFeature(algorithms, rules, rule, cadFaces, values, shape), count);
    }
  }
  return S_OK;
}

VyrQelGeometricFeature* VyrEQelTopRuleRecognizeBead::CreateSuppressBeadFeature(VyrQelTopManagerAlgorithms* algorithms,
                                                                               VyrQelRulesSet* rules, VyrIQelRule* rule,
                                                                               const VyrRawCollint& cadFaces,
                                                                               const double values[6],
                                                                               VyrQelGeometricFeatureShape shape)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!rules || !rule || !manager || !modifier)
    return nullptr;
  const VyrRawCollint none;
  // A rule set takes one feature for these CAD faces. This matters when several suppression rules
  // cover the same bead, or when the full and half-bead calls both go through the same records.
  if (rules->GetFeatureOnGeometry(none, cadFaces))
    return nullptr;
  VyrQelGeometricFeature* recorded = manager->GetStreamedGeometryFeature(none, cadFaces);
  if (!recorded)
  {
    // The scope is tested on a temporary feature before anything is recorded, so a bead that the
    // rule does not select leaves no trace in the stream.
    auto* probe = new VyrQelGeometricFeature();
    // Releases the temporary feature on each way out of this block, including the early returns.
    const VyrScopeExit release([probe] { probe->Release(); });
    probe->SetShape(shape);
    probe->SetGeometricParameters(kPairs, values);
    VyrQelFeatureSelection* selection = nullptr;
    if (FAILED(rule->GetSelection(selection)) || !selection || !probe->IsInScope(selection))
      return nullptr;
    recorded = modifier->CreateGeometricFeature(shape, kPairs, values, &none, &cadFaces, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
    if (!recorded)
      return nullptr;
  }
  else
  {
    // A record of another shape on the same CAD faces is left in place and no suppression feature
    // is made.
    if (recorded->GetShape() != shape)
      return nullptr;
    VyrQelTraceServices::_Print->TraPrint("Streamed Geometrical feature already exist for suppress bead rule\n");
  }
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint integers;
  recorded->GetPoints(points, integers, 0);
  // The feature handed out is built separately from the record and takes over its points and
  // integers. It goes to the rule set, while the record stays in the stream.
  VyrQelGeometricFeature* feature = VyrQelTopOperCreateGeometricFeature::CreateFeature(
      shape, kPairs, values, &none, &cadFaces, nullptr, &points, &integers, nullptr, nullptr, nullptr);
  if (feature)
  {
    feature->SetRulesSet(nullptr);
    feature->Dump();
  }
  return feature;
}

VyrQelGeometricFeature* VyrEQelTopRuleRecognizeBead::CreateGeometricFeature(
    VyrQelTopManagerAlgorithms* algorithms, VyrQelRulesSet* rules, VyrQelTopFeature* feature,
    VyrQelGeometricFeatureShape shape, const VyrRawCollint& faceTags, int vertexCount, const std::uint32_t* vertexTags,
    int tag)
{
  // A bead kept without vertices (replayed from its record) comes with no vertex tags at all.
  if (!algorithms || !rules || (vertexCount > 0 && !vertexTags))
    return nullptr;
  // A single zero tag refuses the whole bead before any geometry is looked up.
  for (int k = 0; k < vertexCount; ++k)
    if (vertexTags[k] == 0)
      return nullptr;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!manager || !modifier)
    return nullptr;
  // Handed to DomainOfFaces with the face tags, then used again below for the measures and for the
  // face numbers that are recorded.
  VyrQelTopSkin skin(algorithms, 1);
  const VyrQelTopDomain* domain = VyrQelTopBeadRuleSteps::DomainOfFaces(manager, faceTags, skin);
  if (!domain)
    return nullptr;

  VyrRawCollint integers;
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrQelList<VyrQelPointOnSupport> measured;
  VyrRawColl<double> coordinates;
  for (int k = 0; k < vertexCount; ++k)
  {
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(vertexTags[k]);
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Vertex)
      return nullptr;
    // From here on the current vertex counts, so the tag that is stored can differ from the one
    // passed in.
    VyrQelTopVertex* current = static_cast<VyrQelTopVertex*>(object)->GetCurrentVertex();
    // A vertex without the wanted status is left out and the bead goes on, whereas a tag that is
    // not a vertex refuses it. Fewer integers than vertexCount can therefore come out.
    if (!current || !current->HasStatus(kMeshedVertex))
      continue;
    // The collections advance together: two accepted vertices give two integers, two points and
    // six coordinates. A vertex must be added to all of them or to none.
    integers.Append(static_cast<int>(current->GetTag()));
    VyrQelPointOnSupport* point = current->GetPointOnSupport();
    points.Append(point);
    measured.Append(point);
    for (int axis = 0; axis < 3; ++axis)
      coordinates.Append(point->GetCoordinates()[axis]);
  }
  const VyrRawCollint domainTags{static_cast<int>(domain->GetTag())};
  const VyrRawCollint none;
  // The rule set is asked by domain, while the stream below is asked by faces. A domain that
  // already carries a feature gets no second one.
  if (rules->GetFeatureOnGeometry(domainTags, none))
    return nullptr;
  VyrQelGeometricFeature* streamed = nullptr;
  // A false answer refuses the bead. On success a null record means that nothing is stored yet for
  // these faces.
  if (!VyrQelTopBeadRuleSteps::StreamedOnFaces(manager, faceTags, shape, streamed))
    return nullptr;

  double ranges[6];
  if (!VyrQelTopBeadRuleSteps::MeasuredRanges("VyrEQelTopRuleRecognizeBead", feature, algorithms,
                                              VyrQelShapeBead, skin, measured, ranges))
    return nullptr;
  const VyrRawCollint faceNumbers = FaceStreamNumbers(skin);
  // A new bead is written to the stream with its faces, ranges, coordinates and variant. For a
  // known one just the points are refreshed, so repeated runs do not add a second record.
  if (!streamed)
    modifier->CreateGeometricFeature(shape, kPairs, ranges, &faceNumbers, &none, nullptr, &coordinates, &integers,
                                     nullptr, nullptr, nullptr, &tag);
  else
    streamed->SetPoints(points, integers, 0);
  // The feature for the rule set gets the domain, while the record in the stream keeps the face
  // numbers.
  return VyrQelTopBeadRuleSteps::HandOut(shape, ranges, points, integers, domain, &tag);
}

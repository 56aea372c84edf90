// The oblong-hole recognition rule: one feature of shape 11 per oblong hole contour, valued by its
// length and width.

#include "VyrEQelTopRuleRecognizeOblongHole.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelTimer.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopHoleRuleSteps.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrQelTopRulesServices.h"
#include "VyrQelTraceServices.h"

// Walks the hole edges of a topology and adds a feature to the rules set for each hole contour
// whose shape was identified as oblong. Execute checks the argument and the phase, gathers the
// input and passes each edge to RegisterOblongHole, which filters the contour, reuses a streamed
// feature or creates a new one, and reports whether the rules set took it. A hole that fails a
// test is passed over and the run goes on with the next edge.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeOblongHole, VyrIQelRule, "VyrQelTopRuleRecognizeOblongHole");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeOblongHole);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeOblongHole";
using Properties = VyrQelTop2DHoleProperties;

// One hole edge: its face contour, its shape and its feature; true when a feature was added.
bool RegisterOblongHole(const VyrQelTopRuleComponents& topology, VyrQelTopEdge* edge,
                        VyrQelList<VyrIQelRule>& flangeRules, const VyrQelListOfTopologicalObject& flangeEdges)
{
  VyrRawCollint tags;
  VyrQelTopContour* contour = VyrQelTopHoleRuleSteps::WasherContour(edge, tags);
  if (!contour)
    return false;
  VyrRawCollint secondTags;
  VyrQelGeometricFeature* streamed = nullptr;
  const auto lookup = VyrQelTopRuleFrame::FindFeature(topology, VyrQelShapeOblongHole, tags, secondTags, streamed);
  if (lookup == VyrQelTopRuleFrame::Lookup::Skip)
    return false;
  if (contour->GetDimension() != VyrQelTopologicalDimension::FaceContour)
    return false;
  auto* faceContour = static_cast<VyrQelTopFaceContour*>(contour);
  if (!VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(faceContour))
    return false;
  // The flange test uses the diameter on the tessellation, so it needs no shape properties and can
  // run before the shape is identified.
  if (flangeEdges.Contains(edge) &&
      VyrQelTopRulesServices::IsInFlangeHoleScope(flangeRules, contour->GetDiameterOnTess()))
    return false;
  // The shape is identified only when the contour has no properties yet. They are fetched again
  // below and tested for null even after a successful call.
  if (!faceContour->Get2DHoleProperties() && FAILED(VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(faceContour)))
  {
    VyrQelTopRuleFrame::Print("Compute oblong hole shape failed for hole:%u with edge %u\n", contour->GetTag(),
                              edge->GetTag());
    return false;
  }
  Properties* properties = faceContour->Get2DHoleProperties();
  if (!properties || properties->HasStatus(Properties::HoleStatusNotConvex) ||
      properties->GetShape() != Properties::HoleShapeOblong)
    return false;

  // A streamed feature goes back to the rules as it is, without new dimensions; only a New lookup
  // leads to a creation.
  VyrQelGeometricFeature* feature = streamed;
  if (lookup == VyrQelTopRuleFrame::Lookup::New)
  {
    double length = 0.0;
    double width = 0.0;
    properties->GetOblongDimensions(length, width);
    // Each parameter is a pair of minimum and maximum, equal here: a hole 40 long and 20 wide
    // gives {40, 40, 20, 20} for the 2 parameters.
    const double pairs[4] = {length, length, width, width};
    // The lookup was given this collection too, so it is emptied before it serves as the second
    // tag list of the new feature.
    secondTags.RemoveAll();
    feature = topology.modifier->CreateGeometricFeature(VyrQelShapeOblongHole, 2, pairs, &tags, &secondTags,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr);
    if (!feature)
      return false;
  }
  return SUCCEEDED(VyrQelTopRuleFrame::AddToRules(topology.rules, feature));
}
}  // namespace

VyrEQelTopRuleRecognizeOblongHole::VyrEQelTopRuleRecognizeOblongHole()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelTopRuleRecognizeOblongHole::~VyrEQelTopRuleRecognizeOblongHole()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelTopRuleRecognizeOblongHole::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  VyrQelTopHoleRuleSteps::Input input;
  VYR_TRY(VyrQelTopHoleRuleSteps::Take(argument, input));

  VyrQelTopRuleFrame::Print("\nOblong holes recognition rule:\n-----------------------------\n");
  const double start = VyrQelTimer(0);
  int features = 0;
  VYR_TRY(VyrQelTopHoleRuleSteps::TreatHoleEdges(input, [&input, &features](VyrQelTopEdge* edge) {
    if (RegisterOblongHole(input.topology, edge, input.flangeRules, input.flangeEdges))
      ++features;
  }));

  VyrQelTopRuleFrame::Print("\n");
  VyrQelTopRuleFrame::Print("Number of active oblong holes in rules     : %d\n", features);
  VyrQelTopRuleFrame::MshRef("\nRecognize oblong holes:\n");
  VyrQelTopRuleFrame::MshRef("Number of geom Features : %4d\n", features);
  VyrQelTopRuleFrame::Print("\nEnd Oblong holes recognition rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  // Reached even when no oblong hole was found or a feature could not be added; such cases show
  // only in the count.
  return S_OK;
}

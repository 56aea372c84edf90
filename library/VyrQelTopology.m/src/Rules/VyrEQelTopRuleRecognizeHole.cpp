// The hole recognition rule: one feature of shape 1 per hole contour, valued by its diameter.

#include "VyrEQelTopRuleRecognizeHole.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrMathConstants.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTimer.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopHoleRuleSteps.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopRulesServices.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeHole, VyrIQelRule, "VyrQelTopRuleRecognizeHole");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeHole);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeHole";
using Properties = VyrQelTop2DHoleProperties;
// A hole counts as round when its shape factor lies in this range and it is at most twice as
// long as wide; a longer hole of no known shape is valued by the diameter of its perimeter.
constexpr double kMinShapeFactor = 0.8;
constexpr double kMaxShapeFactor = 1.2;
constexpr double kRoundLengthRatio = 2.0;
constexpr double kLongLengthRatio = 1.5;
// A hole whose face collapsed or was sewn onto the support is left to other treatments.
constexpr VyrQelTopFaceStatus kFaceStatusExcluded[] = {VyrQelTopFaceStatus::Collapsed,
                                                       VyrQelTopFaceStatus::SewnOnTessSupport};

struct Counts
{
  int features = 0;
  int circular = 0;
  int convex = 0;
};

bool CountsAsCircular(VyrQelTopFaceContour* contour, Properties& properties)
{
  if (!VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(contour))
    return false;
  if (properties.HasStatus(Properties::HoleStatusNotConvex))
    return false;
  const int shape = properties.GetShape();
  if (shape == Properties::HoleShapeRectangular || shape == Properties::HoleShapeOblong)
    return false;
  const double factor = properties.GetShapeFactor();
  if (factor < kMinShapeFactor || factor > kMaxShapeFactor)
    return false;
  double length = 0.0;
  double width = 0.0;
  double height = 0.0;
  if (FAILED(properties.GetDimensions(length, width, height)))
    return false;
  return length <= kRoundLengthRatio * width;
}

// One hole edge: its contour, its diameter, its tests and its feature.
void RegisterHole(const VyrQelTopRuleComponents& topology, VyrQelTopEdge* edge,
                  VyrQelList<VyrIQelRule>& flangeRules, const VyrQelListOfTopologicalObject& flangeEdges,
                  Counts& counts)
{
  VyrRawCollint tags;
  VyrQelTopContour* contour = VyrQelTopHoleRuleSteps::WasherContour(edge, tags);
  if (!contour)
    return;
  const VyrRawCollint none;
  VyrQelGeometricFeature* streamed = nullptr;
  const auto lookup = VyrQelTopRuleFrame::FindFeature(topology, VyrQelShapeHole, tags, none, streamed);
  if (lookup == VyrQelTopRuleFrame::Lookup::Skip)
    return;

  Properties* properties = nullptr;
  double diameter = -1.0;
  if (contour->GetDimension() == VyrQelTopologicalDimension::FaceContour)
  {
    auto* faceContour = static_cast<VyrQelTopFaceContour*>(contour);
    // The contour's parent is the face it bounds.
    const VyrQelTopFace* face = faceContour->GetFace();
    if (!face)
      return;
    for (const VyrQelTopFaceStatus bit : kFaceStatusExcluded)
      if (face->HasStatus(bit))
        return;
    properties = faceContour->Get2DHoleProperties();
    if (!properties)
      return;
    // A streamed hole that is not round is marked to be meshed without washer; a new feature is
    // recorded unmarked and gets the mark when a later phase finds its record.
    if (lookup == VyrQelTopRuleFrame::Lookup::Streamed && !CountsAsCircular(faceContour, *properties))
      streamed->SetVariant(1);
    diameter = properties->GetDiameter();
    }
  if (diameter < 0.0)
  {
    double second = 0.0;
    double third = 0.0;
    if (FAILED(contour->ComputeDimensions(diameter, second, third)) || diameter < 0.0)
      return;
  }
  if (flangeEdges.Contains(edge) && VyrQelTopRulesServices::IsInFlangeHoleScope(flangeRules, diameter))
    return;  // the flange-hole rule takes the hole

  if (properties)
  {
    if (properties->HasStatus(Properties::HoleStatusSidesFailed) ||
        properties->HasStatus(Properties::HoleStatusNotConvex))
      return;
    if (properties->HasStatus(Properties::HoleStatusConvex))
      ++counts.convex;
    const int shape = properties->GetShape();
    if (shape == Properties::HoleShapeOblong)
      return;  // the oblong-hole rule takes it
    if (shape == Properties::HoleShapeCircular)
      ++counts.circular;
    else
    {
      double length = 0.0;
      double width = 0.0;
      double height = 0.0;
      if (SUCCEEDED(properties->GetDimensions(length, width, height)) && length > kLongLengthRatio * width)
        diameter = properties->GetPerimeter() / VyrPI;
    }
  }

  VyrQelGeometricFeature* feature = streamed;
  if (lookup == VyrQelTopRuleFrame::Lookup::New)
  {
    const double pair[2] = {diameter, diameter};
    feature = topology.modifier->CreateGeometricFeature(VyrQelShapeHole, 1, pair, &tags, &none, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!feature)
      return;
  }
  VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeHole: Create geomFeat on contour %u, diameter=%f\n",
                            contour->GetTag(), diameter);
  if (SUCCEEDED(VyrQelTopRuleFrame::AddToRules(topology.rules, feature)))
    ++counts.features;
}
}  // namespace

VyrEQelTopRuleRecognizeHole::VyrEQelTopRuleRecognizeHole()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelTopRuleRecognizeHole::~VyrEQelTopRuleRecognizeHole()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelTopRuleRecognizeHole::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  VyrQelTopHoleRuleSteps::Input input;
  VYR_TRY(VyrQelTopHoleRuleSteps::Take(argument, input));

  VyrQelTopRuleFrame::Print("\nHoles recognition rule:\n----------------------\n");
  const double start = VyrQelTimer(0);
  Counts counts;
  VYR_TRY(VyrQelTopHoleRuleSteps::TreatHoleEdges(input, [&input, &counts](VyrQelTopEdge* edge) {
    RegisterHole(input.topology, edge, input.flangeRules, input.flangeEdges, counts);
  }));

  VyrQelTopRuleFrame::Print("\n");
  VyrQelTopRuleFrame::Print("Number of active holes in rules     : %d\n", counts.features);
  VyrQelTopRuleFrame::Print("Number of circular holes in rules   : %d\n", counts.circular);
  VyrQelTopRuleFrame::MshRef("\nRecognize Holes:\n");
  VyrQelTopRuleFrame::MshRef("Number of convex holes   : %4d\n", counts.convex);
  VyrQelTopRuleFrame::MshRef("Number of circular holes : %4d\n", counts.circular);
  VyrQelTopRuleFrame::MshRef("Number of geom Features  : %4d\n", counts.features);
  VyrQelTopRuleFrame::Print("\nEnd Holes recognition rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  // A hole whose feature could not be added is skipped; the run itself succeeded.
  return S_OK;
}

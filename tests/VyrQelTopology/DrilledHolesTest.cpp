// Holes drilled into solids: the revolutes they are made of, their rims, axes and order, their
// suppression by a rule's diameter range, and the revolutes of real machined and turned parts
// against the modeller's own surfaces.
#include "FacesWhere.h"
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelTopRuleRecognize3DHole.h"
#include "VyrFace.h"
#include "VyrIQelRule.h"
#include "VyrMathLine.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrObject.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrMetaClass.h"
#include "VyrQelExtITopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureHybridRevolute.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrStepReader.h"
#include "VyrStepWriter.h"
#include "VyrTolerance.h"
#include "VyrSurface.h"
#include "VyrTestCorpus.h"
#include "VyrTopologyValidator.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using Revolute = VyrQelTopFeatureRevolute;

constexpr double kLength = 60.0, kWidth = 30.0, kHeight = 20.0;
constexpr double kMeshSize = 2.0;
constexpr double kThroughX = 10.0, kBlindX = 28.0, kCounterboreX = 46.0, kHoleY = 15.0;

// A block with a Ø10 through hole, a Ø6 blind hole 8 deep with a 118° drill point and a Ø16 × 4
// counterbore over a Ø8 through hole, all drilled from its top face along -z.
VyrBody_var DrilledBlock()
{
  VyrBodyBuilder::Hole through;
  through.x = kThroughX;
  through.y = kHoleY;
  through.diameter = 10.0;
  VyrBodyBuilder::Hole blind;
  blind.x = kBlindX;
  blind.y = kHoleY;
  blind.diameter = 6.0;
  blind.depth = 8.0;
  blind.pointAngle = 118.0;
  VyrBodyBuilder::Hole counterbore;
  counterbore.x = kCounterboreX;
  counterbore.y = kHoleY;
  counterbore.diameter = 8.0;
  counterbore.counterboreDiameter = 16.0;
  counterbore.counterboreDepth = 4.0;
  return VyrBodyBuilder::DrilledBlock(kLength, kWidth, kHeight, {through, blind, counterbore});
}

HRESULT Recognise3DHoles(BuiltPart& part)
{
  VyrQelTopFeatureAlgorithms driver;
  const HRESULT initialized = driver.Initialize(part.Algorithms()->GetFeatureManager(),
                                                static_cast<std::uint32_t>(VyrQelTopFeatureRequest::Hole3D));
  return FAILED(initialized) ? initialized : driver.Compute3DHoles();
}

std::vector<VyrQelTopFeature*> Chain(const VyrQelTopFeatureManager& features, VyrQelTopFeatureType type)
{
  std::vector<VyrQelTopFeature*> chain;
  for (VyrQelTopFeature* feature = features.GetFirstFeature(type); feature; feature = feature->GetNext())
    chain.push_back(feature);
  return chain;
}

// The holes by the x of their axis.
std::map<int, VyrQelTopFeature3DHole*> HolesByX(const VyrQelTopFeatureManager& features)
{
  std::map<int, VyrQelTopFeature3DHole*> holes;
  for (VyrQelTopFeature* feature : Chain(features, VyrQelTopFeatureType3DHole))
  {
    auto* hole = static_cast<VyrQelTopFeature3DHole*>(feature);
    double point[3], direction[3];
    hole->GetAxis(point, direction);
    holes[static_cast<int>(std::lround(point[0]))] = hole;
  }
  return holes;
}

std::vector<VyrQelTopFace*> FacesOf(VyrQelTopManagerAlgorithms* algorithms, const VyrQelTopFeature* feature)
{
  VyrQelTopSkin skin(algorithms, 1);
  feature->GetAllFaces(&skin);
  std::vector<VyrQelTopFace*> faces;
  for (int k = 0; k < skin.GetNbFaces(); ++k)
    faces.push_back(skin.GetFace(k));
  return faces;
}

// A 3D-hole meshing rule (a late type of an existing rule class) for largest diameters in
// [minimum, maximum).
void AddMeshRule(VyrQelRulesSet& rules, double minimum, double maximum)
{
  VyrMetaClass::LateType("VyrQelStMesh3DHoleRule", "VyrQelTopRuleSuppress3DHole");
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMesh3DHoleRule", rule), S_OK);
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(VyrQelShape3DHole);
  const unsigned char both[2] = {1, 1};
  const double range[2] = {minimum, maximum};
  selection->SetParameterRange(0, both, range);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
}

// Runs the 3D-hole recognition rule once on the part for a phase.
HRESULT RunRecognitionRule(BuiltPart& part, int phase)
{
  VyrIQelRule* rule = nullptr;
  const HRESULT created = VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognize3DHole", rule);
  if (FAILED(created))
    return created;
  const HRESULT result = rule->Execute(part.topology, static_cast<VyrQelRuleProcessPhase>(phase));
  rule->Release();
  return result;
}

// The first active domain of each face, each once, in face order.
std::vector<VyrQelTopDomain*> DomainsOf(const std::vector<VyrQelTopFace*>& faces)
{
  std::vector<VyrQelTopDomain*> domains;
  for (const VyrQelTopFace* face : faces)
    for (int k = 0; k < face->GetNumberOfDomain(); ++k)
      if (VyrQelTopDomain* domain = face->GetIemeDomain(k); domain && domain->IsActive() > 0)
      {
        if (std::find(domains.begin(), domains.end(), domain) == domains.end())
          domains.push_back(domain);
        break;
      }
  return domains;
}

// Puts a rules set with the mesh rule [9, 11) on the recognised part and processes its holes, which
// gives the through hole one domain between its rims; `holes` are then the part's holes by x.
HRESULT ProcessHolesUnderMeshRule(BuiltPart& part, VyrQelRulesSet_var& rules,
                                  std::map<int, VyrQelTopFeature3DHole*>& holes)
{
  rules.Attach(new VyrQelRulesSet);
  AddMeshRule(*rules, 9.0, 11.0);
  HRESULT result = part.topology->SetRulesSet(rules.Get());
  if (result != S_OK)
    return result;
  part.Manager()->SetTopologyVersion(0);
  result = VyrQelTopFeatureServices::Process3DHoles(part.Algorithms());
  holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  return result;
}

// Recognises and processes the holes of the built block under the mesh rule [9, 11), then gives
// the faces of the through hole at x = 10 and their one domain.
void ProcessTheThroughHole(BuiltPart& part, VyrQelRulesSet_var& rules,
                           std::map<int, VyrQelTopFeature3DHole*>& holes,
                           std::vector<VyrQelTopFace*>& faces,
                           std::vector<VyrQelTopDomain*>& domains)
{
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  ASSERT_EQ(ProcessHolesUnderMeshRule(part, rules, holes), S_OK);
  ASSERT_TRUE(holes.count(10));
  faces = FacesOf(part.Algorithms(), holes.at(10));
  domains = DomainsOf(faces);
  ASSERT_EQ(domains.size(), 1u);
}

std::vector<int> FirstSupports(const VyrQelGeometricFeature* feature)
{
  VyrRawCollint tags, second;
  feature->GetSupports(tags, second, nullptr, 0);
  std::vector<int> result;
  for (int k = 1; k <= tags.Size(); ++k)
    result.push_back(tags[k]);
  return result;
}

// A real part of the shared corpus read and built at its size.
VyrBody_var CorpusBody(const char* name)
{
  // The shared folder lies beside the checkout unless VYR_SHARED_DIR names it.
  const std::string folder = VyrTestSharedFolder();
  const std::string file = folder + "/corpus/real/" + name;
  VyrBody_var body;
  std::string message;
  if (VyrStepReader::Read(file.c_str(), body, &message) != S_OK)
    return nullptr;
  return body;
}
}  // namespace

// Three holes, each with its revolutes from its widest rim, its rims around the axis (two through,
// one blind) and its axis on the drilling.
TEST(DrilledHoles, EachHoleHasItsRevolutesRimsAndAxis)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_EQ(holes.size(), 3u);

  struct Expected
  {
    int x;
    std::vector<std::pair<Revolute::RevoluteType, std::pair<double, double>>> revolutes;  // type, diameters
    int rims;
  };
  const Expected expected[] = {
      {10, {{Revolute::RevoluteCylinder, {10.0, 10.0}}}, 2},
      {28, {{Revolute::RevoluteCylinder, {6.0, 6.0}}, {Revolute::RevoluteCone, {6.0, 6.0}}}, 1},
      {46,
       {{Revolute::RevoluteCylinder, {16.0, 16.0}},
        {Revolute::RevoluteAnnulus, {8.0, 16.0}},
        {Revolute::RevoluteCylinder, {8.0, 8.0}}},
       2},
  };
  for (const Expected& e : expected)
  {
    SCOPED_TRACE(e.x);
    ASSERT_TRUE(holes.count(e.x));
    VyrQelTopFeature3DHole* hole = holes.at(e.x);
    ASSERT_EQ(hole->GetNbElementaryFeatures(), static_cast<int>(e.revolutes.size()));
    for (int i = 0; i < hole->GetNbElementaryFeatures(); ++i)
    {
      SCOPED_TRACE(i);
      VyrQelTopFeature* element = nullptr;
      ASSERT_EQ(hole->GetElementaryFeature(i, element), S_OK);
      auto* revolute = static_cast<Revolute*>(element);
      EXPECT_EQ(revolute->GetType(), e.revolutes[i].first);
      double minimum = 0.0, maximum = 0.0;
      revolute->GetDiameters(minimum, maximum);
      // A cone's measured diameters run from its rim down to its apex; its rim is the hole's.
      if (revolute->GetType() == Revolute::RevoluteCone)
        EXPECT_NEAR(maximum, e.revolutes[i].second.second, 0.05);
      else
      {
        EXPECT_NEAR(minimum, e.revolutes[i].second.first, 0.05);
        EXPECT_NEAR(maximum, e.revolutes[i].second.second, 0.05);
      }
    }
    EXPECT_EQ(hole->GetBoundaryWires().Size(), e.rims);
    double point[3], direction[3];
    hole->GetAxis(point, direction);
    const VyrMathVector axis = VyrMathVector(direction).Normalized();
    EXPECT_NEAR(std::fabs(axis[2]), 1.0, 1e-3);
    // The axis passes within 0.01 of the drilling line x = e.x, y = 15.
    const VyrMathVector offset(point[0] - e.x, point[1] - kHoleY, 0.0);
    const VyrMathVector across = offset - (offset * axis) * axis;
    EXPECT_LT(across.Norm(), 0.01);
  }
  EXPECT_TRUE(TopologyIsSound(*part.Manager()));
}

// A rule [5, 12) takes the Ø10 and Ø6 holes, whose rims all fall in it, and leaves the counterbore,
// whose Ø16 rim does not: the faces of those two go and one geometric feature of the 3D-hole shape
// stands for each with the rule's range. A rule [15, 20) alone takes none, since the counterbore's
// Ø8 rim is outside it. With the rules [5, 11] and [12, 20] the counterbore's two rims fall under
// different rules, and it stays.
TEST(DrilledHoles, ASuppressionRuleRemovesTheHolesWhoseRimsItTakes)
{
  struct Case
  {
    double minimum, maximum;
    std::set<int> removed;
    double secondMinimum = 0.0, secondMaximum = 0.0;  // a second rule after the first; none when both are 0
  };
  const Case cases[] = {{5.0, 12.0, {10, 28}}, {15.0, 20.0, {}}, {5.0, 11.0, {10, 28}, 12.0, 20.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.minimum);
    BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_EQ(Recognise3DHoles(part), S_OK);
    VyrQelTopManagerAlgorithms* algorithms = part.Algorithms();
    const auto holes = HolesByX(*algorithms->GetFeatureManager());
    ASSERT_EQ(holes.size(), 3u);
    std::map<int, std::vector<VyrQelTopFace*>> faces;
    for (const auto& [x, hole] : holes)
      faces[x] = FacesOf(algorithms, hole);

    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    AddSuppressionRule(*rules, "VyrQelTopRuleSuppress3DHole", VyrQelShape3DHole, c.minimum, c.maximum);
    const bool second = c.secondMaximum > c.secondMinimum;
    if (second)
      AddSuppressionRule(*rules, "VyrQelTopRuleSuppress3DHole", VyrQelShape3DHole, c.secondMinimum,
                         c.secondMaximum);
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    // Each hole's own rule query finds the suppression rule, and its scope test judges the hole by
    // its largest diameter: the through hole's 10 and the blind one's 6 lie in [5, 12], the
    // counterbore's 16 in [15, 20] (which the removal, judging by the rims, still leaves).
    const std::map<int, double> largest = {{static_cast<int>(kThroughX), 10.0},
                                           {static_cast<int>(kBlindX), 6.0},
                                           {static_cast<int>(kCounterboreX), 16.0}};
    for (const auto& [x, hole] : holes)
    {
      VyrQelList<VyrIQelRule> found;
      ASSERT_EQ(hole->GetRules(found), S_OK);
      EXPECT_EQ(found.Size(), second ? 2 : 1);
      ASSERT_TRUE(largest.count(x)) << x;
      const double diameter = largest.at(x);
      const bool inScope = (c.minimum <= diameter && diameter <= c.maximum) ||
                           (second && c.secondMinimum <= diameter && diameter <= c.secondMaximum);
      EXPECT_EQ(hole->IsInScope(found), inScope ? 1 : 0) << x;
    }
    EXPECT_EQ(VyrQelTopFeatureServices::Process3DHolesRemoval(algorithms), S_OK);

    for (const auto& [x, holeFaces] : faces)
    {
      SCOPED_TRACE(x);
      ASSERT_FALSE(holeFaces.empty());
      for (const VyrQelTopFace* face : holeFaces)
        EXPECT_EQ(face->IsActive() != 0, c.removed.count(x) == 0);
    }
    EXPECT_EQ(HolesByX(*algorithms->GetFeatureManager()).size(), 3u - c.removed.size());
    VyrQelList<VyrQelGeometricFeature> streamed;
    part.Manager()->GetStreamedGeometricFeatures(VyrQelShape3DHole, streamed);
    ASSERT_EQ(streamed.Size(), static_cast<int>(c.removed.size()));
    for (VyrQelGeometricFeature* feature : streamed)
    {
      double pair[2] = {0.0, 0.0};
      ASSERT_EQ(feature->GetGeometricParameter(0, pair), S_OK);
      EXPECT_DOUBLE_EQ(pair[0], c.minimum);
      EXPECT_DOUBLE_EQ(pair[1], c.maximum);
    }
    part.topology->SetRulesSet(nullptr);
    EXPECT_TRUE(TopologyIsSound(*part.Manager()));
  }
}

// The record of a suppressed hole needs the hole, its faces and a rule with a selection: without any
// of them no geometric feature is made.
TEST(DrilledHoles, ASuppressedHoleIsRecordedOnlyWithItsFacesAndARuleSelection)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  VyrQelTopManagerAlgorithms* algorithms = part.Algorithms();
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  const auto holes = HolesByX(*features);
  ASSERT_TRUE(holes.count(static_cast<int>(kThroughX)));
  VyrQelTopFeature3DHole* hole = holes.at(static_cast<int>(kThroughX));
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddSuppressionRule(*rules, "VyrQelTopRuleSuppress3DHole", VyrQelShape3DHole, 5.0, 12.0);
  VyrIQelRule* bare = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleSuppress3DHole", bare), S_OK);
  rules->AddRule(bare);
  bare->Release();
  VyrQelList<VyrIQelRule> all;
  rules->GetRules(all, VyrQelRuleFilter());
  ASSERT_EQ(all.Size(), 2);
  VyrIQelRule* rule = all[0];
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  auto* empty = static_cast<VyrQelTopFeature3DHole*>(features->CreateFeature(VyrQelTopFeatureType3DHole));
  ASSERT_NE(empty, nullptr);

  const auto streamed = [&] {
    VyrQelList<VyrQelGeometricFeature> found;
    part.Manager()->GetStreamedGeometricFeatures(VyrQelShape3DHole, found);
    return found.Size();
  };
  EXPECT_EQ(VyrQelTopFeatureServices::CreateGeometricFeatureFor3DHoleVisu(nullptr, hole, rule), E_FAIL);
  EXPECT_EQ(VyrQelTopFeatureServices::CreateGeometricFeatureFor3DHoleVisu(algorithms, nullptr, rule), E_FAIL);
  EXPECT_EQ(VyrQelTopFeatureServices::CreateGeometricFeatureFor3DHoleVisu(algorithms, hole, nullptr), E_FAIL);
  EXPECT_EQ(VyrQelTopFeatureServices::CreateGeometricFeatureFor3DHoleVisu(algorithms, hole, all[1]), E_FAIL);
  EXPECT_EQ(VyrQelTopFeatureServices::CreateGeometricFeatureFor3DHoleVisu(algorithms, empty, rule), E_FAIL);
  EXPECT_EQ(streamed(), 0);
  EXPECT_EQ(VyrQelTopFeatureServices::CreateGeometricFeatureFor3DHoleVisu(algorithms, hole, rule), S_OK);
  EXPECT_EQ(streamed(), 1);
  part.topology->SetRulesSet(nullptr);
}

// On machined parts no revolute belongs to two holes, and a cylinder revolute's diameter is twice
// the radius of its faces' modeller cylinder.
TEST(DrilledHoles, MachinedPartsShareNoRevoluteAndCylindersKeepTheirRadius)
{
  const std::pair<const char*, double> parts[] = {{"valve-block.step", 0.6}, {"gear-pump-body.step", 2.0}};
  for (const auto& [name, size] : parts)
  {
    SCOPED_TRACE(name);
    VyrBody_var body = CorpusBody(name);
    ASSERT_TRUE(body);
    BuiltPart part = BuiltPart::FromBody(body, size);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_TRUE(SUCCEEDED(Recognise3DHoles(part)));
    const VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
    std::set<const VyrQelTopFeature*> seen;
    for (VyrQelTopFeature* feature : Chain(features, VyrQelTopFeatureType3DHole))
      for (VyrQelTopFeature* element : static_cast<VyrQelTopFeature3DHole*>(feature)->GetElementaryFeatures())
        EXPECT_TRUE(seen.insert(element).second);
    int cylinders = 0;
    for (VyrQelTopFeature* feature : Chain(features, VyrQelTopFeatureTypeRevolute))
    {
      auto* revolute = static_cast<Revolute*>(feature);
      if (revolute->GetType() != Revolute::RevoluteCylinder)
        continue;
      const std::vector<VyrQelTopFace*> faces = FacesOf(part.Algorithms(), revolute);
      ASSERT_FALSE(faces.empty());
      // The modeller's cylinder: the face's own surface, or the one its canonic search finds (a
      // cylinder seen only by the tessellation, on a swept surface, has no radius to compare).
      const VyrSurface* surface = faces[0]->GetVyrFace()->GetSurface();
      const std::unique_ptr<VyrSurface> canonic =
          surface->IsAKindOf("VyrElementarySurface")
              ? nullptr
              : Revolute::SearchCanonic(surface, part.Manager()->GetSoftwareConfig());
      double origin[3], direction[3], radius = 0.0;
      if (!(canonic ? canonic.get() : surface)->GetAxis(origin, direction, radius))
        continue;
      double minimum = 0.0, maximum = 0.0;
      revolute->GetDiameters(minimum, maximum);
      EXPECT_NEAR(maximum, 2.0 * radius, 1e-6 * 2.0 * radius);
      ++cylinders;
    }
    EXPECT_GT(cylinders, 0);
  }
}

// On turned parts each revolute is of the kind of its faces' modeller surfaces, and its cylinders
// and spheres measure twice the modeller's radius.
TEST(DrilledHoles, TurnedPartsGiveRevolutesOfTheirSurfacesKinds)
{
  const std::pair<const char*, double> parts[] = {{"glass-bottle.step", 3.0}, {"thumb-knob.step", 0.6}};
  for (const auto& [name, size] : parts)
  {
    SCOPED_TRACE(name);
    VyrBody_var body = CorpusBody(name);
    ASSERT_TRUE(body);
    BuiltPart part = BuiltPart::FromBody(body, size);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_TRUE(SUCCEEDED(Recognise3DHoles(part)));
    int revolutes = 0;
    for (VyrQelTopFeature* feature : Chain(*part.Algorithms()->GetFeatureManager(), VyrQelTopFeatureTypeRevolute))
    {
      auto* revolute = static_cast<Revolute*>(feature);
      const std::vector<VyrQelTopFace*> faces = FacesOf(part.Algorithms(), revolute);
      ASSERT_FALSE(faces.empty());
      const VyrSurface* surface = faces[0]->GetVyrFace()->GetSurface();
      const std::map<int, Revolute::RevoluteType> kinds = {
          {kVyrPlaneType, Revolute::RevoluteAnnulus}, {kVyrCylinderType, Revolute::RevoluteCylinder},
          {kVyrConeType, Revolute::RevoluteCone},     {kVyrSphereType, Revolute::RevoluteSphere},
          {kVyrTorusType, Revolute::RevoluteFillet}};
      const auto kind = kinds.find(surface->GetTypeCode());
      if (kind == kinds.end())
        continue;
      ++revolutes;
      EXPECT_EQ(revolute->GetType(), kind->second) << surface->GetTypeName();
      double origin[3], direction[3], radius = 0.0;
      double minimum = 0.0, maximum = 0.0;
      revolute->GetDiameters(minimum, maximum);
      if ((kind->second == Revolute::RevoluteCylinder || kind->second == Revolute::RevoluteSphere) &&
          surface->GetAxis(origin, direction, radius))
      {
        EXPECT_NEAR(maximum, 2.0 * radius, 1e-6 * 2.0 * radius) << surface->GetTypeName();
      }
    }
    EXPECT_GT(revolutes, 0);
  }
}

// An axis through the middle of a revolute's first rim edge gives that edge no way towards the
// axis: the edge tells nothing and the next one decides. Here the next edge's wall runs towards the
// tilted axis, so the revolute is not outside the hole, even when only the first edge that tells
// is asked.
TEST(DrilledHoles, AnEdgeWhoseMiddleIsOnTheAxisLeavesTheAnswerToTheNext)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_TRUE(holes.count(46));
  VyrQelTopFeature* element = nullptr;
  ASSERT_EQ(holes.at(46)->GetElementaryFeature(0, element), S_OK);
  auto* wide = static_cast<Revolute*>(element);
  ASSERT_EQ(wide->GetBoundaryWires().Size(), 2);
  const VyrQelTopWire* rim = wide->GetBoundaryWires()[0];
  const VyrQelTopWire* other = wide->GetBoundaryWires()[1];
  ASSERT_GE(rim->GetNbEdge(), 2);
  const auto middle = [](const VyrQelTopWire* wire, int index) {
    VyrQelTopEdge* edge = wire->GetEdge(index, nullptr);
    double xyz[3];
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, xyz);
    return VyrMathVector(xyz);
  };
  const VyrMathVector m1 = middle(rim, 0), m2 = middle(rim, 1), beyond = middle(other, 0);
  // The wall runs from the rim towards the other rim; tilt the axis that way.
  const double wall = beyond[2] > m1[2] ? 1.0 : -1.0;
  const VyrMathVector across = m2 - m1;
  const VyrMathVector direction = (across + VyrMathVector(0.0, 0.0, wall * across.Norm())).Normalized();
  unsigned char external = 1;
  ASSERT_EQ(VyrQelTopFeature3DHole::IsExternalRevolute(part.Algorithms(), wide, m1.Data(), direction.Data(),
                                                        external, 1),
            S_OK);
  EXPECT_EQ(external, 0);
}

// A tube whose surface is a B-spline: the canonic search finds its cylinder of radius 30, and the
// tessellation alone gives back its axis and diameter.
TEST(Revolutes, ABSplineTubeIsACylinderToTheCanonicSearchAndToItsTessellation)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::NurbsTube(30.0, 100.0), 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager* manager = part.Manager();
  VyrQelTessSupport* support = manager->GetTessSupport();
  ASSERT_TRUE(support && support->GetTransformation());
  int faces = 0;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    SCOPED_TRACE(face->GetTag());
    if (!face->GetVyrFace())
      continue;
    const VyrSurface* surface = face->GetVyrFace()->GetSurface();
    EXPECT_FALSE(surface->IsAKindOf("VyrElementarySurface"));
    const std::unique_ptr<VyrSurface> canonic = Revolute::SearchCanonic(surface, manager->GetSoftwareConfig());
    ASSERT_TRUE(canonic);
    EXPECT_TRUE(canonic->IsATypeOf(kVyrCylinderType));
    double origin[3], direction[3], radius = 0.0;
    ASSERT_TRUE(canonic->GetAxis(origin, direction, radius));
    EXPECT_NEAR(radius, 30.0, 0.01);

    VyrQelTessFace* tessFace = face->GetTessFace();
    ASSERT_TRUE(tessFace);
    double axis[3], point[3];
    ASSERT_EQ(Revolute::ComputeCylinderAxis(support->GetTransformation(), surface, manager->GetSoftwareConfig(),
                                            support, tessFace, tessFace->GetNodes(), tessFace->GetNumberOfNodes(), 0,
                                            axis, point),
              S_OK);
    const VyrMathVector unit = VyrMathVector(axis).Normalized();
    EXPECT_NEAR(std::fabs(unit[2]), 1.0, 1e-3);
    const VyrMathLine line{VyrMathPoint(point), unit};
    EXPECT_NEAR(2.0 * line.DistanceTo(VyrMathPoint(tessFace->GetNodes()[0].Position())), 60.0, 0.6);
    ++faces;
  }
  EXPECT_GT(faces, 0);
}

// Tubes on extruded ellipses have no canonical form, yet the tessellation of each half tells a
// cylinder and gives it an axis through the centre of curvature of its first node. A hair from round
// (semi-axes 0.01 apart) the two halves make one cylinder
// about the z axis, as wide as the ellipse; visibly elliptic, the halves' axes lie apart by twice the
// spread of the centres of curvature (about 1.2) and the halves make no revolute.
TEST(Revolutes, TheHalvesOfATubeWithoutCanonicalFormAreOneCylinderOnlyWhenTheirAxesMeet)
{
  constexpr double kMinor = 30.0;
  const struct
  {
    double major;
    bool cylinder;
  } cases[] = {{30.01, true}, {30.3, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.major);
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::EllipticTube(c.major, kMinor, 100.0), 10.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    VyrQelTopManager* manager = part.Manager();
    VyrQelTopSkin skin(part.Algorithms(), 1);
    for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    {
      if (!face->GetVyrFace())
        continue;
      const VyrSurface* surface = face->GetVyrFace()->GetSurface();
      EXPECT_FALSE(surface->IsAKindOf("VyrElementarySurface"));
      EXPECT_FALSE(Revolute::SearchCanonic(surface, manager->GetSoftwareConfig()));
      skin.AddFace(face);
    }
    ASSERT_EQ(skin.GetNbFaces(), 2);

    Revolute::RevoluteType type = Revolute::RevoluteNone;
    unsigned char valid = 0;
    double point[3], direction[3], minimum = 0.0, maximum = 0.0;
    ASSERT_EQ(Revolute::CheckRevoluteValidity(part.Algorithms(), 0x10, 1, &skin, type, valid, point, direction,
                                              minimum, maximum, 0),
              S_OK);
    EXPECT_EQ(valid, c.cylinder ? 1 : 0);
    if (!c.cylinder)
      continue;
    EXPECT_EQ(type, Revolute::RevoluteCylinder);
    EXPECT_NEAR(std::fabs(direction[2]), 1.0, 1e-6);
    EXPECT_NEAR(std::hypot(point[0], point[1]), 0.0, 0.05);
    EXPECT_GE(minimum, 2.0 * kMinor - 0.05);
    EXPECT_LE(maximum, 2.0 * c.major + 0.05);
  }
}

// On a tube the planes through each node along its straight direction all hold the axis, and those
// across it never meet: the vote of the fillet search takes the axis, with curvatures 0 and 1/30.
// The tube's curvature is negative against its normal, which must not make the larger one 0.
TEST(Revolutes, TheFilletAxisVoteOnATubeGivesItsAxisAndCurvatures)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::NurbsTube(30.0, 100.0), 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager* manager = part.Manager();
  VyrQelTessSupport* support = manager->GetTessSupport();
  int faces = 0;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    SCOPED_TRACE(face->GetTag());
    VyrQelTessFace* tessFace = face->GetTessFace();
    if (!face->GetVyrFace() || !tessFace)
      continue;
    double axis[3], point[3], minCurvature = -1.0, maxCurvature = -1.0;
    ASSERT_EQ(Revolute::ComputeFilletAxis(support->GetTransformation(), face->GetVyrFace()->GetSurface(),
                                          manager->GetSoftwareConfig(), support, tessFace, tessFace->GetNodes(),
                                          tessFace->GetNumberOfNodes(), 0, axis, point, minCurvature, maxCurvature),
              S_OK);
    EXPECT_NEAR(minCurvature, 0.0, 1e-3);
    EXPECT_NEAR(maxCurvature, 1.0 / 30.0, 1e-3);
    const VyrMathVector unit = VyrMathVector(axis).Normalized();
    EXPECT_NEAR(std::fabs(unit[2]), 1.0, 1e-3);
    const VyrMathLine line{VyrMathPoint(point), unit};
    for (int k = 0; k < tessFace->GetNumberOfNodes(); k += 7)
      EXPECT_NEAR(line.DistanceTo(VyrMathPoint(tessFace->GetNodes()[k].Position())), 30.0, 0.3);
    ++faces;
  }
  EXPECT_GT(faces, 0);
}

// A ring turned from an ellipse, of no canonical kind, drawn at two sizes ten times apart: read from
// a file, the smaller part takes the small scale. Its lowest and highest bands, not side by side, make
// one torus-like fillet at both sizes, as wide as the ring: the curvatures of their first nodes lie
// apart by less than the inverse of the scale, and both grow tenfold with the smaller drawing, as
// that inverse does. Only the faces on the ring's own surfaces are taken.
TEST(Revolutes, TwoBandsOfATurnedEllipseAreOneFilletAtEitherScale)
{
  constexpr double kBand = std::numbers::pi / 9.0;
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("VyrDrilledHolesRing-" + std::to_string(::getpid()) + ".step"))
                               .string();
  for (const double factor : {10.0, 1.0})
  {
    SCOPED_TRACE(factor);
    const double distance = 2.0 * factor, a = factor, b = 0.5 * factor;
    ASSERT_EQ(VyrStepWriter::Write(file.c_str(),
                                   VyrBodyBuilder::EllipticRing(distance, a, b, 0.0, 3.0 * kBand, 3).Get()),
              S_OK);
    VyrBody_var body;
    std::string message;
    ASSERT_EQ(VyrStepReader::Read(file.c_str(), body, &message), S_OK) << message;
    std::filesystem::remove(file);
    BuiltPart part = BuiltPart::FromBody(body, 0.1 * factor);
    ASSERT_TRUE(SUCCEEDED(part.built));
    VyrQelTopManager* manager = part.Manager();
    EXPECT_EQ(VyrTolerance::ConvertScaleCategoryToScale(manager->GetTessSupport()->GetScale()), 0.1 * factor);

    const double margin = 1e-3 * b;
    VyrQelTopSkin skin(part.Algorithms(), 1);
    int bands[2] = {0, 0};
    for (const int band : {0, 1})
      for (VyrQelTopFace* face : FacesWhere(manager, [&](const VyrMathPoint& p) {
             return band == 0 ? p[2] < b * std::sin(kBand) + margin
                              : p[2] > b * std::sin(2.0 * kBand) - margin;
           }))
        if (face->GetVyrFace())
        {
          skin.AddFace(face);
          ++bands[band];
        }
    ASSERT_GT(bands[0], 0);
    ASSERT_GT(bands[1], 0);

    Revolute::RevoluteType type = Revolute::RevoluteNone;
    unsigned char valid = 0;
    double point[3], direction[3], minimum = 0.0, maximum = 0.0;
    ASSERT_EQ(Revolute::CheckRevoluteValidity(part.Algorithms(), 0x10, 0, &skin, type, valid, point,
                                              direction, minimum, maximum, 0),
              S_OK);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(type, Revolute::RevoluteFillet);
    EXPECT_NEAR(std::fabs(VyrMathVector(direction).Normalized()[2]), 1.0, 1e-3);
    EXPECT_NEAR(std::hypot(point[0], point[1]), 0.0, 0.01 * factor);
    EXPECT_NEAR(minimum, 2.0 * (distance + a * std::cos(3.0 * kBand)), 0.01 * factor);
    EXPECT_NEAR(maximum, 2.0 * (distance + a), 0.01 * factor);
  }
}

// A mesh rule that takes every hole makes the Ø10 through hole one domain between its two rims,
// with a seam of two constrained vertices, one on each rim, on one meridian of the axis (a topology
// of the first version constrains its seams).
// The tip of the blind hole's drill point is the one sharp tip of the block: only the cone's two seams
// meet there. Once both seams are inside one domain the tip stays, an active isolated vertex of that
// domain, and neither the ends of the seams nor the concatenation of edges take it away; it used to
// go with its last seam, so the mesh had no node at the tip.
TEST(DrilledHoles, ADrillPointsTipStaysInItsDomainOnceBothSeamsGo)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const VyrMathVector tip(kBlindX, kHoleY, kHeight - 8.0 - 3.0 / std::tan(59.0 * std::numbers::pi / 180.0));
  VyrQelTopVertex* sharp = nullptr;
  int sharpTips = 0;
  for (VyrQelTopVertex* vertex = part.Manager()->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    if (vertex->IsSharpTip())
    {
      ++sharpTips;
      sharp = vertex;
    }
  ASSERT_EQ(sharpTips, 1);
  double xyz[3];
  sharp->GetCoor(xyz);
  EXPECT_LT((VyrMathVector(xyz) - tip).Norm(), 1e-6);

  VyrQelTopModifier* modifier = part.Algorithms()->GetModifier();
  VyrQelListOfTopologicalObject seams;
  sharp->GetConnected(VyrQelTopologicalDimension::Edge, seams, 3, 0);
  ASSERT_EQ(seams.Size(), 2);
  for (VyrQelTopEdge* seam : VyrTyped<VyrQelTopEdge>(seams))
  {
    VyrQelTopDomain* domain = nullptr;
    EXPECT_TRUE(SUCCEEDED(modifier->InactivateEdge(seam, domain, 0, 1, nullptr)));
  }
  EXPECT_EQ(sharp->GetDegree(0), 0);
  EXPECT_TRUE(sharp->IsActive());
  EXPECT_TRUE(sharp->IsIsolatedInADomain());
  for (VyrQelTopEdge* seam : VyrTyped<VyrQelTopEdge>(seams))
    EXPECT_EQ(modifier->InactivateEdgeExtremities(seam, nullptr, 1, 1, 0), S_OK);
  int concatenated = 0;
  EXPECT_EQ(modifier->ConcateEdge(std::numbers::pi, 0.0, concatenated, -1.0, 1, 0, 0, nullptr), S_OK);
  EXPECT_TRUE(sharp->IsActive());
  EXPECT_TRUE(sharp->IsIsolatedInADomain());
  EXPECT_TRUE(TopologyIsSound(*part.Manager()));
}

TEST(DrilledHoles, AMeshRuleGivesAThroughHoleItsDomainAndASeam)
{
  VyrMetaClass::LateType("VyrQelStMesh3DHoleRule", "VyrQelTopRuleSuppress3DHole");
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMesh3DHoleRule", rule), S_OK);
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(VyrQelShape3DHole);
  const unsigned char both[2] = {1, 1};
  const double range[2] = {0.0, 20.0};
  selection->SetParameterRange(0, both, range);
  rule->SetSelection(selection.Get());
  rules->AddRule(rule);
  rule->Release();
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  part.Manager()->SetTopologyVersion(0);
  ASSERT_EQ(VyrQelTopFeatureServices::Process3DHoles(part.Algorithms()), S_OK);

  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_TRUE(holes.count(10));
  VyrQelTopFeature* element = nullptr;
  ASSERT_EQ(holes.at(10)->GetElementaryFeature(0, element), S_OK);
  const std::vector<VyrQelTopFace*> faces = FacesOf(part.Algorithms(), element);
  ASSERT_FALSE(faces.empty());
  VyrQelTopDomain* domain = faces[0]->GetIemeDomain(0);
  ASSERT_TRUE(domain);
  for (const VyrQelTopFace* face : faces)
    EXPECT_EQ(face->GetIemeDomain(0), domain);
  EXPECT_EQ(domain->GetNumberOfActiveContour(), 2);
  VyrQelListOfTopologicalObject vertices;
  domain->GetVertices(vertices);
  std::vector<VyrMathVector> seam;
  for (VyrQelTopologicalObject* object : vertices)
    if (object && object->IsActive() && object->IsConstraint())
    {
      double xyz[3];
      static_cast<VyrQelTopVertex*>(object)->GetCurrentCoor(xyz);
      seam.emplace_back(xyz);
    }
  // The rims' own vertices lie where the faces of the cylinder meet, on meridians of both rims: the
  // seam takes them and cuts nothing. Each constrained vertex has its partner on the other rim.
  ASSERT_GE(seam.size(), 2u);
  const auto radial = [](const VyrMathVector& p) {
    return VyrMathVector(p[0] - kThroughX, p[1] - kHoleY, 0.0).Normalized();
  };
  for (const VyrMathVector& p : seam)
  {
    bool partner = false;
    for (const VyrMathVector& q : seam)
      partner = partner || (std::fabs(std::fabs(p[2] - q[2]) - kHeight) < 1e-6 && radial(p) * radial(q) > 1.0 - 1e-4);
    EXPECT_TRUE(partner);
  }
  part.topology->SetRulesSet(nullptr);
  EXPECT_TRUE(TopologyIsSound(*part.Manager()));
}

// The summit beyond a hole's two rims, the faces one at a time in their own groups: the faces of the
// cylinder join across its seams, those of the block across their edges, and the block's faces are
// the summit; blocked at one rim only, everything joins and nothing is a summit.
TEST(DrilledHoles, TheSummitBeyondAHolesRimsIsTheRestOfTheBlock)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
  const auto holes = HolesByX(*features);
  ASSERT_TRUE(holes.count(10));
  VyrQelTopFeature* element = nullptr;
  ASSERT_EQ(holes.at(10)->GetElementaryFeature(0, element), S_OK);
  const std::vector<VyrQelTopFace*> cylinder = FacesOf(part.Algorithms(), element);
  ASSERT_FALSE(cylinder.empty());
  VyrQelTopSkin skin(part.Algorithms(), 1);
  for (VyrQelTopFace* face : cylinder)
    skin.AddFace(face);
  VyrQelListOfTopologicalObject rims;
  for (VyrQelTopWire* wire : holes.at(10)->GetBoundaryWires())
    for (VyrQelTopologicalObject* edge : wire->GetEdges())
      rims.Append(edge);
  ASSERT_GT(rims.Size(), 0);

  VyrQelListOfTopologicalObject edges;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    edges.Append(edge);
  std::vector<std::unique_ptr<VyrQelListOfTopologicalObject>> lists;
  VyrQelMapUIntToPtr groups;
  unsigned int number = 0;
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
  {
    lists.push_back(std::make_unique<VyrQelListOfTopologicalObject>());
    lists.back()->Append(face);
    groups.Add(number++, lists.back().get());
  }
  const int faceCount = part.Manager()->GetNumberOfFace();
  ASSERT_EQ(static_cast<int>(number), faceCount);

  auto* work = static_cast<VyrQelTopFeatureWork*>(features->CreateFeature(VyrQelTopFeatureTypeWork));
  ASSERT_TRUE(work);
  unsigned char computed = 0;
  ASSERT_EQ(work->Compute3DSummit(&skin, rims, edges, groups, computed), S_OK);
  ASSERT_EQ(computed, 1);
  VyrQelTopSkin* summit = work->GetSummitSkin();
  ASSERT_TRUE(summit);
  EXPECT_EQ(summit->GetNbFaces(), faceCount - static_cast<int>(cylinder.size()));
  for (const VyrQelTopFace* face : cylinder)
    EXPECT_LT(summit->IsIn(face), 0);

  // The copies of the groups are the search's own: the caller's lists still hold one face each.
  for (const auto& list : lists)
    EXPECT_EQ(list->Size(), 1);
  // Blocked at one rim only, the block reaches the cylinder across the other: the seed's group is
  // the whole topology, which is no summit.
  VyrQelListOfTopologicalObject oneRim;
  for (VyrQelTopologicalObject* edge : holes.at(10)->GetBoundaryWires()[0]->GetEdges())
    oneRim.Append(edge);
  auto* other = static_cast<VyrQelTopFeatureWork*>(features->CreateFeature(VyrQelTopFeatureTypeWork));
  ASSERT_TRUE(other);
  ASSERT_EQ(other->Compute3DSummit(&skin, oneRim, edges, groups, computed), S_OK);
  EXPECT_EQ(computed, 0);
  VyrQelTopFeature* created[2] = {other, work};
  for (VyrQelTopFeature*& feature : created)
    features->DeleteFeature(feature);
  EXPECT_TRUE(TopologyIsSound(*part.Manager()));
}

// The recognition rule registers the Ø10 through hole that a mesh rule [9, 11) takes, on its one
// domain between two rims, with its diameter and one corner flag, and records it in the stream.
// A topology without hole features (as replayed) registers the streamed hole again on the same
// domain without a second record; without a mesh rule nothing is registered.
TEST(ThreeDHoleRule, RegistersTheHoleThatAMeshRuleTakesAndReplaysItFromTheStream)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  VyrQelRulesSet_var rules;
  std::map<int, VyrQelTopFeature3DHole*> holes;
  std::vector<VyrQelTopFace*> faces;
  std::vector<VyrQelTopDomain*> domains;
  ASSERT_NO_FATAL_FAILURE(ProcessTheThroughHole(part, rules, holes, faces, domains));
  const std::vector<int> expected = {static_cast<int>(domains[0]->GetTag())};

  EXPECT_EQ(RunRecognitionRule(part, 1), S_FALSE);
  ASSERT_EQ(RunRecognitionRule(part, 2), S_OK);
  const auto check = [&](const VyrQelGeometricFeature* feature) {
    double pair[2] = {0.0, 0.0};
    ASSERT_EQ(feature->GetGeometricParameter(0, pair), S_OK);
    EXPECT_NEAR(pair[0], 10.0, 0.05);
    EXPECT_NEAR(pair[1], 10.0, 0.05);
    EXPECT_EQ(FirstSupports(feature), expected);
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint corners;
    ASSERT_EQ(feature->GetPoints(points, corners, 0), S_OK);
    EXPECT_EQ(points.Size(), 0);
    EXPECT_EQ(corners.Size(), 1);  // one cylindrical domain
  };
  VyrQelList<VyrQelGeometricFeature> registered;
  rules->GetGeometricFeatures(registered, VyrQelShape3DHole);
  ASSERT_EQ(registered.Size(), 1);
  check(registered[0]);
  VyrQelList<VyrQelGeometricFeature> streamed;
  part.Manager()->GetStreamedGeometricFeatures(VyrQelShape3DHole, streamed);
  ASSERT_EQ(streamed.Size(), 1);
  std::vector<int> faceTags;
  for (const VyrQelTopFace* face : faces)
    faceTags.push_back(static_cast<int>(face->GetTag()));
  std::vector<int> recorded = FirstSupports(streamed[0]);
  std::sort(faceTags.begin(), faceTags.end());
  std::sort(recorded.begin(), recorded.end());
  EXPECT_EQ(recorded, faceTags);

  // As on a replayed topology: no hole feature, a fresh rule set.
  ASSERT_EQ(part.Algorithms()->GetFeatureManager()->DeleteAllFeatures(), S_OK);
  VyrQelRulesSet_var replayed;
  replayed.Attach(new VyrQelRulesSet);
  AddMeshRule(*replayed, 9.0, 11.0);
  ASSERT_EQ(part.topology->SetRulesSet(replayed.Get()), S_OK);
  ASSERT_EQ(RunRecognitionRule(part, 3), S_OK);
  VyrQelList<VyrQelGeometricFeature> again;
  replayed->GetGeometricFeatures(again, VyrQelShape3DHole);
  ASSERT_EQ(again.Size(), 1);
  check(again[0]);
  VyrQelList<VyrQelGeometricFeature> records;
  part.Manager()->GetStreamedGeometricFeatures(VyrQelShape3DHole, records);
  EXPECT_EQ(records.Size(), 1);

  VyrQelRulesSet_var empty;
  empty.Attach(new VyrQelRulesSet);
  ASSERT_EQ(part.topology->SetRulesSet(empty.Get()), S_OK);
  EXPECT_EQ(RunRecognitionRule(part, 2), S_OK);
  VyrQelList<VyrQelGeometricFeature> none;
  empty->GetGeometricFeatures(none, VyrQelShape3DHole);
  EXPECT_EQ(none.Size(), 0);
  part.topology->SetRulesSet(nullptr);
  EXPECT_TRUE(TopologyIsSound(*part.Manager()));
}

// A domain of the hole that already carries a feature of the rule set is left to it; the hole's
// other domains are still registered.
TEST(ThreeDHoleRule, ADomainThatHasAFeatureIsSkippedAndTheNextOnesKept)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_TRUE(holes.count(10));
  const std::vector<VyrQelTopDomain*> domains = DomainsOf(FacesOf(part.Algorithms(), holes.at(10)));
  ASSERT_GE(domains.size(), 2u);

  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddMeshRule(*rules, 9.0, 11.0);
  auto* taken = new VyrQelGeometricFeature();
  taken->SetShape(VyrQelShape3DHole);
  VyrRawCollint first, none;
  first.Append(static_cast<int>(domains[0]->GetTag()));
  ASSERT_EQ(taken->SetSupports(first, none, nullptr, 0), S_OK);
  ASSERT_EQ(rules->AddGeometricFeature(taken), S_OK);
  taken->Release();
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);

  ASSERT_EQ(RunRecognitionRule(part, 2), S_OK);
  VyrQelList<VyrQelGeometricFeature> registered;
  rules->GetGeometricFeatures(registered, VyrQelShape3DHole);
  ASSERT_EQ(registered.Size(), 2);
  std::vector<int> expected;
  for (std::size_t k = 1; k < domains.size(); ++k)
    expected.push_back(static_cast<int>(domains[k]->GetTag()));
  EXPECT_EQ(FirstSupports(registered[1]), expected);
  part.topology->SetRulesSet(nullptr);
}

// The emptiness test reads the hole's own components: a hole skin without algorithms is refused
// before anything is measured.
TEST(DrilledHoles, AnEmptyHoleTestNeedsTheHoleSkinsAlgorithms)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_TRUE(holes.count(46));
  VyrQelTopFeature* element = nullptr;
  ASSERT_EQ(holes.at(46)->GetElementaryFeature(1, element), S_OK);
  double point[3], direction[3];
  holes.at(46)->GetAxis(point, direction);
  VyrQelTopSkin orphan(nullptr, 1);
  unsigned char empty = 0;
  EXPECT_EQ(VyrQelTopFeature3DHole::IsEmptyHole(&orphan, static_cast<Revolute*>(element), point, direction, empty),
            E_UNEXPECTED);
  EXPECT_EQ(empty, 1);
}

// The rims of the Ø10 through hole are circles that reading cut in two halves, joined at the ends of
// the wall's seams. While the halves stand apart a rim is no washer rim; once the seams and the rim
// vertices are inactivated each rim is one closed edge of two components: a circle of radius 5 (its
// length is that of both halves) whose washer side is the block's face around it, not the wall.
TEST(DrilledHoles, TheThroughHolesJoinedRimsCanCarryAWasherOnTheBlocksFaces)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_TRUE(holes.count(10));
  const VyrQelList<VyrQelTopWire>& rims = holes.at(10)->GetBoundaryWires();
  ASSERT_EQ(rims.Size(), 2);
  const std::vector<VyrQelTopFace*> wall = FacesOf(part.Algorithms(), holes.at(10));
  const auto onWall = [&wall](const VyrQelTopFace* face) {
    return std::find(wall.begin(), wall.end(), face) != wall.end();
  };
  struct Answer
  {
    unsigned char valid = 0;
    VyrQelTopEdge* edge = nullptr;
    VyrQelTopDomain* domain = nullptr;
    double radius = 0.0;
  };
  const auto ask = [](const VyrQelTopWire* rim) {
    Answer answer;
    EXPECT_EQ(VyrQelTopFeatureServices::IsValidForWasher(rim, 0.01, answer.valid, answer.edge, answer.domain,
                                                          answer.radius),
              S_OK);
    return answer;
  };
  for (const VyrQelTopWire* rim : rims)
    EXPECT_EQ(ask(rim).valid, 0);

  // The seams: edges between two faces of the wall; then the rim vertices at their ends.
  std::vector<VyrQelTopEdge*> seams;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    bool inside = edge->IsActive() && edge->GetFirstUse();
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && inside; use = use->GetNextRadial())
      inside = onWall(use->GetFace());
    if (inside)
      seams.push_back(edge);
  }
  ASSERT_FALSE(seams.empty());
  VyrQelTopModifier* modifier = part.Algorithms()->GetModifier();
  std::vector<VyrQelTopVertex*> ends;
  for (VyrQelTopEdge* seam : seams)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    seam->GetCurrentVertices(a, b);
    ends.push_back(a);
    ends.push_back(b);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(modifier->InactivateEdge(seam, merged, 0, 0, nullptr), S_OK);
  }
  // One vertex a rim joins its halves; the other is then the closed edge's own vertex and stays.
  int joins = 0;
  for (VyrQelTopVertex* end : ends)
  {
    VyrQelTopEdgeWire* joined = nullptr;
    joins += modifier->InactivateVertex(end, joined, 1, nullptr) == S_OK ? 1 : 0;
  }
  EXPECT_EQ(joins, 2);

  for (const VyrQelTopWire* rim : rims)
  {
    const Answer answer = ask(rim);
    EXPECT_EQ(answer.valid, 1);
    ASSERT_NE(answer.edge, nullptr);
    EXPECT_EQ(answer.edge->GetNumberOfComponents(), 2);
    EXPECT_NEAR(answer.radius, 5.0, 0.05);
    ASSERT_NE(answer.domain, nullptr);
    ASSERT_GE(answer.domain->GetNumberOfFaces(1), 1);
    const VyrQelTopFace* face = answer.domain->GetIemeFace(0);
    EXPECT_TRUE(face->IsPlane(0.001));
    EXPECT_FALSE(onWall(face));
  }
  Answer none;
  none.valid = 1;
  none.radius = 1.0;
  EXPECT_EQ(VyrQelTopFeatureServices::IsValidForWasher(nullptr, 0.01, none.valid, none.edge, none.domain, none.radius),
            E_INVALIDARG);
  EXPECT_EQ(none.valid, 0);
  EXPECT_EQ(none.radius, 0.0);
  EXPECT_TRUE(TopologyIsSound(*part.Manager()));
}

// A mesh rule asking for rows offers the first edge of each main rim of the Ø10 through hole as a
// washer. Once the hole is one domain between its rims, each rim is one closed edge on the block's
// face and the hole: both are washers, each added with the hole's domain after the hole's own
// domain; the diameters stay the hole's, and the stream record holds the hole's faces and the two
// rims' first edges. Without rows the feature holds the hole's domain alone.
TEST(ThreeDHoleRule, WithRowsTheRimsThatCarryAWasherComeWithTheHolesDomain)
{
  for (const bool withRows : {true, false})
  {
    SCOPED_TRACE(withRows ? "with rows" : "without rows");
    BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_EQ(Recognise3DHoles(part), S_OK);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    AddMeshRule(*rules, 9.0, 11.0);
    VyrQelList<VyrIQelRule> meshRules;
    VyrQelRuleFilter filter;
    filter.Type = "VyrQelStMesh3DHoleRule";
    rules->GetRules(meshRules, filter);
    ASSERT_EQ(meshRules.Size(), 1);
    const int rows = 2;
    ASSERT_EQ(meshRules[0]->SetParameter("NbRows", 1, &rows), S_OK);
    ASSERT_EQ(meshRules[0]->SetSwitchPosition("NbRows", withRows ? 1 : 0), S_OK);
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    part.Manager()->SetTopologyVersion(0);
    ASSERT_EQ(VyrQelTopFeatureServices::Process3DHoles(part.Algorithms()), S_OK);
    const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
    ASSERT_TRUE(holes.count(10));
    const std::vector<VyrQelTopFace*> faces = FacesOf(part.Algorithms(), holes.at(10));
    const std::vector<VyrQelTopDomain*> domains = DomainsOf(faces);
    ASSERT_EQ(domains.size(), 1u);
    const int hole = static_cast<int>(domains[0]->GetTag());
    std::vector<int> expectedRecord;
    for (const VyrQelTopFace* face : faces)
      expectedRecord.push_back(static_cast<int>(face->GetTag()));

    ASSERT_EQ(RunRecognitionRule(part, 2), S_OK);
    VyrQelList<VyrQelGeometricFeature> registered;
    rules->GetGeometricFeatures(registered, VyrQelShape3DHole);
    ASSERT_EQ(registered.Size(), 1);
    const std::vector<int> supports = FirstSupports(registered[0]);
    if (withRows)
    {
      ASSERT_EQ(supports.size(), 5u);
      EXPECT_EQ(supports[0], hole);
      std::set<int> washers;
      for (std::size_t k : {1u, 3u})
      {
        auto* washer = static_cast<VyrQelTopEdge*>(
            part.Manager()->GetObjectFromStreamNumber(static_cast<std::uint32_t>(supports[k])));
        ASSERT_NE(washer, nullptr);
        EXPECT_TRUE(washer->IsActive());
        EXPECT_NEAR(washer->GetLengthOnTess(), 10.0 * M_PI, 0.02 * 10.0 * M_PI);
        EXPECT_EQ(supports[k + 1], hole);
        washers.insert(supports[k]);
      }
      EXPECT_EQ(washers.size(), 2u);
      for (const VyrQelTopWire* rim : holes.at(10)->GetBoundaryWires())
        expectedRecord.push_back(static_cast<int>(static_cast<VyrQelTopEdge*>(rim->GetEdges().GetAt(0))->GetTag()));
    }
    else
    {
      EXPECT_EQ(supports, std::vector<int>{hole});
    }
    double pair[2] = {0.0, 0.0};
    ASSERT_EQ(registered[0]->GetGeometricParameter(0, pair), S_OK);
    EXPECT_NEAR(pair[0], 10.0, 0.05);
    EXPECT_NEAR(pair[1], 10.0, 0.05);
    VyrQelList<VyrQelGeometricFeature> streamed;
    part.Manager()->GetStreamedGeometricFeatures(VyrQelShape3DHole, streamed);
    ASSERT_EQ(streamed.Size(), 1);
    std::vector<int> recorded = FirstSupports(streamed[0]);
    std::sort(recorded.begin(), recorded.end());
    std::sort(expectedRecord.begin(), expectedRecord.end());
    EXPECT_EQ(recorded, expectedRecord);
    part.topology->SetRulesSet(nullptr);
    EXPECT_TRUE(TopologyIsSound(*part.Manager()));
  }
}

// A washer candidate that is no washer (a straight edge of the block, named after the rims) is left
// out of the feature and, as nothing was recorded yet, out of the hole's record too; the rims stay.
TEST(ThreeDHoleRule, ACandidateThatIsNoWasherIsLeftOutOfTheFeatureAndOfTheRecord)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  VyrQelRulesSet_var rules;
  std::map<int, VyrQelTopFeature3DHole*> holes;
  std::vector<VyrQelTopFace*> faces;
  std::vector<VyrQelTopDomain*> domains;
  ASSERT_NO_FATAL_FAILURE(ProcessTheThroughHole(part, rules, holes, faces, domains));
  VyrRawCollint tags;
  for (const VyrQelTopFace* face : faces)
    tags.Append(static_cast<int>(face->GetTag()));
  std::set<int> rims;
  for (const VyrQelTopWire* rim : holes.at(10)->GetBoundaryWires())
  {
    const int tag = static_cast<int>(static_cast<VyrQelTopEdge*>(rim->GetEdges().GetAt(0))->GetTag());
    rims.insert(tag);
    tags.Append(tag);
  }
  ASSERT_EQ(rims.size(), 2u);
  VyrQelTopEdge* straight = nullptr;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge && !straight;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && start && end && start != end && !rims.count(static_cast<int>(edge->GetTag())))
      straight = edge;
  }
  ASSERT_NE(straight, nullptr);
  tags.Append(static_cast<int>(straight->GetTag()));

  VyrIQelRule* created = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognize3DHole", created), S_OK);
  auto* rule = dynamic_cast<VyrEQelTopRuleRecognize3DHole*>(created);
  ASSERT_NE(rule, nullptr);
  VyrQelGeometricFeature* feature =
      rule->CreateGeometricFeature(part.Algorithms(), rules.Get(), holes.at(10), VyrQelShape3DHole, tags);
  ASSERT_NE(feature, nullptr);
  const std::vector<int> supports = FirstSupports(feature);
  const int hole = static_cast<int>(domains[0]->GetTag());
  // The hole's domain, then each rim's washer edge with the hole's domain beside it; nothing of the
  // straight edge.
  ASSERT_EQ(supports.size(), 5u);
  EXPECT_EQ(supports[0], hole);
  for (std::size_t k : {1u, 3u})
  {
    auto* washer = static_cast<VyrQelTopEdge*>(
        part.Manager()->GetObjectFromStreamNumber(static_cast<std::uint32_t>(supports[k])));
    ASSERT_NE(washer, nullptr);
    EXPECT_NE(washer, straight);
    EXPECT_NEAR(washer->GetLengthOnTess(), 10.0 * M_PI, 0.02 * 10.0 * M_PI);
    EXPECT_EQ(supports[k + 1], hole);
  }
  EXPECT_NE(supports[1], supports[3]);
  feature->Release();

  VyrQelList<VyrQelGeometricFeature> streamed;
  part.Manager()->GetStreamedGeometricFeatures(VyrQelShape3DHole, streamed);
  ASSERT_EQ(streamed.Size(), 1);
  std::vector<int> recorded = FirstSupports(streamed[0]);
  std::vector<int> expected(tags.begin(), tags.end() - 1);
  std::sort(recorded.begin(), recorded.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(recorded, expected);
  created->Release();
  part.topology->SetRulesSet(nullptr);
  EXPECT_TRUE(TopologyIsSound(*part.Manager()));
}

// Two revolutes joined into a hybrid revolute: it lists both, takes the given axis and diameters and
// the kind the mode asks for (mode 0 the first's, or the second's when the first is a flat ring;
// mode 1 the first's; another mode none), and stands in the list in the first one's last place. A
// third revolute joins the hybrid itself and sets its diameters.
TEST(DrilledHoles, RevolutesJoinIntoOneHybridRevoluteOfTheKindTheModeAsks)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  VyrQelTopFeatureManager* manager = part.Algorithms()->GetFeatureManager();
  Revolute* ring = nullptr;
  std::vector<Revolute*> walls;
  for (VyrQelTopFeature* feature : Chain(*manager, VyrQelTopFeatureTypeRevolute))
  {
    auto* revolute = static_cast<Revolute*>(feature);
    if (revolute->GetType() == Revolute::RevoluteAnnulus)
      ring = ring ? ring : revolute;
    else if (revolute->GetType() == Revolute::RevoluteCylinder || revolute->GetType() == Revolute::RevoluteCone)
      walls.push_back(revolute);
  }
  ASSERT_NE(ring, nullptr);  // the counterbore's step
  ASSERT_GE(walls.size(), 2u);
  const double point[3] = {1.0, 2.0, 3.0};
  const double direction[3] = {0.0, 0.0, 1.0};

  VyrQelTopFeature* none = nullptr;
  VyrQelList<VyrQelTopFeature> list;
  EXPECT_EQ(VyrQelTopFeatureServices::CreateUpdateHybridRevolute(nullptr, none, walls[0], list, point, direction,
                                                                 1.0, 2.0, 0),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelTopFeatureServices::CreateUpdateHybridRevolute(manager, none, walls[0], list, point, direction,
                                                                 1.0, 2.0, 0),
            E_INVALIDARG);

  struct Case
  {
    Revolute* first;
    int mode;
    Revolute::RevoluteType type;
  };
  for (const Case& c : {Case{ring, 0, walls[0]->GetType()}, Case{walls[1], 0, walls[1]->GetType()},
                        Case{ring, 1, Revolute::RevoluteAnnulus}, Case{walls[1], 2, Revolute::RevoluteNone}})
  {
    SCOPED_TRACE(c.mode);
    VyrQelList<VyrQelTopFeature> features;
    features.Append(c.first);
    features.Append(walls[0]);
    features.Append(c.first);
    VyrQelTopFeature* revolute = c.first;
    ASSERT_EQ(VyrQelTopFeatureServices::CreateUpdateHybridRevolute(manager, revolute, walls[0], features, point,
                                                                   direction, 6.0, 16.0, c.mode),
              S_OK);
    ASSERT_NE(revolute, c.first);
    ASSERT_EQ(revolute->GetFeatureType(), VyrQelTopFeatureTypeHybridRevolute);
    auto* hybrid = static_cast<VyrQelTopFeatureHybridRevolute*>(revolute);
    ASSERT_EQ(hybrid->GetRevolutes().Size(), 2);
    EXPECT_EQ(hybrid->GetRevolutes()[0], c.first);
    EXPECT_EQ(hybrid->GetRevolutes()[1], walls[0]);
    EXPECT_EQ(hybrid->GetType(), c.type);
    double at[3];
    double along[3];
    ASSERT_EQ(hybrid->GetAxis(at, along), S_OK);
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_DOUBLE_EQ(at[k], point[k]);
      EXPECT_DOUBLE_EQ(along[k], direction[k]);
    }
    double minimum = 0.0;
    double maximum = 0.0;
    hybrid->GetDiameters(minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum, 6.0);
    EXPECT_DOUBLE_EQ(maximum, 16.0);
    ASSERT_EQ(features.Size(), 3);
    EXPECT_EQ(features[0], c.first);
    EXPECT_EQ(features[1], walls[0]);
    EXPECT_EQ(features[2], revolute);

    // A third revolute joins the hybrid, which keeps its place.
    Revolute* third = walls.size() > 2 ? walls[2] : ring;
    ASSERT_EQ(VyrQelTopFeatureServices::CreateUpdateHybridRevolute(manager, revolute, third, features, point,
                                                                   direction, 5.0, 20.0, c.mode),
              S_OK);
    EXPECT_EQ(revolute, hybrid);
    EXPECT_EQ(hybrid->GetRevolutes().Size(), third == c.first ? 2 : 3);
    hybrid->GetDiameters(minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum, 5.0);
    EXPECT_DOUBLE_EQ(maximum, 20.0);
    EXPECT_EQ(features.Size(), 3);
  }
}

// A hybrid revolute whose base skin was removed gets a new one when it takes a revolute, holding
// that revolute's faces.
TEST(DrilledHoles, AHybridRevoluteWithoutBaseSkinTakesTheFacesInANewOne)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  VyrQelTopFeatureManager* manager = part.Algorithms()->GetFeatureManager();
  std::vector<Revolute*> revolutes;
  for (VyrQelTopFeature* feature : Chain(*manager, VyrQelTopFeatureTypeRevolute))
    revolutes.push_back(static_cast<Revolute*>(feature));
  ASSERT_GE(revolutes.size(), 3u);
  const double point[3] = {0.0, 0.0, 0.0};
  const double direction[3] = {0.0, 0.0, 1.0};
  VyrQelList<VyrQelTopFeature> features;
  features.Append(revolutes[0]);
  VyrQelTopFeature* merged = revolutes[0];
  ASSERT_EQ(VyrQelTopFeatureServices::CreateUpdateHybridRevolute(manager, merged, revolutes[1], features,
                                                                 point, direction, 1.0, 2.0, 0),
            S_OK);
  auto* hybrid = static_cast<VyrQelTopFeatureHybridRevolute*>(merged);
  ASSERT_NE(hybrid->GetSummitSkin(), nullptr);
  hybrid->RemoveBaseSkin();
  ASSERT_EQ(hybrid->GetBaseSkin(), nullptr);

  ASSERT_EQ(hybrid->AddRevolute(revolutes[2]), S_OK);
  ASSERT_NE(hybrid->GetBaseSkin(), nullptr);
  VyrQelTopSkin faces(part.Algorithms(), 1);
  ASSERT_EQ(revolutes[2]->GetAllFaces(&faces), S_OK);
  ASSERT_GT(faces.GetNbFaces(), 0);
  EXPECT_EQ(hybrid->GetBaseSkin()->GetNbFaces(), faces.GetNbFaces());
  for (int k = 0; k < faces.GetNbFaces(); ++k)
    EXPECT_TRUE(hybrid->IsIn(faces.GetFace(k)));
}

// Each revolute of a hole has a rim around the hole's axis, and none around a parallel axis beside
// the hole; an axis without direction takes any rim.
TEST(DrilledHoles, ARevolutesRimLiesAroundItsHolesAxisOnly)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_EQ(holes.size(), 3u);
  for (const auto& [x, hole] : holes)
  {
    SCOPED_TRACE(x);
    double point[3], direction[3];
    hole->GetAxis(point, direction);
    const double beside[3] = {point[0], point[1] + 12.0, point[2]};
    const double none[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < hole->GetNbElementaryFeatures(); ++i)
    {
      SCOPED_TRACE(i);
      VyrQelTopFeature* element = nullptr;
      ASSERT_EQ(hole->GetElementaryFeature(i, element), S_OK);
      auto* revolute = static_cast<Revolute*>(element);
      ASSERT_GT(revolute->GetBoundaryWires().Size(), 0);
      unsigned char has = 7;
      EXPECT_EQ(VyrQelTopFeature3DHole::HasAMainBoundary(revolute, point, direction, has), S_OK);
      EXPECT_EQ(has, 1);
      EXPECT_EQ(VyrQelTopFeature3DHole::HasAMainBoundary(revolute, beside, direction, has), S_OK);
      EXPECT_EQ(has, 0);
      EXPECT_EQ(VyrQelTopFeature3DHole::HasAMainBoundary(revolute, beside, none, has), S_OK);
      EXPECT_EQ(has, 1);
    }
  }
  unsigned char has = 7;
  const double point[3] = {0.0, 0.0, 0.0};
  EXPECT_EQ(VyrQelTopFeature3DHole::HasAMainBoundary(nullptr, point, point, has), E_INVALIDARG);
}

// The rules of one type run alone on the topology: the recognition rule of 3D holes, put in the set
// beside the mesh rule that takes the Ø10 through hole, registers that hole once, and once again
// after the features were forgotten; a filter that takes no rule only forgets them. Without filter,
// or on a topology without rules set, nothing runs.
TEST(ThreeDHoleRule, TheRulesOfOneTypeRunAloneAndMayForgetTheFeaturesFirst)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  auto* topology = dynamic_cast<VyrQelExtITopology*>(part.topology);
  ASSERT_NE(topology, nullptr);
  VyrQelRuleFilter recognition;
  recognition.Type = "VyrQelTopRuleRecognize3DHole";
  EXPECT_EQ(topology->RunRulesType(&recognition, static_cast<VyrQelRuleProcessPhase>(2), true), E_FAIL);

  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddMeshRule(*rules, 9.0, 11.0);
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognize3DHole", rule), S_OK);
  rule->SetActivity(1);
  rules->AddRule(rule);
  rule->Release();
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  part.Manager()->SetTopologyVersion(0);
  ASSERT_EQ(VyrQelTopFeatureServices::Process3DHoles(part.Algorithms()), S_OK);
  const auto registered = [&rules] {
    VyrQelList<VyrQelGeometricFeature> features;
    rules->GetGeometricFeatures(features, VyrQelShape3DHole);
    return features.Size();
  };

  EXPECT_EQ(topology->RunRulesType(nullptr, static_cast<VyrQelRuleProcessPhase>(2), true), E_FAIL);
  for (int run = 0; run < 2; ++run)
  {
    SCOPED_TRACE(run);
    ASSERT_EQ(topology->RunRulesType(&recognition, static_cast<VyrQelRuleProcessPhase>(2), true), S_OK);
    EXPECT_EQ(registered(), 1);
    EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 1);
  }
  VyrQelRuleFilter none;
  none.Type = "VyrQelTopRuleRecognizeDart";
  ASSERT_EQ(topology->RunRulesType(&none, static_cast<VyrQelRuleProcessPhase>(2), false), S_OK);
  EXPECT_EQ(registered(), 1);
  ASSERT_EQ(topology->RunRulesType(&none, static_cast<VyrQelRuleProcessPhase>(2), true), S_OK);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 0);
}

// A candidate hole whose faces fall apart in two pieces, the through hole's cylinder and the blind
// hole's, keeps the piece at its first main rim: the through hole's cylinder, with both its rims.
TEST(DrilledHoles, ACandidateInTwoPiecesKeepsThePieceAtItsMainRim)
{
  BuiltPart part = BuiltPart::FromBody(DrilledBlock(), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_TRUE(holes.count(10) && holes.count(28));
  VyrQelTopFeature* through = nullptr;
  VyrQelTopFeature* blind = nullptr;
  ASSERT_EQ(holes.at(10)->GetElementaryFeature(0, through), S_OK);
  ASSERT_EQ(holes.at(28)->GetElementaryFeature(0, blind), S_OK);
  ASSERT_EQ(static_cast<Revolute*>(through)->GetType(), Revolute::RevoluteCylinder);
  ASSERT_EQ(static_cast<Revolute*>(blind)->GetType(), Revolute::RevoluteCylinder);
  const std::vector<VyrQelTopFace*> throughFaces = FacesOf(part.Algorithms(), through);
  const std::vector<VyrQelTopFace*> blindFaces = FacesOf(part.Algorithms(), blind);

  auto* work = static_cast<VyrQelTopFeatureWork*>(
      part.Algorithms()->GetFeatureManager()->CreateFeature(VyrQelTopFeatureTypeWork));
  ASSERT_TRUE(work);
  work->AddContext(0x20);
  for (const std::vector<VyrQelTopFace*>* faces : {&throughFaces, &blindFaces})
    for (VyrQelTopFace* face : *faces)
      work->GetBaseSkin()->AddFace(face);
  VyrQelList<Revolute> revolutes;
  revolutes.Append(static_cast<Revolute*>(through));
  revolutes.Append(static_cast<Revolute*>(blind));
  VyrQelList<VyrQelTopWire> rims;
  unsigned char valid = 0;
  ASSERT_EQ(VyrQelTopFeature3DHole::Check3DHoleValidity(work, part.Algorithms(), &revolutes, rims, valid),
            S_OK);
  EXPECT_EQ(valid, 1);
  ASSERT_EQ(revolutes.Size(), 1);
  EXPECT_EQ(revolutes[0], through);
  EXPECT_EQ(FacesOf(part.Algorithms(), work), throughFaces);
  EXPECT_EQ(rims.Size(), 2);
  for (VyrQelTopWire* rim : rims)
    delete rim;
}

// A counterbore far wider than the mesh's largest size and shallow against its width is cut off the
// hole with its ring: what is left is the Ø8 through hole under it. A deeper one stays.
TEST(DrilledHoles, AShallowWideCounterboreIsCutOffTheHole)
{
  struct Case
  {
    double depth;
    int revolutes;
  };
  for (const Case& test : {Case{2.0, 1}, Case{14.0, 3}})
  {
    SCOPED_TRACE(test.depth);
    VyrBodyBuilder::Hole counterbore;
    counterbore.x = 50.0;
    counterbore.y = 50.0;
    counterbore.diameter = 8.0;
    counterbore.counterboreDiameter = 60.0;
    counterbore.counterboreDepth = test.depth;
    BuiltPart part =
        BuiltPart::FromBody(VyrBodyBuilder::DrilledBlock(100.0, 100.0, 20.0, {counterbore}), kMeshSize);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_EQ(Recognise3DHoles(part), S_OK);
    const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
    ASSERT_EQ(holes.size(), 1u);
    VyrQelTopFeature3DHole* hole = holes.begin()->second;
    ASSERT_EQ(hole->GetNbElementaryFeatures(), test.revolutes);
    EXPECT_EQ(hole->GetBoundaryWires().Size(), 2);
    if (test.revolutes != 1)
      continue;
    VyrQelTopFeature* element = nullptr;
    ASSERT_EQ(hole->GetElementaryFeature(0, element), S_OK);
    auto* revolute = static_cast<Revolute*>(element);
    EXPECT_EQ(revolute->GetType(), Revolute::RevoluteCylinder);
    double minimum = 0.0, maximum = 0.0;
    revolute->GetDiameters(minimum, maximum);
    EXPECT_NEAR(maximum, 8.0, 0.05);
    EXPECT_EQ(FacesOf(part.Algorithms(), hole), FacesOf(part.Algorithms(), revolute));
  }
}

// Under simplification (size 5), the short revolutes of a hole that a mesh rule takes join their
// neighbours in hybrid revolutes of the first one's kind: a short Ø20 counterbore joins the ring
// under it and the Ø8 bore stays on its own; under a Ø16 one the ring is short too, and the bore
// joins them both. A narrow piece's rims lose their constraint.
TEST(DrilledHoles, ShortRevolutesJoinTheirNeighboursInHybrids)
{
  VyrMetaClass::LateType("VyrQelStMesh3DHoleRule", "VyrQelTopRuleSuppress3DHole");
  struct Case
  {
    double counterbore;
    std::vector<int> revolutes;  // of each piece, a hybrid where more than one
    std::vector<std::pair<double, double>> diameters;
    bool counterboreKeepsItsConstraint;
  };
  const Case cases[] = {
      {20.0, {2, 1}, {{8.0, 20.0}, {8.0, 8.0}}, false},
      {16.0, {3}, {{8.0, 16.0}}, true},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.counterbore);
    VyrBodyBuilder::Hole counterbore;
    counterbore.x = 30.0;
    counterbore.y = kHoleY;
    counterbore.diameter = 8.0;
    counterbore.counterboreDiameter = test.counterbore;
    counterbore.counterboreDepth = 5.0;
    BuiltPart part =
        BuiltPart::FromBody(VyrBodyBuilder::DrilledBlock(kLength, kWidth, kHeight, {counterbore}), kMeshSize);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_EQ(Recognise3DHoles(part), S_OK);
    const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
    ASSERT_EQ(holes.size(), 1u);
    VyrQelTopFeature3DHole* hole = holes.begin()->second;
    ASSERT_EQ(hole->GetNbElementaryFeatures(), 3);
    std::vector<VyrQelTopFeature*> before;
    for (int i = 0; i < 3; ++i)
    {
      VyrQelTopFeature* element = nullptr;
      ASSERT_EQ(hole->GetElementaryFeature(i, element), S_OK);
      before.push_back(element);
    }
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    AddMeshRule(*rules, 0.0, 30.0);
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(5.0);
    ASSERT_NE(part.Manager()->IsSimplificationRequested(), 0);
    ASSERT_EQ(VyrQelTopFeatureServices::Process3DHoles(part.Algorithms()), S_OK);

    ASSERT_EQ(hole->GetNbElementaryFeatures(), static_cast<int>(test.revolutes.size()));
    std::size_t next = 0;
    for (int i = 0; i < hole->GetNbElementaryFeatures(); ++i)
    {
      SCOPED_TRACE(i);
      VyrQelTopFeature* element = nullptr;
      ASSERT_EQ(hole->GetElementaryFeature(i, element), S_OK);
      auto* revolute = static_cast<Revolute*>(element);
      EXPECT_EQ(revolute->GetType(), Revolute::RevoluteCylinder);
      double minimum = 0.0, maximum = 0.0;
      revolute->GetDiameters(minimum, maximum);
      EXPECT_NEAR(minimum, test.diameters[i].first, 0.05);
      EXPECT_NEAR(maximum, test.diameters[i].second, 0.05);
      if (test.revolutes[i] == 1)
      {
        EXPECT_EQ(element, before[next]);
        ++next;
        continue;
      }
      ASSERT_EQ(element->GetFeatureType(), VyrQelTopFeatureTypeHybridRevolute);
      const VyrQelList<Revolute>& joined =
          static_cast<VyrQelTopFeatureHybridRevolute*>(element)->GetRevolutes();
      ASSERT_EQ(joined.Size(), test.revolutes[i]);
      for (int k = 0; k < joined.Size(); ++k)
        EXPECT_EQ(joined[k], before[next + k]);
      next += static_cast<std::size_t>(joined.Size());
    }
    // The rims keep their constraint, except the counterbore's when its piece is narrow: the Ø20
    // rim stands less than twice the simplification size from the ring's inner rim.
    ASSERT_EQ(hole->GetBoundaryWires().Size(), 2);
    for (VyrQelTopWire* rim : hole->GetBoundaryWires())
    {
      VyrQelTessCurve* curve = rim->BuildCurve(1);
      ASSERT_TRUE(curve);
      const double diameter = curve->GetLength(curve->GetNumberOfPoints() - 1) / std::numbers::pi;
      curve->Release();
      SCOPED_TRACE(diameter);
      const bool constrained = diameter < 10.0 || test.counterboreKeepsItsConstraint;
      for (int k = 0; k < rim->GetNbEdge(); ++k)
      {
        VyrQelListOfTopologicalObject current;
        rim->GetEdge(k, nullptr)->GetCurrentEdges(2, current, nullptr);
        ASSERT_GT(current.Size(), 0);
        for (VyrQelTopologicalObject* edge : current)
        {
          EXPECT_EQ(edge->IsConstraint() != 0, constrained);
          EXPECT_TRUE(edge->IsActive());
        }
      }
    }
    part.topology->SetRulesSet(nullptr);
    EXPECT_TRUE(TopologyIsSound(*part.Manager()));
  }
}

// Under simplification, the drill point at the bottom of a blind hole, too small for the largest
// mesh size to mesh alone, joins the bore above it in one hybrid revolute of the bore's kind.
TEST(DrilledHoles, ATinyHoleBottomJoinsTheBoreAboveIt)
{
  VyrMetaClass::LateType("VyrQelStMesh3DHoleRule", "VyrQelTopRuleSuppress3DHole");
  VyrBodyBuilder::Hole blind;
  blind.x = 30.0;
  blind.y = kHoleY;
  blind.diameter = 6.0;
  blind.depth = 8.0;
  blind.pointAngle = 118.0;
  BuiltPart part =
      BuiltPart::FromBody(VyrBodyBuilder::DrilledBlock(kLength, kWidth, kHeight, {blind}), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_EQ(holes.size(), 1u);
  VyrQelTopFeature3DHole* hole = holes.begin()->second;
  ASSERT_EQ(hole->GetNbElementaryFeatures(), 2);
  VyrQelTopFeature* bore = nullptr;
  VyrQelTopFeature* point = nullptr;
  ASSERT_EQ(hole->GetElementaryFeature(0, bore), S_OK);
  ASSERT_EQ(hole->GetElementaryFeature(1, point), S_OK);
  ASSERT_EQ(static_cast<Revolute*>(point)->GetType(), Revolute::RevoluteCone);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddMeshRule(*rules, 0.0, 30.0);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  VyrQelTopGlobalSpecifications* specs = part.Manager()->GetMeshSpecs();
  specs->SetDebugSimplificationSize(2.0);
  specs->SetDebugTopologySize(30.0);
  ASSERT_NE(part.Manager()->IsSimplificationRequested(), 0);
  ASSERT_EQ(VyrQelTopFeatureServices::Process3DHoles(part.Algorithms()), S_OK);
  ASSERT_EQ(hole->GetNbElementaryFeatures(), 1);
  VyrQelTopFeature* element = nullptr;
  ASSERT_EQ(hole->GetElementaryFeature(0, element), S_OK);
  ASSERT_EQ(element->GetFeatureType(), VyrQelTopFeatureTypeHybridRevolute);
  auto* hybrid = static_cast<VyrQelTopFeatureHybridRevolute*>(element);
  EXPECT_EQ(hybrid->GetType(), Revolute::RevoluteCylinder);
  ASSERT_EQ(hybrid->GetRevolutes().Size(), 2);
  EXPECT_EQ(hybrid->GetRevolutes()[0], bore);
  EXPECT_EQ(hybrid->GetRevolutes()[1], point);
  part.topology->SetRulesSet(nullptr);
  EXPECT_TRUE(TopologyIsSound(*part.Manager()));
}

// Under simplification, a short bore between a ring and a drill point that cannot be meshed goes
// back to the ring before it: one hybrid revolute of the bore's kind lists the ring, then the bore;
// the counterbore and the drill point stay as they were.
TEST(DrilledHoles, AShortBoreBeforeAnUnmeshableBottomJoinsTheRingBeforeIt)
{
  VyrMetaClass::LateType("VyrQelStMesh3DHoleRule", "VyrQelTopRuleSuppress3DHole");
  VyrBodyBuilder::Hole blind;
  blind.x = 30.0;
  blind.y = kHoleY;
  blind.diameter = 8.0;
  blind.depth = 11.0;  // from the top: 1 below the counterbore
  blind.pointAngle = 118.0;
  blind.counterboreDiameter = 20.0;
  blind.counterboreDepth = 10.0;
  BuiltPart part =
      BuiltPart::FromBody(VyrBodyBuilder::DrilledBlock(kLength, kWidth, kHeight, {blind}), kMeshSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_EQ(Recognise3DHoles(part), S_OK);
  const auto holes = HolesByX(*part.Algorithms()->GetFeatureManager());
  ASSERT_EQ(holes.size(), 1u);
  VyrQelTopFeature3DHole* hole = holes.begin()->second;
  ASSERT_EQ(hole->GetNbElementaryFeatures(), 4);
  std::vector<VyrQelTopFeature*> before(4, nullptr);
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(hole->GetElementaryFeature(i, before[static_cast<std::size_t>(i)]), S_OK);
  ASSERT_EQ(static_cast<Revolute*>(before[1])->GetType(), Revolute::RevoluteAnnulus);
  ASSERT_EQ(static_cast<Revolute*>(before[3])->GetType(), Revolute::RevoluteCone);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddMeshRule(*rules, 0.0, 30.0);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(2.0);
  ASSERT_NE(part.Manager()->IsSimplificationRequested(), 0);
  ASSERT_EQ(VyrQelTopFeatureServices::Process3DHoles(part.Algorithms()), S_OK);

  ASSERT_EQ(hole->GetNbElementaryFeatures(), 3);
  VyrQelTopFeature* after[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(hole->GetElementaryFeature(i, after[i]), S_OK);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[3]);
  ASSERT_EQ(after[1]->GetFeatureType(), VyrQelTopFeatureTypeHybridRevolute);
  auto* hybrid = static_cast<VyrQelTopFeatureHybridRevolute*>(after[1]);
  EXPECT_EQ(hybrid->GetType(), Revolute::RevoluteCylinder);
  ASSERT_EQ(hybrid->GetRevolutes().Size(), 2);
  EXPECT_EQ(hybrid->GetRevolutes()[0], before[1]);
  EXPECT_EQ(hybrid->GetRevolutes()[1], before[2]);
  double minimum = 0.0, maximum = 0.0;
  hybrid->GetDiameters(minimum, maximum);
  EXPECT_NEAR(minimum, 8.0, 0.05);
  EXPECT_NEAR(maximum, 20.0, 0.05);
  part.topology->SetRulesSet(nullptr);
  EXPECT_TRUE(TopologyIsSound(*part.Manager()));
}

// The dimensions of a torus-like fillet of the turned bottle come from the modeller's torus axis: the
// narrowest and widest of twice the distance of its nodes to that axis.
TEST(DrilledHoles, ATurnedFilletIsMeasuredAboutItsTorusAxis)
{
  VyrBody_var body = CorpusBody("glass-bottle.step");
  ASSERT_TRUE(body);
  BuiltPart part = BuiltPart::FromBody(body, 3.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_TRUE(SUCCEEDED(Recognise3DHoles(part)));
  int fillets = 0;
  for (VyrQelTopFeature* feature :
       Chain(*part.Algorithms()->GetFeatureManager(), VyrQelTopFeatureTypeRevolute))
  {
    auto* revolute = static_cast<Revolute*>(feature);
    if (revolute->GetType() != Revolute::RevoluteFillet)
      continue;
    const std::vector<VyrQelTopFace*> faces = FacesOf(part.Algorithms(), revolute);
    double origin[3], direction[3], radius = 0.0;
    bool tori = !faces.empty();
    for (VyrQelTopFace* face : faces)
      tori = tori && face->GetVyrFace()->GetSurface()->GetTypeCode() == kVyrTorusType;
    if (!tori || !faces[0]->GetVyrFace()->GetSurface()->GetAxis(origin, direction, radius))
      continue;
    SCOPED_TRACE(feature->GetTag());
    ++fillets;
    const VyrMathLine axis{VyrMathPoint(origin), VyrMathVector(direction).Normalized()};
    double lowest = DBL_MAX, highest = -DBL_MAX;
    VyrQelTopSkin skin(part.Algorithms(), 1);
    for (VyrQelTopFace* face : faces)
    {
      skin.AddFace(face);
      const VyrQelTessFace* tess = face->GetTessFace();
      for (int k = 0; k < tess->GetNumberOfNodes(); ++k)
      {
        const double diameter = 2.0 * axis.DistanceTo(VyrMathPoint(tess->GetNodes()[k].Position()));
        lowest = std::min(lowest, diameter);
        highest = std::max(highest, diameter);
      }
    }
    double minimum = 0.0, maximum = 0.0;
    ASSERT_EQ(Revolute::ComputeRevoluteDimensions(part.Algorithms(), &skin, minimum, maximum), S_OK);
    EXPECT_NEAR(minimum, lowest, 1e-6 * highest);
    EXPECT_NEAR(maximum, highest, 1e-6 * highest);
  }
  EXPECT_GT(fillets, 0);
}

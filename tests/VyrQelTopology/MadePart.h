// A made part of the corpus read and built into a surface topology, and the fillet rules that the
// fillet tests give it.
#pragma once

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrStepReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

// A made part read and built into a surface topology at its element size.
struct BuiltPart
{
  // With a mesh part (which must outlive the part), the topology is that part's; rules, when given,
  // are the rule set the build reads. A positive tangency angle (degrees) is the one between faces
  // that the build clusters under, as a request's topology rule gives it; without it a part with no
  // mesh part is not clustered. A positive topology size is the one the build loads at, in place of
  // the size computed from the part's box.
  BuiltPart(const char* name, double size, VyrIQelMeshPart* meshPart = nullptr,
            VyrQelRulesSet* rules = nullptr, double tangencyDegrees = 0.0, double topologySize = 0.0)
      : part(meshPart),
        rulesSet(rules),
        tangency(tangencyDegrees),
        loadedSize(topologySize)
  {
    const char* source = std::getenv("VYR_SOURCE_DIR");
    const std::string file = std::string(source ? source : ".") + "/examples/made/" + name;
    std::string message;
    if (VyrStepReader::Read(file.c_str(), body, &message) != S_OK)
      return;
    Build(size);
  }
  // A body built in code, built the same way.
  // hostType: the late type of the topology's host object (derived from "VyrQelTopology"), for a
  // test that gives it extensions of its own.
  static BuiltPart FromBody(VyrBody_var made, double size, VyrIQelMeshPart* meshPart = nullptr,
                            const char* hostType = kDefaultHost)
  {
    return BuiltPart(made, size, meshPart, hostType);
  }
  // A body built in code at the given topology size, in place of the one computed from its box.
  static BuiltPart FromBodyAtTopologySize(VyrBody_var made, double size, double topologySize)
  {
    return BuiltPart(made, size, nullptr, kDefaultHost, topologySize);
  }
  ~BuiltPart()
  {
    if (topology)
    {
      topology->Remove();
      topology->Release();
    }
    if (host)
      host->Release();
  }
  BuiltPart(const BuiltPart&) = delete;
  BuiltPart& operator=(const BuiltPart&) = delete;

private:
  static constexpr const char* kDefaultHost = "VyrTestFilletPartObj";
  BuiltPart(VyrBody_var made, double size, VyrIQelMeshPart* meshPart, const char* hostType,
            double topologySize = 0.0)
      : body(made), part(meshPart), loadedSize(topologySize)
  {
    Build(size, hostType);
  }
  void Build(double size, const char* hostType = kDefaultHost)
  {
    if (!body)
      return;
    support = std::make_unique<VyrQelTessSupport>();
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.01 * size, 0.1 * size, 0, size, std::numbers::pi / 4.0)))
      return;
    host = new VyrObject(hostType, "VyrQelTopology");
    if (FAILED(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology ||
        FAILED(topology->Initialize(part, support.get())))
      return;
    if (rulesSet && FAILED(topology->SetRulesSet(rulesSet)))
      return;
    if (tangency > 0.0)
      topology->GetTopologyManager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(tangency);
    if (loadedSize > 0.0)
      topology->GetTopologyManager()->GetMeshSpecs()->SetDebugTopologySize(loadedSize);
    built = topology->Build();
  }

public:

  VyrQelTopManager* Manager() const { return topology ? topology->GetTopologyManager() : nullptr; }
  VyrQelTopManagerAlgorithms* Algorithms() const { return topology ? topology->GetTopologyManagerAlgorithms() : nullptr; }
  VyrQelTopFilletManager* Fillets() const { return Algorithms() ? Algorithms()->GetFilletManager() : nullptr; }

  std::vector<VyrQelTopFillet*> AllFillets() const
  {
    std::vector<VyrQelTopFillet*> result;
    int count = 0;
    const VyrQelHashPTab* table = Fillets() ? Fillets()->GetAllFillets(count) : nullptr;
    for (int i = 0; table && i < count; ++i)
      if (auto* fillet = static_cast<VyrQelTopFillet*>(table->Get(i)))
        result.push_back(fillet);
    return result;
  }

  VyrBody_var body;
  VyrIQelMeshPart* part = nullptr;  // borrowed
  VyrQelRulesSet* rulesSet = nullptr;  // borrowed
  double tangency = 0.0;
  double loadedSize = 0.0;
  std::unique_ptr<VyrQelTessSupport> support;
  VyrObject* host = nullptr;
  VyrIQelTopology* topology = nullptr;
  HRESULT built = E_FAIL;
};

// A fillet meshing rule of the late type, for widths [minWidth, maxWidth] and radii up to 20 (the
// fillet rule of the rules test program stands for the studio's).
inline void AddFilletRule(VyrQelRulesSet& rules, const char* lateType, double minWidth, double maxWidth)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(6);
  const unsigned char both[2] = {1, 1};
  const double widths[2] = {minWidth, maxWidth};
  const double radii[2] = {0.0, 20.0};
  selection->SetParameterRange(0, both, widths);
  selection->SetParameterRange(2, both, radii);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
}

// A suppression rule of the late type, switched on, whose selection takes the features of the shape
// with a first parameter in [low, high]; the rule set holds it.
inline void AddSuppressionRule(VyrQelRulesSet& rules, const char* lateType, int shape, double low, double high)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(shape);
  const unsigned char both[2] = {1, 1};
  const double range[2] = {low, high};
  selection->SetParameterRange(0, both, range);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
}

// A bead meshing rule, switched on, whose selection takes every feature of the shape (beads unless
// said otherwise); the rule set holds it.
inline void AddBeadRule(VyrQelRulesSet& rules, VyrQelGeometricFeatureShape shape = VyrQelShapeBead)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStBeadRule", rule), S_OK);
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(shape);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
}

// The measures on the measure line of a bead's, half-bead's or dart's print: length, width and height,
// each least then greatest; false when the print has no such line.
inline bool PrintedMeasures(const std::string& dump, double (&measures)[6])
{
  const std::size_t at = dump.find(" LengthMin=");
  return at != std::string::npos &&
         std::sscanf(dump.c_str() + at,
                     " LengthMin=%lf, lengthMax=%lf , widthMin=%lf, widthMax=%lf, heightMin=%lf, heightMax=%lf ",
                     &measures[0], &measures[1], &measures[2], &measures[3], &measures[4], &measures[5]) == 6;
}

// A range of a rule's selection: whether each bound is set, and the bounds.
struct RemovalRange
{
  bool low, high;
  double lower, upper;
};

// A fillet removal rule of the two ranges in the rule set; the rule set holds it.
inline VyrIQelRule* AddRemovalRule(VyrQelRulesSet& rules, const RemovalRange& first, const RemovalRange& second)
{
  VyrIQelRule* rule = nullptr;
  if (VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopSuppressFilletRule", rule) != S_OK)
    return nullptr;
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(16);  // fillet to remove
  for (const auto& [index, range] : {std::pair{0, first}, std::pair{1, second}})
  {
    const unsigned char flags[2] = {static_cast<unsigned char>(range.low), static_cast<unsigned char>(range.high)};
    const double values[2] = {range.lower, range.upper};
    selection->SetParameterRange(index, flags, values);
  }
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
  return rule;
}

// A built part whose features of one request are recognised: `make` gives the part, and the
// driver's result is kept in `recognised`.
struct PartWithFeatures
{
  template <typename Make>
  PartWithFeatures(Make&& make, double size, VyrQelTopFeatureRequest request) : part(make())
  {
    if (FAILED(part.built))
      return;
    part.Manager()->GetMeshSpecs()->SetDebugTopologySize(size);
    features = part.Algorithms()->GetFeatureManager();
    recognised = driver.Initialize(features, static_cast<std::uint32_t>(request));
    if (SUCCEEDED(recognised))
      recognised = driver.ComputeFeatures();
  }

  BuiltPart part;
  VyrQelTopFeatureAlgorithms driver;
  VyrQelTopFeatureManager* features = nullptr;
  HRESULT recognised = E_FAIL;
};

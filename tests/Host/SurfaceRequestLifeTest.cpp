// Whole requests of the host's surface rules mesher on one plate: a repeated request replays what the
// previous one stored and gives the same mesh, a new size remeshes, `Remove` leaves no object behind,
// an interruption ends the request and leaves the part usable, and rules or parts that cannot be
// meshed are refused with the error that names the problem.
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrHostRules.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRule.h"
#include "VyrObject.h"
#include "VyrQelPath.h"
#include "VyrQelProgressManager.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTraceServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
const char* RulesParameter() { return VyrHostRules::RulesParameter(VyrHostCommand::Surface); }

VyrBody_var Plate() { return VyrBodyBuilder::Rectangle(40.0, 20.0); }

// The node coordinates of the part, rounded and sorted.
std::vector<std::array<long long, 3>> NodesOf(const VyrTestHostPart& part)
{
  std::vector<std::array<long long, 3>> nodes;
  for (const VyrTestHostPart::Point& p : part.Nodes())
    nodes.push_back({std::llround(p[0] * 1e4), std::llround(p[1] * 1e4), std::llround(p[2] * 1e4)});
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

// The part's rules, read from its parameter, changed by `edit` and stored back.
void EditRules(VyrIQelMeshPart* part, const std::function<void(VyrQelRulesSet*)>& edit)
{
  VyrUnicodeString text;
  ASSERT_EQ(part->GetParameter("Mesh", RulesParameter(), text), S_OK);
  VyrQelRulesSet* rules = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer(text, rules), S_OK)
      << VyrQelRulesSetServicesPrivate::GetLastReadError();
  edit(rules);
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules, text), S_OK);
  rules->Release();
  ASSERT_EQ(part->SetParameter("Mesh", RulesParameter(), text), S_OK);
}

void SetReal(VyrQelRulesSet* rules, const char* name, double value)
{
  VyrIQelRule* rule = rules->LocateParameter(name);
  ASSERT_NE(rule, nullptr) << name;
  ASSERT_EQ(rule->SetParameter(name, 1, &value), S_OK) << name;
}

// The rules of a whole request at another element size.
VyrUnicodeString RulesOfSize(double size)
{
  VyrHostOptions options;
  options.Command = VyrHostCommand::Surface;
  options.Size = size;
  VyrQelRulesSet_var rules;
  std::string message;
  EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
  VyrUnicodeString text;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text), S_OK);
  return text;
}
}  // namespace

TEST(SurfaceRequestLife, AnUnchangedPartReplaysTheSameMeshAndANewSizeRemeshes)
{
  VyrTestHostPart plate(Plate(), "plate", 5.0);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  const auto first = NodesOf(plate);
  const int elements = plate.Elements();
  ASSERT_GT(elements, 0);
  const std::size_t studio = plate.Stored("Mesh").size();
  const std::size_t topology = plate.Stored("Topology").size();
  ASSERT_GT(studio, 0u);
  ASSERT_GT(topology, 0u);

  // Both stored streams are replayed: the same mesh, stored again at the same length.
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_EQ(NodesOf(plate), first);
  EXPECT_EQ(plate.Elements(), elements);
  EXPECT_EQ(plate.Stored("Mesh").size(), studio);
  EXPECT_EQ(plate.Stored("Topology").size(), topology);

  // Half the size: a new mesh, about four times as many elements.
  ASSERT_EQ(plate.Part()->SetParameter("Mesh", RulesParameter(), RulesOfSize(2.5)), S_OK);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_NE(NodesOf(plate), first);
  EXPECT_GT(plate.Elements(), 3 * elements);
}

TEST(SurfaceRequestLife, RemoveLeavesTheCensusAsItWas)
{
  const int start = VyrQelTraceServices::GetCensusTotal();
  {
    VyrTestHostPart plate(Plate(), "plate", 5.0);
    ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
    // What the feature keeps between requests: its mesher, adapter, parameter access, studio and rules.
    const int kept = VyrQelTraceServices::GetCensusTotal();
    EXPECT_GT(kept, start);

    // Replayed and remeshed requests, then Remove: no working structure of theirs is left.
    ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
    ASSERT_EQ(plate.Part()->SetParameter("Mesh", RulesParameter(), RulesOfSize(2.5)), S_OK);
    ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
    VyrIQelMesher* mesher = nullptr;
    ASSERT_TRUE(
        SUCCEEDED(plate.Feature()->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher))));
    EXPECT_TRUE(SUCCEEDED(mesher->Remove()));
    mesher->Release();
    EXPECT_EQ(VyrQelTraceServices::GetCensusTotal(), kept);
  }
  // With the part and its feature gone, nothing of the mesher is left.
  EXPECT_EQ(VyrQelTraceServices::GetCensusTotal(), start);
  if (VyrQelTraceServices::GetCensusTotal() != start)
    for (const auto& entry : VyrQelTraceServices::GetCensus())
      ADD_FAILURE() << entry.first << " " << entry.second;
}

TEST(SurfaceRequestLife, AnInterruptionAbortsAndThePartStaysUsable)
{
  VyrTestHostPart plate(Plate(), "plate", 5.0);
  int updates = 0;
  VyrQelProgressManager::SetListener([&](VyrBaseUnknown*, const VyrUnicodeString&, int) {
    ++updates;
    return false;
  });
  const HRESULT interrupted = plate.Mesh();
  VyrQelProgressManager::SetListener(nullptr);
  VyrQelProgressManager::ResetInterruption();
  EXPECT_GT(updates, 0);
  EXPECT_EQ(interrupted, E_ABORT);

  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
  EXPECT_GT(plate.Elements(), 0);
}

TEST(SurfaceRequestLife, WhatCannotBeMeshedIsRefusedWithItsError)
{
  struct Case
  {
    const char* what;
    std::function<void(VyrTestHostPart&)> spoil;
    const char* key;
  };
  const Case cases[] = {
      {"a size of 0",
       [](VyrTestHostPart& p) {
         EditRules(p.Part(), [](VyrQelRulesSet* r) { SetReal(r, "MeshSizeValue", 0.0); });
       },
       "RuleERR_0001"},
      {"a minimum above the size",
       [](VyrTestHostPart& p) {
         EditRules(p.Part(), [](VyrQelRulesSet* r) { SetReal(r, "MinMeshSizeValue", 6.0); });
       },
       "RuleERR_0011"},
      {"no topology rule",
       [](VyrTestHostPart& p) {
         EditRules(p.Part(),
                   [](VyrQelRulesSet* r) { r->RemoveRule(r->LocateParameter("GeometrySizeValue")); });
       },
       "RuleERR_0012"},
      // A part without any support path is refused before anything is checked.
      {"no support", [](VyrTestHostPart& p) { p.Part()->SetSupport(nullptr); }, ""},
      {"a support that holds no body",
       [](VyrTestHostPart& p) {
         auto* empty = new VyrQelPath();
         p.Part()->SetSupport(empty);
         empty->Release();
       },
       "ERR_0015"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrTestHostPart plate(Plate(), "plate", 5.0);
    c.spoil(plate);
    EXPECT_TRUE(FAILED(plate.Mesh()));
    if (*c.key)
      EXPECT_NE(plate.ReportedKeys().find(c.key), std::string::npos) << plate.ReportedKeys();
    else
      EXPECT_EQ(plate.ReportedKeys(), "");
    EXPECT_EQ(plate.Elements(), 0);
  }
}

// A sheet with a 0.4 wide sliver between two wide faces, meshed at size 5 (details under 1 are
// simplified): the first request runs the simplification, which takes one long side of the sliver
// out; the second replays the stored topology, which holds the simplification done, so the
// simplification does not run again, and gives the same mesh and the same stored topology.
TEST(SurfaceRequestLife, ASecondRequestReplaysTheSimplifiedTopologyWithoutSimplifyingAgain)
{
  VyrTestHostPart sheet(VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                                       {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                                       {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}}),
                        "sliver", 5.0);
  // The simplification driver reports the domains it takes on the mesh-reference trace.
  constexpr const char* kDriverRan = "Number of domains to Simplify";
  std::string first;
  ASSERT_TRUE(SUCCEEDED(sheet.Mesh(first))) << sheet.ReportedKeys();
  EXPECT_NE(first.find(kDriverRan), std::string::npos);
  const auto nodes = NodesOf(sheet);
  const int elements = sheet.Elements();
  ASSERT_GT(elements, 0);
  const std::vector<unsigned char> topology = sheet.Stored("Topology");
  ASSERT_FALSE(topology.empty());

  std::string second;
  ASSERT_TRUE(SUCCEEDED(sheet.Mesh(second))) << sheet.ReportedKeys();
  EXPECT_NE(second.find("Unstream Topology ENDED"), std::string::npos);
  EXPECT_EQ(second.find(kDriverRan), std::string::npos);
  EXPECT_EQ(NodesOf(sheet), nodes);
  EXPECT_EQ(sheet.Elements(), elements);
  EXPECT_EQ(sheet.Stored("Topology"), topology);
}

// Flanges: regions of a sheet cut off by sharp or constrained edges that reach a free boundary.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
HRESULT ComputeFlanges(BuiltPart& part, bool withRules, int& flanges)
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  part.topology->SetRulesSet(withRules ? rules.Get() : nullptr);
  VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
  features->DeleteAllFeatures();
  VyrQelTopFeatureAlgorithms driver;
  HRESULT result = driver.Initialize(features, 0x80);
  if (SUCCEEDED(result))
    result = driver.ComputeFlanges();
  flanges = features->GetNumberOfFeature(VyrQelTopFeatureTypeFlange);
  part.topology->SetRulesSet(nullptr);
  return result;
}
}  // namespace

// A flat sheet is one flange of all its faces; a T of three sheets on one sharp edge is three; a
// closed box has none; without rule set nothing is looked at.
TEST(Flanges, SheetsCutAtSharpEdgesAreFlangesAndClosedBodiesHaveNone)
{
  BuiltPart sheet = BuiltPart::FromBody(VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1), 2.0);
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  int flanges = -1;
  EXPECT_EQ(ComputeFlanges(sheet, true, flanges), S_OK);
  ASSERT_EQ(flanges, 1);
  const VyrQelTopFeature* flange = sheet.Algorithms()->GetFeatureManager()->GetFirstFeature(VyrQelTopFeatureTypeFlange);
  EXPECT_EQ(flange->GetBaseSkin()->GetNbFaces(), sheet.Manager()->GetNumberOfFace());
  EXPECT_EQ(ComputeFlanges(sheet, false, flanges), S_FALSE);
  EXPECT_EQ(flanges, 0);

  BuiltPart junction = BuiltPart::FromBody(VyrBodyBuilder::TJunction(10.0, 10.0, 5.0), 2.0);
  ASSERT_TRUE(SUCCEEDED(junction.built));
  EXPECT_EQ(ComputeFlanges(junction, true, flanges), S_OK);
  EXPECT_EQ(flanges, 3);

  BuiltPart box = BuiltPart::FromBody(VyrBodyBuilder::Box(10.0, 10.0, 10.0), 2.0);
  ASSERT_TRUE(SUCCEEDED(box.built));
  EXPECT_EQ(ComputeFlanges(box, true, flanges), S_OK);
  EXPECT_EQ(flanges, 0);
}

// A round hole of diameter 10 in a sheet keeps the sheet from being a flange unless a hole
// suppression rule takes its diameter; without such a rule no hole is looked at.
TEST(Flanges, ARoundHoleThatNoRuleSuppressesKeepsItsSheetFromBeingAFlange)
{
  const struct
  {
    const char* name;
    bool rule;
    double lower, upper;  // the rule's diameter range
    int flanges;
  } cases[] = {{"no hole rule", false, 0.0, 0.0, 1},
               {"a rule for smaller holes", true, 0.0, 5.0, 0},
               {"a rule that takes the hole", true, 8.0, 12.0, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    BuiltPart sheet = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithHole(60.0, 30.0, 5.0), 2.0);
    ASSERT_TRUE(SUCCEEDED(sheet.built));
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    if (c.rule)
    {
      VyrIQelRule* rule = nullptr;
      ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleSuppressHole", rule), S_OK);
      rule->SetActivity(1);
      VyrQelFeatureSelection_var selection;
      selection.Attach(new VyrQelFeatureSelection);
      selection->SetType(VyrQelShapeHole);
      const unsigned char both[2] = {1, 1};
      const double range[2] = {c.lower, c.upper};
      selection->SetParameterRange(0, both, range);
      rule->SetSelection(selection.Get());
      rules->AddRule(rule);
      rule->Release();
    }
    sheet.topology->SetRulesSet(rules.Get());
    VyrQelTopFeatureManager* features = sheet.Algorithms()->GetFeatureManager();
    features->DeleteAllFeatures();
    VyrQelTopFeatureAlgorithms driver;
    ASSERT_EQ(driver.Initialize(features, 0x80), S_OK);
    EXPECT_EQ(driver.ComputeFlanges(), S_OK);
    EXPECT_EQ(features->GetNumberOfFeature(VyrQelTopFeatureTypeFlange), c.flanges);
    sheet.topology->SetRulesSet(nullptr);
  }
}

// Constrained edges cut regions like sharp ones: the middle edge of a sheet of two faces makes two
// flanges; the four edges round the middle face of a 3 x 3 sheet leave that face a region that
// reaches no free boundary, no flange, and the ring around it one flange of eight faces.
TEST(Flanges, ConstrainedEdgesCutRegionsAndARegionWithoutFreeEdgeIsNone)
{
  const struct
  {
    const char* name;
    int columns, rows;
    int flanges, faces;  // faces: of all flanges together
  } cases[] = {{"two faces", 2, 1, 2, 2}, {"three by three", 3, 3, 1, 8}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    BuiltPart sheet = BuiltPart::FromBody(VyrBodyBuilder::RectangleGrid(30.0, 30.0, c.columns, c.rows), 2.0);
    ASSERT_TRUE(SUCCEEDED(sheet.built));
    VyrQelTopModifier* modifier = sheet.Algorithms()->GetModifier();
    ASSERT_TRUE(modifier);
    // The edges of a face that touches no free boundary, or else every inner edge.
    std::vector<VyrQelTopEdge*> inner;
    std::vector<VyrQelTopEdge*> enclosing;
    for (VyrQelTopFace* face = sheet.Manager()->GetFirstFace(); face; face = face->GetNext())
    {
      std::vector<VyrQelTopEdge*> edges;
      bool enclosed = true;
      for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
           contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
        for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
          if (VyrQelTopEdge* edge = contour->GetEdgeAt(index))
          {
            edges.push_back(edge);
            enclosed = enclosed && edge->IsFlagged(0x800) <= 0;
            if (edge->IsFlagged(0x800) <= 0 && std::find(inner.begin(), inner.end(), edge) == inner.end())
              inner.push_back(edge);
          }
      if (enclosed)
        enclosing = edges;
    }
    const std::vector<VyrQelTopEdge*>& limits = enclosing.empty() ? inner : enclosing;
    EXPECT_EQ(limits.size(), c.rows == 1 ? 1u : 4u);
    for (VyrQelTopEdge* edge : limits)
    {
      ASSERT_EQ(modifier->StreamConstraintState(edge, 1), S_OK);
      ASSERT_GT(edge->IsFlagged(0x10), 0);
    }
    int flanges = -1;
    EXPECT_EQ(ComputeFlanges(sheet, true, flanges), S_OK);
    EXPECT_EQ(flanges, c.flanges);
    int total = 0;
    for (const VyrQelTopFeature* flange =
             sheet.Algorithms()->GetFeatureManager()->GetFirstFeature(VyrQelTopFeatureTypeFlange);
         flange; flange = flange->GetNext())
      total += flange->GetBaseSkin()->GetNbFaces();
    EXPECT_EQ(total, c.faces);
  }
}

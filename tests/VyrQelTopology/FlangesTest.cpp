// Flanges: regions of a sheet cut off by sharp or constrained edges that reach a free boundary.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopSkin.h"

#include <gtest/gtest.h>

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

// A washer rule (declared with the rule services' tests) on holes of a diameter range: `flags` say
// which ends of `diameters` bound the range, `rows` rows of heights `first` and `second` (the third
// height, read but never used at two rows or fewer, is 0).
#pragma once

#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>

inline void AddWasherRule(VyrQelRulesSet& rules, const unsigned char flags[2], const double diameters[2], int rows,
                          double first, double second)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshAroundHoleRule", rule), S_OK);
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(1);
  selection->SetParameterRange(0, flags, diameters);
  rule->SetSelection(selection.Get());
  rule->SetParameter("NbRows", 1, &rows);
  rule->SetParameter("Heigth1", 1, &first);
  rule->SetParameter("Heigth2", 1, &second);
  const double third = 0.0;
  rule->SetParameter("Heigth3", 1, &third);
  rules.AddRule(rule);
  rule->Release();
}

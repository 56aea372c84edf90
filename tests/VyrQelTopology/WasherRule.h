// A washer rule (declared with the rule services' tests) on holes of a diameter range: `flags` say
// which ends of `diameters` bound the range, `rows` rows of heights `first` and `second`.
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
  rules.AddRule(rule);
  rule->Release();
}

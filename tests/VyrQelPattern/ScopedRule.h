// A rule of a late type made for a test, whose selection takes the features of a shape within the
// given ranges: pairs of bounds, both used, for the shape's parameters in order.
#pragma once

#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// The caller releases the rule; null, with a failed expectation, when no rule implements the type.
inline VyrIQelRule* VyrTestScopedRule(const char* lateType, int shape, const std::vector<double>& ranges)
{
  VyrIQelRule* rule = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
  if (!rule)
    return nullptr;
  auto* selection = new VyrQelFeatureSelection();
  selection->SetType(shape);
  const unsigned char flags[2] = {1, 1};
  for (std::size_t k = 0; k + 1 < ranges.size(); k += 2)
    selection->SetParameterRange(static_cast<int>(k / 2), flags, &ranges[k]);
  rule->SetSelection(selection);
  selection->Release();
  return rule;
}

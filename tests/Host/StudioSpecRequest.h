// Specs and sizes the host tests lay on a studio by hand.
#pragma once

#include "VyrHostOptions.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelMathSphere.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecsManager.h"
#include "VyrTestOpenStudio.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>

// Registers an isometric distribution of `elements` elements on `edge` alone and checks that it
// became the edge's active spec.
inline void AddIsometricDistribution(VyrTestOpenStudio& meshed, VyrIQelStPartition* edge, int elements)
{
  VyrQelStSpecsManager* specs = meshed.studio->GetSpecManager();
  VyrIQelStSpec* distribution = nullptr;
  ASSERT_EQ(specs->CreateSpec("VyrQelStudioDistributionSpecObj", distribution), S_OK);
  VyrQelStListOfPartitions on(1);
  on.Add(edge);
  ASSERT_EQ(distribution->SetPartitions(on), S_OK);
  const VyrUnicodeString isometric("Isometric");
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric), S_OK);
  ASSERT_EQ(distribution->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &elements), S_OK);
  const VyrQelStSpecCompatibility alone[] = {VyrQelStSpecAlone};
  ASSERT_EQ(distribution->SetCompatibility(alone), S_OK);
  ASSERT_EQ(specs->RegisterSpec(distribution), S_OK);
  distribution->Release();  // the specs manager keeps it
  ASSERT_EQ(edge->GetActiveSpec(), distribution);
}

// Checks that `meshed` opened one face and sets its size map to 1 in a ball of radius 10 about the
// origin; `map` is the studio's size map.
inline void SetFineBallAboutTheOrigin(VyrTestOpenStudio& meshed, VyrIQelSizeMap*& map)
{
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  map = meshed.studio->GetSizeMap();
  ASSERT_NE(map, nullptr);
  VyrQelMathSphere ball;
  ASSERT_EQ(ball.Build(VyrMathPoint(0.0, 0.0, 0.0), 10.0), S_OK);
  ASSERT_EQ(map->SetSizeOnSphere(&ball, 1.0), S_OK);
}

// The edge counts of the plate with a hole at size 5 under that ball, in a studio of each shape.
struct FineBallSides
{
  VyrHostShape shape;
  int bottom;  // the side y = 0, 100 long
  int left;    // the side x = 0, 60 long
};
inline constexpr FineBallSides kFineBallSides[] = {{VyrHostShape::Triangles, 28, 16},
                                                   {VyrHostShape::QuadDominant, 20, 12}};

inline VyrHostOptions FineBallOptions(VyrHostShape shape)
{
  VyrHostOptions options;
  options.Size = 5.0;
  options.Shape = shape;
  return options;
}

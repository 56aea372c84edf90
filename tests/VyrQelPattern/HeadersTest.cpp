// Every header of the pattern meshers and the block computations compiles together with the others,
// and the values that they fix hold.
#include "VyrQel3DHoleCutMark.h"
#include "VyrQel3DHoleLoopGroup.h"
#include "VyrQelPart.h"
#include "VyrQelPatBead.h"
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatContourVertex.h"
#include "VyrQelPatCoonsPatch.h"
#include "VyrQelPatDisc.h"
#include "VyrQelPatDiscData.h"
#include "VyrQelPatHalfBead.h"
#include "VyrQelPatMapped.h"
#include "VyrQelPatMappedCircular.h"
#include "VyrQelPatMappedFree.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelPatSweepInterpolator.h"
#include "VyrQelPatternMesher.h"
#include "VyrQelSt3DHoleComputation.h"
#include "VyrQelStBeadComputation.h"
#include "VyrQelStDartComputation.h"
#include "VyrQelStFlangeComputation.h"
#include "VyrQelStFlangeRowSetting.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelStPartitioningComputation.h"
#include "VyrQelStSplitPoint.h"

#include <gtest/gtest.h>
#include <limits>
#include <type_traits>

namespace
{
// The number of edges a dart configuration puts on a whole curve is that of the block curves it is
// made of: the sum tables are sums of the configuration columns.
template <std::size_t Rows, std::size_t Columns>
int Column(const int (&table)[Rows][Columns], const int (&types)[Columns], int row, int type)
{
  // Column c of a configuration table belongs to the curve type in types[c], so the search finds
  // the type's index first and then reads that column in the given row.
  for (std::size_t c = 0; c < Columns; ++c)
    if (types[c] == type)
      return table[row][c];
  // A type without a column gives -1, which cannot pass for a count, since the configured counts
  // are tested to be 1 or more. In a sum it takes one off: a missing curve beside a count of 3
  // gives 2.
  return -1;
}
}  // namespace

TEST(PatternHeaders, ASplitPointStartsEmpty)
{
  // A record made as the split-point searches make it: every field zero, no partition, no node.
  const VyrQelStSplitPoint record{};
  EXPECT_EQ(record.Abscissa, 0.0);
  // Walks the whole of Point, so the check does not depend on how many coordinates it has.
  for (const double coordinate : record.Point)
    EXPECT_EQ(coordinate, 0.0);
  EXPECT_EQ(record.LoopPosition, 0);
  EXPECT_EQ(record.LoopIndex, 0);
  EXPECT_EQ(record.Partition, nullptr);
  EXPECT_EQ(record.Node, nullptr);
  EXPECT_EQ(record.SplitType, VyrQelStSplitPoint::None);
}

TEST(PatternHeaders, AFlangeRowSettingCoversEveryWidthUntilARuleNarrowsIt)
{
  // A const object without an initializer compiles only if its class initializes itself, by a
  // constructor or by member initializers; taking those away breaks the build here before any
  // value is compared.
  const VyrQelStFlangeRowSetting setting;
  EXPECT_EQ(setting.MinWidth, 0.0);
  // This is the largest finite double, so the starting upper bound shuts out no finite width.
  EXPECT_EQ(setting.MaxWidth, 1.7976931348623157e+308);
  EXPECT_FALSE(setting.IsMinimum);
}

TEST(PatternHeaders, TheDiscWorkRecordStartsWithItsScaleSearch)
{
  const VyrQelPatDiscData data;
  EXPECT_LT(data.MinScale, data.MaxScale);
  EXPECT_EQ(data.MinScale, 0.75);
  // 0.85 has no exact binary form; the exact comparison holds as long as the member is a double
  // set from the same literal, and would fail for a float.
  EXPECT_EQ(data.MaxScale, 0.85);
  EXPECT_EQ(data.NbScaleSteps, 20);
  EXPECT_EQ(data.NbRings, 0);
  EXPECT_EQ(data.Symmetric, 1);
}

TEST(PatternHeaders, TheTemplateMesherStartsWithNoCorner)
{
  const VyrQelPart part;
  EXPECT_EQ(part.NbCorners, 0);
  // The corner indices start at -1 because 0 would name a first corner, while NbCorners is a plain
  // count and starts at 0.
  EXPECT_EQ(part.SharpestCorner, -1);
  EXPECT_EQ(part.WidestCorner, -1);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(part.CornerPosition[k], -1);
    EXPECT_EQ(part.SideCount[k], -1);
  }
}

TEST(PatternHeaders, TheSideTablesOfTheMappedFreePatternAreAPermutationAndItsInverse)
{
  for (int side = 0; side < 4; ++side)
  {
    SCOPED_TRACE(side);
    // Holding for all four sides, this makes kNext reach every side once and kPrevious undo it. If
    // kNext were 1, 2, 3, 0, then kPrevious would have to be 3, 0, 1, 2: side 0 goes back to 3,
    // and on to 0 again.
    EXPECT_EQ(VyrQelPatMappedFree::kNext[VyrQelPatMappedFree::kPrevious[side]], side);
    EXPECT_EQ(VyrQelPatMappedFree::kOpposite[VyrQelPatMappedFree::kOpposite[side]], side);
    // Two steps forward must land on the opposite side, which ties kOpposite to the order in
    // kNext; with the order above it is 2, 3, 0, 1.
    EXPECT_EQ(VyrQelPatMappedFree::kNext[VyrQelPatMappedFree::kNext[side]],
              VyrQelPatMappedFree::kOpposite[side]);
  }
}

TEST(PatternHeaders, DartSumsAreTheSumsOfTheirBlockCurves)
{
  using Dart = VyrQelStDartComputation;
  for (int row = 0; row < Dart::kNbTwoCornerSums; ++row)
  {
    SCOPED_TRACE(row);
    const auto& sums = Dart::kTwoCornerSums[row];
    const auto at = [row](int type) {
      return Column(Dart::kTwoCornerConfigurations, Dart::kTwoCornerTypes, row, type);
    };
    EXPECT_EQ(sums[0], at(Dart::Side0Start) + at(Dart::Side0End));
    EXPECT_EQ(sums[1], at(Dart::Side2Start) + at(Dart::Side2End));
    // With two corners the upper and lower verticals share one sum, so a row has four sums.
    EXPECT_EQ(sums[2], at(Dart::VerticalUpper) + at(Dart::VerticalLower));
    EXPECT_EQ(sums[3], at(Dart::CentreToTopStart) + at(Dart::CentreToTopEnd));
  }
  for (int row = 0; row < Dart::kNbFourCornerConfigurations; ++row)
  {
    SCOPED_TRACE(row);
    const auto& sums = Dart::kFourCornerSums[row];
    const auto at = [row](int type) {
      return Column(Dart::kFourCornerConfigurations, Dart::kFourCornerTypes, row, type);
    };
    EXPECT_EQ(sums[0], at(Dart::Side0Start) + at(Dart::Side0End));
    EXPECT_EQ(sums[1], at(Dart::Side2Start) + at(Dart::Side2End));
    // With four corners each vertical keeps a sum of its own, which moves the centre-to-top sum
    // from index 3 to 4.
    EXPECT_EQ(sums[2], at(Dart::VerticalUpper));
    EXPECT_EQ(sums[3], at(Dart::VerticalLower));
    EXPECT_EQ(sums[4], at(Dart::CentreToTopStart) + at(Dart::CentreToTopEnd));
  }
}

TEST(PatternHeaders, DartConfigurationsPutOneEdgeOrMoreOnEveryBlockCurve)
{
  using Dart = VyrQelStDartComputation;
  for (const auto& row : Dart::kTwoCornerConfigurations)
    for (const int count : row)
      EXPECT_GE(count, 1);
  for (const auto& row : Dart::kFourCornerConfigurations)
    for (const int count : row)
      EXPECT_GE(count, 1);
}

// The codes that the specifications read back.
static_assert(VyrQelSt3DHoleComputation::MappedBand == 1 && VyrQelSt3DHoleComputation::FreeBlock == 4);
static_assert(VyrQelSt3DHoleComputation::Cylinder == 3 && VyrQelSt3DHoleComputation::Plane == 5);
static_assert(VyrQelStBeadComputation::FourSided == 2 && VyrQelStBeadComputation::ThreeSided == 3);
static_assert(VyrQelStDartComputation::FourSided == 2 && VyrQelStDartComputation::NoPattern == 4);
static_assert(VyrQelStFlangeComputation::ForcedMapped == 1 &&
              VyrQelStFlangeComputation::NoSpecification == 4);
static_assert(VyrQelStBeadComputation::BottomInner1 == 24 && VyrQelStBeadComputation::BottomCut1 == 51);
// VerticalMiddle must stay the last curve type: one appended after it, with the count raised to
// match, fails here.
static_assert(VyrQelStDartComputation::VerticalMiddle + 1 == VyrQelStDartComputation::kNbCurveTypes);
static_assert(std::is_base_of_v<VyrQelStMultiBlockComputation, VyrQelStFlangeComputation>);
static_assert(std::is_base_of_v<VyrQelStPartitioningComputation, VyrQelSt3DHoleComputation>);
static_assert(std::is_base_of_v<VyrQelPatBead, VyrQelPatHalfBead>);
static_assert(std::is_abstract_v<VyrQelPatternMesher>);
// Deleting a derived computation through a pointer to this base is defined only with a virtual
// destructor, which VyrQelSt3DHoleComputation inherits.
static_assert(std::has_virtual_destructor_v<VyrQelStPartitioningComputation>);

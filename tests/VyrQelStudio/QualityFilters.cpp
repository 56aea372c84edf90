// The quality filters judge element ratings and whole loaded sets the same way for every user.
#include "VyrQelStMerge.h"
#include "VyrQelStQEElement.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStTools.h"

#include <gtest/gtest.h>

namespace
{
VyrQelStQEElement Rated(double quality, int bad, int warning, int third, int fourth)
{
  VyrQelStQEElement element;
  element._Quality = quality;
  element._Bad = bad;
  element._Warning = warning;
  element._Third = third;
  element._Fourth = fourth;
  element._Evaluated = 1;
  return element;
}
}  // namespace

TEST(QualityFilter, SelectsElementsByMode)
{
  const VyrQelStQEElement good = Rated(0.2, 0, 0, 0, 1);
  const VyrQelStQEElement warned = Rated(1.5, 0, 1, 0, 0);
  const VyrQelStQEElement bad = Rated(2.5, 2, 1, 1, 0);
  struct Case
  {
    int mode;
    int good, warned, bad;
  };
  const Case cases[] = {
      {VyrQelStQualityFilter::WorstAboveThreshold, 0, 1, 1},
      {VyrQelStQualityFilter::Bad, 0, 0, 1},
      {VyrQelStQualityFilter::Warning, 0, 1, 1},
      {VyrQelStQualityFilter::BadOrWarning, 0, 1, 1},
      {VyrQelStQualityFilter::All, 1, 1, 1},
      {VyrQelStQualityFilter::ThirdFlag, 0, 0, 1},
      {VyrQelStQualityFilter::FourthFlag, 1, 0, 0},
      {7, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mode);
    const VyrQelStQualityFilter filter{c.mode, 1.0};
    EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(&good, &filter), c.good);
    EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(&warned, &filter), c.warned);
    EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(&bad, &filter), c.bad);
  }
  const VyrQelStQualityFilter anyBad{VyrQelStQualityFilter::Bad, 1.0};
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(static_cast<const VyrQelStQEElement*>(nullptr), &anyBad), 0);
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(&bad, nullptr), 0);
}

TEST(QualityFilter, ArrayFormSelectsWhenAnyOfTheFirstRecordsIs)
{
  const VyrQelStQEElement records[] = {Rated(0.1, 0, 0, 0, 1), Rated(0.3, 0, 0, 0, 1),
                                       Rated(3.0, 1, 0, 0, 0)};
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(3, records, &bad), 1);
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(2, records, &bad), 0);
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(0, records, &bad), 0);
}

TEST(QualityFilter, SelectsSetsByTheirCounts)
{
  VyrQelStQEInfo clean;
  clean._NbElements = 4;
  clean._Worst = 0.5;
  clean._NbFourth = 4;
  VyrQelStQEInfo troubled = clean;
  troubled._NbBad = 1;
  troubled._NbFourth = 3;
  troubled._Worst = 2.0;
  for (int mode = 0; mode <= 6; ++mode)
  {
    SCOPED_TRACE(mode);
    const VyrQelStQualityFilter filter{mode, 1.0};
    // A set with neither bad nor warning element: mode 4 always, mode 6 as every element is ideal.
    EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(&clean, &filter), mode == 4 || mode == 6 ? 1 : 0);
  }
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  const VyrQelStQualityFilter worst{VyrQelStQualityFilter::WorstAboveThreshold, 1.0};
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(&troubled, &bad), 1);
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(&troubled, &worst), 1);
}

TEST(QualityEvaluator, WithoutStudioOrElementsItRefusesToRate)
{
  VyrQelStQualityEvaluator evaluator(nullptr);
  EXPECT_EQ(evaluator.GetCriteriaSet(), nullptr);
  EXPECT_EQ(evaluator.Evaluate(), E_UNEXPECTED);
  EXPECT_EQ(evaluator.AddElement(static_cast<VyrQelStObject*>(nullptr)), E_INVALIDARG);
  EXPECT_EQ(evaluator.ComputeLambda(), S_FALSE);
  EXPECT_EQ(evaluator.ComputeRegularity(0), E_FAIL);
  int oriented = 1;
  double worst = 0.0;
  EXPECT_EQ(evaluator.ComputeOrientation(oriented, worst, 0), S_OK);
  EXPECT_EQ(oriented, 0);
  EXPECT_EQ(worst, 1.0);

  VyrQelStQualityEvaluator::QENode node;
  EXPECT_EQ(evaluator.SetAngle(&node, 90.0), S_OK);
  EXPECT_EQ(evaluator.SetAngle(&node, 180.0), E_UNEXPECTED);
  EXPECT_EQ(node._Angle, 90.0);
  EXPECT_FALSE(VyrQelStComputePosition(nullptr, 0, nullptr, nullptr, nullptr, false, false));
}

TEST(Merge, BatchesRefuseAMissingPartition)
{
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStMerge::MergeQuads(nullptr, attempted, executed), E_INVALIDARG);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(VyrQelStMerge::MergeTrias(static_cast<VyrIQelStPartition*>(nullptr), attempted, executed, 0, 0,
                                      nullptr),
            E_INVALIDARG);
}

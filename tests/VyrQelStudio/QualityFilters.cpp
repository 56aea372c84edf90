// The quality filters judge element ratings and whole loaded sets the same way for every user.
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStQEElement.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStTools.h"
#include "VyrQelTraceServices.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Sets every rating field the element filters look at, so each sample below differs only in the
// arguments given here.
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
  // The samples straddle the threshold of 1.0 used below: 0.2 lies under it, 1.5 and 2.5 above it,
  // which gives the 0, 1, 1 of the first case.
  const VyrQelStQEElement good = Rated(0.2, 0, 0, 0, 1);
  const VyrQelStQEElement warned = Rated(1.5, 0, 1, 0, 0);
  // The bad sample also carries a warning value, so the Warning mode selects it too. A _Bad of 2
  // shows that the flag modes accept values other than 1.
  const VyrQelStQEElement bad = Rated(2.5, 2, 1, 1, 0);
  struct Case
  {
    int mode;
    int good, warned, bad;
  };
  // Each row holds the mode, then the expected answer for the good, warned and bad samples. The
  // last row uses 7, a value that matches no mode and must select nothing.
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
  // The cast picks the overload for a single element; a bare nullptr would fit the overload for a
  // set's info as well. A missing element or a missing filter selects nothing.
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(static_cast<const VyrQelStQEElement*>(nullptr), &anyBad), 0);
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(&bad, nullptr), 0);
}

TEST(QualityFilter, ArrayFormSelectsWhenAnyOfTheFirstRecordsIs)
{
  const VyrQelStQEElement records[] = {Rated(0.1, 0, 0, 0, 1), Rated(0.3, 0, 0, 0, 1),
                                       Rated(3.0, 1, 0, 0, 0)};
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(3, records, &bad), 1);
  // The only bad record is the third, so a count of 2 must stop before it. This shows that the
  // count bounds the scan.
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(2, records, &bad), 0);
  EXPECT_EQ(VyrQelStQualityEvaluator::IsSelected(0, records, &bad), 0);
}

TEST(QualityFilter, SelectsSetsByTheirCounts)
{
  // All four elements count as fourth and the worst value 0.5 stays under the threshold 1.0. The
  // counts not set here keep their defaults, and the expectations below need those to be zero for
  // bad and warning.
  VyrQelStQEInfo clean;
  clean._NbElements = 4;
  clean._Worst = 0.5;
  clean._NbFourth = 4;
  // One of the four elements turns bad and three stay fourth, so the counts still add up to 4; the
  // worst value 2.0 now exceeds the threshold.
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

// The list form judges objects by the status they keep: a bad object is no warning one, the
// threshold and flag modes never select here, and the skip flag ignores ideal objects even for
// the mode that takes everything.
TEST(QualityFilter, ListFormJudgesKeptStatusesByMode)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // A grid of one by one cell gives the partition a single face, the only object in the list
  // judged below.
  test.MakeQuadGrid(face, 1, 1);
  VyrQelStObject* square = face->GetFirst(VyrQelStTypeFace);
  ASSERT_NE(square, nullptr);
  VyrQelStListOfObjects objects(1);
  objects.Add(square);
  VyrQelStQualityEvaluator evaluator(test.studio);
  // Per status 1 (ideal) to 4 (bad): the object selects for modes 0 to 6.
  const int expected[4][7] = {
      {0, 0, 0, 0, 1, 0, 0},
      {0, 0, 0, 0, 1, 0, 0},
      {0, 0, 1, 1, 1, 0, 0},
      {0, 1, 0, 1, 1, 0, 0},
  };
  for (std::uint32_t status = 1; status <= 4; ++status)
    for (int mode = 0; mode <= 6; ++mode)
      for (unsigned char skip = 0; skip <= 1; ++skip)
      {
        SCOPED_TRACE(testing::Message() << "status " << status << " mode " << mode << " skip " << int(skip));
        // The status is written directly, so the answers depend on the stored value and not on any
        // rating of the square's shape.
        square->SetQuality(status);
        const VyrQelStQualityFilter filter{mode, 1.0};
        // For status 1 in mode 4 the table says 1, but with skip set the wanted answer is 0;
        // status 2 in the same mode stays 1 either way.
        const int wanted = skip && status == 1 ? 0 : expected[status - 1][mode];
        EXPECT_EQ(evaluator.IsSelected(objects, &filter, skip), wanted);
        // Starts at 0, which is none of the statuses under test, so the check fails unless
        // GetQuality really writes it. Judging must leave the stored status unchanged.
        std::uint32_t kept = 0;
        square->GetQuality(kept);
        EXPECT_EQ(kept, status);
      }
  VyrQelStListOfObjects none(1);
  const VyrQelStQualityFilter all{VyrQelStQualityFilter::All, 1.0};
  // An empty list is selected by the mode that takes everything, but no longer once ideal objects
  // are skipped.
  EXPECT_EQ(evaluator.IsSelected(none, &all, 0), 1);
  EXPECT_EQ(evaluator.IsSelected(none, &all, 1), 0);
  EXPECT_EQ(evaluator.IsSelected(objects, nullptr, 0), 0);
}

TEST(QualityEvaluator, WithoutStudioOrElementsItRefusesToRate)
{
  VyrQelStQualityEvaluator evaluator(nullptr);
  EXPECT_EQ(evaluator.GetCriteriaSet(), nullptr);
  EXPECT_EQ(evaluator.Evaluate(), E_UNEXPECTED);
  EXPECT_EQ(evaluator.AddElement(static_cast<VyrQelStObject*>(nullptr)), E_INVALIDARG);
  // S_FALSE is a success code, so a SUCCEEDED test could not tell this result from S_OK; the exact
  // value matters.
  EXPECT_EQ(evaluator.ComputeLambda(), S_FALSE);
  EXPECT_EQ(evaluator.ComputeRegularity(0), E_FAIL);
  // Both outputs start at values other than the expected ones, which proves that the call writes
  // them even though there is no element to measure.
  int oriented = 1;
  double worst = 0.0;
  EXPECT_EQ(evaluator.ComputeOrientation(oriented, worst, 0), S_OK);
  EXPECT_EQ(oriented, 0);
  EXPECT_EQ(worst, 1.0);

  VyrQelStQualityEvaluator::QENode node;
  EXPECT_EQ(evaluator.SetAngle(&node, 90.0), S_OK);
  // The refused call must leave the 90 degrees stored by the first one untouched.
  EXPECT_EQ(evaluator.SetAngle(&node, 180.0), E_UNEXPECTED);
  EXPECT_EQ(node._Angle, 90.0);
  EXPECT_FALSE(VyrQelStComputePosition(nullptr, 0, nullptr, nullptr, nullptr, false, false));
}

TEST(Merge, BatchesRefuseAMissingPartition)
{
  // Starting at -1 shows that the counters are reset to 0 even when the batch is refused.
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStMerge::MergeQuads(nullptr, attempted, executed), E_INVALIDARG);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(VyrQelStMerge::MergeTrias(static_cast<VyrIQelStPartition*>(nullptr), attempted, executed, 0, 0,
                                      nullptr),
            E_INVALIDARG);
}

// The statistics print the counters with their ratios, 0 without evaluations, and start again.
TEST(QualityEvaluator, StatisticsPrintTheirRatiosAndStartAgain)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  // The trace is shared static state, so its activity is remembered here and put back before the
  // texts are compared.
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  // The counters are static and set by hand to make the ratios predictable: 10 elements over 4
  // evaluations average 2.5, and 2.0 of Cpu over 4 gives 0.5.
  VyrQelStQualityEvaluator::_NbEvaluations = 4;
  VyrQelStQualityEvaluator::_NbElementEvaluations = 10;
  VyrQelStQualityEvaluator::_Cpu = 2.0;
  EXPECT_EQ(VyrQelStQualityEvaluator::DumpStats(), S_OK);
  const std::string counted = print->GetCapture();
  // Without clearing, the second capture would begin with the text of the first.
  print->ClearCapture();
  // The first dump set the counters back to zero, so this one covers the ratios with no evaluation
  // to divide by.
  EXPECT_EQ(VyrQelStQualityEvaluator::DumpStats(), S_OK);
  const std::string reset = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  // The whole text is compared, including the space before the last line break.
  EXPECT_EQ(counted, "VyrQelStQualityEvaluator Statistics\n"
                     "Number of Evaluations:4 Elements:10 Average:2.500000\n"
                     "Total Cpu:2.000000 Cpu by Evaluation:0.500000 \n");
  EXPECT_EQ(reset, "VyrQelStQualityEvaluator Statistics\n"
                   "Number of Evaluations:0 Elements:0 Average:0.000000\n"
                   "Total Cpu:0.000000 Cpu by Evaluation:0.000000 \n");
}

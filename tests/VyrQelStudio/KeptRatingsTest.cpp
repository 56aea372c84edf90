// A smoothing that keeps the ratings of the elements it meets, with the coordinates each was
// rated at, moves the nodes as one that rates afresh while the nodes move around it.
#include "VyrIQelCriteriaSet.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelStNode.h"
#include "VyrQelStSmooth.h"
#include "VyrTestFlatStudio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A 4 by 3 grid of squares of side 10 on the plate, its inner nodes pushed aside so that the
// smoothing has work; the squares of the even columns are cut into two triangles, every other one
// along the other diagonal. The outer nodes are frozen.
void BuildSkewedGrid(VyrTestFlatStudio& flat)
{
  constexpr int nx = 4;
  constexpr int ny = 3;
  const double shifts[][2] = {{4.0, -3.0}, {-3.5, 2.5}, {2.0, 4.0}, {-4.0, -2.0}, {3.0, 3.5}, {-2.5, -4.0}};
  std::vector<VyrQelStNode*> nodes;
  int inner = 0;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
    {
      const bool outer = i == 0 || j == 0 || i == nx || j == ny;
      const double* shift = outer ? nullptr : shifts[inner++ % 6];
      VyrQelStNode* node = flat.Node(20.0 + 10.0 * i + (shift ? shift[0] : 0.0), 10.0 + 10.0 * j + (shift ? shift[1] : 0.0));
      if (node && outer)
        node->Freeze(0);
      nodes.push_back(node);
    }
  const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      if (i % 2 == 1)
        flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      else if ((i + j) % 4 == 0)
      {
        flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        flat.Face({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
      else
      {
        flat.Face({at(i, j), at(i + 1, j), at(i, j + 1)});
        flat.Face({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      }
}
// One pass over the face's nodes: the keeping smoothing judges each node as the fresh one does,
// and moves it. Returns the number of nodes moved.
int JudgeAndMove(VyrTestFlatStudio& flat, VyrQelStSmooth& fresh, VyrQelStSmooth& kept)
{
  int moved = 0;
  for (VyrQelStObject* object = flat.face->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    auto* node = static_cast<VyrQelStNode*>(object);
    fresh.SetObject(node);
    kept.SetObject(node);
    const VyrQelStSmooth::Status expected = fresh.GeometricalStatus(VyrQelStQualityEvaluator::SmartLaplacian);
    EXPECT_EQ(kept.GeometricalStatus(VyrQelStQualityEvaluator::SmartLaplacian), expected);
    if (expected != VyrQelStOpValid)
      continue;
    const VyrQelStQEInfo& before = kept.GetSmoothInfo()->_Before;
    EXPECT_EQ(before._Worst, fresh.GetSmoothInfo()->_Before._Worst);
    EXPECT_EQ(before._NbWarning, fresh.GetSmoothInfo()->_Before._NbWarning);
    EXPECT_EQ(kept.GetSmoothInfo()->_After._Worst, fresh.GetSmoothInfo()->_After._Worst);
    EXPECT_EQ(kept.GetSmoothInfo()->_After._Average, fresh.GetSmoothInfo()->_After._Average);
    moved += kept.Execute(0);
  }
  return moved;
}

// Sets both thresholds of the set's only criterion, in place.
void SetThresholds(VyrIQelCriteriaSet* set, float error, float warning)
{
  const VyrIQelCriterion* criterion = set->GetCriterion(1);
  ASSERT_NE(criterion, nullptr);
  int count = 0;
  const VyrQelCriterionRecord* records = nullptr;
  ASSERT_TRUE(SUCCEEDED(set->GetRecords(criterion, count, records)) && count > 0);
  std::vector<VyrQelCriterionRecord> changed(records, records + count);
  for (VyrQelCriterionRecord& record : changed)
  {
    record.FirstLimit = error;
    record.SecondLimit = warning;
  }
  ASSERT_TRUE(SUCCEEDED(set->SetRecords(criterion, count, changed.data())));
}
}  // namespace

// A skewed grid with two smoothings on it, one that rates afresh and one that keeps its ratings.
class KeptRatings : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(flat.IsReady());
    BuildSkewedGrid(flat);
    fresh = std::make_unique<VyrQelStSmooth>(flat.test.studio);
    kept = std::make_unique<VyrQelStSmooth>(flat.test.studio);
    kept->KeepRatings();
  }
  int JudgeAndMove() { return ::JudgeAndMove(flat, *fresh, *kept); }

  VyrTestFlatStudio flat;
  std::unique_ptr<VyrQelStSmooth> fresh;
  std::unique_ptr<VyrQelStSmooth> kept;
};

TEST_F(KeptRatings, ASmoothingThatKeepsRatingsMovesNodesAsAFreshOne)
{
  int moved = 0;
  for (int pass = 0; pass < 3; ++pass)
    moved += JudgeAndMove();
  EXPECT_GT(moved, 1);
}

// The set's thresholds changed in place and given again: no rating under the former ones is kept.
TEST_F(KeptRatings, ASmoothingGivenItsCriteriaSetAgainRatesWithTheNewThresholds)
{
  EXPECT_GT(JudgeAndMove(), 0);

  SetThresholds(flat.criteria, 100.0f, 91.0f);
  for (VyrQelStSmooth* smooth : {fresh.get(), kept.get()})
    ASSERT_EQ(smooth->SetCriteriaSet(flat.criteria, VyrQelStQualityEvaluator::NoSupport), S_OK);
  EXPECT_GT(JudgeAndMove(), 0);
}

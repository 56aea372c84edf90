// Operators that keep the ratings of the elements they meet judge as ones that rate afresh, while
// the mesh changes around them: a merge while merges are executed (elements go, new ones take
// their place and the smoothing of a merge moves nodes), a smoothing while nodes move.
#include "VyrQelStEdge.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrTestFlatStudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const VyrQelStQualityFilter kBad{VyrQelStQualityFilter::Bad, 1.0};

// A 4 by 3 grid of squares of side 10 on the plate, its inner nodes pushed aside so that some
// merged quadrangles are bad and take smoothing; the squares of the even columns are cut into
// two triangles, every other one along the other diagonal. The outer nodes are frozen.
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
}  // namespace

TEST(KeptRatings, AMergeThatKeepsRatingsJudgesAsAFreshOneThroughMergesAndMoves)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  BuildSkewedGrid(flat);
  VyrQelStMerge fresh(flat.test.studio, VyrQelStOperatorModeOptimization);
  VyrQelStMerge kept(flat.test.studio, VyrQelStOperatorModeOptimization);
  kept.KeepRatings();

  int judged = 0;
  int smoothed = 0;
  int executed = 0;
  for (bool changed = true; changed;)
  {
    changed = false;
    for (VyrQelStObject* object = flat.face->GetFirst(VyrQelStTypeEdge); object; object = object->GetNext())
    {
      auto* edge = static_cast<VyrQelStEdge*>(object);
      for (const unsigned char regularity : {1, 0})
      {
        fresh.SetObject(edge);
        kept.SetObject(edge);
        const VyrQelStOpStatus expected = fresh.GeometricalStatus(regularity, 1, 1, &kBad, 1);
        ASSERT_EQ(kept.GeometricalStatus(regularity, 1, 1, &kBad, 1), expected);
        EXPECT_EQ(kept.GetInfos()._Smoothed, fresh.GetInfos()._Smoothed);
        EXPECT_EQ(kept.GetInfos()._RegularityGain, fresh.GetInfos()._RegularityGain);
        ++judged;
        smoothed += fresh.GetInfos()._Smoothed;
        if (regularity || expected != VyrQelStOpValid)
          continue;
        // One merge a pass, executed by the keeping operator: the next pass judges the mesh anew.
        int count = 0;
        ASSERT_EQ(kept.Execute(count, nullptr), S_OK);
        executed += count;
        changed = count > 0;
      }
      if (changed)
        break;
    }
  }
  EXPECT_GT(judged, 0);
  EXPECT_GT(smoothed, 0) << "no merge took smoothing: the grid tests too little";
  EXPECT_GT(executed, 1);
}

TEST(KeptRatings, ASmoothingThatKeepsRatingsMovesNodesAsAFreshOne)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  BuildSkewedGrid(flat);
  VyrQelStSmooth fresh(flat.test.studio);
  VyrQelStSmooth kept(flat.test.studio);
  kept.KeepRatings();

  int moved = 0;
  for (int pass = 0; pass < 3; ++pass)
    for (VyrQelStObject* object = flat.face->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      fresh.SetObject(node);
      kept.SetObject(node);
      const VyrQelStSmooth::Status expected = fresh.GeometricalStatus(VyrQelStQualityEvaluator::SmartLaplacian);
      ASSERT_EQ(kept.GeometricalStatus(VyrQelStQualityEvaluator::SmartLaplacian), expected);
      if (expected != VyrQelStOpValid)
        continue;
      EXPECT_EQ(kept.GetSmoothInfo()->_After._Worst, fresh.GetSmoothInfo()->_After._Worst);
      EXPECT_EQ(kept.GetSmoothInfo()->_After._Average, fresh.GetSmoothInfo()->_After._Average);
      moved += kept.Execute(0);
    }
  EXPECT_GT(moved, 1);
}

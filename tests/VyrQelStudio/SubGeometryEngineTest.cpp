// The sub-geometry engine on strips recorded in a small studio: rectangles are rated against the
// mesh size, and good ones that share a side partition are grouped.
#include "VyrQel0DPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStSubGeometryEngine.h"
#include "VyrQelStSubGeometrySet.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
VyrQelExtIStPartition1D* AddEdgePartition(VyrTestStudio& test, unsigned int tag)
{
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(tag);
  edge->Initialize(test.studio, 0, nullptr, nullptr);
  edge->Release();
  return edge;
}

// A rectangle strip of the given corners between the sides, recorded on the face partition.
void AddStrip(VyrIQelStPartition* face, const std::array<std::array<double, 3>, 4>& corners,
              const std::array<VyrIQelStPartition*, 4>& sides)
{
  VyrQelList<VyrQelPointOnSupport> points;
  for (const auto& corner : corners)
  {
    auto* point = new VyrQel0DPointOnSupport();
    point->SetCoordinates(corner.data());
    points.Append(point);
  }
  VyrRawCollint indices{0, 1, 2, 3};
  VyrQelStListOfPartitions partitions(4);
  for (VyrIQelStPartition* side : sides)
    partitions.Add(side);
  auto* strip = new VyrQelStSubGeometry();
  ASSERT_EQ(strip->SetGeometries(4, indices, points, partitions), S_OK);
  ASSERT_EQ(strip->ConnectToPartition(face), S_OK);
}
}  // namespace

TEST(SubGeometryEngine, AStudioWithoutStripsHasNoSet)
{
  VyrTestStudio test;
  test.AddFacePartition(1);
  const int before = VyrQelTraceServices::GetCensusCount("VyrQelStSubGeometryEngine");
  {
    VyrQelStSubGeometryEngine engine(test.studio);
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelStSubGeometryEngine"), before + 1);
    ASSERT_EQ(engine.Compute(2), S_OK);
    EXPECT_EQ(engine.GetSubGeometrySet(0), nullptr);
    EXPECT_EQ(engine.Dump(), S_OK);
  }
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelStSubGeometryEngine"), before);
  VyrQelStSubGeometryEngine alone(nullptr);
  EXPECT_EQ(alone.Compute(2), E_UNEXPECTED);
}

TEST(SubGeometryEngine, GoodRectanglesAreGroupedAndANarrowOneIsLeftOut)
{
  VyrTestStudio test;
  test.studio->SetMeshSize(1.0);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrIQelStPartition*> e;
  for (unsigned int tag = 10; tag < 17; ++tag)
    e.push_back(AddEdgePartition(test, tag));

  VyrQelStSubGeometryEngine engine(test.studio);
  // 1 wide and 0.5 high: every criterion holds.
  AddStrip(face, {{{0, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {0, 0.5, 0}}}, {e[0], e[1], e[2], e[3]});
  ASSERT_EQ(engine.Compute(2), S_OK);
  VyrQelStSubGeometrySet* set = engine.GetSubGeometrySet(0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->_Members.Size(), 1);
  EXPECT_EQ(engine.GetSubGeometrySet(1), nullptr);

  // 0.5 wide and 3 high: too narrow and too high for a mesh size of 1.
  AddStrip(face, {{{5, 0, 0}, {5.5, 0, 0}, {5.5, 3, 0}, {5, 3, 0}}}, {e[4], e[5], e[6], e[5]});
  ASSERT_EQ(engine.Compute(2), S_OK);
  ASSERT_NE(engine.GetSubGeometrySet(0), nullptr);
  EXPECT_EQ(engine.GetSubGeometrySet(0)->_Members.Size(), 1);
  EXPECT_EQ(engine.GetSubGeometrySet(1), nullptr);

  // Only points are rated in mode 0: no rectangle, no set.
  ASSERT_EQ(engine.Compute(0), S_OK);
  EXPECT_EQ(engine.GetSubGeometrySet(0), nullptr);
  EXPECT_EQ(engine.Dump(), S_OK);
}

// Strips chained through their first and third sides: a chain of two is listed by the record of
// its first strip alone, and a third strip that closes the ring joins the records of both ends.
TEST(SubGeometryEngine, StripsThatShareSidesJoinOneSet)
{
  VyrTestStudio test;
  test.studio->SetMeshSize(1.0);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrIQelStPartition*> e;
  for (unsigned int tag = 10; tag < 19; ++tag)
    e.push_back(AddEdgePartition(test, tag));
  VyrIQelStPartition* a = e[0];
  VyrIQelStPartition* b = e[1];
  VyrIQelStPartition* c = e[2];

  VyrQelStSubGeometryEngine engine(test.studio);
  AddStrip(face, {{{0, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {0, 0.5, 0}}}, {a, e[3], b, e[4]});
  AddStrip(face, {{{0, 2, 0}, {1, 2, 0}, {1, 2.5, 0}, {0, 2.5, 0}}}, {b, e[5], c, e[6]});
  ASSERT_EQ(engine.Compute(2), S_OK);
  ASSERT_NE(engine.GetSubGeometrySet(0), nullptr);
  EXPECT_EQ(engine.GetSubGeometrySet(0)->_Members.Size(), 1);
  EXPECT_EQ(engine.GetSubGeometrySet(1), nullptr);

  AddStrip(face, {{{0, 4, 0}, {1, 4, 0}, {1, 4.5, 0}, {0, 4.5, 0}}}, {a, e[7], c, e[8]});
  ASSERT_EQ(engine.Compute(2), S_OK);
  ASSERT_NE(engine.GetSubGeometrySet(0), nullptr);
  EXPECT_EQ(engine.GetSubGeometrySet(0)->_Members.Size(), 3);
  EXPECT_EQ(engine.GetSubGeometrySet(1), nullptr);
  const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(engine.Dump(), S_OK); });
  EXPECT_NE(printed.find("  nb sub-geometry set =        1\n    nb geom 3  :        1  (  33.33 % )\n"),
            std::string::npos)
      << printed;
}

// With the statistics trace on, the strips table gets one row: the counts by shape and the share
// of bad rectangles, overall and by criterion.
TEST(SubGeometryEngine, TheStripsTableCountsShapesAndBadRectangles)
{
  VyrTestStudio test;
  test.studio->SetMeshSize(1.0);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrIQelStPartition*> e;
  for (unsigned int tag = 10; tag < 17; ++tag)
    e.push_back(AddEdgePartition(test, tag));
  AddStrip(face, {{{0, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {0, 0.5, 0}}}, {e[0], e[1], e[2], e[3]});
  AddStrip(face, {{{5, 0, 0}, {5.5, 0, 0}, {5.5, 3, 0}, {5, 3, 0}}}, {e[4], e[5], e[6], e[5]});

  const bool traced = VyrQelTraceServices::IsTraceActive(6);
  const bool counted = VyrQelTraceServices::_Stats != nullptr;
  VyrQelTraceServices::SetTraceActive(6, true);
  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  ASSERT_NE(stats, nullptr);
  stats->Reset();
  VyrQelStSubGeometryEngine engine(test.studio);
  engine.WriteStats();
  std::vector<double> values;
  for (int column = 1; column <= stats->GetMaxColumnNumber("MESH_STRIPS"); ++column)
  {
    double value = -1.0;
    EXPECT_EQ(stats->GetColumnValue("MESH_STRIPS", column, value), S_OK) << column;
    values.push_back(value);
  }
  stats->Reset();
  VyrQelTraceServices::SetStatisticsActive(counted);
  VyrQelTraceServices::SetTraceActive(6, traced);
  // Two rectangles, one of them too narrow and too high; its sides are as long as each other.
  EXPECT_EQ(values, (std::vector<double>{2, 0, 0, 0, 100, 2, 50, 0, 50, 50, 0}));
}

// A strip whose first two corners meet on a side without end vertices (as a closed edge has none):
// that side's width is its length, so a side long enough keeps the strip good, and a short one
// makes it too narrow.
TEST(SubGeometryEngine, TheWidthOnASideWithoutEndsWhoseCornersMeetIsItsLength)
{
  for (const double length : {1.0, 0.5})
  {
    SCOPED_TRACE(length);
    VyrTestStudio test;
    test.studio->SetMeshSize(1.0);
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    std::vector<VyrIQelStPartition*> e;
    for (unsigned int tag = 10; tag < 14; ++tag)
      e.push_back(AddEdgePartition(test, tag));
    // Across the plane of the strip, so that its direction leaves the corners' angles right.
    const double line[6] = {0, 0, 0, 0, 0, length};
    auto* curve = new VyrQelTessCurve(2, line, 1, nullptr);
    static_cast<VyrQelExtIStPartition1D*>(e[0])->SetGeometry(curve);
    curve->Release();
    double measured = 0.0;
    ASSERT_EQ(VyrQelStServices::ComputeLength(e[0], measured), S_OK);
    ASSERT_NEAR(measured, length, 1e-6);

    AddStrip(face, {{{0, 0, 0}, {0, 0, 0}, {1, 0.5, 0}, {0, 0.5, 0}}}, {e[0], e[1], e[2], e[3]});
    VyrQelStSubGeometryEngine engine(test.studio);
    ASSERT_EQ(engine.Compute(2), S_OK);
    // The other widths and heights hold for a mesh size of 1; the width on the first side decides.
    const bool good = length >= 1.0 / 1.4142;
    VyrQelStSubGeometrySet* set = engine.GetSubGeometrySet(0);
    EXPECT_EQ(set != nullptr, good);
    EXPECT_EQ(set ? set->_Members.Size() : 1, 1);
  }
}

// The record of the CAD cell and parameters under exported nodes, kept by tag.
#include "VyrEQelParametricData.h"
#include "VyrIQelParametricData.h"
#include "VyrInstantiate.h"
#include "VyrQelCUV.h"
#include "VyrQelPointOnSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Stand-ins for CAD cells: the object stores cell pointers and never looks through them.
alignas(8) char cellStorage[4];
VyrCell* Cell(int i)
{
  return reinterpret_cast<VyrCell*>(&cellStorage[i]);
}

// A point whose projection lands on a chosen cell at a chosen (u, v), or on no cell.
class ProjectedPoint : public VyrQelPointOnSupport
{
public:
  ProjectedPoint(VyrCell* cell, double u, double v) : _cell(cell), _u(u), _v(v) {}
  HRESULT ProjectOnGeometry(double, VyrQelCUV* cuv) override
  {
    if (!_cell)
      return E_FAIL;
    cuv->cell = _cell;
    cuv->uv = {_u, _v};
    return S_OK;
  }
  void ResetProjection() override { ++resets; }
  int resets = 0;

private:
  VyrCell* _cell;
  double _u;
  double _v;
};

std::vector<VyrQelCUV> Records(VyrIQelParametricData& data, HRESULT expected = S_OK)
{
  int count = -1;
  VyrQelCUV* records = reinterpret_cast<VyrQelCUV*>(&count);
  EXPECT_EQ(data.GetParameters(count, records), expected);
  std::vector<VyrQelCUV> out(records, records + count);
  std::free(records);
  return out;
}
} // namespace

TEST(ParametricData, ArgumentsAndStateAreChecked)
{
  VyrEQelParametricData data;
  ProjectedPoint point(Cell(0), 0.5, 0.5);
  EXPECT_EQ(data.AddPoint(7, &point, 1.0), E_FAIL);
  EXPECT_EQ(data.RemovePoint(7), E_FAIL);
  int count = 5;
  VyrQelCUV* records = nullptr;
  EXPECT_EQ(data.GetParameters(count, records), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(data.Initialize(0), E_INVALIDARG);
  EXPECT_EQ(data.Initialize(2), S_OK);
  EXPECT_EQ(data.Initialize(2), S_FALSE);
  EXPECT_EQ(data.AddPoint(0, &point, 1.0), E_INVALIDARG);
  EXPECT_EQ(data.AddPoint(7, nullptr, 1.0), E_INVALIDARG);
  EXPECT_EQ(data.RemovePoint(0), E_INVALIDARG);
  EXPECT_EQ(data.RemovePoint(7), S_FALSE);
  Records(data, S_FALSE);
  EXPECT_EQ(data.Reset(), S_OK);
  EXPECT_EQ(data.AddPoint(7, &point, 1.0), E_FAIL);
  EXPECT_EQ(data.Initialize(1), S_OK);
}

TEST(ParametricData, RecordsComeBackInTheOrderTagsWereFirstAddedAcrossGrowth)
{
  VyrIQelParametricData* data = nullptr;
  ASSERT_EQ(VyrInstantiate("VyrQelParametricDataImpl", data), S_OK);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->Initialize(1), S_OK); // the table grows twice below
  ProjectedPoint a(Cell(0), 0.1, 0.2), b(Cell(1), 0.3, 0.4), c(Cell(2), 0.5, 0.6);
  EXPECT_EQ(data->AddPoint(7, &a, 1.0), S_OK);
  EXPECT_EQ(data->AddPoint(3, &b, 1.0), S_OK);
  EXPECT_EQ(data->AddPoint(9, &c, 1.0), S_OK);
  EXPECT_EQ(a.resets, 1);
  std::vector<VyrQelCUV> records = Records(*data);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].cell, Cell(0));
  EXPECT_DOUBLE_EQ(records[0].uv.v, 0.2);
  EXPECT_EQ(records[1].cell, Cell(1));
  EXPECT_EQ(records[2].cell, Cell(2));
  EXPECT_DOUBLE_EQ(records[2].uv.u, 0.5);
  data->Release();
}

TEST(ParametricData, ReplacingRemovingAndReAddingCountEachTagOnce)
{
  VyrEQelParametricData data;
  ASSERT_EQ(data.Initialize(4), S_OK);
  ProjectedPoint first(Cell(0), 0.1, 0.1), later(Cell(1), 0.9, 0.9), nowhere(nullptr, 0.0, 0.0);

  // The same tag twice keeps the later projection.
  EXPECT_EQ(data.AddPoint(5, &first, 1.0), S_OK);
  EXPECT_EQ(data.AddPoint(5, &later, 1.0), S_OK);
  std::vector<VyrQelCUV> records = Records(data);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].cell, Cell(1));

  // Removed twice: the second removal changes nothing, and nothing is left to give.
  EXPECT_EQ(data.RemovePoint(5), S_OK);
  EXPECT_EQ(data.RemovePoint(5), S_OK);
  Records(data, S_FALSE);

  // Added again: stored and counted once.
  EXPECT_EQ(data.AddPoint(5, &first, 1.0), S_OK);
  records = Records(data);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].cell, Cell(0));

  // A projection that leaves no cell is stored but never returned.
  EXPECT_EQ(data.AddPoint(6, &nowhere, 1.0), S_OK);
  records = Records(data);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].cell, Cell(0));
}

// The split of the guide operator's projected curves with two supports: a guide inside a plate, the
// meshed body, and a second sheet beside it whose boundary runs along the guide. The boundary is
// projected onto the plate, its twin on the sheet is made on a temporary support, and the curve
// laid on the plate is the boundary itself or its offset, as the options ask.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"
#include "VyrQelTopWireData.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Guide = VyrQelTopOperCreateExtEdgesFromGuide;
using Point = std::array<double, 3>;

constexpr double kGuideY = 15.0;  // the plate's inner edge
constexpr double kSheetY = 20.0;  // the sheet's lower side, 5 from the guide

std::string ReportedKeys()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += std::string(error->GetKey()) + " ";
  VyrQelErrorServices::ClearReportedErrors();
  return keys;
}

struct OwnedPath
{
  explicit OwnedPath(const VyrBody_var& body) { VyrQelPathFactory::BuildFromObject(body.operator->(), path); }
  ~OwnedPath()
  {
    if (path)
      path->Release();
  }
  VyrQelPath* path = nullptr;
};

// A plate 60 x 30 in two faces sewn along y = 15 (the guide), and a sheet from the line y = 20 of the
// plate to y = 28, rising by `rise` over that width.
struct GuideInsideAPlate
{
  explicit GuideInsideAPlate(double rise = 0.0)
      : plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 1, 2), 5.0),
        sheet(VyrBodyBuilder::PolygonSheet(
            {{0.0, kSheetY, 0.0}, {60.0, kSheetY, 0.0}, {60.0, 28.0, rise}, {0.0, 28.0, rise}})),
        sheetPath(sheet)
  {
    if (FAILED(plate.built))
      return;
    VyrListPtrVyrCell cells;
    plate.base.body->GetAllCells(cells, 1);
    for (int i = 1; i <= cells.Size(); ++i)
    {
      auto* edge = static_cast<VyrEdge*>(cells[i]);
      Point from{};
      Point to{};
      edge->GetVertex(0)->GetPoint(from.data());
      edge->GetVertex(1)->GetPoint(to.data());
      if (std::fabs(from[1] - kGuideY) < 1e-9 && std::fabs(to[1] - kGuideY) < 1e-9)
        guide = edge;
    }
    platePath = plate.Manager().GetSupportDefinition()->GetSupport();
    oper.Attach(new Guide());
    oper->SetTopology(&plate.topology);
  }

  // Mode, kind and placement are the integer options 2, 1 and 4; the last real is the offset of
  // the boundary laid on the plate.
  HRESULT Run(int mode, int kind, int placement, double boundaryOffset)
  {
    VyrQelTopConstructData construct;
    construct.firstReal = 10.0;
    construct.thirdReal = boundaryOffset;
    construct.options[0] = kind;
    construct.options[1] = mode;
    construct.options[3] = placement;
    construct.supportCount = 2;
    construct.supportPaths[0] = sheetPath.path;
    construct.supportShapeTags[0] = 7;
    construct.supportPaths[1] = secondSupport ? secondSupport : platePath;
    construct.supportShapeTags[1] = 3;
    VyrQelTopWireData wire;
    oper->SetInputs(guide, platePath, 1e20, 1, 3, 1, construct, wire);
    return oper->Execute();
  }

  // The y of every created edge's points, sorted, one entry a distinct line (to 1e-3).
  std::vector<double> LinesLaid(double& length) const
  {
    std::vector<double> lines;
    length = 0.0;
    for (VyrQelTopologicalObject* object : oper->GetCreatedEdges())
    {
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      length += edge->GetLengthOnTess();
      VyrQelTessCurve* curve = edge->GetCurveOnSupport();
      for (int i = 0; curve && i < curve->GetNumberOfPoints(); ++i)
      {
        Point p{};
        curve->GetCoordinatesAt(i, p.data());
        if (std::none_of(lines.begin(), lines.end(), [&](double y) { return std::fabs(y - p[1]) < 1e-3; }))
          lines.push_back(p[1]);
      }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  VyrTestBuiltTopology plate;
  VyrBody_var sheet;
  OwnedPath sheetPath;
  VyrEdge* guide = nullptr;
  VyrQelPath* platePath = nullptr;
  VyrQelPath* secondSupport = nullptr;  // in the plate's place when set
  VyrHandle<Guide> oper;
};
}  // namespace

// The sheet's boundary is the nearest one (the plate's own sides are 30 away from the guide's
// middle); projected onto the plate it is the other side, and its twin on the sheet the guide
// side. Mode 1 leaves the projection as it is. When the sheets lie in one plane the boundary is
// offset by the last real to one side only, away from the sheet (where the sheet's surface does
// not go on), in mode 2 as in mode 3; with placement 1 the offset takes the boundary's place,
// otherwise both are laid. When the sheet rises from the plate, mode 3 offsets to both sides and
// mode 2 towards the guide.
TEST(GuideSplit, TheBoundaryOfASecondSupportIsLaidOrOffsetAsTheModeAsks)
{
  const struct
  {
    int mode;
    int placement;
    double rise;
    std::vector<double> lines;
  } cases[] = {
      {1, 1, 0.0, {kSheetY}},
      {2, 1, 0.0, {kSheetY - 2.0}},
      {3, 1, 0.0, {kSheetY - 2.0}},
      {2, 2, 0.0, {kSheetY - 2.0, kSheetY}},
      {3, 1, 8.0, {kSheetY - 2.0, kSheetY + 2.0}},
      {2, 1, 8.0, {kSheetY - 2.0}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", placement " << c.placement << ", rise "
                                    << c.rise);
    GuideInsideAPlate setup(c.rise);
    ASSERT_EQ(setup.plate.built, S_OK);
    ASSERT_NE(setup.guide, nullptr);
    VyrQelErrorServices::ClearReportedErrors();
    ASSERT_EQ(setup.Run(c.mode, 1, c.placement, 2.0), S_OK);
    EXPECT_EQ(ReportedKeys(), "");
    ExpectTopologySound(setup.plate.Manager());
    double length = 0.0;
    const std::vector<double> lines = setup.LinesLaid(length);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
      EXPECT_NEAR(lines[k], c.lines[k], 1e-3);
    EXPECT_NEAR(length, 60.0 * static_cast<double>(c.lines.size()), 0.1);
  }
}

// A kind that asks for no offset leaves the other side's group with no curve: the split reports it,
// and the check goes on with what it has, so that nothing is laid.
TEST(GuideSplit, AGroupLeftWithoutACurveIsReported)
{
  GuideInsideAPlate setup;
  ASSERT_EQ(setup.plate.built, S_OK);
  ASSERT_NE(setup.guide, nullptr);
  VyrQelErrorServices::ClearReportedErrors();
  setup.Run(2, 4, 1, 2.0);
  EXPECT_NE(ReportedKeys().find("TopologyERR_0071"), std::string::npos);
  double length = 0.0;
  EXPECT_TRUE(setup.LinesLaid(length).empty());
  ExpectTopologySound(setup.plate.Manager());
}

// A second sheet below the guide, its upper side at the given height, as the second support in the
// plate's place: of two boundaries that follow the guide the nearer is laid (on a tie the first
// support's), offset away from its own sheet; both are tried as projections first.
TEST(GuideSplit, OfTwoNeighbouringBoundariesTheNearerIsLaid)
{
  const struct
  {
    double lowerTop;  // the upper side of the sheet below the guide
    double line;      // where the boundary laid on the plate lies
  } cases[] = {
      {10.0, kSheetY - 2.0},  // 5 below as the first sheet is 5 above: the first support's
      {12.0, 12.0 + 2.0},     // 3 below: the second sheet's, moved up away from it
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.lowerTop);
    GuideInsideAPlate setup;
    ASSERT_EQ(setup.plate.built, S_OK);
    ASSERT_NE(setup.guide, nullptr);
    const VyrBody_var below = VyrBodyBuilder::PolygonSheet(
        {{0.0, 2.0, 0.0}, {60.0, 2.0, 0.0}, {60.0, c.lowerTop, 0.0}, {0.0, c.lowerTop, 0.0}});
    const OwnedPath belowPath(below);
    setup.secondSupport = belowPath.path;
    VyrQelErrorServices::ClearReportedErrors();
    ASSERT_EQ(setup.Run(2, 1, 1, 2.0), S_OK);
    EXPECT_EQ(ReportedKeys(), "");
    ExpectTopologySound(setup.plate.Manager());
    double length = 0.0;
    const std::vector<double> lines = setup.LinesLaid(length);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0], c.line, 1e-3);
    EXPECT_NEAR(length, 60.0, 0.1);
  }
}

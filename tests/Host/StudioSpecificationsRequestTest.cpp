// Mesh specifications of the studio put on a mesh part as a host puts them (saved with the part, on
// the part's mesher), each through a whole request of the surface mesher: a hole gets its rows, heights
// and number of elements, a boundary layer its heights, a distribution is propagated to the opposite
// edge, a specification that cannot be applied leaves the rest of the part meshed, and what they ask
// still shows when the next request replays the part's streams.
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMetaClass.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr const char* kPropagation = "VyrQelStudioPropagationSpec";
constexpr const char* kHole = "VyrQelStudioHoleSpec";
constexpr const char* kLayer = "VyrQelStudioBoundaryLayerSpec";
constexpr double kNear = 1e-3;

// A part meshed by the host's surface mesher, with the specifications the test saves on its mesher.
class SpecifiedPart : public VyrTestHostPart
{
public:
  explicit SpecifiedPart(VyrBody_var body, double size = 5.0) : VyrTestHostPart(body, "specified", size) {}

  // The edges of the body whose bounding boxes lie within the given box.
  std::vector<VyrCell*> EdgesWithin(const std::vector<double>& low, const std::vector<double>& high) const
  {
    std::vector<VyrCell*> edges;
    for (int i = 1; i <= Body()->GetNumberOfCells(1); ++i)
    {
      VyrCell* cell = Body()->GetCell(1, i);
      VyrMathBox box;
      cell->GetBoundingBox(box);
      const VyrMathPoint a = box.GetLow(), b = box.GetHigh();
      bool inside = true;
      for (int k = 0; k < 3; ++k)
        inside = inside && a[k] >= low[k] - kNear && b[k] <= high[k] + kNear;
      if (inside)
        edges.push_back(cell);
    }
    return edges;
  }

  // A saved specification of the late type on the part's mesher, on the given cells through a
  // connector (none: no support).
  VyrIQelLocalSpecification* Add(const char* lateType, const std::vector<VyrCell*>& cells)
  {
    VyrTestDeclareSavedSpecificationType(lateType);
    VyrIQelLocalSpecification* spec = Create(lateType);
    if (spec && !cells.empty())
      AddSupport(spec, "ConnectorList", cells);
    return spec;
  }

  // A hole or layer specification of `count` elements with rows of the given heights.
  VyrIQelLocalSpecification* Rows(const char* lateType, const std::vector<VyrCell*>& cells, int count,
                                  const std::vector<double>& heights)
  {
    VyrIQelLocalSpecification* spec = Add(lateType, cells);
    if (!spec)
      return nullptr;
    spec->SetAttribute("Type", count > 0 ? 2 : 1);
    if (count > 0)
      spec->SetAttribute("NbElements", count);
    spec->SetAttribute("NbRows", static_cast<int>(heights.size()));
    static const char* const names[] = {"Heigth1", "Heigth2", "Heigth3", "Heigth4"};
    for (std::size_t i = 0; i < heights.size() && i < 4; ++i)
      spec->SetAttribute(names[i], heights[i]);
    return spec;
  }

  // The nodes at the given distance from the centre in the plane z = 0.
  int NodesAtRadius(const std::vector<double>& centre, double radius) const
  {
    int count = 0;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(Part()))
    {
      const double* p = node->GetCoordinates();
      count += std::fabs(std::hypot(p[0] - centre[0], p[1] - centre[1]) - radius) < kNear ? 1 : 0;
    }
    return count;
  }
  // The nodes whose distance to a contour (given by its signed distance function) is `offset`, within
  // a twentieth of it (or kNear on the contour itself).
  template <class Distance>
  int NodesAtOffset(Distance&& distance, double offset) const
  {
    const double tolerance = offset > 0.0 ? 0.05 * offset : kNear;
    int count = 0;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(Part()))
    {
      const double* p = node->GetCoordinates();
      count += std::fabs(distance(p[0], p[1]) - offset) < tolerance ? 1 : 0;
    }
    return count;
  }
  // The nodes at the given distance from the line y = at, between x0 and x1 (ends excluded).
  int NodesBeside(double at, double x0, double x1, double distance) const
  {
    int count = 0;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(Part()))
    {
      const double* p = node->GetCoordinates();
      if (p[0] > x0 + kNear && p[0] < x1 - kNear && std::fabs(std::fabs(p[1] - at) - distance) < 0.05 * distance)
        ++count;
    }
    return count;
  }
  // The abscissas along x of the nodes on the line y = at, sorted.
  std::vector<double> AbscissasOn(double at) const
  {
    std::vector<double> xs;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(Part()))
    {
      const double* p = node->GetCoordinates();
      if (std::fabs(p[1] - at) < kNear)
        xs.push_back(p[0]);
    }
    std::sort(xs.begin(), xs.end());
    return xs;
  }
  bool Meshed(VyrIQelLocalSpecification* spec) const
  {
    const VyrIQelLocalSpecificationPrivate_var state(spec);
    return state && state->IsMeshed() != 0;
  }
};
}  // namespace

namespace
{
// Signed distances to the contours of the test parts, in the plane z = 0.
double ToRoundHole(double x, double y)  // radius 10 at (50, 30)
{
  return std::hypot(x - 50.0, y - 30.0) - 10.0;
}
double ToSlot(double x, double y)  // 30 along x by 10, round ends, centred at (50, 30)
{
  return std::hypot(std::max(std::fabs(x - 50.0) - 10.0, 0.0), y - 30.0) - 5.0;
}
double ToBottom(double, double y)
{
  return y;
}

VyrBody_var RoundHolePlate()
{
  return VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0);
}
VyrBody_var SlotPlate()
{
  return VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 30.0, 10.0, 5.0);
}
}  // namespace

TEST(StudioSpecificationsRequest, AHoleGetsItsRowsHeightsAndNumberOfElementsRoundOrOblong)
{
  // A 100 by 60 plate meshed at 5 with a hole at its centre: round of radius 10, or a slot 30 by 10.
  // Each row around the hole repeats the hole's nodes at the sum of the heights so far.
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    double (*distance)(double, double);
    int count;
    std::vector<double> heights;
  };
  for (const Case& c : {Case{"round, one row", RoundHolePlate, ToRoundHole, 20, {2.0}},
                        Case{"round, three rows", RoundHolePlate, ToRoundHole, 24, {1.0, 1.0, 1.0}},
                        Case{"oblong, one row", SlotPlate, ToSlot, 24, {1.5}}})
  {
    SCOPED_TRACE(c.name);
    SpecifiedPart part(c.body());
    const std::vector<VyrCell*> hole = part.EdgesWithin({34, 19, -1}, {66, 41, 1});
    ASSERT_FALSE(hole.empty());
    VyrIQelLocalSpecification* spec = part.Rows(kHole, hole, c.count, c.heights);
    ASSERT_NE(spec, nullptr);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    EXPECT_TRUE(part.Meshed(spec));
    EXPECT_EQ(part.NodesAtOffset(c.distance, 0.0), c.count);
    double offset = 0.0;
    for (double height : c.heights)
    {
      offset += height;
      EXPECT_EQ(part.NodesAtOffset(c.distance, offset), c.count) << "at " << offset;
    }
  }
}

TEST(StudioSpecificationsRequest, OfTwoHolesOnOneContourTheOneSavedLaterIsMeshed)
{
  // Two hole specifications of one row on the round hole, one of 20 elements and one of 24: whichever
  // order they are saved in, the later replaces the earlier and the hole carries its count.
  for (const bool twentyFirst : {true, false})
  {
    SCOPED_TRACE(twentyFirst);
    SpecifiedPart part(RoundHolePlate());
    const std::vector<VyrCell*> hole = part.EdgesWithin({34, 19, -1}, {66, 41, 1});
    ASSERT_FALSE(hole.empty());
    const int first = twentyFirst ? 20 : 24, second = twentyFirst ? 24 : 20;
    VyrIQelLocalSpecification* earlier = part.Rows(kHole, hole, first, {2.0});
    VyrIQelLocalSpecification* later = part.Rows(kHole, hole, second, {2.0});
    ASSERT_NE(earlier, nullptr);
    ASSERT_NE(later, nullptr);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    EXPECT_TRUE(part.Meshed(later));
    EXPECT_FALSE(part.Meshed(earlier));
    EXPECT_EQ(part.NodesAtOffset(ToRoundHole, 0.0), second);
    EXPECT_EQ(part.NodesAtOffset(ToRoundHole, 2.0), second);
  }
}

TEST(StudioSpecificationsRequest, BoundaryLayersHaveTheirHeights)
{
  // The bottom side of a 100 by 60 plate meshed at 5 (21 nodes along it): without layer no node lies
  // at 1 or 2.5 from it; one row of 1, then rows of 1 and 1.5, repeat its nodes at those heights.
  struct Case
  {
    std::vector<double> heights;
    int atOne;
    int atTwoAndAHalf;
  };
  for (const Case& c : {Case{{}, 0, 0}, Case{{1.0}, 21, 0}, Case{{1.0, 1.5}, 21, 21}})
  {
    SCOPED_TRACE(c.heights.size());
    SpecifiedPart part(VyrBodyBuilder::Rectangle(100.0, 60.0));
    VyrIQelLocalSpecification* spec = nullptr;
    if (!c.heights.empty())
    {
      spec = part.Rows(kLayer, part.EdgesWithin({-1, -1, -1}, {101, 1, 1}), 0, c.heights);
      ASSERT_NE(spec, nullptr);
    }
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    EXPECT_EQ(part.NodesAtOffset(ToBottom, 0.0), 21);
    EXPECT_EQ(part.NodesAtOffset(ToBottom, 1.0), c.atOne);
    EXPECT_EQ(part.NodesAtOffset(ToBottom, 2.5), c.atTwoAndAHalf);
    if (spec)
    {
      EXPECT_TRUE(part.Meshed(spec));
    }
  }
}

TEST(StudioSpecificationsRequest, ASpecificationThatCannotBeAppliedLeavesTheRestOfThePartMeshed)
{
  // The round hole plate meshed at 5 without specification: 12 nodes on the hole.
  SpecifiedPart plain(RoundHolePlate());
  ASSERT_TRUE(SUCCEEDED(plain.Mesh()));
  const int elements = plain.Elements();
  ASSERT_GT(elements, 0);
  ASSERT_EQ(plain.NodesAtOffset(ToRoundHole, 0.0), 12);

  enum Support
  {
    None,
    Hole,
    OffThePart,
  };
  struct Case
  {
    const char* name;
    const char* type;
    Support support;
    std::vector<double> heights;
  };
  const VyrBody_var elsewhere = VyrBodyBuilder::Polyline({{0.0, 100.0, 0.0}, {50.0, 100.0, 0.0}});
  for (const Case& c : {Case{"hole without support", kHole, None, {2.0}},
                        Case{"hole on an edge off the part", kHole, OffThePart, {2.0}},
                        Case{"layer without support", kLayer, None, {1.0}},
                        Case{"layer on an edge off the part", kLayer, OffThePart, {1.0}},
                        Case{"hole of five rows", kHole, Hole, {1.0, 1.0, 1.0, 1.0, 1.0}},
                        Case{"layer of five rows", kLayer, Hole, {1.0, 1.0, 1.0, 1.0, 1.0}}})
  {
    SCOPED_TRACE(c.name);
    SpecifiedPart part(RoundHolePlate());
    std::vector<VyrCell*> cells;
    if (c.support == Hole)
      cells = part.EdgesWithin({34, 19, -1}, {66, 41, 1});
    else if (c.support == OffThePart)
      cells.push_back(elsewhere->GetCell(1, 1));
    VyrIQelLocalSpecification* spec = part.Rows(c.type, cells, 20, c.heights);
    ASSERT_NE(spec, nullptr);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    EXPECT_GT(part.Elements(), 0);
    // No row is laid round the hole.
    EXPECT_EQ(part.NodesAtOffset(ToRoundHole, 1.0), 0);
    if (c.support != Hole)
    {
      // Nothing of the specification reaches the mesh.
      EXPECT_FALSE(part.Meshed(spec));
      EXPECT_EQ(part.Elements(), elements);
      EXPECT_EQ(part.NodesAtOffset(ToRoundHole, 0.0), 12);
    }
  }
}

TEST(StudioSpecificationsRequest, ADistributionIsPropagatedToTheOppositeEdge)
{
  // A 100 by 60 plate meshed at 5: its bottom side asks for 7 elements, and a propagation takes the
  // bottom's nodes to the top side, by ratio or along the curves. Without a specification holding
  // the source, the propagation cannot apply and the top keeps the 20 elements of the mesh size.
  struct Case
  {
    const char* name;
    int mode;
    bool sourceHeld;
    int topNodes;
  };
  for (const Case& c : {Case{"by ratio", 1, true, 8}, Case{"along the curves", 2, true, 8},
                        Case{"a source that no specification holds", 1, false, 21}})
  {
    SCOPED_TRACE(c.name);
    SpecifiedPart part(VyrBodyBuilder::Rectangle(100.0, 60.0));
    const std::vector<VyrCell*> bottom = part.EdgesWithin({-1, -1, -1}, {101, 1, 1});
    const std::vector<VyrCell*> top = part.EdgesWithin({-1, 59, -1}, {101, 61, 1});
    if (c.sourceHeld)
    {
      ASSERT_NE(part.Rows(kLayer, bottom, 7, {}), nullptr);
    }
    VyrIQelLocalSpecification* propagation = part.Add(kPropagation, top);
    ASSERT_NE(propagation, nullptr);
    propagation->SetAttribute("PropagationMode", c.mode);
    part.AddSupport(propagation, "Sources", bottom);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    EXPECT_GT(part.Elements(), 0);
    const std::vector<double> below = part.AbscissasOn(0.0);
    const std::vector<double> above = part.AbscissasOn(60.0);
    ASSERT_EQ(static_cast<int>(above.size()), c.topNodes);
    EXPECT_EQ(part.Meshed(propagation), c.sourceHeld);
    if (c.sourceHeld)
    {
      ASSERT_EQ(below.size(), above.size());
      for (std::size_t i = 0; i < below.size(); ++i)
        EXPECT_NEAR(above[i], below[i], kNear) << i;
    }
  }
}

TEST(StudioSpecificationsRequest, WhatTheSpecificationsAskStillShowsWhenTheNextRequestReplaysTheStreams)
{
  // The host's mesher object drops its specifications at the end of each request, so the host puts
  // its saved ones there again; the second request on the unchanged part starts from the streams
  // that the first one stored.
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    std::function<void(SpecifiedPart&)> put;
    std::function<void(const SpecifiedPart&)> check;
  };
  const auto bottom = [](SpecifiedPart& part) { return part.EdgesWithin({-1, -1, -1}, {101, 1, 1}); };
  const Case cases[] = {
      {"a hole's row", RoundHolePlate,
       [](SpecifiedPart& part) { part.Rows(kHole, part.EdgesWithin({34, 19, -1}, {66, 41, 1}), 20, {2.0}); },
       [](const SpecifiedPart& part) {
         EXPECT_EQ(part.NodesAtOffset(ToRoundHole, 0.0), 20);
         EXPECT_EQ(part.NodesAtOffset(ToRoundHole, 2.0), 20);
       }},
      {"a boundary layer", [] { return VyrBodyBuilder::Rectangle(100.0, 60.0); },
       [&](SpecifiedPart& part) { part.Rows(kLayer, bottom(part), 0, {1.0}); },
       [](const SpecifiedPart& part) { EXPECT_EQ(part.NodesAtOffset(ToBottom, 1.0), 21); }},
      {"a propagation", [] { return VyrBodyBuilder::Rectangle(100.0, 60.0); },
       [&](SpecifiedPart& part) {
         part.Rows(kLayer, bottom(part), 7, {});
         const std::vector<VyrCell*> top = part.EdgesWithin({-1, 59, -1}, {101, 61, 1});
         VyrIQelLocalSpecification* propagation = part.Add(kPropagation, top);
         ASSERT_NE(propagation, nullptr);
         propagation->SetAttribute("PropagationMode", 1);
         part.AddSupport(propagation, "Sources", bottom(part));
       },
       [](const SpecifiedPart& part) {
         const std::vector<double> below = part.AbscissasOn(0.0);
         const std::vector<double> above = part.AbscissasOn(60.0);
         ASSERT_EQ(above.size(), 8u);
         ASSERT_EQ(below.size(), above.size());
         for (std::size_t i = 0; i < below.size(); ++i)
           EXPECT_NEAR(above[i], below[i], kNear) << i;
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SpecifiedPart part(c.body());
    for (const char* request : {"first request", "streams replayed"})
    {
      SCOPED_TRACE(request);
      c.put(part);
      bool replayed = false;
      ASSERT_TRUE(SUCCEEDED(part.Mesh(replayed))) << part.ReportedKeys();
      EXPECT_EQ(replayed, std::string(request) == "streams replayed");
      c.check(part);
    }
  }
}

// The logical structure that the midpoint constraints read from a midpoint block: along every logical
// edge the two sides holding both its ends, at its ends the two sides holding one, and the caps of
// a prism whose edges between the caps stay out of the equations.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMidpointVol.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelPHMMidpointVolume.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double kMeshSize = 5.0;

std::vector<std::array<double, 3>> Regular(int count, double radius)
{
  std::vector<std::array<double, 3>> polygon;
  for (int i = 0; i < count; ++i)
  {
    const double angle = 2.0 * M_PI * i / count;
    polygon.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return polygon;
}

bool HasCorner(const VyrQelMsbStructuredSide* side, const VyrQelTopVertex* vertex)
{
  for (const VyrQelTopologicalObject* corner : side->GetCorners())
    if (corner == vertex)
      return true;
  return false;
}
}  // namespace

TEST(MidpointConstraints, EveryLogicalEdgeHasTwoSidesAlongItAndOneAtEachEnd)
{
  struct Case
  {
    int corners;  // of the prism's section
    bool prismLike;
  };
  for (const Case c : {Case{3, true}, Case{5, true}})
  {
    SCOPED_TRACE(c.corners);
    VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(c.corners, 10.0), 20.0));
    ASSERT_EQ(prism.built, S_OK);
    VyrQelMsbMidpointVol block(&prism.Manager(), prism.Region(), 0, 0, 0, kMeshSize);
    ASSERT_EQ(block.Compute(), S_OK);
    ASSERT_TRUE(block.IsMidpoint());

    VyrQelPHMMidpointVolume volume(&block);
    ASSERT_EQ(volume.Init(), S_OK);
    EXPECT_EQ(volume.IsPrismLike(), c.prismLike);
    const int edges = block.GetNumberOfEdgeWires();
    ASSERT_EQ(static_cast<int>(volume.GetAdjacentFaces().size()), 2 * edges);
    int laterals = 0;
    for (int e = 0; e < edges; ++e)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      block.GetEdgeWire(e)->GetVertices(start, end);
      for (int k = 0; k < 2; ++k)
      {
        const VyrQelMsbStructuredSide* along = block.GetSide(volume.GetAdjacentFaces()[2 * e + k]);
        EXPECT_TRUE(HasCorner(along, start) && HasCorner(along, end));
        const VyrQelMsbStructuredSide* atEnd = block.GetSide(volume.GetEndFaces()[2 * e + k]);
        EXPECT_NE(HasCorner(atEnd, start), HasCorner(atEnd, end));
      }
      laterals += volume.IsLateral(e) ? 1 : 0;
      // An edge between the caps ends on the caps; the others end on the quadrilateral sides.
      const int a = volume.GetEndFaces()[2 * e];
      const int b = volume.GetEndFaces()[2 * e + 1];
      const bool onCaps = (a == volume.GetCap1() && b == volume.GetCap2()) ||
                          (a == volume.GetCap2() && b == volume.GetCap1());
      EXPECT_EQ(volume.IsLateral(e), onCaps);
    }
    // n edges join the caps of a prism over an n-gon; its 2n cap edges enter the equations.
    EXPECT_EQ(laterals, c.corners);
    ASSERT_GE(volume.GetCap1(), 0);
    ASSERT_GE(volume.GetCap2(), 0);
    EXPECT_EQ(block.GetSide(volume.GetCap1())->GetWires().Size(), c.corners);
    EXPECT_EQ(block.GetSide(volume.GetCap2())->GetWires().Size(), c.corners);
  }
}

TEST(MidpointConstraints, ATetrahedronIsNoPrismAndEveryEdgeEndsOnTheTwoOtherSides)
{
  const double h = 10.0 * std::sqrt(2.0 / 3.0);
  VyrTestRegionTopology tetrahedron(VyrBodyBuilder::Tetrahedron(
      {{{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {5.0, 5.0 * std::sqrt(3.0), 0.0}, {5.0, 5.0 / std::sqrt(3.0), h}}}));
  ASSERT_EQ(tetrahedron.built, S_OK);
  VyrQelMsbMidpointVol block(&tetrahedron.Manager(), tetrahedron.Region(), 0, 0, 0, 2.5);
  ASSERT_EQ(block.Compute(), S_OK);
  ASSERT_TRUE(block.IsMidpoint());
  ASSERT_EQ(block.GetNumberOfSides(), 4);
  ASSERT_EQ(block.GetNumberOfEdgeWires(), 6);
  VyrQelPHMMidpointVolume volume(&block);
  ASSERT_EQ(volume.Init(), S_OK);
  EXPECT_FALSE(volume.IsPrismLike());
  for (int e = 0; e < 6; ++e)
  {
    // The four sides split two and two: the two along the edge and the two at its ends.
    std::vector<int> all = {volume.GetAdjacentFaces()[2 * e], volume.GetAdjacentFaces()[2 * e + 1],
                            volume.GetEndFaces()[2 * e], volume.GetEndFaces()[2 * e + 1]};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(volume.IsLateral(e));
  }
}

TEST(MidpointConstraints, AVolumeWithoutTechniqueIsRefused)
{
  VyrQelPHMMidpointVolume volume(nullptr);
  EXPECT_EQ(volume.Init(), E_UNEXPECTED);
}

TEST(MidpointConstraints, AThirdSideAlongAnEdgeIsBrokenTopology)
{
  // On a pentagonal prism, the lateral side facing a lateral edge holds neither its ends nor any
  // of their neighbours. Given both ends of the edge as extra corners, it becomes a third side
  // along the edge and a third side at an end of the edges next to it. The four sides each edge
  // needs are still all there, so only the count of a kind shows the fault.
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(5, 10.0), 20.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMidpointVol block(&prism.Manager(), prism.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(block.Compute(), S_OK);
  ASSERT_TRUE(block.IsMidpoint());
  {
    VyrQelPHMMidpointVolume intact(&block);
    ASSERT_EQ(intact.Init(), S_OK);
    ASSERT_TRUE(intact.IsPrismLike());
  }
  const int sides = block.GetNumberOfSides();
  const int edges = block.GetNumberOfEdgeWires();
  const auto endsOf = [&](int e) {
    std::array<VyrQelTopVertex*, 2> ends = {nullptr, nullptr};
    block.GetEdgeWire(e)->GetVertices(ends[0], ends[1]);
    return ends;
  };
  const auto holdsAny = [](const VyrQelMsbStructuredSide* side, const std::array<VyrQelTopVertex*, 2>& ends) {
    return HasCorner(side, ends[0]) || HasCorner(side, ends[1]);
  };
  VyrQelMsbStructuredSide* facing = nullptr;
  std::array<VyrQelTopVertex*, 2> ends = {nullptr, nullptr};
  for (int e = 0; e < edges && !facing; ++e)
  {
    ends = endsOf(e);
    for (int s = 0; s < sides && !facing; ++s)
    {
      bool apart = true;
      for (int f = 0; f < edges && apart; ++f)
      {
        const std::array<VyrQelTopVertex*, 2> other = endsOf(f);
        const bool touching =
            other[0] == ends[0] || other[0] == ends[1] || other[1] == ends[0] || other[1] == ends[1];
        apart = !touching || !holdsAny(block.GetSide(s), other);
      }
      if (apart)
        facing = block.GetSide(s);
    }
  }
  ASSERT_NE(facing, nullptr);
  VyrQelListOfTopologicalObject corners = facing->GetCorners();
  corners.Append(ends[0]);
  corners.Append(ends[1]);
  facing->SetCorners(corners);

  VyrQelPHMMidpointVolume volume(&block);
  EXPECT_EQ(volume.Init(), E_UNEXPECTED);
}

// A local size that a host gives the surface mesher on one face of a part, seen in the mesh.
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr double kSide = 20.0;      // two squares side by side, the first from x = 0 to kSide
constexpr double kSize = 5.0;       // the part's size: 16 elements a square
constexpr double kLocalSize = 1.0;  // on the first square: 400 elements

// The elements whose centre lies in the first square, and those in the second.
std::pair<int, int> ElementsBySquare(VyrIQelMeshPart* part)
{
  int first = 0;
  int second = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    if (!element)
      continue;
    double x = 0.0;
    const int n = element->GetNumberOfNodes();
    for (int k = 0; k < n; ++k)
      x += element->GetNode(k)->GetCoordinates()[0] / n;
    (x < kSide ? first : second) += 1;
  }
  return {first, second};
}
}  // namespace

// In either shape, the square under the local size is meshed at that size and the other one at
// the part's size, apart from the transition: a host's local size specification reaches the mesh.
TEST(LocalSizeRequest, AHostsLocalSizeOnOneFaceMeshesThatFaceAtItsSize)
{
  for (const VyrHostShape shape : {VyrHostShape::QuadDominant, VyrHostShape::Triangles})
  {
    SCOPED_TRACE(static_cast<int>(shape));
    VyrTestHostPart part(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {kSide, 0, 0}, {kSide, kSide, 0}, {0, kSide, 0}},
                                                        {{kSide, 0, 0},
                                                         {2 * kSide, 0, 0},
                                                         {2 * kSide, kSide, 0},
                                                         {kSide, kSide, 0}}}),
                         "two-squares", kSize, shape);
    ASSERT_EQ(part.Body()->GetNumberOfCells(2), 2);
    VyrTestDeclareSpecificationType("VyrQelLocalSpecLocalSize");
    VyrIQelLocalSpecification* spec = part.Create("VyrQelLocalSpecLocalSize");
    ASSERT_NE(spec, nullptr);
    part.AddSupport(spec, "ConnectorList", {part.Body()->GetCell(2, 1)}, /*throughConnector=*/false);
    spec->SetAttribute("SizeValue", kLocalSize);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();

    // A square of side 20 holds 400 quadrangles of side 1 (800 triangles) and 16 of side 5.
    const double perElement = shape == VyrHostShape::Triangles ? 2.0 : 1.0;
    const double fine = perElement * (kSide / kLocalSize) * (kSide / kLocalSize);
    const double coarse = perElement * (kSide / kSize) * (kSide / kSize);
    const auto [first, second] = ElementsBySquare(part.Part());
    EXPECT_GT(first, 0.7 * fine);
    EXPECT_LT(first, 1.5 * fine);
    EXPECT_LT(second, first / 2);
    EXPECT_GE(second, coarse);
  }
}

// A local size on an edge refines the nodes along that edge only; one on the square's corners sets
// no size at all.
TEST(LocalSizeRequest, ALocalSizeOnAnEdgeRefinesThatEdgeAndOneOnVerticesNothing)
{
  const VyrTestHostPart::Point corners[] = {{0, 0, 0}, {kSide, 0, 0}, {kSide, kSide, 0}, {0, kSide, 0}};
  auto sidesNodes = [&](const VyrTestHostPart& part) {
    std::vector<std::size_t> counts;
    for (int k = 0; k < 4; ++k)
      counts.push_back(part.NodesAlong(corners[k], corners[(k + 1) % 4]).size());
    return counts;
  };
  for (const int dimension : {1, 0})
  {
    SCOPED_TRACE(dimension == 1 ? "an edge" : "the vertices");
    VyrTestHostPart part(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {kSide, 0, 0}, {kSide, kSide, 0}, {0, kSide, 0}}}), "square",
        kSize, VyrHostShape::QuadDominant);
    VyrTestDeclareSpecificationType("VyrQelLocalSpecLocalSize");
    VyrIQelLocalSpecification* spec = part.Create("VyrQelLocalSpecLocalSize");
    ASSERT_NE(spec, nullptr);
    std::vector<VyrCell*> cells;
    for (int i = 1; i <= part.Body()->GetNumberOfCells(dimension); ++i)
      cells.push_back(part.Body()->GetCell(dimension, i));
    if (dimension == 1)
      cells.resize(1);
    part.AddSupport(spec, "ConnectorList", cells, /*throughConnector=*/false);
    spec->SetAttribute("SizeValue", kLocalSize);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();

    // A side of 20 at size 5 has 3 nodes inside it, at size 1 it has 19.
    const std::vector<std::size_t> counts = sidesNodes(part);
    const auto fine = std::count_if(counts.begin(), counts.end(), [](std::size_t n) { return n >= 15; });
    EXPECT_EQ(fine, dimension == 1 ? 1 : 0) << ::testing::PrintToString(counts);
    if (dimension == 0)
    {
      EXPECT_EQ(counts, (std::vector<std::size_t>{3, 3, 3, 3}));
    }
  }
}

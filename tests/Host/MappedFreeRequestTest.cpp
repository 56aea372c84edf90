// A mapped-free specification saved with a part as a user puts one on a face, with the face's
// vertices as its corners, through a whole request of the surface mesher: the face becomes the grid
// of quadrangles that its sides and the size ask for.
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
constexpr const char* kMappedFree = "VyrQelStudioMappedFreeSpec";
constexpr double kLength = 200.0;
constexpr double kWidth = 100.0;
constexpr double kSize = 2.5;
constexpr double kNear = 1e-3;
}  // namespace

TEST(MappedFreeRequest, AUserSpecificationMeshesThePlateAsAGrid)
{
  // Sides of 200 and 100 at 2.5: 80 and 40 segments, so 80 x 40 quadrangles, no triangle, and every
  // node off the border in four of them.
  VyrTestHostPart part(VyrBodyBuilder::Rectangle(kLength, kWidth), "mapped-free", kSize);
  ASSERT_EQ(part.Body()->GetNumberOfCells(2), 1);
  ASSERT_EQ(part.Body()->GetNumberOfCells(0), 4);
  VyrTestDeclareSavedSpecificationType(kMappedFree);
  VyrIQelLocalSpecification* spec = part.Create(kMappedFree);
  ASSERT_NE(spec, nullptr);
  part.AddSupport(spec, "ConnectorList", {part.Body()->GetCell(2, 1)});
  std::vector<VyrCell*> vertices;
  for (int i = 1; i <= 4; ++i)
    vertices.push_back(part.Body()->GetCell(0, i));
  part.AddSupport(spec, "Corners", vertices);
  spec->SetAttribute("SizeValue", kSize);

  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  const VyrIQelLocalSpecificationPrivate_var state(spec);
  ASSERT_TRUE(state);
  EXPECT_NE(state->IsMeshed(), 0);

  int quadrangles = 0;
  int others = 0;
  std::map<VyrQelNode*, int> around;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part.Part()))
  {
    const int count = element->GetNumberOfNodes();
    (count == 4 ? quadrangles : others) += 1;
    for (int k = 0; k < count; ++k)
      ++around[element->GetNode(k)];
  }
  EXPECT_EQ(quadrangles, 80 * 40);
  EXPECT_EQ(others, 0);
  int inner = 0;
  for (const auto& [node, count] : around)
  {
    const double* xyz = node->GetCoordinates();
    const bool border = std::fabs(xyz[0]) < kNear || std::fabs(xyz[0] - kLength) < kNear ||
                        std::fabs(xyz[1]) < kNear || std::fabs(xyz[1] - kWidth) < kNear;
    if (border)
      continue;
    ++inner;
    EXPECT_EQ(count, 4);
  }
  EXPECT_EQ(inner, 79 * 39);
}

// A user's disc specification saved with a part, through a whole request of the surface mesher: the
// cap of radius 10 of a cylinder takes its boundary count from its size, raised to a multiple of
// four, and the disc pattern meshes it in quadrangles.
#include "VyrBody.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEQelStDiscSpec.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace
{
constexpr double kRadius = 10.0;
constexpr double kHeight = 20.0;
constexpr double kSize = 2.5;
constexpr double kNear = 1e-3;

// The cap at z = height.
VyrCell* TopCap(VyrBody* body)
{
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
  {
    VyrMathBox box;
    body->GetCell(2, i)->GetBoundingBox(box);
    if (box.GetLow().GetZ() > kHeight - kNear)
      return body->GetCell(2, i);
  }
  return nullptr;
}
}  // namespace

TEST(DiscSpecRequest, AUsersDiscIsMeshedInQuadranglesOnAMultipleOfFour)
{
  // The circle of 20 pi at 2.5 takes round(25.1) = 25 segments, raised to 28; the pattern makes
  // quadrangles only.
  VyrTestHostPart part(VyrBodyBuilder::Cylinder(kRadius, kHeight), "disc", kSize);
  VyrCell* disc = TopCap(part.Body());
  ASSERT_NE(disc, nullptr);
  VyrTestDeclareSavedSpecificationType(VyrEQelStDiscSpec::kLateType);
  VyrIQelLocalSpecification* spec = part.Create(VyrEQelStDiscSpec::kLateType);
  ASSERT_NE(spec, nullptr);
  part.AddSupport(spec, "ConnectorList", {disc});
  spec->SetAttribute("MeshSize", kSize);

  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  int quadrangles = 0;
  int others = 0;
  std::set<VyrQelNode*> rim;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part.Part()))
  {
    const int count = element->GetNumberOfNodes();
    bool onCap = true;
    for (int k = 0; k < count; ++k)
      onCap = onCap && std::fabs(element->GetNode(k)->GetCoordinates()[2] - kHeight) < kNear;
    if (!onCap)
      continue;
    (count == 4 ? quadrangles : others) += 1;
    for (int k = 0; k < count; ++k)
    {
      const double* p = element->GetNode(k)->GetCoordinates();
      if (std::fabs(std::hypot(p[0], p[1]) - kRadius) < kNear)
        rim.insert(element->GetNode(k));
    }
  }
  EXPECT_EQ(rim.size(), 28u);
  EXPECT_GT(quadrangles, 0);
  EXPECT_EQ(others, 0);
}

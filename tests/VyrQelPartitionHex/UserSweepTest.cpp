// A sweep the user puts on a host part names its source and target faces through the host's picks:
// the studio partitions of those faces stay the studio's, and the part meshes as a sweep of them.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr const char* kSweep = "VyrQelStudioPHMSweepTechSpec";

// The face of the body that lies flat at height z.
VyrCell* FlatFaceAt(VyrBody* body, double z)
{
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
  {
    VyrCell* cell = body->GetCell(2, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    if (std::fabs(box.GetLow()[2] - z) < 1e-6 && std::fabs(box.GetHigh()[2] - z) < 1e-6)
      return cell;
  }
  return nullptr;
}
}  // namespace

// A 10 × 10 × 20 box at size 5 with a user sweep from its bottom to its top: the request reads the
// picked faces, meshes, and the part holds 2 × 2 × 4 hexahedra; the picked partitions outlive the
// request, so a second request does the same.
TEST(PartitionHexUserSweep, TheSourceAndTargetPicksStayTheStudios)
{
  VyrTestHostPart host(VyrBodyBuilder::Box(10.0, 10.0, 20.0), "box", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrCell* bottom = FlatFaceAt(host.Body(), 0.0);
  VyrCell* top = FlatFaceAt(host.Body(), 20.0);
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(top, nullptr);
  VyrTestDeclareSavedSpecificationType(kSweep);
  VyrIQelLocalSpecification* spec = host.Create(kSweep);
  ASSERT_NE(spec, nullptr);
  host.AddSupport(spec, "Source", {bottom});
  host.AddSupport(spec, "Target", {top});

  for (int request = 1; request <= 2; ++request)
  {
    SCOPED_TRACE("request " + std::to_string(request));
    VyrTestHostEdition edition(host);
    ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
    int hexahedra = 0;
    int others = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
      (std::string(element->GetConnectivity()->GetName()) == "HE8" ? hexahedra : others) += 1;
    EXPECT_EQ(hexahedra, 16);
    EXPECT_EQ(others, 0);
  }
}

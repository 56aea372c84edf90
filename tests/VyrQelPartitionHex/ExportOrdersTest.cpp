// The orders a linear request exports its volume meshes in: a ball, which no hexahedral technique
// reaches, is meshed free, and its tetrahedra come out quadratic when the part asks for quadratic
// tetrahedra beside linear hexahedra, and linear otherwise, with no surface element beside them.
#include "VyrBodyBuilder.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

TEST(PartitionHexExportOrders, AFreeBallOfALinearRequestComesOutInTheTetrahedraThePartAsksFor)
{
  // The part's "NonHexShapeAndOrder" as the host writes it: 1 quadratic tetrahedra, 2 linear ones.
  const struct
  {
    int nonHex;
    const char* kind;
  } cases[] = {{1, "TE10"}, {2, "TE4"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.kind);
    VyrTestHostPart host(VyrBodyBuilder::Sphere(10.0), "ball", VyrHostCommand::Hex, 4.0,
                         VyrHostShape::HexDominant, 1);
    ASSERT_EQ(host.Part()->SetParameter("Mesh", "NonHexShapeAndOrder", c.nonHex), S_OK);
    ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
    std::map<std::string, int> kinds;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
      ++kinds[std::string(element->GetConnectivity()->GetName())];
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds.begin()->first, c.kind);
    EXPECT_GT(kinds.begin()->second, 0);
  }
}

// A tube sweeps from a ring: its source face has two loops and no corners, so the mapped meshing of
// the source must learn its shape from the face before it counts the edges of its boundary.
#include "VyrBodyBuilder.h"
#include "VyrIQelConnectivity.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrTestHostPart.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>

// Every cell is a hexahedron, stacked in layers between the end rings: each height that holds nodes
// holds as many, and the hexahedra are the source's quadrangles times the layers.
TEST(PartitionHexRingSource, ATubeSweepsFromItsRing)
{
  VyrTestHostPart host(VyrBodyBuilder::HollowCylinder(15.0, 10.0, 10.0), "tube", VyrHostCommand::Hex, 2.5,
                       VyrHostShape::Hexahedra);
  ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
  int hexahedra = 0;
  int others = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    (std::string(element->GetConnectivity()->GetName()) == "HE8" ? hexahedra : others) += 1;
  EXPECT_EQ(others, 0) << host.ReportedKeys();
  ASSERT_GT(hexahedra, 0);

  std::map<long, int> planes;  // node count by height, in micrometres
  for (const VyrTestHostPart::Point& node : host.Nodes())
    ++planes[std::lround(node[2] * 1000.0)];
  ASSERT_GE(planes.size(), 2u);
  const int perPlane = planes.begin()->second;
  for (const auto& [height, nodes] : planes)
    EXPECT_EQ(nodes, perPlane) << "at " << height / 1000.0;
  const int layers = static_cast<int>(planes.size()) - 1;
  EXPECT_EQ(hexahedra % layers, 0);
  // The ring's grid closes on itself round the tube: a layer holds fewer quadrangles than a plane
  // holds nodes, by one row of nodes round the ring.
  EXPECT_LT(hexahedra / layers, perPlane);
}

// A bore much smaller than the size: each half of its circle would take one element, and a loop of
// two elements has no area. The loop is raised, so the bore is a polygon of at least four sides.
TEST(PartitionHexRingSource, ASmallBoreIsRaisedToAtLeastFourElements)
{
  const double bore = 1.0;
  VyrTestHostPart host(VyrBodyBuilder::HollowCylinder(15.0, bore, 10.0), "tube", VyrHostCommand::Hex, 2.5,
                       VyrHostShape::Hexahedra);
  ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
  int onBore = 0;
  for (const VyrTestHostPart::Point& node : host.Nodes())
    if (std::fabs(node[2]) < 1e-6 && std::fabs(std::hypot(node[0], node[1]) - bore) < 1e-6)
      ++onBore;
  EXPECT_GE(onBore, 4);
}

// A user's flange specification through a whole request: while no flange can be cut into blocks,
// the face is refused by the flange specification and meshed as it would be without it.
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

TEST(PatternSpecificationsRequest, AFlangeTheComputationRefusesIsMeshedAsWithoutItsSpecification)
{
  VyrTestHostPart plain(VyrTestBodies::Plate(), "plain");
  ASSERT_TRUE(SUCCEEDED(plain.Mesh())) << plain.ReportedKeys();
  const int elements = plain.Elements();
  ASSERT_GT(elements, 0);

  VyrTestHostPart part(VyrTestBodies::Plate(), "flange");
  VyrTestDeclareSavedSpecificationType("VyrQelFlangeLocalSpec");
  VyrIQelLocalSpecification* spec = part.Create("VyrQelFlangeLocalSpec");
  ASSERT_NE(spec, nullptr);
  spec->SetAttribute("SizeValue", 0.0);
  spec->SetAttribute("NbRows", 3);
  spec->SetAttribute("NbMinRows", 0);
  part.AddSupport(spec, "ConnectorList", {part.Body()->GetCell(2, 1)});
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  EXPECT_EQ(part.Elements(), elements);
}

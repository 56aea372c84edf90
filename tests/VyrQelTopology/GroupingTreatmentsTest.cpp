// The treatments around the grouping: an insert whose boundary meets nothing else is taken into the
// domain around it, as an internal contour of that domain.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopGrouping.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

TEST(GroupingTreatments, AnInsertWhoseBoundaryMeetsNothingElseIsRemovedAsAnInternalContour)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithInsert(
                                 100.0, 50.0, {{40.0, 15.0}, {60.0, 15.0}, {60.0, 35.0}, {40.0, 35.0}}),
                             10.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.Manager().GetMeshSpecs()->SetDebugAngleBetweenFaces(20.0);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);

  VyrQelTopGrouping grouping(&plate.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  int nbEdges = 0;
  EXPECT_EQ(grouping.InactivateInternalContours(nbEdges, 0), 1);
  ExpectTopologySound(plate.Manager());
  EXPECT_EQ(nbEdges, 4);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  // A second pass finds nothing more.
  EXPECT_EQ(grouping.InactivateInternalContours(nbEdges, 0), 0);
  EXPECT_EQ(nbEdges, 0);

  VyrQelTopGrouping alone(nullptr);
  EXPECT_EQ(alone.InactivateInternalContours(nbEdges, 0), -1);
}

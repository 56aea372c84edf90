// The record of an internal contour: the contour of a 6 x 4 insert in a 60 x 40 plate, whose four
// edges bound both the plate and the insert.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopAreaInternalContour.h"
#include "VyrQelTopAreaOperSimplifyInternalContours.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
VyrBody_var PlateWithInsert()
{
  return VyrBodyBuilder::RectangleWithInsert(60.0, 40.0, {{20.0, 20.0}, {26.0, 20.0}, {26.0, 24.0}, {20.0, 24.0}});
}

// The plate's contour around the insert: the contour of the face with two contours that is not the
// first one.
VyrQelTopFaceContour* InsertContour(VyrQelTopManager& manager, VyrQelTopFace*& plate)
{
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    std::vector<VyrQelTopFaceContour*> contours;
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
      contours.push_back(contour);
    if (contours.size() != 2)
      continue;
    plate = face;
    // The insert's contour is the shorter one: 20 around against 200.
    return contours[0]->GetLengthOnTess() < contours[1]->GetLengthOnTess() ? contours[0] : contours[1];
  }
  return nullptr;
}
}  // namespace

// The current boundary edges of the contour are its four sides, each once and external, 20 long in
// all; the list is emptied first, and a missing contour leaves it empty.
TEST(InternalContour, TheBoundaryEdgesAreTheContoursSidesEachOnce)
{
  VyrTestBuiltTopology built(PlateWithInsert(), 2.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopFace* plate = nullptr;
  VyrQelTopFaceContour* contour = InsertContour(built.Manager(), plate);
  ASSERT_NE(contour, nullptr);

  VyrQelListOfTopologicalObject edges;
  edges.Append(plate);  // emptied before it is filled
  VyrQelTopAreaInternalContour::GetCurrentBoundaryEdges(contour, 2, edges);
  ASSERT_EQ(edges.Size(), 4);
  double length = 0.0;
  for (int i = 0; i < edges.Size(); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(i));
    ASSERT_EQ(edge->GetDimension(), VyrQelTopologicalDimension::Edge);
    EXPECT_TRUE(edge->IsExternal());
    length += edge->GetLengthOnTess();
    for (int j = 0; j < i; ++j)
      EXPECT_NE(edges.GetAt(j), edge);
  }
  EXPECT_NEAR(length, 20.0, 1e-6);

  VyrQelTopAreaInternalContour::GetCurrentBoundaryEdges(nullptr, 2, edges);
  EXPECT_EQ(edges.Size(), 0);
  ExpectTopologySound(built.Manager());
}

// Without an operator, a contour, a face or a largest contour there is no record, nor with an
// operator that has no simplification manager yet.
TEST(InternalContour, NoRecordIsMadeWithoutItsOperatorOrContours)
{
  VyrTestBuiltTopology built(PlateWithInsert(), 2.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopFace* plate = nullptr;
  VyrQelTopFaceContour* contour = InsertContour(built.Manager(), plate);
  ASSERT_NE(contour, nullptr);
  EXPECT_EQ(VyrQelTopAreaInternalContour::CreateInternalContour(nullptr, nullptr, contour, plate,
                                                                plate->GetFirstContour(), 1),
            nullptr);
  EXPECT_EQ(VyrQelTopAreaInternalContour::CreateInternalContour(nullptr, nullptr, nullptr, nullptr, nullptr, 1),
            nullptr);
  VyrQelTopAreaOperSimplifyInternalContours unset;
  EXPECT_EQ(VyrQelTopAreaInternalContour::CreateInternalContour(&unset, nullptr, contour, plate,
                                                                plate->GetFirstContour(), 1),
            nullptr);
}

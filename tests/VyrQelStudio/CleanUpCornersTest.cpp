// The corners of a clean-up domain with five convex corners: the strict analysis keeps the four
// smallest when the fifth smallest is not below a right angle.
#include "VyrQelStCleanUpDomain.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrTestFlatStudio.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(CleanUpCorners, OfFiveConvexCornersTheStrictAnalysisDropsTheLargest)
{
  // A pentagon with interior angles of 100, 100, 105, 110 and 125 degrees at p0 to p4, a node in
  // the middle of its side p4-p0, in two quadrangles.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStNode* p0 = flat.Node(20.0, 10.0);
  VyrQelStNode* p1 = flat.Node(30.0, 10.0);
  VyrQelStNode* p2 = flat.Node(31.736482, 19.848078);
  VyrQelStNode* p3 = flat.Node(22.673404, 24.074260);
  VyrQelStNode* p4 = flat.Node(18.291055, 19.691911);
  VyrQelStNode* middle = flat.Node(19.145527, 14.845955);
  flat.Face({p0, p1, p2, middle});
  flat.Face({middle, p2, p3, p4});

  for (int strict : {0, 1})
  {
    SCOPED_TRACE(strict);
    VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
    int count = 0;
    VyrQelStCleanUpDomain** records = nullptr;
    ASSERT_EQ(cleanUp.DetectDomains(flat.face, count, records, nullptr, nullptr, 0), S_OK);  // the partition
    VyrQelStCleanUpDomain record;
    flat.face->GetComposition(VyrQelStTypeFace, *record._Faces);
    int contours = 0;
    int* starts = nullptr;
    ASSERT_EQ(VyrQelStComputeContours(flat.test.studio, *record._Faces, *record._Contour, contours, starts, 0, 0),
              S_OK);
    delete[] starts;
    ASSERT_EQ(contours, 1);
    ASSERT_EQ(record._Contour->GetNumberOf(), 6);
    VyrQelStListOfObjects pool(10);
    ASSERT_EQ(cleanUp.AnalyseDomain(&record, pool, 0, strict), S_OK);

    double largest = 0.0;
    for (int k = 0; k < record._NbCorners; ++k)
      largest = std::fmax(largest, record._CornerAngles[k]);
    if (strict)
    {
      // The 125-degree corner at p4 goes; the four left make a four-cornered domain.
      EXPECT_EQ(record._NbCorners, 4);
      EXPECT_NEAR(largest, 110.0, 1e-4);
      for (int k = 0; k < record._NbCorners; ++k)
        EXPECT_NE((*record._Contour)[record._CornerPositions[k]], p4);
      EXPECT_GE(record._Kind, 1);
    }
    else
    {
      EXPECT_EQ(record._NbCorners, 5);
      EXPECT_NEAR(largest, 125.0, 1e-4);
      EXPECT_EQ(record._Kind, 0);
    }
  }
}

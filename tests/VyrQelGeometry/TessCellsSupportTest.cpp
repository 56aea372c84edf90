// A support of edges only: the edges' polylines become its curves, sharing the points of shared vertices.
#include "VyrEdge.h"
#include "VyrFatalError.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTessCellsSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"
#include "VyrVertex.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(TessCellsSupport, EdgesOfAWireBecomeItsCurves)
{
  VyrBody_var wire = VyrTestBodies::Wire();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(wire.operator->(), path), S_OK);
  VyrListPtrVyrCell edges;
  wire->GetAllCells(edges, 1);
  ASSERT_EQ(edges.Size(), 2);

  VyrQelTessCellsSupport support;
  VyrListPtrVyrCell none;
  EXPECT_EQ(support.Initialize(path, nullptr, 0.1), E_FAIL);
  EXPECT_EQ(support.Initialize(path, &none, 0.1), E_FAIL);
  // A list that does not start with an edge has no geometry to cut: refused, and the support is
  // still free for a list that does.
  VyrListPtrVyrCell startsWithNothing;
  startsWithNothing.Append(nullptr);
  startsWithNothing.Append(edges[1]);
  VyrListPtrVyrCell startsWithAVertex;
  startsWithAVertex.Append(static_cast<VyrEdge*>(edges[1])->GetVertex(0));
  startsWithAVertex.Append(edges[1]);
  for (VyrListPtrVyrCell* refused : {&startsWithNothing, &startsWithAVertex})
  {
    EXPECT_EQ(support.Initialize(path, refused, 0.1), E_FAIL);
    EXPECT_EQ(support.GetBuildState(), VyrQelTessBuildState::Empty);
  }
  EXPECT_EQ(support.Initialize(path, &edges, 0.1), S_OK);
  {
    // A hole further on is a broken list: it stops the program.
    VyrQelTessCellsSupport holed;
    VyrListPtrVyrCell withAHole;
    withAHole.Append(edges[1]);
    withAHole.Append(nullptr);
    try
    {
      holed.Initialize(path, &withAHole, 0.1);
      ADD_FAILURE() << "no fatal error";
    }
    catch (const VyrFatalError& error)
    {
      EXPECT_EQ(error.Text(), "edge");
      EXPECT_EQ(error.File(), "VyrQelGeometry.m\\src\\VyrQelTessCellsSupport");
    }
  }

  VyrQelTessCellsSupport cells;
  ASSERT_EQ(cells.Initialize(path, &edges, 0.1), S_OK);
  EXPECT_EQ(cells.GetBuildState(), VyrQelTessBuildState::Finished);
  ExpectSupportSound(cells);
  EXPECT_EQ(cells.Initialize(path, &edges, 0.1), E_FAIL);  // already in use
  EXPECT_NEAR(cells.GetSag2(), 0.01, 1e-12);

  double length = 0.0;
  for (int i = 1; i <= edges.Size(); ++i)
  {
    auto* edge = static_cast<VyrEdge*>(edges[i]);
    VyrQelTessCurve* curve = cells.GetTessCurve(edge);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetEdge(), edge);
    const int n = curve->GetNumberOfPoints();
    ASSERT_GE(n, 2);
    const float* xyz = curve->GetCoordinates();
    for (int end = 0; end < 2; ++end)
    {
      double corner[3];
      ASSERT_TRUE(edge->GetVertex(end)->GetPoint(corner));
      const float* p = xyz + 3 * (end == 0 ? 0 : n - 1);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[k], corner[k], 1e-4);
    }
    for (int k = 1; k < n; ++k)
      length += std::sqrt(std::pow(xyz[3 * k] - xyz[3 * k - 3], 2) + std::pow(xyz[3 * k + 1] - xyz[3 * k - 2], 2) +
                          std::pow(xyz[3 * k + 2] - xyz[3 * k - 1], 2));
  }
  // The polyline follows the segment and the arc within the sag.
  EXPECT_NEAR(length, 50.0 + 10.0 * 3.14159265358979323846, 0.2);
  path->Release();
}

// The curves lie in the placed frame: a placed path moves every point of every edge, by the
// translation alone or by the whole transformation.
TEST(TessCellsSupport, CurvesFollowThePlacementOfThePath)
{
  const double shift[3] = {5.0, -2.0, 7.0};
  const VyrMathTransformation placements[] = {
      VyrMathTransformation(VyrMathVector(shift)),
      VyrMathTransformation(0.5 * 3.14159265358979323846,
                            VyrMathLine(VyrMathPoint(1.0, 2.0, 0.0), VyrMathVector(0.0, 0.0, 1.0))),
  };
  for (const VyrMathTransformation& placement : placements)
  {
    VyrBody_var wire = VyrTestBodies::Wire();
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(wire.operator->(), path), S_OK);
    path->SetTransformation(placement);
    VyrListPtrVyrCell edges;
    wire->GetAllCells(edges, 1);

    VyrQelTessCellsSupport cells;
    ASSERT_EQ(cells.Initialize(path, &edges, 0.1), S_OK);
    for (int i = 1; i <= edges.Size(); ++i)
    {
      auto* edge = static_cast<VyrEdge*>(edges[i]);
      VyrQelTessCurve* curve = cells.GetTessCurve(edge);
      ASSERT_NE(curve, nullptr);
      const int n = curve->GetNumberOfPoints();
      const float* xyz = curve->GetCoordinates();
      for (int end = 0; end < 2; ++end)
      {
        double corner[3];
        double placed[3];
        ASSERT_TRUE(edge->GetVertex(end)->GetPoint(corner));
        placement.ApplyToPoint(corner, placed);
        const float* p = xyz + 3 * (end == 0 ? 0 : n - 1);
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(p[k], placed[k], 1e-4);
      }
    }
    path->Release();
  }
}

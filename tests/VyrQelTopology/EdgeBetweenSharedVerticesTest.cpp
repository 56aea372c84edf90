// A new edge between two vertices that two domains share: the domain that receives it is the one
// that holds the middle of the two vertices on the face asked for, and a face that does not hold
// that middle gets no edge.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The face of the topology whose box is the given one.
VyrQelTopFace* FaceWithBox(VyrQelTopManager& manager, double xmin, double ymin, double xmax, double ymax)
{
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    VyrMathBox box;
    if (FAILED(face->Get3DBoundingBox(box, 0.0)))
      continue;
    double low[3];
    double high[3];
    box.GetLimits(low[0], high[0], low[1], high[1], low[2], high[2]);
    if (std::fabs(low[0] - xmin) < 1e-6 && std::fabs(low[1] - ymin) < 1e-6 && std::fabs(high[0] - xmax) < 1e-6 &&
        std::fabs(high[1] - ymax) < 1e-6)
      return face;
  }
  return nullptr;
}
}  // namespace

// A 40 x 40 plate: an L-shaped face round a 20 x 20 square in its corner. The square's far corners
// (20, 40) and (40, 20) lie on both domains; the middle between them, (30, 30), lies in the square.
TEST(EdgeBetweenSharedVertices, TheDomainHoldingTheMiddleOnTheFaceReceivesTheEdge)
{
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 40, 0}, {0, 40, 0}},
                                     {{20, 20, 0}, {40, 20, 0}, {40, 40, 0}, {20, 40, 0}}}),
      5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopVertex* top = VertexAt(manager, 20, 40);
  VyrQelTopVertex* right = VertexAt(manager, 40, 20);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(right, nullptr);
  VyrQelTopFace* square = FaceWithBox(manager, 20, 20, 40, 40);
  VyrQelTopFace* ell = FaceWithBox(manager, 0, 0, 40, 40);
  ASSERT_NE(square, nullptr);
  ASSERT_NE(ell, nullptr);
  ASSERT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 2);
  VyrQelTessCurve* curve = top->GetPointOnSupport()->ComputeSymetricPath(right->GetPointOnSupport(), nullptr);
  ASSERT_NE(curve, nullptr);

  // On the L-shaped face the middle is off the face and the domain of both vertices on it is the
  // L's, through which no path between them runs: no edge.
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  VyrQelTopEdge* edge = nullptr;
  EXPECT_TRUE(FAILED(built.modifier->CreateEdgeOnFace(top, right, ell, nullptr, curve, nullptr, edge)));
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_EQ(edge, nullptr);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_EQ(text.find("ne donne pas le m\xeame"), std::string::npos) << text;

  // On the square the located domain is the square's: the diagonal goes into it, and into no
  // domain of the L's far corner.
  ASSERT_EQ(built.modifier->CreateEdgeOnFace(top, right, square, nullptr, curve, nullptr, edge), S_OK);
  ASSERT_NE(edge, nullptr);
  EXPECT_NEAR(edge->GetLengthOnTess(), 20.0 * std::sqrt(2.0), 1e-6);
  VyrQelListOfTopologicalObject receiving;
  edge->GetConnected(VyrQelTopologicalDimension::Domain, receiving, 0, 0);
  VyrQelListOfTopologicalObject ellDomains;
  VertexAt(manager, 0, 0)->GetConnected(VyrQelTopologicalDimension::Domain, ellDomains, 0, 0);
  ASSERT_GT(receiving.Size(), 0);
  ASSERT_GT(ellDomains.Size(), 0);
  for (int i = 0; i < receiving.Size(); ++i)
    EXPECT_FALSE(ellDomains.Contains(receiving.GetAt(i)));
  curve->Release();
  ExpectTopologySound(manager);
  EXPECT_NEAR(ActiveDomainsArea(manager), 1600.0, 1e-6 * 1600.0);
}

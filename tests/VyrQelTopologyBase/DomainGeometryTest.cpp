// The geometry of a domain on the face z = 0 of the loaded box, a 10 by 20 rectangle.
#include "LoadedBox.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>
#include <string>

TEST(DomainGeometry, ARectangleDomainIsPlaneOfItsAreaAndNoDisc)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  double bottom[3] = {5.0, 10.0, 0.0};
  VyrQelTopFace* face = manager.RecoverTopFaceFromCoordinates(bottom);
  ASSERT_NE(face, nullptr);
  VyrQelTopDomain* domain = manager.CreateDomain(face, 1);
  ASSERT_NE(domain, nullptr);
  // Without contours there is nothing to estimate from.
  EXPECT_EQ(domain->EstimateArea(), -1.0);

  VyrQelTopDomainContour* contour = domain->CreateContour(1);
  ASSERT_NE(contour, nullptr);
  int count = 0;
  VyrQelTopEdgeUse** uses = face->GetFirstContour()->GetComponents(count);  // borrowed
  ASSERT_EQ(count, 4);
  contour->AddComponents(uses, count, 0);

  EXPECT_NEAR(domain->EstimateArea(), 200.0, 1e-3);
  EXPECT_NEAR(domain->GetArea(), 200.0, 1e-3);
  EXPECT_TRUE(domain->IsOnPlane());
  EXPECT_FALSE(VyrQelTopDomain::IsOnPlaneTesselaion(&domain->GetFaces(), -0.1));
  EXPECT_FALSE(domain->IsADisc(0));  // 4 pi A / P^2 = 0.70 for this rectangle
  VyrMathBox domainBox;
  ASSERT_EQ(domain->Get3DBoundingBox(domainBox, 0.0), S_OK);
  EXPECT_NEAR(domainBox.GetSize(0), 10.0, 1e-4);
  EXPECT_NEAR(domainBox.GetSize(1), 20.0, 1e-4);

  // The only contour made inactive leaves no point to estimate from.
  contour->SetNotActive();
  EXPECT_EQ(domain->EstimateArea(), 0.0);
  VyrQelTopVertex* first = reinterpret_cast<VyrQelTopVertex*>(1);
  VyrQelTopVertex* second = first;
  EXPECT_FALSE(domain->IsLens(1.0, 0.5, first, second));
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

// Of a face's several active domains, the nearest one that holds the point answers; a point that
// none holds finds none.
TEST(DomainGeometry, OfSeveralDomainsTheNearestThatHoldsThePointAnswers)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  double centre[3] = {5.0, 10.0, 0.0};
  double top[3] = {5.0, 10.0, 30.0};
  VyrQelTopFace* face = manager.RecoverTopFaceFromCoordinates(centre);
  VyrQelTopFace* topFace = manager.RecoverTopFaceFromCoordinates(top);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(topFace, nullptr);
  ASSERT_NE(face, topFace);
  // A domain of the bottom face bounded by the top face's contour, made first, and the bottom
  // face's own domain.
  VyrQelTopDomain* far = manager.CreateDomain(face, 1);
  ASSERT_NE(far, nullptr);
  VyrQelTopDomainContour* farContour = far->CreateContour(1);
  ASSERT_NE(farContour, nullptr);
  int count = 0;
  VyrQelTopEdgeUse** topUses = topFace->GetFirstContour()->GetComponents(count);
  farContour->AddComponents(topUses, count);
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* own = box.DomainOn(face, contour);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(face->GetNumberOfDomain(), 2);

  VyrQel2DPointOnSupport onFace(box.support.get(), centre);
  ASSERT_EQ(onFace.LocateOnSupport(face->GetTessFace(), 0, 1, nullptr), S_OK);
  // The other domain is tested as well and holds nothing of the face.
  double distance = 0.0;
  EXPECT_EQ(far->IsOutside(&onFace, distance, 1), 1);
  EXPECT_EQ(face->GetDomainNew(&onFace), own);
  VyrQel2DPointOnSupport onTop(box.support.get(), top);
  ASSERT_EQ(onTop.LocateOnSupport(topFace->GetTessFace(), 0, 1, nullptr), S_OK);
  EXPECT_EQ(face->GetDomainNew(&onTop), nullptr);
  // With one of them inactive the other answers without a test.
  own->SetNotActive();
  EXPECT_EQ(face->GetDomainNew(&onTop), far);
}

TEST(DomainGeometry, PointsAreLocatedAgainstTheDomainAndPathsJoinItsCorners)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  double centre[3] = {5.0, 10.0, 0.0};
  VyrQelTopFace* face = manager.RecoverTopFaceFromCoordinates(centre);
  ASSERT_NE(face, nullptr);
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(face, contour);
  ASSERT_NE(domain, nullptr);

  VyrQel2DPointOnSupport onFace(box.support.get(), centre);
  ASSERT_EQ(onFace.LocateOnSupport(face->GetTessFace(), 0, 1, nullptr), S_OK);
  EXPECT_EQ(domain->CalculatePosition(&onFace), -1);
  VyrQel2DPointOnSupport nowhere;
  EXPECT_EQ(domain->CalculatePosition(&nowhere), 10);
  double side[3] = {0.0, 10.0, 15.0};
  VyrQelTopFace* otherFace = manager.RecoverTopFaceFromCoordinates(side);
  ASSERT_NE(otherFace, nullptr);
  VyrQel2DPointOnSupport elsewhere(box.support.get(), side);
  ASSERT_EQ(elsewhere.LocateOnSupport(otherFace->GetTessFace(), 0, 1, nullptr), S_OK);
  EXPECT_EQ(domain->CalculatePosition(&elsewhere), 1);

  // The face's one domain holds every point of the face.
  EXPECT_EQ(manager.GetDomain(centre, face->GetVyrFace()), domain);
  EXPECT_EQ(face->GetDomainNew(&onFace), domain);
  EXPECT_EQ(face->GetDomainNew(nullptr), nullptr);

  // The centre of the 10 by 20 rectangle is 5 from its long sides.
  VyrQelTopEdge* nearest = nullptr;
  double abscissa = 0.0;
  EXPECT_NEAR(domain->GetDistanceTo(&onFace, nearest, abscissa), 5.0, 1e-4);
  ASSERT_NE(nearest, nullptr);
  EXPECT_NEAR(nearest->GetLengthOnTess(), 20.0, 1e-4);
  EXPECT_NEAR(abscissa, 10.0, 1e-4);
  // Far above the domain's box the answer is outside at once.
  double distance = -1.0;
  EXPECT_EQ(domain->IsOutside(&elsewhere, distance, 0), 1);

  // Two corners of one side: the path on the face runs along the side.
  VyrQelTopEdgeUse* use = contour->GetComponentAt(0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  VyrQelTessCurve* path = domain->ComputePath(start, end, nullptr, 0, 0);
  ASSERT_NE(path, nullptr);
  EXPECT_NEAR(path->GetLength(path->GetNumberOfPoints() - 1), use->GetEdge()->GetLengthOnTess(), 1e-3);
  path->Release();
  EXPECT_EQ(domain->ComputePath(start, nullptr, nullptr, 0, 0), nullptr);
  // Working on one face makes it the only current one; every face is current again afterwards.
  path = domain->ComputePath(start, end, face, 0, 1);
  ASSERT_NE(path, nullptr);
  path->Release();
  for (const auto& [cadFace, topFace] : box.faces)
    EXPECT_TRUE(topFace->GetTessFace()->IsActive());
}

// A domain whose faces have no current tess face but are sewn on the support still seeks its path;
// the support's faces are all current again afterwards, as after any other path.
TEST(DomainGeometry, APathOverSewnFacesLeavesEveryFaceCurrent)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopFace* otherFace = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  DomainOnBottomAndSide(box, face, otherFace, contour, domain);
  ASSERT_NE(otherFace, nullptr);
  VyrQelTopManager& manager = *box.manager;

  // Two sewn faces without tess faces of their own: nothing is made current for the path.
  VyrQelTessFace* tessFaces[2] = {face->GetTessFace(), otherFace->GetTessFace()};
  for (VyrQelTopFace* sewn : {face, otherFace})
  {
    sewn->SetFlag(VyrQelTopFaceStatus::SewnOnTessSupport);
    sewn->SetTessFace(nullptr);
  }
  manager.ActivateAllTessFace(1, tessFaces);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  contour->GetComponentAt(0)->GetCurrentVertices(start, end);
  if (VyrQelTessCurve* path = domain->ComputePath(start, end, nullptr, 0, 0))
    path->Release();

  face->SetTessFace(tessFaces[0]);
  otherFace->SetTessFace(tessFaces[1]);
  for (const auto& [cadFace, topFace] : box.faces)
    EXPECT_TRUE(topFace->GetTessFace()->IsActive());
}

// A near disc of radius 10 (two arcs over a chord of 20, 19.9 apart) is a disc whether its face belongs to
// one domain or two; with two, the contour's mean plane and the tessellation inside it stand for the face's
// plane.
TEST(DomainGeometry, ADiscIsADiscAlsoOnAFaceSharedWithAnotherDomain)
{
  struct Case
  {
    double gap;
    bool shared;
    bool disc;
  };
  const Case cases[] = {{19.9, false, true}, {19.9, true, true}, {8.0, true, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << (c.shared ? ", shared" : ""));
    LoadedBox box(VyrTestBodies::TwoArcs(c.gap));
    ASSERT_TRUE(box.Built());
    ASSERT_EQ(box.faces.size(), 1u);
    VyrQelTopFace* face = box.faces.begin()->second;
    VyrQelTopDomainContour* contour = nullptr;
    VyrQelTopDomain* domain = box.DomainOn(face, contour);
    ASSERT_NE(domain, nullptr);
    if (c.shared)
    {
      VyrQelTopDomainContour* other = nullptr;
      ASSERT_NE(box.DomainOn(face, other), nullptr);
      EXPECT_FALSE(domain->IsFacesEquivalent(0));
    }
    EXPECT_EQ(domain->IsADisc(0) != 0, c.disc);
    EXPECT_EQ(domain->IsADisc(1) != 0, c.disc);
  }
}

// What the inside test answers before any edge is asked: a point off the domain's faces, a domain that
// is inactive, and a contour with an internal edge or no edge long enough; and the vertices a path
// cannot join.
TEST(DomainGeometry, TheInsideTestAndThePathRefuseWhatTheyCannotDecide)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  double centre[3] = {5.0, 10.0, 0.0};
  VyrQelTopFace* face = manager.RecoverTopFaceFromCoordinates(centre);
  ASSERT_NE(face, nullptr);
  VyrQel2DPointOnSupport onFace(box.support.get(), centre);
  ASSERT_EQ(onFace.LocateOnSupport(face->GetTessFace(), 0, 1, nullptr), S_OK);
  // A point of the side face x = 0 on its border with the domain's face: in the domain's box, on
  // another face.
  double side[3] = {0.0, 10.0, 15.0};
  VyrQelTopFace* sideFace = manager.RecoverTopFaceFromCoordinates(side);
  ASSERT_NE(sideFace, nullptr);
  double onBorder[3] = {0.0, 10.0, 0.0};
  VyrQel2DPointOnSupport onSide(box.support.get(), onBorder);
  ASSERT_EQ(onSide.LocateOnSupport(sideFace->GetTessFace(), 0, 1, nullptr), S_OK);
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(face, contour);
  ASSERT_NE(domain, nullptr);
  double distance = -1.0;
  EXPECT_EQ(domain->IsOutside(nullptr, distance, 0), 90);
  EXPECT_EQ(domain->IsOutside(&onSide, distance, 1), 89);
  EXPECT_EQ(distance, 0.0);

  // A contour edge without the external bit cannot be crossed.
  VyrQelTopEdge* edge = contour->GetEdgeAt(0);
  ASSERT_GT(edge->IsFlagged(VyrQelTopStatus::External), 0);
  edge->SetNotFlag(VyrQelTopStatus::External);
  EXPECT_EQ(domain->IsOutside(&onFace, distance, 0), 91);
  edge->SetFlag(VyrQelTopStatus::External);

  // Edges all shorter than a fiftieth of the mesh size decide nothing.
  VyrQelTopGlobalSpecifications* specifications = manager.GetMeshSpecs();
  ASSERT_NE(specifications, nullptr);
  const double size = specifications->GetMaxSize();
  specifications->SetDebugTopologySize(10000.0);
  EXPECT_EQ(domain->IsOutside(&onFace, distance, 0), 0);
  specifications->SetDebugTopologySize(size);

  // A path needs both vertices on the domain's faces.
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopVertex* other = nullptr;
  contour->GetComponentAt(0)->GetCurrentVertices(corner, other);
  VyrQelTopVertex* above = nullptr;
  for (const auto& [cadVertex, vertex] : box.vertices)
  {
    double xyz[3];
    vertex->GetCoor(xyz);
    if (xyz[2] > 1.0)
      above = vertex;
  }
  ASSERT_NE(above, nullptr);
  std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(domain->ComputePath(above, corner, nullptr, 0, 1), nullptr); });
  EXPECT_NE(printed.find("FromVertex " + std::to_string(above->GetTag()) + " not seen faces in domain  " +
                         std::to_string(domain->GetTag())),
            std::string::npos);
  printed = VyrTestPrinted([&] { EXPECT_EQ(domain->ComputePath(corner, above, nullptr, 0, 1), nullptr); });
  EXPECT_NE(printed.find("ToVertex " + std::to_string(above->GetTag()) + " not seen faces"),
            std::string::npos);

  domain->SetNotActive();
  EXPECT_EQ(domain->IsOutside(&onFace, distance, 0), 88);
  EXPECT_EQ(domain->ComputePath(corner, other, nullptr, 0, 1), nullptr);
}

// A point is needed to be placed; a path needs a domain of the manager's chain that has faces.
TEST(DomainGeometry, APathNeedsAChainedDomainWithFaces)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  double centre[3] = {5.0, 10.0, 0.0};
  VyrQelTopFace* face = manager.RecoverTopFaceFromCoordinates(centre);
  ASSERT_NE(face, nullptr);
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(face, contour);
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->CalculatePosition(nullptr), -1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  contour->GetComponentAt(0)->GetCurrentVertices(start, end);

  VyrQelTopDomain* bare = manager.CreateDomain(nullptr, 1);
  ASSERT_NE(bare, nullptr);
  std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(bare->ComputePath(start, end, nullptr, 0, 1), nullptr); });
  EXPECT_NE(printed.find("No Face in Domain " + std::to_string(bare->GetTag()) + " !"), std::string::npos);

  // Out of the chain while the manager counts two domains, the domain is refused before anything else.
  VyrQelTopologicalObject* next = domain->GetNext();
  VyrQelTopologicalObject* prev = domain->GetPrev();
  domain->SetNext(nullptr);
  domain->SetPrev(nullptr);
  printed = VyrTestPrinted([&] { EXPECT_EQ(domain->ComputePath(start, end, nullptr, 0, 1), nullptr); });
  domain->SetNext(next);
  domain->SetPrev(prev);
  EXPECT_NE(printed.find("Invalid topological Domain " + std::to_string(domain->GetTag()) + " !"),
            std::string::npos);
  VyrQelTessCurve* path = domain->ComputePath(start, end, nullptr, 0, 1);
  ASSERT_NE(path, nullptr);
  path->Release();
}

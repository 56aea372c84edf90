// A domain whose faces do not all list it is reported broken, whatever the face's place; and the
// uses of a cut edge take a position on the geometry as a fraction of the edge.
#include "LoadedBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeUseCut.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertexCut.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Every face of a domain must list the domain: the first face as much as the others.
TEST(DomainCheck, AFaceThatDoesNotListTheDomainIsAFailureAtAnyPlace)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* first = box.faces[box.CadFace(1)];
  VyrQelTopFace* second = box.faces[box.CadFace(2)];
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(first, contour);
  ASSERT_NE(domain, nullptr);
  domain->AddFace(second);
  ASSERT_EQ(domain->Check(), 0);

  for (VyrQelTopFace* face : {second, first})
  {
    SCOPED_TRACE(face == first ? "the first face" : "the second face");
    face->RemoveDomain(domain);
    EXPECT_NE(domain->Check(), 0);
    EXPECT_LT(domain->Check(), 0);
    face->AddDomain(domain);
    EXPECT_EQ(domain->Check(), 0);
  }
}

// The bottom domain of the box and the domain of its side x = 0 share an edge. While every edge is
// active the bottom domain is valid; once the corner at the origin keeps only the bottom's edge along
// x, the edges that still reach it there bound the other domain: the domain reports them, naming
// each edge, with code 1.
TEST(DomainCheck, AVertexOfDegreeOneWhoseOtherEdgesBoundAnotherDomainIsInvalid)
{
  LoadedBox box;
  BoxDomain bottom;
  BoxDomain side;
  ASSERT_NO_FATAL_FAILURE(BottomAndSideDomains(box, bottom, side));
  VyrQelTopDomain* domain = bottom.domain;
  VyrQelTopDomain* other = side.domain;
  EXPECT_EQ(domain->CheckValidity(1), 0);
  EXPECT_EQ(other->CheckValidity(1), 0);

  // At the origin the edges along y and z go; the one along x stays.
  std::vector<unsigned> gone;
  for (const auto& [cadEdge, edge] : box.edges)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    double a[3], b[3];
    start->GetCoor(a);
    end->GetCoor(b);
    const bool atOrigin = std::hypot(a[0], a[1], a[2]) < 1e-9 || std::hypot(b[0], b[1], b[2]) < 1e-9;
    if (atOrigin && std::fabs(a[0] - b[0]) < 1e-9)
    {
      edge->SetNotActive();
      gone.push_back(edge->GetTag());
    }
  }
  ASSERT_EQ(gone.size(), 2u);
  const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(domain->CheckValidity(1), 1); });
  for (const unsigned tag : gone)
  {
    const std::string line = "VyrQelTopDomain::CheckValidity: edge non connecte au domaine par les vertex de degre <= 1: "
                             "edge = " + std::to_string(tag) + " ,domain = " + std::to_string(domain->GetTag()) + " \n";
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
  }
  // Without the trace the answer is the same and nothing is printed.
  EXPECT_TRUE(VyrTestPrinted([&] { EXPECT_EQ(domain->CheckValidity(0), 1); }).empty());
}

// The quarter cylinder of the bracket's bend: its arc is cut in two, and a use of a piece asked at
// a fraction of the piece answers the normal and material direction found at that length along it,
// not at the fraction read as a length.
TEST(EdgeUseOnGeometry, ACutUseTakesTheRatioAsAFractionOfItsEdge)
{
  LoadedBox bracket(VyrTestBodies::LBracket());
  ASSERT_TRUE(bracket.Built());
  // The arc of the bend's inner side: radius 5, length 5π/2.
  VyrQelTopEdgeUse* arcUse = nullptr;
  for (VyrQelTopEdgeUse* use : bracket.uses)
    if (std::fabs(use->GetEdge()->GetLengthOnTess() - 2.5 * M_PI) < 0.05)
      arcUse = use;
  ASSERT_NE(arcUse, nullptr);
  VyrQelTopEdge* arc = arcUse->GetEdge();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  arc->GetVertices(start, end);
  VyrQelTopVertexCut* vertex = bracket.manager->CreateVertexCut(arc, 0.5, 1);
  ASSERT_NE(vertex, nullptr);
  VyrQelTopEdgeCut* piece = bracket.manager->CreateEdgeCut(arc, 0, start, vertex);
  VyrQelTopEdgeCut* other = bracket.manager->CreateEdgeCut(arc, 0, vertex, end);
  ASSERT_NE(other, nullptr);
  arc->SetChild(piece);
  VyrQelTopLists::Append(*arc->GetHChildren(), other);
  piece->StoreTessellation(0);
  other->StoreTessellation(0);
  VyrQelTopEdgeUseCut* use = VyrQelTopEdgeUseCut::Create(nullptr, piece, arcUse->IsPositive() ? 1 : 0, arcUse);
  ASSERT_NE(use, nullptr);

  const double length = piece->GetLengthOnTess();
  for (const double ratio : {0.25, 0.75})
  {
    SCOPED_TRACE(ratio);
    double onGeometry[3];
    double atLength[3];
    double atRatioAsLength[3];
    ASSERT_EQ(use->GetNormalOnGeom(ratio, onGeometry, nullptr), S_OK);
    ASSERT_EQ(use->GetNormalOnTess(ratio * length, atLength, nullptr), S_OK);
    ASSERT_EQ(use->GetNormalOnTess(ratio, atRatioAsLength, nullptr), S_OK);
    EXPECT_GT(VyrMathVector(onGeometry) * VyrMathVector(atLength), 0.9999);
    // On a radius of 5 the two places lie a tenth of a radian apart and more.
    EXPECT_LT(VyrMathVector(onGeometry) * VyrMathVector(atRatioAsLength), std::cos(0.1));

    ASSERT_EQ(use->GetMatDirOnGeom(ratio, onGeometry, nullptr), S_OK);
    ASSERT_EQ(use->GetMatDirOnTess(ratio * length, length / 100.0, atLength, nullptr), S_OK);
    EXPECT_GT(VyrMathVector(onGeometry) * VyrMathVector(atLength), 0.9999);
  }
  use->Release();
}

// A box that its path turns a quarter about z and moves: the normal that each use takes on its CAD
// face is the normal of the box in place turned the same way. The placement keeps its matrix by rows;
// read by columns it would turn the other way, and the side faces' normals would point the wrong way.
TEST(EdgeUseOnGeometry, TheNormalOnTheCadFaceIsTurnedByThePlacement)
{
  const double coefficients[12] = {0.0, -1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 5.0, -3.0, 2.0};
  const VyrMathTransformation placement(coefficients);
  LoadedBox box(VyrTestBodies::Box());
  LoadedBox placed(VyrTestBodies::Box(), true, &placement);
  ASSERT_TRUE(box.Built());
  ASSERT_TRUE(placed.Built());
  ASSERT_EQ(placed.uses.size(), box.uses.size());
  ASSERT_FALSE(box.uses.empty());
  int turned = 0;
  for (std::size_t i = 0; i < box.uses.size(); ++i)
  {
    SCOPED_TRACE(i);
    double normal[3];
    double onPlaced[3];
    ASSERT_EQ(box.uses[i]->GetNormalOnGeom(0.5, normal, nullptr), S_OK);
    ASSERT_EQ(placed.uses[i]->GetNormalOnGeom(0.5, onPlaced, nullptr), S_OK);
    for (int row = 0; row < 3; ++row)
      EXPECT_NEAR(onPlaced[row],
                  coefficients[3 * row] * normal[0] + coefficients[3 * row + 1] * normal[1] +
                      coefficients[3 * row + 2] * normal[2],
                  1e-6)
          << "row " << row;
    if (std::fabs(normal[2]) < 1e-6)
      ++turned;  // a side face, which the turn moves
  }
  EXPECT_GT(turned, 0);
}

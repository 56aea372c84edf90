// The contours of a cut domain that may go to a child on a closed support: those whose faces lie on
// the side skin of the child's contour, read on the faces the contour bounds and on every face of the
// domain reached from them. A piece of edge whose history leads back to no edge is not
// read, neither on the child's contour nor on the contours of the domain.
#include "ActivateEdgeAccess.h"
#include "BuiltTopology.h"
#include "FacesWhere.h"
#include "VyrBodyBuilder.h"
#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"

#include <array>
#include <cstddef>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// While it lives, a piece of a cut edge names as its parent another cut edge, of which it is no piece:
// its history leads back to no edge, yet its use still finds its face through the parent use.
class Orphaned
{
public:
  Orphaned(VyrQelTopEdge* piece, VyrQelTopEdge* stranger)
      : _Parents(*piece->GetParentEdgeList()),
        _Parent(_Parents.GetAt(0))
  {
    _Parents.RemovePosition(1);
    _Parents.Append(stranger);
  }
  ~Orphaned()
  {
    _Parents.RemovePosition(1);
    _Parents.Append(_Parent);
  }
  Orphaned(const Orphaned&) = delete;
  Orphaned& operator=(const Orphaned&) = delete;

private:
  VyrQelListOfTopologicalObject& _Parents;
  VyrQelTopologicalObject* _Parent;
};
}  // namespace

// A square A (0..10) beside a triangle B beyond x = 10, each face its own domain, the triangle's three
// sides and the square's lower side cut in halves. A's contour is read against B's domain with A and
// B on two side skins: B's contour, all on the other skin, is no candidate. Once every half of B's
// sides names as its parent the square's lower side, of which it is no piece, B's contour has nothing
// left to read and is a candidate; A's contour still reads A's skin from its other sides.
TEST(SideSkinCandidates, APieceWithoutAncestorIsPassedOverOnTheDomainsContours)
{
  VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                                            {{10, 0, 0}, {20, 5, 0}, {10, 10, 0}}}),
                             5.0);
  ASSERT_EQ(sheet.built, S_OK);
  sheet.base.topology.SetAlgorithms(&sheet.algorithms);
  // The shared side, the two slanted sides, the square's lower side.
  const std::array<std::array<double, 4>, 4> sides = {
      {{10, 0, 10, 10}, {10, 0, 20, 5}, {20, 5, 10, 10}, {0, 0, 10, 0}}};
  std::array<std::array<VyrQelTopEdge*, 2>, 4> halves{};
  for (std::size_t i = 0; i < sides.size(); ++i)
  {
    const auto& [ax, ay, bx, by] = sides[i];
    VyrQelTopEdge* side = ActiveEdgeBetween(sheet.Manager(), ax, ay, bx, by);
    ASSERT_NE(side, nullptr);
    VyrQelTopVertex* vertex = nullptr;
    int kind = 0;
    ASSERT_EQ(sheet.modifier->CutEdgeNew(side, 0.5 * side->GetLengthOnTess(), vertex, halves[i][0],
                                         halves[i][1], kind),
              S_OK);
    ASSERT_TRUE(halves[i][0] && halves[i][1]);
    ASSERT_EQ(halves[i][0]->GetParentEdge(0), side);
  }
  VyrQelTopEdge* lowerSide = halves[3][0]->GetParentEdge(0);
  const auto square =
      FacesWhere(&sheet.Manager(), [](const VyrMathPoint& p) { return p.GetX() < 10.0 + 1e-6; });
  const auto triangle =
      FacesWhere(&sheet.Manager(), [](const VyrMathPoint& p) { return p.GetX() > 10.0 - 1e-6; });
  ASSERT_EQ(square.size(), 1u);
  ASSERT_EQ(triangle.size(), 1u);
  VyrQelTopDomain* child = square[0]->GetIemeDomain(0);
  VyrQelTopDomain* old = triangle[0]->GetIemeDomain(0);
  ASSERT_TRUE(child && old && child != old);
  ASSERT_EQ(child->GetNumberOfContour(), 1);
  ASSERT_EQ(old->GetNumberOfContour(), 1);
  VyrQelTopDomainContour* childContour = child->GetDomainContour(0);
  VyrQelTopDomainContour* oldContour = old->GetDomainContour(0);
  ASSERT_EQ(oldContour->GetNumberOfComponents(), 6);

  VyrQelTopSkin squareSkin(&sheet.algorithms, 0);
  VyrQelTopSkin triangleSkin(&sheet.algorithms, 0);
  VyrQelMapPtrToPtr faceToSkin;
  faceToSkin.Add(square[0], &squareSkin);
  faceToSkin.Add(triangle[0], &triangleSkin);
  const auto oldContourIsCandidate = [&] {
    int applies = -1;
    VyrQelListOfTopologicalObject list(1);
    EXPECT_EQ(VyrTestActivateEdgeAccess::GetCandidateContours(old, childContour, faceToSkin, applies, list),
              S_OK);
    EXPECT_EQ(applies, 1);
    return list.Contains(oldContour);
  };
  EXPECT_FALSE(oldContourIsCandidate());

  std::vector<std::unique_ptr<Orphaned>> orphans;
  for (std::size_t i = 0; i < 3; ++i)
    for (VyrQelTopEdge* half : halves[i])
      orphans.push_back(std::make_unique<Orphaned>(half, lowerSide));
  EXPECT_TRUE(oldContourIsCandidate());
}

// A 30 x 30 plate in nine faces made one domain, read against its own outer contour: the contour
// reaches the eight faces along the rim and the growth across the inner edges reaches the middle
// one. With every face on one skin the outer contour is a candidate; a middle face on another skin,
// or on none, stops the reading.
TEST(SideSkinCandidates, TheGrowthFromTheContourReachesTheInnerFacesAndTheirSkins)
{
  VyrTestBuiltTopology grid(VyrBodyBuilder::RectangleGrid(30.0, 30.0, 3, 3), 5.0);
  ASSERT_EQ(grid.built, S_OK);
  grid.base.topology.SetAlgorithms(&grid.algorithms);
  // The twelve inner edges: the pieces of the lines x = 10, x = 20, y = 10 and y = 20.
  for (const double at : {10.0, 20.0})
    for (const double from : {0.0, 10.0, 20.0})
      for (const std::array<double, 4>& ends : {std::array<double, 4>{at, from, at, from + 10.0},
                                                std::array<double, 4>{from, at, from + 10.0, at}})
      {
        VyrQelTopEdge* inner = ActiveEdgeBetween(grid.Manager(), ends[0], ends[1], ends[2], ends[3]);
        ASSERT_NE(inner, nullptr);
        VyrQelTopDomain* merged = nullptr;
        ASSERT_TRUE(SUCCEEDED(grid.modifier->InactivateEdge(inner, merged, 0, 1, nullptr)));
      }
  const auto middle = FacesWhere(&grid.Manager(), [](const VyrMathPoint& p) {
    return p.GetX() > 10.0 - 1e-6 && p.GetX() < 20.0 + 1e-6 && p.GetY() > 10.0 - 1e-6 &&
           p.GetY() < 20.0 + 1e-6;
  });
  ASSERT_EQ(middle.size(), 1u);
  VyrQelTopDomain* plate = middle[0]->GetIemeDomain(0);
  ASSERT_NE(plate, nullptr);
  ASSERT_EQ(plate->GetNumberOfFaces(1), 9);
  // The inactive inner edges stay in the domain as contours of their own; the rim is the active one.
  VyrQelTopDomainContour* rim = nullptr;
  for (int i = 0; i < plate->GetNumberOfContour(); ++i)
    if (VyrQelTopDomainContour* contour = plate->GetDomainContour(i); contour && contour->IsActive())
    {
      ASSERT_EQ(rim, nullptr);
      rim = contour;
    }
  ASSERT_NE(rim, nullptr);

  VyrQelTopSkin plateSkin(&grid.algorithms, 0);
  VyrQelTopSkin otherSkin(&grid.algorithms, 0);
  enum class Middle { SameSkin, OtherSkin, NoSkin };
  struct Case
  {
    Middle middle;
    HRESULT result;
  };
  for (const Case& c :
       {Case{Middle::SameSkin, S_OK}, Case{Middle::OtherSkin, S_FALSE}, Case{Middle::NoSkin, S_FALSE}})
  {
    SCOPED_TRACE(static_cast<int>(c.middle));
    VyrQelMapPtrToPtr faceToSkin;
    for (VyrQelTopologicalObject* face : plate->GetFaces())
      if (face != middle[0])
        faceToSkin.Add(face, &plateSkin);
    if (c.middle != Middle::NoSkin)
      faceToSkin.Add(middle[0], c.middle == Middle::SameSkin ? &plateSkin : &otherSkin);
    int applies = -1;
    VyrQelListOfTopologicalObject list(1);
    EXPECT_EQ(VyrTestActivateEdgeAccess::GetCandidateContours(plate, rim, faceToSkin, applies, list),
              c.result);
    EXPECT_EQ(applies, c.result == S_OK ? 1 : 0);
    // Every contour of the domain lies on the plate's skin alone, so all of them may go.
    EXPECT_EQ(list.Size(), c.result == S_OK ? plate->GetNumberOfContour() : 0);
    EXPECT_EQ(list.Contains(rim), c.result == S_OK);
  }
}

// The face a contour of the old domain is tested on: its only face when it has one, held by neither
// child, and none without a contour or without the two children.
TEST(SideSkinCandidates, AContourOfOneFaceIsTestedOnThatFace)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  std::vector<VyrQelTopDomain*> squares;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive())
      squares.push_back(domain);
  ASSERT_EQ(squares.size(), 3u);
  using Access = VyrTestActivateEdgeAccess;
  VyrQelTopDomainContour* own = squares[0]->GetDomainContour(0);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(squares[0]->GetNumberOfFaces(1), 1);
  VyrQelTopFace* ownFace = squares[0]->GetIemeFace(0);
  EXPECT_EQ(Access::GetReferenceFace(own, squares[1], squares[2]), ownFace);
  EXPECT_EQ(Access::GetReferenceFace(nullptr, squares[1], squares[2]), nullptr);
  EXPECT_EQ(Access::GetReferenceFace(own, nullptr, squares[2]), nullptr);
  EXPECT_EQ(Access::GetReferenceFace(own, squares[1], nullptr), nullptr);
}

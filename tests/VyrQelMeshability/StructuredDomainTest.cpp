// Structured 2D domains on the faces of boxes and prisms: corners recognised by their angles, side
// wires between them, the mapped shapes (four sides, rings), merging, the tag block and binding again.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMidpointDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Polygon = std::vector<std::array<double, 3>>;

std::array<double, 3> At(const VyrQelTopologicalObject* vertex)
{
  std::array<double, 3> xyz{};
  static_cast<const VyrQelTopVertex*>(vertex)->GetCoor(xyz.data());
  return xyz;
}

bool IsEnd(const VyrQelTopWire* wire, const VyrQelTopologicalObject* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  return vertex == start || vertex == end;
}

// Side i joins corner i and corner i+1, and the sides cover the loop once.
void ExpectSidesChainTheCorners(const VyrQelMsbStructuredDomain& domain, int loopEdges)
{
  const int count = domain.GetNumberOfSideWires();
  ASSERT_EQ(domain.GetCorners().Size(), count);
  int edges = 0;
  for (int i = 0; i < count; ++i)
  {
    const VyrQelTopWire* side = domain.GetSideWire(i);
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(IsEnd(side, domain.GetCorners().GetAt(i))) << "side " << i;
    EXPECT_TRUE(IsEnd(side, domain.GetCorners().GetAt((i + 1) % count))) << "side " << i;
    edges += side->GetNbEdge();
  }
  EXPECT_EQ(edges, loopEdges);
}

// A pentagon with right angles at its first two corners and 120 degrees at the other three.
Polygon TwoRightThreeObtuse()
{
  const double side = 10.0;
  const double width = side * std::sqrt(3.0);
  return {{0, 0, 0}, {width, 0, 0}, {width, 10, 0}, {width / 2.0, 10 + side / 2.0, 0}, {0, 10, 0}};
}

Polygon Regular(int count, double radius)
{
  Polygon polygon;
  for (int i = 0; i < count; ++i)
  {
    const double angle = 2.0 * M_PI * i / count;
    polygon.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return polygon;
}

// The same corners in the same order, and side wires over the same edges.
void ExpectSameSides(const VyrQelMsbStructuredDomain& read, const VyrQelMsbStructuredDomain& written)
{
  ASSERT_EQ(read.GetCorners().Size(), written.GetCorners().Size());
  ASSERT_EQ(read.GetNumberOfSideWires(), written.GetNumberOfSideWires());
  for (int i = 0; i < read.GetCorners().Size(); ++i)
    EXPECT_EQ(read.GetCorners().GetAt(i), written.GetCorners().GetAt(i)) << "corner " << i;
  for (int i = 0; i < read.GetNumberOfSideWires(); ++i)
  {
    const VyrQelTopWire* side = read.GetSideWire(i);
    const VyrQelTopWire* original = written.GetSideWire(i);
    ASSERT_EQ(side->GetNbEdge(), original->GetNbEdge()) << "side " << i;
    for (int e = 0; e < side->GetNbEdge(); ++e)
      EXPECT_EQ(side->GetEdge(e, nullptr), original->GetEdge(e, nullptr)) << "side " << i << ", edge " << e;
  }
}

const VyrQelListOfTopologicalObject kNone;
}  // namespace

TEST(StructuredDomain, EveryBoxFaceIsAMappedDomainOfFourRightCorners)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  for (VyrQelTopDomain* face : box.Domains())
  {
    VyrQelMsbMappedDomain domain(face, box.Region());
    ASSERT_EQ(domain.ComputeMappedSides(kNone, kNone), S_OK);
    EXPECT_TRUE(domain.IsMapped());
    EXPECT_EQ(domain.GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
    EXPECT_EQ(domain.GetLoopCount(), 1);
    ASSERT_EQ(domain.GetNumberOfSideWires(), 4);
    ExpectSidesChainTheCorners(domain, 4);
    EXPECT_NEAR(domain.GetMaxCornerAngle(), M_PI / 2.0, 1e-9);
    EXPECT_TRUE(domain.IsConsistentlyShared());

    // Opposite sides of a rectangle have equal lengths.
    EXPECT_EQ(domain.GetOppositeSide(1), 3);
    EXPECT_NEAR(domain.GetSideWire(0)->GetLength(), domain.GetSideWire(2)->GetLength(), 1e-6);
    EXPECT_NEAR(domain.GetSideWire(1)->GetLength(), domain.GetSideWire(3)->GetLength(), 1e-6);
    int previous = 0;
    int next = 0;
    EXPECT_TRUE(domain.GetAdjacentSides(0, previous, next));
    EXPECT_EQ(previous, 3);
    EXPECT_EQ(next, 1);
    domain.SetCurrentSide(3);
    EXPECT_EQ(domain.GetPairedSide(), 1);

    // Every loop edge is on the side that holds it, and no neighbour lies in this face.
    for (int i = 0; i < 4; ++i)
    {
      VyrQelTopEdge* edge = domain.GetSideWire(i)->GetEdge(0, nullptr);
      EXPECT_EQ(domain.GetSideIndex(edge), i);
      EXPECT_TRUE(domain.ContainsEdge(edge));
      VyrQelTopDomain* neighbour = domain.GetNeighbourFace(edge);
      ASSERT_NE(neighbour, nullptr);
      EXPECT_FALSE(domain.ContainsFace(neighbour));
    }
  }
}

// The contour edges of a face are its external edges: whether an edge was modified plays no part.
TEST(StructuredDomain, TheContourEdgesOfAFaceAreItsExternalEdges)
{
  constexpr int kExternal = 0x2;
  constexpr int kModified = 0x4;
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* face = box.Domains().front();
  VyrQelListOfTopologicalObject edges;
  face->GetEdges(edges, 1, kExternal);
  ASSERT_EQ(edges.Size(), 4);
  for (VyrQelTopologicalObject* edge : edges)
    edge->SetStatus(edge->GetStatus() & ~kModified);

  VyrQelMsbMappedDomain domain(face, box.Region());
  ASSERT_EQ(domain.ComputeMappedSides(kNone, kNone), S_OK);
  EXPECT_EQ(domain.GetLoopCount(), 1);
  ASSERT_EQ(domain.GetNumberOfSideWires(), 4);
  ExpectSidesChainTheCorners(domain, 4);

  // A modified edge that is not external is no contour edge.
  auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
  EXPECT_TRUE(domain.ContainsEdge(edge));
  edge->SetStatus((edge->GetStatus() | kModified) & ~kExternal);
  EXPECT_FALSE(domain.ContainsEdge(edge));
}

TEST(StructuredDomain, CornersComeFromAnglesCandidatesAndTheWantedCount)
{
  struct Case
  {
    std::string name;
    Polygon base;
    int count;
    bool midpoint;
    HRESULT result;
    unsigned char allowFour = 0;
    int sides = 0;  // the sides expected when not the wanted count
  };
  const std::vector<Case> cases = {
    {"triangle, three sides", Regular(3, 10.0), 3, true, S_OK},
    {"regular pentagon, five sharp corners", Regular(5, 10.0), 5, true, S_OK},
    {"regular pentagon, a fifth sharp corner refused", Regular(5, 10.0), 4, false, E_FAIL},
    {"two right and three obtuse corners, four wanted", TwoRightThreeObtuse(), 4, false, S_OK},
    {"L shape: the reflex corner fails", {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}}, 6,
     true, E_FAIL},
    {"regular octagon, eight candidates", Regular(8, 10.0), 8, true, S_OK},
    {"square, five wanted, four allowed", Regular(4, 10.0), 5, true, S_OK, 1, 4},
    {"square, five wanted, four not allowed", Regular(4, 10.0), 5, true, E_FAIL},
    {"two right and three obtuse corners, six wanted, four allowed", TwoRightThreeObtuse(), 6, true, S_OK, 1, 4},
    {"two right and three obtuse corners, six wanted, five candidates fill no six", TwoRightThreeObtuse(), 6, true,
     E_FAIL},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology prism(VyrBodyBuilder::Prism(c.base, 5.0));
    ASSERT_EQ(prism.built, S_OK);
    VyrQelTopDomain* cap = prism.CapAt(0.0);
    ASSERT_NE(cap, nullptr);
    std::unique_ptr<VyrQelMsbStructuredDomain> domain;
    if (c.midpoint)
      domain = std::make_unique<VyrQelMsbMidpointDomain>(cap, prism.Region());
    else
      domain = std::make_unique<VyrQelMsbStructuredDomain>(cap, prism.Region(), 4);
    ASSERT_EQ(domain->ComputeSides(kNone, kNone, c.count, c.allowFour, 0), c.result);
    if (FAILED(c.result))
      continue;
    EXPECT_EQ(domain->GetNumberOfSideWires(), c.sides ? c.sides : c.count);
    ExpectSidesChainTheCorners(*domain, static_cast<int>(c.base.size()));
  }

  // The pentagon's two right angles are corners; two of its 120-degree vertices complete them.
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(TwoRightThreeObtuse(), 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMappedDomain domain(prism.CapAt(0.0), prism.Region());
  ASSERT_EQ(domain.ComputeMappedSides(kNone, kNone), S_OK);
  int rightCorners = 0;
  for (VyrQelTopologicalObject* corner : domain.GetCorners())
    rightCorners += At(corner)[1] == 0.0 ? 1 : 0;
  EXPECT_EQ(rightCorners, 2);
  EXPECT_NEAR(domain.GetMaxCornerAngle(), 2.0 * M_PI / 3.0, 1e-9);
  // Another 120-degree vertex can stand in for the worst candidate corner.
  ASSERT_EQ(domain.ReplaceWorstCorner(), S_OK);
  EXPECT_EQ(domain.GetNumberOfSideWires(), 4);
}

TEST(StructuredDomain, CandidatesThatCompleteTheCountFollowTheSharpCorners)
{
  // A rhombus: sharp corners of 60 degrees alternate with candidates of 120 degrees round the loop,
  // so in whatever vertex the loop starts a candidate comes before a sharp corner.
  const double height = 10.0 * std::sqrt(3.0) / 2.0;
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism({{0, 0, 0}, {10, 0, 0}, {15, height, 0}, {5, height, 0}}, 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelTopDomain* cap = prism.CapAt(0.0);
  ASSERT_NE(cap, nullptr);
  const auto angleAt = [&](VyrQelMsbStructuredDomain& domain, const VyrQelTopologicalObject* vertex) {
    double angle = 0.0;
    EXPECT_EQ(domain.GetCornerAngle(static_cast<VyrQelTopVertex*>(const_cast<VyrQelTopologicalObject*>(vertex)),
                                    prism.Region(), angle),
              S_OK);
    return angle;
  };

  // The sharp corners found on the walk come first, the candidates that complete the count after.
  VyrQelMsbStructuredDomain recognised(cap, prism.Region(), 4);
  VyrQelListOfTopologicalObject corners;
  ASSERT_EQ(recognised.ComputeCorners(kNone, kNone, corners, 4, 0, 0), S_OK);
  ASSERT_EQ(corners.Size(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(angleAt(recognised, corners.GetAt(i)), i < 2 ? M_PI / 3.0 : 2.0 * M_PI / 3.0, 1e-9) << "corner " << i;

  // So the first side starts at a sharp corner.
  VyrQelMsbStructuredDomain sided(cap, prism.Region(), 4);
  ASSERT_EQ(sided.ComputeSides(kNone, kNone, 4, 0, 0), S_OK);
  ExpectSidesChainTheCorners(sided, 4);
  EXPECT_NEAR(angleAt(sided, sided.GetCorners().GetAt(0)), M_PI / 3.0, 1e-9);
}

TEST(StructuredDomain, ExactCornersAreTakenAsGivenAndSmoothOnesSkipped)
{
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(5, 10.0), 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelTopDomain* cap = prism.CapAt(0.0);
  VyrQelListOfTopologicalObject vertices;
  cap->GetVertices(vertices);
  ASSERT_EQ(vertices.Size(), 5);

  // Four imposed corners of a pentagon: exact takes them; a count other than theirs fails at once.
  VyrQelListOfTopologicalObject four;
  for (int i = 0; i < 4; ++i)
    four.Append(vertices.GetAt(i));
  VyrQelMsbMappedDomain exact(cap, prism.Region());
  ASSERT_EQ(exact.BuildFourSides(four, kNone, 1), S_OK);
  EXPECT_EQ(exact.GetNumberOfSideWires(), 4);
  ExpectSidesChainTheCorners(exact, 5);
  VyrQelMsbStructuredDomain wrongCount(cap, prism.Region(), 8);
  EXPECT_EQ(wrongCount.ComputeSides(four, kNone, 5, 0, 1), E_FAIL);
  EXPECT_EQ(wrongCount.GetLoopCount(), 0);

  // A smooth vertex drops out: a pentagon with one vertex smoothed has four sides.
  VyrQelListOfTopologicalObject smooth;
  smooth.Append(vertices.GetAt(4));
  VyrQelMsbStructuredDomain smoothed(cap, prism.Region(), 4);
  ASSERT_EQ(smoothed.ComputeSides(kNone, smooth, 4, 0, 0), S_OK);
  EXPECT_EQ(smoothed.GetNumberOfSideWires(), 4);
  EXPECT_EQ(smoothed.GetCorners().Locate(vertices.GetAt(4)), 0);
  EXPECT_EQ(smoothed.GetSideAtVertex(-1, static_cast<VyrQelTopVertex*>(vertices.GetAt(4))), -1);

  // Without faces nothing is recognised and the maximum angle is -1.
  VyrQelMsbStructuredDomain empty(prism.Region(), 4);
  EXPECT_EQ(empty.GetFirstFace(), nullptr);
  EXPECT_EQ(empty.GetMaxCornerAngle(), -1.0);
  EXPECT_EQ(empty.ComputeSides(kNone, kNone, 4, 0, 0), E_FAIL);
}

TEST(StructuredDomain, AnAnnulusCapIsARingOfTwoClosedSides)
{
  VyrTestRegionTopology tube(VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0));
  ASSERT_EQ(tube.built, S_OK);
  VyrQelTopDomain* cap = tube.CapAt(0.0);
  ASSERT_NE(cap, nullptr);
  ASSERT_EQ(cap->GetNumberOfActiveContour(), 2);
  VyrQelMsbMappedDomain ring(cap, tube.Region());
  ASSERT_EQ(ring.ComputeMappedSides(kNone, kNone), S_OK);
  EXPECT_EQ(ring.GetLoopCount(), 2);
  EXPECT_EQ(ring.GetPattern(), VyrQelMsbMappedDomain::Pattern::Ring);
  ASSERT_EQ(ring.GetNumberOfSideWires(), 2);
  ASSERT_EQ(ring.GetCorners().Size(), 2);
  // The closed sides are the two circles, each starting at its corner.
  EXPECT_NEAR(ring.GetSideWire(0)->GetLength() + ring.GetSideWire(1)->GetLength(), 2.0 * M_PI * 15.0, 0.05 * 15.0);
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_TRUE(ring.GetSideWire(i)->IsLoop());
    EXPECT_TRUE(IsEnd(ring.GetSideWire(i), ring.GetCorners().GetAt(i)));
  }
  ring.SetCurrentSide(1);
  EXPECT_EQ(ring.GetPairedSide(), 0);
  ring.SetCurrentSide(2);
  EXPECT_EQ(ring.GetCurrentSide(), -1);

  // A ring refuses the sides of a single loop.
  VyrQelMsbStructuredDomain structured(cap, tube.Region(), 8);
  EXPECT_EQ(structured.ComputeSides(kNone, kNone, 4, 0, 0), E_FAIL);
}

TEST(StructuredDomain, TwoRectanglesSharingASideMergeIntoOneOfFourCorners)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  std::vector<std::unique_ptr<VyrQelMsbMappedDomain>> faces;
  for (VyrQelTopDomain* face : box.Domains())
  {
    faces.push_back(std::make_unique<VyrQelMsbMappedDomain>(face, box.Region()));
    ASSERT_EQ(faces.back()->ComputeMappedSides(kNone, kNone), S_OK);
  }
  const auto sharedCorners = [](const VyrQelMsbStructuredDomain& a, const VyrQelMsbStructuredDomain& b) {
    int shared = 0;
    for (VyrQelTopologicalObject* corner : a.GetCorners())
      shared += b.GetCorners().Locate(corner) > 0 ? 1 : 0;
    return shared;
  };
  int adjacent = 0;
  int opposite = 0;
  for (std::size_t j = 1; j < faces.size(); ++j)
  {
    VyrQelMsbMappedDomain merged(box.Region());
    const HRESULT result = merged.MergeDomains(faces[0].get(), faces[j].get());
    if (sharedCorners(*faces[0], *faces[j]) == 2)
    {
      // The shared side's corners drop out: one loop of six edges with the four others as corners.
      ++adjacent;
      ASSERT_EQ(result, S_OK);
      EXPECT_EQ(merged.GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
      EXPECT_EQ(merged.GetFaces().Size(), 2);
      EXPECT_EQ(merged.GetLoopCount(), 1);
      ExpectSidesChainTheCorners(merged, 6);
    }
    else
    {
      ++opposite;
      EXPECT_EQ(result, E_FAIL);  // eight corners kept
    }
  }
  EXPECT_EQ(adjacent, 4);
  EXPECT_EQ(opposite, 1);

  VyrQelMsbMappedDomain merged(box.Region());
  EXPECT_EQ(merged.MergeDomains(faces[0].get(), nullptr), E_INVALIDARG);
  VyrQelMsbMappedDomain stranger(box.Domains()[1], nullptr);
  EXPECT_EQ(merged.MergeDomains(faces[0].get(), &stranger), E_FAIL);
}

// Two adjacent box faces in one domain: at each corner of their common outline the next boundary
// edge is an edge of exactly one of the faces, never the edge they share; a vertex off both faces has
// none.
TEST(StructuredDomain, TheNextBoundaryEdgeAtAVertexLiesOnExactlyOneFaceOfTheDomain)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* first = box.Domains()[0];
  VyrQelListOfTopologicalObject firstEdges;
  first->GetEdges(firstEdges, 1, 2);
  VyrQelTopDomain* second = nullptr;
  VyrQelListOfTopologicalObject secondEdges;
  for (VyrQelTopDomain* face : box.Domains())
  {
    if (face == first)
      continue;
    secondEdges.RemoveAll();
    face->GetEdges(secondEdges, 1, 2);
    int common = 0;
    for (VyrQelTopologicalObject* edge : secondEdges)
      common += firstEdges.Locate(edge) > 0 ? 1 : 0;
    if (common == 1)
    {
      second = face;
      break;
    }
  }
  ASSERT_NE(second, nullptr);

  VyrQelListOfTopologicalObject faces;
  faces.Append(first);
  faces.Append(second);
  const VyrQelMsbStructuredDomain domain(faces, box.Region(), 4);
  EXPECT_EQ(domain.NextBoundaryEdge(nullptr), nullptr);
  EXPECT_FALSE(domain.IsBoundaryEdge(nullptr));
  int boundary = 0;
  for (VyrQelTopEdge* edge : box.Edges())
  {
    const bool once = (firstEdges.Locate(edge) > 0) != (secondEdges.Locate(edge) > 0);
    EXPECT_EQ(domain.IsBoundaryEdge(edge), once);
    boundary += once ? 1 : 0;
  }
  EXPECT_EQ(boundary, 6);
  // Visited edges carry the current key: with a fresh one reserved, none is visited yet.
  box.Manager().SetKeyReserved(VyrQelTopologicalDimension::Edge);
  int onOutline = 0;
  int away = 0;
  for (VyrQelTopVertex* vertex : box.Active(box.Manager().GetFirstVertex()))
  {
    VyrQelTopEdge* next = domain.NextBoundaryEdge(vertex);
    if (!next)
    {
      ++away;
      continue;
    }
    ++onOutline;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    next->GetCurrentVertices(a, b);
    EXPECT_TRUE(a == vertex || b == vertex);
    const bool inFirst = firstEdges.Locate(next) > 0;
    const bool inSecond = secondEdges.Locate(next) > 0;
    EXPECT_NE(inFirst, inSecond) << "the shared edge, or an edge of neither face";
  }
  box.Manager().SetKeyReleased(VyrQelTopologicalDimension::Edge);
  EXPECT_EQ(onOutline, 6);
  EXPECT_EQ(away, 2);
}

// Faces that both lie between other regions than the merged domain's: the other region is the first
// of the first face's regions, and every further face must border it. In a grid of 2 x 2 blocks the
// four inner walls meet along the middle edge; two walls that bound one common block are merged as
// domains of the block that neither bounds, in both orders.
TEST(StructuredDomain, MergedFacesMustBorderTheFirstRegionOfTheFirstFace)
{
  VyrTestRegionTopology grid(VyrBodyBuilder::BlockGrid(20.0, 20.0, 10.0, 2, 2, 1));
  ASSERT_EQ(grid.built, S_OK);
  std::vector<VyrQelTopRegion*> blocks;
  for (VyrQelTopRegion* region = grid.Region(); region; region = region->GetNext())
    blocks.push_back(region);
  ASSERT_EQ(blocks.size(), 4u);
  struct Wall
  {
    VyrQelTopDomain* face;
    VyrQelTopRegion* regions[2];
    bool Borders(const VyrQelTopRegion* region) const { return regions[0] == region || regions[1] == region; }
  };
  std::vector<Wall> walls;
  for (VyrQelTopDomain* face : grid.Domains())
  {
    Wall wall{face, {nullptr, nullptr}};
    if (face->GetRegions(wall.regions) == 2)
      walls.push_back(wall);
  }
  ASSERT_EQ(walls.size(), 4u);

  int merges = 0;
  for (const Wall& first : walls)
    for (const Wall& second : walls)
    {
      if (&first == &second || second.Borders(first.regions[0]) == second.Borders(first.regions[1]))
        continue;
      VyrQelTopRegion* elsewhere = nullptr;
      for (VyrQelTopRegion* block : blocks)
        if (!first.Borders(block) && !second.Borders(block))
          elsewhere = block;
      ASSERT_NE(elsewhere, nullptr);
      VyrQelMsbMappedDomain a(first.face, elsewhere);
      VyrQelMsbMappedDomain b(second.face, elsewhere);
      ASSERT_EQ(a.ComputeMappedSides(kNone, kNone), S_OK);
      ASSERT_EQ(b.ComputeMappedSides(kNone, kNone), S_OK);
      VyrQelMsbMappedDomain merged(elsewhere);
      const bool bordersFirstRegion = second.Borders(first.regions[0]);
      EXPECT_EQ(merged.MergeDomains(&a, &b), bordersFirstRegion ? S_OK : E_FAIL) << merges;
      if (bordersFirstRegion)
      {
        EXPECT_EQ(merged.GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
      }
      ++merges;
    }
  EXPECT_EQ(merges, 8);
}

TEST(StructuredDomain, TheTagBlockRebuildsTheSidesAndBadBlocksAreRefused)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* face = box.Domains().front();
  VyrQelMsbMappedDomain written(face, box.Region());
  ASSERT_EQ(written.ComputeMappedSides(kNone, kNone), S_OK);
  VyrRawCollint tags;
  ASSERT_EQ(written.AppendTags(tags), S_OK);
  ASSERT_EQ(tags.Size(), 1 + 1 + 1 + 4);
  EXPECT_EQ(tags[1], 1);
  EXPECT_EQ(tags[2], static_cast<int>(face->GetTag()));
  EXPECT_EQ(tags[3], 4);

  // The caller reads the faces; the domain reads its corners and rebuilds the same sides.
  int cursor = 3;
  VyrQelMsbMappedDomain read(face, box.Region());
  ASSERT_EQ(read.InitFromTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);
  EXPECT_EQ(read.GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
  ExpectSameSides(read, written);

  cursor = 1;
  ASSERT_EQ(VyrQelMsbStructuredDomain::SkipTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, 3);
  ASSERT_EQ(VyrQelMsbMappedDomain::SkipTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);
  EXPECT_EQ(VyrQelMsbStructuredDomain::SkipTags(tags, cursor), E_FAIL);

  // Without faces, or with a null one, there is no block to write; without faces none is read.
  VyrQelMsbMappedDomain faceless(box.Region());
  VyrRawCollint none;
  EXPECT_EQ(faceless.AppendTags(none), E_FAIL);
  cursor = 3;
  EXPECT_EQ(faceless.InitFromTags(tags, cursor), E_FAIL);
  VyrQelListOfTopologicalObject withNull;
  withNull.Append(face);
  withNull.Append(nullptr);
  const VyrQelMsbStructuredDomain holed(withNull, box.Region(), 4);
  ASSERT_EQ(holed.GetFaces().Size(), 2);
  EXPECT_EQ(holed.AppendTags(none), E_FAIL);
  EXPECT_EQ(none.Size(), 0);

  // Counts that are negative, too large or past the end, and stream numbers of no vertex.
  const std::vector<std::pair<int, int>> damages = {{3, -1000}, {3, 5}, {3, 2147483647}, {4, 0},
                                                    {4, -1000}, {4, static_cast<int>(face->GetTag())}};
  for (const auto& [position, value] : damages)
  {
    SCOPED_TRACE("tag " + std::to_string(position) + " = " + std::to_string(value));
    VyrRawCollint bad = tags;
    bad.Set(position, value);
    cursor = 3;
    VyrQelMsbMappedDomain domain(face, box.Region());
    EXPECT_TRUE(FAILED(domain.InitFromTags(bad, cursor)));
    if (position == 3)
    {
      cursor = 3;
      EXPECT_EQ(VyrQelMsbStructuredDomain::SkipTags(bad, cursor), E_FAIL);
      EXPECT_EQ(cursor, 3);
    }
  }
}

TEST(StructuredDomain, AMidpointCapReadFromItsTagBlockHasTheSidesItWasWrittenWith)
{
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(5, 10.0), 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelTopDomain* cap = prism.CapAt(0.0);
  ASSERT_NE(cap, nullptr);
  VyrQelMsbMidpointDomain written(cap, prism.Region());
  ASSERT_EQ(written.ComputeSides(kNone, kNone, 5, 0, 0), S_OK);
  VyrRawCollint tags;
  ASSERT_EQ(written.AppendTags(tags), S_OK);
  ASSERT_EQ(tags.Size(), 1 + 1 + 1 + 5);

  int cursor = 3;
  VyrQelMsbMidpointDomain read(cap, prism.Region());
  ASSERT_EQ(read.InitFromTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);
  EXPECT_EQ(read.GetLoopCount(), 1);
  ExpectSameSides(read, written);
  ExpectSidesChainTheCorners(read, 5);
}

TEST(StructuredDomain, ALoopGivenAsEdgesGetsFourSidesAndEachSideFindsTheFaceAcrossIt)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  std::vector<std::unique_ptr<VyrQelMsbMappedDomain>> faces;
  VyrQelArrayOfPtr domains;
  for (VyrQelTopDomain* face : box.Domains())
  {
    faces.push_back(std::make_unique<VyrQelMsbMappedDomain>(face, box.Region()));
    ASSERT_EQ(faces.back()->ComputeMappedSides(kNone, kNone), S_OK);
    domains.Append(faces.back().get());
  }
  ASSERT_EQ(domains.Size(), 6);

  // The loop of the first face handed over as its edges gives the same four corners.
  const VyrQelTopWire* loop = faces[0]->GetLoop(0);
  ASSERT_NE(loop, nullptr);
  VyrQelListOfTopologicalObject edges;
  for (int i = 0; i < loop->GetNbEdge(); ++i)
    edges.Append(loop->GetEdge(i, nullptr));
  VyrQelMsbMappedDomain fromWire(box.Domains().front(), box.Region());
  ASSERT_EQ(fromWire.SetSidesFromWire(kNone, kNone, edges), S_OK);
  EXPECT_EQ(fromWire.GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
  EXPECT_EQ(fromWire.GetLoopCount(), 1);
  ExpectSidesChainTheCorners(fromWire, 4);
  for (VyrQelTopologicalObject* corner : faces[0]->GetCorners())
    EXPECT_GT(fromWire.GetCorners().Locate(corner), 0);
  VyrQelListOfTopologicalObject three;
  for (int i = 0; i < 3; ++i)
    three.Append(edges.GetAt(i));
  EXPECT_EQ(fromWire.SetSidesFromWire(kNone, kNone, three), E_UNEXPECTED);

  // Across every side of a box face lies one other face, whose own side holds the same edge.
  for (int d = 0; d < 6; ++d)
    for (int side = 0; side < 4; ++side)
    {
      SCOPED_TRACE("face " + std::to_string(d) + ", side " + std::to_string(side));
      int index = -2;
      unsigned char countsDiffer = 2;
      VyrQelMsbStructuredDomain* neighbour = faces[d]->FindNeighbourDomain(side, domains, index, countsDiffer);
      ASSERT_NE(neighbour, nullptr);
      ASSERT_GE(index, 0);
      EXPECT_NE(index, d);
      EXPECT_EQ(neighbour, domains[index + 1]);
      EXPECT_EQ(countsDiffer, 0);
      VyrQelTopEdge* edge = faces[d]->GetSideWire(side)->GetEdge(0, nullptr);
      EXPECT_TRUE(neighbour->ContainsFace(faces[d]->GetNeighbourFace(edge)));
      EXPECT_GE(neighbour->GetSideIndex(edge), 0);
    }
  int index = 0;
  unsigned char countsDiffer = 0;
  EXPECT_EQ(faces[0]->FindNeighbourDomain(4, domains, index, countsDiffer), nullptr);
  EXPECT_EQ(index, -1);
  VyrQelArrayOfPtr alone;
  alone.Append(faces[0].get());
  EXPECT_EQ(faces[0]->FindNeighbourDomain(0, alone, index, countsDiffer), nullptr);
  EXPECT_EQ(index, -1);
}

TEST(StructuredDomain, TheSkinOfADomainSeparatesItsLoopFromTheEdgesInside)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbMappedDomain face(box.Domains().front(), box.Region());
  ASSERT_EQ(face.ComputeMappedSides(kNone, kNone), S_OK);
  VyrQelListOfTopologicalObject boundary;
  VyrQelListOfTopologicalObject corners;
  VyrQelListOfTopologicalObject inner;
  ASSERT_EQ(face.BuildSkin(&box.Manager(), boundary, corners, inner), S_OK);
  EXPECT_EQ(boundary.Size(), 4);
  EXPECT_EQ(corners.Size(), 4);
  EXPECT_EQ(inner.Size(), 0);
  for (VyrQelTopologicalObject* edge : boundary)
    EXPECT_GE(face.GetLoop(0)->IsIn(static_cast<VyrQelTopEdge*>(edge)), 0);
  EXPECT_EQ(face.BuildSkin(nullptr, boundary, corners, inner), E_INVALIDARG);

  // Two faces that share an edge: a loop of six edges around them, the shared edge inside.
  std::vector<std::unique_ptr<VyrQelMsbMappedDomain>> faces;
  for (VyrQelTopDomain* domain : box.Domains())
  {
    faces.push_back(std::make_unique<VyrQelMsbMappedDomain>(domain, box.Region()));
    ASSERT_EQ(faces.back()->ComputeMappedSides(kNone, kNone), S_OK);
  }
  for (std::size_t j = 1; j < faces.size(); ++j)
  {
    VyrQelMsbMappedDomain merged(box.Region());
    if (FAILED(merged.MergeDomains(faces[0].get(), faces[j].get())))
      continue;  // the opposite face shares no edge
    SCOPED_TRACE("merged with face " + std::to_string(j));
    VyrQelListOfTopologicalObject outer;
    VyrQelListOfTopologicalObject kept;
    VyrQelListOfTopologicalObject shared;
    ASSERT_EQ(merged.BuildSkin(&box.Manager(), outer, kept, shared), S_OK);
    EXPECT_EQ(outer.Size(), 6);
    EXPECT_EQ(kept.Size(), 4);
    ASSERT_EQ(shared.Size(), 1);
    EXPECT_LT(merged.GetLoop(0)->IsIn(static_cast<VyrQelTopEdge*>(shared.GetAt(0))), 0);
  }
}

TEST(StructuredDomain, AWallOfHalfCylindersIsARingJoinedByASeam)
{
  VyrTestRegionTopology cylinder(VyrBodyBuilder::Cylinder(10.0, 20.0));
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelListOfTopologicalObject wall;
  for (VyrQelTopDomain* domain : cylinder.Domains())
    if (domain != cylinder.CapAt(0.0) && domain != cylinder.CapAt(20.0))
      wall.Append(domain);
  ASSERT_GE(wall.Size(), 2);  // the closed lateral face comes split

  // The seam found by search runs along the axis between the two circles.
  VyrQelMsbMappedDomain ring(wall, cylinder.Region());
  ASSERT_EQ(ring.ComputeMappedSides(kNone, kNone), S_OK);
  EXPECT_EQ(ring.GetLoopCount(), 2);
  EXPECT_EQ(ring.GetPattern(), VyrQelMsbMappedDomain::Pattern::SeamedRing);
  ASSERT_EQ(ring.GetNumberOfSideWires(), 3);
  EXPECT_TRUE(ring.GetSideWire(0)->IsLoop());
  EXPECT_TRUE(ring.GetSideWire(2)->IsLoop());
  EXPECT_NEAR(ring.GetSideWire(0)->GetLength(), 2.0 * M_PI * 10.0, 0.05 * 10.0);
  EXPECT_NEAR(ring.GetSideWire(1)->GetLength(), 20.0, 1e-6);
  EXPECT_EQ(ring.GetCorners().Size(), 0);  // the search leaves the corners as they were
  ring.SetCurrentSide(1);
  EXPECT_EQ(ring.GetPairedSide(), 1);

  // At the seam's two ends: the same seam, with its ends as the corners, and so again on a rebuild.
  VyrQelTopVertex* low = nullptr;
  VyrQelTopVertex* high = nullptr;
  ring.GetSideWire(1)->GetCurrentVertices(low, high);
  ASSERT_NE(low, nullptr);
  ASSERT_NE(high, nullptr);
  const VyrQelTopEdge* seamEdge = ring.GetSideWire(1)->GetEdge(0, nullptr);
  VyrQelMsbMappedDomain atEnds(wall, cylinder.Region());
  ASSERT_EQ(atEnds.BuildBoundaryWires(), S_OK);
  ASSERT_EQ(atEnds.BuildSeamedSidesAt(high, low), S_OK);
  ASSERT_EQ(atEnds.GetCorners().Size(), 2);
  EXPECT_TRUE(atEnds.GetLoop(0)->IsIn(static_cast<VyrQelTopVertex*>(atEnds.GetCorners().GetAt(0)), 0) >= 0);
  EXPECT_TRUE(atEnds.GetLoop(1)->IsIn(static_cast<VyrQelTopVertex*>(atEnds.GetCorners().GetAt(1)), 0) >= 0);
  ASSERT_EQ(atEnds.GetNumberOfSideWires(), 3);
  EXPECT_EQ(atEnds.GetSideWire(1)->GetEdge(0, nullptr), seamEdge);
  ASSERT_EQ(atEnds.RebuildWires(), S_OK);
  ASSERT_EQ(atEnds.GetNumberOfSideWires(), 3);
  EXPECT_NEAR(atEnds.GetSideWire(1)->GetLength(), 20.0, 1e-6);
  EXPECT_EQ(atEnds.BuildSeamedSidesAt(low, low), E_INVALIDARG);
  // Given as the two forced corners of the ring, the seam's ends give the same sides.
  VyrQelListOfTopologicalObject forced;
  forced.Append(high);
  forced.Append(low);
  VyrQelMsbMappedDomain atForced(wall, cylinder.Region());
  ASSERT_EQ(atForced.ComputeMappedSides(forced, kNone), S_OK);
  EXPECT_EQ(atForced.GetPattern(), VyrQelMsbMappedDomain::Pattern::SeamedRing);
  ASSERT_EQ(atForced.GetNumberOfSideWires(), 3);
  EXPECT_EQ(atForced.GetSideWire(1)->GetEdge(0, nullptr), seamEdge);
  EXPECT_EQ(atForced.GetCorners().Size(), 2);

  // A given seam wire, and the tag block, give the same seam back.
  VyrQelMsbMappedDomain fromWire(wall, cylinder.Region());
  ASSERT_EQ(fromWire.SetSidesFromSeamWire(ring.GetSideWire(1)), S_OK);
  ASSERT_EQ(fromWire.GetNumberOfSideWires(), 3);
  EXPECT_EQ(fromWire.GetSideWire(1)->GetEdge(0, nullptr), seamEdge);
  EXPECT_EQ(fromWire.GetCorners().Size(), 2);
  EXPECT_EQ(fromWire.SetSidesFromSeamWire(nullptr), E_INVALIDARG);

  VyrRawCollint tags;
  ASSERT_EQ(atEnds.AppendTags(tags), S_OK);
  int cursor = 2 + wall.Size();
  VyrQelMsbMappedDomain read(wall, cylinder.Region());
  ASSERT_EQ(read.InitFromTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);
  EXPECT_EQ(read.GetPattern(), VyrQelMsbMappedDomain::Pattern::SeamedRing);
  ASSERT_EQ(read.GetNumberOfSideWires(), 3);
  EXPECT_NEAR(read.GetSideWire(1)->GetLength(), 20.0, 1e-6);
}

TEST(StructuredDomain, BindingAgainAfterRecordingTheCellsTwiceKeepsOneOfEachCorner)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* face = box.Domains().front();
  VyrQelMsbMappedDomain domain(face, box.Region());
  ASSERT_EQ(domain.ComputeMappedSides(kNone, kNone), S_OK);
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  ASSERT_EQ(static_cast<VyrQelTopologicalObject*>(face->GetFaces().GetAt(0))->GetGeometry(cell, path), S_OK);
  ASSERT_NE(path, nullptr);

  ASSERT_EQ(domain.GetCells(), S_OK);
  ASSERT_EQ(domain.GetCells(), S_OK);
  ASSERT_EQ(domain.SetTopEntFromVyrEnt(&box.Manager(), path), S_OK);
  EXPECT_EQ(domain.GetFaces().Size(), 1);
  EXPECT_EQ(domain.GetFaces().GetAt(0), face);
  EXPECT_EQ(domain.GetCorners().Size(), 4);
  EXPECT_EQ(domain.GetNumberOfSideWires(), 4);
  EXPECT_EQ(domain.SetTopEntFromVyrEnt(nullptr, path), E_INVALIDARG);
}

// An annulus ring read back from its tag block, with its two corners or without any, and one whose
// sides are rebuilt: each time the two closed sides start at the closest pair of the two circles.
TEST(StructuredDomain, ARingReadFromItsTagsOrRebuiltKeepsItsClosedSides)
{
  VyrTestRegionTopology tube(VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0));
  ASSERT_EQ(tube.built, S_OK);
  VyrQelTopDomain* cap = tube.CapAt(0.0);
  ASSERT_NE(cap, nullptr);
  VyrQelMsbMappedDomain written(cap, tube.Region());
  ASSERT_EQ(written.ComputeMappedSides(kNone, kNone), S_OK);
  ASSERT_EQ(written.GetPattern(), VyrQelMsbMappedDomain::Pattern::Ring);
  VyrRawCollint tags;
  ASSERT_EQ(written.AppendTags(tags), S_OK);
  ASSERT_EQ(tags.Size(), 1 + 1 + 1 + 2);

  VyrRawCollint cornerless;
  for (int i = 1; i <= 3; ++i)
    cornerless.Append(tags[i]);
  cornerless.Set(3, 0);
  for (const VyrRawCollint* block : {&tags, &cornerless})
  {
    SCOPED_TRACE(block == &tags ? "two corners" : "no corner");
    int cursor = 3;
    VyrQelMsbMappedDomain read(cap, tube.Region());
    ASSERT_EQ(read.InitFromTags(*block, cursor), S_OK);
    EXPECT_EQ(cursor, block->Size() + 1);
    EXPECT_EQ(read.GetPattern(), VyrQelMsbMappedDomain::Pattern::Ring);
    ExpectSameSides(read, written);
  }

  VyrQelMsbMappedDomain rebuilt(cap, tube.Region());
  ASSERT_EQ(rebuilt.ComputeMappedSides(kNone, kNone), S_OK);
  ASSERT_EQ(rebuilt.RebuildWires(), S_OK);
  EXPECT_EQ(rebuilt.GetPattern(), VyrQelMsbMappedDomain::Pattern::Ring);
  ExpectSameSides(rebuilt, written);
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(IsEnd(rebuilt.GetSideWire(i), rebuilt.GetCorners().GetAt(i)));
}

// A block with a block of half its height beside its end x = 20 and a block beside its side y = 10:
// the end is split into a shared and a free face, and the block has two faces shared with different
// regions. A patch is consistently shared when all its faces are free, or all are shared with one
// other region.
TEST(StructuredDomain, APatchIsConsistentlySharedOnlyWithOneNeighbourOrNone)
{
  VyrTestRegionTopology blocks(VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
      {{{0, 0, 0}, {20, 10, 10}}}, {{{20, 0, 0}, {30, 10, 5}}}, {{{0, 10, 0}, {20, 20, 10}}}}));
  ASSERT_EQ(blocks.built, S_OK);
  VyrQelTopRegion* region = nullptr;
  for (VyrQelTopRegion* r : blocks.Active(blocks.Manager().GetFirstRegion()))
    if (r->GetNumberOfDomains() == 7)
      region = r;
  ASSERT_NE(region, nullptr);
  std::vector<VyrQelTopDomain*> shared;
  std::vector<VyrQelTopDomain*> free;
  for (int i = 0; i < region->GetNumberOfDomains(); ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    (domain->IsShared() ? shared : free).push_back(domain);
  }
  ASSERT_EQ(shared.size(), 2u);
  ASSERT_EQ(free.size(), 5u);

  struct Case
  {
    const char* name;
    std::vector<VyrQelTopDomain*> faces;
    bool consistent;
  };
  const Case cases[] = {
      {"one shared face", {shared[0]}, true},
      {"two free faces", {free[0], free[1]}, true},
      {"one neighbour twice", {shared[0], shared[0]}, true},
      {"free, then shared", {free[0], shared[0]}, false},
      {"shared, then free", {shared[0], free[0]}, false},
      {"two neighbours", {shared[0], shared[1]}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelListOfTopologicalObject faces;
    for (VyrQelTopDomain* face : c.faces)
      faces.Append(face);
    const VyrQelMsbStructuredDomain patch(faces, region, 4);
    EXPECT_EQ(patch.IsConsistentlyShared(), c.consistent);
  }
}

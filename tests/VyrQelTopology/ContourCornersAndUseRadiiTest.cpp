// Corners of a domain contour (its sharpest one, and the angle turned at each vertex), the radii
// and normals that the uses of an edge read from the faces beside it, and the walk over the uses.
#include "LoadedTopology.h"
#include "VyrMathVector.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace
{
// A domain contour laid along the face contour of count uses of the loaded body's first face.
VyrQelTopDomainContour* DomainContourOf(VyrLoadedTopology& loaded, int count)
{
  VyrQelTopFace* face = loaded.Manager()->GetFirstFace();
  const VyrQelTopFaceContour* along = face ? face->GetFirstContour() : nullptr;
  while (along && along->GetNumberOfComponents() != count)
    along = static_cast<const VyrQelTopFaceContour*>(along->GetNext());
  VyrQelTopDomain* domain = along ? loaded.Manager()->CreateDomain(face, 1) : nullptr;
  VyrQelTopDomainContour* contour = domain ? domain->CreateContour(1) : nullptr;
  if (!contour)
    return nullptr;
  int n = 0;
  VyrQelTopEdgeUse** uses = along->GetComponents(n);
  contour->AddComponents(uses, n);
  return contour;
}

bool EndsAt(const VyrQelTopEdgeUse* use, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return end == vertex;
}

// The first edge of the body used by count uses whose two vertices lie apart along z.
VyrQelTopEdge* EdgeAlongZ(VyrQelTopManager& manager, int count)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    int uses = 0;
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      ++uses;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    double a[3];
    double b[3];
    start->GetCoor(a);
    end->GetCoor(b);
    if (uses == count && std::fabs(a[2] - b[2]) > 1.0)
      return edge;
  }
  return nullptr;
}
}  // namespace

// The outer contour of the plate with a hole turns by a right angle at each of its four corners:
// the sharpest corner is one of them, a corner named on entry answers alone, and a vertex of the
// hole is no corner of the outer contour.
TEST(ContourCorners, TheSharpestCornerAndTheCornerAskedFor)
{
  VyrLoadedTopology plate(VyrTestBodies::PlateWithHole());
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopDomainContour* contour = DomainContourOf(plate, 4);
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);

  VyrQelTopVertex* corner = nullptr;
  VyrQelTopEdgeUse* use = nullptr;
  VyrQelTopEdgeUse* next = nullptr;
  EXPECT_NEAR(contour->FindMinAngle(corner, use, next), std::numbers::pi / 2.0, 1e-6);
  ASSERT_NE(corner, nullptr);
  ASSERT_NE(use, nullptr);
  EXPECT_TRUE(EndsAt(use, corner));
  EXPECT_EQ(contour->GetNextComponent(use), next);

  // Asked at the third corner, the search answers there.
  VyrQelTopEdgeUse* third = contour->GetComponentAt(2);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* asked = nullptr;
  third->GetCurrentVertices(start, asked);
  VyrQelTopVertex* at = asked;
  EXPECT_NEAR(contour->FindMinAngle(at, use, next), std::numbers::pi / 2.0, 1e-6);
  EXPECT_EQ(at, asked);
  EXPECT_EQ(use, third);
  EXPECT_EQ(next, contour->GetComponentAt(3));

  // A vertex of the hole's circle is no corner of the outer contour.
  VyrQelTopVertex* onHole = nullptr;
  for (VyrQelTopVertex* vertex = plate.Manager()->GetFirstVertex(); vertex && !onHole; vertex = vertex->GetNext())
    if (contour->IsVertexIn(vertex) < 0)
      onHole = vertex;
  ASSERT_NE(onHole, nullptr);
  VyrQelTopVertex* hole = onHole;
  EXPECT_DOUBLE_EQ(contour->FindMinAngle(hole, use, next), 3.0 * std::numbers::pi);
  EXPECT_EQ(use, nullptr);
  EXPECT_EQ(next, nullptr);
}

// The angle turned at every vertex of the rectangle is its inner right angle, in degrees; asked
// at one vertex, the map holds that vertex alone.
TEST(ContourCorners, TheAngleAtEachVertex)
{
  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopDomainContour* contour = DomainContourOf(plate, 4);
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  const double step = 1.0;

  VyrQelMapOfTopologicalObject angles;
  ASSERT_EQ(contour->GetAngleAtVertices(nullptr, step, 0, angles), S_OK);
  ASSERT_EQ(angles.GetCount(), 4);
  for (int i = 0; i < angles.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* vertex = nullptr;
    double angle = 0.0;
    ASSERT_TRUE(angles.GetElement(i, vertex, angle));
    EXPECT_NEAR(angle, 90.0, 1e-6);
    EXPECT_TRUE(EndsAt(contour->GetComponentAt(i), static_cast<const VyrQelTopVertex*>(vertex)));
  }

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* corner = nullptr;
  contour->GetComponentAt(1)->GetCurrentVertices(start, corner);
  ASSERT_EQ(contour->GetAngleAtVertices(corner, step, 0, angles), S_OK);
  ASSERT_EQ(angles.GetCount(), 1);
  double angle = 0.0;
  EXPECT_EQ(angles.Lookup(corner, angle), 0);
  EXPECT_NEAR(angle, 90.0, 1e-6);
}

// Across a straight side of the tube the face bends with the tube's radius of 10; a flat plate
// does not bend, and its radius is the scale's flat value. Abscissas outside the edge are refused.
TEST(UseRadii, TheRadiusAcrossAnEdgeIsTheFaceCurvatureBesideIt)
{
  VyrLoadedTopology tube(VyrTestBodies::Tube());
  ASSERT_EQ(tube.loaded, S_OK);
  VyrQelTopEdge* side = EdgeAlongZ(*tube.Manager(), 2);
  ASSERT_NE(side, nullptr);
  const double length = side->GetLengthOnTess();
  ASSERT_NEAR(length, 40.0, 1e-6);
  for (VyrQelTopEdgeUse* use = side->GetFirstUse(); use; use = use->GetNextRadial())
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double average = 0.0;
    unsigned char consistent = 0;
    ASSERT_EQ(use->GetPerRadiiOnTess(5, 0.0, length, minimum, maximum, average, consistent), S_OK);
    EXPECT_NEAR(std::fabs(minimum), 10.0, 0.05);
    EXPECT_NEAR(std::fabs(maximum), 10.0, 0.05);
    EXPECT_NEAR(std::fabs(average), 10.0, 0.05);
    EXPECT_EQ(use->GetPerRadiiOnTess(3, 0.0, length + 1.0, minimum, maximum, average, consistent), E_FAIL);
    EXPECT_EQ(use->GetPerRadiiOnTess(3, -1.0, length, minimum, maximum, average, consistent), E_FAIL);
  }

  VyrLoadedTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.loaded, S_OK);
  VyrQelTopEdgeUse* use = plate.Manager()->GetFirstEdge()->GetFirstUse();
  ASSERT_NE(use, nullptr);
  const double flat = 1e6 * plate.Manager()->GetMeshSpecs()->GetScaleFactor();
  double minimum = 0.0;
  double maximum = 0.0;
  double average = 0.0;
  unsigned char consistent = 0;
  ASSERT_EQ(use->GetPerRadiiOnTess(3, 0.0, use->GetEdge()->GetLengthOnTess(), minimum, maximum, average, consistent),
            S_OK);
  EXPECT_DOUBLE_EQ(minimum, flat);
  EXPECT_DOUBLE_EQ(maximum, flat);
  EXPECT_DOUBLE_EQ(average, flat);
}

// The two uses of one edge on one face sample it at the same points in the same order, from the
// edge's first vertex, whichever way each runs: on a half circle of the tube the normals at a
// quarter and at three quarters of the arc differ, so a use that sampled the other way round
// would be caught.
TEST(UseRadii, BothUsesSampleTheEdgeFromItsFirstVertex)
{
  VyrLoadedTopology tube(VyrTestBodies::Tube());
  ASSERT_EQ(tube.loaded, S_OK);
  VyrQelTopEdgeTopo* arc = nullptr;
  for (VyrQelTopEdge* edge = tube.Manager()->GetFirstEdge(); edge && !arc; edge = edge->GetNext())
    if (edge->GetFirstUse() && !edge->GetFirstUse()->GetNextRadial() && std::fabs(edge->GetLengthOnTess() - 10.0 * std::numbers::pi) < 0.1)
      arc = dynamic_cast<VyrQelTopEdgeTopo*>(edge);
  ASSERT_NE(arc, nullptr);
  auto* loaded = static_cast<VyrQelTopEdgeUseTopo*>(arc->GetFirstUse());
  VyrQelTopEdgeUseTopo* opposite =
      VyrQelTopEdgeUseTopo::Create(loaded->GetFace(), arc, loaded->IsPositive() ? 0 : 1, loaded->GetPCurve());
  ASSERT_NE(opposite, nullptr);

  float* mine = nullptr;
  float* theirs = nullptr;
  loaded->SetNotCurvatureDataComputed();
  ASSERT_EQ(loaded->ComputeCurvatureData(3, mine), S_OK);
  ASSERT_EQ(opposite->ComputeCurvatureData(3, theirs), S_OK);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  const double length = arc->GetLengthOnTess();
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    const VyrMathVector a(mine[3 * i], mine[3 * i + 1], mine[3 * i + 2]);
    const VyrMathVector b(theirs[3 * i], theirs[3 * i + 1], theirs[3 * i + 2]);
    double onSupport[3];
    ASSERT_EQ(loaded->GetNormalOnTess(0.25 * (i + 1) * length, onSupport, nullptr), S_OK);
    EXPECT_GT(a * b, 0.9999);
    EXPECT_GT(a * VyrMathVector(onSupport), 0.999);
  }
  std::free(mine);
  std::free(theirs);
  opposite->Release();
}

// The tube's faces curve to radii of -10 along its arcs. The tube has free edges, so as a sheet its
// uses average the magnitudes of their radii; held as the skin of a solid they keep the sign.
TEST(UseRadii, TheSkinOfASolidAveragesSignedRadii)
{
  VyrLoadedTopology tube(VyrTestBodies::Tube());
  ASSERT_EQ(tube.loaded, S_OK);
  VyrQelTopManager* manager = tube.Manager();
  ASSERT_EQ(manager->GetNumberOfFreeOrNonManifoldEdges(1), 1);
  VyrQelTopEdgeUseTopo* arc = nullptr;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge && !arc; edge = edge->GetNext())
    if (std::fabs(edge->GetLengthOnTess() - 10.0 * std::numbers::pi) < 0.1)
      arc = static_cast<VyrQelTopEdgeUseTopo*>(edge->GetFirstUse());
  ASSERT_NE(arc, nullptr);
  const int dimension = manager->GetSupportDimension();
  ASSERT_NE(dimension, 3);
  for (const auto& [support, expected] : {std::pair{dimension, 10.0}, std::pair{3, -10.0}})
  {
    SCOPED_TRACE(support);
    manager->SetSupportDimension(support);
    arc->SetNotCurvatureDataComputed();
    float* normals = nullptr;
    ASSERT_EQ(arc->ComputeCurvatureData(3, normals), S_OK);
    std::free(normals);
    double minimum = 0.0;
    double maximum = 0.0;
    double average = 0.0;
    unsigned char consistent = 0;
    ASSERT_EQ(arc->GetParRadii(minimum, maximum, average, consistent), S_OK);
    EXPECT_NEAR(minimum, -10.0, 0.05);
    EXPECT_NEAR(maximum, -10.0, 0.05);
    EXPECT_NEAR(average, expected, 0.05);
    EXPECT_EQ(consistent, 1);
  }
  manager->SetSupportDimension(dimension);
}

// On an exact face the radii are read through the use's own p-curve: a use made without one is
// refused, gives no normals and stays without curvature data, so that it is asked again later.
TEST(UseRadii, AUseWithoutItsCurveOnTheFaceGivesNoRadii)
{
  VyrLoadedTopology tube(VyrTestBodies::Tube());
  ASSERT_EQ(tube.loaded, S_OK);
  VyrQelTopEdge* side = EdgeAlongZ(*tube.Manager(), 2);
  ASSERT_NE(side, nullptr);
  auto* loaded = static_cast<VyrQelTopEdgeUseTopo*>(side->GetFirstUse());
  ASSERT_NE(loaded->GetPCurve(), nullptr);
  VyrQelTopEdgeUseTopo* bare = VyrQelTopEdgeUseTopo::Create(loaded->GetFace(), side, 1, nullptr);
  ASSERT_NE(bare, nullptr);

  float stale = 0.0f;
  float* normals = &stale;  // the output is reset before the refusal
  EXPECT_EQ(bare->ComputeCurvatureData(3, normals), E_FAIL);
  EXPECT_EQ(normals, nullptr);
  EXPECT_EQ(bare->IsFlagged(VyrQelTopEdgeUseFlag::CurvatureDataComputed), 0);
  bare->Release();
}

// The shared edge of the T-junction is used by its three sheets. A walk from one use visits the two
// others in chain order, wrapping at the end of the chain, and never the use it started from; a walk
// over active uses only passes over the use whose sheet is inactive.
TEST(UseWalk, TheUsesRoundTheJunctionEdge)
{
  VyrLoadedTopology junction(VyrTestBodies::TJunction());
  ASSERT_EQ(junction.loaded, S_OK);
  VyrQelTopEdge* shared = nullptr;
  for (VyrQelTopEdge* edge = junction.Manager()->GetFirstEdge(); edge && !shared; edge = edge->GetNext())
  {
    int uses = 0;
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      ++uses;
    if (uses == 3)
      shared = edge;
  }
  ASSERT_NE(shared, nullptr);
  VyrQelTopEdgeUse* u1 = shared->GetFirstUse();
  VyrQelTopEdgeUse* u2 = u1->GetNextRadial();
  VyrQelTopEdgeUse* u3 = u2->GetNextRadial();

  VyrQelTopEdgeUseIterator all(shared, 0, nullptr);
  EXPECT_EQ(all.Next(), u1);
  EXPECT_EQ(all.Next(), u2);
  EXPECT_EQ(all.Next(), u3);
  EXPECT_EQ(all.Next(), nullptr);

  VyrQelTopEdgeUseIterator fromSecond(shared, 0, u2);
  EXPECT_EQ(fromSecond.Next(), u3);
  EXPECT_EQ(fromSecond.Next(), u1);
  EXPECT_EQ(fromSecond.Next(), nullptr);

  // The three sheets are three faces; with the second one inactive the active walk skips its use.
  ASSERT_EQ(u1->GetContour(), nullptr);
  VyrQelTopFace* second = u2->GetFace();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, u1->GetFace());
  ASSERT_NE(second, u3->GetFace());
  second->SetNotActive();
  VyrQelTopEdgeUseIterator active(shared, 1, nullptr);
  EXPECT_EQ(active.Next(), u1);
  EXPECT_EQ(active.Next(), u3);
  EXPECT_EQ(active.Next(), nullptr);
  second->SetActive();
  EXPECT_EQ(active.Reset(nullptr, 1, nullptr), E_INVALIDARG);
}

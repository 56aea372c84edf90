#include "VyrBody.h"

#include "VyrBodyBuilder.h"
#include "VyrBoundaryIterator.h"
#include "VyrCrvLimits.h"
#include "VyrCurve.h"
#include "VyrDomain.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrGiveUniqueAttributeKey.h"
#include "VyrMathBox.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrPCurve.h"
#include "VyrQelWdnServices.h"
#include "VyrSurface.h"
#include "VyrTestBodies.h"
#include "VyrTolerance.h"
#include "VyrVertex.h"
#include "VyrVolume.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace
{
double Sum(VyrBody& body, int dimension)
{
  double total = 0.0;
  for (int i = 1; i <= body.GetNumberOfCells(dimension); ++i)
    total += dimension == 2
                 ? VyrQelWdnServices::GetWetArea(static_cast<VyrFace*>(body.GetCell(2, i)), nullptr)
                 : VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(body.GetCell(1, i)), nullptr);
  return total;
}
}  // namespace

TEST(Body, SmallBodiesHaveTheirAreasAndLengths)
{
  for (const auto& [name, build, area, length] : VyrTestBodies::SmallBodies())
  {
    SCOPED_TRACE(name);
    VyrBody_var body = build();
    ASSERT_TRUE(body);
    if (area > 0.0)
      EXPECT_NEAR(Sum(*body, 2), area, 1e-6 * area);
    else
      EXPECT_NEAR(Sum(*body, 1), length, 1e-6 * length);
  }
}

TEST(Body, BoxHasOneLumpOfSixOutwardFaces)
{
  VyrBody_var box = VyrTestBodies::Box();
  EXPECT_EQ(box->GetNumberOfCells(0), 8);
  EXPECT_EQ(box->GetNumberOfCells(1), 12);
  EXPECT_EQ(box->GetNumberOfCells(2), 6);
  ASSERT_EQ(box->GetNumberOfCells(3), 1);
  ASSERT_EQ(box->GetNumberOfDomains(), 1);
  const VyrDomain* lump = box->GetDomain(1);
  EXPECT_EQ(lump->GetDimension(), 3);
  ASSERT_EQ(lump->GetNumberOfCells(), 1);
  EXPECT_EQ(lump->GetCell(1), box->GetCell(3, 1));
  EXPECT_EQ(lump->GetCell(2), nullptr);

  // Each face's normal, turned by its orientation in the volume, points towards the centre: a face
  // stands in its volume with orientation -1 when its normal points out of it.
  std::unique_ptr<VyrBoundaryIterator> faces(box->GetCell(3, 1)->CreateBoundaryIterator());
  int count = 0;
  VyrOrientation orientation = VyrOrientationUnknown;
  while (VyrCell* cell = faces->Next(&orientation))
  {
    const VyrSurface* surface = static_cast<VyrFace*>(cell)->GetSurface();
    VyrSurLimits limits;
    surface->GetLimits(limits);
    VyrSurParam middle;
    limits.GetMiddle(middle);
    double point[3], normal[3];
    surface->EvalPoint(middle, point);
    ASSERT_TRUE(surface->EvalNormal(middle, normal));
    const double outward =
        (point[0] - 5) * normal[0] + (point[1] - 10) * normal[1] + (point[2] - 15) * normal[2];
    EXPECT_LT(outward * static_cast<int>(orientation), 0.0);
    ++count;
  }
  EXPECT_EQ(count, 6);
}

TEST(Body, ReadingSplitsClosedFacesAndDropsDegenerateEdges)
{
  // The tube's face and the hole's circle are closed; the sphere has a seam and two poles.
  struct Case
  {
    const char* name;
    VyrBody_var (*build)();
    int faces, edges;
  };
  for (const Case& c :
       {Case{"tube", VyrTestBodies::Tube, 2, 6}, Case{"plate with hole", VyrTestBodies::PlateWithHole, 1, 6},
        Case{"sphere", VyrTestBodies::Sphere, 2, 2}})
  {
    SCOPED_TRACE(c.name);
    VyrBody_var body = c.build();
    EXPECT_EQ(body->GetNumberOfCells(2), c.faces);
    EXPECT_EQ(body->GetNumberOfCells(1), c.edges);
    for (int f = 1; f <= body->GetNumberOfCells(2); ++f)
    {
      VyrListPtrVyrCell edges;
      std::unique_ptr<VyrBoundaryIterator> boundary(body->GetCell(2, f)->CreateBoundaryIterator());
      while (VyrCell* edge = boundary->Next())
      {
        EXPECT_EQ(edges.Locate(edge), 0) << "a face uses an edge twice";
        edges.Append(edge);
      }
    }
    for (int e = 1; e <= body->GetNumberOfCells(1); ++e)
    {
      auto* edge = static_cast<VyrEdge*>(body->GetCell(1, e));
      EXPECT_NE(edge->GetVertex(0), edge->GetVertex(1));
      EXPECT_GT(VyrQelWdnServices::GetLength(edge, nullptr), 1.0);
    }
  }
}

TEST(Body, SheetsThatTouchShareTheirEdgesAndWiresTheirVertices)
{
  VyrBody_var junction = VyrTestBodies::TJunction();
  ASSERT_EQ(junction->GetNumberOfCells(2), 3);
  EXPECT_EQ(junction->GetNumberOfCells(1), 10);
  int threeFaced = 0;
  for (int e = 1; e <= junction->GetNumberOfCells(1); ++e)
  {
    VyrListPtrVyrCell faces;
    junction->GetCell(1, e)->GetIncidentCells(2, faces);
    threeFaced += faces.Size() == 3;
  }
  EXPECT_EQ(threeFaced, 1);
  ASSERT_EQ(junction->GetNumberOfDomains(), 1);
  EXPECT_EQ(junction->GetDomain(1)->GetDimension(), 2);

  VyrBody_var bracket = VyrTestBodies::LBracket();
  EXPECT_EQ(bracket->GetNumberOfCells(1), 10);  // 3 faces of 4 edges, two shared
  EXPECT_EQ(bracket->GetNumberOfDomains(), 1);

  VyrBody_var wire = VyrTestBodies::Wire();
  EXPECT_EQ(wire->GetNumberOfCells(1), 2);
  EXPECT_EQ(wire->GetNumberOfCells(0), 3);
  ASSERT_EQ(wire->GetNumberOfDomains(), 1);
  EXPECT_EQ(wire->GetDomain(1)->GetDimension(), 1);
  EXPECT_EQ(wire->GetDomain(1)->GetNumberOfCells(), 2);
}

// A grid of blocks is one body whose blocks share what they have in common: the counts of a grid of
// nx × ny × nz cubes, every inner face bounding two volumes, each block where its index puts it.
TEST(Body, BlockGridSharesTheBlocksCommonCells)
{
  for (const auto& [nx, ny, nz] : {std::array{2, 2, 2}, std::array{3, 1, 2}})
  {
    SCOPED_TRACE(testing::Message() << nx << " x " << ny << " x " << nz);
    VyrBody_var grid = VyrBodyBuilder::BlockGrid(6.0, 4.0, 2.0, nx, ny, nz);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetNumberOfCells(3), nx * ny * nz);
    EXPECT_EQ(grid->GetNumberOfCells(0), (nx + 1) * (ny + 1) * (nz + 1));
    EXPECT_EQ(grid->GetNumberOfCells(1), nx * (ny + 1) * (nz + 1) + (nx + 1) * ny * (nz + 1) + (nx + 1) * (ny + 1) * nz);
    const int faces = (nx + 1) * ny * nz + nx * (ny + 1) * nz + nx * ny * (nz + 1);
    ASSERT_EQ(grid->GetNumberOfCells(2), faces);
    int inner = 0;
    for (int f = 1; f <= faces; ++f)
    {
      VyrListPtrVyrCell volumes;
      grid->GetCell(2, f)->GetIncidentCells(3, volumes);
      inner += volumes.Size() == 2;
    }
    EXPECT_EQ(inner, (nx - 1) * ny * nz + nx * (ny - 1) * nz + nx * ny * (nz - 1));
    const double sx = 6.0 / nx, sy = 4.0 / ny, sz = 2.0 / nz;
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
        {
          auto* block = static_cast<VyrVolume*>(grid->GetCell(3, 1 + i + nx * (j + ny * k)));
          ASSERT_NE(block, nullptr);
          EXPECT_NEAR(VyrQelWdnServices::GetVolume(block), sx * sy * sz, 1e-9);
          VyrMathBox box;
          block->GetBoundingBox(box);
          const VyrMathPoint centre = box.GetCenter();
          EXPECT_NEAR(centre.GetX(), (i + 0.5) * sx, 1e-6);
          EXPECT_NEAR(centre.GetY(), (j + 0.5) * sy, 1e-6);
          EXPECT_NEAR(centre.GetZ(), (k + 0.5) * sz, 1e-6);
        }
  }
  EXPECT_FALSE(VyrBodyBuilder::BlockGrid(1.0, 1.0, 1.0, 0, 1, 1));
}

TEST(Body, TagsAreTheSameFromBuildToBuildAndFindTheirCells)
{
  VyrBody_var first = VyrTestBodies::PlateWithHole();
  VyrBody_var second = VyrTestBodies::PlateWithHole();
  ASSERT_EQ(first->GetNumberOfCells(0), second->GetNumberOfCells(0));
  std::uint32_t expected = 1;
  for (int dimension = 0; dimension <= 3; ++dimension)
    for (int i = 1; i <= first->GetNumberOfCells(dimension); ++i, ++expected)
    {
      VyrCell* cell = first->GetCell(dimension, i);
      EXPECT_EQ(cell->GetPersistentTag(), expected);
      EXPECT_EQ(cell->GetDimension(), dimension);
      EXPECT_EQ(first->FindCellFromTag(expected), cell);
      EXPECT_EQ(second->GetCell(dimension, i)->GetTag(), expected);
    }
  for (int v = 1; v <= first->GetNumberOfCells(0); ++v)
  {
    double a[3], b[3];
    static_cast<VyrVertex*>(first->GetCell(0, v))->GetPoint(a);
    static_cast<VyrVertex*>(second->GetCell(0, v))->GetPoint(b);
    EXPECT_EQ(std::vector<double>(a, a + 3), std::vector<double>(b, b + 3));
  }
  EXPECT_EQ(first->FindCellFromTag(0), nullptr);
  // The body is a cell of its own tag, which no cell of it has and no other body shares.
  EXPECT_GE(first->GetTag(), expected);
  EXPECT_NE(first->GetTag(), second->GetTag());
  EXPECT_EQ(first->FindCellFromTag(first->GetTag()), first.Get());
  EXPECT_EQ(first->FindCellFromTag(second->GetTag()), nullptr);
  EXPECT_TRUE(first->IsAKindOf("VyrBody") && first->IsAKindOf("VyrCell"));
  EXPECT_EQ(first->GetDimension(), 2);
  EXPECT_EQ(first->GetBody(), first.Get());
  const std::unique_ptr<VyrBoundaryIterator> boundary(first->CreateBoundaryIterator());
  EXPECT_EQ(boundary->Next(), nullptr);
}

TEST(Cell, AttributesAreKeptByKeyAndOutliveNothing)
{
  VyrBody_var plate = VyrTestBodies::Plate();
  VyrCell* face = plate->GetCell(2, 1);
  const int key = VyrGiveUniqueAttributeKey();
  const int other = VyrGiveUniqueAttributeKey();
  EXPECT_NE(key, other);
  EXPECT_EQ(face->GetAttribute(key), nullptr);
  face->SetAttributeValue<int>(key, 7);
  face->SetAttributeValue<std::int64_t>(other, -3);
  int value = 0;
  std::int64_t wide = 0;
  EXPECT_TRUE(face->GetAttributeValue(key, value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(face->GetAttributeValue(key, wide)) << "a datum is read at its own size";
  face->SetAttributeValue<int>(key, 9);
  EXPECT_TRUE(face->GetAttributeValue(key, value));
  EXPECT_EQ(value, 9);
  EXPECT_TRUE(face->RemoveAttribute(key));
  EXPECT_FALSE(face->RemoveAttribute(key));
  EXPECT_EQ(face->GetAttribute(key), nullptr);
  EXPECT_TRUE(face->GetAttributeValue(other, wide));
  EXPECT_EQ(wide, -3);

  // A cell held beyond its body stays a sound object that knows no body.
  VyrHandle<VyrCell> held(face);
  VyrHandle<VyrCell> edge(plate->GetCell(1, 1));
  ASSERT_NE(static_cast<VyrEdge*>(edge.Get())->GetCurve(), nullptr);
  plate = nullptr;
  EXPECT_EQ(static_cast<VyrEdge*>(edge.Get())->GetCurve(), nullptr);
  EXPECT_EQ(static_cast<VyrFace*>(held.Get())->GetSurface(), nullptr);
  EXPECT_EQ(held->GetBody(), nullptr);
  VyrListPtrVyrCell edges;
  held->GetBorderCells(1, edges);
  EXPECT_TRUE(edges.IsEmpty());
  EXPECT_TRUE(held->IsEqual(face));
}

TEST(Geometry, FaceParametersAreCloseToArcLength)
{
  // On the tube (radius 10) and the bracket's bend (radius 5), a unit step in a parameter is a unit
  // of length; the raw parameters around the axis would be angles.
  for (auto build : {VyrTestBodies::Tube, VyrTestBodies::LBracket})
  {
    VyrBody_var body = build();
    for (int f = 1; f <= body->GetNumberOfCells(2); ++f)
    {
      const VyrSurface* surface = static_cast<VyrFace*>(body->GetCell(2, f))->GetSurface();
      VyrSurLimits limits;
      surface->GetLimits(limits);
      VyrSurParam middle;
      limits.GetMiddle(middle);
      VyrSurEvalLocal local;
      surface->Eval(middle, VyrSurEvalCommand::EvalFirstDerivative, local);
      EXPECT_NEAR(std::hypot(local.du[0], local.du[1], local.du[2]), 1.0, 1e-9);
      EXPECT_NEAR(std::hypot(local.dv[0], local.dv[1], local.dv[2]), 1.0, 1e-9);
    }
  }
}

TEST(Geometry, CylinderSecondDerivativesGiveItsCurvature)
{
  VyrBody_var tube = VyrTestBodies::Tube();
  const VyrSurface* surface = static_cast<VyrFace*>(tube->GetCell(2, 1))->GetSurface();
  EXPECT_TRUE(surface->IsATypeOf(kVyrCylinderType));
  EXPECT_FALSE(surface->IsPlane());
  VyrSurLimits limits;
  surface->GetLimits(limits);
  VyrSurParam middle;
  limits.GetMiddle(middle);
  VyrSurEvalLocal local;
  surface->Eval(middle, VyrSurEvalCommand::EvalAll, local);
  // Around the axis the parameter is arc length, so the second derivative there is the curvature.
  const double around = std::hypot(local.duu[0], local.duu[1], local.duu[2]);
  const double along = std::hypot(local.dvv[0], local.dvv[1], local.dvv[2]);
  EXPECT_NEAR(std::max(around, along), 0.1, 1e-6);
  EXPECT_NEAR(std::min(around, along), 0.0, 1e-9);
  double origin[3], axis[3], radius = 0.0;
  ASSERT_TRUE(surface->GetAxis(origin, axis, radius));
  EXPECT_DOUBLE_EQ(radius, 10.0);
  EXPECT_NEAR(std::abs(axis[2]), 1.0, 1e-12);
}

TEST(Geometry, EdgesRunFromStartToEndOnCurvesAndPCurves)
{
  VyrBody_var wire = VyrTestBodies::Wire();
  int circles = 0;
  for (int e = 1; e <= wire->GetNumberOfCells(1); ++e)
  {
    auto* edge = static_cast<VyrEdge*>(wire->GetCell(1, e));
    VyrCrvParam low, high;
    VyrVertex* start = edge->GetVertex(0, &low);
    VyrVertex* end = edge->GetVertex(1, &high);
    double a[3], b[3], p[3], q[3];
    start->GetPoint(a);
    end->GetPoint(b);
    edge->GetCurve()->Eval(low, VyrCrvEvalCommand::EvalPoint, p);
    edge->GetCurve()->Eval(high, VyrCrvEvalCommand::EvalPoint, q);
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(a[i], p[i], 1e-7);
      EXPECT_NEAR(b[i], q[i], 1e-7);
    }
    double center[3], axis[3], radius = 0.0;
    if (edge->GetCurve()->GetCircle(center, axis, radius))
    {
      ++circles;
      EXPECT_STREQ(edge->GetCurve()->GetTypeName(), "VyrCircle");
      EXPECT_DOUBLE_EQ(radius, 20.0);
      EXPECT_NEAR(high.GetParam() - low.GetParam(), 0.5 * std::numbers::pi, 1e-12);
    }
  }
  EXPECT_EQ(circles, 1);

  // On a face, the p-curve meets the 3D curve at every parameter.
  VyrBody_var plate = VyrTestBodies::PlateWithHole();
  auto* face = static_cast<VyrFace*>(plate->GetCell(2, 1));
  for (int e = 1; e <= plate->GetNumberOfCells(1); ++e)
  {
    auto* edge = static_cast<VyrEdge*>(plate->GetCell(1, e));
    const VyrPCurve* pcurve = edge->GetPCurve(face);
    ASSERT_NE(pcurve, nullptr);
    VyrCrvLimits limits;
    edge->GetLimits(limits);
    for (double t : {0.0, 0.3, 1.0})
    {
      VyrCrvParam at;
      at.SetParam(t, limits.GetLow(), limits.GetHigh());
      VyrSurParam uv;
      pcurve->Eval(at, uv);
      double onCurve[3], onSurface[3];
      edge->GetCurve()->Eval(at, VyrCrvEvalCommand::EvalPoint, onCurve);
      face->GetSurface()->EvalPoint(uv, onSurface);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(onCurve[i], onSurface[i], 1e-7);
    }
  }
}

TEST(Services, DimensionsTellSolidsSheetsAndWires)
{
  struct Case
  {
    VyrBody_var (*build)();
    int lowest, highest;
  };
  for (const Case& c :
       {Case{VyrTestBodies::Box, 3, 3}, Case{VyrTestBodies::Plate, 2, 2}, Case{VyrTestBodies::Wire, 1, 1}})
  {
    VyrBody_var body = c.build();
    int lowest = 0, highest = 0, domains = 0;
    EXPECT_EQ(VyrQelWdnServices::GetDimensions(body.Get(), lowest, highest, domains), S_OK);
    EXPECT_EQ(lowest, c.lowest);
    EXPECT_EQ(highest, c.highest);
    EXPECT_EQ(domains, 1);
  }
  int lowest = 0, highest = 0, domains = 0;
  EXPECT_EQ(VyrQelWdnServices::GetDimensions(nullptr, lowest, highest, domains), E_FAIL);
  EXPECT_NEAR(VyrQelWdnServices::ComputeBoxSize(VyrTestBodies::Box().Get()), std::sqrt(1400.0), 1e-3);
  // The size the geometry suggests is that box diagonal; nothing for no body.
  double size = -1.0;
  EXPECT_EQ(VyrQelWdnServices::ComputeMeshSizeFromGeometry(VyrTestBodies::Box().Get(), size, 0, nullptr), S_OK);
  EXPECT_NEAR(size, std::sqrt(1400.0), 1e-3);
  EXPECT_EQ(VyrQelWdnServices::ComputeMeshSizeFromGeometry(nullptr, size, 0, nullptr), E_FAIL);
  EXPECT_EQ(size, 0.0);
  // Parts in millimetres are of the normal scale: their tolerances are the default ones.
  EXPECT_EQ(VyrTolerance::ConvertScaleCategoryToScale(VyrTestBodies::Box()->GetFactory()->GetScaleCategory()),
            1.0);
  EXPECT_EQ(VyrTestBodies::Box()->GetFactory()->GetResolution(), VyrTolerance::kDefaultResolution);
}

TEST(Body, SweptSolidsAreOneVolumeWithTheSkinOfTheirSection)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double area;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      // 20 × 10 with a 2 × 2 hole, 5 high: both caps, the outer and the hole's walls.
      {"holed extrusion",
       VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}},
                                       {{{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}}, 5),
       2 * 196.0 + 60 * 5.0 + 8 * 5.0},
      // The rectangle x in [2, 4], z in [0, 3] a quarter turn about z: two sections, two quarter
      // cylinders and two quarter rings.
      {"revolved section", VyrBodyBuilder::RevolvedPolygon({{2, 0, 0}, {4, 0, 0}, {4, 0, 3}, {2, 0, 3}}, {0, 0, 0},
                                                           {0, 0, 1}, pi / 2),
       12.0 + 15.0 * pi},
      // The same section a whole turn: a ring of two annuli and two cylinders.
      {"ring",
       VyrBodyBuilder::RevolvedPolygon({{2, 0, 0}, {4, 0, 0}, {4, 0, 3}, {2, 0, 3}}, {0, 0, 0}, {0, 0, 1}, 2 * pi),
       60.0 * pi},
      {"cylinder", VyrBodyBuilder::Cylinder(5, 12), 170.0 * pi},
      {"hollow cylinder", VyrBodyBuilder::HollowCylinder(6, 3, 10), 234.0 * pi},
      // Two profiles of 70 + 4π, the legs' and the bend's sides; the hole takes as much from the
      // leg's faces as its wall adds.
      {"bent plate", VyrBodyBuilder::BentPlate(20, 15, 10, 2, 3, {{8, 5, 4}}), 880.0 + 48.0 * pi},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.body);
    EXPECT_EQ(c.body->GetNumberOfCells(3), 1);
    EXPECT_NEAR(Sum(*c.body, 2), c.area, 1e-6 * c.area);
  }
  EXPECT_FALSE(VyrBodyBuilder::BentPlate(20, 15, 10, 2, 3, {{19, 5, 4}}));  // the hole leaves the leg
  EXPECT_FALSE(VyrBodyBuilder::HollowCylinder(3, 6, 10));
  EXPECT_FALSE(VyrBodyBuilder::RevolvedPolygon({{2, 0, 0}, {4, 0, 0}, {4, 0, 3}}, {0, 0, 0}, {0, 0, 1}, 0.0));
}

// A bead run into a wall is one sheet of its plate, its wall and its eight bead faces (the crown
// split along its ridge, the round end in quarter turns), whose area is the sum of the pieces': the
// plate without the bead's footprint, the wall without the section's, the straight run (its
// section's length times its own) and the round end (a half turn of the half section, by Pappus).
TEST(Body, ABeadAgainstAWallIsOneSheetWithTheAreaOfItsPieces)
{
  const double pi = std::numbers::pi;
  const double width = 120.0, length = 140.0, wall = 20.0, bead = 60.0, crown = 10.0, foot = 5.0;
  const double a = 50.0 * pi / 180.0;
  const double half = (crown + foot) * std::sin(a);
  const double height = (crown + foot) * (1.0 - std::cos(a));
  VyrBody_var body = VyrBodyBuilder::BeadAgainstWall(width, length, wall, bead, crown, foot, a);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetNumberOfCells(2), 10);
  ASSERT_EQ(body->GetNumberOfDomains(), 1);
  EXPECT_EQ(body->GetDomain(1)->GetDimension(), 2);

  const double plate = width * length - (2.0 * half * bead + 0.5 * pi * half * half);
  // Under the section, one side: the crown's circle over its centre's height, then the foot's.
  const double underCrown = (height - crown) * crown * std::sin(a) +
                            0.5 * crown * crown * (std::sin(a) * std::cos(a) + a);
  const double underFoot = foot * foot * std::sin(a) - 0.5 * foot * foot * (std::sin(a) * std::cos(a) + a);
  const double wallArea = width * wall - 2.0 * (underCrown + underFoot);
  const double run = 2.0 * (crown + foot) * a * bead;
  // The moment of the half section about the end's axis: the crown from the axis, the foot from
  // the toe's radius inwards.
  const double moment = crown * crown * (1.0 - std::cos(a)) + foot * (half * a - foot * (1.0 - std::cos(a)));
  const double end = pi * moment;
  const double area = plate + wallArea + run + end;
  EXPECT_NEAR(Sum(*body, 2), area, 1e-6 * area);

  EXPECT_FALSE(VyrBodyBuilder::BeadAgainstWall(width, length, 0.9 * height, bead, crown, foot, a));  // wall too low
  EXPECT_FALSE(VyrBodyBuilder::BeadAgainstWall(width, bead, wall, bead, crown, foot, a));  // the end leaves the plate
  EXPECT_FALSE(VyrBodyBuilder::BeadAgainstWall(width, length, wall, bead, crown, foot, 0.5 * pi));
}

// The profile turns left, right, right, left: up a step, along, down the step and along again, so
// the sheet stands on z = 0 at both ends and its runs and bends join into one sheet.
TEST(Body, ACorrugatedSheetIsOneSheetOfItsRunsAndQuarterBends)
{
  const double pi = std::numbers::pi;
  const int bends = 4;
  const double flat = 20.0, width = 10.0, radius = 3.0;
  VyrBody_var body = VyrBodyBuilder::CorrugatedSheet(bends, flat, width, radius);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetNumberOfCells(2), 2 * bends + 1);
  ASSERT_EQ(body->GetNumberOfDomains(), 1);
  EXPECT_EQ(body->GetDomain(1)->GetDimension(), 2);
  const double area = (bends + 1) * flat * width + bends * 0.5 * pi * radius * width;
  EXPECT_NEAR(Sum(*body, 2), area, 1e-6 * area);

  VyrMathBox box;
  body->GetBoundingBox(box);
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;
  box.GetLimits(xmin, xmax, ymin, ymax, zmin, zmax);
  EXPECT_NEAR(xmin, 0.0, 1e-3);
  EXPECT_NEAR(xmax, 3.0 * flat + 4.0 * radius, 1e-3);
  EXPECT_NEAR(zmin, 0.0, 1e-3);
  EXPECT_NEAR(zmax, flat + 2.0 * radius, 1e-3);

  EXPECT_FALSE(VyrBodyBuilder::CorrugatedSheet(0, flat, width, radius));
  EXPECT_FALSE(VyrBodyBuilder::CorrugatedSheet(bends, flat, width, 0.0));
}

// A straight edge gives the line from its start to its end; a curved edge has no line, and a
// missing edge no curve at all.
TEST(Services, LineDataIsThatOfStraightEdgesOnly)
{
  VyrBody_var box = VyrTestBodies::Box();
  ASSERT_GT(box->GetNumberOfCells(1), 0);
  for (int e = 1; e <= box->GetNumberOfCells(1); ++e)
  {
    SCOPED_TRACE(e);
    auto* edge = static_cast<VyrEdge*>(box->GetCell(1, e));
    VyrMathLine line;
    ASSERT_EQ(VyrQelWdnServices::GetLineData(edge, line), S_OK);
    double start[3];
    double end[3];
    ASSERT_TRUE(edge->GetVertex(0)->GetPoint(start));
    ASSERT_TRUE(edge->GetVertex(1)->GetPoint(end));
    double direction[3];
    line.GetDirection().GetCoord(direction);
    const double length = std::hypot(end[0] - start[0], end[1] - start[1], end[2] - start[2]);
    double along = 0.0;
    for (int i = 0; i < 3; ++i)
      along += direction[i] * (end[i] - start[i]) / length;
    EXPECT_NEAR(along, 1.0, 1e-9);
  }
  VyrBody_var tube = VyrTestBodies::Tube();
  int curved = 0;
  for (int e = 1; e <= tube->GetNumberOfCells(1); ++e)
  {
    auto* edge = static_cast<VyrEdge*>(tube->GetCell(1, e));
    VyrMathLine line;
    if (!edge->GetCurve()->IsATypeOf("VyrLine"))
    {
      ++curved;
      EXPECT_EQ(VyrQelWdnServices::GetLineData(edge, line), E_FAIL);
    }
  }
  EXPECT_GT(curved, 0);
  VyrMathLine line;
  EXPECT_EQ(VyrQelWdnServices::GetLineData(nullptr, line), E_FAIL);
}

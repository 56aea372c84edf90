/*
 * Checks principal curvatures, paths to a body's cells, a cell database and edge tessellation on
 * bodies from VyrTestBodies, whose simple shapes give expected values that can be worked out by
 * hand. The path tests build a path to a whole body or to one cell, narrow it with BuildSubPath
 * and ask GetCellsOfSupport which cells it stands for. The database test feeds such paths to a
 * VyrQelGeomDatabase, which gets its cells from a factory defined here, so that a census can
 * follow their creation and destruction. Paths come back as raw pointers, and the tests release
 * them by hand.
 */
#include "VyrFace.h"
#include "VyrQelGeomToolsServices.h"
#include "VyrMathVector.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMath.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPathServices.h"
#include "VyrSurLimits.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PrincipalCurvatures, OfACylinderAndASphere)
{
  // The tube of radius 10: curvatures 1/10 across and 0 along the axis, whatever the normal's side.
  VyrBody_var tube = VyrTestBodies::Tube();
  ASSERT_TRUE(tube);
  auto* face = static_cast<VyrFace*>(tube->GetCell(2, 1));
  ASSERT_NE(face, nullptr);
  VyrSurface* surface = face->GetSurface();
  VyrSurLimits limits;
  surface->GetLimits(limits);
  VyrSurParam middle;
  // The middle of the parameter range keeps the evaluation away from the borders of the surface,
  // such as the poles of a sphere.
  limits.GetMiddle(middle);
  double k1 = 0, k2 = 0;
  VyrMathVector d1, d2;
  ASSERT_EQ(VyrQelMath::ComputePrincipalCurvatures(surface, middle, k1, k2, d1, d2), S_OK);
  // The test does not rely on which curvature comes first, so the larger in size is taken as the
  // one across. With k1 = 0 and k2 = -0.1, across is k2, along is k1 and the axis direction is d1.
  const double across = std::abs(k1) > std::abs(k2) ? k1 : k2;
  const double along = std::abs(k1) > std::abs(k2) ? k2 : k1;
  const VyrMathVector& alongDirection = std::abs(k1) > std::abs(k2) ? d2 : d1;
  EXPECT_NEAR(std::abs(across), 0.1, 1e-6);
  EXPECT_NEAR(along, 0.0, 1e-6);
  EXPECT_NEAR(std::abs(alongDirection.GetZ()), 1.0, 1e-6);  // the axis is z
  // The product of two vectors is their dot product, so zero means that the two principal
  // directions are perpendicular.
  EXPECT_NEAR(d1 * d2, 0.0, 1e-9);

  // The sphere of radius 10 is umbilic: both curvatures are 1/10 in size.
  VyrBody_var sphere = VyrTestBodies::Sphere();
  auto* sphereFace = static_cast<VyrFace*>(sphere->GetCell(2, 1));
  VyrSurface* sphereSurface = sphereFace->GetSurface();
  sphereSurface->GetLimits(limits);
  limits.GetMiddle(middle);
  ASSERT_EQ(VyrQelMath::ComputePrincipalCurvatures(sphereSurface, middle, k1, k2, d1, d2), S_OK);
  // The sign depends on the side the normal points to, so only the size is compared. The
  // directions are not checked, because at an umbilic point every tangent direction is principal.
  EXPECT_NEAR(std::abs(k1), 0.1, 1e-6);
  EXPECT_NEAR(std::abs(k2), 0.1, 1e-6);
  EXPECT_EQ(VyrQelMath::ComputePrincipalCurvatures(nullptr, middle, k1, k2, d1, d2), E_INVALIDARG);
}

TEST(PathsOnBodies, CellsSupportsAndDimension)
{
  VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box, path), S_OK);
  EXPECT_EQ(path->GetBody(), static_cast<VyrBody*>(box));
  EXPECT_EQ(VyrQelPathServices::GetDimension(path), 3);
  VyrListPtrVyrCell faces;
  // The arguments after the scope are the wanted dimension, here 2 for faces, and whether to
  // descend to the boundary.
  ASSERT_EQ(VyrQelPathServices::GetCellsOfSupport(path, faces, nullptr, 2, 1, 0, 0), S_OK);
  EXPECT_EQ(faces.Size(), 6);
  VyrListPtrVyrCell all;
  // Dimension -1 asks for cells of every dimension: 8 vertices, 12 edges, 6 faces and the volume.
  ASSERT_EQ(VyrQelPathServices::GetCellsOfSupport(path, all, nullptr, -1, 1, 0, 0), S_OK);
  EXPECT_EQ(all.Size(), 8 + 12 + 6 + 1);

  // A path to one face: its cells, its supports, its scope and how it matches the body's path.
  VyrQelPath* facePath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(faces[3], facePath), S_OK);
  EXPECT_EQ(VyrQelPathServices::GetDimension(facePath), 2);
  VyrListPtrVyrCell own;
  // With the boundary flag at 0 the path gives only the cell it names, so even dimension -1 yields
  // the face alone, without its edges and vertices.
  ASSERT_EQ(VyrQelPathServices::GetCellsOfSupport(facePath, own, nullptr, -1, 0, 0, 0), S_OK);
  ASSERT_EQ(own.Size(), 1);
  EXPECT_EQ(own[1], faces[3]);
  VyrQelListOfPath supports;
  ASSERT_EQ(VyrQelPathServices::GetAllSupports(facePath, supports), S_OK);
  EXPECT_EQ(supports.Size(), 1);
  VyrQelPath* scope = VyrQelPathServices::GetScope(facePath, 0);
  ASSERT_NE(scope, nullptr);
  // A scope without cells stands for the body as a whole.
  EXPECT_TRUE(scope->GetCells().empty());
  VyrBody* body = nullptr;
  ASSERT_EQ(VyrQelPathServices::GetBody(facePath, body), S_OK);
  EXPECT_EQ(body, static_cast<VyrBody*>(box));
  VyrBaseUnknown* access = nullptr;
  ASSERT_EQ(VyrQelGeomToolsServices::GetBRepAccess(faces[3], box, access), S_OK);
  // The access is the face itself seen through its base class, yet it carries a reference that the
  // caller gives back below.
  EXPECT_EQ(access, static_cast<VyrBaseUnknown*>(faces[3]));
  VyrQelPath* sub = VyrQelPathServices::BuildSubPath(path, access);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(VyrQelPathServices::GetDimension(sub), 2);
  EXPECT_TRUE(sub->IsMatching(path));
  EXPECT_TRUE(sub->IsEqual(facePath) || sub->GetCells() == facePath->GetCells());
  sub->Release();
  access->Release();
  VyrBody_var other = VyrTestBodies::Plate();
  VyrListPtrVyrCell plateFaces;
  other->GetAllCells(plateFaces, 2);
  // A face of another body cannot be reached from this path, so the result is null and there is
  // nothing to release.
  EXPECT_EQ(VyrQelPathServices::BuildSubPath(path, plateFaces[1]), nullptr);
  EXPECT_EQ(VyrQelGeomToolsServices::GetBRepAccess(faces[3], other, access), E_FAIL);
  scope->Release();
  facePath->Release();
  path->Release();
}

TEST(PathsOnBodies, CellsOfSupportDescendToTheBoundaryOnlyWhenAsked)
{
  VyrBody_var box = VyrTestBodies::Box();
  VyrBody_var plate = VyrTestBodies::Plate();
  VyrCell* face = box->GetCell(2, 1);
  VyrListPtrVyrCell faceEdges, faceVertices;
  face->GetBorderCells(1, faceEdges);
  face->GetBorderCells(0, faceVertices);
  ASSERT_EQ(faceEdges.Size(), 4);
  VyrCell* edge = faceEdges[1];
  // A second face that shares the first face's first edge.
  VyrListPtrVyrCell besides;
  // The box is closed, so exactly two faces meet at each of its edges.
  edge->GetIncidentCells(2, besides);
  ASSERT_EQ(besides.Size(), 2);
  // The order of the incident cells is not assumed: whichever of the two is not the starting face
  // is the neighbour.
  VyrCell* neighbour = besides[1] == face ? besides[2] : besides[1];

  VyrQelPath* bodyPath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box, bodyPath), S_OK);
  VyrQelPath* facePath = VyrQelPathServices::BuildSubPath(bodyPath, face);
  VyrQelPath* edgePath = VyrQelPathServices::BuildSubPath(bodyPath, edge);
  VyrQelPath* twoFaces = VyrQelPathServices::BuildSubPath(bodyPath, face);
  // The path starts out naming one face and is then given both, which makes it the case where two
  // supports share an edge.
  twoFaces->SetCells({face, neighbour});
  // This scope covers the box, to which the tested paths belong, while the next one covers the
  // plate and must filter out every cell of the box.
  VyrQelPath* ownScope = VyrQelPathServices::GetScope(facePath, 0);
  VyrQelPath* otherScope = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate, otherScope), S_OK);

  struct Case
  {
    const char* what;
    VyrQelPath* path;
    VyrQelPath* scope;
    int dimension;
    int boundary;
    int count;
  };
  // Two adjacent faces have 4 + 4 - 1 = 7 edges and 4 + 4 - 2 = 6 vertices, since the shared edge
  // and its two ends count once. A path to the whole body gives its 12 edges even with the
  // boundary flag at 0, because they are cells of the body itself, whereas a face path then gives
  // no edges.
  const Case cases[] = {
      {"a face's edges", facePath, nullptr, 1, 1, 4},
      {"a face's vertices", facePath, nullptr, 0, 1, 4},
      {"a face's faces", facePath, nullptr, 2, 1, 1},
      {"a face and all that bounds it", facePath, nullptr, -1, 1, 1 + 4 + 4},
      {"a face's own edges", facePath, nullptr, 1, 0, 0},
      {"a face's edges in its body", facePath, ownScope, 1, 1, 4},
      {"a face's edges in another body", facePath, otherScope, 1, 1, 0},
      {"an edge's vertices", edgePath, nullptr, 0, 1, 2},
      {"an edge's edges", edgePath, nullptr, 1, 1, 1},
      {"an edge's own vertices", edgePath, nullptr, 0, 0, 0},
      {"two faces' edges, the shared one once", twoFaces, nullptr, 1, 1, 7},
      {"two faces' vertices", twoFaces, nullptr, 0, 1, 6},
      {"a body's edges", bodyPath, nullptr, 1, 1, 12},
      {"a body's edges without the boundary", bodyPath, nullptr, 1, 0, 12},
      {"a body's vertices in its scope", bodyPath, ownScope, 0, 1, 8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrListPtrVyrCell cells;
    ASSERT_EQ(VyrQelPathServices::GetCellsOfSupport(c.path, cells, c.scope, c.dimension, c.boundary, 0, 0), S_OK);
    EXPECT_EQ(cells.Size(), c.count);
    for (VyrCell* cell : cells)
    {
      EXPECT_EQ(cell->GetBody(), static_cast<VyrBody*>(box));
      // A negative dimension mixes cells of several dimensions, so the check applies only when one
      // was asked for.
      EXPECT_TRUE(c.dimension < 0 || cell->GetDimension() == c.dimension);
    }
  }

  // The face comes first, then its edges and its vertices in boundary order.
  VyrListPtrVyrCell all;
  ASSERT_EQ(VyrQelPathServices::GetCellsOfSupport(facePath, all, nullptr, -1, 1, 0, 0), S_OK);
  ASSERT_EQ(all.Size(), 9);
  EXPECT_EQ(all[1], face);
  for (int i = 1; i <= 4; ++i)
  {
    // Lists count from 1: the face is at 1, its edges are at 2 to 5 and its vertices at 6 to 9.
    EXPECT_EQ(all[1 + i], faceEdges[i]);
    EXPECT_EQ(all[5 + i], faceVertices[i]);
  }

  otherScope->Release();
  ownScope->Release();
  twoFaces->Release();
  edgePath->Release();
  facePath->Release();
  bodyPath->Release();
}

#include "VyrQelGeomCell.h"
#include "VyrQelGeomDatabase.h"
#include "VyrQelGeomDatabaseCellFactory.h"
#include "VyrQelTraceServices.h"

namespace
{
// Cells counted in the census, so that the test sees the database give back all it made.
class CountedCell : public VyrQelGeomCell
{
public:
  // Code 1 enters the object in the census under this name and code 2 in the destructor takes it
  // out, so the count is the number of cells alive.
  CountedCell() { VyrQelTraceServices::RegisterObject(1, this, "TestGeomCell"); }
  ~CountedCell() override { VyrQelTraceServices::RegisterObject(2, this, "TestGeomCell"); }
};

// Passes to the database by address, so it has to outlive every database built on it; the test
// declares it before them.
class CountedFactory : public VyrQelGeomDatabaseCellFactory
{
public:
  VyrQelGeomCell* CreateCell(int dimension) override
  {
    // The dimension indexes an array of four, so it must lie between 0 (vertex) and 3 (volume).
    ++made[dimension];
    // The new cell belongs to the database, which destroys it; the census is back at zero once the
    // database is gone.
    return new CountedCell;
  }
  int made[4] = {};
};
}  // namespace

TEST(GeomDatabase, CellsOfABoxAndTheirAdjacency)
{
  VyrBody_var box = VyrTestBodies::Box();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box, path), S_OK);
  VyrQelListOfPath paths;
  paths.Append(path);
  // The list keeps its own reference, so the path stays usable through paths[1] after this
  // release.
  path->Release();
  CountedFactory factory;
  {
    // The inner block ends the database's life before the census is read again.
    VyrQelGeomDatabase database(&factory);
    ASSERT_EQ(database.SetSupports(paths), S_OK);
    EXPECT_EQ(database.GetNumberOfCells(3), 1);
    EXPECT_EQ(database.GetNumberOfCells(2), 6);
    EXPECT_EQ(database.GetNumberOfCells(1), 12);
    EXPECT_EQ(database.GetNumberOfCells(0), 8);
    EXPECT_EQ(database.GetFirstCell()->GetDimension(), 3);
    ASSERT_NE(database.GetTransformation(), nullptr);
    EXPECT_TRUE(database.GetTransformation()->IsIdentity());
    // Euler on the box: every edge has two vertices and two faces, every face four edges.
    for (VyrQelGeomCell* edge : database.GetCells(1))
    {
      const std::vector<VyrQelGeomDatabase::Bound> ends = database.GetBoundary(edge);
      // This stops the test on a wrong size, because the next line reads both ends by index.
      ASSERT_EQ(ends.size(), 2u);
      EXPECT_NE(ends[0].cell, ends[1].cell);
      EXPECT_EQ(database.GetIncidentCells(edge, 2).size(), 2u);
      EXPECT_NE(edge->GetCurve(), nullptr);
    }
    for (VyrQelGeomCell* face : database.GetCells(2))
    {
      EXPECT_EQ(database.GetBorderCells(face, 1).size(), 4u);
      EXPECT_NE(face->GetSurface(), nullptr);
    }
    // 1 + 6 + 12 + 8 = 27: the queries above created no further cells.
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("TestGeomCell"), 27);
    database.RemoveCells(0);
    EXPECT_EQ(database.GetNumberOfCells(0), 0);
    EXPECT_EQ(database.GetBoundary(database.GetCell(1, 1)).size(), 0u);  // its vertices are gone
  }
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("TestGeomCell"), 0);

  // A path to one face brings the face and what bounds it.
  VyrQelPath* whole = paths[1];
  VyrListPtrVyrCell faces;
  ASSERT_EQ(VyrQelPathServices::GetCellsOfSupport(whole, faces, nullptr, 2, 1, 0, 0), S_OK);
  VyrQelPath* facePath = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(faces[1], facePath), S_OK);
  VyrQelListOfPath onePath;
  onePath.Append(facePath);
  facePath->Release();
  VyrQelGeomDatabase single(&factory);
  ASSERT_EQ(single.SetSupports(onePath), S_OK);
  EXPECT_EQ(single.GetNumberOfCells(2), 1);
  EXPECT_EQ(single.GetNumberOfCells(1), 4);
  EXPECT_EQ(single.GetNumberOfCells(0), 4);
  // The descent goes only downwards, so the volume that the face bounds is not brought in.
  EXPECT_EQ(single.GetNumberOfCells(3), 0);
  EXPECT_EQ(single.SetSupports(VyrQelListOfPath()), E_INVALIDARG);
}

#include "VyrEdge.h"
#include "VyrMathTransformation.h"
#include "VyrQelTessellationServices.h"
#include "VyrVertex.h"

#include <memory>

TEST(EdgeTessellation, KeepsToSagAndStep)
{
  // The wire: a 50 segment along x, then an arc of radius 20 about (50, 20, 0) ending at (70, 20, 0).
  VyrBody_var wire = VyrTestBodies::Wire();
  ASSERT_EQ(wire->GetNumberOfCells(1), 2);
  for (int e = 1; e <= 2; ++e)
  {
    auto* edge = static_cast<VyrEdge*>(wire->GetCell(1, e));
    // The two sags make different limits decide on the arc. With radius 20, a sag of 0.5 allows
    // chords up to about 8.9, so the step of 5 governs; a sag of 0.01 allows only about 1.26, so
    // the sag governs.
    for (double sag : {0.5, 0.01})
    {
      int count = 0;
      double* raw = nullptr;
      ASSERT_EQ(VyrQelTessellationServices::ComputeEdgeTessellation(edge, sag, 5.0, nullptr, count, raw), S_OK);
      // The caller owns the returned array, and the unique_ptr frees it with delete[] even when an
      // assertion leaves the test early.
      const std::unique_ptr<double[]> points(raw);
      ASSERT_GE(count, 2);
      double start[3], end[3];
      // The vertices of an edge count from 0, unlike the cells of a body, which count from 1.
      ASSERT_TRUE(edge->GetVertex(0)->GetPoint(start));
      ASSERT_TRUE(edge->GetVertex(1)->GetPoint(end));
      for (int k = 0; k < 3; ++k)
      {
        EXPECT_NEAR(points[k], start[k], 1e-9);
        EXPECT_NEAR(points[3 * (count - 1) + k], end[k], 1e-9);
      }
      // The straight edge keeps y = 0 at both ends, while the arc climbs from y = 0 to y = 20, so
      // the difference in y tells them apart.
      const bool arc = std::abs(start[1] - end[1]) > 1.0;
      for (int i = 0; i + 1 < count; ++i)
      {
        const VyrMathVector a(points.get() + 3 * i), b(points.get() + 3 * i + 3);
        const double chord = (b - a).Norm();
        EXPECT_LE(chord, 5.0 + 1e-9);
        if (arc)
        {
          // On the circle, and a chord's sagitta R - sqrt(R^2 - c^2 / 4) within the sag.
          EXPECT_NEAR((a - VyrMathVector(50, 20, 0)).Norm(), 20.0, 1e-6);
          EXPECT_LE(20.0 - std::sqrt(400.0 - chord * chord / 4), sag + 1e-9);
        }
      }
    }
  }
  // A placement moves every point.
  auto* segment = static_cast<VyrEdge*>(wire->GetCell(1, 1));
  const VyrMathTransformation lift(VyrMathVector(0, 0, 7));
  int count = 0;
  double* raw = nullptr;
  ASSERT_EQ(VyrQelTessellationServices::ComputeEdgeTessellation(segment, 0.1, 0.0, &lift, count, raw), S_OK);
  const std::unique_ptr<double[]> lifted(raw);
  EXPECT_EQ(count, 2);  // a straight edge without step is its two ends
  // Index 2 is the z of the first point, which the translation lifts from 0 to 7.
  EXPECT_DOUBLE_EQ(lifted[2], 7.0);
  EXPECT_EQ(VyrQelTessellationServices::ComputeEdgeTessellation(segment, 0.0, 0.0, nullptr, count, raw), E_INVALIDARG);
}

/*
 * Tessellates small test bodies and checks the result in two ways. Some tests pass a body and its
 * limits to VyrCheckTessellation and judge the figures of its report; the others build a
 * tessellation through the local Tessellate helper and walk its faces, layers, lines and curves
 * themselves. Cells, vertices and triangles are numbered from 1 throughout. The last test compares
 * whole meshes built with and without a global switch, which has to be off again before another
 * test builds anything.
 */
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrPolyMeshCurvatureComputer.h"
#include "VyrPvqTessBody.h"
#include "VyrSurface.h"
#include "VyrTessellateBodyBuilderStatic.h"
#include "VyrTessellateParam.h"
#include "VyrTessellationCheck.h"
#include "VyrTestBodies.h"
#include "VyrVertex.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Shared by Tessellate and the check of the small bodies, so both work to the same angle.
constexpr double kAngle = 0.5;

// Builds a tessellation with surface parameters and normals switched on, which the tests below
// read back. The status is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value. A caller must therefore be ready for an empty result.
VyrPvqTessBody_var Tessellate(VyrBody& body, double sag, double step)
{
  VyrTessellateParam parameters(nullptr, sag);
  parameters.SetStep(step);
  parameters.SetAngle(kAngle);
  parameters.SetSurfaceParamsOn(true);
  parameters.SetNormalsOn(true);
  VyrPvqTessBody* made = nullptr;
  EXPECT_EQ(VyrTessellateBodyBuilderStatic(&body, parameters).Run(made, 1, 1), S_OK);
  VyrPvqTessBody_var held;
  held.Attach(made);
  return held;
}
}  // namespace

TEST(Tessellation, SmallBodiesKeepToSagAndStepAndAreWatertight)
{
  struct Limits
  {
    double sag, step;
  };
  // A step of 0 sets no limit on side length, so the third pair is governed by sag and angle, and
  // the check of the longest side is skipped for it.
  for (const Limits limits : {Limits{0.05, 4.0}, Limits{0.01, 1.5}, Limits{0.2, 0.0}})
    for (const auto& [name, build, area, length] : VyrTestBodies::SmallBodies())
    {
      SCOPED_TRACE(name + " at sag " + std::to_string(limits.sag) + ", step " + std::to_string(limits.step));
      VyrBody_var body = build();
      const VyrTessellationReport report =
          VyrCheckTessellation(*body, limits.sag, limits.step, kAngle, /*sagSampling=*/3);
      EXPECT_TRUE(report.tessellated);
      EXPECT_EQ(report.firstProblem, "");
      // A slack of one part in ten thousand: at sag 0.05 up to 0.050005 passes. The message gives
      // the place of the worst deviation.
      EXPECT_LE(report.worstSag, limits.sag * 1.0001)
          << "at " << report.worstSagAt[0] << " " << report.worstSagAt[1] << " " << report.worstSagAt[2];
      if (limits.step > 0.0)
      {
        EXPECT_LE(report.longestSide, limits.step * (1 + 1e-9));
      }
      EXPECT_EQ(report.unsharedEdges, 0);
      EXPECT_EQ(report.emptyFaces, 0);
      EXPECT_EQ(report.closedFaces, 0);
      EXPECT_EQ(report.degenerateEdges, 0);
      EXPECT_EQ(report.coincidentVertices, 0);
      // The area is 0 for a body without faces, where a relative tolerance would mean nothing.
      if (area > 0.0 && limits.sag <= 0.05)  // a coarse sag may cut more than 1% of a sphere
      {
        EXPECT_NEAR(report.area, area, 0.01 * area);
      }
    }
}

TEST(Tessellation, AFinerSagComesCloserToTheArea)
{
  VyrBody_var sphere = VyrTestBodies::Sphere();
  // The area 4 pi r^2 for a radius of 10.
  const double area = 400.0 * M_PI;
  // The two calls differ in the sag alone, so the smaller error of the second comes from the finer
  // sag.
  const double coarse = std::abs(VyrCheckTessellation(*sphere, 0.5, 0.0, 1.0).area - area);
  const double fine = std::abs(VyrCheckTessellation(*sphere, 0.005, 0.0, 1.0).area - area);
  EXPECT_LT(fine, coarse);
  EXPECT_LT(fine, 1e-3 * area);
}

TEST(Tessellation, LayersAndVertexLinesDescribeEachFace)
{
  VyrBody_var tube = VyrTestBodies::Tube();
  VyrPvqTessBody_var tessellation = Tessellate(*tube, 0.02, 3.0);
  ASSERT_TRUE(tessellation);
  for (int f = 1; f <= tube->GetNumberOfCells(2); ++f)
  {
    auto* face = static_cast<VyrFace*>(tube->GetCell(2, f));
    VyrMapOfEdgeToPolySurfaceVertexLine* lines = nullptr;
    short orientation = 0;
    // The call also hands back the map from the face's edges to the vertex lines that run along
    // them in this mesh.
    VyrIPolySurface* surface = tessellation->GetPolySurface(face, lines, orientation);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(lines->Size(), 4);  // two half circles and two lines along the tube
    const int count = surface->GetMesh()->GetNbVertices();
    for (int v = 1; v <= count; ++v)
    {
      double xyz[3], normal[3], uv[2];
      ASSERT_TRUE(surface->GetPositionLayer()->Get(v, xyz));
      ASSERT_TRUE(surface->GetNormalLayer()->Get(v, normal));
      ASSERT_TRUE(surface->GetSurfaceParamLayer()->Get(v, uv));
      // On the cylinder of radius 10, the normal is radial.
      EXPECT_NEAR(std::hypot(xyz[0], xyz[1]), 10.0, 1e-6);
      // The dot product of a unit radial normal with a radius vector of length 10 is 10 or -10, so
      // dividing by 10 gives 1 in size. The absolute value accepts normals that point inwards as
      // well as outwards.
      EXPECT_NEAR(std::abs(normal[0] * xyz[0] + normal[1] * xyz[1]) / 10.0, 1.0, 1e-9);
      double on[3];
      // Evaluating the face's own surface at the stored parameters must lead back to the stored
      // position, which ties the two layers together vertex by vertex.
      face->GetSurface()->EvalPoint(VyrSurParam(uv[0], uv[1]), on);
      EXPECT_NEAR(std::hypot(on[0] - xyz[0], on[1] - xyz[1], on[2] - xyz[2]), 0.0, 1e-9);
    }
    // Triangles turn as the face's normal.
    int corners[3];
    // One triangle is taken as a sample of the face. Its corners are vertex numbers that index the
    // position and normal layers directly.
    surface->GetMesh()->GetTriangle(1, corners);
    double a[3], b[3], c[3], normal[3];
    surface->GetPositionLayer()->Get(corners[0], a);
    surface->GetPositionLayer()->Get(corners[1], b);
    surface->GetPositionLayer()->Get(corners[2], c);
    surface->GetNormalLayer()->Get(corners[0], normal);
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                 w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    // The cross product of two sides points to where the corners turn counterclockwise; a positive
    // dot product puts the vertex normal on the same side.
    EXPECT_GT(cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2], 0.0);
    // Every line runs from its edge's start vertex to its end vertex.
    for (const auto& [edge, line] : *lines)
    {
      double start[3], first[3];
      edge->GetVertex(0)->GetPoint(start);
      surface->GetPositionLayer()->Get(line->GetVertex(1), first);
      // Compared exactly, without a tolerance: the mesh must reuse the vertex's point as it is, so
      // that faces meeting there agree to the last bit.
      EXPECT_EQ(std::vector<double>(start, start + 3), std::vector<double>(first, first + 3));
    }
  }
}

TEST(Tessellation, WireEdgesGetPolylinesWithinSagAndStep)
{
  VyrBody_var wire = VyrTestBodies::Wire();
  VyrPvqTessBody_var tessellation = Tessellate(*wire, 0.01, 2.0);
  for (int e = 1; e <= wire->GetNumberOfCells(1); ++e)
  {
    const VyrPolyCurve* curve = tessellation->GetPolyCurve(static_cast<VyrEdge*>(wire->GetCell(1, e)));
    ASSERT_NE(curve, nullptr);
    // An edge 50 long cut into pieces of at most 2 needs 25 segments, hence 26 vertices.
    EXPECT_GE(curve->GetNbVertices(), 26);  // at least 50 / 2 segments on the line, more on the arc
    for (int i = 2; i <= curve->GetNbVertices(); ++i)
    {
      double a[3], b[3];
      curve->GetPositionLayer()->Get(i - 1, a);
      curve->GetPositionLayer()->Get(i, b);
      EXPECT_LE(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]), 2.0 + 1e-9);
    }
  }
  VyrPvqTessBody* none = nullptr;
  // A sag of 0 is refused: the run fails and leaves the output pointer null.
  VyrTessellateParam noSag(nullptr, 0.0);
  EXPECT_EQ(VyrTessellateBodyBuilderStatic(wire.Get(), noSag).Run(none), E_FAIL);
  EXPECT_EQ(none, nullptr);
}

TEST(Tessellation, CurvatureOfACylinderMeshIsOneOverItsRadius)
{
  VyrBody_var tube = VyrTestBodies::Tube();
  VyrPvqTessBody_var tessellation = Tessellate(*tube, 0.005, 1.0);
  VyrMapOfEdgeToPolySurfaceVertexLine* lines = nullptr;
  short orientation = 0;
  VyrIPolySurface* surface =
      tessellation->GetPolySurface(static_cast<VyrFace*>(tube->GetCell(2, 1)), lines, orientation);
  VyrPolyMeshCurvatureComputer computer(*surface->GetMesh(), 1e-9, nullptr);
  int inner = 0;
  for (int v = 1; v <= surface->GetMesh()->GetNbVertices(); ++v)
  {
    double xyz[3];
    surface->GetPositionLayer()->Get(v, xyz);
    // Near the border a vertex has triangles on one side only, which gives no full ring to
    // estimate curvature from. The straight borders lie near y = 0, so small y is skipped along
    // with both ends of the tube.
    if (xyz[2] < 5.0 || xyz[2] > 35.0 || std::abs(xyz[1]) < 3.0)  // away from the face's border
      continue;
    ASSERT_EQ(computer.Compute(v), S_OK);
    // A cylinder of radius 10 bends by 1/10 around its axis and by 0 along it. The value expected
    // is the 0.1 itself, not the mean 0.05, and its sign is left open.
    EXPECT_NEAR(std::abs(computer.GetCurvature()), 0.1, 0.01);
    ++inner;
  }
  // Makes sure that the filter above left enough vertices for the loop to have tested something.
  EXPECT_GT(inner, 10);
  // Vertices count from 1, so 0 is out of range.
  EXPECT_EQ(computer.Compute(0), E_FAIL);
}

// The sweeps of flips look only at the sides that changed since they were last found to stay: the
// faces come out as they do when every sweep looks at every side.
TEST(Tessellation, FlipsOfChangedSidesGiveTheMeshOfFlipsOfAllSides)
{
  // Flattens a body's mesh into one list: for each face the positions, then the triangle corners.
  // Small integers are exact as doubles, so comparing two lists compares points, triangles and
  // their order exactly.
  const auto meshOf = [](VyrBody& body, bool everySide) {
    VyrTessellateLookAtEverySide(everySide);
    VyrPvqTessBody_var tessellation = Tessellate(body, 0.01, 0.5);
    // The switch is not part of the parameters and outlives the build, so it goes back off at
    // once, before anything is read.
    VyrTessellateLookAtEverySide(false);
    std::vector<double> mesh;
    for (int f = 1; tessellation && f <= body.GetNumberOfCells(2); ++f)
    {
      VyrMapOfEdgeToPolySurfaceVertexLine* lines = nullptr;
      short orientation = 0;
      VyrIPolySurface* surface =
          tessellation->GetPolySurface(static_cast<VyrFace*>(body.GetCell(2, f)), lines, orientation);
      for (int v = 1; surface && v <= surface->GetMesh()->GetNbVertices(); ++v)
      {
        double xyz[3];
        surface->GetPositionLayer()->Get(v, xyz);
        mesh.insert(mesh.end(), xyz, xyz + 3);
      }
      for (int t = 1; surface && t <= surface->GetMesh()->GetNbTriangles(); ++t)
      {
        int corners[3];
        surface->GetMesh()->GetTriangle(t, corners);
        mesh.insert(mesh.end(), corners, corners + 3);
      }
    }
    return mesh;
  };
  using Build = VyrBody_var (*)();
  for (const auto& [name, build] : {std::pair<const char*, Build>{"sphere", VyrTestBodies::Sphere},
                                    std::pair<const char*, Build>{"tube", VyrTestBodies::Tube}})
  {
    SCOPED_TRACE(name);
    VyrBody_var body = build();
    const std::vector<double> changed = meshOf(*body, false);
    // Two empty lists would also be equal; this rules that out before the comparison.
    EXPECT_GT(changed.size(), 1000u);
    EXPECT_EQ(changed, meshOf(*body, true));
  }
}

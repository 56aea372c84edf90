// The surface mesher as a host drives it, on the small bodies, in every element shape and order: each
// mesh is whole (it covers the body's area and has the body's Euler number), its elements are sound
// (no repeated corner, none flat, neighbours agree on their orientation, mid-side nodes shared), and a
// rectangle in quadrangles is a perfect grid.
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrTestBodies.h"
#include "VyrTestHostPart.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace
{
// Filled by Summarise in one walk over a mesh. Faults are collected as text instead of asserted on
// the spot, so one run shows every kind of defect together with the counts.
struct Summary
{
  int triangles = 0;
  int quadrangles = 0;
  int corners = 0;  // distinct corner nodes
  int nodes = 0;    // distinct nodes
  // A side is keyed by its two corners, so a quadratic side with its middle node still counts
  // once.
  int edges = 0;    // distinct element sides
  int borders = 0;  // sides of one element
  double area = 0.0;
  std::vector<std::string> faults;
};

// Half the length of the cross product of two sides: 0 for points in line, and never negative, so
// a reversed element is not noticed here but through the sides.
double TriangleArea(const double* a, const double* b, const double* c)
{
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
}

// Elements are read first and sides judged afterwards, because how many elements share a side is
// known only once all have been visited.
Summary Summarise(VyrIQelMeshPart* part, int order)
{
  Summary summary;
  std::set<const VyrQelNode*> corners;
  std::set<const VyrQelNode*> nodes;
  struct Side
  {
    int uses = 0;
    int forward = 0;  // uses that run it from its smaller node to its larger
    const VyrQelNode* middle = nullptr;
  };
  std::map<std::pair<const VyrQelNode*, const VyrQelNode*>, Side> sides;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (!connectivity || connectivity->GetDimension() != 2)
    {
      // The element is left out of every count and of the area, so this fault is its only trace.
      summary.faults.push_back("an element that is not a surface element");
      continue;
    }
    const int n = connectivity->GetNumberOfCornerNodes();
    (n == 3 ? summary.triangles : summary.quadrangles) += 1;
    // Second order means one extra node per side and none in the centre: 6 for a triangle, 8 for a
    // quadrangle.
    if (element->GetNumberOfNodes() != (order == 1 ? n : 2 * n))
      summary.faults.push_back("an element of another order: " + std::string(connectivity->GetName()));
    for (int k = 0; k < element->GetNumberOfNodes(); ++k)
      nodes.insert(element->GetNode(k));
    std::set<const VyrQelNode*> own;
    for (int k = 0; k < n; ++k)
      own.insert(element->GetNode(k));
    if (static_cast<int>(own.size()) != n)
      summary.faults.push_back("an element with a repeated corner");
    corners.insert(own.begin(), own.end());
    const double* p[4];
    for (int k = 0; k < n; ++k)
      p[k] = element->GetNode(k)->GetCoordinates();
    // A quadrangle is split along both diagonals and the two results averaged, so a warped one
    // does not depend on the choice of diagonal. For a unit square the four triangles of 0.5 add
    // up to 2, and half of that is 1.
    const double area = n == 3 ? TriangleArea(p[0], p[1], p[2])
                               : 0.5 * (TriangleArea(p[0], p[1], p[2]) + TriangleArea(p[0], p[2], p[3]) +
                                        TriangleArea(p[0], p[1], p[3]) + TriangleArea(p[1], p[2], p[3]));
    // Written as a negation so that a NaN area is a fault too.
    if (!(area > 1e-9))
      summary.faults.push_back("a flat element");
    summary.area += area;
    for (int k = 0; k < n; ++k)
    {
      const VyrQelNode* a = element->GetNode(k);
      const VyrQelNode* b = element->GetNode((k + 1) % n);
      // Ordering the ends by address brings both directions of a side to the same entry, which
      // starts at zero uses on first access.
      Side& side = sides[{std::min(a, b), std::max(a, b)}];
      side.uses += 1;
      side.forward += a < b ? 1 : 0;
      // The node count is tested again because an element of the wrong order, already reported
      // above, may have no node at n + k.
      if (order == 2 && element->GetNumberOfNodes() == 2 * n)
      {
        const VyrQelNode* middle = element->GetNode(n + k);
        if (side.middle && side.middle != middle)
          summary.faults.push_back("neighbours with different mid-side nodes");
        side.middle = middle;
      }
    }
  }
  for (const auto& [ends, side] : sides)
  {
    if (side.uses == 1)
      summary.borders += 1;
    // Two faces on a side run it in opposite directions; a side of three faces (a junction) has no
    // single orientation to agree on.
    if (side.uses == 2 && side.forward != 1)
      summary.faults.push_back("neighbours that disagree on their orientation");
  }
  summary.corners = static_cast<int>(corners.size());
  summary.nodes = static_cast<int>(nodes.size());
  summary.edges = static_cast<int>(sides.size());
  return summary;
}

// Repeated faults collapse to one line each. An empty string means a sound mesh, which is what the
// tests compare with.
std::string Faults(const Summary& summary)
{
  std::set<std::string> unique(summary.faults.begin(), summary.faults.end());
  std::ostringstream out;
  for (const std::string& fault : unique)
    out << fault << "\n";
  return out.str();
}
}  // namespace

TEST(SurfaceShapes, EveryBodyIsMeshedWholeAndSoundInEveryShapeAndOrder)
{
  struct Body
  {
    const char* name;
    // A function rather than a body, so that each shape and order meshes a newly requested one.
    VyrBody_var (*build)();
    double area;
    int euler;
    bool closed;
    double tolerance;  // share of the area: flat facets fall short of a curved area
  };
  const double pi = std::acos(-1.0);
  const Body bodies[] = {
      {"plate", VyrTestBodies::Plate, 5000.0, 1, false, 1e-9},
      {"plate with hole", VyrTestBodies::PlateWithHole, 6000.0 - 100.0 * pi, 0, false, 0.01},
      {"L-bracket", VyrTestBodies::LBracket, 20.0 * 70.0 + 50.0 * pi, 1, false, 0.01},
      {"tube", VyrTestBodies::Tube, 800.0 * pi, 0, false, 0.03},
      {"box", VyrTestBodies::Box, 2200.0, 2, true, 1e-9},
      {"sphere", VyrTestBodies::Sphere, 400.0 * pi, 2, true, 0.05},
      {"T-junction", VyrTestBodies::TJunction, 800.0, 1, false, 1e-9},
  };
  const VyrHostShape shapes[] = {VyrHostShape::Triangles, VyrHostShape::QuadDominant, VyrHostShape::Quadrangles};
  for (const Body& body : bodies)
    for (const VyrHostShape shape : shapes)
      for (const int order : {1, 2})
      {
        SCOPED_TRACE(std::string(body.name) + " shape " + std::to_string(static_cast<int>(shape)) + " order " +
                     std::to_string(order));
        VyrTestHostPart part(body.build(), "surface", 4.0, shape, order);
        // A failed assertion leaves the whole test, so later bodies are not tried; the reported
        // keys tell why the mesher stopped.
        ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
        const Summary mesh = Summarise(part.Part(), order);
        EXPECT_EQ(Faults(mesh), "");
        ASSERT_GT(mesh.triangles + mesh.quadrangles, 0);
        if (shape == VyrHostShape::Triangles)
        {
          EXPECT_EQ(mesh.quadrangles, 0);
        }
        if (shape == VyrHostShape::Quadrangles)
        {
          EXPECT_EQ(mesh.triangles, 0);
        }
        EXPECT_NEAR(mesh.area, body.area, body.tolerance * body.area);
        // Corners minus edges plus faces. A plate in 10 × 5 squares has 66 - 115 + 50 = 1; a crack
        // or an unmerged seam changes the result.
        EXPECT_EQ(mesh.corners - mesh.edges + mesh.triangles + mesh.quadrangles, body.euler);
        // In second order each side adds exactly one node, so a middle node duplicated between
        // neighbours makes the total too high.
        EXPECT_EQ(mesh.nodes, order == 1 ? mesh.corners : mesh.corners + mesh.edges);
        if (body.closed)
        {
          EXPECT_EQ(mesh.borders, 0);
        }
      }
}

TEST(SurfaceShapes, ARectangleInQuadranglesIsAPerfectGrid)
{
  // 100 × 50 at size 10: 10 × 5 squares of side 10.
  for (const VyrHostShape shape : {VyrHostShape::QuadDominant, VyrHostShape::Quadrangles})
  {
    SCOPED_TRACE(static_cast<int>(shape));
    VyrTestHostPart part(VyrTestBodies::Plate(), "surface", 10.0, shape);
    ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
    const Summary mesh = Summarise(part.Part(), 1);
    EXPECT_EQ(Faults(mesh), "");
    EXPECT_EQ(mesh.triangles, 0);
    EXPECT_EQ(mesh.quadrangles, 50);
    // 11 × 6 grid points, which holds only if neighbouring squares share their corners.
    EXPECT_EQ(mesh.corners, 66);
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part.Part()))
      for (int k = 0; k < 4; ++k)
      {
        const double* p = element->GetNode(k)->GetCoordinates();
        // The distance to the nearest multiple of 10: 29.9 is compared with 30 and fails, while
        // rounding noise passes.
        EXPECT_NEAR(p[0], 10.0 * std::round(p[0] / 10.0), 1e-6);
        EXPECT_NEAR(p[1], 10.0 * std::round(p[1] / 10.0), 1e-6);
      }
  }
}

// The thickness map on a small shell of two triangles and by key: what a point of the support reads
// from its triangle's vertices or the triangle itself, and the limits of the keyed form.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelTessMPSupport.h"
#include "VyrQelTessMPSupportManager.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// The unit square in z = 0 cut into two triangles along its diagonal, and its support.
struct TwoTriangles
{
  TwoTriangles()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("shell", "2D", nullptr, part);
    VyrIQelMesh* mesh = part->GetMesh();
    mesh->CreateDomain(part, domain);
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    VyrQelNode* nodes[4] = {};
    for (int i = 0; i < 4; ++i)
      mesh->CreateNode(part, corners[i], nodes[i]);
    VyrIQelConnectivity* tria = VyrQelConnectivityServices::GetConnectivity("TR3");
    VyrQelNode* lower[3] = {nodes[0], nodes[1], nodes[2]};
    VyrQelNode* upper[3] = {nodes[0], nodes[2], nodes[3]};
    mesh->CreateElement(domain, tria, 3, lower, elements[0]);
    mesh->CreateElement(domain, tria, 3, upper, elements[1]);
    support.AddSupport(part);
  }
  ~TwoTriangles()
  {
    domain->Release();
    part->Release();
    manager->Release();
  }

  VyrQelTessMPSupport* Support() { return support.GetTesselatedSupport(); }
  VyrQelTessTriangle* Triangle(int which, int& index)
  {
    return Support()->GetTessTri(elements[which], index);
  }
  // A point of the support at (x, y), on the given triangle.
  VyrQel2DPointOnSupport PointAt(VyrQelTessTriangle* triangle, double x, double y)
  {
    const double xyz[3] = {x, y, 0.0};
    VyrQel2DPointOnSupport point(Support(), xyz);
    double distance = -1.0;
    EXPECT_EQ(point.LocateOnSupport(triangle, &distance, 1), S_OK);
    EXPECT_NEAR(distance, 0.0, 1e-6);
    return point;
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelMeshDomain* domain = nullptr;
  VyrQelElement* elements[2] = {};
  VyrQelTessMPSupportManager support;
};

// Values that vary linearly over the plane, so that interpolation inside a triangle is exact.
double Upper(const VyrQelTessNode* node) { return 1.0 + node->xyz[0]; }
double Lower(const VyrQelTessNode* node) { return 2.0 + 3.0 * node->xyz[1]; }
}  // namespace

TEST(InflateThicknessMap, APointReadsItsTrianglesVerticesNearestOrInterpolated)
{
  TwoTriangles shell;
  ASSERT_NE(shell.Support(), nullptr);
  VyrQelInflate3DThicknessMap map(shell.Support());
  EXPECT_EQ(map.GetMode(), 1);
  EXPECT_EQ(map.GetEntryCount(), 4);
  int index = -1;
  VyrQelTessTriangle* triangle = shell.Triangle(0, index);
  ASSERT_NE(triangle, nullptr);
  const VyrQelTessNode* const* v = triangle->nodes;
  for (const VyrQelTessNode* vertex : triangle->nodes)
    ASSERT_EQ(map.SetThickness(vertex->number, Upper(vertex), Lower(vertex)), S_OK);

  // Nearest (the default): anywhere in the triangle, the first vertex's values.
  double upper = -1.0, lower = -1.0;
  VyrQel2DPointOnSupport inside = shell.PointAt(triangle, 0.7, 0.2);
  ASSERT_EQ(map.GetThicknessAtPoint(&inside, upper, lower), S_OK);
  EXPECT_DOUBLE_EQ(upper, Upper(v[0]));
  EXPECT_DOUBLE_EQ(lower, Lower(v[0]));

  // Interpolated: all three set reproduce the linear field.
  map.SetNearest(false);
  ASSERT_EQ(map.GetThicknessAtPoint(&inside, upper, lower), S_OK);
  EXPECT_NEAR(upper, 1.7, 1e-6);
  EXPECT_NEAR(lower, 2.6, 1e-6);

  // Two set: by the inverse distances to them, exact at one of them and the mean halfway.
  ASSERT_EQ(map.ResetThickness(v[2]->number), S_OK);
  const VyrMathVector a = v[0]->Position();
  const VyrMathVector b = v[1]->Position();
  VyrQel2DPointOnSupport atA = shell.PointAt(triangle, a[0], a[1]);
  ASSERT_EQ(map.GetThicknessAtPoint(&atA, upper, lower), S_OK);
  EXPECT_NEAR(upper, Upper(v[0]), 1e-9);
  EXPECT_NEAR(lower, Lower(v[0]), 1e-9);
  const VyrMathVector middle = 0.5 * (a + b);
  VyrQel2DPointOnSupport halfway = shell.PointAt(triangle, middle[0], middle[1]);
  ASSERT_EQ(map.GetThicknessAtPoint(&halfway, upper, lower), S_OK);
  EXPECT_NEAR(upper, 0.5 * (Upper(v[0]) + Upper(v[1])), 1e-6);
  EXPECT_NEAR(lower, 0.5 * (Lower(v[0]) + Lower(v[1])), 1e-6);

  // One set: its values everywhere in the triangle.
  ASSERT_EQ(map.ResetThickness(v[0]->number), S_OK);
  ASSERT_EQ(map.ResetThickness(v[1]->number), S_OK);
  ASSERT_EQ(map.SetThickness(v[2]->number, 5.0, 6.0), S_OK);
  ASSERT_EQ(map.GetThicknessAtPoint(&inside, upper, lower), S_OK);
  EXPECT_DOUBLE_EQ(upper, 5.0);
  EXPECT_DOUBLE_EQ(lower, 6.0);

  // None set: the triangle's own values, else none with both outputs 0.
  ASSERT_EQ(map.ResetThickness(v[2]->number), S_OK);
  EXPECT_EQ(map.GetThickness(v[2]->number, upper, lower), E_FAIL);
  EXPECT_EQ(map.GetThicknessAtPoint(&inside, upper, lower), E_FAIL);
  EXPECT_EQ(upper, 0.0);
  EXPECT_EQ(lower, 0.0);
  ASSERT_EQ(map.SetTriangleThickness(triangle, index, 0.75, 1.25), S_OK);
  ASSERT_EQ(map.GetThicknessAtPoint(&inside, upper, lower), S_OK);
  EXPECT_DOUBLE_EQ(upper, 0.75);
  EXPECT_DOUBLE_EQ(lower, 1.25);
  // Written again under another index, the triangle reads the values stored there.
  const int other = (index + 1) % shell.Support()->GetNbTriangles();
  ASSERT_EQ(map.SetTriangleThickness(triangle, other, 2.5, 3.5), S_OK);
  ASSERT_EQ(map.GetThicknessAtPoint(&inside, upper, lower), S_OK);
  EXPECT_DOUBLE_EQ(upper, 2.5);
  EXPECT_DOUBLE_EQ(lower, 3.5);

  // The uniform setter fills every entry.
  ASSERT_EQ(map.SetUniformThickness(0.5, 1.5), S_OK);
  for (int i = 0; i < map.GetEntryCount(); ++i)
  {
    ASSERT_EQ(map.GetThickness(i, upper, lower), S_OK);
    EXPECT_EQ(upper, 0.5);
    EXPECT_EQ(lower, 1.5);
  }
}

TEST(InflateThicknessMap, RefusesWhatItCannotHold)
{
  TwoTriangles shell;
  VyrQelInflate3DThicknessMap map(shell.Support());
  int index = -1;
  VyrQelTessTriangle* triangle = shell.Triangle(1, index);
  ASSERT_NE(triangle, nullptr);
  double upper = 0.0, lower = 0.0;
  EXPECT_EQ(map.SetThickness(-1, 1, 1), E_INVALIDARG);
  EXPECT_EQ(map.SetThickness(4, 1, 1), E_INVALIDARG);
  EXPECT_EQ(map.GetThickness(4, upper, lower), E_INVALIDARG);
  EXPECT_EQ(map.ResetThickness(-1), E_INVALIDARG);
  EXPECT_EQ(map.SetTriangleThickness(nullptr, 0, 1, 1), E_INVALIDARG);
  EXPECT_EQ(map.SetTriangleThickness(triangle, -1, 1, 1), E_INVALIDARG);
  EXPECT_EQ(map.SetTriangleThickness(triangle, shell.Support()->GetNbTriangles(), 1, 1), E_INVALIDARG);
  EXPECT_EQ(map.GetThicknessAtPoint(nullptr, upper, lower), E_INVALIDARG);
  // A point that lies on no triangle.
  VyrQelPointOnSupport free;
  EXPECT_EQ(map.GetThicknessAtPoint(&free, upper, lower), E_FAIL);

  // Without support there is nothing to hold.
  VyrQelInflate3DThicknessMap empty(static_cast<VyrQelTessSupport*>(nullptr));
  EXPECT_EQ(empty.GetEntryCount(), 0);
  EXPECT_EQ(empty.SetUniformThickness(1, 1), E_FAIL);
  EXPECT_EQ(empty.GetThicknessAtPoint(&free, upper, lower), E_UNEXPECTED);
  EXPECT_EQ(empty.SetTriangleThickness(triangle, 0, 1, 1), E_UNEXPECTED);
}

TEST(InflateThicknessMap, KeysTakeEntriesUpToTheCapacity)
{
  VyrQelInflate3DThicknessMap map(2);
  EXPECT_EQ(map.GetMode(), 2);
  int keys[3] = {};
  double upper = 0.0, lower = 0.0;
  EXPECT_EQ(map.SetThicknessOfNode(nullptr, 1, 1), E_INVALIDARG);
  EXPECT_EQ(map.GetThicknessOfNode(nullptr, upper, lower), E_INVALIDARG);
  EXPECT_EQ(map.GetThicknessOfNode(&keys[0], upper, lower), E_FAIL);

  // The same key twice keeps one entry, the later values.
  ASSERT_EQ(map.SetThicknessOfNode(&keys[0], 1.0, 2.0), S_OK);
  ASSERT_EQ(map.SetThicknessOfNode(&keys[0], 3.0, 4.0), S_OK);
  ASSERT_EQ(map.GetThicknessOfNode(&keys[0], upper, lower), S_OK);
  EXPECT_EQ(upper, 3.0);
  EXPECT_EQ(lower, 4.0);
  ASSERT_EQ(map.GetThickness(0, upper, lower), S_OK);
  EXPECT_EQ(upper, 3.0);
  ASSERT_EQ(map.SetThicknessOfNode(&keys[1], 5.0, 6.0), S_OK);
  ASSERT_EQ(map.GetThickness(1, upper, lower), S_OK);  // the second key took the second entry
  EXPECT_EQ(upper, 5.0);

  // A full map refuses a new key and changes nothing; known keys still write.
  EXPECT_EQ(map.SetThicknessOfNode(&keys[2], 7.0, 8.0), E_OUTOFMEMORY);
  EXPECT_EQ(map.GetThicknessOfNode(&keys[2], upper, lower), E_FAIL);
  for (int i = 0; i < 2; ++i)
  {
    ASSERT_EQ(map.GetThickness(i, upper, lower), S_OK);
    EXPECT_NE(upper, 7.0);
  }
  EXPECT_EQ(map.SetThicknessOfNode(&keys[1], 9.0, 10.0), S_OK);

  // A reset entry is no longer read through its key; a keyed map reads no point.
  ASSERT_EQ(map.ResetThickness(0), S_OK);
  EXPECT_EQ(map.GetThicknessOfNode(&keys[0], upper, lower), E_FAIL);
  VyrQelPointOnSupport free;
  EXPECT_EQ(map.GetThicknessAtPoint(&free, upper, lower), E_UNEXPECTED);

  // A negative capacity holds no entry and takes no key.
  VyrQelInflate3DThicknessMap none(-3);
  EXPECT_EQ(none.GetEntryCount(), 0);
  EXPECT_EQ(none.SetThicknessOfNode(&keys[0], 1.0, 1.0), E_UNEXPECTED);
  EXPECT_EQ(none.SetThickness(0, 1.0, 1.0), E_INVALIDARG);
}

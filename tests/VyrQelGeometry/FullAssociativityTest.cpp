// The geometry under finished objects: nodes, triangles and quadrangles on the faces of a box, and
// bars along chains of curves.
#include "GeometryFixtures.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelFullAssociativity.h"
#include "VyrQelListOfPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTessSurface.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace GeometryFixtures;

namespace
{
struct Outcome
{
  HRESULT result = E_FAIL;
  int count = -1;
  int status = -1;
  std::set<VyrCell*> cells;
};

class BoxAssociativity : public ::testing::Test
{
protected:
  void SetUp() override
  {
    _box = Build(VyrTestBodies::Box(), 0.1);
    ASSERT_EQ(_box.built, S_OK);
    int count = 0;
    VyrQelTessFace** faces = _box.support->GetAllFaces(count);
    ASSERT_EQ(count, 6);
    _surface = new VyrQelTessSurface(_box.support.get());
    ASSERT_EQ(_surface->SetTessFaces(count, faces), S_OK);
    ASSERT_EQ(_associativity.Initialize(_box.support.get(), 2.0), S_OK);
  }
  void TearDown() override
  {
    if (_surface)
      _surface->Release();
  }

  std::unique_ptr<VyrQel2DPointOnSupport> Located(double x, double y, double z)
  {
    const double xyz[3] = {x, y, z};
    auto point = std::make_unique<VyrQel2DPointOnSupport>(_box.support.get(), xyz);
    point->LocateOnSupport(nullptr, 0);
    return point;
  }

  // The geometries of an object of the given corners, the probe at its first node.
  Outcome Associate(int dimension, const std::vector<std::array<double, 3>>& corners, bool verbose = false)
  {
    std::vector<std::unique_ptr<VyrQel2DPointOnSupport>> owned;
    std::vector<VyrQelPointOnSupport*> nodes;
    for (const auto& c : corners)
    {
      owned.push_back(Located(c[0], c[1], c[2]));
      nodes.push_back(owned.back().get());
    }
    std::unique_ptr<VyrQel2DPointOnSupport> probe = Located(corners[0][0], corners[0][1], corners[0][2]);
    Outcome out;
    EXPECT_EQ(_associativity.SetGeometry(_surface, dimension, probe.get()), S_OK);
    if (verbose)
      _associativity.SetVerbose();
    VyrQelTessCurve* sides[4] = {};
    int flags[4] = {};
    EXPECT_EQ(_associativity.SetObject(static_cast<int>(nodes.size()), nodes.data(), sides, flags), S_OK);
    VyrQelListOfPath paths;
    VyrListPtrVyrCell cells;
    out.result = _associativity.GetGeometries(paths, cells, out.count, out.status);
    for (VyrCell* cell : cells)
      out.cells.insert(cell);
    return out;
  }

  BuiltSupport _box;
  VyrQelTessSurface* _surface = nullptr;
  VyrQelFullAssociativity _associativity;
};
}  // namespace

TEST_F(BoxAssociativity, ANodeLiesOnTheFaceOfItsLocation)
{
  const Outcome node = Associate(0, {{5, 10, 0}});
  ASSERT_EQ(node.result, S_OK);
  EXPECT_EQ(node.status, static_cast<int>(VyrQelAssociativityStatus::FullGeometry));
  EXPECT_EQ(node.count, 1);
  EXPECT_EQ(node.cells.size(), 1u);
}

TEST_F(BoxAssociativity, ElementsCoverTheFacesTheySpan)
{
  // A triangle inside the bottom face lies on that face alone.
  const Outcome inside = Associate(2, {{2, 2, 0}, {8, 2, 0}, {2, 8, 0}});
  ASSERT_EQ(inside.result, S_OK);
  EXPECT_EQ(inside.status, static_cast<int>(VyrQelAssociativityStatus::FullGeometry));
  EXPECT_EQ(inside.count, 1);
  EXPECT_EQ(inside.cells.size(), 1u);

  // A quadrangle folded over the edge y = 0, z = 0 covers the bottom and the front faces.
  const Outcome folded = Associate(2, {{2, 3, 0}, {8, 3, 0}, {8, 0, 3}, {2, 0, 3}});
  ASSERT_EQ(folded.result, S_OK);
  EXPECT_EQ(folded.status, static_cast<int>(VyrQelAssociativityStatus::FullGeometry));
  EXPECT_EQ(folded.count, 1);
  EXPECT_EQ(folded.cells.size(), 2u);

  // Its 8-node form, with middle nodes on the sides, finds the same faces.
  const Outcome quadratic =
    Associate(2, {{2, 3, 0}, {8, 3, 0}, {8, 0, 3}, {2, 0, 3}, {5, 3, 0}, {8, 0, 0}, {5, 0, 3}, {2, 0, 0}});
  ASSERT_EQ(quadratic.result, S_OK);
  EXPECT_EQ(quadratic.cells, folded.cells);

  // A corner element over three faces.
  const Outcome corner = Associate(2, {{2, 0.0, 1}, {0.0, 2, 1}, {1, 1, 0.0}});
  ASSERT_EQ(corner.result, S_OK);
  EXPECT_EQ(corner.cells.size(), 3u);

  // Five nodes make no element: only the probe's face is found, and nothing breaks.
  const Outcome five = Associate(2, {{2, 3, 0}, {8, 3, 0}, {8, 0, 3}, {2, 0, 3}, {5, 1, 1}});
  ASSERT_EQ(five.result, S_OK);
  EXPECT_GE(five.cells.size(), 1u);
}

// With verbose on, the outcome is traced: faces of the box near the element are still candidates
// after the last step, the status, and whether the element covers more than one face.
TEST_F(BoxAssociativity, TheOutcomeIsTracedWhenVerbose)
{
  const struct
  {
    std::vector<std::array<double, 3>> corners;
    const char* line;
  } cases[] = {
      {{{2, 2, 0}, {8, 2, 0}, {2, 8, 0}},
       "remaining tessFaces after Step 2, status=FullGeometry, overlap status=NoOverlap\n"},
      {{{2, 3, 0}, {8, 3, 0}, {8, 0, 3}, {2, 0, 3}},
       "remaining tessFaces after Step 2, status=FullGeometry, overlap status=Overlap\n"},
  };
  for (const auto& c : cases)
  {
    Outcome out;
    const std::string printed = VyrTestPrinted([&] { out = Associate(2, c.corners, true); });
    ASSERT_EQ(out.result, S_OK);
    EXPECT_NE(printed.find("VyrQelFullAssociativity::GetGeometries: "), std::string::npos) << printed;
    EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
  }
  // Without verbose nothing is traced.
  EXPECT_EQ(VyrTestPrinted([&] { Associate(2, cases[1].corners); }), "");
}

TEST_F(BoxAssociativity, RefusalsBeforeAGeometry)
{
  VyrQelFullAssociativity fresh;
  EXPECT_FALSE(fresh.ComputeFullAssociativity());
  EXPECT_EQ(fresh.Initialize(nullptr, 1.0), E_INVALIDARG);
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  int count = 9;
  int status = 9;
  EXPECT_EQ(fresh.GetGeometries(paths, cells, count, status), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(status, 0);

  std::unique_ptr<VyrQel2DPointOnSupport> probe = Located(5, 5, 0);
  EXPECT_TRUE(_associativity.ComputeFullAssociativity());
  EXPECT_EQ(_associativity.SetGeometry(nullptr, 2, probe.get()), E_INVALIDARG);
  EXPECT_EQ(_associativity.SetGeometry(_surface, 3, probe.get()), E_INVALIDARG);
  EXPECT_EQ(_associativity.SetGeometry(_surface, 2, nullptr), E_INVALIDARG);
  VyrQelPointOnSupport* nodes[1] = {probe.get()};
  VyrQelTessCurve* sides[4] = {};
  int flags[4] = {};
  EXPECT_EQ(_associativity.SetObject(0, nodes, sides, flags), E_INVALIDARG);
}

// A point of the surface that also runs along a chain of curves at an abscissa, as the points of
// the topology's edges do: it answers the curve-point query and gives its abscissa as its parameter
// on the curve, but it is no bare curve point.
class SurfacePointAlongAnEdge : public VyrQel2DPointOnSupport
{
public:
  SurfacePointAlongAnEdge(VyrQelTessSupport* support, const double xyz[3], double abscissa)
      : VyrQel2DPointOnSupport(support, xyz), _abscissa(abscissa)
  {}
  int GetSupportDimension() const override { return 1; }
  unsigned char Is1DPointOnSupport() const override { return 1; }
  bool GetParamOnCurve(double& t) const override
  {
    t = _abscissa;
    return true;
  }

private:
  double _abscissa;
};

TEST(CurveAssociativity, ABarFindsTheCurvesItOverlaps)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.1);
  ASSERT_EQ(plate.built, S_OK);
  int curveCount = 0;
  VyrQelTessCurve** plateCurves = plate.support->GetAllCurves(curveCount);
  ASSERT_GE(curveCount, 2);
  VyrEdge* e1 = plateCurves[0]->GetEdge();
  VyrEdge* e2 = plateCurves[1]->GetEdge();
  ASSERT_TRUE(e1 && e2 && e1 != e2);

  // A partition of three curves along x: two on edges, the last on none. The probe lies on their
  // chain, whose own cells are the only ones reported; the status tells what the bar covers. A probe
  // of the surface that runs along the chain finds the same curves by its abscissa (read as the
  // surface location's first coordinate, it took the first curve for the one under a bar on the last).
  const double a[6] = {0, 0, 0, 10, 0, 0};
  const double b[6] = {10, 0, 0, 20, 0, 0};
  const double c[6] = {20, 0, 0, 30, 0, 0};
  VyrQelTessCurve* curves[3] = {new VyrQelTessCurve(2, a, 1, e1), new VyrQelTessCurve(2, b, 1, e2),
                                new VyrQelTessCurve(2, c, 1, nullptr)};
  const int orientations[3] = {1, 1, 1};
  VyrQelTessCurve* chain = new VyrQelTessCurve(3, curves, orientations);
  auto* geometry = new VyrQelTessGeometryCurve(plate.support.get());
  ASSERT_EQ(geometry->SetTessCurves(3, curves), S_OK);
  ExpectSupportSound(*plate.support);

  VyrQelFullAssociativity associativity;
  ASSERT_EQ(associativity.Initialize(plate.support.get(), 2.0), S_OK);
  struct Case
  {
    double from;
    double to;
    VyrQelAssociativityStatus status;
  };
  const Case cases[] = {
    {2, 4, VyrQelAssociativityStatus::FullGeometry},      // on the first edge only
    {5, 15, VyrQelAssociativityStatus::FullGeometry},     // over both edges
    {15, 25, VyrQelAssociativityStatus::PartialGeometry}, // from the second edge onto no edge
    {15, 20.01, VyrQelAssociativityStatus::PartialGeometry}, // a hundredth onto no edge still counts
    {22, 28, VyrQelAssociativityStatus::NoGeometry},      // on the curve of no edge
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.from);
    VyrQel1DPointOnSupport probe(chain, test.from);
    VyrQel1DPointOnSupport n0(chain, test.from);
    VyrQel1DPointOnSupport n1(chain, test.to);
    const double p0[3] = {test.from, 0, 0};
    const double p1[3] = {test.to, 0, 0};
    probe.SetCoordinates(p0);
    probe.LocateOnSupport(nullptr, 0);
    n0.SetCoordinates(p0);
    n1.SetCoordinates(p1);
    ASSERT_EQ(associativity.SetGeometry(geometry, 1, &probe), S_OK);
    VyrQelPointOnSupport* nodes[2] = {&n0, &n1};
    VyrQelTessCurve* sides[4] = {chain, nullptr, nullptr, nullptr};
    int flags[4] = {1, 0, 0, 0};
    ASSERT_EQ(associativity.SetObject(2, nodes, sides, flags), S_OK);
    VyrQelListOfPath paths;
    VyrListPtrVyrCell cells;
    int count = 0;
    int status = -1;
    ASSERT_EQ(associativity.GetGeometries(paths, cells, count, status), S_OK);
    EXPECT_EQ(count, 1);  // the chain's own cell, found at the probe
    EXPECT_EQ(status, static_cast<int>(test.status));

    SurfacePointAlongAnEdge surfaceProbe(plate.support.get(), p0, test.from);
    surfaceProbe.LocateOnSupport(nullptr, 0);
    ASSERT_EQ(associativity.SetGeometry(geometry, 1, &surfaceProbe), S_OK);
    ASSERT_EQ(associativity.SetObject(2, nodes, sides, flags), S_OK);
    ASSERT_EQ(associativity.GetGeometries(paths, cells, count, status), S_OK);
    EXPECT_EQ(status, static_cast<int>(test.status)) << "with a probe of the surface";
  }
  geometry->Release();
  chain->Release();
  for (VyrQelTessCurve* curve : curves)
    curve->Release();
}

TEST(CurveAssociativity, ABarAcrossTheStartOfAClosedChainCoversTheArcsAtBothEnds)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.1);
  ASSERT_EQ(plate.built, S_OK);
  int curveCount = 0;
  VyrQelTessCurve** plateCurves = plate.support->GetAllCurves(curveCount);
  ASSERT_GE(curveCount, 2);
  VyrEdge* edges[3] = {plateCurves[0]->GetEdge(), nullptr, plateCurves[1]->GetEdge()};

  // A circle of radius 10 in three arcs of 120 degrees; the middle one lies on no edge.
  constexpr double kPi = 3.14159265358979323846;
  auto at = [](double degrees) {
    const double a = degrees * kPi / 180.0;
    return std::array<double, 3>{10.0 * std::cos(a), 10.0 * std::sin(a), 0.0};
  };
  VyrQelTessCurve* arcs[3];
  for (int k = 0; k < 3; ++k)
  {
    std::vector<double> xyz;
    for (int i = 0; i <= 24; ++i)
    {
      const auto p = at(120.0 * k + 5.0 * i);
      xyz.insert(xyz.end(), p.begin(), p.end());
    }
    arcs[k] = new VyrQelTessCurve(25, xyz.data(), 1, edges[k]);
  }
  const int orientations[3] = {1, 1, 1};
  VyrQelTessCurve* chain = new VyrQelTessCurve(3, arcs, orientations);
  chain->SetClose();
  auto* geometry = new VyrQelTessGeometryCurve(plate.support.get());
  ASSERT_EQ(geometry->SetTessCurves(3, arcs), S_OK);
  ExpectSupportSound(*plate.support);
  VyrQelFullAssociativity associativity;
  ASSERT_EQ(associativity.Initialize(plate.support.get(), 2.0), S_OK);

  // From -20 to 20 degrees: the last and the first arc, both on edges; not the middle one.
  VyrQel1DPointOnSupport probe(chain, -1.0);
  VyrQel1DPointOnSupport n0(chain, -1.0);
  VyrQel1DPointOnSupport n1(chain, -1.0);
  const auto p0 = at(-20.0);
  const auto p1 = at(20.0);
  probe.SetCoordinates(p0.data());
  probe.LocateOnSupport(nullptr, 0);
  n0.SetCoordinates(p0.data());
  n1.SetCoordinates(p1.data());
  ASSERT_EQ(associativity.SetGeometry(geometry, 1, &probe), S_OK);
  VyrQelPointOnSupport* nodes[2] = {&n0, &n1};
  VyrQelTessCurve* sides[4] = {chain, nullptr, nullptr, nullptr};
  int flags[4] = {1, 0, 0, 0};
  ASSERT_EQ(associativity.SetObject(2, nodes, sides, flags), S_OK);
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  int count = 0;
  int status = -1;
  ASSERT_EQ(associativity.GetGeometries(paths, cells, count, status), S_OK);
  EXPECT_EQ(status, static_cast<int>(VyrQelAssociativityStatus::FullGeometry));
  geometry->Release();
  chain->Release();
  for (VyrQelTessCurve* arc : arcs)
    arc->Release();
}

// A triangle on the front face (y = 0) whose probe lies on the bottom face, in a partition of those
// two faces. Sides that lie on boundary curves off the support cross no face, so the front face is
// found, if at all, by the triangle's center; a side not flagged is walked on the support instead.
TEST_F(BoxAssociativity, TheFaceUnderTheCenterIsFoundWhenTheSidesCrossNone)
{
  std::unique_ptr<VyrQel2DPointOnSupport> bottomAt = Located(5, 10, 0);
  std::unique_ptr<VyrQel2DPointOnSupport> frontAt = Located(5, 0, 15);
  VyrQelTessFace* bottom = bottomAt->GetTessFace();
  VyrQelTessFace* front = frontAt->GetTessFace();
  ASSERT_TRUE(bottom && front && bottom != front);
  VyrQelTessFace* faces[2] = {bottom, front};
  auto* partition = new VyrQelTessSurface(_box.support.get());
  ASSERT_EQ(partition->SetTessFaces(2, faces), S_OK);

  using Point = std::array<double, 3>;
  const Point corners[3] = {{2, 0, 5}, {8, 0, 5}, {5, 0, 10}};
  // Curves along the three sides, and one through the triangle's center (5, 0, 20/3).
  std::vector<VyrQelTessCurve*> curves;
  auto line = [&](const Point& p, const Point& q) {
    const double xyz[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
    curves.push_back(new VyrQelTessCurve(2, xyz, 1, nullptr));
    return curves.back();
  };
  VyrQelTessCurve* along[3] = {line(corners[0], corners[1]), line(corners[1], corners[2]),
                               line(corners[2], corners[0])};
  VyrQelTessCurve* throughCenter = line({2, 0, 20.0 / 3.0}, {8, 0, 20.0 / 3.0});

  struct Case
  {
    const char* what;
    std::array<int, 3> order;  // of the corners
    std::array<VyrQelTessCurve*, 3> sides;
    std::array<int, 3> flags;
    std::size_t cells;
    const char* line;
  };
  const Case cases[] = {
    {"the center covers the front face", {0, 1, 2}, {along[0], along[1], along[2]}, {1, 1, 1}, 2,
     "solved at Step 2, status=FullGeometry, overlap status=Overlap\n"},
    {"turned against the face", {0, 2, 1}, {along[2], along[1], along[0]}, {1, 1, 1}, 1,
     "1 remaining tessFaces after Step 2, status=FullGeometry, overlap status=NoOverlap\n"},
    {"the center on a boundary curve", {0, 1, 2}, {throughCenter, along[1], along[2]}, {1, 1, 1}, 1,
     "1 remaining tessFaces after Step 2, status=FullGeometry, overlap status=NoOverlap\n"},
    {"a side left unflagged is walked on the support", {0, 1, 2}, {along[0], along[1], along[2]}, {0, 1, 1}, 2,
     "solved at Step 1, status=FullGeometry, overlap status=Overlap\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<VyrQel2DPointOnSupport>> owned;
    VyrQelPointOnSupport* nodes[3];
    for (int k = 0; k < 3; ++k)
    {
      const Point& p = corners[c.order[k]];
      owned.push_back(Located(p[0], p[1], p[2]));
      nodes[k] = owned.back().get();
    }
    std::unique_ptr<VyrQel2DPointOnSupport> probe = Located(5, 10, 0);
    ASSERT_EQ(_associativity.SetGeometry(partition, 2, probe.get()), S_OK);
    _associativity.SetVerbose();
    VyrQelTessCurve* sides[4] = {c.sides[0], c.sides[1], c.sides[2], nullptr};
    int flags[4] = {c.flags[0], c.flags[1], c.flags[2], 0};
    ASSERT_EQ(_associativity.SetObject(3, nodes, sides, flags), S_OK);
    VyrQelListOfPath paths;
    VyrListPtrVyrCell cells;
    int count = -1;
    int status = -1;
    HRESULT result = E_FAIL;
    const std::string printed =
      VyrTestPrinted([&] { result = _associativity.GetGeometries(paths, cells, count, status); });
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(status, static_cast<int>(VyrQelAssociativityStatus::FullGeometry));
    EXPECT_EQ(std::set<VyrCell*>(cells.begin(), cells.end()).size(), c.cells);
    EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
  }
  partition->Release();
  for (VyrQelTessCurve* curve : curves)
    curve->Release();
}

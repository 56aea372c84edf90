// The curves and flags that the full associativity gets for the elements of a face partition, on
// a box whose faces the partitions share out, and the coverage found for an element through them.
#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFullAssociativity.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStFullAssociativityServices.h"
#include "VyrQelStNode.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrTestBodies.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
// The box [0, 10] × [0, 20] × [0, 30] as the support of a test studio.
struct BoxStudio
{
  // Builds the path from the body, then the support from the path, and attaches the support to the
  // studio last, once its parameters are set. Edge and Domain add partitions to that studio
  // afterwards.
  BoxStudio()
  {
    VyrQelPathFactory::BuildFromObject(body.operator->(), path);
    // The reference taken by new is given up right after SetSupport, so from here on the
    // definition's life depends on the support.
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    support.SetSupport(definition);
    definition->Release();
    // A constructor cannot use ASSERT, so the outcome is kept in a flag that each test checks
    // before it asks for faces or curves. The last argument is 45 degrees in radians.
    ready = SUCCEEDED(support.SetParameters(0.0, 0.05, 0.5, 0, 0.0, 3.14159265358979323846 / 4.0));
    test.studio->SetGeomSupport(&support);
  }
  ~BoxStudio()
  {
    // The order matters: the studio's content goes while the support and the surfaces that its
    // partitions refer to still exist. Only then is the support detached and the references held
    // here dropped.
    test.studio->Remove();
    test.studio->SetGeomSupport(nullptr);
    for (VyrQelTessSurface* surface : surfaces)
      surface->Release();
    if (path)
      path->Release();
  }
  // A copy would release the same surfaces and path a second time in its destructor.
  BoxStudio(const BoxStudio&) = delete;
  BoxStudio& operator=(const BoxStudio&) = delete;

  // The tess face that lies in the plane `axis` = `value`.
  VyrQelTessFace* Face(int axis, double value)
  {
    // A face in the wanted plane is thin along the axis, while the faces across it span the box's
    // full 10, 20 or 30 there and fail the size test. Widening by e on both sides turns z = 0 into
    // [-e, e], whose middle is still 0, so the middle is compared and not the limits.
    int count = 0;
    VyrQelTessFace** faces = support.GetAllFaces(count);
    for (int i = 0; i < count; ++i)
    {
      VyrMathBox box;
      faces[i]->GetBox(box);
      double limits[6];
      box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
      // Tess face boxes are widened a little.
      if (box.GetSize(axis) < 0.5 && std::fabs(0.5 * (limits[2 * axis] + limits[2 * axis + 1]) - value) < 1e-6)
        return faces[i];
    }
    // Null means that no face lies in that plane; the tests assert on the result before using it.
    return nullptr;
  }

  // The tess curve whose points all satisfy `on`.
  VyrQelTessCurve* Curve(const std::function<bool(const double*)>& on)
  {
    int count = 0;
    VyrQelTessCurve** curves = support.GetAllCurves(count);
    for (int i = 0; i < count; ++i)
    {
      // One failing point rules a curve out and ends its loop. For y = 0 and z = 0, an edge that
      // merely starts at the corner (0, 0, 0) passes there and fails further along. A curve
      // without points would match, and the first match wins.
      bool all = true;
      for (int k = 0; k < curves[i]->GetNumberOfPoints() && all; ++k)
      {
        double xyz[3];
        curves[i]->GetCoordinatesAt(k, xyz);
        all = on(xyz);
      }
      if (all)
        return curves[i];
    }
    return nullptr;
  }

  // Makes an edge partition with no fathers on the given curve. The pointer returned is borrowed:
  // the creating reference is released once Initialize has entered the partition in the studio, so
  // callers must not release it.
  VyrQelExtIStPartition1D* Edge(VyrQelTessCurve* curve)
  {
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(++tag);
    edge->Initialize(test.studio, 0, nullptr, nullptr);
    edge->Release();
    edge->SetGeometry(curve);
    return edge;
  }

  // Makes a face partition over several tess faces, bounded by the given edges. Fathers and
  // orientations go in pairs, and the count comes from the fathers alone, so the orientations must
  // be at least as many. An edge listed twice, with 1 and -1, becomes a seam.
  VyrQelExtIStPartition2D* Domain(const std::vector<VyrQelTessFace*>& over, std::vector<VyrIQelStPartition*> fathers,
                                  std::vector<int> orientations)
  {
    auto* surface = new VyrQelTessSurface(&support);
    // Copied because SetTessFaces is handed a pointer to non-const elements, which the const
    // parameter cannot give.
    std::vector<VyrQelTessFace*> faces = over;
    surface->SetTessFaces(static_cast<int>(faces.size()), faces.data());
    // The creating reference stays with the fixture, which releases it in its destructor after the
    // studio has been emptied.
    surfaces.push_back(surface);
    auto* domain = new VyrQelExtIStPartition2D();
    domain->SetTag(++tag);
    domain->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
    domain->Release();
    domain->SetGeometry(surface);
    return domain;
  }

  // Members are destroyed in reverse order, so the test studio goes before the support and the
  // body goes last. Keep this order when adding members.
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelPath* path = nullptr;
  VyrQelTessSupport support;
  VyrTestStudio test;
  std::vector<VyrQelTessSurface*> surfaces;
  unsigned int tag = 0;
  bool ready = false;
};

// The two results of ComputePartitionCurve, both keyed by edge partition. Each entry in the curve
// map carries one reference, which the destructor releases, whether the curve is a copy or the
// edge's own. Declare it after the BoxStudio, so that it is destroyed while the support still
// exists.
struct Maps
{
  VyrQelMapPtrToPtr curves{32, 100};
  VyrQelMapPtrToInt flags{32, 100};
  ~Maps()
  {
    for (const auto& entry : curves)
      static_cast<VyrQelTessCurve*>(entry.value)->Release();
  }
  VyrQelTessCurve* Curve(VyrIQelStPartition* edge) const
  {
    void* curve = nullptr;
    return curves.Lookup(edge, curve) >= 0 ? static_cast<VyrQelTessCurve*>(curve) : nullptr;
  }
  int Flag(VyrIQelStPartition* edge) const
  {
    // Starts at -1 so that an edge missing from the map can be told from one entered with flag 0.
    int flag = -1;
    flags.Lookup(edge, flag);
    return flag;
  }
};

// The largest distance of a curve's points from the nearest point of another curve's points.
double Gap(const VyrQelTessCurve* from, const VyrQelTessCurve* to)
{
  // The measure goes one way: each point of the first curve against the segments of the second, so
  // the two may have different numbers of points. A first curve without points gives 0.
  double largest = 0.0;
  for (int i = 0; i < from->GetNumberOfPoints(); ++i)
  {
    double p[3];
    from->GetCoordinatesAt(i, p);
    // With fewer than two points in the second curve there is no segment, and this huge value
    // comes back, which fails any comparison with a tolerance.
    double nearest = 1e300;
    for (int j = 0; j + 1 < to->GetNumberOfPoints(); ++j)
    {
      double a[3];
      double b[3];
      to->GetCoordinatesAt(j, a);
      to->GetCoordinatesAt(j + 1, b);
      // Distance to the segment [a, b].
      double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
      const double length2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
      // The position of p's projection along the segment, as a fraction of its length. Coincident
      // ends would divide by zero, so t = 0 then measures the distance to a.
      double t = length2 > 0.0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / length2 : 0.0;
      // Clamping keeps the nearest point on the segment. With a = (0, 0, 0), b = (10, 0, 0) and p
      // = (12, 0, 3), t is 120 / 100 = 1.2, cut to 1, and the distance is sqrt(4 + 9), about 3.61,
      // from b.
      t = std::fmin(1.0, std::fmax(0.0, t));
      const double d[3] = {ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]};
      nearest = std::fmin(nearest, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    }
    largest = std::fmax(largest, nearest);
  }
  return largest;
}
}  // namespace

TEST(FullAssociativityServices, EdgesInsideATessFaceAreOffsetAndFlaggedAndSeamsFlagged)
{
  BoxStudio box;
  ASSERT_TRUE(box.ready);
  VyrQelTessFace* bottom = box.Face(2, 0.0);
  VyrQelTessFace* front = box.Face(1, 0.0);
  VyrQelTessFace* right = box.Face(0, 10.0);
  ASSERT_TRUE(bottom && front && right);
  VyrQelTessCurve* alongX = box.Curve([](const double* p) { return std::fabs(p[1]) < 1e-6 && std::fabs(p[2]) < 1e-6; });
  VyrQelTessCurve* alongY = box.Curve([](const double* p) { return std::fabs(p[0]) < 1e-6 && std::fabs(p[2]) < 1e-6; });
  VyrQelTessCurve* upright = box.Curve([](const double* p) { return std::fabs(p[0] - 10.0) < 1e-6 && std::fabs(p[1]) < 1e-6; });
  ASSERT_TRUE(alongX && alongY && upright);

  // P over the bottom and the front, Q over the front and the right: their common edge runs
  // inside the front. The seam has P on both sides; the plain edge has P alone.
  VyrQelExtIStPartition1D* inside = box.Edge(upright);
  VyrQelExtIStPartition1D* seam = box.Edge(alongX);
  VyrQelExtIStPartition1D* plain = box.Edge(alongY);
  VyrQelExtIStPartition2D* p = box.Domain({bottom, front}, {inside, seam, seam, plain}, {1, 1, -1, 1});
  // The returned partition is not needed: creating it is what gives the inside edge its second
  // neighbour, with the opposite orientation.
  box.Domain({front, right}, {inside}, {-1});

  Maps maps;
  const std::unique_ptr<VyrQelPointOnSupport> point(p->CreatePoint());
  constexpr double kTolerance = 1.0;
  ASSERT_EQ(VyrQelStFullAssociativityServices::ComputePartitionCurve(p, point.get(), kTolerance, maps.curves,
                                                                     maps.flags),
            S_OK);
  // Four fathers but three entries, because the seam is listed twice and entered once.
  EXPECT_EQ(maps.curves.Count(), 3);
  struct Expected
  {
    VyrIQelStPartition* edge;
    VyrQelTessCurve* own;
    int flag;
    double gap;  // of the copy from the edge's own curve
  };
  // The inside edge may depart by a thousandth of the tolerance, 0.001 here, plus 1e-4 of
  // numerical slack. The seam is flagged too but must stay on its curve, like the plain edge.
  for (const Expected& e : {Expected{inside, upright, 1, 0.001 * kTolerance}, Expected{seam, alongX, 1, 0.0},
                            Expected{plain, alongY, 0, 0.0}})
  {
    SCOPED_TRACE(e.edge->GetTag());
    VyrQelTessCurve* copy = maps.Curve(e.edge);
    ASSERT_NE(copy, nullptr);
    // On a partition over two tess faces even the unflagged edge gets a copy; the single-face case
    // below expects the very same pointer instead.
    EXPECT_NE(copy, e.own);
    EXPECT_EQ(maps.Flag(e.edge), e.flag);
    EXPECT_LE(Gap(copy, e.own), e.gap + 1e-4);
  }

  // A partition on one tess face uses its edges' own curves, unflagged.
  Maps single;
  VyrQelExtIStPartition1D* lone = box.Edge(alongY);
  VyrQelExtIStPartition2D* flat = box.Domain({bottom}, {lone}, {1});
  ASSERT_EQ(VyrQelStFullAssociativityServices::ComputePartitionCurve(flat, point.get(), kTolerance, single.curves,
                                                                     single.flags),
            S_OK);
  EXPECT_EQ(single.Curve(lone), alongY);
  EXPECT_EQ(single.Flag(lone), 0);
  EXPECT_EQ(VyrQelStFullAssociativityServices::ComputePartitionCurve(nullptr, point.get(), kTolerance, single.curves,
                                                                     single.flags),
            E_INVALIDARG);
}

TEST(FullAssociativityServices, AQuadrangleOnAnOffsetEdgeHandsOverItsCornersAndLiesOnItsFaceAlone)
{
  BoxStudio box;
  ASSERT_TRUE(box.ready);
  VyrQelTessFace* bottom = box.Face(2, 0.0);
  VyrQelTessFace* front = box.Face(1, 0.0);
  VyrQelTessCurve* alongX = box.Curve([](const double* p) { return std::fabs(p[1]) < 1e-6 && std::fabs(p[2]) < 1e-6; });
  ASSERT_TRUE(bottom && front && alongX);
  // The bottom-front edge between P (bottom) and Q (front), both over the front's tess face too.
  VyrQelExtIStPartition1D* edge = box.Edge(alongX);
  VyrQelExtIStPartition2D* p = box.Domain({bottom, front}, {edge}, {1});
  box.Domain({front, bottom}, {edge}, {-1});

  // A quadrangle of P with its first side on the edge.
  double xyz[4][3] = {{2, 0, 0}, {8, 0, 0}, {8, 3, 0}, {2, 3, 0}};
  VyrQelStNode* nodes[4] = {};
  // The first two nodes belong to the edge partition and the other two to P, so only the side from
  // node 0 to node 1 lies on the flagged edge.
  ASSERT_EQ(edge->CreateNode(xyz[0], nodes[0], 1), S_OK);
  ASSERT_EQ(edge->CreateNode(xyz[1], nodes[1], 1), S_OK);
  ASSERT_EQ(p->CreateNode(xyz[2], nodes[2], 1), S_OK);
  ASSERT_EQ(p->CreateNode(xyz[3], nodes[3], 1), S_OK);
  box.test.EdgeBetween(edge, nodes[0], nodes[1]);
  VyrQelStFace* quad = box.test.AddFace(p, {nodes[0], nodes[1], nodes[2], nodes[3]});
  ASSERT_NE(quad, nullptr);

  Maps maps;
  const std::unique_ptr<VyrQelPointOnSupport> point(p->CreatePoint());
  ASSERT_EQ(VyrQelStFullAssociativityServices::ComputePartitionCurve(p, point.get(), 1.0, maps.curves, maps.flags),
            S_OK);
  // P and Q both cover the bottom and the front, so their common edge counts as inside. The rest
  // of the test needs this flagged case.
  ASSERT_EQ(maps.Flag(edge), 1);

  VyrQelFullAssociativity full;
  ASSERT_EQ(full.Initialize(&box.support, 2.0), S_OK);
  ASSERT_EQ(full.SetGeometry(p->GetGeometry(), 2, point.get()), S_OK);
  // Starts at a value that no valid count can have, so the check for 4 cannot pass on an untouched
  // variable.
  int corners = -1;
  VyrQelPointOnSupport* cornerPoints[4] = {};
  EXPECT_EQ(VyrQelStFullAssociativityServices::SetObject(full, nullptr, maps.curves, maps.flags, corners, cornerPoints),
            E_INVALIDARG);
  ASSERT_EQ(VyrQelStFullAssociativityServices::SetObject(full, quad, maps.curves, maps.flags, corners, cornerPoints),
            S_OK);
  EXPECT_EQ(corners, 4);
  for (int k = 0; k < 4; ++k)
  {
    ASSERT_NE(cornerPoints[k], nullptr);
    const double* at = cornerPoints[k]->GetCoordinates();
    // The sum of the absolute differences bounds each coordinate at once. Corner k must match node
    // k, so the order of the corners is checked as well.
    EXPECT_NEAR(std::fabs(at[0] - xyz[k][0]) + std::fabs(at[1] - xyz[k][1]) + std::fabs(at[2] - xyz[k][2]), 0.0,
                1e-6);
  }

  // The probe at the quadrangle's centre: the quadrangle lies on the bottom face alone.
  double centre[3];
  quad->GetCenter(centre);
  // The probe is the same point that SetGeometry received, and GetGeometries takes no point
  // itself, so it must be moved and located before that call. For this rectangle the centre is (5,
  // 1.5, 0).
  point->SetCoordinates(centre);
  point->LocateOnSupport(nullptr, 1);
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  int count = 0;
  int status = -1;
  ASSERT_EQ(full.GetGeometries(paths, cells, count, status), S_OK);
  EXPECT_EQ(status, static_cast<int>(VyrQelAssociativityStatus::FullGeometry));
  // The set drops repeated cells, and null cells and those of other dimensions are skipped, so its
  // size is the number of distinct faces.
  std::set<VyrCell*> faces;
  for (VyrCell* cell : cells)
    if (cell && cell->GetDimension() == 2)
      faces.insert(cell);
  EXPECT_EQ(faces.size(), 1u);
}

TEST(FullAssociativityServices, AnEdgePartitionTakesItsOwnCurveAndOtherPartitionsNothing)
{
  BoxStudio box;
  ASSERT_TRUE(box.ready);
  VyrQelTessCurve* alongX = box.Curve([](const double* p) { return std::fabs(p[1]) < 1e-6 && std::fabs(p[2]) < 1e-6; });
  ASSERT_NE(alongX, nullptr);
  VyrQelExtIStPartition1D* edge = box.Edge(alongX);
  // Built by hand because the fixture's Edge would set a geometry on it.
  auto* bare = new VyrQelExtIStPartition1D();  // an edge without a curve
  bare->SetTag(++box.tag);
  ASSERT_EQ(bare->Initialize(box.test.studio, 0, nullptr, nullptr), S_OK);
  bare->Release();
  auto* vertex = new VyrQelExtIStPartition0D();
  const double corner[3] = {0.0, 0.0, 0.0};
  vertex->SetGeometry(corner, nullptr);
  vertex->SetTag(++box.tag);
  ASSERT_EQ(vertex->Initialize(box.test.studio, 0, nullptr, nullptr), S_OK);
  vertex->Release();

  Maps maps;
  const std::unique_ptr<VyrQelPointOnSupport> point(edge->CreatePoint());
  // The edge comes first and last, to show that a second call for the same partition adds no
  // entry. The casts give the list's elements one common type, which the loop needs.
  for (VyrIQelStPartition* partition : {static_cast<VyrIQelStPartition*>(edge), static_cast<VyrIQelStPartition*>(bare),
                                        static_cast<VyrIQelStPartition*>(vertex), static_cast<VyrIQelStPartition*>(edge)})
    EXPECT_EQ(VyrQelStFullAssociativityServices::ComputePartitionCurve(partition, point.get(), 1.0, maps.curves,
                                                                       maps.flags),
              S_OK);
  // The edge's own curve, entered once with the one reference the maps release.
  EXPECT_EQ(maps.curves.Count(), 1);
  EXPECT_EQ(maps.Curve(edge), alongX);
  EXPECT_EQ(maps.Flag(edge), 0);
  EXPECT_EQ(maps.Curve(bare), nullptr);
  // Without a curve the edge still gets a flag entry, 0 and not the -1 of a missing one. The flag
  // map therefore holds two entries, for the two edges, and the vertex adds none.
  EXPECT_EQ(maps.Flag(bare), 0);
  EXPECT_EQ(maps.flags.Count(), 2);
}

// The interference operators on bodies built in code: clashes, contacts, clearances and inclusions
// of boxes and plates, penetration vectors, couple filters, self-intersections and the agreement of
// the trees with a comparison of every couple of triangles.
#include "PolyFixtures.h"
#include "VyrIPolySurface.h"
#include "VyrMathTransformation.h"
#include "VyrPolyBodyBVHTreeSet.h"
#include "VyrPolyClashInterf.h"
#include "VyrPolyClearanceInterf.h"
#include "VyrPolyInterfCaptureFilter.h"
#include "VyrPolyInterfClashClearanceOper.h"
#include "VyrPolyInterfDepenetrationList.h"
#include "VyrPolyInterfDepenetrationOper.h"
#include "VyrPolyInterferenceList.h"
#include "VyrPolyTriangleServices.h"
#include "VyrTolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using namespace poly_test;

namespace
{
// Releases a body at the end of the scope.
struct Held
{
  explicit Held(VyrPolyBody* b) : body(b) {}
  ~Held() { body->Release(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  VyrPolyBody* body;
};

struct Options
{
  double clearance = -1.0;  // below 0: the clash operator
  bool inclusion = true;
  bool vectors = false;
  bool self = false;
  int threads = 1;
  VyrPolyInterfCaptureFilter* filter = nullptr;
};

// Runs an operator on bodies that enter one tree set with identifiers 1, 2, ... and placements.
VyrPolyInterferenceList* Interfere(const std::vector<VyrPolyBody*>& bodies, const Options& options = {},
                             const std::vector<const VyrMathTransformation*>& placements = {})
{
  VyrPolyBodyBVHTreeSet set(1);
  EXPECT_EQ(set.SetSpatialOptimizationMode(1), S_OK);
  EXPECT_EQ(set.SetBVType(2), S_OK);
  EXPECT_EQ(set.SetNbMaxTrianglesPerNode(4), S_OK);
  for (std::size_t i = 0; i < bodies.size(); ++i)
    EXPECT_EQ(set.AddPolyBody(bodies[i], int(i) + 1, i < placements.size() ? placements[i] : nullptr, 1), S_OK);
  std::unique_ptr<VyrPolyInterfClashOper> oper;
  if (options.clearance >= 0.0)
  {
    auto clearance = std::make_unique<VyrPolyInterfClashClearanceOper>(VyrGetDefaultTolerance());
    EXPECT_EQ(clearance->SetClearanceTolerance(options.clearance), S_OK);
    clearance->ComputeClearanceMeshes(1);
    clearance->ComputeMinDistance(1);
    oper = std::move(clearance);
  }
  else
    oper = std::make_unique<VyrPolyInterfClashOper>(VyrGetDefaultTolerance());
  oper->SetFullResultMode(1);
  oper->DetectInclusion(options.inclusion ? 1 : 0);
  oper->ComputePenetrationVectors(options.vectors ? 1 : 0);
  oper->ComputeSelfIntersections(options.self ? 1 : 0);
  oper->SetMaximalNumberOfThreads(options.threads);
  oper->SetFirstOperand(&set);
  if (options.filter)
  {
    EXPECT_EQ(oper->AddInputCoupleFilter(options.filter), S_OK);
  }
  EXPECT_EQ(oper->Run(), S_OK);
  if (options.filter)
  {
    EXPECT_EQ(oper->RemoveInputCoupleFilter(options.filter), S_OK);
  }
  VyrPolyInterferenceList* list = nullptr;
  EXPECT_EQ(oper->GetResult(list), S_OK);
  list->Sort();
  return list;
}

struct Listed
{
  explicit Listed(VyrPolyInterferenceList* l) : list(l) {}
  ~Listed() { list->Release(); }
  VyrPolyInterferenceList* list;
  VyrPolyInterference* operator->() const { return list->Get(1); }
};

// The triangle tags of a map, as a set.
std::set<int> Tags(const VyrMapOfBodyFaceToMesh& map)
{
  std::set<int> tags;
  for (const auto& entry : map)
    for (int t = 1; t <= entry.mesh->GetNbTriangles(); ++t)
      tags.insert(entry.mesh->GetTriangleTag(t));
  return tags;
}

const VyrIPolyMesh& MeshOf(VyrPolyBody* body) { return *body->GetFace(1)->GetSurface()->GetMesh(); }

VyrPolyTriangle TriangleOf(const VyrIPolyMesh& mesh, int t)
{
  int v[3];
  mesh.GetTriangle(t, v);
  VyrPolyTriangle corners;
  for (int k = 0; k < 3; ++k)
  {
    double xyz[3];
    mesh.GetPosition(v[k], xyz);
    corners[std::size_t(k)] = VyrMathVector(xyz);
  }
  return corners;
}
}  // namespace

TEST(PolyInterference, TwoUnitCubesOverlappingTouchingApartAndInside)
{
  constexpr int k = 3;
  Held a(BodyOf(BoxMesh(VyrMathVector(0, 0, 0), VyrMathVector(1, 1, 1), k)));
  const int all = 12 * k * k;
  struct Case
  {
    const char* name;
    VyrMathVector lo, hi;
    double clearance;
    int kind;  // 0 for none
  };
  const Case cases[] = {
      {"overlapping", {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}, -1.0, 1},
      {"touching by a face", {1, 0, 0}, {2, 1, 1}, -1.0, 2},
      {"touching a larger face", {1, -1, -1}, {2, 2, 2}, -1.0, 2},
      {"touching by an edge", {1, 1, 0}, {2, 2, 1}, -1.0, 2},
      {"0.5 apart, clearance 1", {1.5, 0, 0}, {2.5, 1, 1}, 1.0, 3},
      {"0.5 apart, clearance 0.4", {1.5, 0, 0}, {2.5, 1, 1}, 0.4, 0},
      {"0.5 apart, clash only", {1.5, 0, 0}, {2.5, 1, 1}, -1.0, 0},
      {"inside", {0.25, 0.25, 0.25}, {0.75, 0.75, 0.75}, -1.0, 1},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    Held b(BodyOf(BoxMesh(test.lo, test.hi, k)));
    Options options;
    options.clearance = test.clearance;
    Listed found(Interfere({a.body, b.body}, options));
    ASSERT_EQ(found.list->Size(), test.kind ? 1 : 0);
    if (!test.kind)
      continue;
    EXPECT_EQ(found->GetType(), test.kind);
    EXPECT_EQ(found->GetFirstBodyId(), 1);
    EXPECT_EQ(found->GetSecondBodyId(), 2);
    if (test.kind == 3)
    {
      ASSERT_TRUE(found->AsClearance());
      EXPECT_NEAR(found->AsClearance()->GetMinDistance(), 0.5, 1e-12);
      // The facing sides, within 1 of the other box.
      EXPECT_GE(found->GetFirstBodyMeshes().GetNbTriangles(), 2 * k * k);
    }
  }

  // One inside the other: every triangle of the inner box, none of the outer one; without inclusion
  // detection nothing.
  Held inner(BodyOf(BoxMesh(VyrMathVector(0.25, 0.25, 0.25), VyrMathVector(0.75, 0.75, 0.75), k)));
  {
    Listed found(Interfere({a.body, inner.body}));
    ASSERT_EQ(found.list->Size(), 1);
    EXPECT_EQ(found->GetSecondBodyMeshes().GetNbTriangles(), all);
    EXPECT_EQ(found->GetFirstBodyMeshes().GetNbTriangles(), 0);
  }
  Options without;
  without.inclusion = false;
  Listed none(Interfere({a.body, inner.body}, without));
  EXPECT_EQ(none.list->Size(), 0);
}

TEST(PolyInterference, OverlappingBoxesCarryTheirPenetrationAndTheTrianglesInside)
{
  // A slab and a box sunk 0.2 into its top: the box leaves upwards by 0.2, the slab downwards.
  Held slab(BodyOf(BoxMesh(VyrMathVector(0, 0, 0), VyrMathVector(2, 2, 1), 4)));
  Held box(BodyOf(BoxMesh(VyrMathVector(0.5, 0.5, 0.8), VyrMathVector(1.5, 1.5, 1.8), 2)));
  Options options;
  options.vectors = true;
  Listed found(Interfere({slab.body, box.body}, options));
  ASSERT_EQ(found.list->Size(), 1);
  VyrPolyClashInterf* clash = found->AsClash();
  ASSERT_TRUE(clash);
  double depth = 0, direction[3], point[3];
  EXPECT_EQ(clash->GetPenetrationData(depth, direction, point), S_OK);
  EXPECT_NEAR(depth, 0.2, 1e-12);
  EXPECT_NEAR(direction[2], 1.0, 1e-12);
  EXPECT_EQ(clash->GetDepthPenetrationDirection(), 1);  // the slab, first, leaves along -z
  EXPECT_GE(point[2], 0.8 - 1e-12);  // a deepest point, in the overlap
  EXPECT_LE(point[2], 1.0 + 1e-12);

  // The box's bottom lies inside the slab, its sides cross the slab's top; its top is out.
  const std::set<int> inBox = Tags(found->GetSecondBodyMeshes());
  const VyrIPolyMesh& mesh = MeshOf(box.body);
  for (int t = 1; t <= mesh.GetNbTriangles(); ++t)
  {
    const VyrPolyTriangle corners = TriangleOf(mesh, t);
    const double low = std::min({corners[0][2], corners[1][2], corners[2][2]});
    EXPECT_EQ(inBox.count(t) == 1, low < 1.0) << t;
  }

  // The same box placed by a translation of the same meeting: the same depth.
  Held raised(BodyOf(BoxMesh(VyrMathVector(0.5, 0.5, 1.8), VyrMathVector(1.5, 1.5, 2.8), 2)));
  const VyrMathTransformation down(VyrMathVector(0, 0, -1));
  Listed placed(Interfere({slab.body, raised.body}, options, {nullptr, &down}));
  ASSERT_EQ(placed.list->Size(), 1);
  ASSERT_EQ(placed->AsClash()->GetPenetrationData(depth, direction, point), S_OK);
  EXPECT_NEAR(depth, 0.2, 1e-12);
}

TEST(PolyInterference, SlabsOfOneOutlineOverlappingOrNear)
{
  // Two thickened plates of one outline, their side walls in common planes: overlapping, every
  // triangle of the faces that lie in the other slab is in the clash; apart within the clearance,
  // every triangle of the facing faces is in the clearance interference.
  const auto facing = [](VyrPolyBody* body, double z) {
    std::set<int> triangles;
    const VyrIPolyMesh& mesh = MeshOf(body);
    for (int t = 1; t <= mesh.GetNbTriangles(); ++t)
    {
      const VyrPolyTriangle corners = TriangleOf(mesh, t);
      if (corners[0][2] == z && corners[1][2] == z && corners[2][2] == z)
        triangles.insert(t);
    }
    return triangles;
  };
  const auto holds = [](const std::set<int>& all, const std::set<int>& part) {
    return std::includes(all.begin(), all.end(), part.begin(), part.end());
  };
  Held a(BodyOf(BoxMesh(VyrMathVector(0, 0, -1), VyrMathVector(4, 2, 1), 4)));
  Held over(BodyOf(BoxMesh(VyrMathVector(0, 0, 0.5), VyrMathVector(4, 2, 2.5), 4)));
  Listed clash(Interfere({a.body, over.body}));
  ASSERT_EQ(clash.list->Size(), 1);
  EXPECT_EQ(clash->GetType(), 1);
  EXPECT_TRUE(holds(Tags(clash->GetFirstBodyMeshes()), facing(a.body, 1.0)));
  EXPECT_TRUE(holds(Tags(clash->GetSecondBodyMeshes()), facing(over.body, 0.5)));
  EXPECT_TRUE(Tags(clash->GetFirstBodyMeshes()).count(*facing(a.body, -1.0).begin()) == 0);

  Held near(BodyOf(BoxMesh(VyrMathVector(0, 0, 1.5), VyrMathVector(4, 2, 3.5), 4)));
  Options options;
  options.clearance = 1.5;
  Listed clearance(Interfere({a.body, near.body}, options));
  ASSERT_EQ(clearance.list->Size(), 1);
  EXPECT_EQ(clearance->GetType(), 3);
  EXPECT_NEAR(clearance->AsClearance()->GetMinDistance(), 0.5, 1e-12);
  EXPECT_TRUE(holds(Tags(clearance->GetFirstBodyMeshes()), facing(a.body, 1.0)));
  EXPECT_TRUE(holds(Tags(clearance->GetSecondBodyMeshes()), facing(near.body, 1.5)));
}

TEST(PolyInterference, CrossingPlatesClashWhereverTheirGridsMeetTheLine)
{
  // Plate A on z = 0; plate B upright on x = c. For c = 2 both grids have a line of edges on the
  // crossing line; for c = 2.3 only B has.
  for (const double c : {2.0, 2.3})
  {
    SCOPED_TRACE(c);
    Held a(BodyOf(PlateMesh(VyrMathVector(0, 0, 0), VyrMathVector(4, 0, 0), VyrMathVector(0, 2, 0), 4, 2)));
    Held b(BodyOf(PlateMesh(VyrMathVector(c, 0, -1), VyrMathVector(0, 2, 0), VyrMathVector(0, 0, 2), 2, 2)));
    Listed found(Interfere({a.body, b.body}));
    ASSERT_EQ(found.list->Size(), 1);
    EXPECT_EQ(found->GetType(), 1);
    // The triangles of A that the segment x = c, z = 0 meets (closed triangles).
    std::set<int> expected;
    const VyrIPolyMesh& mesh = MeshOf(a.body);
    for (int t = 1; t <= mesh.GetNbTriangles(); ++t)
      if (VyrPolyTriangleServices::SegmentMeetsTriangle(VyrMathVector(c, 0, 0), VyrMathVector(c, 2, 0),
                                                        TriangleOf(mesh, t)))
        expected.insert(t);
    EXPECT_EQ(Tags(found->GetFirstBodyMeshes()), expected);
  }

  // Open plates hold no vertex of each other inside: the clash's penetration runs along the normal
  // of a crossing triangle of the second plate, turned to its first non-zero coordinate positive,
  // and is no deeper than the sag.
  {
    Held a(BodyOf(PlateMesh(VyrMathVector(0, 0, 0), VyrMathVector(4, 0, 0), VyrMathVector(0, 2, 0), 4, 2)));
    Held b(
        BodyOf(PlateMesh(VyrMathVector(2.3, 0, -1), VyrMathVector(0, 0, 2), VyrMathVector(0, 2, 0), 2, 2)));
    Options options;
    options.vectors = true;
    Listed found(Interfere({a.body, b.body}, options));
    ASSERT_EQ(found.list->Size(), 1);
    ASSERT_TRUE(found->AsClash());
    double depth = -1, direction[3], point[3];
    ASSERT_EQ(found->AsClash()->GetPenetrationData(depth, direction, point), S_OK);
    EXPECT_EQ(depth, 0.0);
    EXPECT_NEAR(direction[0], 1.0, 1e-12);
    EXPECT_NEAR(direction[1], 0.0, 1e-12);
    EXPECT_NEAR(direction[2], 0.0, 1e-12);
    EXPECT_EQ(found->AsClash()->GetDepthPenetrationDirection(), 1);  // B's triangles face -x
  }

  // B resting on A (a T-junction without shared vertices) touches, it does not cross.
  Held a(BodyOf(PlateMesh(VyrMathVector(0, 0, 0), VyrMathVector(4, 0, 0), VyrMathVector(0, 2, 0), 4, 2)));
  Held b(BodyOf(PlateMesh(VyrMathVector(2, 0, 0), VyrMathVector(0, 2, 0), VyrMathVector(0, 0, 1), 2, 1)));
  Listed resting(Interfere({a.body, b.body}));
  ASSERT_EQ(resting.list->Size(), 1);
  EXPECT_EQ(resting->GetType(), 2);
}

TEST(PolyInterference, CapturedSharedVerticesMakeNoInterference)
{
  // A T-junction whose two plates hold the line's points as vertices of each.
  Held a(BodyOf(PlateMesh(VyrMathVector(0, 0, 0), VyrMathVector(4, 0, 0), VyrMathVector(0, 2, 0), 4, 2)));
  Held b(BodyOf(PlateMesh(VyrMathVector(2, 0, 0), VyrMathVector(0, 2, 0), VyrMathVector(0, 0, 1), 2, 1)));
  VyrRawCollint onA, onB;
  const VyrIPolyMesh& meshA = MeshOf(a.body);
  const VyrIPolyMesh& meshB = MeshOf(b.body);
  for (int v = 1; v <= meshA.GetNbVertices(); ++v)
  {
    double p[3];
    meshA.GetPosition(v, p);
    for (int w = 1; w <= meshB.GetNbVertices(); ++w)
    {
      double q[3];
      meshB.GetPosition(w, q);
      if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2])
      {
        onA.Append(v);
        onB.Append(w);
      }
    }
  }
  ASSERT_EQ(onA.Size(), 3);
  VyrPolyInterfCaptureFilter filter;
  EXPECT_EQ(filter.AppendCapture(1, a.body, a.body->GetFace(1)->GetSurface(), onA, 2, b.body,
                                 b.body->GetFace(1)->GetSurface(), onB),
            S_OK);
  VyrRawCollint shorter;
  EXPECT_EQ(filter.AppendCapture(1, a.body, a.body->GetFace(1)->GetSurface(), onA, 2, b.body,
                                 b.body->GetFace(1)->GetSurface(), shorter),
            E_INVALIDARG);
  Options options;
  options.clearance = 0.1;
  Listed without(Interfere({a.body, b.body}, options));
  EXPECT_EQ(without.list->Size(), 1);
  options.filter = &filter;
  Listed with(Interfere({a.body, b.body}, options));
  EXPECT_EQ(with.list->Size(), 0);
}

TEST(PolyInterference, AShellHeldOnABoxThroughCapturedJointsIsNotInside)
{
  // A plate on the box's top, made of the top's own points: touching without the filter, nothing
  // with every common point captured (the plate lies on the box's surface, not in it).
  Held box(BodyOf(BoxMesh(VyrMathVector(0, 0, 0), VyrMathVector(1, 1, 1), 2)));
  Held plate(BodyOf(PlateMesh(VyrMathVector(0, 0, 1), VyrMathVector(1, 0, 0), VyrMathVector(0, 1, 0), 2, 2)));
  VyrRawCollint onBox, onPlate;
  const VyrIPolyMesh& meshBox = MeshOf(box.body);
  const VyrIPolyMesh& meshPlate = MeshOf(plate.body);
  for (int v = 1; v <= meshBox.GetNbVertices(); ++v)
    for (int w = 1; w <= meshPlate.GetNbVertices(); ++w)
    {
      double p[3], q[3];
      meshBox.GetPosition(v, p);
      meshPlate.GetPosition(w, q);
      if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2])
      {
        onBox.Append(v);
        onPlate.Append(w);
      }
    }
  ASSERT_EQ(onBox.Size(), 9);
  Listed touching(Interfere({box.body, plate.body}));
  ASSERT_EQ(touching.list->Size(), 1);
  EXPECT_EQ(touching->GetType(), 2);
  VyrPolyInterfCaptureFilter filter;
  ASSERT_EQ(filter.AppendCapture(1, box.body, box.body->GetFace(1)->GetSurface(), onBox, 2, plate.body,
                                 plate.body->GetFace(1)->GetSurface(), onPlate),
            S_OK);
  Options options;
  options.filter = &filter;
  Listed held(Interfere({box.body, plate.body}, options));
  EXPECT_EQ(held.list->Size(), 0);
}

TEST(PolyInterference, SelfIntersectionsOnlyWhenAsked)
{
  MeshBuilder builder;
  builder.Triangle(VyrMathVector(0, 0, 0), VyrMathVector(2, 0, 0), VyrMathVector(0, 2, 0));
  builder.Triangle(VyrMathVector(0.5, 0.5, -1), VyrMathVector(0.5, 0.5, 1), VyrMathVector(0.2, 1.2, 0));
  builder.Triangle(VyrMathVector(2, 0, 0), VyrMathVector(3, 0, 0), VyrMathVector(2, 1, 0));  // a neighbour
  Held body(BodyOf(builder.Take()));
  Listed quiet(Interfere({body.body}));
  EXPECT_EQ(quiet.list->Size(), 0);
  Options options;
  options.self = true;
  Listed found(Interfere({body.body}, options));
  ASSERT_EQ(found.list->Size(), 1);
  EXPECT_EQ(found->GetFirstBodyId(), 1);
  EXPECT_EQ(found->GetSecondBodyId(), 1);
  EXPECT_EQ(Tags(found->GetFirstBodyMeshes()), (std::set<int>{1, 2}));

  // A grid of 32 triangles pierced by a 33rd across the diagonal of cell (2, 2): the body's tree has
  // several leaves, and the couple lies in two of them.
  MeshBuilder pierced;
  pierced.Grid(VyrMathVector(0, 0, 0), VyrMathVector(4, 0, 0), VyrMathVector(0, 4, 0), 4, 4);
  pierced.Triangle(VyrMathVector(2.3, 2.2, -1), VyrMathVector(2.3, 2.2, 1), VyrMathVector(2.1, 2.9, 0));
  Held large(BodyOf(pierced.Take()));
  Listed crossing(Interfere({large.body}, options));
  ASSERT_EQ(crossing.list->Size(), 1);
  EXPECT_EQ(Tags(crossing->GetFirstBodyMeshes()), (std::set<int>{21, 22, 33}));
}

TEST(PolyInterference, TreesFindWhatEveryCoupleOfTrianglesFinds)
{
  // Soups of small random triangles: the triangles reported in the interference (meshes and
  // remaining) are those that a comparison of every couple finds within the clearance.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> at(0.0, 1.0), size(-0.06, 0.06);
  constexpr double kClearance = 0.03;
  for (int round = 0; round < 4; ++round)
  {
    SCOPED_TRACE(round);
    std::vector<VyrPolyTriangle> soups[2];
    VyrPolyBody* bodies[2];
    for (int s = 0; s < 2; ++s)
    {
      MeshBuilder builder;
      for (int n = 0; n < 150; ++n)
      {
        const VyrMathVector centre(at(random), at(random), at(random));
        VyrPolyTriangle t;
        for (VyrMathVector& corner : t)
          corner = centre + VyrMathVector(size(random), size(random), size(random));
        builder.Triangle(t[0], t[1], t[2]);
        soups[s].push_back(t);
      }
      bodies[s] = BodyOf(builder.Take());
    }
    Held a(bodies[0]), b(bodies[1]);
    std::set<int> expected[2];
    double nearest = 1e300;
    for (std::size_t i = 0; i < soups[0].size(); ++i)
      for (std::size_t j = 0; j < soups[1].size(); ++j)
      {
        VyrMathVector onA, onB;
        const bool meet = VyrPolyTriangleServices::TrianglesMeet(soups[0][i], soups[1][j]);
        const double distance = meet ? 0.0 : VyrPolyTriangleServices::Distance(soups[0][i], soups[1][j], onA, onB);
        nearest = std::min(nearest, distance);
        if (distance <= kClearance)
        {
          expected[0].insert(int(i) + 1);
          expected[1].insert(int(j) + 1);
        }
      }
    Options options;
    options.clearance = kClearance;
    options.threads = round % 2 ? 4 : 1;
    Listed found(Interfere({a.body, b.body}, options));
    ASSERT_EQ(found.list->Size(), expected[0].empty() ? 0 : 1);
    if (expected[0].empty())
      continue;
    std::set<int> got[2] = {Tags(found->GetFirstBodyMeshes()), Tags(found->GetSecondBodyMeshes())};
    for (int t : Tags(found->GetFirstBodyRemainingTriangles()))
      got[0].insert(t);
    for (int t : Tags(found->GetSecondBodyRemainingTriangles()))
      got[1].insert(t);
    EXPECT_EQ(got[0], expected[0]);
    EXPECT_EQ(got[1], expected[1]);
    if (found->AsClearance())
    {
      EXPECT_DOUBLE_EQ(found->AsClearance()->GetMinDistance(), nearest);
    }
  }
}

TEST(PolyInterference, ResultsDoNotDependOnTheThreads)
{
  std::vector<VyrPolyBody*> bodies;
  for (int i = 0; i < 6; ++i)
  {
    const double x = 0.7 * i;
    bodies.push_back(BodyOf(BoxMesh(VyrMathVector(x, 0, 0), VyrMathVector(x + 1, 1, 1), 2)));
  }
  Options one, four;
  one.clearance = four.clearance = 0.5;
  four.threads = 4;
  Listed a(Interfere(bodies, one)), b(Interfere(bodies, four));
  ASSERT_EQ(a.list->Size(), b.list->Size());
  EXPECT_GT(a.list->Size(), 5);
  for (int i = 1; i <= a.list->Size(); ++i)
  {
    EXPECT_EQ(a.list->Get(i)->GetType(), b.list->Get(i)->GetType());
    EXPECT_EQ(a.list->Get(i)->GetFirstBodyId(), b.list->Get(i)->GetFirstBodyId());
    EXPECT_EQ(a.list->Get(i)->GetSecondBodyId(), b.list->Get(i)->GetSecondBodyId());
  }
  for (VyrPolyBody* body : bodies)
    body->Release();
}

// Every interference holds its two bodies, and the threads of a run make them at once: a body in
// many couples is referenced from several threads together and must still count every reference.
// A lost one frees a body while the tree set or the test still hold it.
TEST(PolyInterference, BodiesComparedOnSeveralThreadsKeepEveryReference)
{
  // Small boxes all within the clearance of each other: every couple is an interference, and one is
  // quickly found, so that the threads reference the same bodies at nearly the same moment.
  constexpr int kBodies = 24;
  std::vector<VyrPolyBody*> bodies;
  for (int i = 0; i < kBodies; ++i)
  {
    const double x = 0.01 * i;
    bodies.push_back(BodyOf(BoxMesh(VyrMathVector(x, 0, 0), VyrMathVector(x + 0.1, 0.1, 0.1), 1)));
  }
  Options options;
  options.clearance = 1.0;
  options.inclusion = false;
  options.threads = 8;
  for (int run = 0; run < 40; ++run)
  {
    Listed found(Interfere(bodies, options));
    ASSERT_EQ(found.list->Size(), kBodies * (kBodies - 1) / 2);
  }
  for (VyrPolyBody* body : bodies)
  {
    EXPECT_EQ(body->GetNbFaces(), 1);
    body->Release();
  }
}

TEST(PolyInterference, DepenetrationMovesTheVerticesInsideOut)
{
  VyrPolyBody* slab = CellBox(VyrMathVector(0, 0, 0), VyrMathVector(2, 2, 1));
  VyrPolyBody* box = CellBox(VyrMathVector(0.5, 0.5, 0.8), VyrMathVector(1.5, 1.5, 1.8));
  Held heldSlab(slab), heldBox(box);
  box->GetNativeAttributes()->SetSag(0.05);
  VyrPolyInterfDepenetrationOper oper(VyrGetDefaultTolerance());
  VyrPolyInterfDepenetrationList* list = nullptr;
  EXPECT_EQ(oper.Run(), E_FAIL);
  EXPECT_EQ(oper.GetResult(list), S_FALSE);
  EXPECT_EQ(oper.SetOperands(slab, nullptr, 1, box, nullptr, 2), S_OK);
  EXPECT_EQ(oper.Run(), S_OK);
  ASSERT_EQ(oper.GetResult(list), S_OK);
  ASSERT_EQ(list->Size(), 1);
  const VyrPolyInterfDepenetration& found = *list->Get(1);
  // The four bottom corners of the box, each 0.2 under the slab's top, out by 0.2 and the sag.
  ASSERT_EQ(found.GetNbEntries(), 4);
  std::set<int> tags;
  for (const auto& entry : found)
  {
    EXPECT_EQ(entry.operand, 2);
    EXPECT_NEAR(entry.vector[2], 0.25, 1e-12);
    EXPECT_NEAR(entry.vector[0], 0.0, 1e-12);
    tags.insert(VyrPolyCell::GetCellTag(entry.vertex));
  }
  EXPECT_EQ(tags, (std::set<int>{1, 2, 3, 4}));  // the corners made first, at z = 0.8
  list->Release();

  // Moved apart by a placement: nothing to move.
  const VyrMathTransformation up(VyrMathVector(0, 0, 1));
  EXPECT_EQ(oper.SetOperands(slab, nullptr, 1, box, &up, 2), S_OK);
  EXPECT_EQ(oper.Run(), S_OK);
  ASSERT_EQ(oper.GetResult(list), S_OK);
  EXPECT_EQ(list->Size(), 0);
  list->Release();
}

TEST(PolyInterference, SettingsRefuseWhatTheyDoNotKnow)
{
  VyrPolyBodyBVHTreeSet set(1);
  EXPECT_EQ(set.SetBVType(3), E_INVALIDARG);
  EXPECT_EQ(set.SetSpatialOptimizationMode(2), E_INVALIDARG);
  EXPECT_EQ(set.SetNbMaxTrianglesPerNode(0), E_INVALIDARG);
  Held body(BodyOf(BoxMesh(VyrMathVector(0, 0, 0), VyrMathVector(1, 1, 1), 1)));
  EXPECT_EQ(set.AddPolyBody(nullptr, 1, nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(set.AddPolyBody(body.body, 1, nullptr, 2), E_INVALIDARG);
  EXPECT_EQ(set.AddPolyBody(body.body, 1, nullptr, 1), S_OK);
  int entries = 0;
  for (auto it = set.Begin(); it != set.End(); ++it)
    entries += (*it).GetId() == 1 ? 1 : 0;
  EXPECT_EQ(entries, 1);
  VyrPolyInterfClashClearanceOper oper(VyrGetDefaultTolerance());
  EXPECT_EQ(oper.SetClearanceTolerance(-1.0), E_INVALIDARG);
  EXPECT_EQ(oper.SetGranularityLevel(2), E_INVALIDARG);
  VyrPolyInterferenceList* list = nullptr;
  EXPECT_EQ(oper.GetResult(list), S_FALSE);
  EXPECT_EQ(oper.Run(), E_FAIL);
  EXPECT_EQ(Poly::SetSkinType(body.body, 1), S_OK);
  EXPECT_EQ(Poly::GetSkinType(body.body), 1);
  EXPECT_EQ(Poly::SetSkinType(body.body, 5), E_INVALIDARG);
}
